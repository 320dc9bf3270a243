#include "app/HostCommandChannel.h"

#include <cstring>

namespace {

CPelmarInternalLayer::TArgumentsFactory gFactory = nullptr;

} // namespace

void CPelmarInternalLayer::SetArgumentsFactory(TArgumentsFactory aFactory) { gFactory = aFactory; }

CPelmarInternalLayer& CPelmarInternalLayer::Instance() {
    static CPelmarInternalLayer channel;
    return channel;
}

CPelmarInternalLayer::~CPelmarInternalLayer() { delete iArguments; }

MArguments* CPelmarInternalLayer::EnsureArguments() {
    if (!iArguments && gFactory) iArguments = gFactory(KMaxFields);
    return iArguments;
}

void CPelmarInternalLayer::StartMessage() {
    if (MArguments* arguments = EnsureArguments()) arguments->Clear();
}

void CPelmarInternalLayer::StartReply(void*) {
    if (MArguments* arguments = EnsureArguments()) arguments->Clear();
}

void CPelmarInternalLayer::AppendField(const char* aField) {
    if (MArguments* arguments = EnsureArguments()) arguments->AppendField(aField);
}

void CPelmarInternalLayer::SendReply() {
    if (!iReply) return;
    MArguments* arguments = EnsureArguments();
    iReply->OnReply(arguments && arguments->Text() ? arguments->Text() : "", "", iReplyValue);
}

int32_t CPelmarInternalLayer::QueueCommand(const char* aText, MHostCommandReply* aReply, int32_t aValue) {
    if (HasPendingCommand()) {
        if (aReply) aReply->OnReply(nullptr, "Busy", 0);
        return 0;
    }
    const size_t length = aText ? strnlen(aText, KPendingSize - 1) : 0;
    std::memcpy(iPending, aText ? aText : "", length);
    iPending[length] = 0;
    iReply = aReply;
    iReplyValue = aValue;
    return 1;
}

void CPelmarInternalLayer::DeliverPending(MCommandHandlerInterface& aHandler) {
    if (!HasPendingCommand()) return;
    MArguments* arguments = EnsureArguments();
    const int32_t length = int32_t(std::strlen(iPending));
    if (arguments && arguments->Reserve(length + 1) && arguments->Text()) {
        std::memcpy(arguments->Text(), iPending, size_t(length) + 1);
        arguments->Parse();
        aHandler.HandleCommand(*this, 1);
    } else if (arguments) {
        arguments->Clear();  // no room for the command: it is answered unhandled
    }
    iPending[0] = 0;
    SendReply();
}
