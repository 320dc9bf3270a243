// The run record of a custom-screen dialogue: what the command handler of
// StartCustomUI hands the custom-screen task (gadget 174), the way the
// application's next script arrives (the status word becomes 1), and the
// outcome the task writes back for the application.
#pragma once
#include <cstdint>
#include <string>

struct TSdkUiRunRecord {
    static constexpr int32_t KDefaultTimeOut = 30;  // seconds the task waits for a script
    void Reset() { *this = TSdkUiRunRecord(); }
    // The application hands over its next script.
    void DeliverScript(const std::string& aScript) {
        iScript = aScript;
        iHasScript = 1;
        iStatus = 1;
    }
    void FreeScript() {
        iScript.clear();
        iHasScript = 0;
    }

    // The screen's time-out ended the dialogue: the application hears it as cancelled.
    bool IsCancelled() const { return iError && iResult == 1; }
    // A script handed over that the screen has not taken yet.
    bool IsCallPending() const { return iHasScript && iStatus == 1; }

    int32_t iOpened = 0;   // StartCustomUI opened the screen; StopCustomUI clears it
    int32_t iRunning = 0;  // the screen runs (set and cleared by the screen)
    std::string iScript;  // the script buffer (freed by the task after use)
    int32_t iHasScript = 0;
    int32_t iStatus = 0;  // 1: a script has arrived
    std::string iText;    // shown while the task waits for a script
    int32_t iDone = 0;
    int32_t iError = 0;
    int32_t iResult = 0;
    int32_t iTimeOut = KDefaultTimeOut;
    std::string iLastStatementId, iLastScriptId;
    std::string iResultText;
};
