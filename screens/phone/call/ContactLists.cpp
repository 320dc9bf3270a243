/*
 * Shows phone-book entries and discovered Bluetooth devices in list browsers and hands the user's
 * choice back through the opener's parameter record. Start binds that record, or the screen's own
 * when none is passed; InitList then sets the row count, and drawing, text lookup and selection
 * all address rows by index into the phone book or the discovery object. For contacts, an index is
 * a position in the current filter result and changes meaning with each ApplyFilter, so the item
 * count is set again after every filtering. Choosing or cancelling fills the record before the
 * screen closes. The registration at the end ties these and the other call screens to their gadget
 * numbers.
 */
#include "screens/phone/call/ContactLists.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "phone/bluetooth/DeviceDiscovery.h"
#include "screens/phone/call/CallDisplay.h"
#include "screens/phone/call/IncomingCall.h"
#include "screens/phone/call/PhoneKeypad.h"
#include "ui/factory/GadgetFactory.h"

using bluetooth_interface::CPhoneBook;

namespace {

int32_t TextId(const char* aName) { return StringNumberOfName(aName); }

// Gives null when the environment, its phone side or the handler is absent, so callers need just
// one test.
bluetooth_interface::CPhoneHandler* PhoneOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->Phone() ? aEnvironment->Phone()->Phone() : nullptr;
}

