#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

void* LibraryOpen(const char* aName) {
    if (!aName || !*aName) return nullptr;
    return dlopen(aName, RTLD_NOW | RTLD_LOCAL);
}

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
