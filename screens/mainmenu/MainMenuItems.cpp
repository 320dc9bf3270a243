// The faces of the menu items: every command the menu shows, with its label
// and icon, or the off and on faces of which the item's state picks one
// (data/menu-faces.txt). Page numbers are themed links; the placeholders
// -6, -19, -20 and -33 are links with faces of their own.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuData.h"
#include "screens/mainmenu/MenuList.h"

namespace {

// Both ends belong to the range, which makes 50 commands; AddMenuItem subtracts the first one to
// get an icon index from 0 to 49.
constexpr int32_t KFirstAddOnEntry = 23365;
constexpr int32_t KLastAddOnEntry = 23414;
// The two markers stand in the icon column of a face row in place of an image: -2 hands the whole
// face to AddThemedItem, -3 is passed on as icon 0.
constexpr int32_t KIconTheme = -2;
constexpr int32_t KIconSearch = -3;
// The placeholders of the lists for the links to pages 6, 19, 20 and 33.
constexpr int32_t KLinkPlaceholders[] = {-6, -19, -20, -33};
constexpr int32_t KSwitchMapsLink = 19599;  // a link to page 4 with a face of its own
constexpr int32_t KTrafficCommand = 20200;
constexpr int32_t KFeatureBrovikTraffic = 21;
constexpr int32_t KFeaturePhone = 67;
// Commands from here to 6000012 take their faces from Services().TrafficItemFace and do not reach
// the face table.
constexpr int32_t KFirstTrafficItem = 6000002;
constexpr int32_t KLastTrafficItem = 6000012;

// Whether one atom of a face condition holds.
bool AtomHolds(CMainMenuGadget& aMenu, const char* aAtom, size_t aLength) {
    // The atom is a slice of a longer condition, so it is copied to let the names below be
    // compared exactly. The one-letter prefixes are tested before the names: a new name that
    // begins with F, V, m or W would be read as a number atom.
    const std::string atom(aAtom, aLength);
    if (atom.empty()) return true;
    // One mark is stripped and the rest asked again, so "!F21" holds while feature 21 is off. An
    // unknown atom fails, which makes its negation hold.
    if (atom[0] == '!') return !AtomHolds(aMenu, aAtom + 1, aLength - 1);
    if (atom[0] == 'F') return aMenu.IsFeatureEnabled(std::atoi(atom.c_str() + 1)) != 0;
    if (atom[0] == 'V') return aMenu.SettingsWord(std::atoi(atom.c_str() + 1)) != 0;
    if (atom[0] == 'm') {
        const int32_t model = CPDDevice::Instance().ModelId();
        const char* p = atom.c_str() + 1;
        // The numbers are alternatives. With "m42,29" on model 29, strtol reads 42 and stops at
        // the comma, p steps past it, and 29 matches. A character after a number that is neither a
        // comma nor the end stops the walk, and the atom fails.
        while (*p) {
            char* end = nullptr;
            if (std::strtol(p, &end, 10) == model) return true;
            p = *end == ',' ? end + 1 : end;
            if (end == p && *p) break;
        }
        return false;
    }
    if (atom[0] == 'W') return WellKnownFileExists(std::atoi(atom.c_str() + 1)) != 0;
    if (atom == "NA") return aMenu.Services().IsNorthAmericanMap() != 0;
    if (atom == "NARROW") return aMenu.Canvas() && aMenu.Canvas()->Width() <= 176;
    if (atom == "LHT") return aMenu.Services().IsHomeInLeftHandTraffic() != 0;
    if (atom == "D") return IsModelGroupD() != 0;
    if (atom == "PHONE") return IsPhoneBuildDevice(CPDDevice::Instance().ModelId()) != 0;
    return false;
}

// The atoms between the & signs must all hold, and the first that fails ends the test: "F21&!NA"
// is cut into "F21" and "!NA". An empty condition holds, which suits a row that applies
// everywhere. There is no sign for "or"; alternatives are separate rows of the same command.
bool ConditionHolds(CMainMenuGadget& aMenu, const char* aCondition) {
    const char* p = aCondition;
    while (*p) {
        const char* end = std::strchr(p, '&');
        const size_t length = end ? size_t(end - p) : std::strlen(p);
        if (!AtomHolds(aMenu, p, length)) return false;
        p += length;
        if (*p == '&') ++p;
    }
    return true;
}

// Fills the five label slots AddItem expects: the string number goes in the first, the other four
// stay -1. A null or empty name gives -1 in the first slot too.
void Label(const char* aName, int32_t aOut[5]) {
    aOut[0] = aName && aName[0] ? StringNumberOfName(aName) : -1;
    aOut[1] = aOut[2] = aOut[3] = aOut[4] = -1;
}

} // namespace

