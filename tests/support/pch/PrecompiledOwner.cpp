// The program that owns the test framework's precompiled header
// (tests/support/Precompiled.h): the test programs that precompile nothing
// of their own reuse it, so that it is compiled once for all of them. An
// executable, so that it is compiled exactly as they are.
int main() { return 0; }
