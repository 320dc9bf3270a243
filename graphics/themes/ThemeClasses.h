// The theme classes behind IUITheme: the common base with its slot, sprite
// list and colour tables, the seven built-in themes and the theme read from a
// theme pack file.
//
// A sprite slot names the pack group (and the pack: 0 the main pack,
// otherwise the theme pack) whose items feed one or more of the 48 sprite
// lists; slots 2 to 36 are used. A theme pack file is a resource pack read as
// raw items, little-endian inside:
//   group 0, item 0   any raw item (must exist)
//   group 0, item 1   int16 per slot from slot 0 (at most 37): >= 0 the theme
//                     pack's group for that slot, < 0 the slot unchanged
//   group 1, item 0   uint32 per colour id from 0 (at most 167): 0xFFFFFFFF
//                     unchanged, top byte 0xFF palette index in the low
//                     byte, else 0x00RRGGBB kept exactly
//   group 1, item 1   int16 brightness and contrast of disabled images,
//                     -1 keeps the value, else its low byte
//   other groups      the slots' sprites; every item must be a sprite
#pragma once
#include <cstdint>

#include "graphics/themes/UITheme.h"

class CUIThemeBase : public CBase, public IUITheme {
public:
    struct TSlot {
        int32_t iGroup;
        uint8_t iSource;  // 0 the main pack, otherwise the theme pack
    };
    struct TSpriteList {
        const CSprite* const* iFirst;
        int32_t iCount;
    };
    static constexpr uint8_t KSourceNone = 255;
    // The lists of the built-in tables (data/theme_tables.txt).
    enum EThemeList : int32_t {
        EListDefaults, EListDefault, EListOstev, EListMorvintal, EListPashet, EListDunvek, EListDunvekNight,
        EListBase,  // the base slots
    };

    explicit CUIThemeBase(MThemeEnvironment* aEnvironment);
    ~CUIThemeBase() override;

    int32_t Load() override;
    void Unload() override;
    int32_t GetSprite(int32_t aList, const TPoint& aSize, int32_t aIndex, CThemeSprite& aOut) override;
    int32_t GetColour(int32_t aId) override;
    uint32_t GetColourRgb(int32_t aId) override;
    int32_t HasColour(int32_t aId) override;
    void GetDimLevels(int32_t& aBrightness, int32_t& aContrast) override;

    // The environment, main pack and palette again from aEnvironment.
    void Refresh(MThemeEnvironment* aEnvironment);

    const TSlot& Slot(int32_t aSlot) const { return iSlots[aSlot]; }
    const TSpriteList& SpriteList(int32_t aList) const { return iLists[aList]; }
    uint32_t ColourEntry(int32_t aId) const { return iColours[aId]; }
    int32_t LoadedGroupCount() const { return iLoadedCount; }

protected:
    void SetDefaultSlots();
    void SetDefaultColours();
    void SetSlot(int32_t aSlot, int32_t aGroup, uint8_t aSource = 0) { iSlots[aSlot] = {aGroup, aSource}; }
    void ClearSlots();
    void ClearColours();
    // Colour setters: the nearest palette colour with that entry's RGB, a
    // palette index, an exact RGB with its nearest index, another id's entry.
    void SetColourNearest(int32_t aId, uint32_t aRgb);
    void SetColourIndex(int32_t aId, int32_t aIndex);
    void SetColourExact(int32_t aId, uint32_t aRgb);
    void SetColourSameAs(int32_t aId, int32_t aOther) { iColours[aId] = iColours[aOther]; }
    // Applies one colour list of the built-in tables (ThemeTables.cpp).
    void ApplyColourList(int32_t aList);
    void ApplySlotList(int32_t aList);
    void SetDimLevels(int32_t aBrightness, int32_t aContrast);
    // Loads and keeps every slot's group and fills the sprite lists: 1, or 0
    // when a group cannot be loaded or holds an item that is not a sprite.
    int32_t LoadSprites(CResourceHandler* aThemePack);
    void ReleaseSprites();
    // Back to a constructed theme with nothing set: no slots, no colours,
    // grey levels 30 and 50.
    void Empty();

