#include "DriverPorts.h"

#include "KORDRV.h"

DriverPorts linkedDriver() {
    return DriverPorts{::InPortB, ::OutPortB, ::InPort, ::OutPort, ::QueryCardInfo};
}
