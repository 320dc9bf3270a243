// The AT-command engine under every command set of the phone stack. One
// engine serves one serial channel of one Bluetooth link: it queues
// commands, writes the head command when the link poller lets it, knows the
// echo of that command, hands every other line first to the set's handler
// for unsolicited lines and then to its handler for answers, times the
// command in flight out (counting from the last line received), and offers
// the parsing and character-set helpers the sets share.
//
// The command sets derive from CATHandler and override its hooks. Lines
// reach OnLine NUL-terminated (the poller's line buffer has the room).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

class CBTPhoneComms;

// Marks the place of the command sets in the protocol hierarchy.
class CBTProtocolHandler : public CBase {
public:
    ~CBTProtocolHandler() override = default;
};

class CATHandler : public CBTProtocolHandler {
public:
    static constexpr int32_t KMaxQueued = 20;
    static constexpr int32_t KImmediate = 999999;  // code of a line that expects no answer
    static constexpr int32_t KTextSize = 1024;
    static constexpr int32_t KMaxCommandText = 1022;
    static constexpr int32_t KMaxImmediateText = 1019;
    static constexpr int32_t KQueueGranularity = 16;
    static constexpr int32_t KNotReadyTimeout = 90;  // seconds, while the link is not ready
    static constexpr int32_t KParseBufferSize = 512;

    // One queued command, copied by value into the queue.
    struct TCommandRecord {
        int32_t iId;
        char iText[KTextSize];  // what is sent, terminator included, NUL-terminated
        int32_t iCode;          // 0 ordinary, KImmediate, else a follow-up (and step counter)
        int32_t iTimeout;       // seconds
        int32_t iValue;
        int32_t iAttempts;
    };

    CATHandler();
    ~CATHandler() override;

    // ---- the engine's virtual operations, in their order
    virtual void Tick(int32_t aRetryAllowed);
    virtual void Reset() { Clear(); }
    virtual int32_t OnLine(const char* aLine, int32_t aLength);  // 1 when consumed
    virtual int32_t OnRawData(const uint8_t* aBytes, int32_t aLength) { return 0; }
    virtual int32_t SendHead();  // 1 when a command was written
    virtual int32_t Poll() { return 0; }  // the set's idle step: 1 when it queued or sent
    virtual int32_t HasQueuedCommands() const { return iQueue.Count() > 0 ? 1 : 0; }
    virtual int32_t IsWaiting() const { return iWaiting; }
    virtual int32_t Channel() const { return iChannelKey; }
    virtual int32_t IsSettingUp() const { return iSettingUp; }
    virtual void SetSettingUp(int32_t aFlag) { iSettingUp = aFlag; }
    virtual void Clear();
    virtual void OnTimeout() {}
    virtual void OnDeferredEvent(int32_t aCode) {}
    virtual int32_t HandleUnsolicited(const char* aLine) { return 0; }
    virtual int32_t HandleResponse(const char* aLine) { return 0; }
    // Keeps the digits of a UCS2 hex number (and "+"), in place.
    virtual char* DecodeUcs2Number(char* aText);

    // ---- the link
    int32_t AttachLink(CBTPhoneComms* aLink, int32_t aChannelKey);  // 1 when aLink is set
    CBTPhoneComms* Link() const { return iLink; }

    // ---- the queue
    void QueueCommand(int32_t aId, const char* aText, int32_t aCode, int32_t aValue, int32_t aTimeoutSeconds);
    int32_t DropHead();  // 1
    void TouchActivity();
    int32_t QueuedCount() const { return iQueue.Count(); }
    const TCommandRecord* Head() const { return iQueue.Count() ? &iQueue[0] : nullptr; }
    TCommandRecord* Head() { return iQueue.Count() ? &iQueue[0] : nullptr; }
    int32_t ActivityTime() const { return iActivityTime; }
    int32_t LastLineLength() const { return iLastLineLength; }

    // ---- capability bits and set-up steps
    void SetCapability(uint32_t aMask, int32_t aOn);
    int32_t HasCapability(uint32_t aMask) const { return (iCapabilities & aMask) ? 1 : 0; }
    uint32_t Capabilities() const { return iCapabilities; }
    void SetCapabilities(uint32_t aWord) { iCapabilities = aWord; }
    void ClearSetupProgress();
    void SetSetupStep(int32_t aStep, int32_t aDone);
    int32_t IsSetupStepDone(int32_t aStep) const;
    int32_t AreSetupStepsDone(int32_t aCount) const;

    // ---- the one deferred event
    void SetDeferredEvent(int32_t aCode, int32_t aDelayMs);
    int32_t IsDeferredEventDue() const;

    // ---- line tests
    static int32_t StartsWith(const char* aLine, const char* aPrefix, int32_t aCount);
    static int32_t IsOkLine(const char* aLine);
    // A final error: "ERROR", "+CME ERROR:" or "+CMS ERROR:" at the start of
    // the line (not "ERROR" inside a name or a text).
    static int32_t IsErrorLine(const char* aLine);
    static int32_t IsFinalResult(const char* aLine, int32_t& aOk);
    int32_t DropHeadOnError(const char* aLine, uint32_t aMask);

    // ---- answer parsing
    // Field aIndex of the text behind an answer's prefix: 0, KErrNotFound
    // (an earlier field has no end), KErrBadInput (not quoted though it
    // must be), KErrArgument (bad index or empty line).
    int32_t ParseFields(const char* aLine, int32_t aIndex, Tdes& aOut, int32_t aMustBeQuoted);
    int32_t IsInRangeList(const char* aText, int32_t aValue, int32_t aListIndex);
    static void AddInternationalPrefix(Tdes& aNumber, int32_t aTypeOfNumber);
    // The text behind an answer's prefix (ignoring case), or null.
    static const char* TextAfter(const char* aLine, const char* aPrefix);
    static const char* SkipBlanks(const char* aText);
    // A field's leading decimal number; aDefault for a field that has none.
    static int32_t FieldNumber(const Tdes& aField, int32_t aDefault = -1);

    // ---- character sets
    // A septet of the GSM default alphabet to the system's 8-bit text. Septet
    // 27 unescaped gives 0 and returns 1 (an extension code follows).
    static int32_t GsmToLatin(uint32_t aSeptet, uint8_t& aOut, int32_t aEscaped);
    // A character (code page 1252 byte) to its septet; 1 when the septet is
    // the escape 27 and the extension pass gives the code that follows. A
    // value of 256 or more comes back unchanged in aOut.
    static int32_t LatinToGsm(uint32_t aChar, int32_t& aOut, int32_t aExtensionPass);
    // Text holding one septet per byte, converted in place.
    static void GsmTextToLatin(Tdes& aText);
    // Four upper-case hex digits per character, at most 40 characters.
    static void Ucs2HexToText(Tdes& aText);

protected:
    int32_t NowSeconds() const;
    // The final-result convention at the end of a set's HandleResponse:
    // "OK" or an error drops the head of a command in flight.
    int32_t HandleFinalResult(const char* aLine);

    int32_t iActivityTime = 0;
    int32_t iWaiting = 0;
    int32_t iLastLineLength = 0;
    CSimpleArray<TCommandRecord> iQueue{KQueueGranularity};
    CBTPhoneComms* iLink = nullptr;
    int32_t iChannelKey = -1;
    uint32_t iCapabilities = 0;
    uint32_t iSetupSteps = 0;
    int32_t iSettingUp = 0;
    Tbuf<KParseBufferSize> iParseBuffer;
    int64_t iDeferredDue = 0;
    int32_t iDeferredDelay = 0;
    int32_t iDeferredCode = 0;
};

} // namespace bluetooth_interface
