// The built-in themes' colour and slot lists, generated from
// data/theme_tables.txt, and their application in the lists' order.
#include <cstdint>

#include "graphics/themes/ThemeClasses.h"

namespace {

enum EColourKind : uint8_t { EKindRgb, EKindIndex, EKindSameAs };

// iKind decides how iValue is read: a 0xRRGGBB colour, a palette index, or the id of another theme
// colour.
struct TColourLine {
    uint8_t iList;
    uint8_t iKind;
    uint8_t iId;
    uint32_t iValue;
};

struct TSlotLine {
    uint8_t iList;
    uint8_t iSlot;
    int16_t iGroup;
};

using L = CUIThemeBase::EThemeList;
constexpr L KList_defaults = L::EListDefaults;
constexpr L KList_Default = L::EListDefault;
constexpr L KList_Ostev = L::EListOstev;
constexpr L KList_Morvintal = L::EListMorvintal;
constexpr L KList_Pashet = L::EListPashet;
constexpr L KList_Dunvek = L::EListDunvek;
constexpr L KList_DunvekNight = L::EListDunvekNight;
constexpr L KList_base = L::EListBase;

// The kind is pasted onto EKind and the list name onto KList_, so every name used in the included
// list needs a matching enumerator and constant above.
#define NAV_THEME_COLOUR(list, id, kind, value) {uint8_t(KList_##list), EKind##kind, id, value},
constexpr TColourLine KColourLines[] = {
#include "graphics/themes/ThemeColours.inc"
};
#undef NAV_THEME_COLOUR

#define NAV_THEME_SLOT(list, slot, group) {uint8_t(KList_##list), slot, group},
constexpr TSlotLine KSlotLines[] = {
#include "graphics/themes/ThemeSlots.inc"
};
#undef NAV_THEME_SLOT

} // namespace

// Lines run in table order. A later line for the same id overwrites an earlier one, and
// EKindSameAs copies the other id's entry as it stands at that moment, so the line that sets the
// source has to come first.
void CUIThemeBase::ApplyColourList(int32_t aList) {
    for (const TColourLine& line : KColourLines) {
        if (line.iList != aList) continue;
        switch (line.iKind) {
            case EKindRgb: SetColourNearest(line.iId, line.iValue); break;
            case EKindIndex: SetColourIndex(line.iId, int32_t(line.iValue)); break;
            default: SetColourSameAs(line.iId, int32_t(line.iValue)); break;
        }
    }
}

// SetSlot is called without a source, so these slots draw on the main pack; slots the list doesn't
// name keep their values.
void CUIThemeBase::ApplySlotList(int32_t aList) {
    for (const TSlotLine& line : KSlotLines) {
        if (line.iList == aList) SetSlot(line.iSlot, line.iGroup);
    }
}