    MThemeEnvironment* iEnvironment;
    CResourceHandler* iMainPack = nullptr;
    CPalette* iPalette = nullptr;

private:
    int32_t CollectGroup(CResourceHandler* aPack, int32_t aGroup, int32_t aCount, int32_t& aFilled);

    TSlot iSlots[KThemeSlotCount];
    int32_t iLoadedCount = 0;
    struct TLoadedGroup {
        int32_t iGroup;
        uint8_t iSource;
        int32_t iItemCount;
        int32_t iFirstSprite;  // index into the sprite array, -1 until collected
    } iLoaded[KThemeSlotCount] = {};
    TSpriteList iLists[KThemeSpriteListCount] = {};
    const CSprite** iSprites = nullptr;  // owned array; the sprites are the packs'
    uint32_t iColours[KThemeColourCount];
    int8_t iBrightness = 30;
    int8_t iContrast = 50;
};

class CUIThemeDefault : public CUIThemeBase {
public:
    explicit CUIThemeDefault(MThemeEnvironment* aEnvironment);
};

class CUIThemeOstev : public CUIThemeBase {
public:
    explicit CUIThemeOstev(MThemeEnvironment* aEnvironment);
};

class CUIThemeMorvintal : public CUIThemeBase {
public:
    explicit CUIThemeMorvintal(MThemeEnvironment* aEnvironment);
};

class CUIThemePashet : public CUIThemeBase {
public:
    explicit CUIThemePashet(MThemeEnvironment* aEnvironment);
};

// The themes whose slots follow the screen size; the night form has its
// own colours and a darker slot 14.
class CUIThemeDunvekBase : public CUIThemeBase {
public:
    CUIThemeDunvekBase(MThemeEnvironment* aEnvironment, int32_t aNight);
    int32_t Load() override;
    // Slots 2 to 14, 19 to 21, 25 and 32 for a screen of aWidth x aHeight.
    void SetSlotsForScreen(int32_t aWidth, int32_t aHeight, int32_t aNight);
    int32_t IsNight() const { return iNight; }

protected:
    int32_t iNight;
};

class CUIThemeDunvek : public CUIThemeDunvekBase {
public:
    explicit CUIThemeDunvek(MThemeEnvironment* aEnvironment);
};

class CUIThemeDunvekNight : public CUIThemeDunvekBase {
public:
    explicit CUIThemeDunvekNight(MThemeEnvironment* aEnvironment);
};

class CUIThemeLorvit : public CUIThemeDunvek {
public:
    explicit CUIThemeLorvit(MThemeEnvironment* aEnvironment);
    int32_t Load() override;
    // Slots 23 and 24 for the screen size.
    void SetLorvitSlotsForScreen(int32_t aWidth, int32_t aHeight);
};

class CUIThemeResourceFile : public CUIThemeBase {
public:
    explicit CUIThemeResourceFile(MThemeEnvironment* aEnvironment) : CUIThemeBase(aEnvironment) {}
    ~CUIThemeResourceFile() override;

    // 1 when loaded from the theme pack at aPath; -1 when the file is
    // missing or lacks what a theme needs (the theme is then emptied).
    // Leaves with the pack's error when it cannot be opened.
    int32_t LoadFromFile(const Tdes& aPath);
    // Loads again from the last path: LoadFromFile's result, or the code it
    // left with.
    int32_t Load() override;
    // Deletes the pack and empties the theme.
    void Unload() override;
    const Tdes& Path() const { return iPath; }

private:
    int32_t ReadSlotTable();
    int32_t ReadColourTable();

    CResourceHandler* iPack = nullptr;
    Tbuf<512> iPath;
};

// The sprite-list table: the slot a list draws on, the item of the slot's
// group it starts at, the size of its blocks, and its picking flags (bit 0:
// the width must match too).
struct TThemeListRow {
    uint8_t iSlot;
    uint8_t iFirst;
    uint8_t iStep;
    uint8_t iFlags;
};
const TThemeListRow& ThemeListRow(int32_t aList);  // aList 0 to 47

// The screen sizes that take the large slot groups: 480 x 272 and up, either
// way round.
int32_t IsLargeThemeScreen(int32_t aWidth, int32_t aHeight);
