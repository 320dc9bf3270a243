// A system path in the platform's form: UTF-8 with "/" separators. The
// system writes paths with "\"; each character goes to the operating system
// as its Unicode code point.
#pragma once
#include <cstdint>

class Tdes;

class TOsPath {
public:
    static constexpr int32_t KMaxBytes = 4096;

    explicit TOsPath(const Tdes& aPath);
    // A C string of 8-bit bytes taken as they are (the escaped form of a path).
    explicit TOsPath(const char* aBytes);
    // Empty when the path did not fit: it then names nothing, rather than a
    // shorter path that might name another file.
    const char* Get() const { return iPath; }
    bool IsEmpty() const { return iPath[0] == 0; }

private:
    char iPath[KMaxBytes];
};
