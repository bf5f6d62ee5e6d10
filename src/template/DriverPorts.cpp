#include "DriverPorts.h"

#include "KORDRV.h"

#include <algorithm>
#include <dlfcn.h>
#include <thread>

std::chrono::nanoseconds steadyTicks() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

void pauseThread(std::chrono::nanoseconds duration) {
    if (duration > std::chrono::nanoseconds::zero())
        std::this_thread::sleep_for(duration);
    else
        std::this_thread::yield();
}

DriverPorts linkedDriver() {
    // Only the simulated build has this entry; it is looked up, not linked, so that the
    // program runs with either build.
    using IsSimulatedFn = int32_t (*)();
    const auto isSimulated =
        reinterpret_cast<IsSimulatedFn>(::dlsym(RTLD_DEFAULT, "KordrvIsSimulated"));
    std::function<bool()> simulated;
    if (isSimulated)
        simulated = [isSimulated] { return isSimulated() != 0; };
    // Looked up as well, so that a library from before it still runs the program.
    using CardAddressFn = uint32_t (*)(int32_t, char*, uint32_t);
    const auto cardAddress =
        reinterpret_cast<CardAddressFn>(::dlsym(RTLD_DEFAULT, "KordrvCardAddress"));
    std::function<std::string(int32_t)> address;
    if (cardAddress)
        address = [cardAddress](int32_t index) {
            std::string text(64, '\0');
            const uint32_t n = cardAddress(index, text.data(), uint32_t(text.size()));
            if (n >= text.size()) {
                text.assign(size_t(n) + 1, '\0');
                cardAddress(index, text.data(), uint32_t(text.size()));
            }
            text.resize(std::min<size_t>(n, text.size() - 1));
            return text;
        };
    return DriverPorts{::InPortB,       ::OutPortB, ::InPort, ::OutPort,
                       ::QueryCardInfo, simulated,  address};
}
