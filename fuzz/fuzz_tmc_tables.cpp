// The TMC location tables beside a map: "traffic.dat" (its table codes)
// and "tmccodes.dat" (the sorted entries, three or five words each), as the
// traffic side reads them, and the project's location table as the map
// compiler reads it. Good tables written by the compiler's own writers must
// load and answer every key; each input then stands in for one of the
// files, whole or as damage over the good one, and every key is looked up
// and walked.
// fuzz-runs: 500
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzMaps.h"
#include "tools/mapc/TrafficTables.h"
#include "traffic/location/TmcMapManager.h"

namespace {

constexpr int32_t KLocations = 300;  // two pages

std::vector<mapc::TTmcEntry> GoodEntries() {
    std::vector<mapc::TTmcEntry> entries;
    for (int32_t k = 0; k < KLocations; ++k) {
        mapc::TTmcEntry e;
        e.iKey = uint32_t(k + 1) | (k == KLocations - 1 ? (1u << 22) : 0u) | (k % 2 ? 0x01000000u : 0u);
        e.iPositive = k % 7 == 0 ? -1 : 1000 + k;
        e.iNegative = k % 5 == 0 ? -2 : 2000 + k;
        e.iNextPositive = uint32_t(k + 2);
        e.iNextNegative = uint32_t(k);
        entries.push_back(e);
    }
    return entries;
}

// Loads the folder and asks every key the good table holds and some more.
void Exercise(const std::string& aFolder, int32_t aChainKeys, const uint8_t* aData, size_t aSize, bool aGood) {
    CTMCMapManager tables(nullptr);
    if (!tables.LoadFrom(aFolder, aChainKeys)) {
        if (aGood) fuzz::ExpectBase(false, "the good tables load");
        return;
    }
    for (int32_t k = 0; k <= KLocations + 1; ++k) {
        for (uint32_t table : {0u, 0x01000000u}) {
            const uint32_t key = uint32_t(k) | table;
            TLocationCodeEntry entry;
            const int32_t found = tables.Lookup(key, entry);
            if (found && entry.iKey != key) __builtin_trap();
            if (aGood && k >= 1 && k <= KLocations && bool(table) == bool((k - 1) % 2) && !found)
                fuzz::ExpectBase(false, "every key of the good table is found");
        }
        CTMCMapManager::TChainQuery query;
        query.iExtent = int8_t(k % 8);
        query.iCount = query.iExtent + 1;
        query.iStartLocation = uint32_t(k);
        query.iDirection = int8_t(k % 3 - 1);
        int32_t nodes[8];
        uint32_t last = 0;
        const int32_t n = tables.WalkChain(query, k % 2, nodes, 8, &last);
        if (n < 0 || n > 8) __builtin_trap();
        for (int32_t i = 0; i < n; ++i)
            if (nodes[i] < 0 || nodes[i] > 0x0FFFFFFF) __builtin_trap();
    }
    // Texts from the input as location codes.
    std::string text(reinterpret_cast<const char*>(aData), std::min<size_t>(aSize, 12));
    const int32_t key = tables.LocationKeyFromText(text.c_str());
    if (key != -1 && (key & 0x00C00000) != 0) __builtin_trap();  // never into the flag bits
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string folder = fuzz::ScratchFolder() + "/";
    static std::vector<uint8_t> goodCodes[2];
    static const std::string goodDat = "Monaco\nTMC location tables\nMC1AB2\n";
    static const bool base = [] {
        std::string error;
        for (int32_t words = 0; words < 2; ++words) {
            fuzz::ExpectBase(mapc::WriteTmcCodes(folder + "tmccodes.dat", GoodEntries(), words == 1, error),
                             "the compiler writes the code table");
            goodCodes[words] = fuzz::ReadBytes(folder + "tmccodes.dat");
            fuzz::WriteFile(folder + "traffic.dat", goodDat);
            Exercise(folder, words, nullptr, 0, true);
        }
        mapc::TTmcTable table;
        fuzz::ExpectBase(mapc::ParseTmcTable("table MC1\nstretch 100 7.42,43.73 7.43,43.74 A Road\n", table, error) &&
                             table.iStretches.size() == 1,
                         "the location table reads");
        return true;
    }();
    (void)base;
    if (aSize == 0) return 0;
    const uint8_t mode = aData[0];
    const uint8_t* data = aData + 1;
    const size_t size = aSize - 1;
    const int32_t words = mode & 1;
    switch ((mode >> 1) % 4) {
    case 0:  // the input as traffic.dat
        fuzz::WriteFile(folder + "traffic.dat", data, size);
        fuzz::WriteFile(folder + "tmccodes.dat", goodCodes[words]);
        break;
    case 1:  // the input as the code table
        fuzz::WriteFile(folder + "traffic.dat", goodDat);
        fuzz::WriteFile(folder + "tmccodes.dat", data, size);
        break;
    case 2: {  // damage over the good code table
        std::vector<uint8_t> damaged = goodCodes[words];
        const size_t at = size ? (size_t(data[0]) * 97) % damaged.size() : 0;
        for (size_t k = 1; k < size && at + k - 1 < damaged.size(); ++k) damaged[at + k - 1] ^= data[k];
        fuzz::WriteFile(folder + "traffic.dat", goodDat);
        fuzz::WriteFile(folder + "tmccodes.dat", damaged);
        break;
    }
    default: {  // the project's location table
        mapc::TTmcTable table;
        std::string error;
        if (mapc::ParseTmcTable(std::string(reinterpret_cast<const char*>(data), size), table, error)) {
            for (const mapc::TTmcStretch& s : table.iStretches)
                if (s.iTable < 0 || s.iTable >= int32_t(table.iCodes.size())) __builtin_trap();
        } else if (error.empty()) {
            __builtin_trap();  // a refusal names its reason
        }
        return 0;
    }
    }
    Exercise(folder, words, data, size, false);
    return 0;
}
