// Loading shared libraries at run time (dlopen). Only an absolute path is
// loaded: a bare name would be searched for in the loader's folders and a
// relative path depends on the current folder, so either could load code
// from somewhere nobody chose.
#pragma once
#include <cstdint>

namespace platform {

void* LibraryOpen(const char* aPath);  // null when refused or it cannot be loaded
// Why the last LibraryOpen of this thread failed.
const char* LibraryError();
void* LibrarySymbol(void* aLibrary, const char* aName);  // null when absent
int32_t LibraryClose(void* aLibrary);  // 1 when unloaded, 0 on failure
const char* LibraryExtension();  // ".so"

} // namespace platform
