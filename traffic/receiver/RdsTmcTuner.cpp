/*
 * Turns a periodic Tick and the messages coming back over the link into a tuning state, a poll
 * rate and data for the listener. Tick sends at most one thing per call: a pending country
 * announcement first, otherwise a traffic request when the interval has run out, and otherwise it
 * only polls the link. The On... handlers take the link's messages and change the state that the
 * next Tick reads, so a frequency report can speed up the requests and a receiver report can stop
 * them.
 */
#include "traffic/receiver/RdsTmcTuner.h"

#include <cctype>
#include <cstring>

#include "traffic/sources/TrafficTexts.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KDaySeconds = 86400;
constexpr int32_t KFlashMs = 3000;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr const char* KTuningLabel = "<TUNING>";

// Tick 0 means "never" and gives a full day, as does a clock that ran backwards. With iLastRequest
// still 0, the first request is therefore due at once.
int32_t SecondsSince(int64_t aTick) {
    if (aTick == 0) return KDaySeconds;
    const int64_t s = (TrafficTickMs() - aTick) / 1000;
    return s < 0 || s > KDaySeconds ? KDaySeconds : int32_t(s);
}

bool SameFolded(const std::string& aA, const std::string& aB) {
    if (aA.size() != aB.size()) return false;
    for (size_t k = 0; k < aA.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(aA[k])) != std::tolower(static_cast<unsigned char>(aB[k])))
            return false;
    return true;
}

bool IsTuningLabel(const char* aLabel) {
    // Nine steps take in the terminating zero, so "<TUNING>x" does not match; a shorter label
    // differs at its own zero, and nothing is read past it.
    for (int k = 0; k < 9; ++k) {
        const char a = aLabel[k], b = KTuningLabel[k];
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b))) return false;
        if (a == 0) return true;
    }
    return true;
}

}  // namespace

// The link receives this object while the members declared after iLink are not yet initialised, so
// its constructor must not call back.
CRDSTMCTuner::CRDSTMCTuner(MTrafficEnvironment& aEnvironment)
    : iEnvironment(aEnvironment), iLink(new CRDSNavConnection(*this)) {}

CRDSTMCTuner::~CRDSTMCTuner() {
    if (iLink) {
        // The kill message travels over the connection, so it has to go before Disconnect.
        iLink->SendKill();
        iLink->Disconnect();
    }
}

int32_t CRDSTMCTuner::SecondsSinceTuned() { return SecondsSince(iFirstTuned); }
int32_t CRDSTMCTuner::SecondsSinceTraffic() { return SecondsSince(iLastTraffic); }

int32_t CRDSTMCTuner::IsMapInNorthAmerica(const TRect& aMapRect) {
    const int64_t x = (int64_t(aMapRect.left) + aMapRect.right) / 2;
    const int64_t y = (int64_t(aMapRect.top) + aMapRect.bottom) / 2;
    return x >= -17900000 && x <= -5000000 && y >= 1400000 && y <= 7500000 ? 1 : 0;
}

int32_t CRDSTMCTuner::Activate(int32_t aReceiverKind) {
    iReceiverKind = aReceiverKind;
    if (iEnvironment.MapRefusesReceiver()) return 0;
    iTuningState = ETuningStarting;
    iActive = 1;
    iLink->Open();
    return 1;
}

void CRDSTMCTuner::Deactivate() {
    iLink->SendKill();
    iLink->Disconnect();
    iAnnouncement = 0;
    iActive = 0;
}

void CRDSTMCTuner::ClearReceiverSettings() {
    iEnvironment.SetSettingsWord(KWordReceiver1, 0);
    iEnvironment.SetSettingsWord(KWordReceiver2, 0);
}

// A frequency of 0 leaves no request outstanding, so whatever is reported next raises no "not
// found" message.
int32_t CRDSTMCTuner::SetFrequency(int32_t aFrequency) {
    iTuningState = ETuningSearching;
    const int32_t sent = iLink->SetFrequency(aFrequency);
    if (aFrequency != 0) {
        iCurrentFrequency = iRequestedFrequency = aFrequency;
    } else {
        iRequestedFrequency = -1;
    }
    return sent;
}

