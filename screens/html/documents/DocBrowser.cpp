/*
 * Shows folders and text or HTML documents as one list and opens a document in the HTML browser,
 * or returns its path in pick mode. At depth 0 the contents of two top-level folders are merged;
 * deeper, iFolder holds the one folder shown. ScanDocuments rebuilds the lists, and an item index
 * runs through the folders first and then the documents, so a document's place is the index less
 * iFolderCount. OpenItem changes the depth and folder and calls Rescan, which scans, lays out and
 * then selects.
 */
#include "screens/html/documents/DocBrowser.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DataCore/Database/names/MapLanguages.h"
#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "graphics/canvas/Canvas.h"
#include "screens/html/engine/HtmlDocument.h"
#include "ui/factory/GadgetFactory.h"

#include "screens/html/FolderListing.h"

namespace {

using namespace folders;

enum : int32_t {
    KTextFinished = 9, KTextErrReadFile = 116, KTextMedical = 3687, KTextOther = 3688, KTextNoDocuments = 4000
};
enum : int32_t { KFolderSet = 484, KDocumentSet = 486, KHelpSet = 500 };
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KLanguageRoom = 8;

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

uint8_t Upper(uint8_t aChar) { return aChar >= 'a' && aChar <= 'z' ? uint8_t(aChar - 32) : aChar; }

// Byte order ignoring case (separators compared as one).
int32_t CompareNoCase(const uint8_t* aA, int32_t aLengthA, const uint8_t* aB, int32_t aLengthB) {
    // The first differing byte decides. When one text is the start of the other, the shorter sorts
    // first.
    for (int32_t i = 0; i < aLengthA && i < aLengthB; ++i) {
        uint8_t a = Upper(aA[i]), b = Upper(aB[i]);
        if (IsSeparator(a)) a = '\\';
        if (IsSeparator(b)) b = '\\';
        if (a != b) return a < b ? -1 : 1;
    }
    return aLengthA == aLengthB ? 0 : aLengthA < aLengthB ? -1 : 1;
}

int32_t CompareNoCase(const Tdes& aA, const Tdes& aB) {
    return CompareNoCase(aA.Ptr(), aA.ByteLength(), aB.Ptr(), aB.ByteLength());
}

bool StartsWithNoCase(const Tdes& aText, const Tdes& aStart) {
    // An empty start matches nothing here, so an empty folder path cannot claim every path as its
    // own.
    return aStart.ByteLength() > 0 && aText.ByteLength() >= aStart.ByteLength() &&
           CompareNoCase(aText.Ptr(), aStart.ByteLength(), aStart.Ptr(), aStart.ByteLength()) == 0;
}

// Relies on every other entry being a path that does not start with a dot.
bool IsUp(const Tdes& aPath) { return aPath.ByteLength() > 0 && aPath.Ptr()[0] == '.'; }

// 1 text, 3 HTML, 0 not a document.
uint8_t DocumentTypeOf(const Tdes& aName) {
    // Both passes of ScanDocuments use this test, so the counted and the stored documents follow
    // the same rule.
    if (html::NameEndsWith(aName, ".txt")) return CDocBrowser::KTypeText;
    if (html::NameEndsWith(aName, ".htm") || html::NameEndsWith(aName, ".html") || html::NameEndsWith(aName, ".htt"))
        return CDocBrowser::KTypeHtml;
    return 0;
}

// The resources of a saved HTML page: "<name>_files\", at least 8
// characters with the separator.
bool IsPageResources(const Tdes& aName) {
    Tbuf<512> name(aName);
    WithSeparator(name);
    // "_files\" alone is 7 characters, so the minimum of 8 asks for at least one character of page
    // name before it.
    return name.ByteLength() >= 8 && html::NameEndsWith(name, "_files\\");
}

}  // namespace

void AddDocumentScreenClasses() { AddScreenClass(CDocBrowser::KGadgetNumber, &New<CDocBrowser>); }

CDocBrowser::CDocBrowser(CGameEnvironment* aEnvironment) : CGenericImgBrowser(aEnvironment) {
    iClassName = "CDocBrowser";
}

CDocBrowser::~CDocBrowser() {
    ReleaseLists();
    delete[] iTopKinds;
}

void CDocBrowser::TopFolder(int32_t aKind, Tdes& aOut) const {
    CFileManager::GetDirectoryPath(aKind, &aOut);
    // The closing separator matters to the prefix tests: without it "Docs2\a" would seem to lie in
    // "Docs".
    WithSeparator(aOut);
}

