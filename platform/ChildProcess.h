// Programs the system runs beside itself (the Bluetooth control program, a
// data-call program): started without a shell, watched without blocking,
// ended on request.
#pragma once
#include <cstdint>

namespace platform {

// Starts aPath with the arguments aArgs (a null-terminated list, without
// the program's own name). aStdin and aStdout, when not -1, become the
// program's standard input and output (the caller keeps its own copies).
// The process id, or a negative value when the program cannot be started.
int32_t SpawnProcess(const char* aPath, const char* const* aArgs, int32_t aStdin = -1, int32_t aStdout = -1);

// 1 when the process has ended (aExitCode: its exit status, or 128 plus
// the signal that ended it); 0 while it runs; negative when it is not a
// child of this process (any more).
int32_t PollProcess(int32_t aPid, int32_t& aExitCode);

// Ends the process: a polite request, then after aGraceMs at most a kill;
// the process is reaped either way.
void EndProcess(int32_t aPid, int32_t aGraceMs);

} // namespace platform
