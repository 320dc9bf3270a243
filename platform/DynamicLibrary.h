// Loading shared libraries at run time (dlopen). A name without a "/" is
// looked up by the system's loader in its usual folders (never the current
// folder); a name with one is taken as a path.
#pragma once
#include <cstdint>

namespace platform {

void* LibraryOpen(const char* aName);  // null when it cannot be loaded
void* LibrarySymbol(void* aLibrary, const char* aName);  // null when absent
int32_t LibraryClose(void* aLibrary);  // 1 when unloaded, 0 on failure
const char* LibraryExtension();  // ".so"

} // namespace platform
