/*
 * Prepares what the display needs from settings and files: map colours, the splash picture, user,
 * category and add-on icons, and the one-time tutorial overlay. Drawing, loading and settings are
 * reached through interfaces, while the rules for choosing, naming, falling back and caching are
 * kept here. The category icons live in a small most-recent-first cache, and the add-on icons load
 * on first request and stay until ReleaseAddOnApplications. Both classes keep ownership of the
 * sprites they load, so callers must not free them.
 */
#include "app/environment/EnvironmentDisplay.h"

#include <cstring>

#include "app/HostPaths.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "device/services/SettingsAccess.h"
#include "foundation/active/Base.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/TextUtil.h"

namespace {

// Indexed by scheme number, giving the palette item: scheme 2 uses item 1, and schemes 0 and 14
// share item 4.
constexpr int32_t KSchemeItems[16] = {4, 5, 1, 6, 10, 9, 7, 2, 0, 3, 14, 11, 12, 13, 4, 8};
constexpr int32_t KPaletteGroup = 1;
constexpr int32_t KLineBuffer = 128;
constexpr int32_t KFileTypeBitmap = 3;

void ShowNamedMessage(MImageServices& aImages, const char* aName, const Tdes& aValue, int32_t aDurationMs) {
    Tbuf<256> pattern;
    aImages.LanguageText(StringNumberOfName(aName), pattern);
    Tbuf<512> text;
    FillText(pattern, aValue, text);
    aImages.ShowFlashMessage(text, aDurationMs, 496, 25);
}

// A three-digit field, each character taken as a digit, modulo 256.
uint8_t Field(const char* aText) {
    const int32_t value = 100 * (aText[0] - '0') + 10 * (aText[1] - '0') + (aText[2] - '0');
    // The remainder of a negative value is negative in C++, so 256 is added before the second
    // modulo. "300" gives 44; " 12", whose space counts as -16, makes -1588 and ends as 204.
    return uint8_t(((value % 256) + 256) % 256);
}

// An empty folder matches nothing, and the length test keeps the comparison inside the path.
bool StartsWithFolder(const Tdes& aPath, const Tdes& aFolder) {
    const int32_t n = aFolder.ByteLength();
    return n > 0 && aPath.ByteLength() >= n && SameFolderBytes(aPath.Ptr(), aFolder.Ptr(), n);
}

} // namespace

// ---- colour schemes -----------------------------------------------------------

int32_t CColourSchemes::PaletteItemOfScheme(int32_t aScheme) {
    return aScheme >= 0 && aScheme < 16 ? KSchemeItems[aScheme] : -1;
}

void CColourSchemes::ApplyCurrentColourScheme() {
    MSettingsAccess* settings = iTarget->Settings();
    if (!settings) return;
    ApplyColourScheme(settings->Word(386), settings->Word(395), settings->Word(396));
}

// Returns the number of colours read, or -1 when there is no name or the file does not open. That
// differs from 0, a file that opened but held no usable line.
int32_t CColourSchemes::ReadCustomScheme(const Tdes& aPath, const uint8_t* aBuiltIn) {
    RTextFile file;
    if (aPath.ByteLength() == 0 || file.Open(aPath) != 0) return -1;
    // The built-in colours go in first, so the entries after the last line read still hold defined
    // values.
    std::memcpy(iColours, aBuiltIn, sizeof iColours);
    char line[KLineBuffer];
    int32_t count = 0;
    while (count < KColours) {
        const int32_t length = file.ReadLine(line, KLineBuffer);
        if (length < 0) break;
        // Comment and blank lines are passed over before the length test, which would otherwise
        // end the reading at them.
        if (line[0] == ';' || line[0] == '\r' || line[0] == '\n') continue;
        // The length counts the line end; "rrr ggg bbb" and a line end is 12.
        if (length < 12 || length > 126) break;
        // The fields start at 0, 4 and 8, so "012 034 056" gives 12, 34 and 56; the characters
        // between them are not looked at.
        iColours[count * 3] = Field(line);
        iColours[count * 3 + 1] = Field(line + 4);
        iColours[count * 3 + 2] = Field(line + 8);
        ++count;
    }
    file.Close();
    return count;
}

