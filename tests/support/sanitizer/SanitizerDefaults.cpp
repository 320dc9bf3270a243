// Linked into every test program of a sanitizer build. AddressSanitizer
// fills each new heap block with 0xbe by default, so that a test reading a
// pixel or a field nothing ever wrote passes there and fails in a release
// build, where the block is often zero. The tests see the blocks as a plain
// allocator hands them out instead; ASAN_OPTIONS still overrides this.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "max_malloc_fill_size=0";
}
