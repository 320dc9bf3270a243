// Loading shared libraries at run time. Names are 8-bit text and must be
// absolute paths: a bare name or a relative path is refused, since it would
// load whatever the loader's search or the current folder turns up.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

using TLibraryHandle = void*;

// The library's handle, or null when it is refused or cannot be loaded (the
// reason is written to the standard error stream).
TLibraryHandle LoadDynamicLibrary(const Tdes& aName);
// The address of the named symbol, or null.
void* FindLibrarySymbol(TLibraryHandle aLibrary, const Tdes& aName);
// 1 when the library was unloaded, 0 when not.
int32_t FreeDynamicLibrary(TLibraryHandle aLibrary);
// What callers append to a library's base name: ".so".
const char* DynamicLibraryExtension();
