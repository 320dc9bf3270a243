// The fixed names of the string numbers 0 to 4814. Every text of the user
// interface has a string number; its name is the number's identifier that
// test scripts use to address a text whatever the language. Numbers from
// 14815 up belong to the run-time string pool and have no names.
#pragma once
#include <cstdint>

constexpr int32_t KStringNameCount = 4815;

// The name of a string number; null outside 0 to 4814 and for the numbers
// that have no name.
const char* StringName(int32_t aNumber);
// The number of a name (compared with its letter case: a few names differ
// only in case), or -1.
int32_t StringNumberOfName(const char* aName);
