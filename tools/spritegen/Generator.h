// The generator: draws every entry of the catalogue and writes
//  - the main pack's image groups as pack-writer layouts (merged into
//    "data.chk" by the demo data's layout with the other groups): one layout
//    per run of groups, "main-<first>-<last>.layout", their sprite bytes in
//    "main-images.bin" and the raw items beside them;
//  - the icon packs "data_i<s|m|l><1|2>.chk" and the junction-picture packs
//    "data_li<s|m|l>.chk", whole, each with its information item;
//  - a contact sheet: every generated sprite, labelled with pack, group and
//    item, on one PNG;
//  - a flag sheet: every country flag at its own size and at the sizes the
//    screens stretch it to, labelled with group, item and code.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/spritegen/Catalogue.h"
#include "tools/spritegen/SpriteEncode.h"

namespace spritegen {

// The runs of main-pack groups the generator owns (first, last); the groups
// between them belong to the fonts and the language images.
std::vector<std::pair<int32_t, int32_t>> MainImageRuns();

struct TGeneratedPack {
    std::string iName;  // file name, or "data.chk" for the main pack's image groups
    // items by pack group: sprite blocks or raw bytes (the whole item's data)
    struct TItem {
        int32_t iGroup;  // the pack's own group number
        int32_t iItem;
        bool iRaw;
        TSpriteBlock iSprite;
        std::vector<uint8_t> iRawBytes;
        const TCatalogueItem* iEntry;
    };
    std::vector<TItem> iItems;
};

class TGenerator {
public:
    explicit TGenerator(const TCatalogue& aCatalogue) : iCatalogue(aCatalogue) {}
    // Draws everything; throws std::runtime_error naming the entry that
    // cannot be drawn.
    void Generate();
    const std::vector<TGeneratedPack>& Packs() const { return iPacks; }

    void WriteMainLayouts(const std::string& aFolder) const;
    void WritePacks(const std::string& aFolder) const;
    void WriteContactSheet(const std::string& aPngPath) const;
    // aScale: each pixel drawn aScale x aScale times.
    void WriteFlagSheet(const std::string& aPngPath, int32_t aScale) const;

private:
    TGeneratedPack MakeMainImages() const;
    TGeneratedPack MakeSizedPack(EPack aPack, int32_t aSizeClass, int32_t aVariant) const;

    const TCatalogue& iCatalogue;
    std::vector<TGeneratedPack> iPacks;
};

// "data_im1.chk" and the like: the base name with the size letter of a class
// and the variant (0 for none) before the dot.
std::string SizedPackName(const std::string& aBase, int32_t aSizeClass, int32_t aVariant);

} // namespace spritegen
