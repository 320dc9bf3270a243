// A drawn map compiled once by the map builder into the scratch folder, for
// the targets that damage its files: each input damages one of the files
// named (past its first quarter, where the records are), the target reads
// the map, and the file is put back as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "search/NameFinder.h"
#include "tools/mapwriter/FixtureMap.h"

namespace fuzz {

inline std::vector<uint8_t> ReadBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TCompiledMap {
    std::string iFolder;
    std::vector<std::string> iNames;
    std::vector<std::vector<uint8_t>> iFiles;  // as compiled, one for each name

    // Damages file aFile with the input, calls aRead() and puts the file back.
    template <class TRead>
    void ReadDamaged(size_t aFile, const uint8_t* aData, size_t aSize, TRead aRead) const {
        const std::string path = iFolder + "/" + iNames[aFile];
        WriteFile(path, DamagedPastQuarter(iFiles[aFile], aData, aSize));
        aRead();
        WriteFile(path, iFiles[aFile]);
    }
};

// Stops the run (see BaseRefused) when the map does not compile.
inline TCompiledMap CompileDrawnMap(const char* aGrid, const char* aWays, std::initializer_list<const char*> aNames) {
    TCompiledMap compiled;
    compiled.iFolder = ScratchPath("map");
    mapwriter::TFixtureMap map;
    std::string error;
    ExpectBase(mapwriter::CompileFixtureMap(aGrid, aWays, compiled.iFolder, map, error), error.c_str());
    for (const char* name : aNames) {
        compiled.iNames.push_back(name);
        compiled.iFiles.push_back(ReadBytes(compiled.iFolder + "/" + name));
    }
    return compiled;
}

// The map of a folder opened through the map object (with a block pool of
// its own and 64 MB of free memory), closed when it goes.
class TOpenedMap {
public:
    explicit TOpenedMap(const std::string& aFolder) {
        MakeFolderFresh(aFolder);
        SetFreeMemorySource([]() -> int64_t { return 64 << 20; });
        if (iPool.Init() != 0) return;
        InstallNameSearchPlaces();
        iData = std::make_unique<CData>(nullptr, &iPool, nullptr, 0);
        Tbuf<MaxPathLength> path;
        path.CopyZ((aFolder + "/").c_str());
        iOpen = iData->Open(path, 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~TOpenedMap() {
        if (iData) iData->CloseMap();
    }
    TOpenedMap(const TOpenedMap&) = delete;
    TOpenedMap& operator=(const TOpenedMap&) = delete;
    bool IsOpen() const { return iOpen; }
    CData& Data() { return *iData; }

private:
    CMemBlockPool iPool;
    std::unique_ptr<CData> iData;
    bool iOpen = false;
};

} // namespace fuzz