void CColourSchemes::ApplyColourScheme(int32_t aNight, int32_t aDayScheme, int32_t aNightScheme) {
    // The same three values as last time mean no work at all, so a custom file is not read again
    // until one of them changes.
    if (iLast[0] == aNight && iLast[1] == aDayScheme && iLast[2] == aNightScheme) return;
    const int32_t scheme = aNight ? aNightScheme : aDayScheme;
    const int32_t item = PaletteItemOfScheme(scheme);
    int32_t size = 0;
    const uint8_t* builtIn = item >= 0 ? iTarget->PaletteItem(item, size) : nullptr;
    // A missing or short palette item leaves the renderer's colours alone.
    if (builtIn && size >= KColours * 3) {
        const uint8_t* colours = builtIn;
        int32_t count = KColours;
        MSettingsAccess* settings = iTarget->Settings();
        if (scheme == KCustomScheme && settings) {
            Tbuf<264> name;
            settings->Text(aNight ? 527 : 397, name);
            // A custom file that cannot be opened leaves the built-in colours and their full count
            // in use.
            const int32_t read = ReadCustomScheme(name, builtIn);
            if (read >= 0) {
                colours = iColours;
                count = read;
            }
        }
        iTarget->SetMapColours(colours, count);
    }
    // Remembered even when no colours were set, so a missing palette item is not looked up again
    // on each call.
    iLast[0] = aNight;
    iLast[1] = aDayScheme;
    iLast[2] = aNightScheme;
    iTarget->RebuildPaletteShading(aNight);
}

// ---- splash and user icons --------------------------------------------------------

TRect SplashPictureRect(const TPoint& aPicture, const TRect& aClient) {
    const int64_t cw = aClient.right - aClient.left;
    const int64_t ch = aClient.bottom - aClient.top;
    int64_t w = aPicture.x;
    int64_t h = aPicture.y;
    if ((w > cw || h > ch) && w > 0 && h > 0) {
        // Cross-multiplying compares the two proportions without a division and its rounding; 64
        // bits hold the products.
        if (w * ch > h * cw) {  // the width limits
            h = h * cw / w;
            w = cw;
        } else {
            w = w * ch / h;
            h = ch;
        }
    }
    const int32_t left = aClient.left + int32_t((cw - w) / 2);
    const int32_t top = aClient.top + int32_t((ch - h) / 2);
    return TRect(left, top, left + int32_t(w), top + int32_t(h));
}

Tptr SplashFileName(int32_t aScreenWidth, int32_t aAntiTheft) {
    if (aScreenWidth > 320) return Tptr(aAntiTheft ? "antitheftw.bmp" : "splashw.bmp");
    return Tptr(aAntiTheft ? "antitheft.bmp" : "splash.bmp");
}

// Returns 1 once the splash file is written, 0 on failure; aReport decides whether the user sees a
// message about it.
int32_t CreateSplashImage(MImageServices& aImages, const Tdes& aPath, int32_t aAntiTheft, int32_t aReport) {
    TPoint size;
    int32_t depth = 0;
    CSprite* picture = aImages.LoadImage(aPath, 2040, 2040, 16, size, depth);
    if (!picture) {
        if (aReport) ShowNamedMessage(aImages, "StrErrLoading", aPath, 3500);
        return 0;
    }
    const TPoint screen = aImages.ScreenSize();
    const TRect client(0, 0, screen.x, screen.y);
    Tbuf<512> target;
    CFileManager::GetDirectoryPath(36, &target);
    target.Append(SplashFileName(screen.x, aAntiTheft));
    const int32_t result =
        aImages.PaintAndSaveSplash(picture, screen, client, 215, SplashPictureRect(size, client), target);
    // Freed before the result is tested, so both ways out release it.
    aImages.FreeSprite(picture);
    if (result != 0) {
        if (aReport) ShowNamedMessage(aImages, "StrAddPoiCatErrFile", Tptr("splash.bmp"), 2500);
        return 0;
    }
    return 1;
}

