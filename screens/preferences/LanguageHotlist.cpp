/*
 * Builds a short language menu from the codes in a "lanspec.cfg" file and reports the choice in
 * the opener's record. BuildPage finds and reads the file, ParseText and ParseLine turn it into
 * rows of KCodes, and iRows keeps those rows in the order of the menu entries. Start depends on
 * that page being built, since the number of entries decides between the menu, a single question
 * and closing at once. A menu choice and an answered question both end in ChooseItem, which writes
 * the record, switches the language and closes.
 */
#include "screens/preferences/LanguageHotlist.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/Services.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"

namespace {

// The shift binds tighter than the or, so the set lands above the low 16 bits: Img(169, 7) is 169
// * 65536 + 7 = 11075591.
constexpr int32_t Img(int32_t aSet, int32_t aFrame) { return aSet << 16 | aFrame; }

// The first matching row wins, so a longer code must stand before its own beginning. With "ENG"
// first, "ENG:USA" would match it, the colon would be skipped and "USA", being no code, would end
// the line. Codes must be in capitals, as only the file's text is converted. Regional rows may
// share a name text and differ just in the flag.
const TLanguageCode KCodes[] = {
    {"AFR", 2064, Img(169, 7)},     {"CAT", 2061, Img(168, 1)},     {"CZE", 2055, Img(166, 4)},
    {"DAN", 2049, Img(165, 2)},     {"DEU", 2042, Img(165, 5)},     {"ENG:AUS", 2043, Img(171, 0)},
    {"ENG:USA", 2043, Img(170, 7)}, {"ENG", 2041, Img(165, 3)},     {"ESP:INT", 2066, Img(172, 8)},
    {"ESP:MEX", 2066, Img(170, 5)}, {"ESP", 2045, Img(168, 9)},     {"EST", 2058, Img(167, 4)},
    {"FRA:CAN", 2044, Img(170, 2)}, {"FRA", 2044, Img(168, 2)},     {"ITA", 2046, Img(168, 5)},
    {"LAT", 2059, Img(167, 5)},     {"LIT", 2060, Img(167, 3)},     {"HUN", 2057, Img(167, 2)},
    {"MAL", 2065, Img(171, 3)},     {"NED", 2047, Img(165, 8)},     {"NOR", 2053, Img(165, 9)},
    {"POL", 2054, Img(167, 7)},     {"POR:BRA", 2063, Img(170, 1)}, {"POR", 2052, Img(168, 7)},
    {"SLO", 2062, Img(166, 11)},    {"SUO", 2051, Img(165, 4)},     {"SVE", 2050, Img(165, 10)},
    {"TUR", 2056, Img(171, 8)},     {"VLA", 2048, Img(165, 1)},     {"RUS", 2067, Img(166, 8)},
    {"CCH", 2069, Img(171, 1)},     {"TCH", 2070, Img(171, 1)},     {"GRE", 2068, Img(168, 4)},
};
constexpr int32_t KCodeCount = int32_t(sizeof KCodes / sizeof KCodes[0]);

constexpr int32_t KMaxLine = 127;
constexpr int32_t KEnoughEntries = 5;
constexpr int32_t KKindMapData = 36;
constexpr int32_t KKindStorage = 12;
// The device's own folders, never searched for the file.
constexpr int32_t KSkippedKinds[] = {3, 7, 8, 40, 42, 11, 41, 59, 13, 19, 20, 22, 23, 25, 26, 45, 39};

enum : int32_t { KTextMore = 2651, KTextHello = 610, KTextContinue = 6, KTextLanguage = 316, KGadgetQuery = 24 };

char Upper(char aC) { return aC >= 'a' && aC <= 'z' ? char(aC - 32) : aC; }

// The row whose code starts the text at aAt (ignoring case), -1 none.
int32_t MatchRow(const char* aAt, int32_t& aLength) {
    // A row matches when its whole code is used up. The text's closing NUL stops the comparison,
    // so a short rest such as "DE" is not read past its end. aLength is written only on a match.
    for (int32_t row = 0; row < KCodeCount; ++row) {
        const char* code = KCodes[row].iCode;
        int32_t n = 0;
        while (code[n] && aAt[n] && Upper(aAt[n]) == code[n]) ++n;
        if (code[n] == 0) {
            aLength = n;
            return row;
        }
    }
    return -1;
}

}  // namespace