void CRDSTMCTuner::Tick() {
    const std::string country = iEnvironment.CurrentCountry();
    if (!country.empty() && !SameFolded(country, iCountry)) {
        iCountry = country;
        if (iAnnouncement == 0) iAnnouncement = 2;
    }
    // The announcement stays at 2 until a send succeeds; until then each Tick retries with the
    // latest country and neither polls nor requests traffic.
    if (iAnnouncement == 2) {
        if (iLink->SendCountries(0, nullptr, iCountry.c_str(), IsMapInNorthAmerica(iEnvironment.MapRect())))
            iAnnouncement = 0;
        return;
    }
    if (iTuningState == ETuningNoReceiver) return;
    if (SecondsSince(iLastRequest) < PollInterval()) {
        iLink->Poll();
        return;
    }
    iLink->RequestTrafficInfo();
    iLastRequest = TrafficTickMs();
}

void CRDSTMCTuner::OnFrequencyMessage(int32_t aFrequency, const char* aLabel) {
    // A request is outstanding unless it is -1. Asking for 10170 and hearing 9850 shows the text
    // with 101 and 70, once, because the request is then dropped.
    if (iRequestedFrequency != -1 && iRequestedFrequency != aFrequency) {
        const std::string text = FormatTrafficText(iEnvironment.Text("StrRDSTMCNoStationFound"),
                                                   {iRequestedFrequency / 100, iRequestedFrequency % 100});
        iEnvironment.ShowFlashMessage(text.c_str(), KFlashMs, KFlashImage, KFlashKind);
        iRequestedFrequency = -1;
    }
    iCurrentFrequency = aFrequency;
    const char* label = aLabel ? aLabel : "";
    if (aFrequency > 0 && !IsTuningLabel(label)) {
        // Only the change to tuned refills the fast polls; repeated reports of a station do not.
        if (iTuningState != ETuningTuned) iFastPolls = KFastPolls;
        std::memset(iLabel, 0, sizeof iLabel);
        std::strncpy(iLabel, label, 8);
        iTuningState = ETuningTuned;
        if (iTunedBefore == 0) {
            iTunedBefore = 1;
            iFirstTuned = TrafficTickMs();
        }
        iRequestedFrequency = -1;
    } else {
        // 0 is never tuned, 1 tuned, 2 lost since; 2 stays after retuning, and iFirstTuned keeps
        // the first time.
        if (iTuningState == ETuningTuned) iTunedBefore = 2;
        iLabel[0] = 0;
        iTuningState = ETuningSearching;
    }
}

// Once this state is set, Tick still announces countries but stops polling and requesting.
void CRDSTMCTuner::OnReceiverInfo(int32_t aReceiver, int32_t) {
    // (The hardware monitor's receiver connections take no hand-over here:
    // the desktop's receiver has none.)
    if (iReceiverKind != 0 && aReceiver == 0) iTuningState = ETuningNoReceiver;
}

void CRDSTMCTuner::OnStationHistory(const CStationHistoryMessage& aMessage) {
    const int32_t bytes = aMessage.iByteLength < 0 ? 0 : aMessage.iByteLength > 20 ? 20 : aMessage.iByteLength;
    uint16_t stations[KMaxStations] = {};
    std::memcpy(stations, aMessage.iStations, size_t(bytes));
    // The first station of a pair takes the low half: 1 and 2 give 0x00020001. All five words are
    // written, so a shorter list zeroes old entries.
    for (int32_t w = 0; w < 5; ++w) {
        const uint32_t word = uint32_t(stations[2 * w]) | uint32_t(stations[2 * w + 1]) << 16;
        iEnvironment.SetSettingsWord(KWordFirstStation + w, int32_t(word));
    }
    iEnvironment.SetSettingsWord(KWordStationBytes, bytes);
}

void CRDSTMCTuner::OnTrafficMessage(const CTrafficMessage& aMessage) {
    // Counted down before the test: of 12 fast messages, the twelfth already drops a count of -1,
    // without reaching the listener or renewing iLastTraffic.
    if (iFastPolls > 0) --iFastPolls;
    if (aMessage.iCount == -1 && iFastPolls == 0) return;
    if (iListener) iListener->OnMessage(aMessage);
    if (iTuningState == ETuningTuned) iLastTraffic = TrafficTickMs();
}
