/*
 * Offers another map when the position lies outside the open one. Check scans the installed maps
 * and shows the same overlay for one covering map, with its name and folder, or for several, with
 * both left empty. Finding the position inside the open map clears iEnabled, and later calls
 * return at once while it stays 0.
 */
#include "device/services/AutoMapSwitchCheck.h"

void CAutoMapSwitchCheck::Check() {
    MMapSwitchEnvironment* env = iEnvironment;
    if (!iEnabled || !env || !env->HasTracker() || !env->HasValidFix() || env->IsDeadReckoning() ||
        env->IsReplayActive() || env->OverlayMask() != 0)
        return;
    const TPoint position = env->DisplayPosition();
    if (IsInOpenMap(position, env->OpenMapRect())) {
        iEnabled = 0;
        return;
    }
    // A fresh scan, so that maps installed since the last one are seen.
    env->ReleaseMapLister();
    int32_t index = -1;
    const int32_t found = FindCoveringMap(position, index);
    if (found == 1)
        OfferMap(index);
    else if (found == 2)
        OfferChoice();
}

int32_t CAutoMapSwitchCheck::FindCoveringMap(const TPoint& aPosition, int32_t& aIndex) {
    MMapLister* lister = iEnvironment ? iEnvironment->GetMapLister() : nullptr;
    if (!lister) return 0;
    int32_t found = 0;
    const int32_t count = lister->MapCount();
    for (int32_t i = 0; i < count; ++i) {
        if (!lister->IsUsable(i) || !lister->MapRect(i).Contains(aPosition)) continue;
        // A second match settles the answer, so the scan stops; aIndex still holds the first and
        // is used only for a result of 1.
        if (found) return 2;
        found = 1;
        aIndex = i;
    }
    return found;
}

void CAutoMapSwitchCheck::OfferMap(int32_t aIndex) {
    iState = EOneMap;
    iName.SetLength(0);
    iFolder.SetLength(0);
    // aIndex counts in the list that FindCoveringMap scanned, so the lister must not be released
    // between the two.
    if (MMapLister* lister = iEnvironment->GetMapLister()) {
        lister->MapDisplayName(aIndex, iName);
        lister->MapFolder(aIndex, iFolder);
    }
    ShowScreen();
}

void CAutoMapSwitchCheck::OfferChoice() {
    iState = ESeveralMaps;
    iName.SetLength(0);
    iFolder.SetLength(0);
    ShowScreen();
}

void CAutoMapSwitchCheck::ShowScreen() {
    iEnvironment->ShowOverlay(KGadget, KOverlayBit, 0);
    iEnvironment->RelayoutCurrentIfLocked();
}
