/*
 * Fills a record with entries from a reply table or from the opener, filters them as the user
 * types, and writes the picked entry back into the same record. The opener calls Load or AddEntry
 * before the screen starts, and can afterwards call Lookup to trade the chosen text for another
 * cell of the same row. iFiltered maps rows on screen to entries of the record, so drawing and
 * picking go through it, and Filter has to run before the item count is set.
 */
#include "screens/destination/address/CountryList.h"

#include <algorithm>
#include <vector>

#include "foundation/text/Collation.h"
#include "graphics/canvas/Canvas.h"

namespace {

constexpr int32_t KColourChosenFill = 164;
constexpr int32_t KColourChosenFrame = 165;
// Folded codes of the marks that take no part in the comparison.
constexpr uint32_t KFirstMark = 170;
constexpr uint32_t KLastMark = 175;

// The text's characters folded (case and accents), the marks left out.
std::vector<uint32_t> Folded(const Tdes& aText) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t folded = CCollator::FoldChar(DecodeWideChar(aText.CharAt(i)));
        // Typed text and entries both pass through here, so a mark present on one side only does
        // not spoil a match.
        if (folded >= KFirstMark && folded <= KLastMark) continue;
        out.push_back(folded);
    }
    return out;
}

// The length test comes first because std::equal reads as many characters as the needle has. An
// empty needle is found at once, so typed text made only of marks keeps the whole list.
bool FoundAt(const std::vector<uint32_t>& aText, const std::vector<uint32_t>& aNeedle, size_t aPos) {
    if (aPos + aNeedle.size() > aText.size()) return false;
    return std::equal(aNeedle.begin(), aNeedle.end(), aText.begin() + long(aPos));
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------------

void TParamsBrowseCountryList::Reset() {
    iTitle = 217;
    iBackText = 9;
    iEmptyText = 80;
    iBrowserFlags = 6;
    for (Tptr& entry : iEntries) entry = Tptr();
    iCount = 0;
    iChosenRow = -1;
    iChosenText.SetLength(0);
}

int32_t TParamsBrowseCountryList::AddEntry(const Tdes& aText) {
    if (iCount >= KMaxEntries) return -1;
    // Only a view is stored: the text behind aText must live as long as the record is used.
    iEntries[iCount++].Set(aText);
    return 0;
}

int32_t TParamsBrowseCountryList::Load(int32_t aColumn, const MReplyTable& aReply) {
    Reset();
    if (aReply.FirstArgumentType() != MReplyTable::KArgumentTable || aReply.RowCount() < 1 || aColumn < 0 ||
        aReply.ColumnCount() <= aColumn) {
        Reset();
        return 0;
    }
    const int32_t rows = std::min(aReply.RowCount(), KMaxEntries);
    for (int32_t row = 0; row < rows; ++row) {
        // A missing cell still takes an entry, so entry n stays row n of the reply. The empty text
        // is static because the entry goes on viewing it after the loop.
        static const Tbuf<4> empty;
        const Tdes* cell = aReply.Cell(row, aColumn);
        AddEntry(cell ? *cell : static_cast<const Tdes&>(empty));
    }
    return 1;
}

void TParamsBrowseCountryList::Lookup(Tdes& aOut, int32_t aResultColumn, int32_t aKeyColumn,
                                      const MReplyTable& aReply) const {
    aOut.SetLength(0);
    if (aReply.FirstArgumentType() != MReplyTable::KArgumentTable) return;
    const int32_t columns = aReply.ColumnCount();
    if (aResultColumn < 0 || aKeyColumn < 0 || aResultColumn >= columns || aKeyColumn >= columns) return;
    const int32_t rows = std::min(aReply.RowCount(), KMaxEntries);
    for (int32_t row = 0; row < rows; ++row) {
        const Tdes* key = aReply.Cell(row, aKeyColumn);
        if (!key || CompareCodePoints(*key, iChosenText) != 0) continue;
        if (const Tdes* result = aReply.Cell(row, aResultColumn)) aOut.Copy(*result);
        // The first row with this key ends the search, even if its result cell is missing; aOut
        // then stays empty.
        return;
    }
}

// ---- the screen ----------------------------------------------------------------------------------

CBrowseCountryList::CBrowseCountryList(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseCountryList";
}

void CBrowseCountryList::Start(void* aParameters) {
    iRecord = static_cast<TParamsBrowseCountryList*>(aParameters);
    if (!iRecord) {
        CGenericBrowserGadget::Close();
        return;
    }
    Prepare();
}

void CBrowseCountryList::ShownPart(int32_t aEntry, Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iRecord || aEntry < 0 || aEntry >= iRecord->iCount) return;
    const Tdes& entry = iRecord->iEntries[aEntry];
    // For "NL|Nederland" the bar is at 2 and the copy starts at 3. Without a bar the position is
    // -1, so the copy starts at 0 and takes the whole entry.
    const int32_t bar = entry.LocateReverse('|');
    entry.CopyFrom(aOut, bar + 1);
}

