/*
 * Turns the text of the simulated bench into a BenchState and back, and works out what each card's
 * converter sees. parseBench reads line by line: it drops everything from '#' on, splits each line
 * into words, declares cards, sets the driver flag and applies bench-wide settings at once.
 * Per-card settings are held until the last line, so a card number is checked only against the
 * full list of declared cards. analogOf lays a card's own optional settings over the bench-wide
 * values, and listCards prints those resolved values. formatBench writes the state in the form
 * parseBench accepts, and benchPath chooses the file from the environment.
 */
#include "BenchState.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace kordrv {
namespace {

// Separators are spaces, tabs and carriage returns, so CRLF files parse like LF ones, and runs of
// separators give no empty words: "  pot\tRP1  0.5\r" gives pot, RP1 and 0.5. The views point into
// `line` and are valid only while its text lives.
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

// Takes decimal, or hex after a 0x or 0X prefix, and succeeds only when every character is used.
// "0x1F" gives 31, while "12a" and "-1" fail. A bare "0x" stays decimal and fails at the x, and
// values too big for 32 bits fail through from_chars.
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

// Fails on a partial parse such as "1.5V", on a range error reported through errno, and on inf or
// nan, so a value that is accepted is always finite.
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

// Matching is case-sensitive; for any other word it returns false and leaves `v` untouched.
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

// Only all-upper or all-lower names match, so "Rp1" fails. The enum values are used directly as
// indexes into the pots arrays.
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

// True when at least one own setting is present, even one equal to the bench value; an own
// converterStuck of false still counts.
bool CardSettings::any() const {
    return inputVolts || pots[0] || pots[1] || pots[2] || noiseCounts || converterStuck;
}

Analog BenchState::analogOf(size_t index) const {
    Analog a;
    a.inputVolts = inputVolts;
    std::copy(std::begin(pots), std::end(pots), a.pots);
    a.noiseCounts = noiseCounts;
    a.converterStuck = converterStuck;
    if (index >= cards.size())
        return a;
    const CardSettings& own = cards[index].own;
    a.inputVolts = own.inputVolts.value_or(a.inputVolts);
    for (int i = 0; i < 3; ++i)
        a.pots[i] = own.pots[i].value_or(a.pots[i]);
    a.noiseCounts = own.noiseCounts.value_or(a.noiseCounts);
    a.converterStuck = own.converterStuck.value_or(a.converterStuck);
    return a;
}

namespace {

// A setting of a converter's side (input, pot, noise, converter), for the bench or one card.
struct Setting {
    // Only the fields that match `kind` carry meaning: pot and value for PotValue, value for Input
    // and Noise, and stuck for Converter.
    enum Kind { Input, PotValue, Noise, Converter } kind = Input;
    int pot = 0;
    double value = 0;
    bool stuck = false;
};

// Parses `w` as such a setting. Returns false with `error` set when it is one but malformed;
// `known` tells whether the first word names one.
bool parseSetting(const std::vector<std::string_view>& w, Setting& out, bool& known,
                  std::string& error) {
    // `known` is set before any check, so a malformed setting of a known kind reports its own
    // usage message rather than "unknown setting". Callers always pass at least one word.
    known = true;
    const std::string_view key = w[0];
    if (key == "input") {
        out.kind = Setting::Input;
        if (w.size() != 2 || !parseDouble(w[1], out.value))
            return error = "expected 'input <volts>'", false;
    } else if (key == "pot") {
        Pot pot;
        out.kind = Setting::PotValue;
        if (w.size() != 3 || !potFromName(w[1], pot) || !parseDouble(w[2], out.value))
            return error = "expected 'pot RP1|RP2|RP3 <value>'", false;
        out.pot = int(pot);
    } else if (key == "noise") {
        out.kind = Setting::Noise;
        // A negative value is refused because noiseCounts is used as a standard deviation; zero is
        // accepted and means no noise.
        if (w.size() != 2 || !parseDouble(w[1], out.value) || out.value < 0)
            return error = "expected 'noise <counts>' (0 or more)", false;
    } else if (key == "converter") {
        bool ok = false;
        out.kind = Setting::Converter;
        if (w.size() != 2 || !parseSwitch(w[1], "ok", "stuck", ok))
            return error = "expected 'converter ok' or 'converter stuck'", false;
        // The flag is the inverse of the word: "ok" stores stuck as false.
        out.stuck = !ok;
    } else {
        known = false;
        return false;
    }
    return true;
}

// Overwrites the bench-wide value, so when a file sets the same thing twice the later line wins.
void applyToBench(const Setting& s, BenchState& bench) {
    switch (s.kind) {
    case Setting::Input:
        bench.inputVolts = s.value;
        break;
    case Setting::PotValue:
        bench.pots[s.pot] = s.value;
        break;
    case Setting::Noise:
        bench.noiseCounts = s.value;
        break;
    case Setting::Converter:
        bench.converterStuck = s.stuck;
        break;
    }
}

// Setting the optional makes this card override the bench for that one value from then on.
void applyToCard(const Setting& s, CardSettings& own) {
    switch (s.kind) {
    case Setting::Input:
        own.inputVolts = s.value;
        break;
    case Setting::PotValue:
        own.pots[s.pot] = s.value;
        break;
    case Setting::Noise:
        own.noiseCounts = s.value;
        break;
    case Setting::Converter:
        own.converterStuck = s.stuck;
        break;
    }
}

// Six significant digits, so 0.025 prints as 0.025 and 1234567 as 1.23457e+06; formatting and
// parsing again can therefore round a value.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

} // namespace

// Starts from a default BenchState, so any setting the file leaves out keeps its default; only the
// card list is emptied.
bool parseBench(std::string_view text, BenchState& out, std::string* error) {
    BenchState bench;
    bench.cards.clear(); // a file lists every card it wants; none listed means none installed
    int lineNo = 0;
    size_t pos = 0;
    // Adds the current line number to the message and returns false, so each error path is a
    // single return; `error` may be null.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // A card's own settings may come before or after its 'card' line; they are applied once
    // every card is known.
    struct OwnSetting {
        int line;
        size_t card; // counted from 1
        Setting setting;
    };
    std::vector<OwnSetting> own;
    // The <= lets text without a final newline still give its last line; with a final newline the
    // loop meets one more empty line, which is skipped. Empty text gives a bench with no cards.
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
        Setting setting;
        bool known = false;
        std::string what;
        // A card line is a per-card setting only when its second word is all decimal digits and at
        // least two more words follow. Any other card line is parsed as a declaration, so "card 2
        // input" with no value fails with the declaration message.
        if (key == "card" && w.size() >= 4 &&
            w[1].find_first_not_of("0123456789") == std::string_view::npos) {
            // card N <setting>: card N's own
            uint32_t n = 0;
            const std::vector<std::string_view> rest(w.begin() + 2, w.end());
            // Only the 1..16 limit is checked here; whether that many cards are declared is
            // checked after every line has been read.
            if (!parseUnsigned(w[1], n) || n < 1 || n > kMaxBenchCards)
                return fail("expected 'card <1..16> input|pot|noise|converter ...', e.g. "
                            "'card 2 pot RP1 -0.01'");
            if (!parseSetting(rest, setting, known, what))
                return fail(known ? what
                                  : "unknown setting '" + std::string(rest[0]) + "' for card " +
                                        std::to_string(n));
            own.push_back({lineNo, n, setting});
        } else if (key == "card") {
            BenchCard card;
            // Id and base must each fit in 16 bits, and either may be hex or decimal, so "card 16
            // 32" and "card 0x10 0x20" declare the same card.
            if (w.size() != 3 || !parseUnsigned(w[1], card.deviceId) ||
                !parseUnsigned(w[2], card.base) || card.deviceId > 0xFFFF || card.base > 0xFFFF)
                return fail("expected 'card <device id> <I/O base>', e.g. 'card 0xACA9 0xE800'");
            // The order of declarations fixes each card's position, which "card N" settings and
            // listCards count from 1.
            if (bench.cards.size() >= kMaxBenchCards)
                return fail("at most 16 cards");
            bench.cards.push_back(card);
        } else if (key == "driver") {
            bool present = false;
            if (w.size() != 2 || !parseSwitch(w[1], "present", "missing", present))
                return fail("expected 'driver present' or 'driver missing'");
            bench.driverMissing = !present;
        } else if (parseSetting(w, setting, known, what)) {
            applyToBench(setting, bench);
        } else {
            return fail(known ? what : "unknown setting '" + std::string(key) + "'");
        }
    }
    // Applied in file order, so when one card gets the same setting twice the later line wins.
    for (const OwnSetting& o : own) {
        if (o.card > bench.cards.size()) {
            // Points the message at the line of the offending setting rather than at the end of
            // the file.
            lineNo = o.line;
            return fail("there is no card " + std::to_string(o.card) + " on the bench (" +
                        std::to_string(bench.cards.size()) + " listed)");
        }
        applyToCard(o.setting, bench.cards[o.card - 1].own);
    }
    out = bench;
    return true;
}

