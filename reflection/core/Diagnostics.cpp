#include "reflection/core/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "platform/HostSystem.h"

namespace reflection {

void Report(const char* aFormat, ...) {
    std::printf("## REFLECTION ## [pid=%u] ", platform::CurrentProcessId());
    va_list arguments;
    va_start(arguments, aFormat);
    std::vprintf(aFormat, arguments);
    va_end(arguments);
    std::putchar('\n');
    std::fflush(stdout);
}

void ReportPlain(const char* aFormat, ...) {
    va_list arguments;
    va_start(arguments, aFormat);
    std::vprintf(aFormat, arguments);
    va_end(arguments);
    std::putchar('\n');
    std::fflush(stdout);
}

} // namespace reflection
