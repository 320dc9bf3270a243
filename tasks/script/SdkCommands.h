// The command dispatcher of the external command interface, through which
// other applications on the device control the navigator, and the views of
// one message channel it works on. A command line is a list of fields, the
// command name first; a command of n arguments is found only with n + 1
// fields. A reply is the result code as decimal text (0 done, -3 no such
// command, -4 the name with another argument count or a bad argument, -6
// busy), then the command's data fields.
//
// The file-based channel of the interface (request and reply files of the
// applications) is not part of this program yet; the service scripts' SDK
// screen and the tests reach the dispatcher through an in-memory channel
// (CMicroBrowserLocalLayer, SdkScreen.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tasks/script/SdkUiRecord.h"

class CGameEnvironment;

class MArguments {
public:
    virtual ~MArguments() = default;
    virtual void Clear() = 0;
    virtual void AppendField(const char* aText) = 0;
    virtual const char* Text() = 0;
    virtual void Parse() = 0;
    virtual int32_t FieldCount() = 0;
    virtual const char* Field(int32_t aIndex) = 0;  // null beyond the fields
    virtual int32_t Reserve(int32_t aBytes) = 0;
};

class MPelmarSession {
public:
    virtual ~MPelmarSession() = default;
};

class MPelmarCommunicationLayerInterface {
public:
    virtual ~MPelmarCommunicationLayerInterface() = default;
    virtual void ClearArguments() = 0;
    virtual void BeginReply(MPelmarSession* aSession) = 0;
    virtual void AppendReplyField(const char* aText) = 0;
    virtual int32_t FinishReply() = 0;
    virtual void ReplyHook() = 0;
    virtual int32_t Query() = 0;
    virtual void ResetResult() = 0;
    virtual MArguments& Arguments() = 0;
};

class MCommandHandlerInterface {
public:
    virtual ~MCommandHandlerInterface() = default;
    virtual void HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aSession) = 0;
};

// Result codes of the replies.
enum : int32_t { KSdkDone = 0, KSdkNoSuchCommand = -3, KSdkBadArguments = -4, KSdkBusy = -6 };

class CSDKRequestHandler : public MCommandHandlerInterface {
public:
    // A command's handler: the fields after the name; it replies through
    // aReply (the result code first, then the data fields).
    using TReply = std::vector<std::string>;
    using THandler = std::function<void(CSDKRequestHandler& aDispatcher, const std::vector<std::string>& aArguments,
                                        TReply& aReply)>;

    explicit CSDKRequestHandler(CGameEnvironment* aEnvironment);
    void HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aSession) override;

    // Adds (or replaces) the command of that name and argument count.
    void AddCommand(const std::string& aName, int32_t aArgumentCount, THandler aHandler);
    CGameEnvironment* Environment() const { return iEnvironment; }

    // The custom-screen dialogue StartCustomUI opens (gadget 174) and writes
    // its outcome into: one for the program, shared by every dispatcher.
    static TSdkUiRunRecord& CustomUiRecord();

private:
    struct TCommand {
        std::string iName;
        int32_t iArgumentCount;
        THandler iHandler;
    };
    void StartCustomUi(const std::vector<std::string>& aArguments, TReply& aReply);

    CGameEnvironment* iEnvironment;
    std::vector<TCommand> iCommands;
};
