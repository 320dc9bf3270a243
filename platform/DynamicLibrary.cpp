/*
 * Wraps dlopen, dlsym and dlclose, and keeps the reason for a refused or failed load per thread.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {
// A successful load does not clear this; the pointer from LibraryError holds until the next failed
// LibraryOpen on the same thread.
thread_local std::string tLastError;
} // namespace

void* LibraryOpen(const char* aPath) {
    if (!aPath || aPath[0] != '/') {
        tLastError = "not an absolute path; libraries are loaded by explicit path only";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call.
    void* library = dlopen(aPath, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        tLastError = reason ? reason : "cannot be loaded";
    }
    return library;
}

const char* LibraryError() { return tLastError.c_str(); }

void* LibrarySymbol(void* aLibrary, const char* aName) {
    if (!aLibrary || !aName) return nullptr;
    return dlsym(aLibrary, aName);
}

int32_t LibraryClose(void* aLibrary) {
    if (!aLibrary) return 0;
    return dlclose(aLibrary) == 0 ? 1 : 0;
}

const char* LibraryExtension() { return ".so"; }

} // namespace platform
