/*
 * Answers colour and sprite requests from one active theme and switches between the built-in
 * themes and theme pack files. Requests are forwarded to iActive, with red or a null sprite when
 * there is none. SetTheme works out which object and night flag are wanted, returns early when
 * they are already in place, and otherwise loads a built-in object or hands over to SetFileTheme.
 * iActive only borrows an object held in iObjects, so a theme is unloaded before its object is
 * deleted.
 */
#include "graphics/themes/UITheme.h"

#include <cstdlib>
#include <initializer_list>
#include <new>

#include "foundation/active/Errors.h"
#include "foundation/text/Collation.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/themes/ThemeClasses.h"

namespace {

bool In(int32_t aValue, std::initializer_list<int32_t> aSet) {
    for (int32_t v : aSet) {
        if (v == aValue) return true;
    }
    return false;
}

int32_t RedIndex() { return NearestColourIndex(0xFF, 0, 0); }

} // namespace

// ---- CThemeSprite ------------------------------------------------------------

CThemeSprite::~CThemeSprite() { Set(nullptr, 0); }

// The old sprite is freed before the new one is stored, so aSprite must not be the owned sprite
// already held here.
void CThemeSprite::Set(const CSprite* aSprite, int32_t aOwned) {
    if (iOwned && iSprite) CSprite::Free(const_cast<CSprite*>(iSprite));
    iSprite = aSprite;
    iOwned = aOwned;
}

// ---- picking and names --------------------------------------------------------

const CSprite* PickSizedSprite(const CSprite* const* aSprites, int32_t aCount, const TPoint& aSize,
                               int32_t aFlags, int32_t aIndex, int32_t aStep) {
    if (!aSprites || aCount <= 0) return nullptr;
    const int32_t step = aStep > 0 ? aStep : 1;
    int32_t chosen = 0;
    int32_t best = -1;
    for (int32_t s = 0; s < aCount; s += step) {
        const int32_t height = aSprites[s]->Height();
        // With bit 0 clear the wanted width stands in for the sprite's own, which makes dx 0. For
        // a wanted height of 30, step 2 and four sprites whose blocks start with heights 20 and
        // 28, the sums are 10 and 2, so chosen becomes 2.
        const int32_t width = (aFlags & 1) ? aSprites[s]->Width() : aSize.x;
        const int32_t dx = std::abs(aSize.x - width);
        const int32_t dy = std::abs(aSize.y - height);
        if (dx <= 1 && dy <= 1) {
            chosen = s;
            break;
        }
        if (best < 0 || dx + dy < best) {
            best = dx + dy;
            chosen = s;
        }
    }
    // Only the end of the list limits aIndex, not the end of the block: with chosen 0 and step 2,
    // index 2 returns the first sprite of the next block.
    return aIndex >= 0 && chosen + aIndex < aCount ? aSprites[chosen + aIndex] : nullptr;
}

int32_t ThemeNumberForDevice(int32_t aModelId) {
    if (In(aModelId, {10, 14, 15, 19, 21, 23, 25, 26, 27, 37, 38})) return 3;
    if (aModelId == 22) return 2;
    if (aModelId == 30) return 4;
    if (In(aModelId, {29, 39, 40, 41, 42, 44, 49, 68})) return KThemeDunvek;
    if (In(aModelId, {43, 45, 50, 51, 69, 70})) return 7;
    return 1;
}

void MakeThemePackName(Tdes& aOut, int32_t aNight, int32_t aWidth, int32_t aHeight, int32_t aModelId) {
    aOut.SetLength(0);
    MResourceEnvironment* environment = ResourceEnvironment();
    if (!environment) return;
    environment->FileName(KFileThemePack, aOut);
    int32_t number = ThemeNumberForDevice(aModelId);
    // ThemeNumberForDevice doesn't return the night number itself, so night is applied here, and
    // only to theme 5.
    if (number == KThemeDunvek && aNight) number = KThemeDunvekNight;
    const int32_t sizeClass = GetScreenSizeClass(aWidth, aHeight);
    Tbuf<16> insert;
    insert.Num(number);
    insert.AppendChar(sizeClass == 3 ? 'l' : sizeClass == 2 ? 'm' : 's');
    // For model 29 at night and size class 2 the insert is "6m", which turns "data_u.chk" into
    // "data_u6m.chk". A name without a dot gets it at the end.
    const int32_t dot = aOut.Locate('.');
    aOut.Insert(dot < 0 ? aOut.Length() : dot, insert);
}

// ---- CUITheme ----------------------------------------------------------------

CUITheme::~CUITheme() {
    if (iActive) iActive->Unload();
    for (CUIThemeBase*& theme : iObjects) {
        delete theme;
        theme = nullptr;
    }
}

int32_t CUITheme::GetColour(int32_t aId) { return iActive ? iActive->GetColour(aId) : RedIndex(); }

uint32_t CUITheme::GetColourRgb(int32_t aId) { return iActive ? iActive->GetColourRgb(aId) : KThemeUndefinedRgb; }

int32_t CUITheme::HasColour(int32_t aId) { return iActive ? iActive->HasColour(aId) : 0; }

void CUITheme::GetDimLevels(int32_t& aBrightness, int32_t& aContrast) {
    if (iActive) iActive->GetDimLevels(aBrightness, aContrast);
}

