/*
 * Builds a sorted list of file paths from one directory kind and hands the chosen one back through
 * the opener's record. ScanFiles is the centre: it frees the old list, filters what the scanner
 * finds by type and by the typed text, and stores a heap copy of each path. InitList and
 * OnTextChanged call it and then pass the new count to the browser. SelectItem and OnCancel both
 * write the result first, then free the list and close.
 */
#include "screens/html/documents/BrowseFiles.h"

#include <algorithm>

#include "device/files/FileManager.h"
#include "foundation/files/FileScanner.h"
#include "graphics/canvas/Canvas.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/BrowserFlags.h"

namespace {

constexpr int32_t KFlashMs = 1500;
constexpr int32_t KThemeMarkedRow = 164, KThemeMarkedText = 165;
constexpr int32_t KSmallScreen = 176;

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

// Changes only the letters a to z; bytes from 128 up stay as they are, so accented letters are
// still compared with their case.
uint8_t Upper(uint8_t aChar) { return aChar >= 'a' && aChar <= 'z' ? uint8_t(aChar - 32) : aChar; }

// Compares two paths without regard to case and takes "/" and "\" as the same, so the current file
// is found however its path was written.
bool SamePath(const Tdes& aA, const Tdes& aB) {
    if (aA.ByteLength() != aB.ByteLength()) return false;
    for (int32_t i = 0; i < aA.ByteLength(); ++i) {
        uint8_t a = Upper(aA.Ptr()[i]), b = Upper(aB.Ptr()[i]);
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (a != b) return false;
    }
    return true;
}

// A strict order, as std::sort requires: equal texts give false both ways, and of two with the
// same start the shorter comes first, "map" before "map1".
bool LessNoCase(const Tdes* aA, const Tdes* aB) {
    const int32_t n = std::min(aA->ByteLength(), aB->ByteLength());
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t a = Upper(aA->Ptr()[i]), b = Upper(aB->Ptr()[i]);
        if (a != b) return a < b;
    }
    return aA->ByteLength() < aB->ByteLength();
}

// The name of a path without its folder, and without its extension when
// aWithoutExtension.
Tptr NameOf(const Tdes& aPath, bool aWithoutExtension) {
    int32_t start = aPath.ByteLength();
    while (start > 0 && aPath.Ptr()[start - 1] != '\\' && aPath.Ptr()[start - 1] != '/') --start;
    int32_t end = aPath.ByteLength();
    if (aWithoutExtension) {
        int32_t dot = end;
        while (dot > start && aPath.Ptr()[dot - 1] != '.') --dot;
        // Only the last extension goes: "a\b.c.txt" gives "b.c". A name without a dot stays whole,
        // and ".txt" becomes empty.
        if (dot > start) end = dot - 1;
    }
    return Tptr(aPath.Ptr() + start, end - start);
}

// An empty start matches every text.
bool StartsWithNoCase(const Tdes& aText, const Tdes& aStart) {
    if (aText.ByteLength() < aStart.ByteLength()) return false;
    for (int32_t i = 0; i < aStart.ByteLength(); ++i)
        if (Upper(aText.Ptr()[i]) != Upper(aStart.Ptr()[i])) return false;
    return true;
}

}  // namespace

void AddFileListScreenClasses() { AddScreenClass(CBrowseFiles::KGadgetNumber, &New<CBrowseFiles>); }

CBrowseFiles::CBrowseFiles(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseFiles";
}

CBrowseFiles::~CBrowseFiles() { FreeList(); }

void CBrowseFiles::FreeList() {
    // The list owns its paths. With the count set to 0 afterwards, a second call frees nothing,
    // which the destructor relies on after SelectItem or OnCancel.
    for (int32_t i = 0; i < iCount; ++i) DeleteHeapDes(iFiles[i]);
    iCount = 0;
}

void CBrowseFiles::Start(void* aParameters) {
    iParams = static_cast<TParamsBrowseFiles*>(aParameters);
    if (!iParams) {
        Close();
        return;
    }
    ScanFiles();
    Prepare();
}

