/*
 * Starts a process object at most once and creates managed ones through a shared factory.
 */
#include "foundation/net/Process.h"

void CProcess::Start() {
    if (iStarted) return;
    Launch();
    // Set after Launch, so the flag is still 0 while Launch runs.
    iStarted = 1;
}

CProcessFactory& CProcessFactory::Instance() {
    static CProcessFactory factory;
    return factory;
}

CProcess* CProcessFactory::Create(const char* /*aCommand*/, const char* /*aArguments*/) {
    return new CManagedProcess;
}
