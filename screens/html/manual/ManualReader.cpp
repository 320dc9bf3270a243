/*
 * Loads a manual into one owned buffer, checks it, hides the sections that do not apply to the
 * unit, and then searches it word by word. Loading runs in a fixed order: the conditions are set,
 * the records are checked, and only then are sections blanked in place without changing any
 * length. After that the walks over the records rely on the checked lengths and test no bounds
 * again. Entries, matches and results are pointers into the buffer, so they last only until Close.
 * The query words likewise point into the reader's own query buffer and serve both scoring and
 * highlighting.
 */
#include "screens/html/manual/ManualRecords.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "device/Features.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Collation.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

namespace {

int32_t Word32(const uint8_t* aAt) {
    return int32_t(uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24);
}

// A byte that separates words: below "A" (controls, blanks, digits,
// punctuation and "@"); every byte from 128 up belongs to a word.
bool Separates(uint8_t aByte) { return aByte < 'A'; }

uint8_t Upper(uint8_t aByte) { return aByte >= 'a' && aByte <= 'z' ? uint8_t(aByte - 32) : aByte; }

// The record that follows one of aLength text bytes.
int32_t NextRecord(int32_t aRecord, int32_t aLength) {
    const int32_t pad = (aLength % 4) ? 4 - aLength % 4 : 0;
    return aRecord + TManualEntry::KHeadSize + aLength + pad;
}

// The conditions of the conditional sections, tried in this order: a name
// and the device feature whose stored value decides it.
struct TCondition {
    const char* iName;
    int32_t iFeature;
};
constexpr TCondition KConditions[] = {
    {"hf", 66},          {"asr", 35},       {"record", 34},   {"cams", 16},     {"laneinfo", 119},
    {"markers", 133},    {"continuous", 145}, {"bt", 184},    {"mike", 189},    {"morrag", 210},
    {"cuspar", 210},     {"wendil", 61},    {"photos", 46},   {"startups", 78}, {"cars", 116},
    {"docking", 91},     {"notips", 114},   {"cnc", 36},      {"buddies", 15},  {"trackme", 25},
    {"ebbrin", 183},     {"zephr", 221},    {"fuel", 19},     {"iti", 56},      {"ipod", 43},
    {"quillnote", 54},   {"mp3", 42},       {"plimsey", 24},  {"tts", 37},
};

const uint8_t* FindBytes(const uint8_t* aFrom, const uint8_t* aEnd, const char* aNeedle) {
    const size_t n = std::strlen(aNeedle);
    // The length is compared first, so that the loop never forms a range past aEnd. The match is
    // exact, case included.
    if (aEnd - aFrom < ptrdiff_t(n)) return nullptr;
    for (const uint8_t* p = aFrom; p + n <= aEnd; ++p)
        if (std::memcmp(p, aNeedle, n) == 0) return p;
    return nullptr;
}

// The first occurrence of aWord in aText at or after aFrom that starts the
// text or follows a separating byte, found ignoring case and accents; -1.
int32_t FindWordStart(const uint8_t* aText, int32_t aLength, int32_t aFrom, const char* aWord, int32_t aWordLength) {
    // Looking for "map" in "roadmap map" first hits offset 4, which follows a "d"; the search goes
    // on from 5 and returns 8, which follows a blank.
    for (int32_t from = aFrom; from < aLength;) {
        const int32_t found = FindFoldedBytes(aText + from, aLength - from,
                                              reinterpret_cast<const uint8_t*>(aWord), aWordLength);
        if (found < 0) return -1;
        const int32_t at = from + found;
        if (at == 0 || Separates(aText[at - 1])) return at;
        // Inside a longer word: search on from the next byte.
        from = at + 1;
    }
    return -1;
}

}  // namespace

int32_t CompareManualMatches(const TManualMatch& aA, const TManualMatch& aB) {
    if (aA.iScore != aB.iScore) return aA.iScore > aB.iScore ? -1 : 1;
    if (aA.iEntry.Record() == aB.iEntry.Record()) return 0;
    // Both records lie in the same buffer, so the order of their addresses is their order in the
    // file.
    return aA.iEntry.Record() < aB.iEntry.Record() ? -1 : 1;
}

