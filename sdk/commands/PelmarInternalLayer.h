// CPelmarInternalLayer: the channel of the host's own commands (the
// bridge's send-command operation). One command waits at a time: the text
// (at most 511 bytes), the host's reply object and its value; a command sent
// while one waits is answered at once with no text and the status "Busy".
// The next frame hands the waiting command to the dispatcher and gives the
// reply record's text to the reply object; an answer that comes later (a
// confirmation dialog) goes to it the moment it is flushed.
#pragma once
#include <cstdint>

#include "sdk/commands/CsvArguments.h"
#include "sdk/commands/SdkInterfaces.h"

class NavigatorCommandReply;

class CPelmarInternalLayer : public MPelmarCommunicationLayerInterface {
public:
    static constexpr int32_t KPendingBytes = 512;

    CPelmarInternalLayer();
    ~CPelmarInternalLayer() override = default;

    void Clear() override { iArguments.Clear(); }
    void BeginReply(MPelmarSession*) override { iArguments.Clear(); }
    void AppendField(const char* aText) override { iArguments.AppendField(aText); }
    MPelmarSession* Send() override { return nullptr; }
    void Flush() override;
    bool IsFinished(MPelmarSession*) override { return true; }
    void Receive(MPelmarSession*) override {}

    bool HasPendingCommand() const { return iPending != 0; }
    void QueueCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue);
    // Runs the waiting command through aHandler and answers the host.
    void DeliverPending(MCommandHandlerInterface& aHandler);
    // The host's reply object goes away: nothing more is told to it.
    void ForgetReply() { iReply = nullptr; }

private:
    class TTicket : public MPelmarSession {};

    CCsvArguments iArguments;
    char iText[KPendingBytes] = {};
    int32_t iPending = 0;
    NavigatorCommandReply* iReply = nullptr;  // the host's
    int32_t iValue = 0;
    TTicket iTicket;
};