void CBrowseFiles::ScanFiles() {
    FreeList();
    if (!iParams) return;
    // File type 1 stands for every file, so no extension is looked up and the type tests below are
    // skipped.
    const Tptr extension = iParams->iFileType == 1 ? Tptr() : CFileManager::ExtensionForType(iParams->iFileType);
    CFileManager::CDirectoryAdder adder(iParams->iDirectoryKind);
    CFileScanner scanner(adder, CFileScanner::KFilesOnly);
    // The limit of 64 counts matching files, in the scanner's order and before sorting. Typing a
    // letter can therefore bring up a file that had no room in the longer list.
    for (CFileScanner::TEntry* entry = scanner.First(); entry && iCount < KMaxFiles; entry = scanner.Next()) {
        const Tdes& path = *entry->iPath;
        if (iParams->iFileType != 1 && !CFileManager::HasFileType(path, iParams->iFileType)) continue;
        // A type without an extension lists nothing.
        if (iParams->iFileType != 1 && extension.ByteLength() == 0) continue;
        // The typed text is compared with the bare name without its extension, even when the rows
        // show extensions.
        if (iInputText.ByteLength() > 0 && !StartsWithNoCase(NameOf(path, true), iInputText)) continue;
        Tdes* copy = NewHeapDes(path.ByteLength() + 1);
        if (!copy) break;
        copy->Copy(path);
        iFiles[iCount++] = copy;
    }
    // Sorts by the full path, not by the name shown, so files of one folder stay together.
    std::sort(iFiles, iFiles + iCount, LessNoCase);
}

void CBrowseFiles::InitList() {
    if (!iParams) return;
    SetFlags(6);
    SetFlags2((iParams->iFlags & 4) ? (Flags2() | KBrowse2VariantC) : (Flags2() & ~KBrowse2VariantC));
    // Has to be empty before ScanFiles, which filters by it.
    iInputText.SetLength(0);
    SetTitleColourScheme(0);
    SetListCaption(iParams->iCaption, -1, -1);
    SetDoneButtonText(iParams->iBrowseMode);
    ScanFiles();
    SetItemCount(iCount, 0);
}

int32_t CBrowseFiles::OnTextChanged() {
    ScanFiles();
    if (iInputText.ByteLength() > 0 && iCount == 0) {
        // Nothing starts so: the last letter is taken back.
        iInputText.SetLength(iInputText.ByteLength() - 1);
        ScanFiles();
        if (iParams) FlashTextById(iParams->iNoMatchText, KFlashMs);
    }
    // Set only now, after the possible second scan, so that the browser gets the count of the list
    // that stays.
    SetItemCount(iCount, 0);
    return 0;
}

const char* CBrowseFiles::GetItemText(int32_t aIndex) {
    // The returned text lies in iRow and is overwritten by the next call.
    iRow.SetLength(0);
    if (aIndex >= 0 && aIndex < iCount) iRow.Copy(NameOf(*iFiles[aIndex], iParams && (iParams->iFlags & 1)));
    return iRow.PtrZ();
}

void CBrowseFiles::SelectItem(int32_t aIndex) {
    if (!iParams || aIndex < 0 || aIndex >= iCount) return;
    // Copied before FreeList, which deletes the path it is read from.
    iParams->iChosenPath.Copy(*iFiles[aIndex]);
    FreeList();
    Close();
}

void CBrowseFiles::OnCancel() {
    if (iParams) iParams->iChosenPath.SetLength(0);
    FreeList();
    Close();
}

void CBrowseFiles::DrawEmptyList(const TRect& aRect) {
    const char* text = GetText(iParams ? iParams->iNoMatchText : KTextNoMatches);
    DrawEmptyText(aRect, Tptr(text ? text : ""));
}

void CBrowseFiles::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (aIndex < 0 || aIndex >= iCount || !iCanvas || !iParams) return;
    const bool small = iCanvas->Width() <= KSmallScreen;
    // The focused row is never marked, so the marked colours do not compete with the focus.
    const bool marked = !aFocused && iParams->iCurrentFile && SamePath(*iFiles[aIndex], *iParams->iCurrentFile);
    // The marked colours, the theme's defaults where it has none of its own.
    const int32_t row = HasThemeColour(KThemeMarkedRow) ? GetThemeColour(KThemeMarkedRow) : MakeColourRgb(0xFFFF00);
    const int32_t ink = HasThemeColour(KThemeMarkedText) ? GetThemeColour(KThemeMarkedText) : MakeColourRgb(0x000000);
    if (marked) iCanvas->FillRect(aRect, row, KFlatFill);
    // The icon: image set in the high half, image in the low half; small
    // screens use the next image.
    const int32_t set = (iParams->iIcon >> 16) & 0xFFFF, image = (iParams->iIcon & 0xFFFF) + (small ? 1 : 0);
    if (const CSprite* icon = GetImage(set, image)) {
        const int32_t y = aRect.top + (RectHeight(aRect) - icon->Height()) / 2;
        iCanvas->DrawSprite(TPoint(aRect.left + 4, y), icon, 1);
    }
    TRect text = aRect;
    // The text is moved in whether or not an icon was found, so all names start in one column.
    text.left += small ? 24 : 32;
    Tptr name(GetItemText(aIndex));
    if (marked) SetTextColours(ink, row);
    DrawItemText(text, name, aFontSize, 1, KTextMiddle);
    if (marked) ResetTextStyle();
}
