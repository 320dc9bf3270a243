/*
 * Shows one page, from the opener's text or a file, and lets the user scroll, follow links, search
 * and zoom. Start copies the opener's text; StartPage then loads, unpacks and parses the page,
 * gives the result to the layout object and has Prepare and Layout set up the buttons and areas.
 * The opener's record stays in use throughout: options come in through it and results go out. Keys
 * and taps mostly end in HandleCommand, which moves the layout and asks for a redraw. A tapped
 * link is resolved during drawing, so Draw is where it is followed.
 */
#include "screens/html/HtmlBrowserGadget.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/geometry/CoordinateText.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "screens/html/documents/BrowseFiles.h"
#include "screens/html/documents/DocBrowser.h"
#include "screens/html/images/ImageBrowser.h"
#include "screens/html/manual/ManualResults.h"
#include "ui/factory/GadgetFactory.h"

namespace {

constexpr int32_t KTextMapFind = 22, KTextNoMatches = 80,
                  KTextZoomIn = 334, KTextZoomOut = 335, KTextNoMemory = 2410, KTextErrReadFile = 116, KTextZoom = 3773,
                  KTextBadLink = 3774, KTextNoLink = 3775;
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KDirectoryCodePages = 5;
// 8,388,608 bytes; a file of exactly this size still loads, one byte more makes LoadText fail.
constexpr int32_t KMaxFileBytes = 8 * 1024 * 1024;


bool IsPictureName(const Tdes& aName) {
    return html::NameEndsWith(aName, ".jpg") || html::NameEndsWith(aName, ".jpeg") ||
           html::NameEndsWith(aName, ".gif") || html::NameEndsWith(aName, ".bmp");
}

// Position of aNeedle in aText ignoring letter case, or -1.
int32_t FindNoCase(const char* aText, int32_t aLength, const char* aNeedle, int32_t aFrom = 0) {
    const int32_t n = int32_t(std::strlen(aNeedle));
    // The bound keeps the comparison inside aLength, so the text needs no closing zero. Only A to
    // Z are folded; other bytes have to match exactly.
    for (int32_t i = aFrom; i + n <= aLength; ++i) {
        int32_t k = 0;
        while (k < n) {
            char a = aText[i + k], b = aNeedle[k];
            if (a >= 'A' && a <= 'Z') a = char(a + 32);
            if (b >= 'A' && b <= 'Z') b = char(b + 32);
            if (a != b) break;
            ++k;
        }
        if (k == n) return i;
    }
    return -1;
}

// Gives each screen class a plain function whose address can be registered.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

void AddHtmlScreenClasses() {
    AddScreenClass(CHtmlBrowserGadget::KGadgetNumber, &New<CHtmlBrowserGadget>);
    AddScreenClass(CBrowseManualMatches::KGadgetNumber, &New<CBrowseManualMatches>);
    AddImageScreenClasses();
    AddDocumentScreenClasses();
    AddFileListScreenClasses();
}

// The layout gets this screen as its host and comes back to it for fonts, images, colours and
// pictures through the methods below.
CHtmlBrowserGadget::CHtmlBrowserGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspots), iLayout(*this) {
    iClassName = "CHtmlBrowserGadget";
}

CHtmlBrowserGadget::~CHtmlBrowserGadget() {
    iParser.Free();
    FreePageText();
}

// ---- the layout host

const CSpriteFont* CHtmlBrowserGadget::LayoutFont(int32_t aNumber) { return GetFont(aNumber); }
const CSprite* CHtmlBrowserGadget::BuiltInImage(int32_t aGroup, int32_t aIndex) { return GetImage(aGroup, aIndex); }
int32_t CHtmlBrowserGadget::LayoutThemeColour(int32_t aNumber) { return GetThemeColour(aNumber); }
void CHtmlBrowserGadget::SetLayoutTextColours(int32_t aForeground, int32_t aBackground) {
    SetTextColours(aForeground, aBackground);
}
CSprite* CHtmlBrowserGadget::LoadPicture(const Tdes& aPath, TPoint* aSize) {
    // Cleared before anything can fail, so a missing file leaves the caller a zero size and not an
    // old one.
    if (aSize) *aSize = TPoint();
    if (!FileExists(aPath)) return nullptr;
    return LoadImageFile(aPath, TPoint(2048, 2048), iCanvas ? iCanvas->Palette() : nullptr, 16, aSize);
}

bool CHtmlBrowserGadget::FileExists(const Tdes& aPath) const {
    Tbuf<520> path(aPath);
    return path.Length() > 0 && PathExists(path) && !DirectoryExists(path);
}

// ---- starting

