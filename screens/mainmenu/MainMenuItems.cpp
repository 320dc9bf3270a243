// The faces of the menu items: every command the menu shows, with its label
// and icon, or the off and on faces of which the item's state picks one
// (data/menu-faces.txt). Page numbers are themed links; the placeholders
// -6, -19, -20 and -33 are links with faces of their own.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MenuData.h"
#include "screens/mainmenu/MenuList.h"

namespace {

constexpr int32_t KFirstAddOnEntry = 23365;
constexpr int32_t KLastAddOnEntry = 23414;
constexpr int32_t KIconTheme = -2;
constexpr int32_t KIconSearch = -3;
// The placeholders of the lists for the links to pages 6, 19, 20 and 33.
constexpr int32_t KLinkPlaceholders[] = {-6, -19, -20, -33};
constexpr int32_t KSwitchMapsLink = 19599;  // a link to page 4 with a face of its own

// Whether one atom of a face condition holds.
bool AtomHolds(CMainMenuGadget& aMenu, const char* aAtom, size_t aLength) {
    const std::string atom(aAtom, aLength);
    if (atom.empty()) return true;
    if (atom[0] == '!') return !AtomHolds(aMenu, aAtom + 1, aLength - 1);
    if (atom[0] == 'F') return aMenu.IsFeatureEnabled(std::atoi(atom.c_str() + 1)) != 0;
    if (atom[0] == 'V') return aMenu.SettingsWord(std::atoi(atom.c_str() + 1)) != 0;
    if (atom[0] == 'm') {
        const int32_t model = CPDDevice::Instance().ModelId();
        const char* p = atom.c_str() + 1;
        while (*p) {
            char* end = nullptr;
            if (std::strtol(p, &end, 10) == model) return true;
            p = *end == ',' ? end + 1 : end;
            if (end == p && *p) break;
        }
        return false;
    }
    CGameEnvironment* environment = aMenu.Environment();
    if (atom == "NA") {
        MScreenMap* map = environment ? environment->ScreenMap() : nullptr;
        return map && map->IsNorthAmericanMap();
    }
    if (atom == "NARROW") return aMenu.Canvas() && aMenu.Canvas()->Width() <= 176;
    // The home point in left-hand traffic: no home location is kept here yet.
    if (atom == "LHT") return false;
    return false;
}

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

void Label(const char* aName, int32_t aOut[5]) {
    aOut[0] = aName && aName[0] ? StringNumberOfName(aName) : -1;
    aOut[1] = aOut[2] = aOut[3] = aOut[4] = -1;
}

} // namespace

void CMainMenuGadget::AddMenuItem(int32_t aCommand) {
    if (aCommand == -1) return;
    if (aCommand >= 0 && aCommand <= 99) {
        AddThemedItem(aCommand, 0);
        return;
    }
    if (aCommand >= KFirstAddOnEntry && aCommand <= KLastAddOnEntry) {
        // No add-on application is registered in this build: the entry keeps
        // its first face.
        int32_t label[5];
        Label("StrPhoneUse", label);
        AddItem(aCommand, MakeImageId(447, 9), label);
        return;
    }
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
    int32_t label[5];
    Label(face->iLabel, label);
    if (face->iIcon == KIconTheme) {
        AddThemedItem(command, 0);
        return;
    }
    const int32_t icon = face->iIcon == KIconSearch ? 0 : face->iIcon;
    if (face->iSecondLabel) {
        int32_t second[5];
        Label(face->iSecondLabel, second);
        AddItemEx(command, icon, label, face->iSecondIcon, second);
    } else {
        AddItem(command, icon, label);
    }
    if (face->iFocusIcon != -1) SetItemPressedImage(face->iFocusIcon, face->iFocusOnIcon);
    if (aCommand == CMenuList::KBlank) DisableItem();
}

void CMainMenuGadget::AddSixItems(const int32_t aCommands[6]) {
    for (int32_t i = 0; i < 6; ++i) AddMenuItem(aCommands[i]);
}