// Copies at most aSize - 1 bytes and always terminates. A cut never splits a UTF-8 character: with
// a 32-byte buffer and a 40-byte text, n starts at 31 and steps back while the first dropped byte
// is a continuation byte. aSize must be at least 1, as zero would wrap round in the subtraction.
void CopyCut(char* aOut, size_t aSize, const char* aText) {
    size_t n = std::strlen(aText);
    if (n > aSize - 1) {
        n = aSize - 1;
        while (n > 0 && (uint8_t(aText[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(aOut, aText, n);
    aOut[n] = 0;
}

// The large icon needs both sides to reach 480: a 480 by 272 canvas still gets 24 pixels, an 800
// by 480 one gets 48.
int32_t IconSize(int32_t aWidth, int32_t aHeight) {
    if (aWidth <= 176) return 16;
    return aWidth >= 480 && aHeight >= 480 ? 48 : 24;
}

}  // namespace

// ------------------------------------------------------------ contacts

CBrowseContacts::CBrowseContacts(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseContacts";
}

void CBrowseContacts::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowseContacts*>(aParameters) : &iOwnParams;
    // A list kind outside 0 to 2 falls back to list 0, so the phone-book lookup never receives
    // another number.
    const int32_t kind = iParams->iListKind < 0 || iParams->iListKind > 2 ? 0 : iParams->iListKind;
    iBook = iEnvironment && iEnvironment->Phone() ? &iEnvironment->Phone()->Link().PhoneBook(kind) : nullptr;
    SetTitle(-1, -1, 0);
    Prepare();
}

// Ends the read that ApplyFilter began. iReading records whether one is open, so the book sees one
// EndRead for each open read, even if several paths call this in turn. Each ApplyFilter in this
// class must therefore be followed by setting iReading.
void CBrowseContacts::EndRead() {
    if (iBook && iReading) iBook->EndRead();
    iReading = 0;
}

// Without a phone book the list still opens, with no rows.
void CBrowseContacts::InitList() {
    int32_t count = 0;
    if (iBook) {
        count = iBook->ApplyFilter(Tptr(""));
        iReading = 1;
    }
    SetFlags(KBrowseList | KBrowseKeyboard);
    SetListCaption(iParams->iTitleTextId, -1, -1);
    SetTitleColourScheme(7);
    SetItemCount(count, 0);
    (void)SetSearchText("");
}

// Filters by the typed text and, while nothing matches, shortens that text by one character and
// tries again. If "An" has matches and "Anx" has none, the text goes back to "An" and the list
// shows the matches for that. Returns 0 only when there is no book.
int32_t CBrowseContacts::OnTextChanged() {
    if (!iBook) return 0;
    int32_t count = 0;
    for (;;) {
        // The previous read has to end before the next filter starts, on each pass of the loop as
        // well as on entry.
        EndRead();
        count = iBook->ApplyFilter(iInputText);
        iReading = 1;
        // Empty text ends the loop even with no matches; otherwise an empty book would keep it
        // running for ever.
        if (count > 0 || iInputText.ByteLength() == 0) break;
        // A letter that matches nothing is taken back.
        int32_t length = iInputText.ByteLength() - 1;
        while (length > 0 && (uint8_t(iInputText.Ptr()[length]) & 0xC0) == 0x80) --length;
        // The length was first stepped back over continuation bytes, so a two-byte letter such as
        // é goes as a whole and no broken UTF-8 stays in the input.
        iInputText.SetLength(length);
        FlashTextById(TextId("StrNoMatches"), 500);
    }
    SetItemCount(count, 0);
    return 1;
}

// An index of -1 tells the opener that nothing was chosen; the other record fields keep what they
// held.
void CBrowseContacts::OnCancel() {
    iParams->iChosenIndex = -1;
    EndRead();
    Close();
}

// Writes the record and closes only if the hands-free profile can be used now. Otherwise the list
// stays open with the record untouched, and the user can try again.
void CBrowseContacts::SelectItem(int32_t aIndex) {
    if (!iBook || aIndex < 0 || aIndex >= iBook->FilteredCount()) return;
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    // The phone object shows why a call cannot be made now.
    if (!phone || phone->CanUseProfile(bluetooth_interface::IBtPhone::KProfileHandsFree, 0xFFFFFFFFu, 1, nullptr) != 1)
        return;
    // This is a reference into the book, not a copy, so name and number are copied into the record
    // before EndRead gives up the read.
    const CPhoneBook::TEntry& entry = iBook->EntryAt(aIndex);
    iParams->iChosenIndex = aIndex;
    iParams->iChosenListKind = entry.iListKind;
    iParams->iNumberType = entry.iType;
    CopyCut(iParams->iName, sizeof iParams->iName, entry.iName);
    CopyCut(iParams->iNumber, sizeof iParams->iNumber, entry.iNumber);
    EndRead();
    Close();
}

// The returned pointer refers to iRow, which the next call overwrites. An entry without a name is
// listed by its number, and an index outside the filter result gives an empty text.
const char* CBrowseContacts::GetItemText(int32_t aIndex) {
    iRow.SetLength(0);
    if (iBook && aIndex >= 0 && aIndex < iBook->FilteredCount()) {
        const CPhoneBook::TEntry& entry = iBook->EntryAt(aIndex);
        iRow.CopyZ(entry.iName[0] ? entry.iName : entry.iNumber);
    }
    return iRow.PtrZ();
}

// Renews the filter before the base class draws, so that the row count and the indices passed to
// DrawItem agree with the re-indexed book. The book's flag is cleared afterwards; left set, it
// would cause a new filtering at every draw.
void CBrowseContacts::Draw() {
    if (iBook && iBook->IsReIndexNeeded()) {
        EndRead();
        SetItemCount(iBook->ApplyFilter(Tptr("")), 0);
        iReading = 1;
        iBook->SetReIndex(0);
    }
    CGenericBrowserGadget::Draw();
}

// Each number type has two neighbouring frames, and entry kind 3 takes the second: type 2 gives
// frame 5, or 6 for kind 3. Types not listed share frames 2 and 3.
int32_t CBrowseContacts::IconOf(int32_t aNumberType, int32_t aKind) {
    const int32_t third = aKind == 3 ? 1 : 0;
    switch (aNumberType) {
        case 2: return 5 + third;
        case 3: return 0 + third;
        case 4: return 7 + third;
        default: return 2 + third;
    }
}

// Draws the icon at the left, then the name, and the number at the right edge if it fits. The
// colour and the text style are set just for this row and reset before the icon is drawn.
void CBrowseContacts::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iCanvas || !iBook || aIndex < 0 || aIndex >= iBook->FilteredCount()) return;
    const CPhoneBook::TEntry& entry = iBook->EntryAt(aIndex);
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t icon = IconSize(w, h);
    TRect row = aRect;
    if (icon == 48) row.Move(2, 0);
    Tbuf<80> text;
    text.CopyZ(entry.iName[0] ? entry.iName : entry.iNumber);
    const bool hasName = entry.iName[0] != 0;
    TRect textRect(row.left + icon + 4, row.top + (w > 176 ? 2 : 0), row.right, row.bottom);
    if (hasName) {
        const int32_t numberFont = w <= 176 ? 0 : (w >= 480 && h >= 480 ? 5 : 2);
        CSpriteFont* nameFont = GetFont(aFontSize);
        CSpriteFont* font = GetFont(numberFont);
        const int32_t nameWidth = nameFont ? nameFont->TextWidth(entry.iName) : 0;
        const int32_t numberWidth = font ? font->TextWidth(entry.iNumber) : 0;
        // Width left beside icon and name. In a 300-pixel row with a 24-pixel icon and a 120-pixel
        // name it is 300 - 36 - 120 = 144, enough for a 90-pixel number, which needs 95. When it
        // is too small, a focused row joins name and number into one text, and an unfocused row
        // shows the name alone.
        const int32_t room = (row.right - row.left) - icon * 3 / 2 - nameWidth;
        if (aFocused && room < numberWidth + 5) {
            Tbuf<80> both;
            both.Format("%s - %s", entry.iName, entry.iNumber);
            text.Copy(both);
        } else if (room >= numberWidth + 5 && font) {
            TRect numberRect(row.right - room + 3, row.top, row.right - 2, row.bottom);
            if (numberFont == 2 && aFontSize == 7) numberRect.Move(0, 2);
            TTextExtent extent;
            iCanvas->DrawTextInRect(extent, KTextAlignRight | KTextMiddle, Tptr(entry.iNumber), numberRect, font);
        }
    }
    // With iFlag 0 this colours the unfocused rows that have no name; with iFlag 1, those that
    // have one.
    if (!aFocused && (hasName ? 0 : 1) != iParams->iFlag) SetTextColours(NearestColourIndex(0, 102, 0), 0);
    DrawItemText(textRect, text, aFontSize, 1, KTextMiddle);
    ResetTextStyle();
    // Centred on the row's height: a row from 100 to 130 with a 24-pixel icon gives 103 to 127.
    const TRect square(row.left, (row.top + row.bottom - icon) / 2, row.left + icon, (row.top + row.bottom + icon) / 2);
    DrawSpriteCentred(square, GetImage(498, IconOf(entry.iType, entry.iListKind)));
}

// ------------------------------------------------------------ found devices

CBrowsePhones::CBrowsePhones(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowsePhones";
}

void CBrowsePhones::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowsePhones*>(aParameters) : &iOwnParams;
    SetTitle(-1, -1, 0);
    Prepare();
}