char* CHtmlBrowserGadget::MakeKeyValueTable(const char* aText, int32_t aLength, int32_t& aOutLength) {
    aOutLength = 0;
    // Null means there is nothing to rewrite: no text, no colon, or a page that already has a
    // table. The caller then keeps its original text. Otherwise the result is a new array the
    // caller must free with delete[].
    if (!aText || aLength <= 0 || !std::memchr(aText, ':', size_t(aLength)) || FindNoCase(aText, aLength, "<table") >= 0)
        return nullptr;
    // The extra 8192 bytes are room for the added tags. append cuts what does not fit, so a page
    // with very many rows loses its end and does not overrun; the one byte beyond the capacity is
    // for the closing zero.
    const int32_t capacity = aLength + 8192;
    char* out = new char[size_t(capacity) + 1];
    int32_t n = 0;
    auto append = [&](const char* aBytes, int32_t aCount) {
        const int32_t room = std::min(aCount, capacity - n);
        if (room > 0) std::memcpy(out + n, aBytes, size_t(room));
        n += std::max(0, room);
    };
    auto appendZ = [&](const char* aZ) { append(aZ, int32_t(std::strlen(aZ))); };
    bool open = false, rows = false, noted = false;
    for (int32_t at = 0; at < aLength;) {
        int32_t end = FindNoCase(aText, aLength, "<br>", at);
        const int32_t lineEnd = end < 0 ? aLength : end;
        // Skips the four characters of the break. In a text whose first break is at 3, the first
        // line is bytes 0 to 2 and the next one starts at 7.
        const int32_t next = end < 0 ? aLength : end + 4;
        const char* line = aText + at;
        const int32_t length = lineEnd - at;
        // Only the first colon of a line splits it: "Time: 10:30" becomes the cells "Time" and "
        // 10:30". An empty line has no colon and takes the other branch.
        const char* colon = static_cast<const char*>(std::memchr(line, ':', size_t(length)));
        if (colon) {
            appendZ(!rows ? "<table cellspacing=2 width=100%><td width=25%>" : "<tr><td>");
            rows = open = true;
            append(line, int32_t(colon - line));
            appendZ("<td>");
            append(colon + 1, int32_t(line + length - colon - 1));
        } else {
            // A line without a colon ends the running table. Clearing rows as well makes the next
            // pair open a new table, not add a row to a closed one.
            if (open) appendZ("</table>");
            open = false;
            rows = false;
            if (!noted) appendZ("<font color=blue>");
            noted = true;
            append(line, length);
            if (end >= 0) appendZ("<br>");
        }
        at = next;
    }
    if (open) appendZ("</table>");
    out[n] = 0;
    aOutLength = n;
    return out;
}

// On success the caller owns aText. UnpackPage and StartPage take aLength to include one closing
// zero byte: the picture and file branches add it here, while the opener's length is passed on as
// it was given.
bool CHtmlBrowserGadget::LoadText(uint8_t*& aText, int32_t& aLength) {
    aText = nullptr;
    aLength = 0;
    TParamsHtmlBrowserGadget& r = *iRecord;
    if (r.iText) {
        // The parser writes into what it parses: it gets a copy of the
        // browser's own copy of the opener's text, which a restart parses
        // again after the opener may have freed its text.
        const int32_t length = iPageText ? iPageTextLength : 0;
        aText = new uint8_t[size_t(length) + 3]();
        if (length) std::memcpy(aText, iPageText, size_t(length));
        aLength = length;
        return true;
    }
    const Tdes& file = r.iFile;
    if (html::NameEndsWith(file, ".htt")) {
        ShowFlashMessage("HTT not supported", KFlashShort);
        return false;
    }
    // The picture file is not read here; the page made for it holds a single image reference,
    // which the layout loads when it needs it.
    if (IsPictureName(file)) {
        Tbuf<512> page("<IMG SRC=\"");
        Tptr rest;
        // Drops the base folder from the path, as the reference is relative to it: with base
        // "A:\img\" (7 characters), "A:\img\cat.gif" leaves "cat.gif". The minimum keeps the start
        // inside a path shorter than the base.
        file.Mid(rest, std::min(r.iBaseFolder.Length(), file.Length()));
        page.Append(rest);
        page.AppendBytes("\">", 2);
        aLength = page.ByteLength() + 1;
        aText = new uint8_t[size_t(aLength) + 3]();
        std::memcpy(aText, page.Ptr(), size_t(page.ByteLength()));
        return true;
    }
    if (html::NameEndsWith(file, ".txt")) r.iPlainText = 1;
    RGameFile in;
    if (in.Open(file) != 0) return false;
    const int32_t size = in.Size();
    if (size < 0 || size > KMaxFileBytes) return false;
    aText = new uint8_t[size_t(size) + 3]();
    // A short read counts as a failure. The buffer is freed and set to null, so the caller has
    // nothing to release.
    if (size > 0 && in.Read(aText, size) != size) {
        delete[] aText;
        aText = nullptr;
        return false;
    }
    in.Close();
    aLength = size + 1;
    return true;
}

