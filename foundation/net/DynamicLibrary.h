// Loading shared libraries by name at run time. Names are 8-bit text; a name
// without a folder is found by the system's loader in its usual folders.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

using TLibraryHandle = void*;

// The library's handle, or null when it cannot be loaded.
TLibraryHandle LoadDynamicLibrary(const Tdes& aName);
// The address of the named symbol, or null.
void* FindLibrarySymbol(TLibraryHandle aLibrary, const Tdes& aName);
// 1 when the library was unloaded, 0 when not.
int32_t FreeDynamicLibrary(TLibraryHandle aLibrary);
// What callers append to a library's base name: ".so".
const char* DynamicLibraryExtension();