void CDocBrowser::ReleaseLists() {
    FreeFolderList(iFolders, iFolderCount);
    // The entries point into iRecordBlock and are not freed one by one; deleting the block
    // releases all the records.
    delete[] iDocuments;
    iDocuments = nullptr;
    delete[] iRecordBlock;
    iRecordBlock = nullptr;
    iFolderCount = iDocumentCount = 0;
    iNameWidth = 1;
    iFolderTextLength = 0;
    iFirstShown = 0;
    iSelected = 0;
    SetItemCount(0);
}

void CDocBrowser::Start(void* aParameters) {
    iParams = static_cast<TParamsDocBrowser*>(aParameters);
    // Emptied at the start, so that leaving without a choice gives the opener an empty path.
    if (iParams) iParams->iChosenPath.SetLength(0);
    if (!iTopKinds) iTopKinds = new (std::nothrow) int32_t[2]{KKindText, KKindHelp};
    for (int32_t& selection : iRemembered) selection = 0;
    CGenericImgBrowser::Start(aParameters);
}

void CDocBrowser::Prepare() {
    // Prepare goes back to the top level, whatever folder was open before.
    iDepth = 0;
    iFolder.SetLength(0);
    SetTitleColourScheme(4);
    CGenericImgBrowser::Prepare();
    ScanDocuments(1);
    SetMessageTextId(iParams ? iParams->iMessageTextId : TParamsDocBrowser::KTextSelectDocument);
    SetTitle(-1, KTextFinished, 0);
    Layout();
}

void CDocBrowser::Layout() {
    if (iDepth > 0) {
        // The folder below the top-level folder that holds it, with a
        // leading separator; the whole path when neither holds it.
        Tbuf<520> title;
        title.Copy(iFolder);
        for (int32_t kind : {KKindText, KKindHelp}) {
            Tbuf<512> top;
            TopFolder(kind, top);
            if (StartsWithNoCase(iFolder, top)) {
                title.SetLength(0);
                title.AppendChar('\\');
                // With the top folder "X:\Docs\" and iFolder "X:\Docs\Trips\" the title becomes
                // "\Trips\".
                title.AppendBytes(iFolder.Ptr() + top.ByteLength(), iFolder.ByteLength() - top.ByteLength());
                break;
            }
        }
        SetMessageText(title.PtrZ());
    } else {
        SetMessageTextId(iParams ? iParams->iMessageTextId : TParamsDocBrowser::KTextSelectDocument);
    }
    CGenericImgBrowser::Layout();
}

void CDocBrowser::Close() {
    ReleaseLists();
    CGenericImgBrowser::Close();
}

