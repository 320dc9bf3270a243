// What the head-unit tests share: a channel that plays back what a unit
// sends and keeps what the navigator wrote, a recording owner, a headset
// link that counts what it is told, and the host the manager reads.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "phone/at/HeadSetHandler.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "phone/headunit/WirelessUnit.h"

namespace headunittest {

using namespace bluetooth_interface;

// Each Read hands out the next queued chunk (at most what was asked for;
// the rest stays) or the queued answer code; Write takes what it is
// allowed to.
class TScriptChannel : public CWirelessUnitChannel {
public:
    int32_t Attach(MHeadUnitHost*) override { return 1; }
    // Attempts are counted before the result is known, so a refused open shows up in iOpens too;
    // the tests of the 20-second retry rely on that.
    int32_t Open() override {
        ++iOpens;
        return iOpenable;
    }
    int32_t Read(uint8_t* aBuffer, int32_t aMax) override {
        ++iReads;
        // Zero means that nothing is waiting, as opposed to a queued answer code.
        if (iChunks.empty()) return 0;
        std::string& chunk = iChunks.front();
        // An empty chunk is a marker that stands for the next entry of iCodes. Both are removed
        // together, so bytes queued before a code are read before it and bytes queued after it
        // stay behind it.
        if (chunk.empty()) {
            iChunks.pop_front();
            const int32_t code = iCodes.front();
            iCodes.pop_front();
            return code;
        }
        // A chunk longer than either limit is spread over several reads, so one Unit call may need
        // several polls before it is consumed.
        const int32_t max = aMax < KMaxRead ? aMax : KMaxRead;
        const int32_t n = int32_t(chunk.size()) < max ? int32_t(chunk.size()) : max;
        chunk.copy(reinterpret_cast<char*>(aBuffer), size_t(n));
        chunk.erase(0, size_t(n));
        // A used-up chunk has to go now: left in the queue it would pass for a code marker, and
        // the next Read would take from iCodes an entry that was never put there.
        if (chunk.empty()) iChunks.pop_front();
        return n;
    }
    int32_t Write(const uint8_t* aBytes, int32_t aLength) override {
        // While a code is set, the bytes offered are not recorded, so Take shows just what was
        // accepted.
        if (iWriteCode) return iWriteCode;
        // With iTakes at 4, a write of 11 bytes records the first 4 and returns 4; at 0 it accepts
        // nothing, which makes the sender's output pile up.
        const int32_t n = aLength < iTakes ? aLength : iTakes;
        iWritten.append(reinterpret_cast<const char*>(aBytes), size_t(n));
        return n;
    }
    void Close() override { ++iCloses; }

    void Unit(const std::string& aBytes) {
        // Empty input is dropped because an empty chunk would be read as a code marker.
        if (!aBytes.empty()) iChunks.push_back(aBytes);
    }
    void Code(int32_t aCode) {
        iChunks.emplace_back();
        iCodes.push_back(aCode);
    }
    // What the navigator wrote since the last call.
    std::string Take() {
        std::string out;
        out.swap(iWritten);
        return out;
    }

