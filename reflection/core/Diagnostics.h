// The framework's diagnostics and result codes. Every diagnostic is one
// line on the standard output stream, "## REFLECTION ## [pid=N] " followed
// by the text; a diagnostic never changes the outcome of an operation.
#pragma once
#include <cstdint>

namespace reflection {

// Result codes of the inter-process layer (small positive numbers, never
// sent to a peer).
constexpr int32_t KReflectionOk = 0;
constexpr int32_t KReflectionNoConnection = 2;  // no connection, or a failed set-up
constexpr int32_t KReflectionCoding = 3;        // a message could not be coded
constexpr int32_t KReflectionNotSent = 4;       // not sent, not for this end, or undecodable
constexpr int32_t KReflectionRefused = 5;       // refused data, or no handler

// The answers of each buffer write and read.
constexpr int32_t KBufferOk = 1;
constexpr int32_t KBufferFailed = -1;

// Prints "## REFLECTION ## [pid=N] " and the formatted text, as given (a
// text that ends in "\n" gives an empty line after it, as the framework's
// own texts do), then a line end, and flushes, so that a peer's test sees
// the line at once.
void Report(const char* aFormat, ...) __attribute__((format(printf, 1, 2)));

// The same without the prefix (the socket layer's own lines).
void ReportPlain(const char* aFormat, ...) __attribute__((format(printf, 1, 2)));

} // namespace reflection