// ---- loading

int32_t TManualReader::ReadFile(const Tdes& aPath, bool aUnpack, uint8_t*& aText, int32_t& aLength) {
    aText = nullptr;
    aLength = 0;
    RGameFile file;
    if (file.Open(aPath) != 0) return KBadFile;
    const int32_t size = file.Size();
    if (size < 32) return KBadFile;
    auto* bytes = new (std::nothrow) uint8_t[size_t(size) + 3];
    if (!bytes) return KNoMemory;
    if (file.Read(bytes, size) != size) {
        delete[] bytes;
        return KBadFile;
    }
    bytes[size] = bytes[size + 1] = bytes[size + 2] = 0;
    file.Close();
    int32_t length = size;
    // A plain manual begins with "M", so the zero first byte already tells the two forms apart.
    if (bytes[0] == 0 && bytes[3] == 1 && bytes[7] == 12) {
        // A resource pack of one item at offset 12: the manual unpacked.
        if (!aUnpack) {
            delete[] bytes;
            return KBadFile;
        }
        const int32_t kind = bytes[12], packing = bytes[13];
        // The unpacked size is a big-endian 16-bit number of units, 16 bytes each for kind 2 and 4
        // otherwise: bytes 1 and 0 with kind 2 give 256 * 16 = 4096.
        const int32_t unpacked = (bytes[14] << 8 | bytes[15]) * (kind == 2 ? 16 : 4);
        auto* out = new (std::nothrow) uint8_t[size_t(unpacked) + 4]();
        if (!out) {
            delete[] bytes;
            return KNoMemory;
        }
        const int32_t failed = DecompressPackBlock(packing, bytes + 16, size - 16, out, unpacked);
        delete[] bytes;
        if (failed) {
            delete[] out;
            return KBadFile;
        }
        bytes = out;
        length = unpacked;
        bytes[length] = bytes[length + 1] = bytes[length + 2] = 0;
    }
    aText = bytes;
    aLength = length;
    return KOk;
}

int32_t TManualReader::Load(const Tdes& aPath, CResourceHandler* aResourceHandler, CPNDFeatures* aFeatures,
                            int32_t aNorthAmerica) {
    Close();
    // Set before Parse, which blanks sections by these values. The Close inside Parse leaves them
    // alone.
    iFeatures = aFeatures;
    iNorthAmerica = aNorthAmerica;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    // The packed form is unpacked through the main pack's item decoding.
    const int32_t read = ReadFile(aPath, aResourceHandler != nullptr, bytes, length);
    if (read != KOk) return read;
    return Parse(bytes, length);
}

int32_t TManualReader::Parse(uint8_t* aText, int32_t aLength) {
    Close();
    // The text is taken over before anything is checked, so each failing path below frees it
    // through Close.
    iText = aText;
    iLength = aLength;
    if (!aText || aLength < KHeaderSize || std::memcmp(aText, "MNL2", 4) != 0 || Word32(aText + 12) != 0) {
        Close();
        return KBadFile;
    }
    const int32_t count = Word32(aText + 4);
    const int32_t content = Word32(aText + 8);
    // The stated and the real length must agree once both are rounded up to 16 bytes, which allows
    // for padding at the end. A stated 1000 accepts real lengths from 993 to 1008. The sums are
    // 64-bit so that a huge stated length cannot overflow.
    if (count < 1 || count > KMaxEntries || content < 0 || (int64_t(content) + 15) / 16 != (int64_t(aLength) + 15) / 16) {
        Close();
        return KBadFile;
    }
    iEntryCount = count;
    if (!CheckRecords()) {
        Close();
        return KBadFile;
    }
    // One place per entry is enough, because a search adds each entry at most once.
    iResults = new (std::nothrow) TManualMatch[size_t(count)];
    if (!iResults) {
        Close();
        return KNoMemory;
    }
    // Blanking comes after the record check because it relies on each text ending in its zero
    // byte.
    BlankSections();
    return KOk;
}