// The tests run in order and the first search kind that holds decides the caption.
const char* CBrowsePhones::CaptionName(const bluetooth_interface::IDeviceDiscovery& aSearch) {
    if (aSearch.HeadsetSearch()) return "StrSelectHeadset";
    if (aSearch.PhoneSearch()) return "StrSelectHiFI";
    if (aSearch.ThirdSearch()) return "StrSelectDevice";
    if (aSearch.AllDevicesSearch()) return "StrSelectBTDevice";
    return "StrSelectPhone";
}

// The results are sorted before they are counted and shown, so a row index, including the one
// returned to the opener, is a position in the sorted results.
void CBrowsePhones::InitList() {
    bluetooth_interface::IDeviceDiscovery* search = iParams->iDiscovery;
    SetFlags(KBrowseList);
    SetListCaption(TextId(search ? CaptionName(*search) : "StrSelectPhone"), -1, -1);
    SetTitleColourScheme(search && search->PhoneSearch() ? 0 : 7);
    int32_t count = 0;
    if (search) {
        (void)search->SortResultsByName();
        count = search->ResultCount();
    }
    SetItemCount(count, 0);
    (void)SetSearchText("");
}

void CBrowsePhones::OnCancel() {
    iParams->iChosenIndex = -1;
    Close();
}

void CBrowsePhones::SelectItem(int32_t aIndex) {
    iParams->iChosenIndex = aIndex;
    Close();
}

