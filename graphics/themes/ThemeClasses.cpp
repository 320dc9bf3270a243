/*
 * Turns a theme into sprite lists and colours that can be looked up by number. Slots name resource
 * groups; LoadSprites loads each distinct group once, gathers its sprites into one shared array
 * and cuts that into lists by KListRows, from which GetSprite picks by size. Colours are packed
 * words holding both an RGB value and a palette index. Constructors lay defaults first and the
 * theme's own lists over them, while some Load overrides choose slots by screen size or read them
 * from a pack file. Slots must therefore be settled before LoadSprites runs, and GetSprite finds
 * nothing until it has succeeded.
 */
#include "graphics/themes/ThemeClasses.h"

#include <new>

#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"

namespace {

// Indexed by list number; a row starts with its slot and the first item it takes from that slot's
// group. Rows may share a slot: lists 8, 14 and 9 all read slot 14, from items 0, 1 and 2.
constexpr TThemeListRow KListRows[KThemeSpriteListCount] = {
    {2, 0, 2, 3},  {3, 0, 2, 3},  {4, 0, 2, 3},  {5, 0, 2, 3},  {6, 0, 2, 3},  {7, 0, 2, 3},   // 0-5
    {8, 0, 2, 3},  {9, 0, 2, 3},                                                             // 6-7
    {14, 0, 3, 2}, {14, 2, 3, 2},                                                            // 8-9
    {10, 0, 1, 2}, {11, 0, 1, 2}, {12, 0, 1, 2}, {13, 0, 1, 2},                              // 10-13
    {14, 1, 3, 2},                                                                           // 14
    {15, 0, 1, 2}, {16, 0, 1, 2}, {17, 0, 1, 2},                                             // 15-17
    {18, 0, 1, 3},                                                                           // 18
    {19, 0, 2, 3}, {19, 1, 2, 3}, {20, 0, 2, 3}, {20, 1, 2, 3}, {21, 0, 2, 3}, {21, 1, 2, 3}, // 19-24
    {22, 0, 1, 3},                                                                           // 25
    {23, 0, 1, 1}, {23, 1, 1, 1}, {23, 2, 1, 1}, {23, 3, 1, 1}, {23, 4, 1, 1}, {23, 5, 1, 1}, // 26-31
    {23, 6, 1, 1}, {23, 7, 1, 1}, {23, 8, 1, 1},                                             // 32-34
    {24, 0, 1, 2},                                                                           // 35
    {25, 0, 2, 3},                                                                           // 36
    {26, 0, 3, 3}, {27, 0, 3, 3}, {28, 0, 3, 3},                                             // 37-39
    {29, 0, 2, 3}, {30, 0, 2, 3}, {31, 0, 2, 3},                                             // 40-42
    {32, 0, 1, 2},                                                                           // 43
    {33, 0, 1, 3}, {34, 0, 1, 3}, {35, 0, 1, 3},                                             // 44-46
    {36, 0, 2, 3},                                                                           // 47
};

// The lowest slot named in KListRows. LoadSprites skips the slots below it, so a row using one of
// them would find no loaded group.
constexpr int32_t KFirstUsedSlot = 2;

bool ValidId(int32_t aId) { return aId >= 0 && aId < KThemeColourCount; }

uint32_t RgbOfIndex(const CPalette* aPalette, int32_t aIndex) {
    if (aPalette) return aPalette->Colour(aIndex);
    const uint8_t* rgb = DefaultPaletteRgb() + 3 * (aIndex & 0xFF);
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

int32_t NearestOfRgb(uint32_t aRgb) {
    return NearestColourIndex(int32_t(aRgb >> 16) & 0xFF, int32_t(aRgb >> 8) & 0xFF, int32_t(aRgb) & 0xFF);
}

// Sign-extends, so the bytes FF FF give -1, which ReadSlotTable takes as "keep the default".
int32_t Le16(const uint8_t* aBytes) { return int16_t(uint16_t(aBytes[0] | aBytes[1] << 8)); }

// Each byte is widened before the shift, so a high top byte cannot run into the sign bit of an
// int.
uint32_t Le32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

} // namespace

// The index is not checked; callers must stay within 0 to KThemeSpriteListCount - 1.
const TThemeListRow& ThemeListRow(int32_t aList) { return KListRows[aList]; }

// Both sides must reach 480 by 272 in one orientation: 320 x 480 is large, 400 x 400 is not.
int32_t IsLargeThemeScreen(int32_t aWidth, int32_t aHeight) {
    return (aWidth >= 480 && aHeight >= 272) || (aWidth >= 272 && aHeight >= 480);
}

// ---- CUIThemeBase ----------------------------------------------------------

CUIThemeBase::CUIThemeBase(MThemeEnvironment* aEnvironment) : iEnvironment(nullptr) {
    // Refresh goes first so that iPalette is set before a colour is resolved through it. Empty
    // then gives the default lists a blank state to fill.
    Refresh(aEnvironment);
    Empty();
    SetDefaultSlots();
    SetDefaultColours();
}

CUIThemeBase::~CUIThemeBase() { ReleaseSprites(); }

// Colours already stored are not recomputed for the new palette. ReleaseSprites returns groups to
// whatever iMainPack is at that time, so the pack should change only while no groups are loaded.
void CUIThemeBase::Refresh(MThemeEnvironment* aEnvironment) {
    iEnvironment = aEnvironment;
    iMainPack = aEnvironment ? aEnvironment->MainPack() : nullptr;
    iPalette = aEnvironment ? aEnvironment->Palette() : nullptr;
}

// Resets settings only; loaded sprites and lists stay until ReleaseSprites.
void CUIThemeBase::Empty() {
    ClearSlots();
    ClearColours();
    iBrightness = 30;
    iContrast = 50;
}

void CUIThemeBase::ClearSlots() {
    // A negative group means "no group": LoadSprites passes over the slot and its lists stay
    // empty.
    for (TSlot& slot : iSlots) slot = {-1, KSourceNone};
}

void CUIThemeBase::ClearColours() {
    for (uint32_t& colour : iColours) colour = KThemeColourUndefined;
}

void CUIThemeBase::SetDefaultSlots() { ApplySlotList(EListBase); }

void CUIThemeBase::SetDefaultColours() { ApplyColourList(EListDefaults); }

// The stored RGB becomes that of the chosen palette entry, whereas SetColourExact keeps the
// requested one.
void CUIThemeBase::SetColourNearest(int32_t aId, uint32_t aRgb) { SetColourIndex(aId, NearestOfRgb(aRgb)); }

// Packs RGB into the upper 24 bits and the index into the low 8: index 5 with RGB 0x102030 is
// stored as 0x10203005. The id is not checked here.
void CUIThemeBase::SetColourIndex(int32_t aId, int32_t aIndex) {
    iColours[aId] = RgbOfIndex(iPalette, aIndex) << 8 | uint32_t(aIndex & 0xFF);
}

void CUIThemeBase::SetColourExact(int32_t aId, uint32_t aRgb) {
    iColours[aId] = (aRgb & 0xFFFFFF) << 8 | uint32_t(NearestOfRgb(aRgb));
}

// Levels are kept as signed bytes, so values must lie within -128 to 127.
void CUIThemeBase::SetDimLevels(int32_t aBrightness, int32_t aContrast) {
    iBrightness = int8_t(aBrightness);
    iContrast = int8_t(aContrast);
}

int32_t CUIThemeBase::GetColour(int32_t aId) {
    if (!HasColour(aId)) return NearestOfRgb(KThemeUndefinedRgb);
    return int32_t(iColours[aId] & 0xFF);
}

uint32_t CUIThemeBase::GetColourRgb(int32_t aId) { return HasColour(aId) ? iColours[aId] >> 8 : KThemeUndefinedRgb; }

// The range check must come first, as it guards the array read; GetColour and GetColourRgb rely on
// it for bad ids.
int32_t CUIThemeBase::HasColour(int32_t aId) { return ValidId(aId) && iColours[aId] != KThemeColourUndefined; }

void CUIThemeBase::GetDimLevels(int32_t& aBrightness, int32_t& aContrast) {
    aBrightness = iBrightness;
    aContrast = iContrast;
}

int32_t CUIThemeBase::GetSprite(int32_t aList, const TPoint& aSize, int32_t aIndex, CThemeSprite& aOut) {
    // Cleared before the checks, so every failing return leaves aOut empty.
    aOut.Set(nullptr, 0);
    if (aList < 0 || aList >= KThemeSpriteListCount) return 0;
    const TSpriteList& list = iLists[aList];
    if (list.iCount <= 0) return 0;
    const TThemeListRow& row = KListRows[aList];
    aOut.Set(PickSizedSprite(list.iFirst, list.iCount, aSize, row.iFlags, aIndex, row.iStep), 0);
    return aOut.iSprite ? 1 : 0;
}

int32_t CUIThemeBase::Load() {
    // With no theme pack, a slot whose source is not 0 makes the load fail.
    if (LoadSprites(nullptr)) return 1;
    Unload();
    return 0;
}

void CUIThemeBase::Unload() { ReleaseSprites(); }

// Returns 0 at the first failure and leaves the partial state recorded; the callers then run
// Unload to drop it.
int32_t CUIThemeBase::LoadSprites(CResourceHandler* aThemePack) {
    ReleaseSprites();
    // 1. Every slot's group once, kept in its pack while the theme is loaded.
    int32_t total = 0;
    for (int32_t s = KFirstUsedSlot; s < KThemeSlotCount; ++s) {
        const TSlot& slot = iSlots[s];
        if (slot.iGroup < 0) continue;
        bool known = false;
        // Group and source together form the key, since both packs may use the same number. In the
        // Dunvek themes slots 2, 6, 7 and 25 all name group 362, which is loaded once.
        for (int32_t i = 0; i < iLoadedCount && !known; ++i) {
            known = iLoaded[i].iGroup == slot.iGroup && iLoaded[i].iSource == slot.iSource;
        }
        if (known) continue;
        TLoadedGroup& loaded = iLoaded[iLoadedCount++];
        // The -1 marks a group whose sprites are not yet collected; step 3 tests it.
        loaded = {slot.iGroup, slot.iSource, 0, -1};
        CResourceHandler* pack = slot.iSource == 0 ? iMainPack : aThemePack;
        if (!pack) return 0;
        int32_t result = KErrGeneral;
        // A short read of a damaged pack leaves; here it is a group that
        // cannot be loaded like any other.
        if (Trap([&] { result = pack->LoadGroup(slot.iGroup); }) != KErrNone || result != KErrNone) return 0;
        pack->KeepGroup(slot.iGroup);
        loaded.iItemCount = pack->ItemCount(slot.iGroup);
        if (loaded.iItemCount < 0) return 0;
        total += loaded.iItemCount;
    }
    // 2. One array for the sprites of every group.
    if (total > 0) {
        iSprites = new (std::nothrow) const CSprite*[size_t(total)]();
        if (!iSprites) return 0;
    }
    // 3. The lists, each a run of its group's sprites from its first item.
    int32_t filled = 0;
    for (int32_t k = 0; k < KThemeSpriteListCount; ++k) {
        const TThemeListRow& row = KListRows[k];
        const TSlot& slot = iSlots[row.iSlot];
        if (slot.iGroup < 0) continue;
        // The search has no end test: it relies on step 1 having recorded every slot in use.
        int32_t g = 0;
        while (iLoaded[g].iGroup != slot.iGroup || iLoaded[g].iSource != slot.iSource) ++g;
        TLoadedGroup& loaded = iLoaded[g];
        // The first list to need a group collects its sprites; later lists reuse the same run.
        if (loaded.iFirstSprite < 0) {
            CResourceHandler* pack = loaded.iSource == 0 ? iMainPack : aThemePack;
            loaded.iFirstSprite = filled;
            if (!CollectGroup(pack, loaded.iGroup, loaded.iItemCount, filled)) return 0;
        }
        // A list runs from its first item to the group's end. With 9 items in slot 23, list 26
        // gets 9 sprites and list 34 gets 1; with 5 items, list 31 starts at item 5 and is empty.
        const int32_t count = loaded.iItemCount - row.iFirst;
        iLists[k] = {count > 0 ? iSprites + loaded.iFirstSprite + row.iFirst : nullptr, count > 0 ? count : 0};
    }
    return 1;
}

// Appends at aFilled and advances it. One missing item or one of another kind fails the whole
// load.
int32_t CUIThemeBase::CollectGroup(CResourceHandler* aPack, int32_t aGroup, int32_t aCount, int32_t& aFilled) {
    for (int32_t i = 0; i < aCount; ++i) {
        // Loaded groups were checked whole: a sprite item fits its group.
        const uint8_t* item = aPack->GetItem(aGroup, i);
        if (!item || item[0] != KSpriteKind) return 0;
        iSprites[aFilled++] = CSprite::FromBytes(item);
    }
    return 1;
}

// Can be called repeatedly, because the count and pointers are reset. The array holds only
// pointers, so deleting it does not delete sprites; the lists point into it and must be emptied
// too.
void CUIThemeBase::ReleaseSprites() {
    for (int32_t i = 0; i < iLoadedCount; ++i) {
        // Theme-pack groups go with the pack.
        if (iLoaded[i].iSource == 0 && iMainPack) iMainPack->ReleaseGroup(iLoaded[i].iGroup);
    }
    iLoadedCount = 0;
    delete[] iSprites;
    iSprites = nullptr;
    for (TSpriteList& list : iLists) list = {nullptr, 0};
}

// ---- the built-in themes ---------------------------------------------------

CUIThemeDefault::CUIThemeDefault(MThemeEnvironment* aEnvironment) : CUIThemeBase(aEnvironment) {
    ApplyColourList(EListDefault);
}

CUIThemeOstev::CUIThemeOstev(MThemeEnvironment* aEnvironment) : CUIThemeBase(aEnvironment) {
    ApplySlotList(EListOstev);
    ApplyColourList(EListOstev);
}

CUIThemeMorvintal::CUIThemeMorvintal(MThemeEnvironment* aEnvironment) : CUIThemeBase(aEnvironment) {
    ApplySlotList(EListMorvintal);
    ApplyColourList(EListMorvintal);
}

CUIThemePashet::CUIThemePashet(MThemeEnvironment* aEnvironment) : CUIThemeBase(aEnvironment) {
    ApplySlotList(EListPashet);
    ApplyColourList(EListPashet);
}

CUIThemeDunvekBase::CUIThemeDunvekBase(MThemeEnvironment* aEnvironment, int32_t aNight)
    : CUIThemeBase(aEnvironment), iNight(aNight) {
    // Slots wait for Load, because they depend on the screen size.
    ApplyColourList(aNight ? EListDunvekNight : EListDunvek);
    if (aNight) SetDimLevels(-30, 40);
    else SetDimLevels(39, 45);
}

int32_t CUIThemeDunvekBase::Load() {
    const TPoint screen = iEnvironment ? iEnvironment->ScreenSize() : TPoint();
    SetSlotsForScreen(screen.x, screen.y, iNight);
    return CUIThemeBase::Load();
}

void CUIThemeDunvekBase::SetSlotsForScreen(int32_t aWidth, int32_t aHeight, int32_t aNight) {
    // The small and large variants have neighbouring numbers. On a large screen by day b is 415,
    // giving slots 10 to 14 the groups 415, 419, 417, 413 and 368; by night slot 14 gets 370.
    const int32_t b = IsLargeThemeScreen(aWidth, aHeight) ? 415 : 414;
    static constexpr int16_t KFixed[][2] = {{2, 362}, {3, 363}, {4, 364}, {5, 365}, {6, 362}, {7, 362},
                                            {8, 366}, {9, 366}, {19, 371}, {20, 372}, {21, 373}, {25, 362}};
    for (const auto& pair : KFixed) SetSlot(pair[0], pair[1]);
    SetSlot(10, b);
    SetSlot(11, b + 4);
    SetSlot(12, b + 2);
    SetSlot(13, b - 2);
    SetSlot(14, aNight ? b - 45 : b - 47);
    SetSlot(32, b);
}

CUIThemeDunvek::CUIThemeDunvek(MThemeEnvironment* aEnvironment) : CUIThemeDunvekBase(aEnvironment, 0) {}

CUIThemeDunvekNight::CUIThemeDunvekNight(MThemeEnvironment* aEnvironment) : CUIThemeDunvekBase(aEnvironment, 1) {}

CUIThemeLorvit::CUIThemeLorvit(MThemeEnvironment* aEnvironment) : CUIThemeDunvek(aEnvironment) {
    SetColourExact(120, 0x3A5176);
}

int32_t CUIThemeLorvit::Load() {
    const TPoint screen = iEnvironment ? iEnvironment->ScreenSize() : TPoint();
    // These two slots are not touched by SetSlotsForScreen, so the base Load keeps them.
    SetLorvitSlotsForScreen(screen.x, screen.y);
    return CUIThemeDunvekBase::Load();
}

void CUIThemeLorvit::SetLorvitSlotsForScreen(int32_t aWidth, int32_t aHeight) {
    SetSlot(23, 420);
    SetSlot(24, IsLargeThemeScreen(aWidth, aHeight) ? 422 : 421);
}

// ---- the theme from a theme pack file ----------------------------------------

CUIThemeResourceFile::~CUIThemeResourceFile() {
    // The sprites were made from the pack's items, so the pointers to them go before the pack
    // does.
    ReleaseSprites();
    delete iPack;
}

int32_t CUIThemeResourceFile::LoadFromFile(const Tdes& aPath) {
    ReleaseSprites();
    delete iPack;
    // Nulled at once because NewL may leave; otherwise the destructor would delete the old pack
    // again.
    iPack = nullptr;
    iPath.Copy(aPath);
    if (CFileExistsCache::Instance().FileExists(aPath)) {
        const Tbuf<4> noKey;
        iPack = CResourceHandler::NewL(aPath, iEnvironment ? iEnvironment->FileOpenMode() : 0, noKey,
                                       iEnvironment ? iEnvironment->FileServer() : nullptr);
    }
    if (iPack) {
        // Slots and colours start from the built-in defaults, then the file's.
        ClearSlots();
        // Slots must be read before LoadSprites, which takes its groups from them. If either table
        // is unusable the load fails.
        if (ReadSlotTable() && ReadColourTable() && LoadSprites(iPack)) return 1;
    }
    Unload();
    return -1;
}

int32_t CUIThemeResourceFile::Load() {
    // LoadFromFile overwrites iPath, so it is handed a separate copy.
    const Tbuf<512> path(iPath);
    int32_t result = -1;
    const int32_t error = Trap([&] { result = LoadFromFile(path); });
    // Success is 1; failure is -1 or the trapped error, not 0 as in the base class, so a non-zero
    // test would not tell them apart.
    return error != KErrNone ? error : result;
}

int32_t CUIThemeResourceFile::ReadSlotTable() {
    SetDefaultSlots();
    int32_t size = 0;
    // Item 0 only has to exist; its contents are not used.
    const int32_t present = iPack->GetRawItem(0, 0, size) != nullptr;
    const uint8_t* table = present ? iPack->GetRawItem(0, 1, size) : nullptr;
    if (table) {
        // A table may be shorter or longer than the slot array: missing entries keep their
        // defaults and extra ones are ignored.
        const int32_t count = size / 2 < KThemeSlotCount ? size / 2 : KThemeSlotCount;
        for (int32_t s = 0; s < count; ++s) {
            const int32_t group = Le16(table + 2 * s);
            // Source 1 sends LoadSprites to the theme pack, while slots left alone keep their
            // default source.
            if (group >= 0) SetSlot(s, group, 1);
        }
    }
    iPack->ReleaseGroup(0);
    return table != nullptr;
}

int32_t CUIThemeResourceFile::ReadColourTable() {
    SetDefaultColours();
    int32_t size = 0;
    const uint8_t* table = iPack->GetRawItem(1, 0, size);
    int32_t ok = 0;
    if (table) {
        const int32_t count = size / 4 < KThemeColourCount ? size / 4 : KThemeColourCount;
        for (int32_t id = 0; id < count; ++id) {
            const uint32_t word = Le32(table + 4 * id);
            if (word == KThemeColourUndefined) continue;
            // A top byte of 0xFF marks a palette index: 0xFF000012 selects entry 18, while
            // 0x003A5176 is taken as an exact RGB.
            if (word >> 24 == 0xFF) SetColourIndex(id, int32_t(word & 0xFF));
            else SetColourExact(id, word);
        }
        // Reuses size, so the colour count has to be worked out beforehand. Without at least 4
        // bytes of levels the table is rejected.
        const uint8_t* levels = iPack->GetRawItem(1, 1, size);
        if (levels && size >= 4) {
            int32_t brightness = 0, contrast = 0;
            GetDimLevels(brightness, contrast);
            const uint16_t b = uint16_t(levels[0] | levels[1] << 8);
            const uint16_t c = uint16_t(levels[2] | levels[3] << 8);
            // 0xFFFF keeps the current level; otherwise the low byte is read as signed, so 0x00E2
            // gives -30.
            SetDimLevels(b == 0xFFFF ? brightness : int8_t(b & 0xFF), c == 0xFFFF ? contrast : int8_t(c & 0xFF));
            ok = 1;
        }
    }
    iPack->ReleaseGroup(1);
    return ok;
}

// Goes further than the base version, clearing slots and colours too, so lookups afterwards return
// the undefined colour. iPath is kept, which lets Load try the same file again.
void CUIThemeResourceFile::Unload() {
    ReleaseSprites();
    delete iPack;
    iPack = nullptr;
    Empty();
}
