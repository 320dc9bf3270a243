// langgen: writes language images.
//
//   langgen language <texts> <signatures> <output image>
//       the texts of every named string, from a "name<TAB>text" table whose
//       format texts are checked against "name<TAB>conversions" signatures
//   langgen listing <texts> <output text>
//       a listing of every string's number, name and English text
//   langgen phrases <phrases> <output image>
//       the TMC event phrases, from a "code<TAB>phrase" table
//   langgen names <output image>
//       the pseudo-language whose text for each string is its name
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/langgen/LanguageImage.h"

namespace {

int Write(const std::string& aPath, const langgen::TBytes& aImage) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aImage.data()), std::streamsize(aImage.size()));
    if (!out) {
        std::fprintf(stderr, "langgen: cannot write %s\n", aPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int aArgc, char** aArgv) {
    const std::string mode = aArgc > 1 ? aArgv[1] : "";
    if (mode == "names" && aArgc == 3) return Write(aArgv[2], langgen::BuildPseudoLanguage());
    if (mode == "listing" && aArgc == 4) {
        std::vector<std::string> errors;
        langgen::TTextTable texts = langgen::ReadTable(aArgv[2], errors);
        for (const std::string& error : errors) std::fprintf(stderr, "langgen: %s\n", error.c_str());
        if (!errors.empty()) return 1;
        const std::string listing = langgen::BuildListing(texts);
        return Write(aArgv[3], langgen::TBytes(listing.begin(), listing.end()));
    }
    if (mode == "phrases" && aArgc == 4) {
        std::vector<std::string> errors;
        langgen::TBytes image = langgen::BuildEventPhrases(langgen::ReadTable(aArgv[2], errors), errors);
        for (const std::string& error : errors) std::fprintf(stderr, "langgen: %s\n", error.c_str());
        if (!errors.empty()) return 1;
        return Write(aArgv[3], image);
    }
    if (mode == "language" && aArgc == 5) {
        std::vector<std::string> errors;
        langgen::TTextTable texts = langgen::ReadTable(aArgv[2], errors);
        langgen::TTextTable signatures = langgen::ReadTable(aArgv[3], errors);
        langgen::TBytes image = langgen::BuildLanguage(texts, signatures, errors);
        for (const std::string& error : errors) std::fprintf(stderr, "langgen: %s\n", error.c_str());
        if (!errors.empty()) return 1;
        return Write(aArgv[4], image);
    }
    std::fprintf(stderr, "usage: langgen language <texts> <signatures> <output image>\n"
                         "       langgen listing <texts> <output text>\n"
                         "       langgen phrases <phrases> <output image>\n"
                         "       langgen names <output image>\n");
    return 2;
}
