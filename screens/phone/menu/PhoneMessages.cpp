#include "screens/phone/menu/PhoneMessages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/GameEnvironment.h"
#include "foundation/text/TextUtil.h"

namespace phone_menu {

namespace {

bool Same(const Tdes& aA, const Tdes& aB) {
    return aA.ByteLength() == aB.ByteLength() && std::memcmp(aA.Ptr(), aB.Ptr(), size_t(aA.ByteLength())) == 0;
}

bool StartsWith(const Tdes& aText, const char* aPrefix) {
    int32_t i = 0;
    for (; aPrefix[i]; ++i) {
        if (i >= aText.Length() || aText.CharAt(i) != uint32_t(uint8_t(aPrefix[i]))) return false;
    }
    return true;
}

// Storage index of the newest-first position, -1 outside the box.
int32_t Stored(const CMessageBox& aBox, int32_t aIndex) {
    return aIndex >= 0 && aIndex < aBox.Count() ? aBox.Count() - 1 - aIndex : -1;
}

// One coordinate: an optional "-", whole degrees, ".", five digits.
void AppendCoordinate(Tdes& aOut, int32_t aValue) {
    const int64_t magnitude = std::llabs(int64_t(aValue));
    Tbuf<32> part;
    part.Format("%s%d.%05d ", aValue < 0 ? "-" : "", int32_t(magnitude / 100000), int32_t(magnitude % 100000));
    aOut.Append(part);
}

// A coordinate read at aPos: degrees with up to five decimals, within
// aLimit degrees. Moves aPos past it.
bool ReadCoordinate(const Tdes& aText, int32_t& aPos, int32_t aLimit, int32_t& aOut) {
    const int32_t n = aText.Length();
    int32_t pos = aPos;
    bool negative = false;
    if (pos < n && (aText.CharAt(pos) == '-' || aText.CharAt(pos) == '+')) negative = aText.CharAt(pos++) == '-';
    int64_t whole = 0;
    int32_t digits = 0;
    while (pos < n && aText.CharAt(pos) >= '0' && aText.CharAt(pos) <= '9' && digits < 4) {
        whole = whole * 10 + (aText.CharAt(pos++) - '0');
        ++digits;
    }
    if (digits == 0) return false;
    int64_t fraction = 0;
    int32_t decimals = 0;
    if (pos < n && aText.CharAt(pos) == '.') {
        ++pos;
        while (pos < n && aText.CharAt(pos) >= '0' && aText.CharAt(pos) <= '9') {
            if (decimals < 5) {
                fraction = fraction * 10 + (aText.CharAt(pos) - '0');
                ++decimals;
            }
            ++pos;
        }
    }
    for (; decimals < 5; ++decimals) fraction *= 10;
    const int64_t value = whole * 100000 + fraction;
    if (value > int64_t(aLimit) * 100000) return false;
    aOut = int32_t(negative ? -value : value);
    aPos = pos;
    return true;
}

}  // namespace

void TPhoneMessage::Reset() {
    iName.SetLength(0);
    iNumber.SetLength(0);
    iText.SetLength(0);
    iTime.SetLength(0);
    iState = KStateUnread;
    iPhoneKey = 0;
    iOrder = -1;
    iKind = KKindPlain;
}

int32_t MessageKind(const Tdes& aText) {
    if (StartsWith(aText, KPositionPrefix)) return KKindPosition;
    if (StartsWith(aText, KBrowserEntryPrefix)) return KKindBrowserEntry;
    return KKindPlain;
}

int32_t MessageCount(const CMessageBox& aBox) { return aBox.Count(); }

int32_t CopyMessage(const CMessageBox& aBox, int32_t aIndex, TPhoneMessage& aOut) {
    const int32_t stored = Stored(aBox, aIndex);
    aOut.Reset();
    if (stored < 0) return 0;
    const CMessageBox::TMessage& message = aBox.At(stored);
    aOut.iName.Copy(message.iName);
    aOut.iNumber.Copy(message.iSender);
    aOut.iText.Copy(message.iText);
    aOut.iTime.Copy(message.iTime);
    aOut.iState = message.iState;
    aOut.iPhoneKey = message.iPhoneKey;
    aOut.iOrder = aIndex;
    aOut.iKind = MessageKind(aOut.iText);
    // A record without name and number still names someone.
    if (aOut.iName.Length() == 0 && aOut.iNumber.Length() == 0) aOut.iName.Copy(Tptr("???"));
    return 1;
}

void SetMessageState(CMessageBox& aBox, int32_t aIndex, int32_t aState) {
    const int32_t stored = Stored(aBox, aIndex);
    if (stored < 0 || (aState != KStateRead && aState != KStateUnread)) return;
    const int32_t state = aBox.At(stored).iState;
    if (state != KStateRead && state != KStateUnread) return;
    if (aState == KStateRead) {
        aBox.MarkRead(stored);
    } else {
        // The box offers no way back to unread; the record is its own.
        const_cast<CMessageBox::TMessage&>(aBox.At(stored)).iState = KStateUnread;
    }
}

int32_t FindUnread(const CMessageBox& aBox, int32_t aPreferPosition) {
    int32_t first = -1;
    for (int32_t i = 0; i < aBox.Count(); ++i) {
        const CMessageBox::TMessage& message = aBox.At(Stored(aBox, i));
        if (message.iState != KStateUnread) continue;
        if (first < 0) first = i;
        if (!aPreferPosition) break;
        if (MessageKind(message.iText) == KKindPosition) return i;
    }
    return first < 0 ? 0 : first;
}

int32_t FirstUnreadKind(const CMessageBox& aBox) {
    for (int32_t i = 0; i < aBox.Count(); ++i) {
        const CMessageBox::TMessage& message = aBox.At(Stored(aBox, i));
        if (message.iState == KStateUnread) return MessageKind(message.iText);
    }
    return 0;
}

int32_t RemoveMessage(CMessageBox& aBox, const TPhoneMessage& aMessage) {
    for (int32_t i = 0; i < aBox.Count(); ++i) {
        TPhoneMessage record;
        CopyMessage(aBox, i, record);
        if (Same(record.iName, aMessage.iName) && Same(record.iNumber, aMessage.iNumber) &&
            Same(record.iText, aMessage.iText) && Same(record.iTime, aMessage.iTime)) {
            aBox.Remove(Stored(aBox, i));
            return 1;
        }
    }
    return 0;
}

void RemoveByState(CMessageBox& aBox, int32_t aState) {
    for (int32_t i = aBox.Count(); i-- > 0;) {
        if (aBox.At(i).iState == aState) aBox.Remove(i);
    }
}

int32_t AddMessage(CMessageBox& aBox, int32_t aPhoneKey, int32_t aState, const Tdes& aName, const Tdes& aNumber,
                   const Tdes& aText, const Tdes& aTime) {
    return aBox.AddMessage(aPhoneKey, aState, aNumber, aName, aText, aTime);
}

uint32_t BoxStamp(const CMessageBox& aBox) {
    uint32_t stamp = uint32_t(aBox.Count()) * 2654435761u;
    for (int32_t i = 0; i < aBox.Count(); ++i) {
        const CMessageBox::TMessage& message = aBox.At(i);
        stamp = (stamp ^ uint32_t(reinterpret_cast<uintptr_t>(&message) >> 4)) * 16777619u;
        stamp = (stamp ^ uint32_t(message.iState)) * 16777619u;
    }
    return stamp;
}

// ---- position messages

int32_t FormatPositionMessage(const TLocation& aLocation, const Tdes& aUserText, Tdes& aOut) {
    constexpr int32_t KLimit = KMaxMessageText + 1;  // the result stays below this many bytes
    Tbuf<1024> text;
    text.Copy(Tptr(KPositionPrefix));
    AppendCoordinate(text, aLocation.iPoint.y);
    AppendCoordinate(text, aLocation.iPoint.x);
    Tbuf<1024> title;
    if (aLocation.iTitle.Length() > 0) {
        title.Copy(Tptr("("));
        title.Append(aLocation.iTitle);
        title.Append(Tptr(")"));
    }
    const bool wide = aUserText.IsWide();
    if (wide) {
        text.ToWide();
        if (title.Length() > 0) title.ToWide();
    }
    if (aUserText.Length() > 0) {
        Tbuf<1024> user;
        user.Copy(Tptr(" "));
        if (wide) user.ToWide();
        user.Append(aUserText);
        if (aUserText.CharAt(aUserText.Length() - 1) != ' ') user.AppendChar(' ');
        // The two marker bytes of two-byte text count once.
        if (text.ByteLength() + user.ByteLength() - (wide ? 2 : 0) < KLimit) text.Append(user);
    }
    if (title.Length() > 0 && text.ByteLength() + title.ByteLength() - (wide ? 2 : 0) < KLimit) text.Append(title);
    aOut.Copy(text);
    return aOut.Length();
}

int32_t PositionMessageLength(const TLocation& aLocation) {
    Tbuf<64> position;
    position.Copy(Tptr(KPositionPrefix));
    AppendCoordinate(position, aLocation.iPoint.y);
    AppendCoordinate(position, aLocation.iPoint.x);
    return position.Length() + aLocation.iTitle.Length() + 3;
}

bool ParsePositionText(const Tdes& aText, TPoint& aPoint, Tdes& aTitle, Tdes& aRemaining) {
    aTitle.SetLength(0);
    aRemaining.SetLength(0);
    if (!StartsWith(aText, KPositionPrefix)) return false;
    int32_t pos = 11;
    int32_t latitude = 0, longitude = 0;
    if (!ReadCoordinate(aText, pos, 90, latitude)) return false;
    if (pos >= aText.Length() || aText.CharAt(pos) != ' ') return false;
    while (pos < aText.Length() && aText.CharAt(pos) == ' ') ++pos;
    if (!ReadCoordinate(aText, pos, 180, longitude)) return false;
    if (pos < aText.Length() && aText.CharAt(pos) != ' ') return false;
    aPoint = TPoint(longitude, latitude);
    aText.CopyFrom(aRemaining, pos);
    aRemaining.Trim();
    // The title: up to the first bar or control character.
    int32_t end = 0;
    while (end < aRemaining.Length() && aRemaining.CharAt(end) != '|' && aRemaining.CharAt(end) >= 0x20) ++end;
    aRemaining.CopyMid(aTitle, 0, end);
    aTitle.Trim();
    return true;
}

bool ParsePositionMessage(CGameEnvironment* aEnvironment, TLocation& aOut, Tdes& aRemaining, const Tdes& aText) {
    TPoint point;
    Tbuf<512> title;
    aOut.Reset();
    if (!ParsePositionText(aText, point, title, aRemaining)) return false;
    if (!aEnvironment || !aEnvironment->HasMap()) return false;
    // The nearest road point, then a wider search.
    if (!aEnvironment->ResolveLocation(aOut, point, 1, 0, &title, -1, 1000) &&
        !aEnvironment->ResolveLocation(aOut, point, 1, 0, &title, -1, 10000)) {
        aOut.Reset();
        return false;
    }
    aOut.iEntered = point;
    if (title.Length() > 0) aOut.SetTitle(title);
    return aOut.iKind != ELocationEmpty;
}

bool ParseBrowserEntry(const Tdes& aText, Tdes& aTitle, Tdes& aAddress) {
    aTitle.SetLength(0);
    aAddress.SetLength(0);
    if (!StartsWith(aText, KBrowserEntryPrefix)) return false;
    Tbuf<1024> rest;
    aText.CopyFrom(rest, 20);
    const int32_t colon = rest.Locate(':');
    if (colon <= 0 || colon + 1 >= rest.Length()) return false;
    rest.CopyMid(aTitle, 0, colon);
    rest.CopyFrom(aAddress, colon + 1);
    return aTitle.Length() > 0 && aAddress.Length() > 0;
}

// ---- the composer's limit

int32_t MaxMessageLength(const Tdes& aText, int32_t aKeyboardAllowsFull) {
    if (!aKeyboardAllowsFull) return 70;
    return aText.Length() == 0 || aText.IsLatin1Only() ? 128 : 70;
}

void CutToSeptets(Tdes& aText, int32_t aLimit) {
    while (aText.Length() > 0 && Gsm7SeptetCount(aText) > aLimit) aText.SetLength(aText.Length() - 1);
}

void MakeDrawable(const Tdes& aIn, Tdes& aOut, int32_t aMaxChars) {
    aOut.Copy(aIn);
    if (aOut.Length() > aMaxChars) aOut.SetLength(aMaxChars);
    for (int32_t i = 0; i < aOut.Length(); ++i) {
        const uint32_t c = aOut.CharAt(i);
        if (c < 0x20 || c == 0x7F || c == '|') aOut.SetCharAt(i, ' ');
    }
}

}  // namespace phone_menu
