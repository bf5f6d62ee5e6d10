#include "DriverPorts.h"

#include "KORDRV.h"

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
    return DriverPorts{::InPortB, ::OutPortB, ::InPort, ::OutPort, ::QueryCardInfo};
}
