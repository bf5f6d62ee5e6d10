// Shows and changes the simulated bench that libKORDRV (simulated) reads.
#include "BenchFile.h"
#include "BenchState.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Printed for --help and appended to every usage error.
constexpr const char* kUsage =
    "usage: kordrv-sim [show]                 the bench file and a line per card\n"
    "       kordrv-sim [--card N] input VOLTS            voltage on pin 37 against pin 18\n"
    "       kordrv-sim [--card N] pot RP1|RP2|RP3 VALUE  +x/-x turns the pot by x, =x or x sets "
    "it\n"
    "       kordrv-sim [--card N] noise COUNTS\n"
    "       kordrv-sim [--card N] converter ok|stuck\n"
    "       kordrv-sim cards [ID:BASE ...]    e.g. 0xACA9:0xE800; none listed: no card\n"
    "       kordrv-sim driver present|missing\n"
    "       kordrv-sim reset                  back to the default bench\n"
    "       kordrv-sim --help\n"
    "Without --card a setting applies to every card; --card N (counted from 1, as listed)\n"
    "gives card N a setting of its own.\n"
    "The bench file is $KORDRV_SIM_STATE, else $XDG_STATE_HOME/kordrv-sim/bench,\n"
    "else ~/.local/state/kordrv-sim/bench.\n";