// The caller owns the icon returned. An image of the wrong size or depth is freed and reported as
// null, just like one that did not load.
CSprite* LoadUserIcon(MImageServices& aImages, const Tdes& aPath) {
    if (aPath.ByteLength() == 0) return nullptr;
    TPoint size;
    int32_t depth = 0;
    CSprite* icon = aImages.LoadImage(aPath, 128, 128, 16, size, depth);
    if (!icon) return nullptr;
    const bool fits = size.x >= 24 && size.x <= 128 && size.y >= 24 && size.y <= 128;
    // The width must be a multiple of 4 as well: 48 by 50 is accepted, 50 by 48 is not.
    if (!fits || depth != 16 || size.x % 4 != 0) {
        aImages.FreeSprite(icon);
        return nullptr;
    }
    return icon;
}

// ---- point-of-interest icons -----------------------------------------------------

void CPoiIconCache::PoiIconPath(int32_t aCategory, int32_t aVariant, int32_t aSize, Tdes& aOut) {
    // An alias has no icon file of its own name; the path is built from its parent's number.
    if (iCategories->IsAlias(aCategory)) aCategory = iCategories->ParentOf(aCategory);
    const Tptr extension = CFileManager::ExtensionForType(KFileTypeBitmap);
    if (iCategories->UserSetFile(aCategory, aOut)) {
        CFileManager::SetExtension(aOut, extension);
    } else {
        CFileManager::GetDirectoryPath(1, &aOut);
        if (aVariant) aOut.AppendBytes("brand\\", 6);
        aOut.AppendNum(aCategory);
        aOut.Append(extension);
    }
    // The suffix is added to a user's file name too. A variant takes precedence over the size, so
    // a large variant gets its number and no "X2".
    if (aVariant) {
        Tbuf<16> number;
        number.Num(aVariant);
        CFileManager::InsertNameSuffix(aOut, number);
    } else if (aSize) {
        CFileManager::InsertNameSuffix(aOut, Tptr("X2"));
    }
}

CSprite* CPoiIconCache::LoadPoiIconFile(int32_t aCategory, int32_t aVariant, int32_t aSize) {
    Tbuf<512> path;
    PoiIconPath(aCategory, aVariant, aSize, path);
    TPoint size;
    int32_t depth = 0;
    return iImages->LoadImage(path, 44, 44, 16, size, depth);
}

// Tries the request, then simpler ones, until a sprite is found: first without the variant, then
// up the parents, then at normal size, and last a plain filled square. Each retry starts the loop
// again, so resources and cache are consulted before the disk. The pointer returned for a cached
// icon holds until its entry is evicted or the cache is cleared.
const CSprite* CPoiIconCache::GetPoiIcon(int32_t aCategory, int32_t aVariant, int32_t aSize, int32_t) {
    int32_t category = aCategory;
    int32_t variant = aVariant;
    int32_t size = aSize;
    for (;;) {
        if (category < 0) return nullptr;
        const int32_t resource = iCategories->ResourceIconOf(category);
        // Resource sprites bypass the cache, which frees what it holds. They serve requests
        // without a variant.
        if (variant == 0 && resource >= 0) return iImages->ResourceSprite(size ? 187 : 186, resource);
        for (int32_t i = 0; i < KEntries; ++i) {
            TEntry& entry = iEntries[i];
            if (entry.iCategory != category || entry.iVariant != uint8_t(variant) || entry.iSize != size) continue;
            const TEntry hit = entry;
            // Moves the hit to the front: for a hit at 3, entries 0 to 2 shift to 1 to 3,
            // overwriting the old copy that was saved in hit.
            std::memmove(&iEntries[1], &iEntries[0], sizeof(TEntry) * size_t(i));
            iEntries[0] = hit;
            return hit.iSprite;
        }
        CSprite* sprite = LoadPoiIconFile(category, variant, size);
        if (!sprite) {
            // A category with the display flag skips the fallback chain at normal size and takes
            // the camera picture below; at large size it goes through the chain first.
            if (!iCategories->DisplayFlag(category) || size) {
                if (variant) {
                    variant = 0;
                    continue;
                }
                const int32_t parent = iCategories->ParentOf(category);
                if (parent >= 0 && parent != category) {
                    category = parent;
                    continue;
                }
                if (size) {
                    size = 0;
                    continue;
                }
                sprite = iImages->MakeFilledSprite(16, 16, 8, 143);
            } else {
                Tbuf<512> path;
                CFileManager::GetDirectoryPath(1, &path);
                path.AppendBytes("SafetyCam.bmp", 13);
                TPoint loaded;
                int32_t depth = 0;
                sprite = iImages->LoadImage(path, 24, 24, 8, loaded, depth);
                // Returned directly, so that this resource sprite never enters the cache.
                if (!sprite) return iImages->ResourceSprite(186, 23);
            }
            if (!sprite) return nullptr;
        }
        // The last entry is the least recently used; its sprite must be freed before the shift
        // overwrites the pointer.
        iImages->FreeSprite(iEntries[KEntries - 1].iSprite);
        std::memmove(&iEntries[1], &iEntries[0], sizeof(TEntry) * (KEntries - 1));
        // The key is the request that succeeded, not the original one: an icon found at the parent
        // is stored under the parent and shared by its children.
        iEntries[0].iCategory = category;
        iEntries[0].iVariant = uint8_t(variant);
        iEntries[0].iSize = size;
        iEntries[0].iSprite = sprite;
        return sprite;
    }
}

