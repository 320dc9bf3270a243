// The map compiler's reading of an OpenStreetMap file: the input's first
// byte chooses the form (even: XML, odd: PBF), the rest is the file, and the
// whole compile runs on it into a map folder of the scratch folder. It must
// compile or refuse the file with a message; a refusal leaves no map folder
// behind, and the scratch files of a small working set are gone either way.
// fuzz-runs: 600
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "tools/mapc/OsmCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize < 1 || aSize > (256u << 10)) return 0;
    static const std::string input = fuzz::ScratchPath("in");
    static const std::string output = fuzz::ScratchPath("map");
    static const std::string scratch = fuzz::ScratchPath("scratch");
    static const bool made = [] {
        std::error_code ignored;
        std::filesystem::create_directories(scratch, ignored);
        return true;
    }();
    (void)made;
    const std::string path = input + ((aData[0] & 1) ? ".osm.pbf" : ".osm");
    if (!fuzz::WriteFile(path, aData + 1, aSize - 1)) std::abort();
    mapc::TCompileOptions options;
    options.iInput = path;
    options.iOutput = output;
    // A budget small enough that even these inputs' tables spill.
    options.iBuild.iWorkingSet = size_t(1) << 16;
    options.iBuild.iScratchFolder = scratch;
    mapc::TCompileReport report;
    std::string error;
    const bool compiled = mapc::CompileOsm(options, report, error);
    std::error_code ignored;
    if (!compiled) {
        if (error.empty()) {
            std::fprintf(stderr, "a refused file without a message\n");
            std::abort();
        }
        if (std::filesystem::exists(output)) {
            std::fprintf(stderr, "a refused file left a map folder: %s\n", error.c_str());
            std::abort();
        }
    }
    if (!std::filesystem::is_empty(scratch, ignored)) {
        std::fprintf(stderr, "scratch files left behind\n");
        std::abort();
    }
    std::filesystem::remove_all(output, ignored);
    std::filesystem::remove(path, ignored);
    return 0;
}
