#include "reflection/core/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "platform/HostSystem.h"

namespace reflection {

namespace {

__attribute__((format(printf, 2, 0))) void PrintLine(bool aPrefix, const char* aFormat, va_list aArguments) {
    if (aPrefix) std::printf("## REFLECTION ## [pid=%u] ", platform::CurrentProcessId());
    std::vprintf(aFormat, aArguments);
    std::putchar('\n');
    std::fflush(stdout);
}

} // namespace

void Report(const char* aFormat, ...) {
    va_list arguments;
    va_start(arguments, aFormat);
    PrintLine(true, aFormat, arguments);
    va_end(arguments);
}

void ReportPlain(const char* aFormat, ...) {
    va_list arguments;
    va_start(arguments, aFormat);
    PrintLine(false, aFormat, arguments);
    va_end(arguments);
}

} // namespace reflection
