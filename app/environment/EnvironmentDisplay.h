// The environment's display hooks: the map colour scheme of day or night
// (with the user's own scheme file), the start-up splash and anti-theft
// pictures, the user's small icons, the point-of-interest icons with their
// cache, the icons of add-on applications, image paths and the tutorial
// overlay.
//
// Sprites are the graphics subsystem's sprite blocks; whoever owns one gives
// it back through the image services that made it (FreeSprite).
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CSprite;
class MSettingsAccess;

// ---- colour schemes -----------------------------------------------------------

class MColourSchemeTarget {
public:
    virtual ~MColourSchemeTarget() = default;
    virtual MSettingsAccess* Settings() = 0;  // null until the settings exist
    // Raw item aItem of resource group 1 of the main pack; null when missing.
    virtual const uint8_t* PaletteItem(int32_t aItem, int32_t& aSize) = 0;
    // The map renderer's colour table: aCount RGB triplets.
    virtual void SetMapColours(const uint8_t* aRgb, int32_t aCount) = 0;
    virtual void RebuildPaletteShading(int32_t aNight) = 0;
};

class CColourSchemes {
public:
    static constexpr int32_t KColours = 160;
    static constexpr int32_t KCustomScheme = 14;

    explicit CColourSchemes(MColourSchemeTarget* aTarget) : iTarget(aTarget) {}

    // The palette item of scheme 0..15; -1 for any other number.
    static int32_t PaletteItemOfScheme(int32_t aScheme);
    void ApplyColourScheme(int32_t aNight, int32_t aDayScheme, int32_t aNightScheme);
    void ApplyCurrentColourScheme();  // settings words 386, 395 and 396
    // Fills the colour buffer from the built-in table and the scheme file:
    // the number of colours the file set, or -1 when it cannot be opened.
    int32_t ReadCustomScheme(const Tdes& aPath, const uint8_t* aBuiltIn);
    const uint8_t* Colours() const { return iColours; }
    // The next ApplyColourScheme loads the palette again.
    void ForgetApplied() { iLast[0] = iLast[1] = iLast[2] = -1; }

private:
    MColourSchemeTarget* iTarget;
    int32_t iLast[3] = {-1, -1, -1};  // night, day scheme, night scheme
    uint8_t iColours[KColours * 3] = {};
};

// ---- pictures and icons ---------------------------------------------------------

// What the display hooks use of the graphics subsystem and the screens.
class MImageServices {
public:
    virtual ~MImageServices() = default;
    // A picture file as a sprite of aBits bits per pixel, decoded to at most
    // aMaxWidth x aMaxHeight; its size and depth. Null when it cannot be loaded.
    virtual CSprite* LoadImage(const Tdes& aPath, int32_t aMaxWidth, int32_t aMaxHeight, int32_t aBits,
                               TPoint& aSize, int32_t& aDepth) = 0;
    virtual CSprite* MakeFilledSprite(int32_t aWidth, int32_t aHeight, int32_t aBits, int32_t aColour) = 0;
    // Gives back a sprite that LoadImage or MakeFilledSprite made (null is fine).
    virtual void FreeSprite(CSprite* aSprite) = 0;
    // Sprite aIndex of resource group aGroup of the main pack (not owned).
    virtual const CSprite* ResourceSprite(int32_t aGroup, int32_t aIndex) = 0;
    // Draws the screen-sized splash: aClient filled with colour index
    // aBackground, aPicture drawn into aTarget; then writes it as a 16-bit
    // BMP to aPath: 0, or an error.
    virtual int32_t PaintAndSaveSplash(const CSprite* aPicture, const TPoint& aScreen, const TRect& aClient,
                                       int32_t aBackground, const TRect& aTarget, const Tdes& aPath) = 0;
    virtual TPoint ScreenSize() = 0;
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) = 0;
    virtual void LanguageText(int32_t aStringId, Tdes& aOut) = 0;
};

