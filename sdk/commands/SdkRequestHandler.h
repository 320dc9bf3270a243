// CSDKRequestHandler: the dispatcher of the external command interface. It
// takes one parsed request at a time from a channel (message files, the
// host's commands, the local runner of scripts), finds the command by name
// in the command table (sdk/commands/data/commands.txt; names compared
// without regard to case, each also under its name with "V01"), checks the
// number of arguments and runs the command's handler. Every request gets
// exactly one reply whose first field is a result code (KSdk... in
// foundation/active/Errors.h): the handler's, or -3 for a name that is not
// in the table or a handler that declines, or -4 for a name known with
// another number of arguments.
//
// The channel and ticket of the last request stay stored after it returns;
// a later answer (a confirmation dialog's) goes out through them.
#pragma once
#include <cstdint>

#include "app/environment/GadgetRecord.h"
#include "sdk/commands/SdkInterfaces.h"

class CGameEnvironment;
struct TPoint;
struct TSdkUiRunRecord;

class CSDKRequestHandler : public MCommandHandlerInterface {
public:
    static constexpr int32_t KTableEntries = 218;
    static constexpr int32_t KNameBytes = 40;

    // A handler: 1 when it has replied, 0 when it declines the command.
    using THandler = int32_t (CSDKRequestHandler::*)();
    struct TEntry {
        char iName[KNameBytes];
        int32_t iArgumentCount;
        THandler iHandler;
    };
    // The table, built once at program start.
    static const TEntry* Table();

    explicit CSDKRequestHandler(CGameEnvironment* aEnvironment);
    ~CSDKRequestHandler() override = default;

    int32_t HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aTicket) override;
    // The answer of a confirmation dialog, sent as field 0 through the
    // stored channel (its Flush).
    void OnQueryAnswered(int32_t aAnswer);
    // The stored channel is going away: nothing is delivered through it after.
    void ForgetChannel(MPelmarCommunicationLayerInterface* aChannel);

    CGameEnvironment* Environment() const { return iEnvironment; }
    int32_t TableCount() const { return iTableCount; }

    // The custom-screen record the custom screen (gadget 174) is opened
    // with; one for the program, shared by every dispatcher.
    static TSdkUiRunRecord& CustomUiRecord();

    // ---- the handlers the command table names
    int32_t GetSdkVersionInfo();
    int32_t GetNavigatorVersionInfo();
    int32_t GetVersion();
    int32_t GetDataSetInfo();
    int32_t GetUniqueDeviceId();
    int32_t GetCurrentPosition();
    int32_t GetCurrentCountry();
    int32_t StopApplication();
    int32_t DumpNavigatorState();
    int32_t ExternalGps();
    int32_t InternetConnection();
    int32_t StartCustomUI();
    // Commands this navigator does not offer: "not supported" (-5).
    int32_t Unavailable();

    // ---- reply operations, on the stored channel and ticket
    void SendResult(int32_t aCode);   // starts the reply: the code as field 0
    int32_t ReplyResult(int32_t aCode);  // a reply of the code alone, sent: 1
    void AppendNumber(int32_t aValue);
    // Two-byte text becomes UTF-8; 8-bit text goes as it is.
    void AppendText(const char* aText);
    int32_t Send();  // sends the reply begun by SendResult: 1
    // 1 when argument aIndex (0 the first after the name) exists, is not
    // empty and is a decimal number (digits, at most one leading "-").
    int32_t IsNumberArgument(int32_t aIndex);
    int32_t NumberArgument(int32_t aIndex);  // its leading decimal number
    const char* Argument(int32_t aIndex);    // "" when missing

    // The position commands report: with a valid fix the displayed position
    // (aFix 1), otherwise the last known one (aFix 0).
    TPoint CurrentPosition(int32_t& aFix);
    // The screen a command opens: the current one of that number is closed
    // first; pushed replaceable with the record and result code.
    void OpenSdkScreen(int32_t aGadget, TGadgetRecord aRecord, int32_t aResultCode);
    // After a command changed what the map shows.
    void RefreshMapViews();

private:
    CGameEnvironment* iEnvironment;
    MPelmarCommunicationLayerInterface* iChannel = nullptr;
    MPelmarSession* iTicket = nullptr;
    int32_t iTableCount = KTableEntries;
};

// The leading decimal number of a text: spaces and tabs skipped, an
// optional sign, the digits (held to the 32-bit range); text after it is
// ignored; 0 when there is none.
int32_t LeadingDecimal(const char* aText);

// A map image being drawn, a route being built, or the user-interface
// manager at work: the message files and the test scripts wait while it
// holds, so that they never hold up a drawing or a route search.
bool IsBusyDrawingOrPlanning(CGameEnvironment& aEnvironment);
