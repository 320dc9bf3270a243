// The shared library's own translation unit. The host bridge and its exported
// entry point live in this folder; the subsystems' static libraries are linked
// in whole by app/CMakeLists.txt.
