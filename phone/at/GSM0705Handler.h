// The text-message command set on a phone's serial channel. It settles the
// message format (PDU first, text mode when the phone has nothing else),
// the message service, the storage and the new-message indications; lists
// and reads stored messages, reads a message the phone announces and takes
// one it pushes; and sends a message, in PDU mode as SMS-SUBMIT or in text
// mode. Everything is reported to its delegate, which fills the message
// boxes.
//
// A sent number and body never end a command early: text mode refuses a
// number that is not a dialling number and a body with control characters
// other than line ends (which go as blanks); a text longer than one message
// holds is refused with KErrPhoneTextTooLong and nothing is sent. Between
// the phone's prompt and the body nothing else is written on the link.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"
#include "phone/at/ATHandler.h"
#include "phone/at/SmsPdu.h"

namespace bluetooth_interface {

class CGSM0705Delegate : public CBase {
public:
    static constexpr int32_t KSent = 0;
    static constexpr int32_t KNotSent = 1;
    static constexpr int32_t KReadFailed = 2;
    static constexpr int32_t KTimedOut = 2147483647;
    ~CGSM0705Delegate() override = default;
    virtual void StoreProfileFlags(uint32_t aMask, int32_t aOn) {}
    virtual void OnSetupDone(int32_t aOk) {}
    virtual void OnMessageResult(int32_t aCode) {}
    virtual void OnMessageListed(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber,
                                 const Tdes& aText, const Tdes& aTimeStamp) {}
    virtual void OnListDone(int32_t aListKind, int32_t aOk) {}
    virtual void OnMessageRead(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber,
                               const Tdes& aText, const Tdes& aTimeStamp) {}
    virtual void SetSetupComplete(int32_t aFlag) {}
};

class CGSM0705Handler : public CATHandler {
public:
    // Command ids.
    enum {
        KIdCharset = 0, KIdFormat = 1, KIdListRead = 3, KIdListUnread = 4, KIdListSent = 5, KIdListUnsent = 6,
        KIdListAll = 7, KIdSendTest = 8, KIdService = 9, KIdSend = 10, KIdStorageTest = 11, KIdStorage = 12,
        KIdIndications = 13, KIdRead = 14, KIdAcknowledge = 15
    };
    // List kinds.
    enum { KListRead = 0, KListUnread = 1, KListSent = 2, KListUnsent = 3, KListAll = 4 };
    // Capability bits.
    static constexpr uint32_t KCapMessages = 1u << 25;
    static constexpr uint32_t KCapStorageMT = 1u << 26;
    static constexpr uint32_t KCapStorageME = 1u << 27;
    static constexpr uint32_t KCapStorageSM = 1u << 28;
    static constexpr uint32_t KCapIndications = 1u << 29;
    static constexpr uint32_t KCapTextMode = 1u << 30;
    static constexpr uint32_t KCapPduMode = 1u << 31;
    static constexpr int32_t KSetupSteps = 6;
    static constexpr int32_t KTimeout = 30;  // seconds
    static constexpr int32_t KMaxPendingSends = 8;

    CGSM0705Handler() = default;
    ~CGSM0705Handler() override = default;

    void SetDelegate(CGSM0705Delegate* aDelegate) { iDelegate = aDelegate; }
    void StartSetup(int32_t aFull);
    int32_t ListMessages(int32_t aListKind);  // 0
    int32_t CancelListing();                  // 0
    // 0; KErrArgument when the number cannot be sent, KErrPhoneTextTooLong
    // when the text does not fit one message, KErrBadInput for a text-mode
    // body with control characters, KErrNoMemory when sends wait already.
    int32_t SendMessage(const char* aNumber, const Tdes& aText);
    void ReadMessage(int32_t aIndex);

    int32_t MessageFormat() const { return iFormat; }
    int32_t MessageService() const { return iService; }
    int32_t PendingSends() const { return iPending.Count(); }
    const Tdes& IndicationCommand() { return iCommand; }

    int32_t HandleUnsolicited(const char* aLine) override;
    int32_t HandleResponse(const char* aLine) override;
    void OnTimeout() override;
    void OnDeferredEvent(int32_t aCode) override;

private:
    struct TPendingSend {
        char iNumber[22];
        Tbuf<482> iText;
    };
    void Queue(int32_t aId, const char* aText, int32_t aCode = 0, int32_t aValue = 0);
    void QueueFormatted(int32_t aId, int32_t aCode, int32_t aValue, const char* aFormat, ...)
        __attribute__((format(printf, 5, 6)));
    void SetCapabilityAndTell(uint32_t aMask, int32_t aOn);
    void QueueStorageSelection(int32_t aCode);
    void FinishSetup(int32_t aOk);
    int32_t SendNow(const char* aNumber, const Tdes& aText);
    void AdvanceCode();
    // The message of a stored header and its body; false when it cannot be read.
    bool DecodeMessage(const char* aHeader, const char* aBody, int32_t aListing, int32_t& aIndex);
    int32_t HandleListing(const char* aLine);
    int32_t HandleRead(const char* aLine);
    int32_t HandleSend(const char* aLine);
    void ReportListDone(int32_t aListKind, int32_t aOk);

    int32_t iFormat = -1;
    int32_t iService = -1;
    int32_t iSecondLine = 0;
    int32_t iPushed = 0;
    int32_t iMode = 0, iMt = 0, iBm = 0, iDs = 0, iBfr = 0;
    int32_t iStorageAnswered = 0;
    int32_t iStatus = 0;
    TSmsMessage iMessage;
    CSimpleArray<TPendingSend> iPending{4};
    int32_t iIndexToRead = -1;
    Tbuf<1024> iCommand;
    Tbuf<1024> iHeader;  // the stored header line of a listed, read or pushed message
    CGSM0705Delegate* iDelegate = nullptr;  // not owned
};

} // namespace bluetooth_interface
