// A library the dynamic-library tests load by its path (built as a module of
// its own, so it is no source of the test executable).
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t NavTestLibraryAnswer() { return 42; }