// Replaces a packed page by its unpacked text. On true the caller owns whatever aText then points
// to; on false the text is already freed and null.
bool CHtmlBrowserGadget::UnpackPage(uint8_t*& aText, int32_t& aLength) {
    const int32_t bytes = aLength - 1;  // without the terminating zero
    // Anything that does not carry these header bytes, or has no data after the 16 byte header, is
    // an ordinary page and passes through untouched.
    if (bytes <= 16 || aText[0] != 0 || aText[3] != 1 || aText[7] != 12) return true;
    const int32_t kind = aText[12];
    const int32_t packing = aText[13];
    // The size is a big-endian count of 16 byte units for kind 2 and 4 byte units otherwise: bytes
    // 1 and 0 make 256, so 4096 or 1024 bytes. The largest result, 65535 * 16, is far from
    // overflowing.
    const int32_t size = (aText[14] << 8 | aText[15]) * (kind == 2 ? 16 : 4);
    auto* unpacked = new (std::nothrow) uint8_t[size_t(size) + 4]();
    if (!unpacked) {
        delete[] aText;
        aText = nullptr;
        return false;
    }
    const int32_t failed = DecompressPackBlock(packing, aText + 16, bytes - 16, unpacked, size);
    delete[] aText;
    aText = unpacked;
    aLength = size + 1;
    if (failed) {
        // What came out before the damage is shown; the rest stays zero.
        int32_t end = 0;
        while (end < size && unpacked[end]) ++end;
        // Keeps the length in step with the text: everything up to the first zero byte, plus that
        // zero.
        aLength = end + 1;
    }
    return true;
}

// Keeps the pointer to the opener's record, not a copy, so the record must live as long as this
// screen uses it. Page text from an earlier start is released first.
void CHtmlBrowserGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsHtmlBrowserGadget*>(aParameters);
    FreePageText();
    if (iRecord && iRecord->iText) {
        // A negative length counts as empty. The extra zeroed byte below keeps the copy
        // terminated.
        const int32_t length = std::max(0, iRecord->iTextLength);
        iPageText = new (std::nothrow) uint8_t[size_t(length) + 1]();
        if (!iPageText) {
            FlashTextById(KTextNoMemory, KFlashShort);
            Close();
            return;
        }
        if (length) std::memcpy(iPageText, iRecord->iText, size_t(length));
        iPageTextLength = length;
    }
    StartPage();
}

// May be called repeatedly: the pointer is null afterwards, and deleting null does nothing.
void CHtmlBrowserGadget::FreePageText() {
    delete[] iPageText;
    iPageText = nullptr;
    iPageTextLength = 0;
}

// Runs for the first page, for a restart (command 114) and for each link to another page, so it
// must first clear what the previous page left behind.
void CHtmlBrowserGadget::StartPage() {
    if (!iRecord) {
        Close();
        return;
    }
    TParamsHtmlBrowserGadget& r = *iRecord;
    // A zoom of 0 to 9 in the record wins at each start. Otherwise the current zoom is kept, and
    // only a negative one is chosen by height: 240 gives 1, 272 gives 5, 400 gives 9.
    if (r.iZoom >= 0 && r.iZoom <= 9) iZoom = r.iZoom;
    else if (iZoom < 0) {
        const int32_t height = iCanvas ? iCanvas->Height() : 272;
        iZoom = height < 272 ? 1 : height < 400 ? 5 : 9;
    }
    iParser.Free();
    // The empty page keeps the layout off the blocks just freed, also when loading fails below.
    iLayout.SetPage(CHtmlLayout::TPage());
    // Assumes that the page fits and shows no scroll buttons; Draw corrects this once it finds
    // more content.
    iContentFits = 1;
    uint8_t* text = nullptr;
    int32_t length = 0;
    if (!LoadText(text, length) || !text) {
        // A file that cannot be read (or is larger than a page may be) says
        // so over the screen below.
        if (!r.iText && r.iFile.ByteLength() > 0) FlashTextById(KTextErrReadFile, KFlashShort);
        Close();
        return;
    }
    // A page packed as the one item of a resource pack is unpacked first.
    if (!UnpackPage(text, length)) {
        Close();
        return;
    }
    if (r.iKeyValueTable) {
        int32_t tableLength = 0;
        if (char* table = MakeKeyValueTable(reinterpret_cast<const char*>(text), length > 0 ? length - 1 : 0, tableLength)) {
            // The table replaces the loaded text, which has to be freed here; its length again
            // counts the closing zero.
            delete[] text;
            text = reinterpret_cast<uint8_t*>(table);
            length = tableLength + 1;
        }
    }
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KDirectoryCodePages, &folder);
    CCodePage* codePages = iEnvironment ? &iEnvironment->CodePages() : nullptr;
    const int32_t size = iParser.Parse(text, length, r.iPlainText, iCanvas ? iCanvas->Palette() : nullptr,
                                       r.iCharset, codePages, &folder);
    // The text goes right after parsing, whether or not it succeeded, so the parsed page must not
    // point into it.
    delete[] text;
    if (size < 0) {
        FlashTextById(KTextNoMemory, KFlashShort);
        Close();
        return;
    }
    CHtmlLayout::TPage page;
    page.iStart = iParser.Start();
    page.iEnd = iParser.End();
    page.iLastContent = iParser.LastContentBlock();
    page.iFirstAnchor = iParser.FirstAnchor();
    page.iBackground = iParser.ThemeBackground() ? GetThemeColour(71) : iParser.Background();
    page.iLinkColour = iParser.LinkColour();
    page.iTextColour = iParser.TextColour();
    iLayout.SetPage(page);
    iLayout.SetBaseFolder(r.iBaseFolder);
    iLayout.SetZoomLevel(iZoom);
    Prepare();
    // Comes after Prepare, which ends in Layout and so gives the layout its text area; finding the
    // anchor's place needs that.
    if (r.iAnchor.Length() > 0) ShowAnchor(r.iAnchor);
    if (TitleButtonKeyMode()) PressHotspot(KButton1);
}