int32_t CUITheme::GetSprite(int32_t aList, const TPoint& aSize, int32_t aIndex, CThemeSprite& aOut) {
    if (!iActive) {
        // Clears what an earlier call left in aOut, so a reused answer doesn't keep showing an old
        // sprite.
        aOut.Set(nullptr, 0);
        return 0;
    }
    return iActive->GetSprite(aList, aSize, aIndex, aOut);
}

// iThemeNumber and the two paths are kept, so a later SetNightMode loads the same choice again.
void CUITheme::Unload() {
    if (iActive) iActive->Unload();
    iActive = nullptr;
    iNight = 0;
}

IUITheme* CUITheme::ThemeObject(int32_t aNumber) {
    // Slot 0 is the theme file; numbers outside 1 to 7, such as 0 or 9, fall back to slot 1.
    const int32_t slot = aNumber == KThemeFromFile ? 0 : (aNumber >= 1 && aNumber <= 7 ? aNumber : 1);
    CUIThemeBase*& theme = iObjects[slot];
    if (!theme) {
        switch (slot) {
            case 0: theme = new CUIThemeResourceFile(iEnvironment); break;
            case 2: theme = new CUIThemeOstev(iEnvironment); break;
            case 3: theme = new CUIThemeMorvintal(iEnvironment); break;
            case 4: theme = new CUIThemePashet(iEnvironment); break;
            case 5: theme = new CUIThemeDunvek(iEnvironment); break;
            case 6: theme = new CUIThemeDunvekNight(iEnvironment); break;
            case 7: theme = new CUIThemeLorvit(iEnvironment); break;
            default: theme = new CUIThemeDefault(iEnvironment); break;
        }
    }
    if (theme) theme->Refresh(iEnvironment);
    return theme;
}

void CUITheme::Activate(IUITheme* aTheme, int32_t aObject, int32_t aNight) {
    iActive = aTheme;
    iActiveObject = aObject;
    iNight = aNight;
}

// The number asked for and the object used can differ: SetTheme(5, 1) activates object 6 but
// stores 5 in iThemeNumber, so SetNightMode(0) later finds its way back to object 5.
int32_t CUITheme::SetTheme(int32_t aNumber, int32_t aNightWanted) {
    int32_t object = aNumber;
    int32_t night = 0;
    if (aNumber == KThemeFromFile) {
        night = aNightWanted && iNightPath.ByteLength() > 0 && Compare(iNightPath, iDayPath) != 0;
    } else {
        night = aNightWanted && aNumber == KThemeDunvek;
        if (night) object = KThemeDunvekNight;
    }
    // Night mode on a theme without a night form, or asked again: the theme
    // that is loaded stays.
    if (iActive && iNight == night && iActiveObject == object) {
        // SetThemeFiles may have stored new paths since the file was loaded, so the same object
        // number isn't enough for a theme file. iObjects[0] exists here because SetFileTheme fills
        // it before making it active.
        const bool sameFile = object != KThemeFromFile ||
                              Compare(static_cast<CUIThemeResourceFile*>(iObjects[0])->Path(),
                                      night ? iNightPath : iDayPath) == 0;
        if (sameFile) {
            iThemeNumber = aNumber;
            return 1;
        }
    }
    if (object == KThemeFromFile) return SetFileTheme(night, aNightWanted);
    // The old theme gives up its pack groups before the new one loads. Unlike a refused theme
    // file, a built-in theme stays active even when its Load fails.
    if (iActive) iActive->Unload();
    IUITheme* theme = ThemeObject(object);
    Activate(theme, object, night);
    iThemeNumber = aNumber;
    return theme ? theme->Load() : KErrNoMemory;
}

int32_t CUITheme::SetFileTheme(int32_t aNight, int32_t aNightWanted) {
    // The file is read into a theme of its own, so that a file that is not a
    // theme leaves the active theme as it is.
    CUIThemeResourceFile* fresh = new CUIThemeResourceFile(iEnvironment);
    if (!fresh) return KErrNoMemory;
    int32_t result = -1;
    // Trap turns a leave into an error code, so fresh can still be deleted below.
    const int32_t error = Trap([&] { result = fresh->LoadFromFile(aNight ? iNightPath : iDayPath); });
    if (error != KErrNone || result != 1) {
        delete fresh;
        if (!iActive) {
            const int32_t device = ThemeNumberForDevice(iEnvironment ? iEnvironment->ModelId() : 0);
            // The device number is 1 to 7, never KThemeFromFile, so this call can't come back into
            // this function. The caller still gets the file's failure, even when the built-in
            // theme loads.
            SetTheme(device, aNightWanted);
        }
        return error != KErrNone ? error : result;
    }
    // The active theme may be the very object in iObjects[0], so it is unloaded before that object
    // is deleted, and iActive is replaced right after.
    if (iActive) iActive->Unload();
    delete iObjects[0];
    iObjects[0] = fresh;
    Activate(fresh, KThemeFromFile, aNight);
    iThemeNumber = KThemeFromFile;
    return 1;
}

int32_t CUITheme::SetThemeFiles(int32_t aNightWanted, const Tdes* aDayPath, const Tdes* aNightPath) {
    if (!aDayPath) {
        return SetTheme(ThemeNumberForDevice(iEnvironment ? iEnvironment->ModelId() : 0), aNightWanted);
    }
    iDayPath.Copy(*aDayPath);
    if (aNightPath) iNightPath.Copy(*aNightPath);
    else iNightPath.SetLength(0);
    return SetTheme(KThemeFromFile, aNightWanted);
}
