// The phoneme file and the road-number table read from damaged copies of
// files the map writer wrote: the input says which bytes to change and where
// to cut the files.
// fuzz-runs: 1000
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/Phonemes.h"
#include "DataCore/Database/names/RoadNumbers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "tools/mapwriter/MapAssembly.h"

namespace {

// Builds six records that differ in kind: plain texts, texts with a prefix and distance, texts
// with a language of their own, and two without text that hold only a member list. Damage can
// therefore land in each kind.
std::vector<uint8_t> PhonemeFile() {
    std::vector<mapwriter::TPhonemeDesc> r(6);
    r[0].iText = "h\x01lo";
    r[1].iText = "p";
    r[1].iPrefix = 2;
    r[1].iDistance = 1;
    r[2].iText = "b\x02rlin";
    r[2].iLanguage = "GER";
    r[3].iText = "ry";
    r[3].iPrefix = 3;
    r[3].iDistance = 2;
    r[3].iLanguage = "FRE";
    // The members' numbers match records of this vector: 2 is the German text and 3 the French
    // one, so reordering the records means renumbering here.
    r[4].iMembers = {{2, "GER"}, {0, "ENG"}, {3, "FRE"}};
    r[5].iMembers = {{1, "ENG"}};
    // The braced list has seven entries, with -1 as the second; the read loop's range in the fuzz
    // entry is chosen to overrun both its ends.
    return mapwriter::AssemblePhonemeFile(r, 4, {0, -1, 1, 2, 3, 4, 5}, {"EH", "OW"});
}

// A road-number table with its decoding table (kept for the whole run).
struct TRoadNumbers {
    mapwriter::THuffmanCode iCode;
    mapwriter::TRoadNumberTable iWritten;
    THuffmanTable* iTable = nullptr;
};

// Built on the first call and shared afterwards. The code comes from the same texts that are then
// written with it, so each symbol they use has a code.
TRoadNumbers* RoadNumbers() {
    static TRoadNumbers* numbers = [] {
        const std::vector<std::string> texts = {"A1", "E45/A7", "M25", "1"};
        auto* n = new TRoadNumbers{mapwriter::CodeForSymbols(mapwriter::RoadNumberSymbols(texts)), {}, nullptr};
        n->iWritten = mapwriter::WriteRoadNumbers(texts, n->iCode);
        std::vector<uint8_t> table = n->iCode.TableBytes();
        // Appends four zero bytes, counted in the size passed below, so that reading slightly past
        // the codes stays inside the vector.
        table.resize(table.size() + 4);
        TBitReader scratch;
        int32_t consumed = 0;
        n->iTable = CompileAndFreeHuffmanTree(
            LoadHuffmanTableFromMemory(table.data(), int32_t(table.size()), &consumed, scratch));
        return n;
    }();
    return numbers;
}

// True only if the bytes were written and the file then opened. Each call with the same name
// overwrites the same scratch file.
bool Open(const std::vector<uint8_t>& aBytes, const char* aName, RGameFile& aFile) {
    const std::string path = fuzz::ScratchPath(aName);
    return fuzz::WriteFile(path, aBytes) && aFile.Open(Tbuf<256>(path.c_str())) == 0;
}

// The undamaged files open and read their first record.
void CheckBase(const std::vector<uint8_t>& aPhonemes) {
    {
        RGameFile file;
        fuzz::ExpectBase(Open(aPhonemes, "phonemes", file), "phoneme file");
        // Declared after the file, so the cache is destroyed before the file it is attached to.
        CGameFileCache cache(100, 100, nullptr);
        cache.Attach(file, 10, 0, true, false);
        CPhonemeFile reader;
        fuzz::ExpectBase(reader.Open(&cache, 780, false) == 0, "phoneme file header");
        Tbuf<256> out;
        int32_t language = 0;
        reader.ReadPhonemeText(0, out, &language, -1);
        fuzz::ExpectBase(out.Length() > 0, "first phoneme text");
    }
    TRoadNumbers* numbers = RoadNumbers();
    RGameFile file;
    fuzz::ExpectBase(Open(numbers->iWritten.iBytes, "numbers", file), "road-number file");
    CGameFileCache cache(100, 100, nullptr);
    cache.Attach(file, 10, 0, true, false);
    TRoadNumberInfo info;
    info.iIndexBits = numbers->iWritten.iIndexBits;
    info.iDataOffset = numbers->iWritten.iDataOffset;
    // Equals the number of texts in RoadNumbers(); record 1, read below, is "E45/A7".
    info.iCount = 4;
    info.iTextTable = numbers->iTable;
    CRoadNumberReader reader;
    fuzz::ExpectBase(reader.Init(&cache, info) == 0, "road-number table");
    Tbuf<64> out;
    reader.ReadRoadNumber(1, out);
    fuzz::ExpectBase(out.Length() > 0, "second road number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> phonemes = PhonemeFile();
    // The comma expression runs the check once, on the first input, and needs the phonemes
    // initialised above it.
    static const bool based = (CheckBase(phonemes), true);
    (void)based;
    // Gives -1 to KLocaleCount - 1; a first byte of 0 and an empty input both give -1.
    const int32_t locale = aSize > 0 ? aData[0] % (KLocaleCount + 1) - 1 : -1;
    {
        RGameFile file;
        if (Open(fuzz::Damaged(phonemes, aData, aSize), "phonemes", file)) {
            CGameFileCache cache(100, 100, nullptr);
            cache.Attach(file, 10, aSize > 1 && (aData[1] & 1) ? 1 : 0, true, false);
            CPhonemeFile reader;
            // Bit 0 of the third byte picks the number and bit 1 the flag independently: 3 gives
            // 729 and true, 0 gives 780 and false.
            if (reader.Open(&cache, aSize > 2 && (aData[2] & 1) ? 729 : 780, aSize > 2 && (aData[2] & 2)) == 0) {
                Tbuf<256> out;
                int32_t language = 0, id = 0;
                // Runs past both ends: -1, 7 and 8 lie outside the seven-entry list, and 6 is
                // already beyond the six records. Results are ignored, since damaged data may give
                // anything.
                for (int32_t n = -1; n <= 8; ++n) {
                    reader.GetNamePhonemeId(n, &id);
                    reader.GetNamePhonemes(n, out, KPhonemeSameLanguage, locale);
                    reader.GetNamePhonemes(n, out, KPhonemeIdGiven, locale);
                    reader.ReadPhonemeText(n, out, &language, locale);
                }
            }
        }
    }
    {
        TRoadNumbers* numbers = RoadNumbers();
        RGameFile file;
        if (Open(fuzz::Damaged(numbers->iWritten.iBytes, aData, aSize), "numbers", file)) {
            CGameFileCache cache(100, 100, nullptr);
            cache.Attach(file, 10, 0, true, false);
            TRoadNumberInfo info;
            // The written table has no slope; odd inputs give it one (or a
            // divisor of 0, which must be refused).
            if (aSize > 4 && (aData[3] & 1)) {
                info.iNum = aData[3];
                // Ranges from -128 to 127; a byte of 128 gives the divisor 0.
                info.iDen = aData[4] - 128;
            }
            info.iIndexBits = numbers->iWritten.iIndexBits;
            info.iDataOffset = numbers->iWritten.iDataOffset;
            // Two more than the four texts written, so rows 4 and 5 pass as counted although the
            // writer was given no text for them.
            info.iCount = 6;
            info.iTwoByteTexts = aSize > 5 && (aData[5] & 1);
            info.iTextTable = numbers->iTable;
            CRoadNumberReader reader;
            if (reader.Init(&cache, info) == 0) {
                Tbuf<64> out;
                // Rows -1 and 6 fall just outside the count set above.
                for (int32_t r = -1; r <= 6; ++r) reader.ReadRoadNumber(r, out);
            }
        }
    }
    return 0;
}