// In this mode HandleCommand hands key codes to TitleButtonCommand, so the keys work the title
// buttons and not the page.
int32_t CHtmlBrowserGadget::TitleButtonKeyMode() const { return LockMode() == 1 ? 1 : 0; }

// A unit without a touch screen is driven by its keys alone: its links are
// chosen by keys.
int32_t CHtmlBrowserGadget::KeyNavigation() const { return IsTouchScreenMissing(); }

// Drops the parsed page together with the layout's view of it. Callers write their results to the
// record before this and return straight after it.
void CHtmlBrowserGadget::Close() {
    iParser.Free();
    FreePageText();
    iLayout.SetPage(CHtmlLayout::TPage());
    CTitledGadget::Close();
}

void CHtmlBrowserGadget::Prepare() {
    if (!iRecord) return;
    const TParamsHtmlBrowserGadget& r = *iRecord;
    SetTitleColourScheme(r.iTitleScheme);
    SetTitle(-1, r.iDoneTextId, 0);
    if (r.iTitleText) SetMessageText(r.iTitleText);  // the heading of the title band
    if (r.iTitleIcon) SetTitleIcon(r.iTitleIcon);
    // The first match wins. The first text belongs to KButton2 and the second to KButton3;
    // PointerUp chooses their commands from the same flags, so a new combination needs a change in
    // both places.
    if (r.iViewerButtons && r.iFindButton) SetExtraButtons(KTextMapFind, KTextZoom);
    else if (r.iViewerButtons) SetExtraButtons(KTextZoomOut, KTextZoomIn);
    else if (r.iCancelButton && r.iBackButton) SetExtraButtons(r.iBackTextId, r.iCancelTextId);
    else if (r.iCancelButton) SetExtraButtons(r.iCancelTextId, -1);
    else if (r.iBackButton) SetExtraButtons(r.iBackTextId, -1);
    else SetExtraButtons(-1, -1);
    iButtonLayout = r.iButtonLayout;
    if (KeyNavigation()) iLayout.SetLinkFocusMode(1);
    Layout();
}

// Runs again whenever the scroll buttons come or go or the zoom changes, so it rebuilds the areas
// from the canvas size and keeps nothing from the last run except the button layout and
// iContentFits.
void CHtmlBrowserGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    const TParamsHtmlBrowserGadget& r = *iRecord;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t model = CurrentModelId();
    const int32_t large = h >= 400 || (model >= 2001 && model <= 2003);
    TRect body(0, 0, w, h);
    if (r.iTitleText) LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KPageArea, body, KHotspotPresent);
    if (KeyNavigation()) iButtonLayout = 3;
    if (r.iAlwaysShowButtons) {
        // Pretending that the content does not fit brings the buttons up on short pages too;
        // layout 0 has no buttons, so it becomes 5.
        iContentFits = 0;
        if (iButtonLayout == 0) iButtonLayout = 5;
    }
    // The new layout may use fewer buttons than the old one, so all are removed first. This, like
    // DrawButtons, relies on KHome to KEnd being consecutive numbers.
    for (int32_t i = KHome; i <= KEnd; ++i) RemoveHotspot(i);
    TRect text = body;
    if (!iContentFits && iButtonLayout > 0) {
        // An eighth of the width, but at least 32 on canvases wider than 176: 480 gives 60, 240
        // gives 32 instead of 30, and 176 keeps 22.
        int32_t column = w / 8;
        if (w > 176) column = std::max(column, 32);
        const bool leftHanded = SettingsWord(KWordLeftHanded) != 0;
        TRect buttons = body;
        if (leftHanded) {
            buttons.right = body.left + column;
            text.left = buttons.right;
        } else {
            buttons.left = body.right - column;
            text.right = buttons.left;
        }
        // Indexed by iButtonLayout; the first number of a row is its count of buttons, the rest
        // are the buttons from top to bottom.
        static const int32_t KLayouts[6][7] = {
            {0},
            {6, KHome, KPageUp, KLineUp, KLineDown, KPageDown, KEnd},
            {4, KHome, KPageUp, KPageDown, KEnd},
            {2, KPageUp, KPageDown},
            {2, KLineUp, KLineDown},
            {5, KHome, KPageUp, KLineUp, KLineDown, KPageDown},
        };
        const int32_t* row = KLayouts[std::clamp(iButtonLayout, 0, 5)];
        const int32_t count = row[0];
        for (int32_t k = 0; k < count; ++k) {
            const int32_t index = row[k + 1];
            // Multiplying before dividing makes neighbouring cells share an edge and fill the full
            // height: 100 pixels for 6 buttons give edges at 0, 16, 33, 50, 66, 83 and 100.
            const TRect cell(buttons.left, buttons.top + buttons.Size().y * k / count, buttons.right,
                             buttons.top + buttons.Size().y * (k + 1) / count);
            const char* name = index == KPageUp ? "PAGE_UP" : index == KLineUp ? "UP" : index == KLineDown ? "DW"
                               : index == KPageDown ? "PAGE_DW" : index == KEnd ? "EN" : nullptr;
            const int32_t repeat = (index == KLineUp || index == KLineDown) ? KHotspotRepeatFast : 0;
            AddHotspot(index, cell, KHotspotPresent | KHotspotTouchable | repeat, name);
        }
    }
    text.top += 1;
    text.right -= 1;
    text.left += 1;
    // Wide text gets larger margins. A 480 wide body without buttons is 478 here and ends as 466;
    // a 240 wide one ends as 236.
    if (text.Size().x > 400) {
        text.left += 6;
        text.right -= 6;
    } else {
        text.left += 2;
    }
    // Present but not touchable: PointerUp tests this rectangle itself.
    AddHotspot(KTextArea, text, KHotspotPresent);
    iLayout.SetZoomLevel(iZoom);
    iLayout.SetArea(text, large);
    Invalidate();
    const int32_t pressed = PressedHotspot();
    // In title-button key mode one title button has to stay focused, so the first takes the focus
    // if none has it.
    if (TitleButtonKeyMode() && pressed != KButton1 && pressed != KButton2 && pressed != KButton3)
        PressHotspot(KButton1);
}

