// CRDSTMCTuner: the navigator's side of the RDS-TMC receiver. The traffic
// manager makes it when the open map has TMC tables; the receiver's link
// activates it. Once active it keeps the receiver-protocol link to the
// local receiver process, tells the receiver the country the vehicle is in,
// asks for traffic every 10 s after reaching a station (the next 12
// messages) and every 30 s after that, follows the tuning state the
// receiver reports (searching, tuned to a station with its label, no
// receiver), keeps the stations found in settings words 828 to 833 and
// passes each traffic message to its listener, the RDS provider.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "traffic/receiver/PxmpMessages.h"

class MTrafficEnvironment;

// Told of every traffic message.
class CPXMPMessageListener {
public:
    virtual ~CPXMPMessageListener() = default;
    virtual void OnMessage(const CPXMPMessage& aMessage) = 0;
};

enum TTuningState : int32_t { ETuningStarting = 0, ETuningNoReceiver = 1, ETuningSearching = 2, ETuningTuned = 3 };

class IRDSTMCTuner : public CBase {
public:
    virtual void SetListener(CPXMPMessageListener* aListener) = 0;
    virtual void Tick() = 0;
    virtual int32_t TuningState() = 0;
    virtual int32_t TunedBefore() = 0;
    virtual int32_t SecondsSinceTuned() = 0;
    virtual int32_t SecondsSinceTraffic() = 0;
    virtual int32_t IsTuned() = 0;
    virtual int32_t SetFrequency(int32_t aFrequency) = 0;
    virtual int32_t PollInterval() = 0;
};

class CRDSTMCTuner : public IRDSTMCTuner, public MRdsNavMessages {
public:
    static constexpr int32_t KFastPolls = 12;
    static constexpr int32_t KFastPollSeconds = 10;
    static constexpr int32_t KSlowPollSeconds = 30;
    static constexpr int32_t KWordFirstStation = 828;  // to 832: the stations, two to a word
    static constexpr int32_t KWordStationBytes = 833;
    static constexpr int32_t KWordReceiver1 = 823, KWordReceiver2 = 824;

    explicit CRDSTMCTuner(MTrafficEnvironment& aEnvironment);
    ~CRDSTMCTuner() override;

    // ---- IRDSTMCTuner
    void SetListener(CPXMPMessageListener* aListener) override { iListener = aListener; }
    void Tick() override;
    int32_t TuningState() override { return iTuningState; }
    int32_t TunedBefore() override { return iTunedBefore; }
    int32_t SecondsSinceTuned() override;
    int32_t SecondsSinceTraffic() override;
    int32_t IsTuned() override { return iTuningState == ETuningTuned; }
    int32_t SetFrequency(int32_t aFrequency) override;
    int32_t PollInterval() override { return iFastPolls > 0 ? KFastPollSeconds : KSlowPollSeconds; }

    // Activated by the receiver connection of aKind (15, 17, 18 or 21; 0
    // for the desktop's): 1 when the link was opened, 0 when the map
    // refuses the receiver.
    int32_t Activate(int32_t aReceiverKind);
    void Deactivate();
    // Settings words 823 and 824 become 0 (a receiver is attached).
    void ClearReceiverSettings();
    int32_t IsActive() const { return iActive; }

    // ---- MRdsNavMessages
    void OnTrafficMessage(const CTrafficMessage& aMessage) override;
    void OnFrequencyMessage(int32_t aFrequency, const char* aLabel) override;
    void OnReceiverInfo(int32_t aReceiver, int32_t aPxReceiver) override;
    void OnStationHistory(const CStationHistoryMessage& aMessage) override;

    const char* Label() const { return iLabel; }
    int32_t CurrentFrequency() const { return iCurrentFrequency; }
    int32_t RequestedFrequency() const { return iRequestedFrequency; }
    int32_t FastPolls() const { return iFastPolls; }
    CRDSNavConnection& Link() { return *iLink; }

    // The centre of the map's rectangle lies in North America.
    static int32_t IsMapInNorthAmerica(const TRect& aMapRect);

private:
    MTrafficEnvironment& iEnvironment;
    std::unique_ptr<CRDSNavConnection> iLink;
    int32_t iAnnouncement = 0;
    int32_t iRequestedFrequency = -1;
    int32_t iCurrentFrequency = -1;
    char iLabel[9] = {};
    int32_t iTunedBefore = 0;
    int32_t iFastPolls = 0;
    std::string iCountry;
    int64_t iFirstTuned = 0;
    int64_t iLastTraffic = 0;
    int32_t iTuningState = ETuningSearching;
    CPXMPMessageListener* iListener = nullptr;
    int32_t iReceiverKind = 0;
    int64_t iLastRequest = 0;
    int32_t iActive = 0;
};
