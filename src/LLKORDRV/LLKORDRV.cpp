/*
 * Binds the driver library at run time. LoadDriverLibrary opens the configured file through the
 * replaceable loader, looks up each name of EntryNames into the matching slot of Entries, and sets
 * DriverLoaded only when every name resolves. setLibraryFile and setLoader must be called before
 * loading to take effect. resetForTest clears the result so that the next call loads again.
 */
#include "LLKORDRV.h"

#include <dlfcn.h>

#include <string>

namespace LLKORDRV {

// Each name's index is its slot in Entries; GetNumCards comes first because the GetNumCards
// accessor reads slot 0.
const char* const EntryNames[EntryCount] = {
    "GetNumCards",
    "QueryCardInfo",
    "QueryBARBase",
    "WaitForIRQ",
    "COSWaitForIRQ",
    "WDGHandleIRQ",
    "AbortRequest",
    "CloseCard",
    "WDGInit",
    "WDGSetTimeout",
    "WDGSetResetDuration",
    "WDGPet",
    "WDGReadTemp",
    "WDGReadStatus",
    "WDGStart",
    "WDGStop",
    "EmergencyReboot",
    "InPortB",
    "OutPortB",
    "InPort",
    "OutPort",
    "InPortL",
    "OutPortL",
    "InPortDWord",
    "OutPortDWord",
    "RelInPortB",
    "RelOutPortB",
    "RelInPort",
    "RelOutPort",
    "RelInPortL",
    "RelOutPortL",
    "RelInPortDWord",
    "RelOutPortDWord",
};

bool DriverLoaded = false;
void* Entries[EntryCount] = {};

namespace {

std::string& libraryFile() {
    static std::string file = "libKORDRV.so"; // the soname the program links
    return file;
}

Loader& loader() {
    static Loader l{[](const char* f, int flags) { return ::dlopen(f, flags); },
                    [](void* h, const char* n) { return ::dlsym(h, n); }};
    return l;
}

} // namespace

void LoadDriverLibrary() {
    // A failed or partial load leaves DriverLoaded false, so the next call opens the library and
    // looks the names up again.
    if (DriverLoaded)
        return;
    // The handle is kept by the loader for the life of the process; it is never closed.
    void* handle = loader().open(libraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return;
    bool all = true;
    for (int i = 0; i < EntryCount; ++i) {
        Entries[i] = loader().symbol(handle, EntryNames[i]);
        all = all && Entries[i];
    }
    DriverLoaded = all;
}

void setLibraryFile(const char* file) {
    libraryFile() = file;
}
void setLoader(const Loader& l) {
    loader() = l;
}

void resetForTest() {
    DriverLoaded = false;
    for (void*& e : Entries)
        e = nullptr;
}

} // namespace LLKORDRV