const TLanguageCode* CMenuLanguageHotlist::CodeTable(int32_t& aCount) {
    aCount = KCodeCount;
    return KCodes;
}

// For "ENG:USA, 12 FRA" the first match takes seven characters, the comma is dropped, the blanks
// and digits are skipped as lying below "A", and "FRA" matches next. Repeated codes are added
// again, not merged.
void CMenuLanguageHotlist::ParseLine(const char* aLine, std::vector<int32_t>& aRows) {
    const char* p = aLine;
    while (*p) {
        int32_t length = 0;
        const int32_t row = MatchRow(p, length);
        if (row < 0) return;  // no code here: the rest of the line is ignored
        aRows.push_back(row);
        p += length;
        // One character after the code, then everything below "A".
        if (*p) ++p;
        while (*p && uint8_t(*p) < uint8_t('A')) ++p;
    }
}

void CMenuLanguageHotlist::ParseText(const char* aText, int32_t aLength, std::vector<int32_t>& aRows) {
    int32_t at = 0;
    // The count is tested between lines only, so one line with seven codes yields seven rows; five
    // is the point where no further line is read.
    while (at < aLength && int32_t(aRows.size()) < KEnoughEntries) {
        int32_t end = at;
        while (end < aLength && aText[end] != '\n') ++end;
        char line[KMaxLine + 1];
        // The rest of a longer line is dropped, since the next line starts after its newline. A
        // code cut in two at the limit matches only if what is left is itself a code.
        const int32_t n = end - at < KMaxLine ? end - at : KMaxLine;
        std::memcpy(line, aText + at, size_t(n));
        line[n] = 0;
        // A text line may hold NULs from a damaged file: it ends there.
        if (line[0] != 0 && line[0] != '\r') ParseLine(line, aRows);
        at = end + 1;
    }
}

// aOut may hold a path even when 0 is returned, because the first hit is copied before a second
// one is met. Use it only after a result of 1.
int32_t CMenuLanguageHotlist::FindLanspecFile(Tdes& aOut) {
    static const char KName[] = "lanspec.cfg";
    Tbuf<512> resolved;
    CFileManager::ResolveFile(KKindMapData, Tptr(KName), &resolved);
    if (resolved.ByteLength() > 0 && FileExistsCached(resolved)) {
        aOut.Copy(resolved);
        return 1;
    }
    int32_t found = 0;
    CFileManager::CDirectoryAdder folders(KKindStorage);
    CFileScanner scanner(folders, CFileScanner::KFoldersOnly);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        const Tbuf<512> folder(*entry->iPath);
        bool skip = false;
        for (int32_t kind : KSkippedKinds) {
            Tbuf<128> name;
            CFileManager::GetDirectory(kind, &name);
            // An empty name would leave a bare separator as the ending, and a folder path closing
            // with one would be skipped by mistake. The separator in front makes the whole folder
            // name count, so "mymusic" does not pass for "music".
            if (name.ByteLength() == 0) continue;
            Tbuf<130> end;
            end.Copy(Tptr("\\"));
            end.Append(name);
            Tbuf<130> endSlash;
            endSlash.Copy(Tptr("/"));
            endSlash.Append(name);
            if (EndsWithCaseless(folder, end) || EndsWithCaseless(folder, endSlash)) {
                skip = true;
                break;
            }
        }
        if (skip) continue;
        CFileScanner files(folder, CFileScanner::KFilesOnly);
        for (CFileScanner::TEntry* file = files.First(); file; file = files.Next()) {
            const Tdes& path = *file->iPath;
            const int32_t n = path.ByteLength(), m = int32_t(sizeof KName) - 1;
            // Compares the last 11 bytes, case included. The length test comes first because a
            // shorter path would put the pointer before its start.
            if (n < m || std::memcmp(path.Ptr() + n - m, KName, size_t(m)) != 0) continue;
            if (++found > 1) return 0;  // two lists: neither is the one
            aOut.Copy(path);
        }
    }
    return found == 1 ? 1 : 0;
}

