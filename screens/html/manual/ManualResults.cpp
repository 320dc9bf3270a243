/*
 * Lists the matches of a manual search and opens the chosen entry as an HTML page. The search runs
 * in short slices from Update, and the list stays empty until the results are sorted. Choosing a
 * row, or following a link that the page hands back, leads to ShowEntry, which builds the page in
 * a heap text kept until the page's result arrives. The reader belongs to the opener, which learns
 * from its iOutcome how the list was left.
 */
#include "screens/html/manual/ManualResults.h"

#include <algorithm>
#include <cstring>

#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "graphics/canvas/Canvas.h"
#include "screens/html/engine/HtmlParser.h"

namespace {

constexpr int32_t KFlashMs = 1500;
constexpr int32_t KPageRoom = 4096;

bool StartsNoCase(const uint8_t* aAt, int32_t aLength, const char* aText) {
    const int32_t n = int32_t(std::strlen(aText));
    // The text at aAt need not end in a zero byte, so its remaining length is tested first.
    if (aLength < n) return false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t a = aAt[i], b = uint8_t(aText[i]);
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Every aName in aText (found ignoring case) replaced by aValue.
void ReplaceAll(Tdes& aText, const char* aName, const Tdes& aValue) {
    const int32_t n = int32_t(std::strlen(aName));
    for (int32_t at = 0; at + n <= aText.ByteLength();) {
        if (!StartsNoCase(aText.Ptr() + at, aText.ByteLength() - at, aName)) {
            ++at;
            continue;
        }
        // Without room for the value the work stops, and the names not yet reached stay in the
        // text.
        if (aText.ByteLength() - n + aValue.ByteLength() > aText.MaxLength()) return;
        aText.Delete(at, n);
        aText.Insert(at, aValue);
        // Stepping over the inserted value keeps it from being searched, so a value that contained
        // the name could not make the loop run forever.
        at += aValue.ByteLength();
    }
}

}  // namespace

CBrowseManualMatches::CBrowseManualMatches(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseManualMatches";
}

CBrowseManualMatches::~CBrowseManualMatches() { FreePage(); }

void CBrowseManualMatches::FreePage() {
    if (iPageText) DeleteHeapDes(iPageText);
    iPageText = nullptr;
}

void CBrowseManualMatches::Start(void* aParameters) {
    // The reader is borrowed, not copied, and must outlive this gadget.
    iReader = static_cast<TManualReader*>(aParameters);
    Prepare();
}

void CBrowseManualMatches::InitList() {
    SetFlags(KBrowseList);
    SetTitleColourScheme(11);
    SetListCaption(KTextResults, -1, -1);
    SetExtraButtons(KTextBack, -1);
    iInputText.SetLength(0);
    // While the search runs the matches are neither complete nor sorted, so no rows are offered;
    // Update sets the count at the end.
    SetItemCount(iReader && !iReader->IsSearching() ? iReader->ResultCount() : 0, 0);
}

int32_t CBrowseManualMatches::OnTextChanged() {
    // Typing does not filter this list.
    iInputText.SetLength(0);
    return 0;
}

void CBrowseManualMatches::Update() {
    CGenericBrowserGadget::Update();
    if (!iReader || !iReader->IsSearching()) return;
    const int64_t start = Now();
    while (iReader->IsSearching()) {
        if (iReader->SearchStep() < 0) {
            SetItemCount(iReader->ResultCount(), FirstShown());
            Layout();
            return;
        }
        // The time is tested after a step, so each call scores at least one entry however slow it
        // is.
        if (Now() - start > KStepMs) return;
    }
}

// Copies the title and replaces each entity by the first table entry that matches. An "&" that
// starts no known entity is copied as it is, and a ";" after a match is swallowed.
void CBrowseManualMatches::DecodeEntities(const char* aTitle, Tdes& aOut) {
    aOut.SetLength(0);
    const auto* p = reinterpret_cast<const uint8_t*>(aTitle);
    const int32_t length = int32_t(std::strlen(aTitle));
    for (int32_t i = 0; i < length;) {
        if (p[i] != '&') {
            aOut.AppendBytes(p + i, 1);
            ++i;
            continue;
        }
        const int32_t left = length - i;
        bool matched = false;
        for (const char* e = CHtmlParser::HtmlEntityTable(); *e && !matched;) {
            // An entry is a digit with the name's length, the name with its "&", one byte that is
            // passed over and the replacement byte. A four-byte name thus makes an entry of 7
            // bytes. A zero byte ends the table.
            const int32_t n = *e - '0';
            const char* name = e + 1;
            if (n <= left && !std::memcmp(p + i, name, size_t(n))) {
                aOut.AppendBytes(name + n + 1, 1);
                i += n;
                matched = true;
            }
            e = name + n + 2;
        }
        for (const char* e = CHtmlParser::HtmlEntityTextTable(); *e && !matched;) {
            // Here two digits give the lengths of the name and of its replacement, which follow
            // one another directly.
            const int32_t n = e[0] - '0', m = e[1] - '0';
            const char* name = e + 2;
            if (n <= left && !std::memcmp(p + i, name, size_t(n))) {
                aOut.AppendBytes(name + n, m);
                i += n;
                matched = true;
            }
            e = name + n + m;
        }
        if (!matched) {
            aOut.AppendBytes(p + i, 1);
            ++i;
            continue;
        }
        if (i < length && p[i] == ';') ++i;
    }
}

// The text lives in iRow and holds only until the next call; an index out of range gives an empty
// text.
const char* CBrowseManualMatches::GetItemText(int32_t aIndex) {
    iRow.SetLength(0);
    if (iReader && aIndex >= 0 && aIndex < iReader->ResultCount())
        DecodeEntities(iReader->Result(aIndex).iEntry.Title(), iRow);
    return iRow.PtrZ();
}

void CBrowseManualMatches::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t) {
    TRect rect = aRect;
    rect.left += 2;
    rect.bottom += 2;
    Tptr text(GetItemText(aIndex));
    DrawItemText(rect, text, aFontSize >= 3 ? aFontSize - 2 : aFontSize, 1, KTextMiddle);
}