// A bad command line: what is wrong in one line, then the usage; exit status 2.
int usageError(const std::string& what) {
    std::fprintf(stderr, "kordrv-sim: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// A finite number, as the library reads it; nan and inf are refused.
bool toDouble(const char* s, double& v) {
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(s, &end);
    // Refuses an empty string, a value out of range (strtod sets errno, e.g. "1e999"), trailing
    // text (e.g. "3.5V", where end stops at 'V') and nan or inf.
    if (!*s || errno != 0 || *end != '\0' || !std::isfinite(x))
        return false;
    v = x;
    return true;
}

// Applies one setting of a card's analog side; false with `error` set for a bad argument.
bool applySetting(kordrv::BenchState& bench, int card, int argc, char** argv, std::string& error) {
    const std::string cmd = argv[0];
    // Only the relative pot turn with --card reads this; with card 0 it looks up the first card
    // but is not used.
    const kordrv::Analog now = bench.analogOf(card > 0 ? size_t(card - 1) : 0);
    if (cmd == "input") {
        double v = 0;
        if (argc != 2)
            return error = "input takes one value, in volts", false;
        if (!toDouble(argv[1], v))
            return error = std::string("input: '") + argv[1] + "' is not a finite number", false;
        kordrv::setInput(bench, card, v);
    } else if (cmd == "pot") {
        if (argc != 3)
            return error = "pot takes a pot (RP1, RP2 or RP3) and a value", false;
        kordrv::Pot pot;
        if (!kordrv::potFromName(argv[1], pot))
            return error = std::string("pot: no pot '") + argv[1] + "': RP1, RP2 or RP3", false;
        const char* v = argv[2];
        // Only '=' is stripped before parsing; a leading '+' or '-' stays, and strtod reads it as
        // the sign of the amount to turn by.
        const bool absolute = *v == '=';
        const bool relative = *v == '+' || *v == '-';
        double x = 0;
        if (!toDouble(absolute ? v + 1 : v, x))
            return error = std::string("pot: '") + v + "' is not a finite number", false;
        const int i = int(pot);
        // A turn adds to the card's own value when --card is given, else to the bench-wide value:
        // with RP2 at 2, "+0.5" gives 2.5, "-1" gives 1, "=-1" and "-1.5"... no, "=-1" sets -1.
        const double value = relative ? (card > 0 ? now.pots[i] : bench.pots[i]) + x : x;
        // Two finite numbers can still add up to inf, e.g. 1e308 turned by +1e308.
        if (!std::isfinite(value))
            return error = std::string("pot: turned by ") + v + " it leaves the numbers", false;
        kordrv::setPot(bench, card, pot, value);
    } else if (cmd == "noise") {
        double v = 0;
        if (argc != 2)
            return error = "noise takes one value, in counts", false;
        if (!toDouble(argv[1], v) || v < 0)
            return error = std::string("noise: '") + argv[1] + "' is not a number of 0 or more",
                   false;
        kordrv::setNoise(bench, card, v);
    } else if (cmd == "converter") {
        // strcmp is nonzero on a mismatch, so only 'ok' and 'stuck' pass.
        if (argc != 2 || (std::strcmp(argv[1], "ok") && std::strcmp(argv[1], "stuck")))
            return error = "converter takes 'ok' or 'stuck'", false;
        kordrv::setConverterStuck(bench, card, !std::strcmp(argv[1], "stuck"));
    } else {
        return error = "unknown command '" + cmd + "'", false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Help is looked for in every argument before anything else, so "pot --help" prints the usage
    // too; the status is 1 only when stdout fails.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    int card = 0; // 0: the whole bench
    int first = 1;
    // --card is recognised only as the first argument; the command then starts at argv[3].
    if (argc > 1 && !std::strcmp(argv[1], "--card")) {
        char* end = nullptr;
        if (argc < 3)
            return usageError("--card needs a card number");
        errno = 0;
        const long n = std::strtol(argv[2], &end, 10);
        // The whole argument must be decimal digits in range, e.g. "2x", "" and "0" are refused.
        if (!*argv[2] || *end || errno || n < 1 || n > long(kordrv::kMaxBenchCards))
            return usageError(std::string("--card: '") + argv[2] +
                              "' is not a card number (1 to 16)");
        card = int(n);
        first = 3;
    } else if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-') {
        return usageError(std::string("unknown option '") + argv[1] + "'");
    }

    const std::string path = kordrv::benchPath();
    if (path.empty()) {
        std::fprintf(stderr, "kordrv-sim: no home folder to keep the bench in: set HOME or "
                             "KORDRV_SIM_STATE\n");
        return 1;
    }
    kordrv::BenchState bench;
    // With no command the bench is shown.
    const std::string cmd = argc > first ? argv[first] : "show";
    {
        std::ifstream in(path, std::ios::binary);
        // A missing bench file is not an error: the default bench is used.
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            if (!kordrv::parseBench(text.str(), bench, &error)) {
                std::fprintf(stderr, "kordrv-sim: %s: %s\n", path.c_str(), error.c_str());
                // An unreadable bench stops every command but reset, which replaces it anyway.
                if (cmd != "reset")
                    return 1;
            }
        }
    }
    // The card number can only be checked once the bench is loaded, e.g. --card 3 on a bench of
    // two cards is refused.
    if (card > int(bench.cards.size()))
        return usageError("--card " + std::to_string(card) + ": the bench has " +
                          std::to_string(bench.cards.size()) + " card(s)");
    // nargs counts the command itself, so a command with no argument has nargs 1.
    const int nargs = argc - first;
    char** args = argv + first;
    if (cmd == "show") {
        if (nargs > 1)
            return usageError("show takes no argument");
        std::printf("# %s\n%s", path.c_str(), kordrv::formatBench(bench).c_str());
        // The card listing follows as comment lines, after the bench text.
        std::istringstream list(kordrv::listCards(bench));
        for (std::string line; std::getline(list, line);)
            std::printf("# %s\n", line.c_str());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // The bench-wide commands have no per-card form.
    if (card > 0 && cmd != "input" && cmd != "pot" && cmd != "noise" && cmd != "converter")
        return usageError("--card goes with input, pot, noise and converter only");
    if (cmd == "reset") {
        if (nargs != 1)
            return usageError("reset takes no argument");
        bench = kordrv::BenchState{};
    } else if (cmd == "cards") {
        // A new set of cards: none keeps settings of its own.
        bench.cards.clear();
        // Starts at 1 to skip the word "cards"; with nothing listed the bench keeps no card.
        for (int i = 1; i < nargs; ++i) {
            unsigned id = 0, base = 0;
            char tail = 0;
            // %x also takes a 0x prefix; %c picks up anything left over, so "0xACA9:0xE800z" gives
            // 3 and is refused.
            if (std::sscanf(args[i], "%x:%x%c", &id, &base, &tail) != 2 || id > 0xFFFF ||
                base > 0xFFFF)
                return usageError(std::string("cards: '") + args[i] +
                                  "' is not ID:BASE in hexadecimal, each at most 0xFFFF");
            bench.cards.push_back({id, base, {}});
        }
        // The count is checked only after every pair has been read.
        if (bench.cards.size() > kordrv::kMaxBenchCards)
            return usageError("cards: at most " + std::to_string(kordrv::kMaxBenchCards) +
                              " cards");
    } else if (cmd == "driver") {
        if (nargs != 2 || (std::strcmp(args[1], "present") && std::strcmp(args[1], "missing")))
            return usageError("driver takes 'present' or 'missing'");
        bench.driverMissing = !std::strcmp(args[1], "missing");
    } else {
        std::string error;
        if (!applySetting(bench, card, nargs, args, error))
            return usageError(error);
    }
    // Never write a bench that the library would refuse.
    const std::string text = kordrv::formatBench(bench);
    std::string error;
    kordrv::BenchState check;
    // The text is parsed into a separate state so the edited bench is left as it was; refusal
    // exits 2 like a bad command line.
    if (!kordrv::parseBench(text, check, &error)) {
        std::fprintf(stderr, "kordrv-sim: refused: %s\n", error.c_str());
        return 2;
    }
    if (!kordrv::saveBenchFile(path, text, error)) {
        std::fprintf(stderr, "kordrv-sim: cannot write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // The saved bench is echoed; a failure to write stdout after saving still gives status 1.
    std::printf("# %s\n%s", path.c_str(), text.c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
