#include "phone/headunit/WirelessUnit.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/active/Active.h"
#include "phone/at/HeadSetHandler.h"
#include "phone/headunit/HarvenikAPI.h"
#include "platform/SerialLink.h"

namespace bluetooth_interface {

// ---- service entries --------------------------------------------------------

TWirelessService::~TWirelessService() { delete[] iData; }

int32_t TWirelessService::SetData(const uint8_t* aData, int32_t aLength) {
    delete[] iData;
    iData = nullptr;
    iDataLength = 0;
    if (!aData || aLength <= 0) return KErrNone;
    iData = new (std::nothrow) uint8_t[size_t(aLength)];
    if (!iData) return KErrNoMemory;
    std::memcpy(iData, aData, size_t(aLength));
    iDataLength = aLength;
    return KErrNone;
}

TWirelessService* TWirelessService::Copy() const {
    TWirelessService* copy = new (std::nothrow) TWirelessService;
    if (!copy) return nullptr;
    copy->iId = iId;
    copy->iSupported = iSupported;
    copy->iActive = iActive;
    copy->iValue = iValue;
    if (copy->SetData(iData, iDataLength) != KErrNone) {
        delete copy;
        return nullptr;
    }
    return copy;
}

TWirelessService* CopyServiceEntry(const TWirelessService* aTable, int32_t aCount, int32_t aId) {
    for (int32_t i = 0; aTable && i < aCount; ++i) {
        if (aTable[i].iId == aId) return aTable[i].Copy();
    }
    return nullptr;
}

// ---- the channel ------------------------------------------------------------

CWirelessUnitChannel::~CWirelessUnitChannel() { Close(); }

int32_t CWirelessUnitChannel::Attach(MHeadUnitHost* aHost) {
    iHost = aHost;
    return 1;
}

int32_t CWirelessUnitChannel::Open() {
    Close();
    char endpoint[256] = {};
    if (!iHost || !iHost->UnitEndpoint(endpoint, int32_t(sizeof(endpoint)))) return 0;
    iLink = platform::CSerialLink::Open(endpoint);
    if (iLink && iLink->State() != platform::CSerialLink::EState::KClosed) return 1;
    if (iLink && iHost) {
        char line[400];
        std::snprintf(line, sizeof(line), "headunit: %s cannot be reached (%s)", endpoint, iLink->Error().c_str());
        iHost->Diagnostic(line);
    }
    Close();
    return 0;
}

int32_t CWirelessUnitChannel::Read(uint8_t* aBuffer, int32_t aMax) {
    if (!iLink) return KErrChannelFailed;
    const platform::CSerialLink::EState state = iLink->State();
    if (state == platform::CSerialLink::EState::KClosed) return KErrChannelFailed;
    if (state == platform::CSerialLink::EState::KConnecting) return 0;
    const int32_t count = iLink->Read(aBuffer, aMax < KMaxRead ? aMax : KMaxRead);
    return count < 0 ? KErrChannelFailed : count;
}

int32_t CWirelessUnitChannel::Write(const uint8_t* aBytes, int32_t aLength) {
    if (!iLink) return KErrChannelFailed;
    const platform::CSerialLink::EState state = iLink->State();
    if (state == platform::CSerialLink::EState::KClosed) return KErrChannelFailed;
    if (state == platform::CSerialLink::EState::KConnecting) return 0;
    const int32_t taken = iLink->Write(aBytes, aLength);
    return taken < 0 ? KErrChannelFailed : taken;
}

void CWirelessUnitChannel::Close() {
    delete iLink;
    iLink = nullptr;
}

// ---- protocol objects -------------------------------------------------------

void CInterfaceProtocolAPI::SetFirstBytes(const uint8_t* aBytes, int32_t aLength) {
    iFirstLength = aBytes && aLength > 0 ? (aLength < KBufferSize ? aLength : KBufferSize) : 0;
    if (iFirstLength) std::memcpy(iFirst, aBytes, size_t(iFirstLength));
}

int32_t CInterfaceProtocolAPI::CopyEntries(const TWirelessService* aTable, int32_t aCount, int32_t aFirst,
                                           TWirelessService** aEntries, int32_t aN) {
    for (int32_t i = 0; i < aN; ++i) {
        bool present = false;
        for (int32_t j = 0; aTable && j < aCount; ++j) present = present || aTable[j].iId == aFirst + i;
        if (!present) continue;
        aEntries[i] = CopyServiceEntry(aTable, aCount, aFirst + i);
        if (!aEntries[i]) return KErrNoMemory;
    }
    return KErrNone;
}

void CInterfaceProtocolAPI::DeleteEntries(TWirelessService** aEntries, int32_t aN) {
    for (int32_t i = 0; i < aN; ++i) {
        delete aEntries[i];
        aEntries[i] = nullptr;
    }
}

void CInterfaceProtocolAPI::Append(uint8_t* aBuffer, int32_t& aLength, const uint8_t* aBytes, int32_t aCount) {
    if (aCount <= 0) return;
    if (aLength + aCount > KBufferSize) aLength = 0;
    std::memcpy(aBuffer + aLength, aBytes, size_t(aCount));
    aLength += aCount;
}

int32_t CInterfaceProtocolAPI::WriteOut(uint8_t* aBuffer, int32_t& aLength) {
    if (aLength == 0 || !iChannel) return KErrNone;
    const int32_t taken = iChannel->Write(aBuffer, aLength);
    if (taken == KErrChannelFailed || taken == KErrChannelRestart) return taken;
    if (taken <= 0) return KErrNone;
    const int32_t left = taken < aLength ? aLength - taken : 0;
    std::memmove(aBuffer, aBuffer + (aLength - left), size_t(left));
    aLength = left;
    return KErrNone;
}

void CInterfaceProtocolAPI::TakeFirstBytes(uint8_t* aBuffer, int32_t& aLength) {
    if (aLength + iFirstLength > KBufferSize) aLength = 0;
    std::memcpy(aBuffer + aLength, iFirst, size_t(iFirstLength));
    aLength += iFirstLength;
    iFirstLength = 0;
}

namespace {

constexpr char KCallPrefix[] = "ATD*PELMAR,";
constexpr int32_t KCallPrefixLength = 11;
constexpr char KFramedPrefix[] = "$CNIMPR";
constexpr int32_t KFramedPrefixLength = 7;
constexpr char KOk[] = "\r\nOK\r\n";
constexpr char KError[] = "\r\nERROR\r\n";
constexpr int32_t KMaxVersionDigits = 9;

// The keep-alive counter of the text protocol, shared by all its objects.
int32_t gPelmarKeepAlive = 0;

bool Starts(const char* aLine, int32_t aLength, const char* aPrefix) {
    const int32_t n = int32_t(std::strlen(aPrefix));
    return aLength >= n && ::strncasecmp(aLine, aPrefix, size_t(n)) == 0;
}

// The subscription lines and the service each stands for.
struct TSubscription {
    const char* iLine;
    int32_t iService;
    bool iTouches;  // the line counts as activity
};
constexpr TSubscription KSubscriptions[] = {
    {"AT+CSERVICE=0001", 0, true},  {"AT+CSERVICE=0002", 1, false}, {"AT+CSERVICE=0003", 3, false},
    {"AT+CSERVICE=0006", 2, false}, {"AT+CSERVICE=0004", 4, false}, {"AT+CSERVICE=0007", 5, false},
    {"AT+CSERVICE=0005", 6, true},
};

}  // namespace

CPelmarProtocolAPI* CPelmarProtocolAPI::New(const TWirelessService* aTable, int32_t aCount) {
    CPelmarProtocolAPI* protocol = new (std::nothrow) CPelmarProtocolAPI;
    if (protocol && CopyEntries(aTable, aCount, 0, protocol->iServices, KServices) != KErrNone) {
        delete protocol;
        return nullptr;
    }
    return protocol;
}

CPelmarProtocolAPI::~CPelmarProtocolAPI() { DeleteEntries(iServices, KServices); }

void CPelmarProtocolAPI::Reset() {
    iInputLength = 0;
    iOutputLength = 0;
    for (int32_t id = 0; id <= 1; ++id) {
        if (iServices[id]) iServices[id]->iActive = 0;
    }
}

void CPelmarProtocolAPI::Start() {
    iState = KWaiting;
    TakeFirstBytes(iInput, iInputLength);
    Read();
}

void CPelmarProtocolAPI::Stop() {
    if (iState == KConnected) (void)Output("ATH,002\r");
    if (iState == KConnected || iState == KWaiting) Reset();
    iState = KClosed;
}

void CPelmarProtocolAPI::Poll() {
    if (iState == KClosed) return;
    if (iState == KConnected && HasTimeElapsed(iActivityTime, KKeepAliveMs)) {
        char line[32];
        std::snprintf(line, sizeof(line), "%s%03d\r", "AT+CALIVE=", int(gPelmarKeepAlive));
        gPelmarKeepAlive = gPelmarKeepAlive >= KKeepAliveWrap ? 0 : gPelmarKeepAlive + 1;
        iActivityTime = TickCountMs();
        (void)Output(line);
        if (iState == KClosed) return;
    }
    WritePending();
    if (iState != KClosed) Read();
}

void CPelmarProtocolAPI::Read() {
    uint8_t bytes[CWirelessUnitChannel::KMaxRead];
    const int32_t count = iChannel ? iChannel->Read(bytes, int32_t(sizeof(bytes))) : 0;
    if (count == KErrChannelFailed) {
        Reset();
        iState = KClosed;
        return;
    }
    if (count == KErrChannelDiscard) {
        Reset();
        iState = KWaiting;
        return;
    }
    Append(iInput, iInputLength, bytes, count);
    // Whole lines: line ends before a line are skipped; a line ended by CR
    // is handled, one ended by LF alone is dropped.
    for (;;) {
        int32_t start = 0;
        while (start < iInputLength && (iInput[start] == '\r' || iInput[start] == '\n')) ++start;
        int32_t end = start;
        while (end < iInputLength && iInput[end] != '\r' && iInput[end] != '\n') ++end;
        if (end >= iInputLength) {
            if (start > 0) {
                std::memmove(iInput, iInput + start, size_t(iInputLength - start));
                iInputLength -= start;
            }
            return;
        }
        char line[KBufferSize + 1];
        const int32_t length = end - start;
        std::memcpy(line, iInput + start, size_t(length));
        line[length] = 0;
        const bool handled = iInput[end] == '\r';
        std::memmove(iInput, iInput + end + 1, size_t(iInputLength - end - 1));
        iInputLength -= end + 1;
        if (handled) HandleLine(line, length);
        if (iState == KClosed) return;
    }
}

void CPelmarProtocolAPI::HandleLine(const char* aLine, int32_t aLength) {
    if (Starts(aLine, aLength, KCallPrefix)) {
        for (TWirelessService* service : iServices) {
            if (service) service->iActive = 0;
        }
        const char* rest = aLine + KCallPrefixLength;
        int32_t version = 0;
        for (int32_t i = 0; i < KMaxVersionDigits && rest[i] >= '0' && rest[i] <= '9'; ++i)
            version = version * 10 + (rest[i] - '0');
        const int32_t textLength = int32_t(std::strlen(rest)) + 1;
        if (version <= KHighestVersion) {
            if (iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventConnected, (const uint8_t*)rest, textLength);
            char reply[32];
            std::snprintf(reply, sizeof(reply), "\r\n%s,%s\r\n", "CONNECT", "101");
            iState = KConnected;
            iActivityTime = TickCountMs();
            (void)Output(reply);
        } else {
            (void)Output("\r\nNO CARRIER,001\r\n");
            iState = KClosed;
            if (iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventRefused, (const uint8_t*)rest, textLength);
        }
        return;
    }
    if (Starts(aLine, aLength, "AT+CSERVICE=")) {
        if (iState != KConnected) return;
        for (const TSubscription& subscription : KSubscriptions) {
            if (!Starts(aLine, aLength, subscription.iLine)) continue;
            if (subscription.iTouches) iActivityTime = TickCountMs();
            Subscribe(subscription.iService, aLine);
            return;
        }
        iActivityTime = TickCountMs();
        (void)Output(KError);
        return;
    }
    if (Starts(aLine, aLength, "ATH,002")) {
        Reset();
        iState = KWaiting;
        return;
    }
    if (Starts(aLine, aLength, "ATH,003") || Starts(aLine, aLength, "ATH,004")) {
        if (iState == KWaiting || iState == KConnected) {
            Reset();
            iState = KWaiting;
        }
        return;
    }
    if (iState != KConnected) return;
    struct TValueLine {
        const char* iOn;
        const char* iOff;
        int32_t iService;
    };
    static constexpr TValueLine KValues[] = {{"AT+CVALUE=0002,1", "AT+CVALUE=0002,0", 1},
                                             {"AT+CVALUE=0005,1", "AT+CVALUE=0005,0", 6}};
    for (const TValueLine& value : KValues) {
        const bool on = Starts(aLine, aLength, value.iOn), off = Starts(aLine, aLength, value.iOff);
        if (!on && !off) continue;
        const TWirelessService* service = iServices[value.iService];
        if (!service || !service->iActive) return;
        const uint8_t byte = on ? 1 : 0;
        if (iCallback) iCallback->OnUnitValue(MCallbackBase::KKindValue, value.iService, &byte, 1);
        return;
    }
}

void CPelmarProtocolAPI::Subscribe(int32_t aService, const char*) {
    TWirelessService* service = iServices[aService];
    if (!service || !service->iSupported) {
        (void)Output(KError);
        return;
    }
    if (aService == 6) {
        // OK followed by the service's data (a text; its terminating zero
        // stays out of the reply).
        char reply[KBufferSize];
        const int32_t dataLength =
            service->iData ? int32_t(strnlen((const char*)service->iData, size_t(service->iDataLength))) : 0;
        if (dataLength > KBufferSize - 16) return;
        const int32_t length = std::snprintf(reply, sizeof(reply), "\r\nOK%.*s\r\n", int(dataLength),
                                             service->iData ? (const char*)service->iData : "");
        if (Output(reply, length) != KErrNone) return;
    } else if (Output(KOk) != KErrNone) {
        return;
    }
    if (!service->iActive) {
        service->iActive = 1;
        if (iCallback) iCallback->OnUnitValue(MCallbackBase::KKindSubscribed, aService, nullptr, 0);
    }
}

void CPelmarProtocolAPI::Send(int32_t aService, const uint8_t* aText, int32_t aLength) {
    if (iState != KConnected || aService < 0 || aService >= KServices) return;
    TWirelessService* service = iServices[aService];
    const bool active = service && service->iActive;
    const bool withText = aText && aLength > 0;
    const auto notSent = [&] {
        if (iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventValueNotSent, nullptr, 0);
    };
    // A value goes out only whole: longer than a line can carry is not sent.
    constexpr int32_t KMaxValue = 256;
    char line[KMaxValue + 32];
    switch (aService) {
    case 0:
        if (!withText) return;
        if (!active) return notSent();
        service->iValue = aText[0];
        (void)Output(aText[0] ? "AT+CVALUE=0001,1\r" : "AT+CVALUE=0001,0\r");
        return;
    case 2:
        if (withText) return notSent();
        if (!active) return;
        Diagnostic("DEBUG - Protocol function called");
        (void)Output("AT+CVALUE=0006\r");
        return;
    case 3:
    case 4: {
        if (!withText) return;
        if (!active || aLength > KMaxValue) return notSent();
        const int32_t length = std::snprintf(line, sizeof(line), aService == 3 ? "AT+CVALUE=0003,%.*s\r" : "AT+CVALUE=0004,%.*s\r",
                                             int(aLength), (const char*)aText);
        (void)Output(line, length);
        return;
    }
    case 5:
        if (withText) return notSent();
        if (!active) return;
        (void)Output("AT+CVALUE=0007\r");
        return;
    default:
        if (withText) notSent();
        return;
    }
}

int32_t CPelmarProtocolAPI::Output(const char* aText) { return Output(aText, int32_t(std::strlen(aText))); }

int32_t CPelmarProtocolAPI::Output(const char* aText, int32_t aLength) {
    if (aLength < 0) return KErrOverflow;
    if (iOutputLength + aLength > KBufferSize) {
        // The channel has taken nothing for a while: start over rather than
        // write past the buffer.
        Reset();
        iState = KWaiting;
        return KErrOverflow;
    }
    std::memcpy(iOutput + iOutputLength, aText, size_t(aLength));
    iOutputLength += aLength;
    WritePending();
    return KErrNone;
}

void CPelmarProtocolAPI::WritePending() {
    const int32_t refused = WriteOut(iOutput, iOutputLength);
    if (refused == KErrNone) return;
    Reset();
    iState = refused == KErrChannelFailed ? KClosed : KWaiting;
}

// ---- the link ---------------------------------------------------------------

CWirelessUnitLink::~CWirelessUnitLink() {
    Close();
    delete iChannel;
    iChannel = nullptr;
    delete[] iBuffer;
    iBuffer = nullptr;
}

int32_t CWirelessUnitLink::Open(MHeadUnitHost* aHost, MCallbackBase* aCallback, const TWirelessService* aTable,
                                int32_t aCount, CWirelessUnitChannel* aChannel) {
    iHost = aHost;
    iCallback = aCallback;
    iTable = (aCount & 0xFF) != 0 ? aTable : nullptr;
    iCount = iTable ? aCount : 0;
    delete[] iBuffer;
    iBuffer = new (std::nothrow) uint8_t[KBufferSize];
    delete iChannel;
    iChannel = aChannel ? aChannel : new (std::nothrow) CWirelessUnitChannel;
    if (!iBuffer || !iChannel) {
        delete[] iBuffer;
        iBuffer = nullptr;
        delete iChannel;
        iChannel = nullptr;
        return KErrNoMemory;
    }
    if (iChannel->Attach(aHost) != 1) {
        delete[] iBuffer;
        iBuffer = nullptr;
        delete iChannel;
        iChannel = nullptr;
        return KErrBadInput;
    }
    iFill = 0;
    return KErrNone;
}

void CWirelessUnitLink::Start() {
    if (!iChannel) return;
    if (IHeadSet* headset = iHost ? iHost->HeadSet() : nullptr) {
        if (!headset->IsLinkActive()) headset->Stop();
    }
    iPortOpen = iChannel->Open() == 1 ? 1 : 0;
    if (!iPortOpen) iTimer = TickCountMs();
}

void CWirelessUnitLink::DropProtocol() {
    iProtocol->Stop();
    delete iProtocol;
    iProtocol = nullptr;
    iKind = KKindNone;
}

void CWirelessUnitLink::Close() {
    if (iProtocol) {
        DropProtocol();
        if (iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventLinkDown, nullptr, 0);
    }
    if (iChannel) iChannel->Close();
    iPortOpen = 0;
    iFill = 0;
}

void CWirelessUnitLink::Poll() {
    if (!iChannel || !iBuffer) return;
    if (iProtocol) {
        if (iProtocol->IsActive()) {
            iProtocol->Poll();
            return;
        }
        Close();
        iTimer = TickCountMs();
        return;
    }
    if (!iPortOpen) {
        if (HasTimeElapsed(iTimer, KRetryMs)) Start();
        return;
    }
    const int32_t room = KBufferSize - iFill;
    const int32_t count = iChannel->Read(iBuffer + iFill, room < CWirelessUnitChannel::KMaxRead ? room : CWirelessUnitChannel::KMaxRead);
    if (count == KErrChannelDiscard) {
        iFill = 0;
        return;
    }
    if (count == KErrChannelFailed) {
        if (IHeadSet* headset = iHost ? iHost->HeadSet() : nullptr) {
            if (!headset->IsLinkActive()) (void)headset->Restart(0);
        }
        iChannel->Close();
        iPortOpen = 0;
        iFill = 0;
        iTimer = TickCountMs();
        return;
    }
    if (count <= 0) return;
    iFill += count;
    Recognise();
}

void CWirelessUnitLink::Recognise() {
    while (iFill > 0) {
        const int32_t pelmar = iFill < KCallPrefixLength ? iFill : KCallPrefixLength;
        const int32_t framed = iFill < KFramedPrefixLength ? iFill : KFramedPrefixLength;
        const bool isPelmar = std::memcmp(iBuffer, KCallPrefix, size_t(pelmar)) == 0;
        const bool isFramed = std::memcmp(iBuffer, KFramedPrefix, size_t(framed)) == 0;
        // The start of a call that has not arrived whole waits for the rest.
        if ((isPelmar && pelmar < KCallPrefixLength) || (isFramed && framed < KFramedPrefixLength)) return;
        if (!isPelmar && !isFramed) {
            std::memmove(iBuffer, iBuffer + 1, size_t(iFill - 1));
            --iFill;
            continue;
        }
        CInterfaceProtocolAPI* protocol = isPelmar ? static_cast<CInterfaceProtocolAPI*>(CPelmarProtocolAPI::New(iTable, iCount))
                                                   : static_cast<CInterfaceProtocolAPI*>(CHarvenikAPI::New(iTable, iCount));
        if (!protocol) {
            iFill = 0;
            return;
        }
        iProtocol = protocol;
        iKind = isPelmar ? KKindPelmar : KKindHarvenik;
        if (!isPelmar && iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventFramedUnit, nullptr, 0);
        protocol->iCallback = iCallback;
        protocol->iChannel = iChannel;
        // The recognised message is the protocol's first input.
        protocol->SetFirstBytes(iBuffer, iFill);
        iFill = 0;
        protocol->Start();
        return;
    }
}

void CWirelessUnitLink::SendRequest() {
    if (iProtocol && iKind == KKindPelmar) {
        if (iCallback) iCallback->OnDiagnostic("DEBUG - Calling Request function");
        iProtocol->Send(2, nullptr, 0);
        return;
    }
    if (iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventNotCarried, nullptr, 0);
}

void CWirelessUnitLink::SetVolume(int32_t aStep) {
    if (iProtocol && iKind == KKindPelmar) {
        char text[16];
        const int32_t length = std::snprintf(text, sizeof(text), "%d", int(aStep));
        iProtocol->Send(3, (const uint8_t*)text, length);
        return;
    }
    if (iCallback) iCallback->OnLinkEvent(MCallbackBase::KEventNotCarried, nullptr, 0);
}

} // namespace bluetooth_interface
