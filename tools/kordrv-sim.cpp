// Shows and changes the simulated bench that libKORDRV (simulated) reads.
#include "BenchState.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int usage() {
    std::fputs(
        "usage: kordrv-sim [show]\n"
        "       kordrv-sim input VOLTS            voltage on pin 37 against pin 18\n"
        "       kordrv-sim pot RP1|RP2|RP3 VALUE  +x/-x turns the pot by x, =x or x sets it\n"
        "       kordrv-sim cards [ID:BASE ...]    e.g. 0xACA9:0xE800; none listed: no card\n"
        "       kordrv-sim noise COUNTS\n"
        "       kordrv-sim converter ok|stuck\n"
        "       kordrv-sim driver present|missing\n"
        "       kordrv-sim reset                  back to the default bench\n"
        "The bench file is $KORDRV_SIM_STATE, else $XDG_STATE_HOME/kordrv-sim/bench,\n"
        "else ~/.local/state/kordrv-sim/bench.\n",
        stderr);
    return 2;
}

// A finite number, as the library reads it; nan and inf are refused.
bool toDouble(const char* s, double& v) {
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(s, &end);
    if (!*s || errno != 0 || *end != '\0' || !std::isfinite(x))
        return false;
    v = x;
    return true;
}

void makeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
    }
}

bool save(const std::string& path, const std::string& text) {
    makeParents(path);
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // A rename replaces the file in one step, so the library never reads half a file.
    if (out && std::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno;
    std::remove(tmp.c_str());
    errno = error;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::string path = kordrv::benchPath();
    kordrv::BenchState bench;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            if (!kordrv::parseBench(text.str(), bench, &error)) {
                std::fprintf(stderr, "kordrv-sim: %s: %s\n", path.c_str(), error.c_str());
                if (argc < 2 || std::strcmp(argv[1], "reset") != 0)
                    return 1;
            }
        }
    }
    const std::string cmd = argc > 1 ? argv[1] : "show";
    if (cmd == "show" && argc <= 2) {
        std::printf("# %s\n%s", path.c_str(), kordrv::formatBench(bench).c_str());
        return 0;
    }
    if (cmd == "reset" && argc == 2) {
        bench = kordrv::BenchState{};
    } else if (cmd == "input" && argc == 3) {
        if (!toDouble(argv[2], bench.inputVolts))
            return usage();
    } else if (cmd == "pot" && argc == 4) {
        kordrv::Pot pot;
        const char* v = argv[3];
        const bool absolute = *v == '=';
        const bool relative = *v == '+' || *v == '-';
        double x = 0;
        if (!kordrv::potFromName(argv[2], pot) || !toDouble(absolute ? v + 1 : v, x))
            return usage();
        bench.pots[int(pot)] = relative ? bench.pots[int(pot)] + x : x;
        if (!std::isfinite(bench.pots[int(pot)]))
            return usage();
    } else if (cmd == "cards") {
        bench.cards.clear();
        for (int i = 2; i < argc; ++i) {
            unsigned id = 0, base = 0;
            if (std::sscanf(argv[i], "%x:%x", &id, &base) != 2 || id > 0xFFFF || base > 0xFFFF)
                return usage();
            bench.cards.push_back({id, base});
        }
        if (bench.cards.size() > kordrv::kMaxBenchCards) {
            std::fprintf(stderr, "kordrv-sim: at most %zu cards\n", kordrv::kMaxBenchCards);
            return 2;
        }
    } else if (cmd == "noise" && argc == 3) {
        if (!toDouble(argv[2], bench.noiseCounts) || bench.noiseCounts < 0)
            return usage();
    } else if (cmd == "converter" && argc == 3 &&
               (!std::strcmp(argv[2], "ok") || !std::strcmp(argv[2], "stuck"))) {
        bench.converterStuck = !std::strcmp(argv[2], "stuck");
    } else if (cmd == "driver" && argc == 3 &&
               (!std::strcmp(argv[2], "present") || !std::strcmp(argv[2], "missing"))) {
        bench.driverMissing = !std::strcmp(argv[2], "missing");
    } else {
        return usage();
    }
    // Never write a bench that the library would refuse.
    const std::string text = kordrv::formatBench(bench);
    std::string error;
    kordrv::BenchState check;
    if (!kordrv::parseBench(text, check, &error)) {
        std::fprintf(stderr, "kordrv-sim: refused: %s\n", error.c_str());
        return 2;
    }
    if (!save(path, text)) {
        std::fprintf(stderr, "kordrv-sim: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::printf("# %s\n%s", path.c_str(), text.c_str());
    return 0;
}