// Tries the command ranges in turn and falls back to the face table for the rest. -1 adds nothing,
// so it can mark an unused place in a list. The calls that refine an item, such as SetItemData and
// SetItemImage, take no index and must follow the add they belong to.
void CMainMenuGadget::AddMenuItem(int32_t aCommand) {
    if (aCommand == -1) return;
    if (aCommand >= 0 && aCommand <= 99) {
        AddThemedItem(aCommand, 0);
        return;
    }
    if (aCommand >= KFirstAddOnEntry && aCommand <= KLastAddOnEntry) {
        // The entry takes its application's name and icon; an entry whose
        // application has gone keeps its first face.
        int32_t label[5];
        Label("StrPhoneUse", label);
        // A failed add has to leave here, because the slot index below is the item count less one
        // and would then point at the item before, or at -1 in an empty menu.
        if (!AddItem(aCommand, MakeImageId(447, 9), label)) return;
        TMenuAddOnApplication& application = iAddOnNames[ItemCount() - 1];  // one per item position
        if (Services().AddOnApplication(aCommand, application)) {
            // The name lives in the member array, not in a local, so the pointer remains valid
            // after this method returns.
            SetItemData(application.iName.PtrZ());
            if (iEnvironment) {
                if (const CSprite* icon = iEnvironment->AddOnIcons().GetAddOnMenuIcon(aCommand - KFirstAddOnEntry))
                    SetItemImage(const_cast<CSprite*>(icon), 0, 0, 0);
            }
        }
        return;
    }
    if (aCommand >= KFirstTrafficItem && aCommand <= KLastTrafficItem) {
        // The traffic menu screen gives these faces.
        int32_t face[4];
        if (!Services().TrafficItemFace(aCommand, face)) return;
        const int32_t first[5] = {face[1], -1, -1, -1, -1};
        const int32_t second[5] = {face[3], -1, -1, -1, -1};
        // The face holds image, label, second image and second label, in that order. The item gets
        // two faces when neither half of the second is -1; otherwise the first face stands alone.
        if (face[2] != -1 && face[3] != -1) AddItemEx(aCommand, face[0], first, face[2], second);
        else AddItem(aCommand, face[0], first);
        return;
    }
    // The first row whose command and condition both match wins, so a row with a narrow condition
    // must stand before a general one for the same command. If no row matches, the item is left
    // out, and conditions can thus hide a command.
    const TFaceRow* face = nullptr;
    for (int32_t i = 0; i < KFaceRowCount && !face; ++i) {
        const TFaceRow& row = KFaceRows[i];
        if (row.iCommand == aCommand && ConditionHolds(*this, row.iCondition)) face = &row;
    }
    if (!face) return;
    // The placeholders link to the page of their positive number.
    int32_t command = aCommand == KSwitchMapsLink ? 4 : aCommand;
    for (int32_t placeholder : KLinkPlaceholders)
        if (aCommand == placeholder) command = -aCommand;
    // The face was looked up by the original command; from here the item carries the translated
    // one, for instance 6 for -6 or 4 for 19599.
    int32_t label[5];
    Label(face->iLabel, label);
    // The traffic item names the traffic service of the device.
    if (aCommand == KTrafficCommand && IsFeatureEnabled(KFeatureBrovikTraffic) && iEnvironment)
        label[0] = iEnvironment->AdjustTextId(label[0]);
    // A themed row leaves here, so its label, second face and focus icons have no effect.
    if (face->iIcon == KIconTheme) {
        AddThemedItem(command, 0);
        return;
    }
    const int32_t icon = face->iIcon == KIconSearch ? 0 : face->iIcon;
    // A non-null pointer is enough to make the item two-faced; an empty second label still counts
    // and gives label -1.
    if (face->iSecondLabel) {
        int32_t second[5];
        Label(face->iSecondLabel, second);
        AddItemEx(command, icon, label, face->iSecondIcon, second);
    } else {
        AddItem(command, icon, label);
    }
    if (face->iFocusIcon != -1) SetItemPressedImage(face->iFocusIcon, face->iFocusOnIcon);
    // The blank item takes up a position but cannot be chosen.
    if (aCommand == CMenuList::KBlank) DisableItem();
}

