// The picture lane: where the map's junction-view files hold a picture of
// the coming junction, the lane-picture overlay shows it in a band at the
// right of the map area; where they hold signs for the road ahead, a small
// box of up to three rows (a name and a distance each) over the map, which
// a tap closes and its corner button opens again.
#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/overlays/LanePictureOverlay.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"

namespace {

constexpr int32_t KFeaturePictureLane = 171;
constexpr int32_t KFeatureSecondPanelOff = 21;
constexpr int32_t KWordJunctionViews = 853;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KButtonSet = 437;
constexpr int32_t KStipple = 220;

bool IsLargeScreen(int32_t aW, int32_t aH) { return (aW >= 480 && aH >= 480) || (aW == 640 && aH == 320); }

}  // namespace

CLanePictureOverlay* CMovingMapGadget::PictureLaneSource() {
    if (!iEnvironment || !IsFeatureEnabled(KFeaturePictureLane)) return nullptr;
    CLanePictureOverlay* pictures = iEnvironment->LanePictures();
    return pictures && pictures->IsEnabled() ? pictures : nullptr;
}

int32_t CMovingMapGadget::IsPictureLaneShown() {
    CLanePictureOverlay* pictures = PictureLaneSource();
    return pictures && !IsMapHidden() && pictures->IsPictureShown() && SettingsWord(KWordJunctionViews) ? 1 : 0;
}

// Each frame before the pass: the overlay follows the drive, and the
// side-panel layout gives way to the picture while it is shown.
void CMovingMapGadget::UpdatePictureLane() {
    CLanePictureOverlay* pictures = PictureLaneSource();
    if (!pictures) return;
    pictures->Update();
    if (IsPictureLaneShown()) SuspendWideLayout(1);
    else if (iPictureLaneSuspension) SuspendWideLayout(0);
    // The band of the picture comes and goes with it.
    if ((IsPictureLaneShown() != 0) != (IsHotspotPresent(KPictureLane) != 0)) Layout();
}

// The picture's band cut from the right of the map area, and the sign box
// below the top band with its corner button.
void CMovingMapGadget::LayoutPictureLaneBand(TRect& aArea) {
    RemoveHotspot(KPictureLane);
    if (!IsPictureLaneShown()) return;
    const int32_t w = iCanvas->Width();
    TRect band = aArea;
    band.left = std::max(aArea.left, aArea.right - (w <= 480 ? 200 : 2 * w / 5));
    aArea.right = band.left;
    AddHotspot(KPictureLane, band, KHotspotPresent);
}

void CMovingMapGadget::LayoutPictureLaneBox(const TRect& aArea) {
    RemoveHotspot(KPictureLaneText);
    RemoveHotspot(KPictureLaneButton);
    CLanePictureOverlay* pictures = iEnvironment && IsFeatureEnabled(KFeaturePictureLane) ? iEnvironment->LanePictures() : nullptr;
    if (!pictures || !pictures->HasContent() || !IsHotspotPresent(KTopBand)) return;
    const int32_t size = RectWidth(aArea) > 320 ? 5 : 2;
    CSpriteFont* font = GetFont(size);
    if (!font) return;
    // Seven of the widest characters less than the area: the rows' names
    // and distances with room to spare.
    const int32_t wide = font->CharWidth(0x82C4);
    TRect box = aArea;
    box.right = box.left + RectWidth(aArea) - 7 * wide - (size == 2 ? 8 : 10);
    box.top = GetHotspot(KTopBand).iBottom + 4;
    box.bottom = box.top + 6 * font->Height() + 18;
    box.Move(-4, 0);
    if (box.right <= box.left) return;
    AddHotspot(KPictureLaneText, box, KHotspotPresent);
    AddHotspot(KPictureLaneButton, TRect(box.right - 50, box.top + 10, box.right, box.top + 60), KHotspotPresent);
}

// In the map area: the picture in its band.
void CMovingMapGadget::DrawPictureLane() {
    CLanePictureOverlay* pictures = PictureLaneSource();
    if (pictures && IsHotspotPresent(KPictureLane) && IsPictureLaneShown())
        pictures->DrawPicture(*iCanvas, GetHotspot(KPictureLane).Rect());
}

// Over the map: the sign box, or its opening button while the driver has
// closed it; only the one shown takes a touch.
void CMovingMapGadget::DrawPictureLaneBox() {
    if (!IsHotspotPresent(KPictureLaneText) || iMapPassRunning || IsComplexJunctionShown()) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect m = GetHotspot(KPictureLaneText).Rect(), n = GetHotspot(KPictureLaneButton).Rect();
    int32_t shift = 0;
    if (IsHotspotPresent(KTrafficHeader))
        shift = IsFeatureEnabled(KFeatureSecondPanelOff) ? 9 : (IsLargeScreen(w, h) && w > 176 ? 23 : 15);
    if (!iTrafficBarShown && SettingsWord(KWordSidePanel)) shift += 9;
    m.Move(-shift, 0);
    n.Move(-shift, 0);
    CLanePictureOverlay* pictures = iEnvironment->LanePictures();
    const bool content = pictures && pictures->IsSignShown();
    if (!content) {
        ClearHotspotFlags(KPictureLaneText, KHotspotTouchable);
        ClearHotspotFlags(KPictureLaneButton, KHotspotTouchable);
    } else if (iPictureLaneClosed) {
        DrawMapButton(PressedHotspot() == KPictureLaneButton, n, GetImage(KButtonSet, 1), 0, 1, 5);
        AddHotspotFlags(KPictureLaneButton, KHotspotTouchable);
        ClearHotspotFlags(KPictureLaneText, KHotspotTouchable);
    } else {
        pictures->DrawSignBox(*iCanvas, m);
        AddHotspotFlags(KPictureLaneText, KHotspotTouchable);
        ClearHotspotFlags(KPictureLaneButton, KHotspotTouchable);
    }
    if (PressedHotspot() == KPictureLaneText) iCanvas->FillRectStippled(m, KStipple);
}
