#include "phone/at/DUNHandler.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "phone/at/BTPhoneComms.h"

namespace bluetooth_interface {

int32_t CDUNHandler::SendCommand(const char* aText) {
    if (!aText || !aText[0]) return KErrBadInput;
    const size_t length = ::strnlen(aText, size_t(KMaxCommand) + 1);
    if (length > size_t(KMaxCommand)) return KErrPhoneTextTooLong;
    iCommand.CopyBytes(aText, int32_t(length));
    QueueCommand(0, reinterpret_cast<const char*>(iCommand.PtrZ()), 0, 0, KCommandTimeout);
    return KErrNone;
}

int32_t CDUNHandler::OpenDataChannel(const char* aSettings) {
    if (!iLink) return KErrBadInput;
    return iLink->OpenDataChannel(iChannelKey, aSettings) ? KErrNone : KErrBadInput;
}

int32_t CDUNHandler::CloseDataChannel() {
    if (!iLink) return KErrBadInput;
    return iLink->CloseDataChannel(iChannelKey) ? KErrNone : KErrBadInput;
}

int32_t CDUNHandler::HandleUnsolicited(const char* aLine) {
    if (iDelegate) iDelegate->OnDialUpLine(aLine);
    if (IsWaiting()) DropHead();  // the line ends the command in flight
    return iDelegate ? 1 : 0;
}

int32_t CDUNHandler::HandleResponse(const char* aLine) {
    if (!HasQueuedCommands()) return 0;
    return HandleUnsolicited(aLine);
}

void CDUNHandler::OnTimeout() {
    if (iDelegate) iDelegate->OnDialUpEvent(CDUNDelegate::KEventTimeout);
}

} // namespace bluetooth_interface