void CBrowseCountryList::InitList() {
    if (!iRecord) return;
    SetFlags(uint32_t(iRecord->iBrowserFlags));
    iInputText.SetLength(0);
    SetTitleColourScheme(0);
    SetListCaption(iRecord->iTitle, -1, -1);
    SetDoneButtonText(iRecord->iBackText);
    Filter();
    SetItemCount(iFilteredCount, 0);
}

void CBrowseCountryList::Filter() {
    iFilteredCount = 0;
    if (!iRecord) return;
    // iCount is a public field, so it is capped again before it can index iFiltered.
    const int32_t count = std::min(iRecord->iCount, TParamsBrowseCountryList::KMaxEntries);
    if (iInputText.Length() == 0) {
        for (int32_t i = 0; i < count; ++i) iFiltered[iFilteredCount++] = i;
        return;
    }
    const std::vector<uint32_t> typed = Folded(iInputText);
    std::vector<std::vector<uint32_t>> shown(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Tbuf<256> part;
        ShownPart(i, part);
        shown[size_t(i)] = Folded(part);
    }
    // Those that begin with the text, then those that hold it later on.
    for (int32_t i = 0; i < count; ++i)
        if (FoundAt(shown[size_t(i)], typed, 0)) iFiltered[iFilteredCount++] = i;
    // Entries taken by the first pass are skipped, so none is listed twice and iFiltered cannot
    // overflow. Typing "land" gives "Landes" first, then "Finland" and "Ireland" in the record's
    // order.
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<uint32_t>& text = shown[size_t(i)];
        if (FoundAt(text, typed, 0)) continue;
        for (size_t pos = 1; pos + typed.size() <= text.size(); ++pos)
            if (FoundAt(text, typed, pos)) {
                iFiltered[iFilteredCount++] = i;
                break;
            }
    }
}

int32_t CBrowseCountryList::OnTextChanged() {
    Filter();
    SetItemCount(iFilteredCount, 0);
    return 1;
}

const char* CBrowseCountryList::GetItemText(int32_t aIndex) {
    iShown.SetLength(0);
    if (aIndex >= 0 && aIndex < iFilteredCount) {
        Tbuf<256> part;
        ShownPart(iFiltered[aIndex], part);
        iShown.Copy(part);
    }
    // The pointer leads into iShown and is good only until the next call.
    return iShown.PtrZ();
}

void CBrowseCountryList::SelectItem(int32_t aIndex) {
    if (!iRecord || aIndex < 0 || aIndex >= iFilteredCount) return;
    // The whole entry goes back, hidden prefix included, since Lookup compares it with the key
    // cells exactly.
    iRecord->iChosenText.Copy(iRecord->iEntries[iFiltered[aIndex]]);
    iRecord->iChosenRow = aIndex;
    Close();
}

void CBrowseCountryList::OnCancel() {
    // The empty text is what tells the opener that nothing was picked; iChosenRow keeps its value.
    if (iRecord) iRecord->iChosenText.SetLength(0);
    Close();
}

void CBrowseCountryList::DrawEmptyList(const TRect& aRect) {
    Tptr text(GetText(iRecord ? iRecord->iEmptyText : KTextNoMatches));
    DrawEmptyText(aRect, text);
}

void CBrowseCountryList::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    // The row chosen before stands out while the focus is elsewhere.
    if (iRecord && aIndex == iRecord->iChosenRow && !aFocused && iCanvas) {
        iCanvas->FillRect(aRect, GetThemeColour(KColourChosenFill), KFlatFill);
        iCanvas->DrawRect(aRect, GetThemeColour(KColourChosenFrame), 0);
    }
    // The base class draws the text last, as the fill would otherwise cover it.
    CGenericBrowserGadget::DrawItem(aRect, aIndex, aFontSize, aFocused);
}
