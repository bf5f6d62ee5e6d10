#include "DriverPorts.h"

#include "KORDRV.h"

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
    return DriverPorts{::InPortB, ::OutPortB, ::InPort, ::OutPort, ::QueryCardInfo, simulated};
}
