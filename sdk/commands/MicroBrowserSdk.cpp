#include "sdk/commands/MicroBrowserSdk.h"

#include <cstring>

CMicroBrowserLocalLayer::CMicroBrowserLocalLayer() : MPelmarCommunicationLayerInterface(&iArguments), iArguments('|', 1) {}

void CMicroBrowserLocalLayer::Clear() {
    iArguments.Clear();
    iReply.clear();
    iResult = 0;
    iExpectResult = 0;
}

void CMicroBrowserLocalLayer::BeginReply(MPelmarSession*) {
    iReply.clear();
    iExpectResult = 1;
}

void CMicroBrowserLocalLayer::AppendField(const char* aText) {
    if (iExpectResult) {
        iExpectResult = 0;
        iResult = LeadingDecimal(aText);
        return;
    }
    iReply += aText ? aText : "";
    iReply += '|';
}

void CMicroBrowserLocalLayer::SetRequest(const char* aLine) {
    Clear();
    const int32_t length = aLine ? int32_t(std::strlen(aLine)) : 0;
    if (length == 0 || !iArguments.Reserve(length + 1)) return;
    std::memcpy(iArguments.Text(), aLine, size_t(length) + 1);
    iArguments.Parse();
}

int32_t CMicroBrowserSDKController::Run(const char* aLine, const char*& aReply) {
    iLayer.SetRequest(aLine);
    iDispatcher.HandleCommand(iLayer, &iTicket);
    aReply = iLayer.Reply().c_str();
    return iLayer.Result();
}

int32_t CMicroBrowserSDKController::RunCommand(const char* aLine, std::string& aReply) {
    const char* reply = nullptr;
    const int32_t result = Run(aLine, reply);
    aReply = reply ? reply : "";
    return result & 0xFF;
}

CMicroBrowserSDKController* NewMicroBrowserController(CGameEnvironment& aEnvironment) {
    return new CMicroBrowserSDKController(&aEnvironment);
}
