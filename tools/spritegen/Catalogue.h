// The catalogue of the system's own images (graphics/assets/catalogue.txt):
// every group and item that the system reads from its packs, with the kind,
// size, depth and look of each, the picture the generator draws and what
// it is for. One line per run of items:
//
//   <pack> <group> <items> <kind> <size> <depth> <look> <motif> <purpose...>
//
//   pack    main (data.chk), icons (data_i<s|m|l><1|2>.chk, addressed as
//           groups 446 to 503), li (the junction pictures, data_li<s|m|l>.chk)
//   items   numbers and ranges: 0-29,31-60
//   kind    sprite, raw or sound (a raw item holding a WAV image)
//   size    WxH in pixels for a sprite (icons and li: at the medium screen
//           size, first variant), the byte count for a raw item, the
//           duration in milliseconds for a sound
//   depth   8 or 16 for a sprite, - for a raw item or a sound
//   look    opaque (every pixel drawn), key (plain pixels, the transparent
//           key colour around the picture) or rle (run-length runs,
//           transparent outside); - for a raw item or a sound
//   motif   the picture: name[:argument][@scheme]; a sound's is
//           sound:<voice> (tools/spritegen/SoundArt.h)
//
// Groups that other generators fill (the fonts' glyphs, the language
// images) are named so that the catalogue covers every group the system
// reads:
//
//   elsewhere <pack> <first>-<last> <purpose...>
//
// Blank lines and lines starting with "#" are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace spritegen {

enum class EPack { EMain, EIcons, ELi };
enum class EKind { ESprite, ERaw, ESound };
enum class ELook { ENone, EOpaque, EKey, ERle };

struct TCatalogueItem {
    EPack iPack;
    int32_t iGroup;
    int32_t iItem;
    EKind iKind;
    int32_t iWidth;   // sprite pixels; raw: the byte count; sound: milliseconds
    int32_t iHeight;  // sprite pixels; raw: 0
    int32_t iDepth;   // 8 or 16; raw: 0
    ELook iLook;
    std::string iMotif;   // the name before ":" and "@"
    std::string iArgument;
    std::string iScheme;  // colours: day unless named
    std::string iPurpose;
    int32_t iLine;        // in the catalogue file
};

class TCatalogue {
public:
    // Throws std::runtime_error naming the line of a malformed entry, a
    // number out of range, or an item listed twice.
    static TCatalogue Parse(const std::string& aText);
    static TCatalogue Read(const std::string& aPath);

    const std::vector<TCatalogueItem>& Items() const { return iItems; }
    // The entry of a group and item of a pack, or null.
    const TCatalogueItem* Find(EPack aPack, int32_t aGroup, int32_t aItem) const;
    // Every group number a pack is asked for, ascending.
    std::vector<int32_t> Groups(EPack aPack) const;
    // Whether another generator fills a group.
    bool IsElsewhere(EPack aPack, int32_t aGroup) const;
    // Items of one group, ascending by item number.
    std::vector<const TCatalogueItem*> GroupItems(EPack aPack, int32_t aGroup) const;

private:
    struct TElsewhere {
        EPack iPack;
        int32_t iFirst, iLast;
    };
    std::vector<TCatalogueItem> iItems;
    std::vector<TElsewhere> iElsewhere;
};

const char* PackName(EPack aPack);
// The icon packs are made for three screen size classes (1 small, 2 medium,
// 3 large) in two variants (2 the large icons); sizes scale from the
// medium first variant by this rule, at least 1 pixel.
int32_t ScaleIconSide(int32_t aSide, int32_t aSizeClass, int32_t aVariant);
// The icon pack's own group number of an addressed group (446 -> 1).
constexpr int32_t KIconGroupShift = 445;
// The main pack holds groups 0 to KMainPackGroups - 1; numbers from the
// icon groups on are served by the icon packs.
constexpr int32_t KMainPackGroups = 446;
constexpr int32_t KFirstIconGroup = 446;
constexpr int32_t KLastIconGroup = 503;

} // namespace spritegen
