/*
 * Offers the colour schemes as pictures and stores the one chosen. Start adds the items and fills
 * iPictures in the same order, so that one index serves both, and then looks up the stored scheme
 * to choose the first item shown. A scheme's number is its item's text number less KFirstValue:
 * SchemeOfItem subtracts it and Start adds it back. Day and night run the same code and differ in
 * the title and the settings word.
 */
#include "screens/voices/ColourSchemeChoosers.h"

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileScanner.h"
#include "graphics/canvas/Canvas.h"

namespace {

enum : int32_t { KTextFinished = 9, KTextBack = 10, KTextSelect = 34, KTextDay = 603, KTextNight = 604 };
constexpr int32_t KSchemesFolder = 7;
constexpr int32_t KTypeColours = 4;

// The built-in schemes in the chooser's order: the item's text (also its
// value) and its picture.
struct TSchemeItem {
    int32_t iText;
    int32_t iPicture;
};
// The display order is not the numeric one, so an item's index is not its scheme number: item 6
// has text 176 and is therefore scheme 176 - 165 = 11.
constexpr TSchemeItem KSchemes[] = {{165, 150}, {166, 151}, {167, 152}, {168, 153}, {169, 154},
                                    {170, 155}, {176, 163}, {177, 160}, {178, 161}, {171, 156},
                                    {172, 157}, {173, 158}, {174, 159}, {175, 162}};
// Its text gives 179 - 165 = 14, which is KCustomScheme.
constexpr TSchemeItem KCustom = {179, 164};

// A colour file (".clr") in the schemes folder.
int32_t HasColourFile() {
    CFileManager::CDirectoryAdder adder(KSchemesFolder);
    CFileScanner scanner(adder, CFileScanner::KFilesOnly);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        if (CFileManager::HasFileType(*entry->iPath, KTypeColours)) return 1;
    }
    return 0;
}

}  // namespace

CImgChoiceColours::CImgChoiceColours(CGameEnvironment* aEnvironment, int32_t aNight)
    : CGenericImageChooser(aEnvironment), iNight(aNight) {
    iClassName = "CImgChoiceColours";
}

void CImgChoiceColours::Start(void* aParameters) {
    // The parameter is not a pointer to a record but the flags word itself, so it must not be
    // dereferenced; null simply means no flags.
    iFlags = int32_t(reinterpret_cast<intptr_t>(aParameters));
    // The items are added afresh, and the count has to start at 0 with n or pictures and items
    // would no longer match.
    iItemCount = 0;
    SetTitleTextId(iNight ? KTextNight : KTextDay);
    int32_t n = 0;
    for (const TSchemeItem& item : KSchemes) {
        // The array has 15 places, for the 14 built-in schemes and the custom one; a further
        // scheme needs a larger array.
        iPictures[n++] = item.iPicture;
        AddItem(item.iText, 0);
    }
    if (HasColourFile()) {
        iPictures[n++] = KCustom.iPicture;
        AddItem(KCustom.iText, 0);
    }
    // The custom scheme is not looked for: it starts at the first item.
    const int32_t value = SettingsWord(SettingsWordNumber()) + KFirstValue;
    // A stored 11 gives the value 176, found at item 6. A value that matches no built-in scheme
    // leaves the start at item 0.
    int32_t start = 0;
    for (int32_t i = 0; i < int32_t(sizeof KSchemes / sizeof KSchemes[0]); ++i) {
        if (KSchemes[i].iText == value) start = i;
    }
    SetStartItem(start);
    Prepare();
}

void CImgChoiceColours::Prepare() {
    CGenericImageChooser::Prepare();
    // The button texts are set after the base class has prepared the screen, so the layout has to
    // follow them.
    SetTitle(-1, (iFlags & KFlagFinished) ? KTextFinished : KTextSelect, 0);
    SetExtraButtons((iFlags & KFlagBack) ? KTextBack : -1, -1);
    Layout();
}

int32_t CImgChoiceColours::SchemeOfItem(int32_t aItem) const {
    return aItem >= 0 && aItem < iItemCount ? iItems[aItem].iLabelTextId - KFirstValue : -1;
}

int32_t CImgChoiceColours::ApplyChoice() {
    // Stored first, because ApplyCurrentColourScheme is given no scheme and the new number has to
    // be in the settings by then.
    if (CGameSettings* settings = GetSettings()) (*settings)[SettingsWordNumber()] = SchemeOfItem(iCurrent);
    if (iEnvironment) {
        iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
        iEnvironment->ScheduleSettingsSave(0);
    }
    return 1;
}

void CImgChoiceColours::DrawItem(const TRect&, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                                 int32_t aFontSize) {
    DrawTextInWidth(aLabelRect, Tptr(aLabel ? aLabel : ""), aFontSize, iLastTextColour);
    if (aIndex < 0 || aIndex >= iItemCount || !iCanvas) return;
    if (const CSprite* picture = GetImage(iPictures[aIndex], 0))
        iCanvas->DrawSpriteInRect(GetHotspot(KImage).Rect(), picture, -1, 1);
}

void CImgChoiceColours::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericImageChooser::DescribeStateForScript(aWriter);
    // The number written is the item's place in the display order, not the scheme number from
    // SchemeOfItem.
    aWriter.WriteInt("scheme_id", iCurrent);
}