void CDocBrowser::ScanDocuments(int32_t aFlags) {
    // Also sets the counts, the first row shown and the selection to 0, so whoever wants to keep a
    // selection has to save it before scanning.
    ReleaseLists();
    const bool folders = (aFlags & 1) != 0;
    // Bit 0 of aFlags asks for folders. The ".." entry comes with them below the top level, or at
    // the top when bit 1 is set too.
    const bool up = folders && (iDepth > 0 || (aFlags & 2));
    Tbuf<512> scanned[2];
    int32_t scannedCount = 0;
    if (iDepth > 0) {
        scanned[scannedCount++].Copy(iFolder);
    } else {
        for (int32_t kind : {KKindText, KKindHelp}) TopFolder(kind, scanned[scannedCount++]);
    }
    Tbuf<512> flags;
    TopFolder(KKindFlags, flags);
    // Leaves out what lies in the flags folder and the resource folders of saved pages. The count
    // pass and the folder pass share it, so the array is sized by the same rule that fills it.
    const auto listed = [&flags](const Tdes& aPath, const Tdes& aName) {
        return !StartsWithNoCase(aPath, flags) && !IsPageResources(aName);
    };

    // Count pass.
    int32_t documents = 0, subFolders = up ? 1 : 0, longest = 0, textLength = up ? 3 : 0;
    // Nothing is stored yet: this pass only finds how many entries there are and how long the
    // longest document name is, so that each array can be allocated once.
    for (int32_t i = 0; i < scannedCount; ++i) {
        ListFolder(scanned[i], [&](const Tdes& aName, bool aFolder, const Tdes& aPath) {
            if (aFolder) {
                if (folders && listed(aPath, aName)) {
                    ++subFolders;
                    // The 2 extra bytes are for a closing separator and the zero; the ".." entry
                    // counts as 3.
                    textLength += aPath.ByteLength() + 2;
                }
                return;
            }
            if (!DocumentTypeOf(aName)) return;
            ++documents;
            longest = std::max(longest, aName.ByteLength());
        });
    }
    // The name field: the longest name and its zero, at least 15, rounded
    // down to a multiple of 4, plus 3.
    iNameWidth = (std::max(longest + 1, 15) & ~3) + 3;
    // One byte more than the name field, for the document type.
    const int32_t recordSize = iNameWidth + 1;
    iRecordBlock = new (std::nothrow) uint8_t[size_t(std::max(documents, 1)) * size_t(recordSize)]();
    iDocuments = new (std::nothrow) uint8_t*[size_t(std::max(documents, 1))];
    iFolders = new (std::nothrow) Tdes*[size_t(std::max(subFolders, 1))]();
    // If one allocation fails, all are given up and the list is empty rather than half built.
    if (!iRecordBlock || !iDocuments || !iFolders) {
        ReleaseLists();
        return;
    }
    iFolderTextLength = textLength;

    // Folder pass: ".." first, then the sub-folders, all sorted by path.
    if (up) {
        iFolders[iFolderCount] = NewHeapDes(3);
        // Counted only when the allocation succeeded, so no null entry reaches the sort below.
        if (iFolders[iFolderCount]) iFolders[iFolderCount++]->CopyZ("..\\");
    }
    for (int32_t i = 0; i < scannedCount && folders; ++i) {
        ListFolder(scanned[i], [&](const Tdes& aName, bool aFolder, const Tdes& aPath) {
            // The folder is read a second time here and may have gained entries since the count;
            // the limit keeps the writes within the array.
            if (!aFolder || !listed(aPath, aName) || iFolderCount >= subFolders) return;
            Tdes* text = NewHeapDes(aPath.ByteLength() + 2);
            if (!text) return;
            text->Copy(aPath);
            WithSeparator(*text);
            iFolders[iFolderCount++] = text;
        });
    }
    std::sort(iFolders, iFolders + iFolderCount, [](const Tdes* aA, const Tdes* aB) {
        // ".." sorts before any path: it is the only entry that starts with a dot.
        if (IsUp(*aA) != IsUp(*aB)) return IsUp(*aA);
        return CompareNoCase(*aA, *aB) < 0;
    });

    // Document pass.
    for (int32_t i = 0; i < scannedCount; ++i) {
        ListFolder(scanned[i], [&](const Tdes& aName, bool aFolder, const Tdes&) {
            if (aFolder || iDocumentCount >= documents) return;
            const uint8_t type = DocumentTypeOf(aName);
            // A name that has appeared since the count and is too long for the field is left out,
            // since the copy below needs room for its zero.
            if (!type || aName.ByteLength() >= iNameWidth) return;
            uint8_t* record = iRecordBlock + size_t(iDocumentCount) * size_t(recordSize);
            std::memcpy(record, aName.Ptr(), size_t(aName.ByteLength()));
            record[aName.ByteLength()] = 0;
            // The type sits right behind the name field, where GetThumbnail reads it.
            record[iNameWidth] = type;
            iDocuments[iDocumentCount++] = record;
        });
    }
    // Only the pointers move; the records stay where they are in the block. Equal names keep the
    // order of the scan, with the KKindText folder first.
    std::stable_sort(iDocuments, iDocuments + iDocumentCount, [](const uint8_t* aA, const uint8_t* aB) {
        return CompareNoCase(aA, int32_t(std::strlen(reinterpret_cast<const char*>(aA))), aB,
                             int32_t(std::strlen(reinterpret_cast<const char*>(aB)))) < 0;
    });
    SetItemCount(iFolderCount + iDocumentCount);
}

int32_t CDocBrowser::HelpFolderKind(const Tdes& aPath) const {
    for (int32_t kind : {KKindMedical, KKindOther}) {
        Tbuf<512> folder;
        TopFolder(kind, folder);
        Tbuf<512> path(aPath);
        WithSeparator(path);
        // Whole paths are compared, both with a closing separator, so a folder inside a help
        // folder does not count as one. 0 means neither.
        if (CompareNoCase(path, folder) == 0) return kind;
    }
    return 0;
}