// Writes the card declarations first, then every bench-wide setting, then each card's own settings
// by position. Ids and bases print as four hex digits.
std::string formatBench(const BenchState& bench) {
    std::ostringstream s;
    char buf[64];
    s << "# kordrv-sim bench\n";
    for (const BenchCard& c : bench.cards) {
        std::snprintf(buf, sizeof buf, "card 0x%04X 0x%04X\n", c.deviceId, c.base);
        s << buf;
    }
    s << "input " << number(bench.inputVolts) << "\n";
    const char* names[3] = {"RP1", "RP2", "RP3"};
    for (int i = 0; i < 3; ++i)
        s << "pot " << names[i] << " " << number(bench.pots[i]) << "\n";
    s << "noise " << number(bench.noiseCounts) << "\n";
    s << "converter " << (bench.converterStuck ? "stuck" : "ok") << "\n";
    s << "driver " << (bench.driverMissing ? "missing" : "present") << "\n";
    for (size_t k = 0; k < bench.cards.size(); ++k) {
        const CardSettings& own = bench.cards[k].own;
        const std::string card = "card " + std::to_string(k + 1) + " ";
        if (own.inputVolts)
            s << card << "input " << number(*own.inputVolts) << "\n";
        for (int i = 0; i < 3; ++i) {
            if (own.pots[i])
                s << card << "pot " << names[i] << " " << number(*own.pots[i]) << "\n";
        }
        if (own.noiseCounts)
            s << card << "noise " << number(*own.noiseCounts) << "\n";
        // Tests whether the optional is set, not its value, so an own "converter ok" is written as
        // well.
        if (own.converterStuck)
            s << card << "converter " << (*own.converterStuck ? "stuck" : "ok") << "\n";
    }
    return s.str();
}