    // Holds one empty string for each entry of iCodes, in the same order. A test that clears this
    // queue directly must have no codes pending, or later markers pair with the wrong code.
    std::deque<std::string> iChunks;
    std::deque<int32_t> iCodes;
    std::string iWritten;
    int32_t iTakes = 1 << 20;
    int32_t iWriteCode = 0;
    int32_t iOpenable = 1;
    int32_t iOpens = 0, iReads = 0, iCloses = 0;
};

// iLength is kept as reported, apart from the text: version "100" arrives with length 4, its
// terminating zero counted, while iText holds 3 characters.
struct TEvent {
    int32_t iEvent;
    std::string iText;
    int32_t iLength;
};
struct TValue {
    int32_t iKind;
    int32_t iService;
    std::string iText;
};

// Texts are copied into the entries, so they can be checked after the caller's buffer has changed.
class TRecorder : public MCallbackBase {
public:
    void OnLinkEvent(int32_t aEvent, const uint8_t* aText, int32_t aLength) override {
        // The text is read up to its zero, not by aLength, so a non-null aText must be terminated.
        iEvents.push_back({aEvent, aText ? std::string(reinterpret_cast<const char*>(aText)) : std::string(), aLength});
    }
    void OnUnitValue(int32_t aKind, int32_t aService, const uint8_t* aText, int32_t aLength) override {
        // Here the length decides, so the text needs no terminator and may contain zero bytes; a
        // null text is recorded as empty whatever the length.
        iValues.push_back({aKind, aService, aText ? std::string(reinterpret_cast<const char*>(aText), size_t(aLength)) : ""});
    }
    std::vector<TEvent> iEvents;
    std::vector<TValue> iValues;
};

// The headset link as far as the car-stereo manager steers it.
class TCountingHeadSet : public IHeadSet {
public:
    int32_t Connect() override { return 0; }
    void SetEnvironment(MHeadSetHost*) override {}
    int32_t Restart(int32_t) override {
        ++iRestarts;
        return 0;
    }
    void Stop() override { ++iStops; }
    int32_t StartComms() override { return 0; }
    CBTPhoneComms* Poller() override { return nullptr; }
    int32_t IsSetupMode() override { return 0; }
    void SetSetupMode(int32_t) override {}
    int32_t NeedsAudio() override { return 0; }
    int32_t ConnectAudioIfPossible() override { return 0; }
    // Set by the test to choose the manager's path when the unit takes the phone audio: 1 leads to
    // SetAudioLink(0), 0 to a Stop and a Restart.
    int32_t IsLinkActive() override { return iLinkActive; }
    int32_t IsBusy(int32_t) override { return 0; }
    void OnAudioClosed() override {}
    int32_t Activate(int32_t) override { return 0; }
    void OnCallAudio(int32_t, int32_t) override {}
    int32_t StartGateway(int32_t) override { return 0; }
    int32_t ConnectAudio() override { return 0; }
    void StopGateway() override {}
    void SetSpeakerVolume(int32_t) override {}
    void SendRing() override {}
    CHeadSetGatewayDelegate* GatewayDelegate() override { return nullptr; }
    int32_t HeadsetProfile() override { return 0; }
    void SetAudioLink(int32_t aOn) override { iAudioLinks.push_back(aOn); }
    void Forget() override {}
    int32_t IsAudioRequested() override { return 0; }
    void SetMicrophoneGain(int32_t) override {}
    void ResetAudio() override {}
    void SetLinkBit1(int32_t) override {}
    void ClearGainNoted() override {}

    int32_t iLinkActive = 0;
    int32_t iRestarts = 0, iStops = 0;
    std::vector<int32_t> iAudioLinks;
};

class THost : public MHeadUnitHost {
public:
    int32_t UnitEndpoint(char* aOut, int32_t aSize) override {
        // The text and its terminating zero must both fit: 12 characters need an aSize of at least
        // 13. Otherwise aOut is left untouched.
        if (iEndpoint.empty() || int32_t(iEndpoint.size()) >= aSize) return 0;
        iEndpoint.copy(aOut, iEndpoint.size());
        // std::string::copy writes no terminator.
        aOut[iEndpoint.size()] = 0;
        return 1;
    }
    IHeadSet* HeadSet() override { return iHeadSet; }
    int32_t DrivingSide() override { return iSide; }
    void Diagnostic(const char* aLine) override { iDiagnostics.emplace_back(aLine); }

    std::string iEndpoint;
    IHeadSet* iHeadSet = nullptr;
    // With 1 the unit's phone-audio subscription is answered "OK,1"; with 2 the service's data
    // becomes ",2".
    int32_t iSide = 1;
    std::vector<std::string> iDiagnostics;
};

// A service table with every number from aFirst to aLast, all supported
// unless listed in aUnsupported.
inline std::vector<TWirelessService> Table(int32_t aFirst, int32_t aLast, std::vector<int32_t> aUnsupported = {}) {
    // Both ends are included: 7 to 15 gives 9 entries, with service 8 at index 1. aLast must not
    // be below aFirst - 1, or the size wraps to a huge number.
    std::vector<TWirelessService> table(size_t(aLast - aFirst + 1));
    for (int32_t id = aFirst; id <= aLast; ++id) {
        TWirelessService& entry = table[size_t(id - aFirst)];
        entry.iId = id;
        entry.iSupported = 1;
        // Numbers outside the range match no entry and repeated ones change nothing.
        for (int32_t u : aUnsupported)
            if (u == id) entry.iSupported = 0;
    }
    return table;
}

} // namespace headunittest