// ---- drawing

void CHtmlBrowserGadget::DrawButtons() {
    const int32_t frame = MakeColour(140, 140, 140);
    // Layouts 1 and 5 use words for the home, end and page buttons. The line buttons have no word
    // and get an arrow sprite even there.
    const bool labels = iButtonLayout == 1 || iButtonLayout == 5;
    const int32_t font = iCanvas->Width() >= 800 ? 6 : 1;
    for (int32_t index = KHome; index <= KEnd; ++index) {
        if (!IsHotspotPresent(index)) continue;
        TRect rect = GetHotspot(index).Rect();
        if (PressedHotspot() == index) iCanvas->FillRect(rect, frame, KFlatFill);
        iCanvas->DrawRect(rect, frame, 0);
        const char* label = index == KHome ? "Home" : index == KEnd ? "End" : index == KPageUp ? "PgUp"
                            : index == KPageDown ? "PgDn" : nullptr;
        if (labels && label) {
            DrawTextFitted(rect, Tptr(label), font, iParser.TextColour());
            continue;
        }
        const bool up = index == KHome || index == KPageUp || index == KLineUp;
        DrawSpriteCentred(rect, GetImage(496, up ? 99 : 19));
    }
}

void CHtmlBrowserGadget::Draw() {
    // Without a canvas, a record or a page there are no valid areas or colours to use, so the base
    // class draws alone.
    if (!iCanvas || !iRecord || !HasDocument()) {
        CTitledGadget::Draw();
        return;
    }
    const TRect pageArea = GetHotspot(KPageArea).Rect();
    if (iParser.ThemeBackground()) DrawThemedBox(pageArea, 5);
    else iCanvas->FillRect(pageArea, iParser.Background(), KFlatFill);
    DrawButtons();
    const TRect text = GetHotspot(KTextArea).Rect();
    SetTextColours(iParser.TextColour(), iParser.Background());
    int32_t more = 0;
    // The second pass is needed only after the focus has moved to another link. Two passes are the
    // limit, so a focused link that is still not seen cannot keep the loop going.
    for (int32_t pass = 0; pass < 2; ++pass) {
        iCanvas->SetClip(TRect(0, text.top, text.right, text.bottom));
        more = iLayout.DrawPage(iCanvas);
        iCanvas->ResetClip();
        // The focused link went off the page: the first link of the page
        // takes the focus.
        if (!iLayout.LinkFocusMode() || iLayout.FocusedSeen() || !iLayout.FirstLink()) break;
        iLayout.SetFocusedLink(iLayout.FirstLink());
        // Wipes the first pass, which was drawn with the old focus.
        iCanvas->FillRect(text, iParser.Background(), KFlatFill);
    }
    ResetTextStyle();
    // The title bar, the buttons and a flash message (a bad link, no match,
    // a missing file) over the page.
    CTitledGadget::Draw();
    if (const int32_t link = iLayout.ChosenLink()) {
        // Cleared before the link is followed, or the next draw would follow it again.
        iLayout.ClearChosenLink();
        // A copy, because following the link may free the page that holds the target. For the same
        // reason Draw returns right afterwards.
        Tbuf<260> target(iLayout.LinkTarget(link));
        FollowLink(target);
        return;
    }
    // Bit 0 of more reports content beyond the text area. Layout then makes room for the buttons
    // and asks for a redraw; testing iContentFits lets this happen once and not at each draw.
    if ((more & 1) && iContentFits && !iRecord->iAlwaysShowButtons) {
        iContentFits = 0;
        Layout();
    }
}

