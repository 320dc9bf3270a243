#include "phone/headunit/HarvenikAPI.h"

#include <cstring>
#include <new>

#include "foundation/active/Active.h"

namespace bluetooth_interface {

namespace {

constexpr char KHandshake[] = "$CNIMPR,V1.0";
constexpr char KHandshakeAnswer[] = "$CNIMPA,V1.0";
constexpr int32_t KFirstNavigatorService = 11;
constexpr int32_t KLastNavigatorService = 14;
constexpr int32_t KHandshakeService = 15;

// The keep-alive counter, shared by all objects of the protocol.
uint8_t gHarvenikKeepAlive = 0;

// A function code stands for a service: the unit's functions 3 to 6 for
// the services 7 to 10, the navigator's 7 to 10 for 11 to 14.
int32_t ServiceOfCode(uint8_t aCode) {
    if (aCode & 1) return 0;
    const int32_t function = aCode / 2;
    return function >= 3 && function <= 10 ? function + 4 : 0;
}
uint8_t CodeOfService(int32_t aService) { return uint8_t((aService - 4) * 2); }

}  // namespace

CHarvenikAPI* CHarvenikAPI::New(const TWirelessService* aTable, int32_t aCount) {
    CHarvenikAPI* protocol = new (std::nothrow) CHarvenikAPI;
    if (protocol && CopyEntries(aTable, aCount, KFirstService, protocol->iServices, KServices) != KErrNone) {
        delete protocol;
        return nullptr;
    }
    return protocol;
}

CHarvenikAPI::~CHarvenikAPI() { DeleteEntries(iServices, KServices); }

void CHarvenikAPI::Reset() {
    iInputLength = 0;
    iOutputLength = 0;
    for (TWirelessService* service : iServices) {
        if (!service) continue;
        service->iActive = 0;
        service->iNotified = 0;
    }
}

void CHarvenikAPI::Start() {
    Reset();
    iState = KWaiting;
    TakeFirstBytes(iInput, iInputLength);
    Read();
}

void CHarvenikAPI::Stop() {
    iState = KStopped;
    Reset();
}

void CHarvenikAPI::Fail() {
    if (iChannel) iChannel->Close();
    Stop();
}

void CHarvenikAPI::Poll() {
    if (iState == KStopped) return;
    if ((iState == KAvailability || iState == KSubscription) && HasTimeElapsed(iTimer, KQuestionMs)) {
        if (iTries < KMaxTries) {
            ++iTries;
            AskCurrent();
            iTimer = TickCountMs();
        } else {
            Reset();
            iState = KWaiting;
        }
    } else if (iState == KConnected && HasTimeElapsed(iTimer, KKeepAliveMs)) {
        SendKeepAlive();
    }
    if (iState == KStopped) return;
    WritePending();
    if (iState != KStopped) Read();
}

void CHarvenikAPI::Read() {
    uint8_t bytes[CWirelessUnitChannel::KMaxRead];
    const int32_t count = iChannel ? iChannel->Read(bytes, int32_t(sizeof(bytes))) : 0;
    if (count == KErrChannelFailed) return Fail();
    if (count == KErrChannelDiscard) {
        Reset();
        iState = KWaiting;
        return;
    }
    Append(iInput, iInputLength, bytes, count);
    if (iState == KWaiting) Handshake();
    else ParseFrames();
}

void CHarvenikAPI::Handshake() {
    for (;;) {
        const uint8_t* dollar = (const uint8_t*)std::memchr(iInput, '$', size_t(iInputLength));
        if (!dollar) {
            iInputLength = 0;
            return;
        }
        const int32_t at = int32_t(dollar - iInput);
        if (iInputLength - at < KHandshakeLength) {
            // Keep what may be the handshake's start.
            std::memmove(iInput, iInput + at, size_t(iInputLength - at));
            iInputLength -= at;
            return;
        }
        if (std::memcmp(dollar, KHandshake, KHandshakeLength) != 0) {
            std::memmove(iInput, iInput + at + 1, size_t(iInputLength - at - 1));
            iInputLength -= at + 1;
            continue;
        }
        if (iOutputLength + KHandshakeLength > KBufferSize) iOutputLength = 0;
        const int32_t consumed = at + KHandshakeLength;
        std::memmove(iInput, iInput + consumed, size_t(iInputLength - consumed));
        iInputLength -= consumed;
        iState = KConnected;
        iTimer = TickCountMs();
        (void)Queue((const uint8_t*)KHandshakeAnswer, KHandshakeLength);
        if (iState != KConnected) return;
        // What the handshake makes available: the unit's functions but the
        // second, the navigator's functions, and the handshake's service.
        for (int32_t id = KFirstService; id <= KHandshakeService; ++id) {
            TWirelessService* service = Entry(id);
            if (!service) continue;
            const uint8_t on = id == KFirstService + 1 ? 0 : 1;
            service->iActive = on;
            service->iNotified = on;
            if (on && iCallback) iCallback->OnUnitValue(MCallbackBase::KKindSubscribed, id, nullptr, 0);
            if (iState != KConnected) return;
        }
        ParseFrames();
        return;
    }
}

void CHarvenikAPI::ParseFrames() {
    while (iInputLength > 0 && iState != KStopped && iState != KWaiting) {
        if (iInput[0] == '$') {
            iState = KWaiting;
            Handshake();
            return;
        }
        int32_t header = 1;
        int32_t type = iInput[0] >> 1;
        const bool longLength = (iInput[0] & 1) != 0;
        if (iInput[0] >= 254) {
            if (iInputLength < 2) return;
            type = iInput[1];
            header = 2;
        }
        const int32_t lengthBytes = longLength ? 2 : 1;
        if (iInputLength < header + lengthBytes) return;
        const int32_t length =
            longLength ? (int32_t(iInput[header]) << 8) | iInput[header + 1] : int32_t(iInput[header]);
        const int32_t whole = header + lengthBytes + length;
        if (whole > KBufferSize) {
            // A frame longer than the buffer can never arrive whole.
            iInputLength = 0;
            return;
        }
        if (iInputLength < whole) return;
        uint8_t payload[KBufferSize];
        std::memcpy(payload, iInput + header + lengthBytes, size_t(length));
        std::memmove(iInput, iInput + whole, size_t(iInputLength - whole));
        iInputLength -= whole;
        HandleFrame(type, payload, length);
    }
}

void CHarvenikAPI::HandleFrame(int32_t aType, const uint8_t* aPayload, int32_t aLength) {
    int32_t service = 0;
    switch (aType) {
    case KFrameService: return HandleServiceMessage(aPayload, aLength);
    case KFrameValue7: service = 7; break;
    case KFrameValue9: service = 9; break;
    case KFrameValue10: service = 10; break;
    default: return;
    }
    if (Entry(service) && iCallback) iCallback->OnUnitValue(MCallbackBase::KKindValue, service, aPayload, aLength);
}

void CHarvenikAPI::HandleServiceMessage(const uint8_t* aPayload, int32_t aLength) {
    if (aLength < 1) return;
    const uint8_t kind = aPayload[0];
    if (kind == KPositive || kind == KNegative) return HandleAnswer(aPayload, aLength);
    if ((kind != KRegister && kind != KSubscribe) || aLength < 2) return;
    const uint8_t code = aPayload[1];
    const int32_t id = ServiceOfCode(code);
    if (id < 7 || id > 10) return;
    TWirelessService* service = Entry(id);
    if (kind == KRegister) {
        if (service && service->iSupported) {
            service->iActive = 1;
            const uint8_t answer[] = {KPositive, KRegister, code};
            SendServiceMessage(answer, 3);
        } else {
            const uint8_t answer[] = {KNegative, KRegister, code, KReasonNotAvailable};
            SendServiceMessage(answer, 4);
        }
        if (id == 10 && iState != KStopped && iState != KWaiting) {
            iState = KAvailability;
            AskFrom(KFirstNavigatorService);
        }
        return;
    }
    if (!service || !service->iActive) {
        const uint8_t answer[] = {KNegative, KSubscribe, code, KReasonNotAvailable};
        SendServiceMessage(answer, 4);
    } else if (service->iNotified) {
        const uint8_t answer[] = {KNegative, KSubscribe, code, KReasonAlreadySubscribed};
        SendServiceMessage(answer, 4);
    } else {
        const uint8_t answer[] = {KPositive, KSubscribe, code};
        SendServiceMessage(answer, 3);
        service->iNotified = 1;
        if (iCallback) iCallback->OnUnitValue(MCallbackBase::KKindSubscribed, id, nullptr, 0);
    }
    if (id == 10 && iState != KStopped && iState != KWaiting) {
        iState = KSubscription;
        AskFrom(KFirstNavigatorService);
    }
}

void CHarvenikAPI::HandleAnswer(const uint8_t* aPayload, int32_t aLength) {
    if (aLength < 3) return;
    const uint8_t asked = aPayload[1];
    const bool phase = (iState == KAvailability && asked == KRegister) || (iState == KSubscription && asked == KSubscribe);
    if (!phase || aPayload[2] != CodeOfService(iQuery + 4)) return;
    const int32_t id = iQuery + 4;
    TWirelessService* service = Entry(id);
    if (!service) return;
    const bool positive = aPayload[0] == KPositive;
    if (iState == KAvailability) {
        service->iActive = positive ? 1 : 0;
        if (id == KLastNavigatorService) iState = KAvailabilityDone;
        else AskFrom(id + 1);
        return;
    }
    if (positive) {
        service->iNotified = 1;
        if (iCallback) iCallback->OnUnitValue(MCallbackBase::KKindSubscribed, id, nullptr, 0);
    } else if (aLength >= 4 && aPayload[3] == KReasonNotAvailable) {
        service->iActive = 0;
    } else {
        return;  // asked again when the question times out
    }
    if (iState != KSubscription) return;
    if (id == KLastNavigatorService) {
        iState = KConnected;
        SendKeepAlive();
    } else {
        AskFrom(id + 1);
    }
}

void CHarvenikAPI::AskFrom(int32_t aService) {
    // The availability phase asks for the functions the navigator offers;
    // the subscription phase subscribes those the unit has.
    const bool subscribing = iState == KSubscription;
    for (int32_t id = aService; id <= KLastNavigatorService; ++id) {
        const TWirelessService* service = Entry(id);
        if (!service || !(subscribing ? service->iActive : service->iSupported)) continue;
        iQuery = id - 4;
        iTries = 1;
        iTimer = TickCountMs();
        AskCurrent();
        return;
    }
    iState = KStopped;
}

void CHarvenikAPI::AskCurrent() {
    const uint8_t question[] = {uint8_t(iState == KSubscription ? KSubscribe : KRegister), uint8_t(iQuery * 2)};
    SendServiceMessage(question, 2);
}

void CHarvenikAPI::SendKeepAlive() {
    const uint8_t counter = gHarvenikKeepAlive++;
    iTimer = TickCountMs();
    (void)Frame(KFrameKeepAlive, &counter, 1);
}

void CHarvenikAPI::SendServiceMessage(const uint8_t* aBytes, int32_t aLength) {
    (void)Frame(KFrameService, aBytes, aLength);
}

void CHarvenikAPI::Send(int32_t aService, const uint8_t* aData, int32_t aLength) {
    if (aService < KFirstNavigatorService || aService > KHandshakeService || aLength < 0 || aLength > 0xFFFF) return;
    const TWirelessService* service = Entry(aService);
    if (!service || !service->iActive) return;
    if (Frame(KFrameValue11 + (aService - KFirstNavigatorService), aData, aLength) == KErrOverflow) {
        Reset();
        iState = KWaiting;
    }
}

int32_t CHarvenikAPI::Frame(int32_t aType, const uint8_t* aPayload, int32_t aLength) {
    uint8_t header[3];
    int32_t headerLength = 0;
    if (aLength < 256) {
        header[0] = uint8_t(aType << 1);
        header[1] = uint8_t(aLength);
        headerLength = 2;
    } else {
        header[0] = uint8_t((aType << 1) | 1);
        header[1] = uint8_t(aLength >> 8);
        header[2] = uint8_t(aLength & 0xFF);
        headerLength = 3;
    }
    if (iOutputLength + headerLength + aLength > KBufferSize) return KErrOverflow;
    std::memcpy(iOutput + iOutputLength, header, size_t(headerLength));
    iOutputLength += headerLength;
    if (aLength > 0) std::memcpy(iOutput + iOutputLength, aPayload, size_t(aLength));
    iOutputLength += aLength;
    WritePending();
    return KErrNone;
}

int32_t CHarvenikAPI::Queue(const uint8_t* aBytes, int32_t aLength) {
    if (iOutputLength + aLength > KBufferSize) return KErrOverflow;
    std::memcpy(iOutput + iOutputLength, aBytes, size_t(aLength));
    iOutputLength += aLength;
    WritePending();
    return KErrNone;
}

void CHarvenikAPI::WritePending() {
    const int32_t refused = WriteOut(iOutput, iOutputLength);
    if (refused == KErrChannelFailed) return Fail();
    if (refused == KErrChannelRestart) {
        Reset();
        iState = KWaiting;
    }
}

} // namespace bluetooth_interface
