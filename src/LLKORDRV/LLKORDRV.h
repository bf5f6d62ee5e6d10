#pragma once
// Binds the driver library by name at run time: 33 entries, and whether all of them were found.

#include <cstdint>

namespace LLKORDRV {

constexpr int EntryCount = 33;
extern const char* const EntryNames[EntryCount];

extern bool DriverLoaded;
extern void* Entries[EntryCount]; // null where the library has no such name

void LoadDriverLibrary();

using GetNumCardsFn = int32_t (*)();
inline GetNumCardsFn GetNumCards() {
    return reinterpret_cast<GetNumCardsFn>(Entries[0]);
}

// The library file and the dynamic loader; tests point them elsewhere.
struct Loader {
    void* (*open)(const char* file, int flags);
    void* (*symbol)(void* handle, const char* name);
};
void setLibraryFile(const char* file);
void setLoader(const Loader& loader);
void resetForTest();

} // namespace LLKORDRV