int32_t TManualReader::CheckRecords() const {
    // Every record lies inside the data, and its parts where its head says,
    // each ending in its zero byte: a file that overruns is refused whole.
    int32_t at = KHeaderSize;
    for (int32_t i = 0; i < iEntryCount; ++i) {
        if (at < 0 || at > iLength - TManualEntry::KHeadSize) return 0;
        const TManualEntry entry(iText + at);
        const int32_t length = entry.TextLength(), keywords = entry.KeywordOffset(), body = entry.BodyOffset(),
                      searched = entry.SearchedLength();
        if (length < 0 || length > iLength - at - TManualEntry::KHeadSize) return 0;
        // The offsets must rise strictly. With length 40 and offsets 6, 12 and 30, the title takes
        // bytes 0 to 5, the keywords 6 to 11, the body 12 to 29 and the name starts at 30; bytes 5
        // and 11 must then be zero.
        if (keywords < 1 || body <= keywords || searched <= body || searched >= length) return 0;
        const uint8_t* text = iText + at + TManualEntry::KHeadSize;
        if (text[keywords - 1] != 0 || text[body - 1] != 0) return 0;
        // The body and the name need a zero byte somewhere in their own span, since other methods
        // read both as C strings.
        if (!std::memchr(text + body, 0, size_t(searched - body))) return 0;
        if (!std::memchr(text + searched, 0, size_t(length - searched))) return 0;
        at = NextRecord(at, length);
    }
    return 1;
}

// A name counts only when a byte below "A" follows it, so a longer word that merely starts with a
// listed name does not match. The feature's stored value is returned as it is, and 0 when there
// are no features. A name found nowhere gives 0, which hides a plain section and shows one marked
// "~".
int32_t TManualReader::IsSectionShown(const uint8_t* aName, const uint8_t* aEnd) const {
    for (const TCondition& condition : KConditions) {
        const int32_t n = int32_t(std::strlen(condition.iName));
        // One byte more than the name must be readable, as the byte after it is tested below.
        if (aEnd - aName <= n) continue;
        bool same = true;
        for (int32_t k = 0; k < n && same; ++k) same = Upper(aName[k]) == Upper(uint8_t(condition.iName[k]));
        if (same && aName[n] < 'A') return iFeatures ? iFeatures->Value(condition.iFeature) : 0;
    }
    if (aEnd - aName >= 3 && Upper(aName[0]) == 'U' && Upper(aName[1]) == 'S' && Upper(aName[2]) == 'A')
        return iNorthAmerica;
    return 0;
}

int32_t TManualReader::IsConditionTrue(const char* aName) const {
    const auto* name = reinterpret_cast<const uint8_t*>(aName);
    // The byte after the name is read as the text's end (a zero byte).
    return IsSectionShown(name, name + std::strlen(aName) + 1);
}

