// The phone-book and status command set on a phone's serial channel: which
// phone books the phone offers, the character set for names (the best the
// phone takes, back to "GSM" after every reading), the contacts and the
// dialled, received and missed calls read in batches, signal and battery
// once a minute, and key tones during a call. It reports to its delegate,
// which fills the phone-book lists and the status display.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"
#include "phone/at/ATHandler.h"

namespace bluetooth_interface {

class IDeviceInfo;

class CGSM0707Delegate : public CBase {
public:
    static constexpr int32_t KCancelled = 70701;
    static constexpr int32_t KTimedOut = 2147483647;
    ~CGSM0707Delegate() override = default;
    virtual void StoreProfileFlags(uint32_t aMask, int32_t aOn) {}
    virtual void OnSetupDone(int32_t aOk) {}
    virtual void OnSignalLevel(int32_t aLevel) {}
    virtual void OnBatteryLevel(int32_t aLevel) {}
    virtual void OnPhoneBookEntry(int32_t aIndex, int32_t aListKind, const Tdes& aName, const Tdes& aNumber,
                                  const char* aTypeText, int32_t aSecondKey) {}
    virtual void OnCommandResult(int32_t aCode) {}
    virtual void OnPhoneBookDone(int32_t aListKind, int32_t aOk, int32_t aFromImport, int32_t aReserved) {}
    virtual void SetCharacterSet(uint32_t aMask) {}
};

// One entry line of a reading, as it was parsed.
struct TPhoneBookEntry {
    int32_t iIndex = 0;
    Tbuf<41> iNumber;
    Tbuf<330> iName;  // up to 161 characters, two-byte text
};

class CGSM0707Handler : public CATHandler {
public:
    enum {
        KIdCharset = 0, KIdSignal = 1, KIdBattery = 2, KIdStorages = 3, KIdContacts = 4, KIdDialled = 5,
        KIdReceived = 6, KIdMissed = 7, KIdToneTest = 8, KIdTone = 9, KIdCharsetList = 10
    };
    enum { KListContacts = 0, KListDialled = 1, KListReceived = 2, KListMissed = 3 };
    static constexpr uint32_t KCapPhoneBook = 1u << 12;
    static constexpr uint32_t KCapME = 1u << 13;
    static constexpr uint32_t KCapMT = 1u << 14;
    static constexpr uint32_t KCapSM = 1u << 15;
    static constexpr uint32_t KCapDC = 1u << 16;
    static constexpr uint32_t KCapLD = 1u << 17;
    static constexpr uint32_t KCapRC = 1u << 18;
    static constexpr uint32_t KCapMC = 1u << 19;
    static constexpr uint32_t KCapTones = 1u << 24;
    // Character sets.
    static constexpr uint32_t KCharset8859 = 1u << 24;
    static constexpr uint32_t KCharsetAscii = 1u << 25;
    static constexpr uint32_t KCharsetGsm = 1u << 26;
    static constexpr uint32_t KCharsetUcs2 = 1u << 27;
    static constexpr uint32_t KCharsetUtf8 = 1u << 28;
    static constexpr int32_t KSetupSteps = 4;
    static constexpr int32_t KTimeout = 30;
    static constexpr int32_t KToneTimeout = 10;
    static constexpr int32_t KStatusPollMs = 60000;

    CGSM0707Handler();
    ~CGSM0707Handler() override = default;

    void SetDelegate(CGSM0707Delegate* aDelegate) { iDelegate = aDelegate; }
    // The phone's record, whose maker and model tell an Apple iPhone.
    void SetDeviceInfo(IDeviceInfo* aDevice) { iDevice = aDevice; }
    void StartSetup(int32_t aFull);
    void SetStatusPolling(int32_t aOn);
    void SendDtmf(char aCharacter);
    void QueryPhoneBookStorages();
    void SetReadBatch(int32_t aCount);
    int32_t RequestPhoneBook(int32_t aListKind);  // 0
    // 0; KErrNotSupported when the phone keeps no such list, KErrArgument
    // for a kind other than 0 to 3.
    int32_t StartPhoneBook(int32_t aListKind);
    int32_t CancelPhoneBook();  // 0

    // An entry line ("+CPBR: 1,\"+4912\",145,\"Alice\"") read with the
    // current character set; false for a line that is no entry.
    bool ParseEntry(const char* aLine, TPhoneBookEntry& aOut);

    int32_t SignalLevel() const { return iSignal; }
    int32_t BatteryLevel() const { return iBattery; }
    uint32_t CurrentCharset() const { return iCurrentCharset; }
    uint32_t OfferedCharsets() const { return iOfferedCharsets; }
    int32_t BatchSize() const { return iBatch; }
    bool IsAppleIPhone() const;

    int32_t Poll() override;
    void OnTimeout() override;
    int32_t HandleResponse(const char* aLine) override;
    char* DecodeUcs2Number(char* aText) override { return aText; }

private:
    void Queue(int32_t aId, const char* aText, int32_t aCode = 0, int32_t aValue = 0, int32_t aTimeout = KTimeout);
    void SetCapabilityAndTell(uint32_t aMask, int32_t aOn);
    void EndSetupIfDone();
    uint32_t NextCharset(uint32_t aFrom) const;
    int32_t RequestCharset(uint32_t aMask);
    void SelectCharset(uint32_t aMask);
    void ContinueRequests();
    void FallBackFrom(uint32_t aRefused);
    int32_t HandleReading(const char* aLine, TCommandRecord& aHead);
    void QueueBatch(TCommandRecord& aHead);
    void NextBatchOrFinish(TCommandRecord& aHead, int32_t aListKind);
    void StorageDone(int32_t aListKind, int32_t aOk);
    void ResetToGsm();

    int32_t iFirst = 0, iLast = 0, iCurrent = 0;
    int32_t iBatch = 4, iConfiguredBatch = 4;
    int32_t iBatchHadEntries = 0;
    int32_t iLastEntry = 0;
    int32_t iCancel = 0;
    int32_t iStoragesAnswered = 0;
    int32_t iTonesAnswered = 0;
    int32_t iStorageKind = 0;
    int32_t iStoragesLeft = 0;  // selections of the reading still to come
    Tbuf<256> iCommand;
    CGSM0707Delegate* iDelegate = nullptr;
    IDeviceInfo* iDevice = nullptr;
    int32_t iStatusPolling = 0;
    int32_t iSignal = -1, iBattery = -1;
    uint32_t iStatusValid = 0;
    int64_t iLastSignalQuery = 0, iLastBatteryQuery = 0, iLastStep = 0;
    uint32_t iCurrentCharset = 0, iOfferedCharsets = 0;
    CSimpleArray<int32_t> iPending{16};  // the list kinds waiting for the character set
    int32_t iRunning = -1;               // the kind being read, -1 none
    Tbuf<8> iUcs2Name, iUtf8Name;
    uint32_t iRequestedCharset = 0;
    int32_t iNegotiating = 0, iSettled = 0;
};

} // namespace bluetooth_interface