void CPoiIconCache::ClearPoiIconCache() {
    for (TEntry& entry : iEntries) {
        // GetPoiIcon turns negative categories away before it searches, so -1 cannot match a
        // lookup.
        entry.iCategory = -1;
        iImages->FreeSprite(entry.iSprite);
        entry.iSprite = nullptr;
    }
}

// ---- add-on applications ----------------------------------------------------------

MAddOnApplicationList* CAddOnIcons::GetAddOnApplications() {
    // Created on first use; while the host yields no list, each call asks again.
    if (!iList && iHost) iList = iHost->CreateAddOnApplications();
    return iList;
}

int32_t CAddOnIcons::IndexAddOnApplications() {
    if (iIndexed) return iIndexResult;
    // Set before the work, so a missing list is remembered as result 0 and not indexed again.
    iIndexed = 1;
    MAddOnApplicationList* list = GetAddOnApplications();
    if (!list) return iIndexResult = 0;
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = list->Kind(i);
        // The tables hold positions in the application list: kinds 16, 2, 16 give iMenu {0, 2} and
        // iSecond {1}. Entries beyond KMaxIndexed are left out.
        if (kind == 16 && iMenuCount < KMaxIndexed) iMenu[iMenuCount++] = i;
        if (kind == 2 && iSecondCount < KMaxIndexed) iSecond[iSecondCount++] = i;
    }
    iFurtherCount = list->FurtherCount();
    return iIndexResult = count > 0 ? 1 : 0;
}

// Uses iList unchecked; both callers make sure it exists first.
CSprite* CAddOnIcons::LoadIcon(int32_t aApplication) {
    Tbuf<256> name;
    iList->IconFile(aApplication, name);
    Tbuf<512> path;
    CFileManager::GetDirectoryPath(32, &path);
    path.Append(name);
    TPoint size;
    int32_t depth = 0;
    return iImages->LoadImage(path, 90, 60, 8, size, depth);
}

// aIndex counts menu entries, which iMenu turns into a position in the application list. An icon
// that failed to load stays null and is tried again next time.
const CSprite* CAddOnIcons::GetAddOnMenuIcon(int32_t aIndex) {
    IndexAddOnApplications();
    if (iMenuCount == 0 || aIndex < 0 || aIndex >= iMenuCount || !iList) return nullptr;
    if (!iMenuIcons[aIndex]) iMenuIcons[aIndex] = LoadIcon(iMenu[aIndex]);
    return iMenuIcons[aIndex];
}

