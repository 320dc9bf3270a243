// The byte-framed head-unit protocol. After the unit's text handshake
// ("$CNIMPR,V1.0", answered "$CNIMPA,V1.0") both sides exchange frames:
// a type, a length of one or two bytes and the payload. The unit registers
// and subscribes its functions (services 7 to 10); the navigator asks
// whether the unit offers the navigator's functions (services 11 to 14) and
// subscribes those it does; service 15 comes with the handshake. While
// connected the navigator sends a keep-alive every 3 seconds.
#pragma once
#include <cstdint>

#include "phone/headunit/WirelessUnit.h"

namespace bluetooth_interface {

class CHarvenikAPI : public CInterfaceProtocolAPI {
public:
    static constexpr int32_t KFirstService = 7;
    static constexpr int32_t KServices = 9;  // services 7 to 15
    static constexpr int32_t KQuestionMs = 5000;
    static constexpr int32_t KMaxTries = 3;
    static constexpr int32_t KKeepAliveMs = 3000;
    static constexpr int32_t KHandshakeLength = 12;
    enum {
        KStopped = 0,
        KWaiting = 1,
        KAvailability = 3,
        KAvailabilityDone = 4,
        KSubscription = 5,
        KConnected = 6
    };
    // Frame types.
    enum { KFrameKeepAlive = 1, KFrameService = 2, KFrameValue7 = 3, KFrameValue9 = 5, KFrameValue10 = 6,
           KFrameValue11 = 7 };
    // Service-message kinds and the reasons of a negative answer.
    enum { KRegister = 1, KSubscribe = 2, KPositive = 5, KNegative = 7 };
    enum { KReasonNotAvailable = 3, KReasonAlreadySubscribed = 14 };

    // Null when memory runs out.
    static CHarvenikAPI* New(const TWirelessService* aTable, int32_t aCount);
    ~CHarvenikAPI() override;

    void Start() override;
    void Stop() override;
    void Poll() override;
    int32_t IsActive() override { return iState != KStopped ? 1 : 0; }
    void Send(int32_t aService, const uint8_t* aData, int32_t aLength) override;

    int32_t State() const { return iState; }
    const TWirelessService* Service(int32_t aId) const {
        return aId >= KFirstService && aId < KFirstService + KServices ? iServices[aId - KFirstService] : nullptr;
    }

private:
    CHarvenikAPI() = default;
    TWirelessService* Entry(int32_t aId) const {
        return aId >= KFirstService && aId < KFirstService + KServices ? iServices[aId - KFirstService] : nullptr;
    }
    void Reset();
    void Read();
    void Handshake();
    void ParseFrames();
    void HandleFrame(int32_t aType, const uint8_t* aPayload, int32_t aLength);
    void HandleServiceMessage(const uint8_t* aPayload, int32_t aLength);
    void HandleAnswer(const uint8_t* aPayload, int32_t aLength);
    // The phases over the navigator's functions (services 11 to 14): the
    // question of the phase in force for the first one from aService on.
    void AskFrom(int32_t aService);
    void AskCurrent();
    void SendKeepAlive();
    void SendServiceMessage(const uint8_t* aBytes, int32_t aLength);
    // Queues a frame and writes; KErrOverflow when it did not fit.
    int32_t Frame(int32_t aType, const uint8_t* aPayload, int32_t aLength);
    int32_t Queue(const uint8_t* aBytes, int32_t aLength);
    void WritePending();
    void Fail();  // the channel failed: closed, and the protocol stops

    TWirelessService* iServices[KServices] = {};
    uint8_t iInput[KBufferSize] = {};
    int32_t iInputLength = 0;
    uint8_t iOutput[KBufferSize] = {};
    int32_t iOutputLength = 0;
    int32_t iState = KStopped;
    int64_t iTimer = 0;
    int32_t iQuery = 0;  // the function asked (7 to 10, for the services 11 to 14)
    uint8_t iTries = 0;
};

} // namespace bluetooth_interface
