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
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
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

} // namespace fuzz