CMenuLanguageHotlist::CMenuLanguageHotlist(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CMenuLanguageHotlist";
}

void CMenuLanguageHotlist::Start(void* aParameters) {
    iRecord = static_cast<TParamsLanguageHotlist*>(aParameters);
    iMenuState = iRecord ? static_cast<TParamsMenuGadget*>(iRecord) : &iOwnState;
    if (iRecord) iRecord->iLanguageText = -1;
    Prepare();
    const int32_t entries = ItemCount();
    // The count includes "More": three entries mean at least two languages, two mean one language,
    // and one means that no code was found. With two entries iRows[0] therefore exists.
    if (entries >= 3) return;  // the menu
    if (entries == 2) {
        // Switching before the question lets it appear in the language it is about.
        SwitchTo(KCodes[iRows[0]].iText);
        iQuery = TParamsQueryGadget();
        iQuery.Set(0, KTextHello, -1, nullptr, nullptr);
        iQuery.iAffirmativeText = KTextContinue;
        iQuery.iNegativeText = KTextLanguage;
        OpenGadget(KGadgetQuery, &iQuery, KConfirmCode);
        return;
    }
    CloseWithResult(-1);
}

void CMenuLanguageHotlist::BuildPage() {
    BeginItems(-1, -2, -2);
    SetTitleColourScheme(2);
    iRows.clear();
    const int32_t model = CPDDevice::Instance().ModelId();
    // These models get no entries at all, not even "More", so Start finds a count of 0 and closes.
    if (model >= 3000 && model <= 3999) return;
    Tbuf<512> path;
    if (FindLanspecFile(path)) {
        RGameFile file;
        if (file.Open(path) == 0) {
            std::vector<char> text;
            char block[512];
            int32_t read = 0;
            // Reading ends at the end of the file, on an error or once 64 KB are held, so a huge
            // file cannot fill the memory. If the file does not open, iRows stays empty.
            while ((read = file.Read(block, sizeof block)) > 0 && text.size() < 65536)
                text.insert(text.end(), block, block + read);
            file.Close();
            ParseText(text.data(), int32_t(text.size()), iRows);
        }
    }
    // One place is kept free for "More". The entry number carries the position in iRows, from
    // which ChooseItem finds the row again: 917403 is index 2.
    for (size_t i = 0; i < iRows.size() && int32_t(i) < KMaxItems - 1; ++i) {
        const TLanguageCode& row = KCodes[iRows[i]];
        const int32_t texts[5] = {row.iText, -1, -1, -1, -1};
        AddItem(KFirstEntry + int32_t(i), row.iImage, texts);
    }
    const int32_t more[5] = {KTextMore, -1, -1, -1, -1};
    AddItem(KMoreEntry, Img(446, 4), more);
    Invalidate();
}

void CMenuLanguageHotlist::SwitchTo(int32_t aText) {
    if (iEnvironment && iEnvironment->SettingsService())
        iEnvironment->SettingsService()->SetLanguage(aText - KFirstLanguageText);
}

void CMenuLanguageHotlist::ChooseItem(int32_t aEntry) {
    const int32_t index = aEntry - KFirstEntry;
    int32_t text = -1;
    // "More" is excluded by name because its number alone would give index 98. It and numbers
    // outside the rows leave text at -1, which switches nothing but still closes.
    if (aEntry != KMoreEntry && index >= 0 && index < int32_t(iRows.size())) text = KCodes[iRows[index]].iText;
    if (iRecord) iRecord->iLanguageText = text;
    if (text >= 0) SwitchTo(text);
    Close();
}

void CMenuLanguageHotlist::OnBack() {
    if (iRecord) iRecord->iLanguageText = -1;
    Close();
}

void CMenuLanguageHotlist::ChildResult(int32_t aCode) {
    if (aCode != KConfirmCode) return;
    // Only the second button leads to "More". Leaving the question without an answer counts as
    // agreement, and the language Start has already switched to is reported as chosen.
    const int32_t second = !iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled;
    ChooseItem(second ? KMoreEntry : KFirstEntry);
    Layout();
}
