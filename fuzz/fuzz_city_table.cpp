// The city table, its country sections and the block cache that reads them
// come from a map's "tables.dat". The input becomes that file: on its own, or
// XORed over a valid file written by the map writer so that mutations land in
// real structures. The input's first bytes also choose positions, lengths and
// field widths, as a damaged map information would.
// fuzz-runs: 1500
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/records/CityTable.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "tools/mapwriter/CityTableWriter.h"

namespace {

// The base check in Valid() and every run write to this one path, so each input replaces the file
// of the run before it.
const std::string& Path() {
    static const std::string path = fuzz::ScratchPath("tables.dat");
    return path;
}

// The undamaged file with the places inside it: iSections and iCities are byte offsets into iFile,
// and iLength counts from iCities. iCodeTable is kept for the whole process and shared by all
// runs.
struct TValid {
    std::vector<uint8_t> iFile;
    int32_t iSections = 0;
    int32_t iCities = 0;
    int32_t iLength = 0;
    TCountrySectionLayout iLayout;
    THuffmanTable* iCodeTable = nullptr;
};

const TValid& Valid() {
    static const TValid valid = [] {
        using namespace mapwriter;
        std::vector<TCountryEntry> countries(3);
        const char* codes[] = {"GBR", "NY", "FRA"};
        for (int c = 0; c < 3; ++c) {
            countries[size_t(c)].iCode = codes[c];
            countries[size_t(c)].iLanguage = 15 + c;
            // Country c gets 2 + c cities, nine in all. City 0 of each has -1 in its fifth field
            // and the others 0; city 2, for example, is {2, 200, -200, 4, 0, 0}.
            for (int i = 0; i < 2 + c; ++i)
                countries[size_t(c)].iCities.push_back(TCityEntry{i, 100 * i, -100 * i, i * i, i ? 0 : -1, i & 1});
        }
        const TCityTableBlobs blobs = WriteCityTable(countries);
        TValid v;
        // Eight zero bytes come first, so the sections start at 8 rather than at 0.
        v.iFile.assign(8, 0);
        v.iSections = int32_t(v.iFile.size());
        v.iFile.insert(v.iFile.end(), blobs.iSections.begin(), blobs.iSections.end());
        // The position skips the first four bytes of the city blob and the length drops the same
        // four, so both still end at the file's end. With 20 bytes of sections and a 40-byte blob,
        // iCities is 32, iLength 36 and the file 68 bytes.
        v.iCities = int32_t(v.iFile.size()) + 4;
        v.iLength = int32_t(blobs.iCities.size()) - 4;
        v.iFile.insert(v.iFile.end(), blobs.iCities.begin(), blobs.iCities.end());
        v.iLayout = TCountrySectionLayout{blobs.iBitsA, blobs.iBitsB, blobs.iBitsC, blobs.iBitsD};
        std::vector<uint8_t> table = blobs.iCountryCodeTable;
        table.resize(table.size() + 4);
        TBitReader scratch;
        v.iCodeTable = CompileAndFreeHuffmanTree(
            LoadHuffmanTableFromMemory(table.data(), int32_t(table.size()), nullptr, scratch));
        // The undamaged file loads with every city.
        fuzz::ExpectBase(v.iCodeTable != nullptr && fuzz::WriteFile(Path(), v.iFile), "country code table");
        RGameFile tables;
        fuzz::ExpectBase(tables.Open(Tptr(Path().c_str())) == 0, "tables file");
        // The pool is declared before the table that holds its address, so it is destroyed after
        // it.
        CMemBlockPool pool;
        pool.Init();
        CCityTable cities(&pool);
        fuzz::ExpectBase(cities.Load(tables, v.iCities, v.iLength) == 0 && cities.CityCount() > 0,
                         "city table");
        cities.Release();
        tables.Close();
        return v;
    }();
    return valid;
}

// Gives 0 past the end of the input, so that a short input still makes every choice.
int32_t Pick(const uint8_t* aData, size_t aSize, size_t aAt) { return aAt < aSize ? aData[aAt] : 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const TValid& valid = Valid();
    const bool overlay = aSize > 0 && (aData[0] & 1);
    std::vector<uint8_t> file;
    if (overlay) {
        file = valid.iFile;
        // Bytes 0 to 7 only steer the run; byte 8 changes file byte 0, and a zero byte changes
        // nothing. Bytes from 8 on are also used below as choices.
        for (size_t i = 8; i < aSize && i - 8 < file.size(); ++i) file[i - 8] ^= aData[i];
    } else {
        file.assign(aData, aData + aSize);
    }
    if (!fuzz::WriteFile(Path(), file)) return 0;

    RGameFile tables;
    if (tables.Open(Tptr(Path().c_str())) != 0) return 0;
    CMemBlockPool pool;
    pool.Init();
    CCityTable cities(&pool);
    // The shift runs from -4 to 3, and a byte of 4 leaves the valid position.
    const int32_t shift = Pick(aData, aSize, 1) % 8 - 4;
    const int32_t cityAt = overlay ? valid.iCities + shift : Pick(aData, aSize, 2);
    // Over the valid file the length is off by -8 to 7, and a byte of 8 keeps it exact. Otherwise
    // it is a multiple of 4 up to 1020.
    const int32_t length = overlay ? valid.iLength + Pick(aData, aSize, 3) % 16 - 8 : Pick(aData, aSize, 3) * 4;
    TCountrySectionLayout layout = valid.iLayout;
    // Widths run from 0 to 39, so some exceed 32 bits. iBitsB and iBitsC keep their valid values.
    if (Pick(aData, aSize, 4) & 1) layout.iBitsA = uint32_t(Pick(aData, aSize, 5) % 40);
    if (Pick(aData, aSize, 4) & 2) layout.iBitsD = uint32_t(Pick(aData, aSize, 6) % 40);
    if (cities.Load(tables, cityAt, length) == 0) {
        cities.LoadSections(layout, tables, Pick(aData, aSize, 4) & 4 ? nullptr : valid.iCodeTable,
                            overlay ? valid.iSections : Pick(aData, aSize, 7));
        int32_t record[ECityWords];
        // Starts one before the first city and ends one past the last, so both outer neighbours
        // are asked for; city 39 is the highest tried.
        for (int32_t city = -1; city <= cities.CityCount() && city < 40; ++city) {
            cities.ReadCity(city, record);
            cities.FindSectionOfId(city);
            cities.FindMarkedCity(city);
            cities.FindRootCity(city);
        }
        cities.FindSectionByCode(Tbuf<8>("gbr"));
        cities.SetCurrentSection(Pick(aData, aSize, 8) % 4);
        cities.CurrentSection();
    }
    cities.Release();

    // The cache itself over the same bytes: reads and views at positions
    // the input chooses.
    CGameFileCache cache(10, 1000, &pool);
    if (cache.Attach(tables, 2 + Pick(aData, aSize, 9) % 6, 1 + Pick(aData, aSize, 10), true, false)) {
        uint8_t buffer[600];
        // Each pair of bytes is one operation, at most 25 of them: the first gives position and
        // kind, the second the length.
        for (size_t i = 11; i + 1 < aSize && i < 60; i += 2) {
            cache.iPosition = int32_t(aData[i]) * 7;
            // At most 510, which fits the 600-byte buffer.
            const int32_t count = aData[i + 1] * 2;
            if (aData[i] & 1) {
                const uint8_t* view = nullptr;
                int32_t accessible = 0;
                const int32_t got = cache.GetData(count + 1, view, accessible);
                volatile uint8_t sink = 0;
                // Reading every byte into a volatile makes the compiler keep the reads, so a view
                // shorter than the returned count shows up under a memory checker.
                for (int32_t k = 0; view && k < got; ++k) sink = uint8_t(sink + view[k]);
            } else {
                cache.Read(count, buffer, aData[i] & 2 ? int32_t(sizeof buffer) : 0);
            }
            // Memory is given back between operations, after the last use of the view, so that
            // later reads meet a reduced cache.
            if (aData[i] % 7 == 0) cache.ReduceMemory(aData[i + 1] % 3);
        }
    }
    cache.Release();
    tables.Close();
    return 0;
}
