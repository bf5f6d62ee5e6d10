#include "DriverPorts.h"

#include "KORDRV.h"

#include <dlfcn.h>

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
