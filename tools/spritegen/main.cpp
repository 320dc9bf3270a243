// spritegen: draws every image of the catalogue and writes the packs.
//
//   spritegen CATALOGUE --layouts DIR --packs DIR [--sheet FILE.png] [--flags FILE.png]
//
// --layouts: the main pack's image groups as pack-writer layouts (with the
// sprite bytes beside them), included by the demo data's main-pack layout;
// --packs: the icon packs and junction-picture packs, whole; --sheet: the
// contact sheet; --flags: the flag sheet (every country flag at the sizes
// the screens draw it, twice enlarged). Exit code 1 with a message naming the catalogue line on
// any failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/spritegen/Generator.h"

int main(int aArgc, char** aArgv) {
    std::string catalogue, layouts, packs, sheet, flags;
    for (int i = 1; i < aArgc; ++i) {
        const bool more = i + 1 < aArgc;
        if (!std::strcmp(aArgv[i], "--layouts") && more) layouts = aArgv[++i];
        else if (!std::strcmp(aArgv[i], "--packs") && more) packs = aArgv[++i];
        else if (!std::strcmp(aArgv[i], "--sheet") && more) sheet = aArgv[++i];
        else if (!std::strcmp(aArgv[i], "--flags") && more) flags = aArgv[++i];
        else if (catalogue.empty() && aArgv[i][0] != '-') catalogue = aArgv[i];
        else catalogue.clear(), i = aArgc;
    }
    if (catalogue.empty() || layouts.empty() || packs.empty()) {
        std::fprintf(stderr, "usage: spritegen CATALOGUE --layouts DIR --packs DIR [--sheet FILE.png] [--flags FILE.png]\n");
        return 2;
    }
    try {
        const spritegen::TCatalogue entries = spritegen::TCatalogue::Read(catalogue);
        spritegen::TGenerator generator(entries);
        generator.Generate();
        generator.WriteMainLayouts(layouts);
        generator.WritePacks(packs);
        if (!sheet.empty()) generator.WriteContactSheet(sheet);
        if (!flags.empty()) generator.WriteFlagSheet(flags, 2);
    } catch (const std::exception& aError) {
        std::fprintf(stderr, "spritegen: %s\n", aError.what());
        return 1;
    }
    return 0;
}