// Where a picture of aPicture pixels is drawn in aClient: unchanged when it
// fits, else scaled down with its aspect ratio kept; centred.
TRect SplashPictureRect(const TPoint& aPicture, const TRect& aClient);
// The file the splash (or anti-theft) picture is written to, by screen width.
Tptr SplashFileName(int32_t aScreenWidth, int32_t aAntiTheft);
// Turns a picture into the start-up splash or the anti-theft image. 1 when
// written.
int32_t CreateSplashImage(MImageServices& aImages, const Tdes& aPath, int32_t aAntiTheft, int32_t aReport);
// A user icon: 16-bit, 24..128 pixels each way, width a multiple of 4; null
// otherwise. The caller owns it (FreeSprite).
CSprite* LoadUserIcon(MImageServices& aImages, const Tdes& aPath);

// What the icon cache asks of the point-of-interest categories.
class MPoiCategoryInfo {
public:
    virtual ~MPoiCategoryInfo() = default;
    virtual int32_t ResourceIconOf(int32_t aCategory) = 0;  // -1 without one
    virtual int32_t DisplayFlag(int32_t aCategory) = 0;
    virtual int32_t ParentOf(int32_t aCategory) = 0;        // -1 without one
    virtual int32_t IsAlias(int32_t aCategory) = 0;
    // 1 and the set's own file for a user point-of-interest set.
    virtual int32_t UserSetFile(int32_t aCategory, Tdes& aOut) = 0;
};

class CPoiIconCache {
public:
    static constexpr int32_t KEntries = 20;

    CPoiIconCache(MImageServices* aImages, MPoiCategoryInfo* aCategories)
        : iImages(aImages), iCategories(aCategories) {}
    ~CPoiIconCache() { ClearPoiIconCache(); }
    CPoiIconCache(const CPoiIconCache&) = delete;
    CPoiIconCache& operator=(const CPoiIconCache&) = delete;

    // Null for a negative category; otherwise never null unless memory runs
    // out. The cache (or the main pack) keeps the sprite.
    const CSprite* GetPoiIcon(int32_t aCategory, int32_t aVariant, int32_t aSize, int32_t aExtra = 0);
    // The caller owns the sprite.
    CSprite* LoadPoiIconFile(int32_t aCategory, int32_t aVariant, int32_t aSize);
    void PoiIconPath(int32_t aCategory, int32_t aVariant, int32_t aSize, Tdes& aOut);
    void ClearPoiIconCache();

    struct TEntry {
        int32_t iCategory = -1;
        uint8_t iVariant = 0;
        int32_t iSize = 0;
        CSprite* iSprite = nullptr;  // owned
    };
    const TEntry& Entry(int32_t aIndex) const { return iEntries[aIndex]; }

private:
    MImageServices* iImages;
    MPoiCategoryInfo* iCategories;
    TEntry iEntries[KEntries];  // most recently used first
};

// ---- add-on applications ----------------------------------------------------

// The menu pages an add-on menu file defines, as the menus show them.
struct TAddOnMenuItem {
    enum : int32_t { KMarked = 1, KLabelText = 2, KImage = 4 };
    int32_t iFlags = 0;
    int32_t iCommand = -1;  // the action's identifier
    int32_t iLabelId = -1;  // the identifier shown
    int32_t iIconId = -1;
    Tbuf<64> iLabel;
    int32_t iImageNumber = -1;
};
struct TAddOnMenuPage {
    static constexpr int32_t KItems = 6;
    int32_t iId = 0;
    Tbuf<64> iTitle;
    TAddOnMenuItem iItems[KItems];
};

class MAddOnApplicationList {
public:
    virtual ~MAddOnApplicationList() = default;
    virtual int32_t Count() = 0;
    virtual int32_t Kind(int32_t aIndex) = 0;
    virtual void IconFile(int32_t aIndex, Tdes& aOut) = 0;  // name in directory kind 32
    virtual int32_t FurtherCount() = 0;
    // The entry's label and the message its application is sent.
    virtual void Entry(int32_t /*aIndex*/, Tdes& aLabel, Tdes& aMessage) {
        aLabel.SetLength(0);
        aMessage.SetLength(0);
    }
    // Sends the entry's message to its application (a map-browse entry with
    // the cursor's point); nothing without a message.
    virtual void Send(int32_t /*aIndex*/, const TPoint* /*aCursor*/) {}
    // The menu definition: blocks 0 main menu, 1 preferences, 2 map browser.
    // 1 when the definition gives the block pages, with the identifiers of
    // its first and last page and its value (the title kind).
    virtual int32_t MenuBlock(int32_t /*aBlock*/, int32_t& /*aFirstId*/, int32_t& /*aLastId*/, int32_t& /*aValue*/) {
        return 0;
    }
    // The page with that identifier: 1 found.
    virtual int32_t MenuPage(int32_t /*aId*/, TAddOnMenuPage& /*aOut*/) { return 0; }
    // The block's page aIndex (0 its first): 1 found.
    virtual int32_t MenuBlockPage(int32_t /*aBlock*/, int32_t /*aIndex*/, TAddOnMenuPage& /*aOut*/) { return 0; }
    // The file name of a menu image (in directory kind 32).
    virtual void MenuImageFile(int32_t /*aNumber*/, Tdes& aOut) { aOut.SetLength(0); }
};