void CBrowseManualMatches::DrawEmptyList(const TRect& aRect) {
    const char* text = GetText(iReader && iReader->IsSearching() ? KTextSearching : KTextNoMatches);
    DrawEmptyText(aRect, Tptr(text ? text : ""));
}

void CBrowseManualMatches::SelectItem(int32_t aIndex) {
    if (!iReader || aIndex < 0 || aIndex >= iReader->ResultCount()) return;
    iReader->iOutcome = aIndex;
    ShowEntry(iReader->Result(aIndex).iEntry, Tptr());
}

void CBrowseManualMatches::OnCancel() {
    // The outcome is written before closing so that it is in place when the opener gets control
    // back.
    if (iReader) iReader->iOutcome = TManualReader::KOutcomeClosed;
    Close();
}

void CBrowseManualMatches::OnButton2() {
    if (iReader) iReader->iOutcome = TManualReader::KOutcomeNewSearch;
    Close();
}

// Builds the page from the title and the body, with the query words marked, and opens it as a
// child whose result comes to ChildResult.
void CBrowseManualMatches::ShowEntry(const TManualEntry& aEntry, const Tdes& aAnchor) {
    if (aEntry.IsNull()) return;
    FreePage();
    const int32_t title = int32_t(std::strlen(aEntry.Title())), body = int32_t(std::strlen(aEntry.Body()));
    // The extra room takes the 32 bytes of markup around the title, the product names and the
    // highlighting, which adds 23 bytes per word.
    iPageText = NewHeapDes(title + body + KPageRoom);
    if (!iPageText) {
        FlashTextById(KTextNoMemory, KFlashMs);
        return;
    }
    Tdes& page = *iPageText;
    auto append = [&page](const char* aText) { page.AppendBytes(aText, int32_t(std::strlen(aText))); };
    append("<B><FONT SIZE=+1>");
    append(aEntry.Title());
    append("</FONT></B><BR>");
    // A body is empty when its only content was a section hidden at loading. The search does not
    // list such entries, but a link can still lead to one.
    if (body > 0) {
        append(aEntry.Body());
    } else {
        append("<CENTER><FONT COLOR=RED>");
        append(GetText(KTextNotSupported) ? GetText(KTextNotSupported) : "");
        append("</FONT></CENTER>");
    }
    CPDDevice& device = CPDDevice::Instance();
    // The names go in before the highlighting: a query for "px" would otherwise put tags inside
    // the placeholders, which would then no longer be found.
    ReplaceAll(page, "&PXProductNameShort;", device.DeviceName());
    ReplaceAll(page, "&PXProductNameLong;", device.ProductName());
    if (iReader) iReader->HighlightWords(page, "<FONT COLOR=RED>", "</FONT>");
    page.PtrZ();
    iPage.SetText(page, 0);
    CFileManager::GetDirectoryPath(KManualFolder, &iPage.iBaseFolder);
    iPage.iViewerButtons = 1;
    iPage.iReturnMissingLinks = 1;
    iPage.iTitleScheme = 11;
    iPage.iButtonLayout = 3;
    iPage.iTitleText = nullptr;
    if (aAnchor.ByteLength() > 0) iPage.iAnchor.Copy(aAnchor);
    OpenGadget(TParamsHtmlBrowserGadget::KGadgetNumber, &iPage, KResultPage);
}

void CBrowseManualMatches::ChildResult(int32_t aCode) {
    if (aCode != KResultPage) {
        CGenericBrowserGadget::ChildResult(aCode);
        return;
    }
    FreePage();
    // The link is copied because iPage is used again for the next page; the name and the anchor
    // below point into this copy.
    Tbuf<128> link(iPage.iLinkResult);
    iPage.iLinkResult.SetLength(0);
    if (link.ByteLength() < 2 || !iReader) {
        Layout();
        return;
    }
    const uint8_t* p = link.Ptr();
    if (p[0] == '@') {
        // "@N": entry N of the file (counted in file order, as the manual's
        // own pages number them).
        int32_t number = 0, digits = 0;
        for (int32_t i = 1; i < link.ByteLength() && p[i] >= '0' && p[i] <= '9' && number < 100000; ++i, ++digits)
            number = number * 10 + (p[i] - '0');
        // Every byte after "@" must be a digit. "@12" gives 12 from 2 digits and is looked up,
        // while "@12x" falls through to the message. Numbers start at 0, and the loop's limit
        // keeps a long one from overflowing.
        if (digits > 0 && digits == link.ByteLength() - 1 && number < iReader->EntryCount()) {
            ShowEntry(iReader->EntryAt(number), Tptr());
            return;
        }
    } else {
        int32_t hash = 0;
        while (hash < link.ByteLength() && p[hash] != '#') ++hash;
        // "gps#setup" splits into the name "gps" and the anchor "setup"; without a "#" the whole
        // link is the name.
        Tptr name(p, hash);
        Tptr anchor;
        if (hash + 1 < link.ByteLength()) anchor = Tptr(p + hash + 1, link.ByteLength() - hash - 1);
        int32_t index = -1;
        const TManualEntry entry = iReader->FindEntry(name, index);
        if (!entry.IsNull()) {
            ShowEntry(entry, Tbuf<128>(anchor));
            return;
        }
    }
    // A link that leads to no entry is shown as a message, and the list comes back.
    ShowFlashMessage(link.PtrZ(), KFlashMs);
    Layout();
}