// ---- commands

int32_t CHtmlBrowserGadget::HandleCommand(int32_t aCode) {
    if (!iRecord) return CTitledGadget::HandleCommand(aCode);
    TParamsHtmlBrowserGadget& r = *iRecord;
    // HandleCommandDirect sets iDirectCommand to get past this line.
    if (TitleButtonKeyMode() && !iDirectCommand) return TitleButtonCommand(aCode);
    // At least 8, so that a page step still moves in a very low text area.
    const int32_t page = std::max(8, iLayout.Area().Size().y);
    switch (aCode) {
    case 11: iLayout.MoveToEnd(); break;
    case 12: iLayout.MoveToStart(); break;
    case 13:
        // The first press only switches link focus on. Later ones leave a tap far outside any page
        // as the sign for the focused link, and the next draw resolves it.
        if (!iLayout.LinkFocusMode()) iLayout.SetLinkFocusMode(1);
        else if (iLayout.FocusedLink()) iLayout.SetPendingTap(TPoint(-100000, -100000));
        else FlashTextById(KTextNoLink, KFlashShort);
        break;
    case 14:
        // Back (98) wins if there is a back button, then cancel (101); with neither button the key
        // opens the search (102).
        return HandleCommand(r.iCancelButton ? (r.iBackButton ? 98 : 101) : (r.iBackButton ? 98 : 102));
    case 15:
    case 27: Close(); return 1;
    case 20: iLayout.ScrollUp(8, 0); break;
    case 21: iLayout.ScrollDown(8, 0); break;
    case 22:
    case 23:
        // Here too the first press only turns the mode on. A zero from the layout means there is
        // no further link, and the focus stays where it is.
        if (!iLayout.LinkFocusMode()) iLayout.SetLinkFocusMode(1);
        else if (const int32_t link = aCode == 22 ? iLayout.PreviousLink() : iLayout.NextLink()) iLayout.SetFocusedLink(link);
        break;
    case 24: iLayout.ScrollUp(page, 1); break;
    case 25: iLayout.ScrollDown(page, 1); break;
    case 26:
    case 102: FindCommand(1); return 1;
    case 32: iLayout.SetLinkFocusMode(!iLayout.LinkFocusMode()); break;
    // Steps by two and wraps within 0 to 9, so odd levels stay odd: 43 goes from 7 to 9 and then
    // to 1, 45 goes from 1 to 9.
    case 43: SetZoom((iZoom + 2) % 10); return 1;
    case 45: SetZoom((iZoom + 8) % 10); return 1;
    case 61:
        // Goes round layouts 0 to 3. Setting iContentFits again lets the next draw decide afresh
        // whether buttons are needed.
        iButtonLayout = (iButtonLayout + 1) % 4;
        iContentFits = 1;
        Layout();
        break;
    // The flag tells the opener how the screen ended, so it is set before Close.
    case 98: r.iWentBack = 1; Close(); return 1;
    case 101: r.iCancelled = 1; Close(); return 1;
    case 110: FindCommand(3); return 1;
    case 114: StartPage(); return 1;
    default: return CTitledGadget::HandleCommand(aCode);
    }
    Invalidate();
    return 1;
}