const char* CDocBrowser::GetItemName(Tdes& aOut, int32_t aIndex) {
    aOut.SetLength(0);
    if (aIndex < 0 || aIndex >= ItemCount()) return aOut.PtrZ();
    if (aIndex < iFolderCount) {
        const Tdes& path = *iFolders[aIndex];
        // The two help folders appear under a text in the user's language instead of their name on
        // disk.
        if (const int32_t kind = HelpFolderKind(path)) {
            const char* text = GetText(kind == KKindMedical ? KTextMedical : KTextOther);
            aOut.CopyZ(text ? text : "");
            return aOut.PtrZ();
        }
        Tbuf<512> folder(path);
        // The stored path ends in a separator, so the part after the last one would be empty.
        // "X:\Docs\Trips\" is cut to "X:\Docs\Trips" before its last part is taken.
        while (folder.ByteLength() > 0 && IsSeparator(folder.Ptr()[folder.ByteLength() - 1]))
            folder.SetLength(folder.ByteLength() - 1);
        aOut.CopyZ(FileNameOfPath(folder.PtrZ()));
        return aOut.PtrZ();
    }
    const char* name = reinterpret_cast<const char*>(iDocuments[aIndex - iFolderCount]);
    const char* dot = std::strrchr(name, '.');
    // Cut at the last dot only, so "trip.old.txt" is shown as "trip.old".
    aOut.AppendBytes(name, dot ? int32_t(dot - name) : int32_t(std::strlen(name)));
    return aOut.PtrZ();
}

CSprite* CDocBrowser::GetThumbnail(int32_t aIndex, int32_t& aOwned) {
    // The icons come from GetImage and are not made here, so ownership is never passed to the
    // caller.
    aOwned = 0;
    if (aIndex < 0 || aIndex >= ItemCount()) return nullptr;
    const CSprite* icon = nullptr;
    if (aIndex < iFolderCount) {
        const Tdes& path = *iFolders[aIndex];
        const int32_t kind = HelpFolderKind(path);
        if (IsUp(path)) icon = GetImage(KFolderSet, 13);
        else if (kind == KKindMedical) icon = GetImage(KHelpSet, 4);
        else if (kind == KKindOther) icon = GetImage(KHelpSet, 7);
        else icon = GetImage(KFolderSet, 12);
    } else {
        icon = GetImage(KDocumentSet, iDocuments[aIndex - iFolderCount][iNameWidth] == KTypeHtml ? 12 : 11);
    }
    return const_cast<CSprite*>(icon);
}

void CDocBrowser::DrawEmpty(const TRect& aRect) {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // A 480 by 800 canvas gets size 9, 480 by 272 gets 6, 240 wide gets 5 and anything narrower
    // than 200 gets 2.
    const int32_t size = w >= 480 && h >= 480 ? 9 : w >= 320 ? 6 : w < 200 ? 2 : 5;
    const char* text = GetText(KTextNoDocuments);
    DrawTextInWidth(aRect, Tptr(text ? text : ""), size, CellColour(50, 0x000000));
}

int32_t CDocBrowser::FindIndexPage(const Tdes& aFolder, const Tdes& aLanguage, Tdes& aOut) {
    Tbuf<16> code;
    // Takes at most 8 bytes of the language, which bounds the file name built below.
    code.AppendBytes(aLanguage.Ptr(), std::min(aLanguage.ByteLength(), KLanguageRoom));
    Tbuf<512> folder(aFolder);
    WithSeparator(folder);
    // "index_<code>.html", the code cut at its first "-" after a miss, then
    // "index.html".
    for (int32_t round = 0; round < 2 && code.ByteLength() > 0; ++round) {
        aOut.Copy(folder);
        aOut.Append(Tptr("index_"));
        aOut.Append(code);
        aOut.Append(Tptr(".html"));
        if (FileThere(aOut)) return 1;
        int32_t dash = 0;
        while (dash < code.ByteLength() && code.Ptr()[dash] != '-') ++dash;
        if (dash >= code.ByteLength()) break;
        code.SetLength(dash);
    }
    aOut.Copy(folder);
    aOut.Append(Tptr("index.html"));
    if (FileThere(aOut)) return 1;
    // On failure the path last tried is cleared, so aOut holds a path only when the result is 1.
    aOut.SetLength(0);
    return 0;
}

