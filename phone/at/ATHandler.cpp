/*
 * Keeps a queue of AT command lines for one channel of a phone link, matches incoming lines to the
 * command at its head, and converts between the phone's character sets and the system's text. A
 * command goes through QueueCommand and SendHead, then stays at the head with iWaiting set until
 * DropHead takes it off after a final result or a timeout. OnLine and SendHead both restart the
 * activity time that Tick measures timeouts against. Tick also fires the single deferred event.
 * ParseFields and IsInRangeList share the scratch buffer iParseBuffer, so a call to either
 * overwrites what the other left there.
 */
#include "phone/at/ATHandler.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "phone/at/BTPhoneComms.h"

namespace bluetooth_interface {

namespace {

// ---- the GSM 7-bit default alphabet (3GPP TS 23.038) and the system's own entries

// Septet -> byte of the system's 8-bit text (Latin-1, 0x80 the euro sign).
// Line ends become '|'; the Greek capitals and the escape have no Latin-1
// form and become '*'.
constexpr uint8_t KGsmDefault[128] = {
    '@',  0xA3, '$',  0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xC7, '|',  0xD8, 0xF8, '|',  0xC5, 0xE5,
    '*',  '_',  '*',  '*',  '*',  '*',  '*',  '*',  '*',  '*',  '*',  '*',  0xC6, 0xE6, 0xDF, 0xC9,
    ' ',  '!',  '"',  '#',  0xA4, '%',  '&',  '\'', '(',  ')',  '*',  '+',  ',',  '-',  '.',  '/',
    '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  ':',  ';',  '<',  '=',  '>',  '?',
    0xA1, 'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K',  'L',  'M',  'N',  'O',
    'P',  'Q',  'R',  'S',  'T',  'U',  'V',  'W',  'X',  'Y',  'Z',  0xC4, 0xD6, 0xD1, 0xDC, 0xA7,
    0xBF, 'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',  'k',  'l',  'm',  'n',  'o',
    'p',  'q',  'r',  's',  't',  'u',  'v',  'w',  'x',  'y',  'z',  0xE4, 0xF6, 0xF1, 0xFC, 0xE0,
};

// Extension code (after the escape) -> character; '*' where the table has none.
uint8_t GsmExtension(uint32_t aCode) {
    // The codes are decimal positions in the extension table: the septets 27, 60 come out as '['.
    switch (aCode) {
        case 20: return '^';
        case 40: return '{';
        case 41: return '}';
        case 47: return '\\';
        case 60: return '[';
        case 61: return '~';
        case 62: return ']';
        case 64: return '|';
        case 101: return 0x80;  // the euro sign
        default: return '*';
    }
}

constexpr uint8_t KGsmEscape = 27;
// 42 is both the byte '*' and its septet, so the same value serves in either direction.
constexpr uint8_t KGsmUnknown = 42;  // '*'

struct TLatinTables {
    uint8_t iDefault[256];
    uint8_t iExtension[256];
};

// Character (code page 1252 byte) -> septet, and -> extension code. Built
// once from the alphabet above and the system's own entries.
constexpr TLatinTables MakeLatinTables() {
    // The steps overwrite one another, so their order matters: everything starts as '*', then come
    // the alphabet, the extension characters and last the approximations.
    TLatinTables t{};
    for (int32_t c = 0; c < 256; ++c) {
        t.iDefault[c] = KGsmUnknown;
        t.iExtension[c] = KGsmUnknown;
    }
    for (int32_t s = 0; s < 128; ++s) {
        const uint8_t c = KGsmDefault[s];
        // Only the real characters of the alphabet: '*' and '|' stand in for
        // others there, and the septet of '*' itself is 42.
        if (c == '|' || (c == '*' && s != 42)) continue;
        t.iDefault[c] = uint8_t(s);
    }
    t.iDefault[10] = KGsmUnknown;
    t.iDefault[13] = KGsmUnknown;
    t.iDefault[0x60] = 39;  // the grave accent as the apostrophe
    // A character listed here needs two septets: '[' gets 27 in iDefault and 60 in iExtension.
    // 0x88, 0x98 and 0xA6 share the codes of '^', '~' and '|', which they resemble.
    const struct { uint8_t iChar; uint8_t iCode; } extension[] = {
        {'[', 60}, {'\\', 47}, {']', 62}, {'^', 20}, {'{', 40}, {'|', 64}, {'}', 41}, {'~', 61},
        {0x80, 101}, {0x88, 20}, {0x98, 61}, {0xA6, 64},
    };
    for (const auto& e : extension) {
        t.iDefault[e.iChar] = KGsmEscape;
        t.iExtension[e.iChar] = e.iCode;
    }
    // These characters lose their accent or shape on the way out, so they do not survive a round
    // trip: 0xE1 is sent as 'a', and 0xE7 takes septet 9, which reads back as the capital 0xC7.
    const struct { uint8_t iChar; uint8_t iSeptet; } approximations[] = {
        {0x15, 95}, {0x82, ','}, {0x83, 'f'}, {0x86, '+'}, {0x8B, '<'}, {0x91, 39}, {0x92, 39},
        {0x93, '"'}, {0x94, '"'}, {0x96, '-'}, {0x97, '-'}, {0x9B, '>'}, {0x9E, 'Z'}, {0x9F, 'Y'},
        {0xA2, 'c'}, {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC8, 'E'}, {0xCA, 'E'},
        {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'}, {0xD0, 'D'}, {0xD2, 'O'},
        {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD7, 'x'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'},
        {0xDD, 'Y'}, {0xE1, 'a'}, {0xE2, 'a'}, {0xE3, 'a'}, {0xE7, 9},   {0xEA, 'e'}, {0xEB, 'e'},
        {0xED, 'i'}, {0xEE, 'i'}, {0xEF, 'i'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF7, '/'},
        {0xFA, 'u'}, {0xFB, 'u'}, {0xFD, 'y'}, {0xFF, 'y'},
    };
    for (const auto& a : approximations) {
        // Printable ASCII approximations are written as the septets of
        // those characters (the same values for these).
        t.iDefault[a.iChar] = a.iSeptet;
    }
    return t;
}

constexpr TLatinTables KLatin = MakeLatinTables();

bool IsBlank(char aChar) { return aChar == ' ' || aChar == '\t'; }

// Takes upper-case digits only; a lower-case letter gives -1, which ends the conversion in
// Ucs2HexToText.
int32_t HexDigit(char aChar) {
    if (aChar >= '0' && aChar <= '9') return aChar - '0';
    if (aChar >= 'A' && aChar <= 'F') return aChar - 'A' + 10;
    return -1;
}

// Leading decimal number after blanks and an optional sign; aEnd points
// behind the digits (or at the start when there are none).
int32_t LeadingNumber(const char* aText, const char*& aEnd, bool& aHasDigits) {
    const char* p = aText;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    aHasDigits = false;
    while (*p >= '0' && *p <= '9') {
        aHasDigits = true;
        // Growth stops once the value reaches INT32_MAX, so the 64-bit sum cannot overflow, yet
        // later digits are still consumed and aEnd lands behind them all. "3000000000" is held in
        // full and then cut to 2147483647 below.
        if (value < INT32_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    aEnd = aHasDigits ? p : aText;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(negative ? -value : value);
}

} // namespace

CATHandler::CATHandler() = default;

CATHandler::~CATHandler() = default;

int32_t CATHandler::NowSeconds() const { return int32_t(TickCountMs() / 1000); }

int32_t CATHandler::AttachLink(CBTPhoneComms* aLink, int32_t aChannelKey) {
    // A null link is allowed: Tick then does nothing, and SendHead goes through its steps without
    // writing.
    iLink = aLink;
    iChannelKey = aChannelKey;
    return aLink ? 1 : 0;
}

// ---- the queue

void CATHandler::QueueCommand(int32_t aId, const char* aText, int32_t aCode, int32_t aValue, int32_t aTimeoutSeconds) {
    // A full queue drops the command without telling the caller.
    if (iQueue.Count() >= KMaxQueued) return;
    TCommandRecord record;
    // The zeroed text ends the string for the strnlen calls in SendHead and OnLine.
    std::memset(&record, 0, sizeof(record));
    const char* text = aText ? aText : "";
    const size_t length = std::strlen(text);
    if (aCode == KImmediate) {
        // An immediate text is framed like a result line, with a line end on both sides: "OK"
        // becomes the six bytes CR LF O K CR LF. Other commands get only a closing CR. Text that
        // is too long is cut before the frame is added, so the line end is kept.
        const size_t cut = length < size_t(KMaxImmediateText) ? length : size_t(KMaxImmediateText);
        record.iText[0] = '\r';
        record.iText[1] = '\n';
        std::memcpy(record.iText + 2, text, cut);
        record.iText[2 + cut] = '\r';
        record.iText[3 + cut] = '\n';
    } else {
        const size_t cut = length < size_t(KMaxCommandText) ? length : size_t(KMaxCommandText);
        std::memcpy(record.iText, text, cut);
        record.iText[cut] = '\r';
    }
    record.iId = aId;
    record.iCode = aCode;
    record.iValue = aValue;
    record.iTimeout = aTimeoutSeconds;
    record.iAttempts = 0;
    // A link that is not ready yet (or carries a data call) answers slowly.
    if (iLink && iLink->LinkType(iChannelKey) != CBTPhoneComms::KLinkReady && record.iTimeout < KNotReadyTimeout)
        record.iTimeout = KNotReadyTimeout;
    // Code 0 joins the end of the queue; other codes go to the front. While a command waits for
    // its answer they go in at position 1, because the echo test, the timeout and DropHead all
    // take record 0 to be the command that was sent. Of two such records queued in a row, the
    // later one is sent first.
    if (aCode == 0) {
        (void)iQueue.Append(record);
    } else {
        const int32_t position = (iWaiting && iQueue.Count() > 0) ? 1 : 0;
        (void)iQueue.InsertAt(position, record);
    }
}

int32_t CATHandler::SendHead() {
    // One command is outstanding at a time; an immediate record also has to wait until the current
    // answer is in.
    if (iQueue.Count() == 0 || iWaiting) return 0;
    TCommandRecord& head = iQueue[0];
    const int32_t length = int32_t(::strnlen(head.iText, KTextSize));
    if (iLink) iLink->Write(iChannelKey, reinterpret_cast<uint8_t*>(head.iText), length);
    // Nothing answers an immediate text, so it leaves the queue at once. The head reference points
    // into the queue and must not be used after the deletion.
    if (head.iCode == KImmediate) {
        iQueue.DeleteRange(0, 1);
        iWaiting = 0;
        iLastLineLength = 0;
    } else {
        iWaiting = 1;
        // The timeout runs from the moment of writing, not from when the command was queued.
        TouchActivity();
    }
    return 1;
}

// Ends the wait as well, so the next SendHead may write the following command. Harmless on an
// empty queue.
int32_t CATHandler::DropHead() {
    if (iQueue.Count() > 0) iQueue.DeleteRange(0, 1);
    iWaiting = 0;
    iLastLineLength = 0;
    return 1;
}

void CATHandler::TouchActivity() { iActivityTime = NowSeconds(); }

// Also cancels a pending deferred event, but leaves the link, the capability bits and iSetupSteps
// as they are.
void CATHandler::Clear() {
    iQueue.Reset();
    iWaiting = 0;
    iActivityTime = 0;
    iDeferredDue = 0;
    iSettingUp = 0;
    iLastLineLength = 0;
}

// ---- receiving

int32_t CATHandler::OnLine(const char* aLine, int32_t aLength) {
    iLastLineLength = aLength;
    // Any line received, even an echo or an unsolicited one, gives the waiting command its full
    // timeout again.
    TouchActivity();
    if (iQueue.Count() > 0) {
        const char* head = iQueue[0].iText;
        const int32_t n = int32_t(::strnlen(head, KTextSize));
        // Recognises the phone's echo of the command. The stored text ends in CR, which the line
        // lacks, so n - 1 characters are compared: 7 for "AT+CLIP" with its CR. The echo is
        // swallowed and the command goes on waiting.
        if (n >= 2 && aLength >= n - 1 && ::strncasecmp(aLine, head, size_t(n - 1)) == 0) return 1;
    }
    // Unsolicited lines are tried first; a line claimed there never reaches the command's response
    // handling.
    if (HandleUnsolicited(aLine)) return 1;
    return HandleResponse(aLine);
}

int32_t CATHandler::HandleFinalResult(const char* aLine) {
    // Without this test a stray "OK" would remove a command that has not been sent yet.
    if (!iWaiting) return 0;
    if (IsOkLine(aLine)) {
        DropHead();
        TouchActivity();
        return 1;
    }
    // An error finishes the command just as "OK" does. The result 1 means that it is over, not
    // that it succeeded; IsFinalResult tells the two apart.
    if (IsErrorLine(aLine)) {
        DropHead();
        TouchActivity();
        return 1;
    }
    return 0;
}

// ---- time

void CATHandler::Tick(int32_t aRetryAllowed) {
    if (!iLink) return;
    if (iWaiting && iQueue.Count() > 0) {
        int32_t elapsed = NowSeconds() - iActivityTime;
        // The clock may be set back; taking the absolute value keeps a command from waiting until
        // the clock has caught up.
        if (elapsed < 0) elapsed = -elapsed;
        if (elapsed >= iQueue[0].iTimeout) {
            if (!aRetryAllowed) {
                // Without a retry the whole exchange is given up: set-up progress, queue and
                // deferred event all go. OnTimeout comes first, while the failed command is still
                // at the head.
                OnTimeout();
                ClearSetupProgress();
                iWaiting = 0;
                Clear();
            } else {
                // A command is written once: its one attempt ends here.
                iQueue[0].iAttempts = 1;
                // Here just the head is lost, and the commands behind it can still be sent.
                OnTimeout();
                iWaiting = 0;
                DropHead();
            }
        }
    }
    if (iDeferredDue != 0 && IsDeferredEventDue()) {
        // The event is copied and cleared before the call, so that OnDeferredEvent can set a new
        // one without having it wiped afterwards.
        const int32_t code = iDeferredCode;
        iDeferredCode = 0;
        iDeferredDelay = 0;
        iDeferredDue = 0;
        OnDeferredEvent(code);
    }
}

void CATHandler::SetDeferredEvent(int32_t aCode, int32_t aDelayMs) {
    // There is one slot: a new event replaces one that is still pending.
    iDeferredCode = aCode;
    iDeferredDelay = aDelayMs;
    iDeferredDue = TickCountMs() + aDelayMs;
    if (iDeferredDue == 0) iDeferredDue = 1;  // 0 means none
}

int32_t CATHandler::IsDeferredEventDue() const {
    const int64_t left = iDeferredDue - TickCountMs();
    if (left <= 0) return 1;
    // The time left can exceed the full delay only after such a jump. With a delay of 500 set at
    // 10000, the event is due at 10500; if the clock now reads 4000, 6500 are left and the event
    // fires at once.
    return left > iDeferredDelay ? 1 : 0;  // the clock jumped back
}

// ---- capability bits and set-up steps

void CATHandler::SetCapability(uint32_t aMask, int32_t aOn) {
    if (aOn) iCapabilities |= aMask;
    else iCapabilities &= ~aMask;
}

// Clear resets iSettingUp but not the step bits, which is why Tick calls this too when it gives
// up.
void CATHandler::ClearSetupProgress() {
    iSetupSteps = 0;
    iSettingUp = 0;
}

void CATHandler::SetSetupStep(int32_t aStep, int32_t aDone) {
    // Each step is one bit of a 32-bit word, and a shift outside 0 to 31 would be undefined.
    if (aStep < 0 || aStep > 31) return;
    if (aDone) iSetupSteps |= 1u << aStep;
    else iSetupSteps &= ~(1u << aStep);
}

int32_t CATHandler::IsSetupStepDone(int32_t aStep) const {
    if (aStep < 0 || aStep > 31) return 0;
    return (iSetupSteps >> aStep) & 1u;
}

int32_t CATHandler::AreSetupStepsDone(int32_t aCount) const {
    // Zero or less asks whether no step has been done at all.
    if (aCount <= 0) return iSetupSteps == 0 ? 1 : 0;
    // The match is exact: for a count of 3 the mask is 7, and a further step 3 (bits 15) makes the
    // answer 0. A count of 32 is handled apart because shifting by 32 is undefined.
    const uint32_t all = aCount >= 32 ? 0xFFFFFFFFu : (1u << aCount) - 1u;
    return iSetupSteps == all ? 1 : 0;
}

// ---- line tests

int32_t CATHandler::StartsWith(const char* aLine, const char* aPrefix, int32_t aCount) {
    if (!aLine || !aPrefix || aCount < 0) return 0;
    return ::strncasecmp(aLine, aPrefix, size_t(aCount)) == 0 ? 1 : 0;
}

// A prefix test that ignores case, so anything may follow the two letters.
int32_t CATHandler::IsOkLine(const char* aLine) { return StartsWith(aLine, "OK", 2); }

int32_t CATHandler::IsErrorLine(const char* aLine) {
    if (!aLine) return 0;
    // Case matters here, unlike in IsOkLine. Only the start is compared, so "+CME ERROR: 30"
    // matches whatever its number.
    return std::strncmp(aLine, "ERROR", 5) == 0 || std::strncmp(aLine, "+CME ERROR", 10) == 0 ||
                   std::strncmp(aLine, "+CMS ERROR", 10) == 0
               ? 1
               : 0;
}

// Looks at the line without touching the queue; aOk is left unset when the line is not a final
// result.
int32_t CATHandler::IsFinalResult(const char* aLine, int32_t& aOk) {
    if (IsOkLine(aLine)) {
        aOk = 1;
        return 1;
    }
    if (IsErrorLine(aLine)) {
        aOk = 0;
        return 1;
    }
    return 0;
}

int32_t CATHandler::DropHeadOnError(const char* aLine, uint32_t aMask) {
    if (!IsErrorLine(aLine)) return 0;
    // The phone refused the command, so the capabilities in aMask that depend on it are switched
    // off.
    SetCapability(aMask, 0);
    DropHead();
    return 1;
}

// ---- answer parsing

int32_t CATHandler::ParseFields(const char* aLine, int32_t aIndex, Tdes& aOut, int32_t aMustBeQuoted) {
    // aIndex counts from 0. For "+123",145,"Bob" with the quotes in the line and index 2, the loop
    // steps over the first field to position 7, over 145 to position 11, and then takes Bob from
    // between its quotes.
    aOut.SetLength(0);
    if (aIndex < 0 || !aLine || !aLine[0]) return KErrArgument;
    const size_t length = ::strnlen(aLine, KParseBufferSize);
    iParseBuffer.CopyBytes(aLine, int32_t(length));
    char* buffer = reinterpret_cast<char*>(iParseBuffer.Ptr());
    int32_t end = iParseBuffer.ByteLength();
    while (end > 0 && IsBlank(buffer[end - 1])) --end;
    int32_t rest = 0;  // the rest runs from rest to end
    int32_t fieldStart = 0, fieldEnd = 0;
    bool quoted = false;
    for (int32_t i = 0; i <= aIndex; ++i) {
        quoted = false;
        fieldStart = fieldEnd = rest;
        // Reached when the line ends right behind a separator or closing quote: field 1 of a line
        // holding 1 and a comma is empty, with no error.
        if (rest >= end) continue;  // nothing more: the field is empty
        while (rest < end && IsBlank(buffer[rest])) ++rest;
        char mark = ',';
        if (rest < end && buffer[rest] == '"') {
            quoted = true;
            // Inside quotes the field runs to the closing quote, so a comma there belongs to the
            // text.
            mark = '"';
            ++rest;
        }
        fieldStart = rest;
        int32_t at = rest;
        while (at < end && buffer[at] != mark) ++at;
        if (at >= end) {
            // An unfinished field before the wanted one means that there are too few. The wanted
            // field itself may run to the end of the line, even without its closing quote.
            if (i < aIndex) return KErrNotFound;
            fieldEnd = end;
            break;
        }
        fieldEnd = at;
        if (i < aIndex) {
            rest = at + 1;
            // The comma behind a closing quote is stepped over too, or it would count as an empty
            // field.
            if (quoted && rest < end && buffer[rest] == ',') ++rest;
        }
    }
    if (aMustBeQuoted && !quoted) return KErrBadInput;
    int32_t count = fieldEnd - fieldStart;
    // A field longer than aOut is cut, not refused.
    if (count > aOut.Capacity()) count = aOut.Capacity();
    aOut.CopyBytes(buffer + fieldStart, count);
    return KErrNone;
}

int32_t CATHandler::IsInRangeList(const char* aText, int32_t aValue, int32_t aListIndex) {
    if (!aText || !aText[0] || aListIndex < 0) return 0;
    iParseBuffer.CopyBytes(aText, int32_t(::strnlen(aText, KParseBufferSize - 1)));
    iParseBuffer.ZeroTerminate();
    const char* p = reinterpret_cast<const char*>(iParseBuffer.Ptr());
    // Finds the opening bracket of the wanted list. For "(0,1),(0-3)", value 2 and list index 1,
    // the search stops behind the second bracket; the item "0-3" gives first 0 and second 3, so
    // the answer is 1.
    for (int32_t open = 0; open <= aListIndex; ++open) {
        p = std::strchr(p, '(');
        if (!p) return 0;
        ++p;
    }
    const char* close = std::strchr(p, ')');
    // A list without its closing bracket runs to the end of the text.
    const char* listEnd = close ? close : p + std::strlen(p);
    while (p < listEnd) {
        const char* itemEnd = p;
        while (itemEnd < listEnd && *itemEnd != ',') ++itemEnd;
        char item[64];
        size_t n = size_t(itemEnd - p);
        if (n >= sizeof(item)) n = sizeof(item) - 1;
        std::memcpy(item, p, n);
        item[n] = 0;
        const char* after = item;
        bool digits = false;
        const int32_t first = LeadingNumber(item, after, digits);
        if (digits) {
            bool secondDigits = false;
            const char* secondEnd = after;
            // A range needs a digit right after the dash; otherwise the item counts as its first
            // number alone.
            if (*after == '-' && after[1] >= '0' && after[1] <= '9') {
                const int32_t second = LeadingNumber(after + 1, secondEnd, secondDigits);
                if (secondDigits && first <= aValue && aValue <= second) return 1;
            } else if (first == aValue) {
                return 1;
            }
        }
        p = itemEnd < listEnd ? itemEnd + 1 : listEnd;
    }
    return 0;
}

void CATHandler::AddInternationalPrefix(Tdes& aNumber, int32_t aTypeOfNumber) {
    // Bits 4 to 6 of the type octet hold the type of number, and 1 there means international: 145
    // (0x91) gets the '+', 129 (0x81) does not. A number that has its '+' or has no room left
    // stays unchanged.
    if (aNumber.Length() == 0 || (aTypeOfNumber & 0x70) != 0x10) return;
    if (aNumber.CharAt(0) == '+' || aNumber.Length() >= aNumber.MaxLength()) return;
    aNumber.InsertChar(0, '+');
}

// The result points into aLine, past the prefix, and is null when the line does not start with it;
// case is ignored.
const char* CATHandler::TextAfter(const char* aLine, const char* aPrefix) {
    const int32_t n = int32_t(std::strlen(aPrefix));
    return StartsWith(aLine, aPrefix, n) ? aLine + n : nullptr;
}

const char* CATHandler::SkipBlanks(const char* aText) {
    while (IsBlank(*aText)) ++aText;
    return aText;
}

int32_t CATHandler::FieldNumber(const Tdes& aField, int32_t aDefault) {
    // Works on a copy, so the blanks are trimmed without changing the caller's field.
    Tbuf<32> copy(aField);
    copy.Trim();
    if (copy.Length() == 0) return aDefault;
    const uint32_t first = copy.CharAt(0);
    if (!((first >= '0' && first <= '9') || first == '-' || first == '+')) return aDefault;
    return copy.ToInt();
}

// ---- character sets

int32_t CATHandler::GsmToLatin(uint32_t aSeptet, uint8_t& aOut, int32_t aEscaped) {
    // The return value is the escape state to pass in with the next septet: 1 after an escape, 0
    // once a character has come out. Values of 128 and up are not septets and give '*' with the
    // state unchanged.
    if (aSeptet >= 128) {
        aOut = '*';
        return aEscaped;
    }
    if (aSeptet == KGsmEscape && !aEscaped) {
        aOut = 0;
        return 1;
    }
    aOut = aEscaped ? GsmExtension(aSeptet) : KGsmDefault[aSeptet];
    return 0;
}

int32_t CATHandler::LatinToGsm(uint32_t aChar, int32_t& aOut, int32_t aExtensionPass) {
    // Characters beyond 8 bits come back unchanged for the caller to deal with.
    if (aChar >= 256) {
        aOut = int32_t(aChar);
        return 0;
    }
    if (aExtensionPass) {
        aOut = KLatin.iExtension[aChar];
        return 0;
    }
    aOut = KLatin.iDefault[aChar];
    // A result of 1 asks for a second call with aExtensionPass set: '[' gives 27 first, then 60.
    return aOut == KGsmEscape ? 1 : 0;
}

void CATHandler::GsmTextToLatin(Tdes& aText) {
    if (aText.IsWide()) return;  // one septet per byte: never two-byte text
    uint8_t* bytes = aText.Ptr();
    const int32_t length = aText.ByteLength();
    // Converts in place. Each septet yields at most one byte, so out cannot overtake i. An escape
    // at the very end produces nothing.
    int32_t out = 0;
    int32_t escaped = 0;
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = 0;
        const int32_t wasEscaped = escaped;
        escaped = GsmToLatin(bytes[i], c, escaped);
        if (escaped && !wasEscaped && c == 0) continue;  // the escape itself
        bytes[out++] = c;
        escaped = 0;
    }
    aText.SetLength(out);
}

void CATHandler::Ucs2HexToText(Tdes& aText) {
    // aText is both source and result, so the digits are copied before it is emptied. Two-byte
    // text counts as having no digits and leaves it empty.
    Tbuf<KParseBufferSize> hex;
    hex.Copy(aText);
    const uint8_t* p = hex.Ptr();
    const int32_t length = hex.IsWide() ? 0 : hex.ByteLength();
    aText.SetLength(0);
    aText.ToNarrow();
    int32_t produced = 0;
    // Four hex digits make one character: "00410042" becomes "AB". At most 40 characters are made;
    // a bad digit ends the text but keeps what came before, and an incomplete last group is
    // ignored.
    for (int32_t i = 0; i + 4 <= length && produced < 40; i += 4) {
        uint32_t code = 0;
        bool ok = true;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t d = HexDigit(char(p[i + k]));
            if (d < 0) {
                ok = false;
                break;
            }
            code = code << 4 | uint32_t(d);
        }
        if (!ok) break;
        aText.AppendChar(EncodeWideChar(code));
        ++produced;
    }
}

char* CATHandler::DecodeUcs2Number(char* aText) {
    if (!aText) return aText;
    const size_t length = std::strlen(aText);
    size_t out = 0;
    // Reads the last two digits of each group, where '0' to '9' are 30 to 39 and '+' is 2B:
    // "002B00310032" becomes "+12". Other groups are left out. Writing one character for every
    // four read lets the result overwrite its own source.
    for (size_t i = 0; i + 4 <= length; i += 4) {
        const char third = aText[i + 2];
        const char fourth = aText[i + 3];
        if (third == '3') aText[out++] = fourth;
        else if (third == '2' && (fourth == 'B' || fourth == 'b')) aText[out++] = '+';
    }
    aText[out] = 0;
    return aText;
}

} // namespace bluetooth_interface
