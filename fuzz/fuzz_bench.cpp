// libFuzzer target: the simulated bench's state file parser; what it accepts it can write back.
#include "BenchState.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kordrv::BenchState bench;
    std::string error;
    if (!kordrv::parseBench(std::string_view(reinterpret_cast<const char*>(data), size), bench,
                            &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::string text = kordrv::formatBench(bench);
    kordrv::BenchState again;
    if (!kordrv::parseBench(text, again, nullptr) || kordrv::formatBench(again) != text)
        std::abort();
    return 0;
}