// The array must hold six entries. A -1 is skipped without leaving a gap, whereas KBlank goes
// through the face table like other commands.
void CMainMenuGadget::AddSixItems(const int32_t aCommands[6]) {
    for (int32_t i = 0; i < 6; ++i) AddMenuItem(aCommands[i]);
}

// Turns an identifier of the menu file into a command for AddMenuItem. The two ranges are shifted:
// 501 becomes 23365, the first add-on entry, and 1001 becomes page link 71. An unknown identifier
// gives -1, which AddMenuItem skips.
int32_t CMainMenuGadget::MapMenuFileId(int32_t aId) {
    if (aId >= 501 && aId <= 550) return aId + 22864;
    if (aId >= 1001 && aId <= 1020) return aId - 930;
    switch (aId) {
        case 1000000:
        case 1000073:
        case 1000121: return CMenuList::KBlank;
        // When the device lacks the function, a blank is returned instead of -1, so the command is
        // replaced rather than dropped from the list.
        case 1000190: return IsFeatureEnabled(KFeaturePhone) ? 23199 : CMenuList::KBlank;
        case 1000191: return IsFeatureEnabled(KFeaturePhone) ? 23196 : CMenuList::KBlank;
        case 1000235: return Services().IsGprsAvailable() ? 44021 : CMenuList::KBlank;
        case 1000002: return 24001;
        case 1000003: return 24000;
        case 1000004: return 24002;
        case 1000005: return 24004;
        default: break;
    }
    // The fixed pairs of identifier and command.
    static constexpr int32_t KPairs[][2] = {
        {1000020, -20}, {1000021, 700113}, {1000022, 19495}, {1000023, 19498}, {1000024, 19509},
        {1000025, 19510}, {1000027, 19539}, {1000028, 19660}, {1000029, 700010}, {1000030, 7000062},
        {1000031, 700012}, {1000033, 19497}, {1000034, 19520}, {1000036, 19544}, {1000037, 19519},
        {1000038, 19540}, {1000039, 19496}, {1000040, 19502}, {1000041, 19503}, {1000043, 19533},
        {1000044, 19534}, {1000045, 19521}, {1000046, 19522}, {1000047, 19524}, {1000048, 19525},
        {1000050, 700011}, {1000051, 19501}, {1000052, 19499}, {1000053, 19500}, {1000060, 19505},
        {1000061, 19492}, {1000062, 700002}, {1000070, 19504}, {1000071, 700007}, {1000072, 19508},
        {1000074, 700000}, {1000075, 19543}, {1000080, 700009}, {1000081, 19507}, {1000082, 19782},
        {1000090, -6}, {1000091, 700106}, {1000092, 700108}, {1000093, 700021}, {1000100, 19801},
        {1000110, 20200}, {1000111, 6000006}, {1000112, 6000001}, {1000113, 6000002}, {1000114, 6000005},
        {1000115, 6000007}, {1000116, 6000011}, {1000120, 6000008}, {1000130, 700004}, {1000131, 704413},
        {1000132, 700032}, {1000133, 23751}, {1000134, 23552}, {1000137, 23555}, {1000139, 705513},
        {1000140, 700031}, {1000152, 19516}, {1000153, 19512}, {1000154, 20105}, {1000155, 19514},
        {1000160, 19538}, {1000162, 23701}, {1000163, -33}, {1000166, 700003}, {1000168, 706655},
        {1000170, 19599}, {1000171, 19600}, {1000172, 19611}, {1000173, 19621}, {1000174, 19631},
        {1000175, 19641}, {1000176, 19651}, {1000177, 19661}, {1000178, 19652}, {1000180, 23711},
        {1000181, 23712}, {1000182, 237130}, {1000183, 237131}, {1000184, 23714}, {1000185, 23715},
        {1000186, 23716}, {1000192, 706614}, {1000206, 7304000}, {1000207, 197782}, {1000208, 19778},
        {1000209, 19781}, {1000210, 19777}, {1000211, 19780}, {1000233, 19535}, {1000234, 43013},
        {1000236, 44010}, {1000238, 832010}, {1000243, 840000}, {1000247, 7000072}, {1000248, 195360},
        {1000249, 195361}, {1000250, 19537}};
    // Some results are negative placeholders, such as -20 for 1000020, so a caller must test for
    // -1 and not for a value below zero.
    for (const auto& pair : KPairs)
        if (pair[0] == aId) return pair[1];
    return -1;
}