class MAddOnHost {
public:
    virtual ~MAddOnHost() = default;
    virtual MAddOnApplicationList* CreateAddOnApplications() = 0;  // owned by the caller; null on failure
};

class CAddOnIcons {
public:
    static constexpr int32_t KMaxIndexed = 50;

    CAddOnIcons(MAddOnHost* aHost, MImageServices* aImages) : iHost(aHost), iImages(aImages) {}
    ~CAddOnIcons() { ReleaseAddOnApplications(); }
    CAddOnIcons(const CAddOnIcons&) = delete;
    CAddOnIcons& operator=(const CAddOnIcons&) = delete;

    MAddOnApplicationList* GetAddOnApplications();
    int32_t IndexAddOnApplications();
    const CSprite* GetAddOnMenuIcon(int32_t aIndex);
    const CSprite* GetAddOnApplicationIcon(int32_t aIndex);
    // A menu file's image by its number (90 x 60), loaded on first use.
    const CSprite* GetAddOnMenuImage(int32_t aNumber);
    void ReleaseAddOnApplications();

    int32_t MenuCount() const { return iMenuCount; }
    // The application index of main-menu entry aIndex (kind 16), -1 none.
    int32_t MenuApplication(int32_t aIndex) {
        IndexAddOnApplications();
        return aIndex >= 0 && aIndex < iMenuCount ? iMenu[aIndex] : -1;
    }
    int32_t SecondCount() const { return iSecondCount; }
    int32_t FurtherCount() const { return iFurtherCount; }

private:
    CSprite* LoadIcon(int32_t aApplication);

    MAddOnHost* iHost;
    MImageServices* iImages;
    MAddOnApplicationList* iList = nullptr;
    int32_t iIndexed = 0;        // 1 once indexed this run
    int32_t iIndexResult = 0;
    int32_t iMenu[KMaxIndexed] = {};    // applications of kind 16
    int32_t iSecond[KMaxIndexed] = {};  // applications of kind 2
    int32_t iMenuCount = 0;
    int32_t iSecondCount = 0;
    int32_t iFurtherCount = 0;
    CSprite* iMenuIcons[KMaxIndexed] = {};
    static constexpr int32_t KMaxMenuImages = 120;
    CSprite* iMenuImages[KMaxMenuImages] = {};
    CSprite** iApplicationIcons = nullptr;  // one per application of the list
    int32_t iApplicationIconCount = 0;
};

// ---- image paths and the tutorial overlay -----------------------------------

struct TImagePath {
    Tbuf<264> iPath;
    Tbuf<264> iDisplayPath;  // with ".bm2" for pictures of the 3D car folder
    int32_t iInCarFolder = 0;
    void SetImagePath(const Tdes& aPath);
};

class MTutorialScreens {
public:
    virtual ~MTutorialScreens() = default;
    virtual MSettingsAccess* Settings() = 0;
    virtual int32_t IsGadgetInHistory(int32_t aGadget) = 0;
    virtual int32_t OverlayMask() = 0;
    virtual void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) = 0;
    virtual void EndOverlay(int32_t aMaskBit) = 0;
};

constexpr int32_t KTutorialOverlayBit = 0x800000;
void ShowTutorialOverlayOnce(MTutorialScreens& aScreens);
void EndTutorialOverlay(MTutorialScreens& aScreens);