void TManualReader::BlankSections() {
    uint8_t* const end = iText + iLength;
    for (uint8_t* at = iText; at + 5 < end;) {
        uint8_t* open = const_cast<uint8_t*>(FindBytes(at, end, "<supp"));
        if (!open || open + 5 >= end) return;
        // The tag's name must end here, so a longer tag such as "<supplement" is passed over.
        if (open[5] < 1 || open[5] > 32) {
            at = open + 1;
            continue;
        }
        // A section lies inside one text: its closing tag comes before the
        // text's zero byte. Looked for further, a damaged file's section
        // would reach over the next record's head, whose lengths its blanks
        // would overwrite.
        const auto* nul = static_cast<const uint8_t*>(std::memchr(open + 5, 0, size_t(end - (open + 5))));
        uint8_t* close = const_cast<uint8_t*>(FindBytes(open + 5, nul ? nul : end, "</supp>"));
        if (!close) {
            at = open + 1;
            continue;
        }
        const uint8_t* name = open + 5;
        while (name < close && *name >= 1 && *name <= 32) ++name;
        const bool negated = name < close && *name == '~';
        if (negated) ++name;
        const bool shown = IsSectionShown(name, end) != 0;
        // Hidden when the condition fails without "~", or holds with it.
        if (shown == negated) {
            // Hidden: an HTML comment of blanks, invisible to the search too.
            std::memcpy(open, "<!--", 4);
            // The blanks run up to the last three bytes of the closing tag, which become the
            // comment's end. "<supp bt>Call</supp>" turns into "<!--", 13 blanks and "-->", again
            // 20 bytes, so the offsets in the record's head stay right.
            std::memset(open + 4, ' ', size_t(close + 4 - (open + 4)));
            std::memcpy(close + 4, "-->", 3);
            // The last thing in its text: the text ends where it began.
            const uint8_t* tail = close + 7;
            while (tail < end && *tail >= 1 && *tail <= 31) ++tail;
            // A body that was nothing but a hidden section becomes empty this way; ScoreEntry then
            // gives it 0 and it is not listed.
            if (tail < end && *tail == 0) *open = 0;
        }
        // The search resumes after the closing tag, so a section opened inside this one is not
        // judged by itself.
        at = close + 7;
    }
}

// ---- searching

void TManualReader::StartSearch(const Tdes& aQuery) {
    Reset();
    iSearching = 1;
    const int32_t n = std::min(aQuery.ByteLength(), KQuerySize - 1);
    std::memcpy(iQuery, aQuery.Ptr(), size_t(n));
    iQuery[n] = 0;
    for (int32_t i = 0; i < n && iWordCount < KMaxWords;) {
        while (i < n && Separates(uint8_t(iQuery[i]))) iQuery[i++] = 0;
        if (i >= n) break;
        iWords[iWordCount++] = iQuery + i;
        while (i < n && !Separates(uint8_t(iQuery[i]))) ++i;
        if (i < n) iQuery[i++] = 0;
    }
    iEntriesLeft = iEntryCount;
    iCurrent = KHeaderSize;
    iCurrentIndex = 0;
    iResultCount = 0;
}

// Adds up a weight for each query word, judged by its first occurrence alone; a missing word adds
// nothing but does not rule the entry out. With "map" as a whole word in the title (22) and
// "route" first met as "routes" in the body (1), the score is 23.
int32_t TManualReader::ScoreEntry(const TManualEntry& aEntry) const {
    const auto* text = reinterpret_cast<const uint8_t*>(aEntry.Text());
    const int32_t keywords = aEntry.KeywordOffset(), body = aEntry.BodyOffset(), searched = aEntry.SearchedLength();
    if (text[body] == 0 || iWordCount == 0) return 0;
    int32_t score = 0;
    for (int32_t w = 0; w < iWordCount; ++w) {
        const int32_t n = int32_t(std::strlen(iWords[w]));
        const int32_t at = FindWordStart(text, searched, 0, iWords[w], n);
        if (at < 0) continue;
        int32_t weight = at < keywords ? 11 : at < body ? 5 : 1;
        // A whole word counts double; the searched span ends in a zero byte.
        if (at + n < aEntry.TextLength() && Separates(text[at + n])) weight *= 2;
        score += weight;
    }
    return score;
}

int32_t TManualReader::SearchStep() {
    if (!iSearching) return -1;
    // The sort takes a call of its own: three entries need three calls that return 0 and a fourth
    // that sorts and returns -1. Until then the results stand in file order.
    if (iEntriesLeft <= 0 || !iText) {
        std::stable_sort(iResults, iResults + iResultCount, [](const TManualMatch& aA, const TManualMatch& aB) {
            return CompareManualMatches(aA, aB) < 0;
        });
        iSearching = 0;
        return -1;
    }
    const TManualEntry entry(iText + iCurrent);
    auto* text = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(entry.Text()));
    // The title's and the keywords' ends read as separators, so that the
    // searched span is one text.
    text[entry.KeywordOffset() - 1] = 1;
    text[entry.BodyOffset() - 1] = 1;
    const int32_t score = ScoreEntry(entry);
    // The zero bytes must be back before the step ends, or the title and the keywords would run on
    // into the text after them.
    text[entry.KeywordOffset() - 1] = 0;
    text[entry.BodyOffset() - 1] = 0;
    if (score > 0 && iResultCount < iEntryCount) iResults[iResultCount++] = TManualMatch{entry, score};
    iCurrent = NextRecord(iCurrent, entry.TextLength());
    ++iCurrentIndex;
    --iEntriesLeft;
    return 0;
}

