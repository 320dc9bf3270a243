// UI themes: where the screens take their colours, their button and frame
// images and the grey levels of disabled images from.
//
// A theme is a table of 167 theme colours (ids 0 to 166) and 48 sprite lists
// fed from resource-pack groups. Seven built-in themes differ in their main-
// pack groups and colours (ThemeClasses.h); a theme can also come from a
// theme pack file. CUITheme, the environment's theme holder, owns the theme
// objects, keeps one of them active and switches it for night mode.
//
// Theme colour entry: RGB (24 bits) x 256 + palette index; 0xFFFFFFFF is an
// undefined colour, which answers as pure red.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class COpenFileRegistry;
class CPalette;
class CResourceHandler;
class CSprite;
class CUIThemeBase;
class CUIThemeResourceFile;

constexpr int32_t KThemeColourCount = 167;
constexpr int32_t KThemeSlotCount = 37;
constexpr int32_t KThemeSpriteListCount = 48;
constexpr uint32_t KThemeColourUndefined = 0xFFFFFFFFu;
constexpr uint32_t KThemeUndefinedRgb = 0xFF0000;
constexpr int32_t KThemeFromFile = -1;  // the theme number of a theme pack file
constexpr int32_t KThemeDunvek = 5;       // the one built-in theme with a night form
constexpr int32_t KThemeDunvekNight = 6;

// What the themes need of the environment that holds them.
class MThemeEnvironment {
public:
    virtual CResourceHandler* MainPack() = 0;  // null while none is open
    virtual CPalette* Palette() = 0;
    virtual TPoint ScreenSize() = 0;  // the screen canvas's width and height
    virtual int32_t ModelId() = 0;    // the device's model number
    // How theme pack files are opened (CResourceHandler::NewL).
    virtual int32_t FileOpenMode() = 0;
    virtual COpenFileRegistry* FileServer() = 0;

protected:
    ~MThemeEnvironment() = default;
};

// A sprite handed out by a theme. Themes hand out pack sprites, which stay
// theirs; an owned sprite is freed with the answer.
class CThemeSprite {
public:
    CThemeSprite() = default;
    ~CThemeSprite();
    CThemeSprite(const CThemeSprite&) = delete;
    CThemeSprite& operator=(const CThemeSprite&) = delete;
    void Set(const CSprite* aSprite, int32_t aOwned);

    const CSprite* iSprite = nullptr;
    int32_t iOwned = 0;
};

class IUITheme {
public:
    // 1 when loaded; a theme that fails to load unloads itself (its colours
    // stay usable, it hands out no sprites).
    virtual int32_t Load() = 0;
    // Releases the theme's pack groups and empties its sprite lists.
    virtual void Unload() = 0;
    // The sprite of list aList picked for aSize, aIndex sprites into its
    // block: 1 when found. aOut holds the sprite (not owned) or null.
    virtual int32_t GetSprite(int32_t aList, const TPoint& aSize, int32_t aIndex, CThemeSprite& aOut) = 0;
    // Palette index; an undefined id gives the index nearest to pure red.
    virtual int32_t GetColour(int32_t aId) = 0;
    virtual uint32_t GetColourRgb(int32_t aId) = 0;  // 0xRRGGBB; 0xFF0000 undefined
    virtual int32_t HasColour(int32_t aId) = 0;
    // Brightness and contrast (signed) for drawing disabled images.
    virtual void GetDimLevels(int32_t& aBrightness, int32_t& aContrast) = 0;
    virtual ~IUITheme() = default;
};

// Picks from a sprite list laid out in blocks of aStep sprites: the first
// block whose first sprite has the wanted size (or lies within one pixel of
// it each way), else the block whose first sprite is nearest by the sum of
// the two differences (the first of equal sums). With flags bit 0 clear only
// the height counts. Returns sprite aIndex of that block, or null past the
// list's end.
const CSprite* PickSizedSprite(const CSprite* const* aSprites, int32_t aCount, const TPoint& aSize,
                               int32_t aFlags, int32_t aIndex, int32_t aStep);

// The built-in theme of a device model (1 to 7).
int32_t ThemeNumberForDevice(int32_t aModelId);
// The default theme pack's file name: the name of well-known file 3 with the
// theme number (5 becomes 6 for night) and the size letter ("l" both sides
// from 480, "m" one side from 480 and the other from 272, else "s") inserted
// before its first ".", e.g. "data_u6m.chk". Names come from the installed
// resource environment; without one aOut is left empty.
void MakeThemePackName(Tdes& aOut, int32_t aNight, int32_t aWidth, int32_t aHeight, int32_t aModelId);

// The environment's theme holder.
class CUITheme : public CBase {
public:
    explicit CUITheme(MThemeEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CUITheme() override;

    // The active theme's answers; without one, red and no sprites.
    int32_t GetColour(int32_t aId);
    uint32_t GetColourRgb(int32_t aId);
    int32_t HasColour(int32_t aId);
    void GetDimLevels(int32_t& aBrightness, int32_t& aContrast);  // unchanged without a theme
    int32_t GetSprite(int32_t aList, const TPoint& aSize, CThemeSprite& aOut) {
        return GetSprite(aList, aSize, 0, aOut);
    }
    int32_t GetSprite(int32_t aList, const TPoint& aSize, int32_t aIndex, CThemeSprite& aOut);

    // The active theme unloads; none is active and the night flag is 0.
    void Unload();
    // The theme object of a number (-1 the theme file, 1 to 7 the built-in
    // themes, any other number the first), made on first use and kept until
    // the holder goes (the theme file's object is replaced by each file that
    // loads); its environment is refreshed on every call.
    IUITheme* ThemeObject(int32_t aNumber);
    // Makes theme aNumber (or -1, the theme files) active for day or night:
    // the Load result (a theme file: 1, -1 when it lacks what a theme needs,
    // or the pack's error when it cannot be opened). A theme file that fails
    // is refused: the active theme stays, or, with none active, the device's
    // built-in theme is loaded.
    int32_t SetTheme(int32_t aNumber, int32_t aNightWanted);
    // With a day path: the theme files (the night file only when it is given
    // and differs from the day file); without: the device's built-in theme.
    int32_t SetThemeFiles(int32_t aNightWanted, const Tdes* aDayPath, const Tdes* aNightPath);
    int32_t SetNightMode(int32_t aNightWanted) { return SetTheme(iThemeNumber, aNightWanted); }

    IUITheme* ActiveTheme() const { return iActive; }
    int32_t ThemeNumber() const { return iThemeNumber; }
    int32_t Night() const { return iNight; }
    MThemeEnvironment* Environment() const { return iEnvironment; }

private:
    int32_t SetFileTheme(int32_t aNight, int32_t aNightWanted);
    void Activate(IUITheme* aTheme, int32_t aObject, int32_t aNight);

    MThemeEnvironment* iEnvironment;
    int32_t iThemeNumber = 1;
    int32_t iNight = 0;
    IUITheme* iActive = nullptr;
    int32_t iActiveObject = 0;  // the object number of the active theme
    Tbuf<512> iDayPath;
    Tbuf<512> iNightPath;
    CUIThemeBase* iObjects[8] = {};  // [0] the theme file, [1..7] the built-in themes
};