// Prints, for each card, the values its converter actually sees through analogOf and marks cards
// that override any of them. Known device ids get a model name and others the word "device". With
// no cards the output is the single line "no card".
std::string listCards(const BenchState& bench) {
    std::ostringstream s;
    for (size_t k = 0; k < bench.cards.size(); ++k) {
        const BenchCard& c = bench.cards[k];
        const Analog a = bench.analogOf(k);
        char head[96];
        const char* model = c.deviceId == 0xACA8   ? "PCI-RX74-30"
                            : c.deviceId == 0xACA9 ? "PCI-RX74-30A"
                                                   : "device";
        std::snprintf(head, sizeof head, "card %zu: %s 0x%04X at 0x%04X: ", k + 1, model,
                      c.deviceId, c.base);
        s << head << "input " << number(a.inputVolts) << " V, RP1 " << number(a.pots[0])
          << " V, RP2 " << number(a.pots[1]) << " V, RP3 " << number(a.pots[2]) << ", noise "
          << number(a.noiseCounts) << " counts, converter " << (a.converterStuck ? "stuck" : "ok")
          << (c.own.any() ? " (own settings)" : "") << "\n";
    }
    if (bench.cards.empty())
        s << "no card\n";
    return s.str();
}

// Empty variables count as unset, and the environment is read again on every call, so a changed
// KORDRV_SIM_STATE takes effect at the next call.
std::string benchPath() {
    if (const char* p = std::getenv("KORDRV_SIM_STATE"); p && *p)
        return p;
    if (const char* p = std::getenv("XDG_STATE_HOME"); p && *p)
        return std::string(p) + "/kordrv-sim/bench";
    std::string home;
    if (const char* p = std::getenv("HOME"); p && *p) {
        home = p;
    } else {
        // Without HOME (a service, env -i), the user's home from the password database; looked
        // up once, as the library asks for the path at every port access.
        static const std::string fromPasswd = [] {
            // A fixed 16 KiB buffer holds the entry's strings. If the lookup fails, or the entry
            // does not fit, the cached home is empty and benchPath returns an empty path.
            std::vector<char> buf(16384);
            struct passwd entry {};
            struct passwd* found = nullptr;
            if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
                found->pw_dir)
                return std::string(found->pw_dir);
            return std::string();
        }();
        home = fromPasswd;
    }
    if (home.empty())
        return {};
    return home + "/.local/state/kordrv-sim/bench";
}

} // namespace kordrv
