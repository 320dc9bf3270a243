/*
 * Holds one host command until DeliverPending parses it into the argument record, lets the handler
 * build its reply in that same record, and passes the record's text to the stored reply object,
 * which Flush can reach again later.
 */
#include "sdk/commands/PelmarInternalLayer.h"

#include <cstring>

#include "include/navigator/NavigatorBridge.h"

CPelmarInternalLayer::CPelmarInternalLayer() : MPelmarCommunicationLayerInterface(&iArguments), iArguments('|', 1) {}

void CPelmarInternalLayer::Flush() {
    if (iReply) iReply->OnReply(iArguments.Text(), "", iValue);
}

void CPelmarInternalLayer::QueueCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) {
    if (iPending) {
        if (aReply) aReply->OnReply(nullptr, "Busy", 0);
        return;
    }
    const size_t length = aText ? strnlen(aText, KPendingBytes - 1) : 0;
    std::memcpy(iText, aText ? aText : "", length);
    iText[length] = 0;
    iReply = aReply;
    iValue = aValue;
    // An empty command waits as well: it is answered like any other.
    iPending = 1;
}

void CPelmarInternalLayer::DeliverPending(MCommandHandlerInterface& aHandler) {
    if (!iPending) return;
    const int32_t length = int32_t(std::strlen(iText));
    if (iArguments.Reserve(length + 1)) {
        std::memcpy(iArguments.Text(), iText, size_t(length) + 1);
        iArguments.Parse();
    }
    aHandler.HandleCommand(*this, &iTicket);
    // The flag drops only after the handler returns, so a command queued from inside the handler
    // is answered "Busy".
    iPending = 0;
    iText[0] = 0;
    if (iReply) iReply->OnReply(iArguments.Text(), "", iValue);
}
