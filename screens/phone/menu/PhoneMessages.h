// The text messages as the phone screens see them: one record of the inbox
// or the outbox in newest-first order, the records the message screens are
// opened with, the position-message text (built for sending and read back
// from a received message) and the message length limit of the composer.
//
// The boxes themselves are the environment's (oldest first, newest last);
// the operations here index them newest first, as the lists show them.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"
#include "services/messages/MessageBox.h"
#include "ui/generic/QueryDialog.h"

class CGameEnvironment;

namespace phone_menu {

// Message states and kinds.
enum : int32_t { KStateRead = 0, KStateUnread = 1, KStateSent = 2, KStateFailed = 3 };
enum : int32_t { KKindPlain = 1, KKindPosition = 2, KKindBrowserEntry = 3 };
constexpr int32_t KMaxMessageText = 480;  // characters of a message (the buffer holds one more)
constexpr const char* KPositionPrefix = "PXPosition:";
constexpr const char* KBrowserEntryPrefix = "PXMicrobrowserEntry:";

// One message: what the boxes hold, with its place in the box and its kind.
struct TPhoneMessage {
    Tbuf<96> iName;     // 40 characters, either form
    Tbuf<48> iNumber;   // 20 characters
    Tbuf<1024> iText;   // 480 characters
    Tbuf<112> iTime;    // 51 characters
    int32_t iState = KStateUnread;
    int32_t iPhoneKey = 0;
    int32_t iOrder = -1;  // newest-first position in its box
    int32_t iKind = KKindPlain;

    void Reset();
};

// The message list's record (gadget 90).
struct TParamsBrowseMessages {
    int32_t iBox = 0;  // 0 inbox, 1 outbox
    int32_t iBrowseMode = 0;
    int32_t iChosenIndex = -1;
    TPhoneMessage iChosen;
};

// The canned-text list's record (gadget 109).
struct TParamsCannedTexts {
    int32_t iBrowseMode = 0;
    int32_t iGroup = 0;
    int32_t iChosenIndex = -1;
};

// The message screen's view (gadget 92).
struct TMessageView {
    TPhoneMessage iMessage;
    int32_t iIncoming = 1;
    int32_t iMayAct = 1;
    int32_t iAction = -1;  // -1 closed without a decision, 0 done, 1 act on it

    void Reset() {
        iMessage.Reset();
        iIncoming = 1;
        iMayAct = 1;
        iAction = -1;
    }
};

// The sending screen's record (gadget 103): the question, then the message.
class TSMSParamsQueryGadget : public TParamsQueryGadget {
public:
    using TRecordBase = TParamsQueryGadget;
    Tbuf<96> iName;
    Tbuf<48> iNumber;
    Tbuf<1024> iText;
};

// The kind of a message text by its start.
int32_t MessageKind(const Tdes& aText);

// ---- the boxes, newest first
int32_t MessageCount(const CMessageBox& aBox);
// Copies the record at aIndex (newest first): 0 when there is none.
int32_t CopyMessage(const CMessageBox& aBox, int32_t aIndex, TPhoneMessage& aOut);
// Read (0) or unread (1); other states are left alone.
void SetMessageState(CMessageBox& aBox, int32_t aIndex, int32_t aState);
// The first unread record newest first; with aPreferPosition the first
// unread position message when there is one; 0 when none is unread.
int32_t FindUnread(const CMessageBox& aBox, int32_t aPreferPosition);
// The kind of the first unread record, 0 when none.
int32_t FirstUnreadKind(const CMessageBox& aBox);
// Removes the first record equal in name, number, text and time: whether one was.
int32_t RemoveMessage(CMessageBox& aBox, const TPhoneMessage& aMessage);
// 0 the read records, 1 the unread ones, 2 and 3 the records of that state.
void RemoveByState(CMessageBox& aBox, int32_t aState);
// Stores a message (number, name, text, time) as the boxes keep them.
int32_t AddMessage(CMessageBox& aBox, int32_t aPhoneKey, int32_t aState, const Tdes& aName, const Tdes& aNumber,
                   const Tdes& aText, const Tdes& aTime);
// A value that changes whenever a record is added, removed or changes state.
uint32_t BoxStamp(const CMessageBox& aBox);

// ---- position messages
// "PXPosition:<lat> <lon> ", a blank and the user's text (and a blank unless
// it ends with one), "(title)"; the user text and the title only while the
// result stays within 480 bytes. Two-byte user text makes the whole text
// two-byte. Returns the length in characters.
int32_t FormatPositionMessage(const TLocation& aLocation, const Tdes& aUserText, Tdes& aOut);
// The room the position part takes: the position text, plus the title and 3.
int32_t PositionMessageLength(const TLocation& aLocation);
// Reads the position part of a text: the point (x longitude, y latitude, in
// 1/100,000 degree), the title (the text after the position up to the first
// "|" or control character, trimmed) and the text after the position.
// False for a text that is no well-formed position message.
bool ParsePositionText(const Tdes& aText, TPoint& aPoint, Tdes& aTitle, Tdes& aRemaining);
// The position resolved to the map (the nearest road point, then a wider
// search): false when the text is malformed or the point lies off the map.
bool ParsePositionMessage(CGameEnvironment* aEnvironment, TLocation& aOut, Tdes& aRemaining, const Tdes& aText);
// "PXMicrobrowserEntry:<title>:<address>": false for anything else.
bool ParseBrowserEntry(const Tdes& aText, Tdes& aTitle, Tdes& aAddress);

// ---- the composer's limit
// 128 for an empty or an all-Latin-1 text when the keyboard allows full
// messages, else 70.
int32_t MaxMessageLength(const Tdes& aText, int32_t aKeyboardAllowsFull);
// Cuts the text from its end until its GSM 7-bit length is within aLimit.
void CutToSeptets(Tdes& aText, int32_t aLimit);

// A text as it may be drawn: control characters (and the bar, which ends a
// line in the text layout) become blanks, at most aMaxChars characters.
void MakeDrawable(const Tdes& aIn, Tdes& aOut, int32_t aMaxChars);

}  // namespace phone_menu
