// The system's error codes: 0 for success, negative 32-bit values for failures.
#pragma once
#include <cstdint>

constexpr int32_t KErrNone = 0;
constexpr int32_t KErrNotFound = -1;
constexpr int32_t KErrBadInput = -2;        // bad input data
constexpr int32_t KErrNoMemory = -4;
constexpr int32_t KErrCorrupt = -20;        // wrong file signature or corrupt file
constexpr int32_t KErrIncompleteWrite = -23;
constexpr int32_t KErrGeneral = -9000;      // a failed step, or a failure of unknown kind