void CDocBrowser::OpenPage(const Tdes& aFolder, const Tdes& aName) {
    // The record is a member because the opened screen is given its address; a local one would be
    // gone when this method returns.
    iPage.SetFile(aFolder, aName, 0);
    iPage.iTitleScheme = 4;
    iPage.iViewerButtons = 1;
    iPage.iButtonLayout = 5;
    iPage.iAlwaysShowButtons = 1;
    iPage.iCharset = 0;
    OpenGadget(TParamsHtmlBrowserGadget::KGadgetNumber, &iPage, KResultPage);
}

void CDocBrowser::Rescan(int32_t aSelect) {
    // The scan has to come first: it resets the selection and sets the item count that limits
    // aSelect. Asked for row 5 of 3 items, the last row, 2, is selected; an empty list gives 0.
    ScanDocuments(1);
    Layout();
    SelectIndex(std::min(aSelect, std::max(ItemCount() - 1, 0)));
}

void CDocBrowser::OpenItem(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= ItemCount()) return;
    if (aIndex < iFolderCount) {
        // A copy, because Rescan frees the folder list this path comes from.
        const Tbuf<512> path(*iFolders[aIndex]);
        if (IsUp(path)) {
            // Lowered first, so that the remembered selection read next is that of the level being
            // returned to. Levels from KMaxDepth on remember nothing and start at row 0.
            if (iDepth > 0) --iDepth;
            const int32_t select = iDepth < KMaxDepth ? iRemembered[iDepth] : 0;
            if (iDepth > 0) {
                // The current folder loses its last component.
                int32_t cut = iFolder.ByteLength();
                // Steps over the closing separator and then back to the one before it:
                // "X:\Docs\Trips\" becomes "X:\Docs\".
                if (cut > 0 && IsSeparator(iFolder.Ptr()[cut - 1])) --cut;
                while (cut > 0 && !IsSeparator(iFolder.Ptr()[cut - 1])) --cut;
                iFolder.SetLength(cut);
            } else {
                iFolder.SetLength(0);
            }
            Rescan(select);
            return;
        }
        // At the top level a help folder is not entered: its index page in the user's language is
        // opened instead, and the list stays where it is.
        if (iDepth == 0 && HelpFolderKind(path)) {
            // The language's tag ("en", "en-us"), else its three-letter code.
            Tbuf<16> language;
            if (iEnvironment) {
                TLocale locale;
                locale.SetLanguageId(iEnvironment->LanguageId());
                locale.GetTag(language);
                if (language.ByteLength() == 0) iEnvironment->CurrentLanguageCode(language);
            }
            Tbuf<600> page;
            if (!FindIndexPage(path, language, page)) {
                FlashTextById(KTextErrReadFile, KFlashMs);
                return;
            }
            Tbuf<512> folder(path);
            WithSeparator(folder);
            // FindIndexPage builds its path from the same folder with the same separator, so what
            // follows this length is the bare file name.
            const int32_t nameStart = folder.ByteLength();
            OpenPage(folder, Tptr(page.Ptr() + nameStart, page.ByteLength() - nameStart));
            return;
        }
        // Saved before the depth goes up and before Rescan clears iSelected, so that ".." can
        // return to this row.
        if (iDepth < KMaxDepth) iRemembered[iDepth] = iSelected;
        iFolder.Copy(path);
        ++iDepth;
        Rescan(0);
        return;
    }
    // Points into the record block and is valid only until the lists are released.
    const Tptr name(reinterpret_cast<const char*>(iDocuments[aIndex - iFolderCount]));
    Tbuf<512> folder;
    if (iDepth > 0) {
        folder.Copy(iFolder);
    } else {
        // The first top-level folder that holds a file of that name.
        for (int32_t kind : {KKindText, KKindHelp}) {
            TopFolder(kind, folder);
            Tbuf<600> path(folder);
            path.Append(name);
            // Leaves folder set to the one that matched. If neither has the file, the KKindHelp
            // folder, tried last, remains.
            if (FileThere(path)) break;
        }
    }
    if (iParams && iParams->iPickMode) {
        // Both parts are copied before Close, which releases the record block that name points
        // into.
        iParams->iChosenPath.Copy(folder);
        iParams->iChosenPath.Append(name);
        Close();
        return;
    }
    OpenPage(folder, name);
}

void CDocBrowser::ChildResult(int32_t aCode) {
    if (aCode == KResultPage) {
        // Coming back from a page needs no new scan: the lists, the folder and the selection are
        // still in place.
        Layout();
        return;
    }
    CGenericImgBrowser::ChildResult(aCode);
}
