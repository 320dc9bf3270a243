/*
 * Turns names into terminated text and passes them to the platform's loader. LoadDynamicLibrary
 * supplies the handle that FindLibrarySymbol and FreeDynamicLibrary take.
 */
#include "foundation/net/DynamicLibrary.h"

#include <cstdio>

#include "platform/DynamicLibrary.h"

namespace {
// The name as a terminated 8-bit text, cut to a path's length.
const char* Terminated(const Tdes& aName, char (&aBuffer)[MaxPathLength + 1]) {
    // The parameter is a reference to the array, so sizeof gives its full size; with a plain
    // pointer it would give the pointer's size.
    return aName.CopyToBuffer(aBuffer, int32_t(sizeof aBuffer));
}
} // namespace

TLibraryHandle LoadDynamicLibrary(const Tdes& aName) {
    char name[MaxPathLength + 1];
    const char* path = Terminated(aName, name);
    TLibraryHandle library = platform::LibraryOpen(path);
    if (!library) std::fprintf(stderr, "Cannot load library \"%s\": %s\n", path, platform::LibraryError());
    return library;
}

void* FindLibrarySymbol(TLibraryHandle aLibrary, const Tdes& aName) {
    char name[MaxPathLength + 1];
    return platform::LibrarySymbol(aLibrary, Terminated(aName, name));
}

int32_t FreeDynamicLibrary(TLibraryHandle aLibrary) { return platform::LibraryClose(aLibrary); }

const char* DynamicLibraryExtension() { return platform::LibraryExtension(); }
