// The records of the two screens that the service scripts open and that
// live with the scripts: the SDK screen (gadget 166), which runs one command
// of the external command interface, and the download screen (gadget 167),
// which fetches one content item from the online services.
#pragma once
#include <cstdint>
#include <string>

class CPXRuzevuManager;

struct TParamsSdkGadget {
    static constexpr int32_t KReplySize = 1024;
    void Clear() {
        iCommand = nullptr;
        iRunAfterClose = 0;
        iReply[0] = 0;
        iResult = 0;
    }
    // The command line: fields, each followed by "|", the command name first.
    const char* iCommand = nullptr;
    // Run the command only after the screen has closed, then send Back to the opener.
    int32_t iRunAfterClose = 0;
    char iReply[KReplySize] = {};  // the reply fields after the result code, each followed by "|"
    uint8_t iResult = 0;           // the low byte of the command's result code (0 success)
};

// What the download screen is asked to fetch, and how it ended.
struct TParamsDownloadGadget {
    enum : int32_t { EStatusCompleted = 0, EStatusStart = 1, EStatusFailed = 1, EStatusCancelled = 2, EStatusOther = 3 };
    void Reset() { *this = TParamsDownloadGadget(); }
    int32_t iFlag = 0;                     // 1 unless the service command is the data download "dd"
    CPXRuzevuManager* iIdentity = nullptr; // the online-services identity
    int32_t iServiceNumber = 0;
    std::string iServiceCommand;
    std::string iArgument;
    std::string iContentGroup;
    std::string iContentKind;
    std::string iContentId;
    int32_t iSize = 0;
    std::string iTitle;
    std::string iDestination;
    std::string iFurtherText;
    int32_t iErrorText = -1;
    int32_t iBusyText = 1202;  // StrBusyDownloading
    // In: 1 start. Out: 0 completed, 1 failed, 2 cancelled, 3 done another way.
    int32_t iStatus = EStatusStart;
};