const char* CBrowsePhones::GetItemText(int32_t aIndex) {
    iRow.SetLength(0);
    bluetooth_interface::IDeviceDiscovery* search = iParams->iDiscovery;
    if (search && aIndex >= 0 && aIndex < search->ResultCount()) {
        const char* name = search->Result(aIndex).iName;
        iRow.CopyZ(name[0] ? name : GetText(TextId("StrUnnamedPhone")));
    }
    return iRow.PtrZ();
}

// Both outputs are set for any class; class 3 and unlisted values take set 212, frame 0.
void CBrowsePhones::IconOf(int32_t aClass, int32_t& aSet, int32_t& aFrame) {
    switch (aClass) {
        case 1: aSet = 212, aFrame = 2; break;
        case 2: aSet = 212, aFrame = 1; break;
        case 4: aSet = 213, aFrame = 0; break;
        case 5: case 6: aSet = 213, aFrame = 1; break;
        case 7: aSet = 213, aFrame = 2; break;
        default: aSet = 212, aFrame = 0; break;
    }
}

void CBrowsePhones::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    bluetooth_interface::IDeviceDiscovery* search = iParams->iDiscovery;
    if (!iCanvas || !search || aIndex < 0 || aIndex >= search->ResultCount()) return;
    const bluetooth_interface::TPhoneDiscoveryRec& device = search->Result(aIndex);
    // These two searches show no icon; the device's address follows the name instead.
    const bool plain = search->HeadsetSearch() || search->PhoneSearch();
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t icon = plain ? 0 : (w <= 176 ? 16 : (w < 480 || h < 480) ? 24 : 48);
    Tptr name(GetItemText(aIndex));
    TRect textRect(aRect.left + 2 + icon + 2, aRect.top + (w > 176 ? 2 : 0), aRect.right, aRect.bottom);
    // An unselected row is white on dark blue: the row is filled first, so
    // that the light text is not drawn on the list's light ground.
    if (!aFocused) {
        const int32_t ground = NearestColourIndex(0, 0, 102);
        iCanvas->FillRect(aRect, ground, KFlatFill);
        SetTextColours(0, ground);
    }
    DrawItemText(textRect, name, aFontSize, 1, KTextMiddle);
    if (plain) {
        CSpriteFont* rowFont = GetFont(aFontSize);
        CSpriteFont* small = GetFont(0);
        const int32_t used = rowFont ? rowFont->TextWidth(name.PtrZ()) : 0;
        // The address starts 8 pixels after the name and is left out if fewer than 5 remain: in a
        // 200-pixel text area a 150-pixel name leaves 42, a 190-pixel one only 2.
        TRect address(textRect.left + used + 8, textRect.top, textRect.right, textRect.bottom);
        if (small && address.right - address.left >= 5) {
            Tbuf<80> text;
            text.Format("%s", device.iAddress);
            TTextExtent extent;
            iCanvas->DrawTextInRect(extent, KTextMiddle, text, address, small);
        }
        // Reset only now, because the address is to have the same row colours as the name.
        ResetTextStyle();
    } else {
        ResetTextStyle();
        int32_t set = 0, frame = 0;
        IconOf(device.iClass, set, frame);
        const TRect square(aRect.left + 2, (aRect.top + aRect.bottom - icon) / 2, aRect.left + 2 + icon,
                           (aRect.top + aRect.bottom + icon) / 2);
        DrawSpriteCentred(square, GetImage(set, frame));
    }
}

// ------------------------------------------------------------ the classes

namespace {
// Yields one plain function per class, so that a constructor can be registered as a function
// pointer.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }
}  // namespace

// The overlay factory is handed over as a function pointer too, so the code that creates the bar
// and the status box needs only their interfaces.
void AddPhoneCallScreenClasses() {
    AddScreenClass(CBrowseContacts::KGadgetNumber, &New<CBrowseContacts>);
    AddScreenClass(CBrowsePhones::KGadgetNumber, &New<CBrowsePhones>);
    AddScreenClass(CPhoneControl::KGadgetNumber, &New<CPhoneControl>);
    AddScreenClass(CMicrophonePreference::KGadgetNumber, &New<CMicrophonePreference>);
    AddScreenClass(CPhoneIncomingCallGadget::KGadgetNumber, &New<CPhoneIncomingCallGadget>);
    SetPhoneOverlayFactory(&NewPhoneOverlays);
    InstallPhoneScreensDriver();
}