TManualEntry TManualReader::EntryAt(int32_t aIndex) const {
    if (!iText || aIndex < 0 || aIndex >= iEntryCount) return TManualEntry();
    int32_t at = KHeaderSize;
    // Records have no index, so the cost grows with aIndex.
    for (int32_t i = 0; i < aIndex; ++i) at = NextRecord(at, TManualEntry(iText + at).TextLength());
    return TManualEntry(iText + at);
}

TManualEntry TManualReader::FindEntry(const Tdes& aName, int32_t& aIndex) const {
    aIndex = -1;
    if (!iText) return TManualEntry();
    int32_t at = KHeaderSize;
    for (int32_t i = 0; i < iEntryCount; ++i) {
        const TManualEntry entry(iText + at);
        const char* name = entry.Name();
        const int32_t n = int32_t(std::strlen(name));
        if (n == aName.ByteLength()) {
            bool same = true;
            // Only ASCII letters are folded here, unlike in the word search, which also ignores
            // accents.
            for (int32_t k = 0; k < n && same; ++k) same = Upper(uint8_t(name[k])) == Upper(aName.Ptr()[k]);
            if (same) {
                aIndex = i;
                return entry;
            }
        }
        at = NextRecord(at, entry.TextLength());
    }
    return TManualEntry();
}

// Works on the words of the last search, which stay until Reset or Close. Tags inserted for one
// word are skipped when the next is looked for, so a query for "font" or "color" does not break
// them.
void TManualReader::HighlightWords(Tdes& aText, const char* aOpen, const char* aClose) const {
    const Tptr open(aOpen), close(aClose);
    for (int32_t w = 0; w < iWordCount; ++w) {
        const int32_t n = int32_t(std::strlen(iWords[w]));
        for (int32_t from = 0;;) {
            // Marking stops once less than the reserve is free, and the remaining occurrences stay
            // plain.
            if (aText.MaxLength() - aText.ByteLength() < KHighlightReserve) break;
            const int32_t at = FindWordStart(aText.Ptr(), aText.ByteLength(), from, iWords[w], n);
            if (at < 0) break;
            // Not inside a tag: the nearest "<" or ">" before it is no "<".
            int32_t back = at - 1;
            while (back >= 0 && aText.Ptr()[back] != '<' && aText.Ptr()[back] != '>') --back;
            if (back >= 0 && aText.Ptr()[back] == '<') {
                from = at + 1;
                continue;
            }
            // The closing tag goes in first, as inserting the opening one would shift the word's
            // end.
            aText.Insert(at + n, close);
            aText.Insert(at, open);
            // Goes on behind the closing tag so that the same word is not found again. With "map"
            // at 10 and tags of 16 and 7 bytes, the search resumes at 36.
            from = at + open.ByteLength() + n + close.ByteLength();
        }
    }
}

void TManualReader::Reset() {
    iSearching = 0;
    iResultCount = 0;
    iWordCount = 0;
    iQuery[0] = 0;
    iEntriesLeft = 0;
    iCurrent = KHeaderSize;
    iCurrentIndex = 0;
}

// May be called repeatedly. The matches point into the text, so both are given up together, and
// the search is stopped first so that a later SearchStep touches neither.
void TManualReader::Close() {
    Reset();
    delete[] iResults;
    iResults = nullptr;
    delete[] iText;
    iText = nullptr;
    iLength = 0;
    iEntryCount = 0;
}
