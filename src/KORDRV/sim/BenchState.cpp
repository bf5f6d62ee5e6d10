#include "BenchState.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kordrv {
namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parseUnsigned(std::string_view s, uint32_t& v) {
    int radix = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        radix = 16;
    }
    if (s.empty())
        return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, radix);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseDouble(std::string_view s, double& v) {
    // strtod needs a terminated string; the words are short.
    std::string copy(s);
    if (copy.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(copy.c_str(), &end);
    return errno == 0 && end == copy.c_str() + copy.size() && std::isfinite(v);
}

bool parseSwitch(std::string_view s, std::string_view on, std::string_view off, bool& v) {
    if (s == on)
        v = true;
    else if (s == off)
        v = false;
    else
        return false;
    return true;
}

} // namespace

bool potFromName(std::string_view name, Pot& pot) {
    if (name == "RP1" || name == "rp1")
        pot = Pot::RP1;
    else if (name == "RP2" || name == "rp2")
        pot = Pot::RP2;
    else if (name == "RP3" || name == "rp3")
        pot = Pot::RP3;
    else
        return false;
    return true;
}

bool parseBench(std::string_view text, BenchState& out, std::string* error) {
    BenchState bench;
    bench.cards.clear(); // a file lists every card it wants; none listed means none installed
    int lineNo = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty())
            continue;
        const std::string_view key = w[0];
        if (key == "card") {
            BenchCard card;
            if (w.size() != 3 || !parseUnsigned(w[1], card.deviceId) ||
                !parseUnsigned(w[2], card.base) || card.deviceId > 0xFFFF || card.base > 0xFFFF)
                return fail("expected 'card <device id> <I/O base>', e.g. 'card 0xACA9 0xE800'");
            if (bench.cards.size() >= kMaxBenchCards)
                return fail("at most 16 cards");
            bench.cards.push_back(card);
        } else if (key == "input") {
            if (w.size() != 2 || !parseDouble(w[1], bench.inputVolts))
                return fail("expected 'input <volts>'");
        } else if (key == "pot") {
            Pot pot;
            double v = 0;
            if (w.size() != 3 || !potFromName(w[1], pot) || !parseDouble(w[2], v))
                return fail("expected 'pot RP1|RP2|RP3 <value>'");
            bench.pots[int(pot)] = v;
        } else if (key == "noise") {
            if (w.size() != 2 || !parseDouble(w[1], bench.noiseCounts) || bench.noiseCounts < 0)
                return fail("expected 'noise <counts>' (0 or more)");
        } else if (key == "converter") {
            bool ok = false;
            if (w.size() != 2 || !parseSwitch(w[1], "ok", "stuck", ok))
                return fail("expected 'converter ok' or 'converter stuck'");
            bench.converterStuck = !ok;
        } else if (key == "driver") {
            bool present = false;
            if (w.size() != 2 || !parseSwitch(w[1], "present", "missing", present))
                return fail("expected 'driver present' or 'driver missing'");
            bench.driverMissing = !present;
        } else {
            return fail("unknown setting '" + std::string(key) + "'");
        }
    }
    out = bench;
    return true;
}

std::string formatBench(const BenchState& bench) {
    std::ostringstream s;
    char buf[64];
    s << "# kordrv-sim bench\n";
    for (const BenchCard& c : bench.cards) {
        std::snprintf(buf, sizeof buf, "card 0x%04X 0x%04X\n", c.deviceId, c.base);
        s << buf;
    }
    std::snprintf(buf, sizeof buf, "input %.6g\n", bench.inputVolts);
    s << buf;
    const char* names[3] = {"RP1", "RP2", "RP3"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof buf, "pot %s %.6g\n", names[i], bench.pots[i]);
        s << buf;
    }
    std::snprintf(buf, sizeof buf, "noise %.6g\n", bench.noiseCounts);
    s << buf;
    s << "converter " << (bench.converterStuck ? "stuck" : "ok") << "\n";
    s << "driver " << (bench.driverMissing ? "missing" : "present") << "\n";
    return s.str();
}

std::string benchPath() {
    if (const char* p = std::getenv("KORDRV_SIM_STATE"); p && *p)
        return p;
    if (const char* p = std::getenv("XDG_STATE_HOME"); p && *p)
        return std::string(p) + "/kordrv-sim/bench";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/kordrv-sim/bench";
}

} // namespace kordrv