const CSprite* CAddOnIcons::GetAddOnApplicationIcon(int32_t aIndex) {
    MAddOnApplicationList* list = GetAddOnApplications();
    if (!list || aIndex < 0 || aIndex >= list->Count()) return nullptr;
    if (!iApplicationIcons) {
        const int32_t count = list->Count();
        // The zeroed memory matters: a null slot means the icon has not been loaded yet.
        iApplicationIcons = static_cast<CSprite**>(SysAllocZ(size_t(count) * sizeof(CSprite*)));
        if (!iApplicationIcons) return nullptr;
        iApplicationIconCount = count;
    }
    // The table keeps the size the list had when it was allocated, so an application added later
    // has no slot.
    if (aIndex >= iApplicationIconCount) return nullptr;
    if (!iApplicationIcons[aIndex]) iApplicationIcons[aIndex] = LoadIcon(aIndex);
    return iApplicationIcons[aIndex];
}

const CSprite* CAddOnIcons::GetAddOnMenuImage(int32_t aNumber) {
    MAddOnApplicationList* list = GetAddOnApplications();
    if (!list || !iImages || aNumber < 0 || aNumber >= KMaxMenuImages) return nullptr;
    if (!iMenuImages[aNumber]) {
        Tbuf<256> name;
        list->MenuImageFile(aNumber, name);
        // An empty name means there is no picture for this number; without this test the folder
        // itself would be passed to the loader.
        if (name.Length() == 0) return nullptr;
        Tbuf<512> path;
        CFileManager::GetDirectoryPath(32, &path);
        path.Append(name);
        TPoint size;
        int32_t depth = 0;
        iMenuImages[aNumber] = iImages->LoadImage(path, 90, 60, 8, size, depth);
    }
    return iMenuImages[aNumber];
}

// The sprites go first, then the table and the list. Pointers and counts are cleared along the
// way, so a second call finds nothing left to release.
void CAddOnIcons::ReleaseAddOnApplications() {
    for (int32_t i = 0; i < KMaxIndexed; ++i) {
        if (iImages) iImages->FreeSprite(iMenuIcons[i]);
        iMenuIcons[i] = nullptr;
    }
    for (CSprite*& image : iMenuImages) {
        if (iImages) iImages->FreeSprite(image);
        image = nullptr;
    }
    if (iApplicationIcons) {
        for (int32_t i = 0; i < iApplicationIconCount; ++i) {
            if (iImages) iImages->FreeSprite(iApplicationIcons[i]);
        }
        SysFree(iApplicationIcons);
        iApplicationIcons = nullptr;
        iApplicationIconCount = 0;
    }
    delete iList;
    iList = nullptr;
    iMenuCount = iSecondCount = iFurtherCount = 0;
}

// ---- image paths and the tutorial overlay -------------------------------------

void TImagePath::SetImagePath(const Tdes& aPath) {
    iPath.Copy(aPath);
    iDisplayPath.Copy(aPath);
    Tbuf<512> carFolder;
    CFileManager::GetDirectoryPath(76, &carFolder);
    iInCarFolder = StartsWithFolder(aPath, carFolder) ? 1 : 0;
    // The suffix is added to the full name: "a.bmp" in the car folder gets the display path
    // "a.bmp.bm2", while iPath keeps the name as given.
    if (iInCarFolder) iDisplayPath.AppendBytes(".bm2", 4);
    iPath.ZeroTerminate();
    iDisplayPath.ZeroTerminate();
}

void ShowTutorialOverlayOnce(MTutorialScreens& aScreens) {
    MSettingsAccess* settings = aScreens.Settings();
    if (!settings || settings->Word(12) != 0) return;
    // Returning here leaves setting 12 at zero, so the overlay gets another chance at a later
    // call.
    if (aScreens.IsGadgetInHistory(134) || (aScreens.OverlayMask() & KTutorialOverlayBit)) return;
    aScreens.ShowOverlay(10, KTutorialOverlayBit, 1500);
    // Records the showing in the settings, which makes later calls return at the first test.
    settings->SetWord(12, 1);
}

void EndTutorialOverlay(MTutorialScreens& aScreens) {
    // Ending is asked for only while the overlay's bit is set, so the call may be repeated.
    if (aScreens.OverlayMask() & KTutorialOverlayBit) aScreens.EndOverlay(KTutorialOverlayBit);
}
