/*
 * Small helpers that destination screens call to open other screens, offer tips and ask about the
 * installed and open maps. The questions accept a null environment and then answer 0 or an empty
 * text. The one lasting state besides the tip numbers is the map chooser flag, which belongs to
 * the process and not to an environment.
 */
#include "screens/destination/DestinationCommon.h"

#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapLister.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"

namespace destination {

namespace {
int32_t gChooserShown = 0;
}  // namespace

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

int32_t OpenScreen(CAnyGadget& aOpener, int32_t aNumber, TGadgetRecord aParameters, int32_t aCode) {
    aOpener.OpenGadget(aNumber, aParameters, aCode);
    CGadgetController* controller = aOpener.Controller();
    return controller && controller->GetGadget(aNumber) ? 1 : 0;
}

void OfferTip(CAnyGadget& aOpener, int32_t aTip) {
    CGameEnvironment* environment = aOpener.Environment();
    if (!environment || !environment->Services().CanShowTip(aTip, 0)) return;
    // The tip box reads the number through its parameter.
    static int32_t tips[32];
    // The slots are static so that the number outlives this call. The low five bits choose one:
    // tip 18 takes slot 18, and tip 50 would share it.
    int32_t& slot = tips[aTip & 31];
    slot = aTip;
    aOpener.OpenGadget(KGadgetTipBox, &slot, KResultRelayout);
}

int32_t InstalledMapCount(CGameEnvironment* aEnvironment) {
    CMapLister* lister = aEnvironment ? aEnvironment->GetMapLister() : nullptr;
    return lister ? lister->Count() : 0;
}

int32_t MapChooserShown() { return gChooserShown; }
void MarkMapChooserShown() { gChooserShown = 1; }
void ForgetMapChooserShown() { gChooserShown = 0; }

// Asking does not set the flag, so the answer stays 1 until the caller uses MarkMapChooserShown.
int32_t MapChooserDue(CGameEnvironment* aEnvironment) {
    CGameSettings* settings = aEnvironment ? aEnvironment->GetSettings() : nullptr;
    return settings && InstalledMapCount(aEnvironment) >= 2 && (*settings)[KWordAskForMap] && !gChooserShown ? 1 : 0;
}

int32_t IsInsideOpenMap(CGameEnvironment* aEnvironment, const TPoint& aPoint) {
    CData* map = aEnvironment ? aEnvironment->GetMapData() : nullptr;
    return map && map->MapBounds().Contains(aPoint) ? 1 : 0;
}

void CurrentMapCountry(CGameEnvironment* aEnvironment, char aOut[4]) {
    // Clearing all four bytes keeps the text terminated, since the loop writes three at most.
    std::memset(aOut, 0, 4);
    if (!aEnvironment) return;
    Tbuf<16> code;
    aEnvironment->CurrentCountryCode(code);
    code.ToNarrow();
    for (int32_t i = 0; i < 3 && i < code.Length(); ++i) aOut[i] = char(code.CharAt(i));
}

}  // namespace destination