int32_t CHtmlBrowserGadget::TitleButtonCommand(int32_t aCode) {
    switch (aCode) {
    case 13:
        switch (PressedHotspot()) {
        // Goes through HandleCommandDirect, since a plain HandleCommand would come straight back
        // to this method.
        case KButton1: return HandleCommandDirect(27);
        case KButton2: FindCommand(1); return 1;
        case KButton3: return HandleCommandDirect(43);
        default: return 1;
        }
    case 22:
    case 23: {
        // Without a focused title button 23 focuses the first and 22 the
        // second; else the focus moves to the next or previous present
        // button and stays at the ends.
        const int32_t buttons[3] = {KButton1, KButton2, KButton3};
        int32_t at = -1;
        for (int32_t k = 0; k < 3; ++k)
            if (PressedHotspot() == buttons[k]) at = k;
        int32_t to = at < 0 ? (aCode == 23 ? 0 : 1) : at;
        if (at >= 0) {
            // Skips absent buttons: with the second one missing, 23 moves from the first to the
            // third. If none is found, to still equals at and the focus stays.
            for (int32_t k = at + (aCode == 23 ? 1 : -1); k >= 0 && k < 3; k += aCode == 23 ? 1 : -1)
                if (IsHotspotPresent(buttons[k])) {
                    to = k;
                    break;
                }
        }
        if (IsHotspotPresent(buttons[to])) PressHotspot(buttons[to]);
        Invalidate();
        return 1;
    }
    default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CHtmlBrowserGadget::HandleCommandDirect(int32_t aCode) {
    // The command as outside the title-button key mode.
    iDirectCommand = 1;
    const int32_t handled = HandleCommand(aCode);
    // Written after the command has run, so Close must leave this object alive until the call
    // returns.
    iDirectCommand = 0;
    return handled;
}

int32_t CHtmlBrowserGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (!iRecord) return index;
    const TParamsHtmlBrowserGadget& r = *iRecord;
    switch (index) {
    case KButton1: HandleCommand(27); return index;
    case KButton2:
        if (r.iBackButton) HandleCommand(98);
        else if (r.iCancelButton) HandleCommand(101);
        else if (r.iFindButton) HandleCommand(102);
        else if (iZoom >= 2) HandleCommand(45);
        return index;
    case KButton3:
        if (r.iCancelButton) HandleCommand(101);
        else if (r.iFindButton || iZoom <= 7) HandleCommand(43);
        return index;
    case KHome: HandleCommand(12); return index;
    case KPageUp: HandleCommand(24); return index;
    case KLineUp: HandleCommand(20); return index;
    case KLineDown: HandleCommand(21); return index;
    case KPageDown: HandleCommand(25); return index;
    case KEnd: HandleCommand(11); return index;
    default: break;
    }
    // A tap in the text ends link focus and is only stored. The next draw compares it with the
    // links as it places them.
    if (GetHotspot(KTextArea).Rect().Contains(aPoint)) {
        iLayout.SetLinkFocusMode(0);
        iLayout.SetPendingTap(aPoint);
        Invalidate();
    }
    return index;
}

void CHtmlBrowserGadget::ChildResult(int32_t aCode) {
    if (aCode == KResultFind) {
        // A cancelled or empty entry leaves the last search text as it was.
        if (!iInput.iCancelled && iInput.iText.Length() > 0) {
            iSearchText.Copy(iInput.iText);
            // Continues behind the last hit if that hit was on the page as drawn; otherwise the
            // search starts at the top of the visible part.
            FindCommand(iLayout.HitBlock() >= 0 && iLayout.HitWasDrawn() ? 3 : 2);
        }
        if (TitleButtonKeyMode()) PressHotspot(KButton2);
        Invalidate();
        return;
    }
    if (aCode == KResultMap) {
        // A result from the map ends the whole chain of screens, not just this one.
        if (iMapBrowse.iResultSet && Controller()) Controller()->CloseAll();
        Invalidate();
        return;
    }
    CTitledGadget::ChildResult(aCode);
}

// ---- links, anchors, search, zoom

void CHtmlBrowserGadget::ShowAnchor(const Tdes& aName) {
    ClearFlashMessage();
    if (!iLayout.ShowAnchor(aName.Ptr(), aName.ByteLength())) FlashTextById(KTextBadLink, KFlashShort);
    Invalidate();
}

// Tries the forms of a target in a fixed order: a place in this page, a map position, then a file.
// Each earlier form returns, so only file targets reach the folder and existence check.
void CHtmlBrowserGadget::FollowLink(const Tdes& aTarget) {
    if (!iRecord) return;
    TParamsHtmlBrowserGadget& r = *iRecord;
    Tbuf<260> target(aTarget);
    // Searching just the first 7 bytes makes this a test for the prefix.
    if (target.ByteLength() >= 7 && FindNoCase(reinterpret_cast<const char*>(target.Ptr()), 7, "file://") == 0)
        target.Delete(0, 7);
    Tbuf<260> anchor;
    int32_t hash = -1;
    // Starts at 1, so a target that begins with the mark is left for the in-page case below.
    // "b.htm#top" gives hash 5, the file "b.htm" and the anchor "top".
    for (int32_t i = 1; i < target.ByteLength() && hash < 0; ++i)
        if (target.Ptr()[i] == '#') hash = i;
    if (hash > 0) {
        Tbuf<260> part;
        part.AppendBytes(target.Ptr(), hash);
        anchor.AppendBytes(target.Ptr() + hash + 1, target.ByteLength() - hash - 1);
        Tbuf<1100> joined(r.iBaseFolder);
        joined.Append(part);
        // The same file, compared byte for byte, needs only a jump to the anchor and no reload.
        if (r.iFile.Length() > 0 && joined.ByteLength() == r.iFile.ByteLength() &&
            !std::memcmp(joined.Ptr(), r.iFile.Ptr(), size_t(joined.ByteLength()))) {
            ShowAnchor(anchor);
            return;
        }
        target.Copy(part);
    }
    if (target.ByteLength() > 0 && target.Ptr()[0] == '#') {
        Tptr name;
        target.Mid(name, 1);
        ShowAnchor(Tbuf<260>(name));
        return;
    }
    if (target.ByteLength() >= 8 && FindNoCase(reinterpret_cast<const char*>(target.Ptr()), 7, "pelmar:") == 0) {
        // Latitude comes first, then longitude, with spaces and one colon allowed between them.
        // The point below is built the other way round, with longitude as x.
        const char* cursor = target.CStr() + 7;
        const int32_t latitude = ParseCoordinate(cursor);
        while (*cursor == ' ') ++cursor;
        if (*cursor == ':') ++cursor;
        while (*cursor == ' ') ++cursor;
        const int32_t longitude = ParseCoordinate(cursor);
        iMapBrowse.Reset();
        iMapBrowse.iCentre = TPoint(longitude, latitude);
        iMapBrowse.iScale = 6;
        iMapBrowse.iMode = 1;
        CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
        if (map && map->MapBounds().Contains(iMapBrowse.iCentre)) OpenGadget(KGadgetMapBrowse, &iMapBrowse, KResultMap);
        else ShowFlashMessage("Location off the current map", KFlashShort);
        return;
    }
    // A target that leaves the page's folder counts as a missing file.
    Tbuf<1100> path;
    if (!html::ResolveInFolder(r.iBaseFolder, target, path) || !FileExists(path)) {
        if (r.iReturnMissingLinks) {
            // The opener gets the target as the page wrote it, with prefix and anchor, not the
            // shortened copy.
            r.iLinkResult.Copy(aTarget);
            Close();
            return;
        }
        ShowFlashMessage(target.CStr(), KFlashShort);
        return;
    }
    if (IsPictureName(target)) {
        // A picture is shown by the image browser, on its own.
        iImages.Reset();
        iImages.iFileName.Copy(target);
        iImages.iRootFolder.Copy(r.iBaseFolder);
        iImages.iMessageTextId = TParamsImgBrowser::KTextImages;
        iImages.iButtonTextId = TParamsImgBrowser::KTextFinished;
        iImages.iSingleFile = 1;
        iImages.iSlideShow = 1;
        OpenGadget(TParamsImgBrowser::KGadgetNumber, &iImages, KResultImage);
        return;
    }
    // Another page or a text file: the browser starts again with it.
    int32_t cut = path.ByteLength();
    while (cut > 0 && path.Ptr()[cut - 1] != '\\' && path.Ptr()[cut - 1] != '/') --cut;
    // The folder keeps its last separator: "docs\a\b.htm" is cut at 7 into "docs\a\" and "b.htm".
    Tbuf<512> folder, name;
    folder.AppendBytes(path.Ptr(), cut);
    name.AppendBytes(path.Ptr() + cut, path.ByteLength() - cut);
    r.SetFile(folder, name, html::NameEndsWith(name, ".txt") ? 1 : 0);
    // Copied even when empty, so that the anchor of an earlier page is not looked up in the new
    // one.
    r.iAnchor.Copy(anchor);
    StartPage();
}

// Action 1 asks for the text and returns; the search itself follows from ChildResult. Action 2
// searches from the visible top, and 3 goes on from the last hit, doing nothing if there is none.
void CHtmlBrowserGadget::FindCommand(int32_t aAction) {
    if (aAction == 1) {
        iInput.Reset(1);
        iInput.iText.Copy(iSearchText);
        iInput.iMinLength = 1;
        OpenGadget(KGadgetInput, &iInput, KResultFind);
        return;
    }
    if (aAction == 3 && iLayout.HitBlock() < 0) return;
    FindFrom(iSearchText, aAction == 3);
}

int32_t CHtmlBrowserGadget::Find(const Tdes& aText) {
    return FindFrom(aText, iLayout.HitBlock() >= 0 && iLayout.HitWasDrawn());
}

int32_t CHtmlBrowserGadget::FindFrom(const Tdes& aText, bool aAfterHit) {
    iSearchText.Copy(aText);
    int32_t found = 0;
    if (aAfterHit && iLayout.HitBlock() >= 0) {
        found = iLayout.FindText(aText, iLayout.HitBlock(), iLayout.HitFirst());
    } else {
        found = iLayout.FindText(aText, iLayout.TopBlock(), iLayout.FirstVisibleItem());
    }
    // Nothing further on: the search wraps to the start of the page, with -1 standing before its
    // first item. So a text that occurs once is found again and not reported as missing.
    if (!found) found = iLayout.FindText(aText, 0, -1);
    // Moves back a third of the text height so that some lines above the hit can be seen.
    if (found) iLayout.ScrollUp(iLayout.Area().Size().y / 3, 0);
    else FlashTextById(KTextNoMatches, KFlashShort);
    Invalidate();
    return found;
}

void CHtmlBrowserGadget::SetZoom(int32_t aLevel) {
    const TPoint centre = iLayout.Area().Center();
    StartTransition(aLevel > iZoom ? 11 : 12, &centre);
    iLayout.ChangeZoom(aLevel);
    // Takes the level the layout settled on, which Layout then passes back to it.
    iZoom = iLayout.ZoomLevel();
    Layout();
    if (iRecord && !iRecord->iAlwaysShowButtons) {
        // Measures the top block at the new zoom. If it is lower than the text area, the page goes
        // to the start of that block and the buttons can go.
        iLayout.LayoutBlock(iLayout.TopBlock(), 0, 0);
        const int32_t fits = iLayout.BlockHeight() < iLayout.Area().Size().y ? 1 : 0;
        if (fits) iLayout.SetPosition(iLayout.TopBlock(), 0);
        // A change of the buttons alters the text width, so the areas are laid out a second time.
        if (fits != iContentFits) {
            iContentFits = fits;
            Layout();
        }
    }
    Invalidate();
}

void CHtmlBrowserGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                  const int32_t* aIndex) {
    CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
}
