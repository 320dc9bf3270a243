/*
 * Composes the picture of a junction from pack images into one sprite, which later frames merely
 * rescale into the view rectangle with the lane arrows laid over it. DrawView has to run before
 * DrawLaneArrows, because the arrows need the finished picture and the vertical cut it records. A
 * missing image or bad value sets the shared error state; the drawing stages test that state, and
 * ClearView resets it. Coloured marks in the road images give the lanes' positions:
 * PlaceLaneAnchors scans them, hands them to the lanes and paints them over in the picture.
 */
#include "guidance/lanes/ComplexJunctionRenderer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "device/files/FileManager.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "guidance/lanes/LaneInfoController.h"
#include "guidance/lanes/SpriteCanvas.h"

namespace {

// Groups of the pack.
constexpr int32_t KGroupSky = 1, KGroupHorizon = 2, KGroupLandscape = 3, KGroupShadeBottom = 5, KGroupShadeTop = 6;
// An image index within the sky group, not a group number like the constants above.
constexpr int32_t KCityMarker = 2;

// Road and overlay groups alternate, so both numbers follow from the view: view 0 has groups 7 and
// 8, view 3 has 13 and 14.
int32_t RoadGroup(int32_t aView) { return 2 * aView + 7; }
int32_t OverlayGroup(int32_t aView) { return 2 * aView + 8; }

// Area kinds of the landscape: built-up land (houses, and the shops and
// works of a dense town) and water.
constexpr int32_t KKindBuiltUp = 0;
constexpr int32_t KKindCommercial = 60;
constexpr int32_t KKindWater = 1;

// Cities named on the horizon: places of classes 4 to 6 more than 4 km
// away within 12 km, 80 degrees either side of the way ahead.
constexpr int32_t KCityRadius = 12000, KCityNearest = 4000, KCityHalfAngle = 80;

// The first image of each divider kind's pair in a lane gap's twelve.
int32_t DividerSlot(int32_t aKind) {
    // A kind owns two neighbouring images, the left and the right half, so the results are even.
    // Kind 3 in gap 2 gives images 12 * 2 + 6 = 30 and 31. Kinds 0 and -1 share a pair; an unknown
    // kind gives -1, which DrawDividers turns into an error.
    switch (aKind) {
        case 1: return 0;
        case 2: return 10;
        case 3: return 6;
        case 4: return 8;
        case 5: return 2;
        case 0: case -1: return 4;
        default: return -1;
    }
}

int32_t RectWidth(const TRect& aRect) { return aRect.right - aRect.left; }

// An image of the pack drawn with its transparency, plain or run-length.
void DrawImage(CCanvas& aCanvas, const TPoint& aAt, const CSprite* aImage) {
    if (aImage->IsRunLength()) aCanvas.DrawRle(aAt, aImage);
    else aCanvas.DrawSprite(aAt, aImage, 1);
}

// Brings both pixel depths to one 16-bit form, so that the search for marks can compare against a
// single value.
uint16_t PixelAt(const CSprite& aSprite, int32_t aX, int32_t aY) {
    return aSprite.Is16Bit() ? aSprite.Pixel16(aX, aY) : Rgb565(aSprite.Pixel8(aX, aY));
}

} // namespace

// ---- the image pack

CLaneInfoResource::~CLaneInfoResource() { delete iPack; }

// Sorting the two sides makes the letter independent of orientation: 480 x 272 and 272 x 480 both
// give m, 800 x 480 gives l, 320 x 240 gives s.
void CLaneInfoResource::PackName(const TPoint& aScreen, Tdes& aOut) {
    const int32_t small = std::min(aScreen.x, aScreen.y), large = std::max(aScreen.x, aScreen.y);
    const char letter = small >= 480 ? 'l' : (large >= 480 && small >= 272) ? 'm' : 's';
    Tbuf<64> name;
    CFileManager::FileName(KJunctionPackFileNumber, name);
    const int32_t dot = name.LocateReverse('.');
    aOut.SetLength(0);
    Tptr part;
    if (dot < 0) {
        aOut.Copy(name);
        aOut.AppendChar(uint32_t(letter));
        return;
    }
    // The letter goes in front of the last dot; the part taken from the dot on brings the dot
    // along with the extension.
    aOut.Copy(name.Left(part, dot));
    aOut.AppendChar(uint32_t(letter));
    aOut.Append(name.Mid(part, dot));
}

int32_t CLaneInfoResource::Open() {
    delete iPack;
    iPack = nullptr;
    // Cleared before the first early return, so a failed attempt leaves the pack closed and
    // GetImage answers null.
    iOpen = iHandedOut = 0;
    MResourceEnvironment* environment = iHost.Resources();
    if (!environment) return 0;
    iPack = new CResourceData(environment);  // null when memory runs out
    if (!iPack) return 0;
    Tbuf<64> name;
    PackName(iHost.ScreenSize(), name);
    iOpen = iPack->Open(CFileManager::DirectoryKindOfFile(KJunctionPackFileNumber), name, 1);
    return iOpen;
}

const CSprite* CLaneInfoResource::GetImage(int32_t aGroup, int32_t aIndex) {
    if (!iOpen || !iPack || aIndex < 0 || aGroup < 0) return nullptr;
    const CSprite* sprite = iPack->GetSprite(aGroup, aIndex);
    // Remembered so that ReleaseImages can skip the pack when no image has been fetched since the
    // last release.
    if (sprite) iHandedOut = 1;
    return sprite;
}

// Pointers obtained from GetImage must not be kept across this call. The composed picture is a
// sprite of its own and does not depend on them.
void CLaneInfoResource::ReleaseImages() {
    if (!iOpen || !iPack || !iHandedOut) return;
    iPack->ReleaseCache();
    iHandedOut = 0;
}

// ---- the renderer

CComplexJunctionRenderer::CComplexJunctionRenderer(MLaneGuidanceHost& aHost) : iHost(aHost), iResource(aHost) {
    ResetAnchors();
}

CComplexJunctionRenderer::~CComplexJunctionRenderer() { CSprite::Free(iPicture); }

int32_t CComplexJunctionRenderer::Construct() {
    iSignpost.Init(&iHost);
    return iResource.Open();
}

bool CComplexJunctionRenderer::IsSplitLane(const TLaneInfo& aLane) {
    // Clearing the lowest set bit leaves something only when at least two bits were set. Arrows 3
    // (1 and 2) leave 2, a split lane; arrows 5 (1 and 4) are masked to 1 and leave 0, not split.
    const uint32_t parts = aLane.iArrows & (1 | 2 | 32);
    return (parts & (parts - 1)) != 0;
}

bool CComplexJunctionRenderer::TakesTurnPart(const TLaneInfo& aLane) {
    // Bit 32 is absent from this mask. A lane with arrows 33 (1 and 32) therefore falls back to
    // bit 1 as its second part, while one with 34 (2 and 32) uses bit 2.
    uint32_t turn = aLane.iArrows & (2 | 4 | 8 | 16);
    if (!turn) turn = 1;
    return (aLane.iRecommended & turn) != 0;
}

const CSprite* CComplexJunctionRenderer::Image(int32_t aGroup, int32_t aIndex, int32_t aError) {
    const CSprite* image = iResource.GetImage(aGroup, aIndex);
    // The first failure is kept, so the state names the original cause. Callers can fetch several
    // images in a row and test the error once, before they dereference the pointers.
    if (!image && iError == EErrorNone) iError = aError;
    return image;
}

void CComplexJunctionRenderer::ResetAnchors() {
    // An impossible view number makes the next PlaceLaneAnchors scan the road images again instead
    // of reusing the stored marks.
    iViewId = -1;
    iAnchorCount = iMarkerCount = iLimitCount = 0;
    for (TPoint& anchor : iAnchors) anchor = TPoint(-1, -1);
    iSelectedLane = -1;
    iKeyInstruction = iKeyLane = iKeyGeneration = -1;
}

void CComplexJunctionRenderer::ClearView() {
    // Without this reset a failure would last: DrawView neither builds nor draws while an error is
    // set.
    iError = EErrorNone;
    ResetAnchors();
    iSignpost.ResetCache();
    iResource.ReleaseImages();
    CSprite::Free(iPicture);
    iPicture = nullptr;
    iCut = 0;
}

void CComplexJunctionRenderer::DrawView(const TLaneInfo* aFirst, int32_t aFirstCount, int32_t aId, CCanvas& aCanvas,
                                        const TRect& aRect, int32_t /*aHasFollowOn*/) {
    // The sky is painted into the picture, so a change between day and night needs a new one. The
    // comparison has to come before iNight is updated below.
    if (iPicture && (iHost.IsNightColours() ? 1 : 0) != iNight) {
        CSprite::Free(iPicture);
        iPicture = nullptr;
        ResetAnchors();
    }
    iNight = iHost.IsNightColours() ? 1 : 0;
    if (!iResource.IsOpen()) {
        ClearView();
        // Set after ClearView, which would otherwise wipe it.
        iError = EErrorNoView;
        return;
    }
    int32_t view = JunctionViewNumber(aId);
    const int32_t mirrored = aId >= 512 ? 1 : 0;
    if (view > 50 || view < 0) {
        iError = EErrorNoView;
        view = 0;
    }
    // A kept picture is not compared with aId or the lanes; a caller that moves on to another
    // junction must call ClearView first. An error also stops the build from being tried again in
    // later frames.
    if (!iPicture && iError == EErrorNone) BuildPicture(aFirst, aFirstCount, view, mirrored, aCanvas);
    if (!iPicture || iError != EErrorNone) return;
    aCanvas.SetClip(aRect);
    const int32_t pw = iPicture->Width(), ph = iPicture->Height();
    if (pw < RectWidth(aRect)) aCanvas.FillRect(aRect, 215, KFlatFill);
    // The picture is scaled to the height of the rectangle with its proportions kept. A 320 x 200
    // picture in a 400 x 160 rectangle gives a cut of 40, h = 160, w = 320 * 160 / 200 = 256 and a
    // left margin of 72. The cut turns negative when the rectangle is taller than the picture,
    // which is then enlarged. DrawLaneOverlay reuses it to land on the same scale.
    iCut = aRect.top + ph - aRect.bottom;
    const int32_t h = ph - iCut;
    const int32_t w = int32_t(int64_t(pw) * h / std::max(1, ph));
    const int32_t left = aRect.left + (RectWidth(aRect) - w) / 2;
    aCanvas.DrawSpriteStretched(TRect(left, aRect.top, left + w, aRect.top + h), iPicture, 0, 0);
    aCanvas.ResetClip();
}

void CComplexJunctionRenderer::BuildPicture(const TLaneInfo* aFirst, int32_t aFirstCount, int32_t aView,
                                            int32_t aMirrored, CCanvas& aCanvas) {
    const CSprite* quarter = Image(RoadGroup(aView), 0, EErrorRoad);
    if (!quarter) return;
    // One road quarter sets the size of the whole picture, so it is fetched before anything is
    // allocated.
    const TPoint size(2 * quarter->Width(), 2 * quarter->Height());
    iPicture = CSprite::New(size, 1, aCanvas.BitsPerPixel());
    if (!iPicture) return;
    TSpriteCanvas target(iHost.Palette(), *iPicture);
    if (!target.IsReady()) {
        CSprite::Free(iPicture);
        iPicture = nullptr;
        return;
    }
    CCanvas& c = target.Canvas();
    c.FillRect(TRect(0, 0, size.x, size.y), 215, KFlatFill);
    // Quarters and halves side by side from the picture's corner.
    auto pair = [&](int32_t aGroup, int32_t aFirstImage, int32_t aSecondImage, int32_t aTop, int32_t aError) {
        // Both halves are fetched before either is drawn, and the returned height tells the caller
        // where the lower row starts. On an error it is 0, and the callers test iError before
        // using it.
        const CSprite* a = Image(aGroup, aFirstImage, aError);
        const CSprite* b = Image(aGroup, aSecondImage, aError);
        if (iError != EErrorNone) return 0;
        DrawImage(c, TPoint(0, aTop), a);
        DrawImage(c, TPoint(a->Width(), aTop), b);
        return a->Height();
    };
    // The layers go from back to front, each painted over the former, so their order matters.
    pair(KGroupSky, iNight ? 3 : 0, iNight ? 4 : 1, 0, EErrorSky);
    if (iError == EErrorNone) {
        const int32_t h = pair(KGroupHorizon, 0, 1, 0, EErrorLandscape);
        if (iError == EErrorNone) pair(KGroupHorizon, 2, 3, h, EErrorLandscape);
    }
    if (iError == EErrorNone) {
        const int32_t h = pair(RoadGroup(aView), 0, 1, 0, EErrorRoad);
        if (iError == EErrorNone) pair(RoadGroup(aView), 2, 3, h, EErrorRoad);
    }
    if (iError == EErrorNone) DrawDividers(aFirst, aFirstCount, aView, aMirrored, c);
    // Mirroring comes after the road and dividers but before the city names, which would otherwise
    // read backwards. The landscape has separate images for mirrored views, and the signpost
    // receives the flag itself.
    if (iError == EErrorNone && aMirrored) c.MirrorHorizontal();
    if (iError == EErrorNone) DrawCityLabels(c);
    if (iError == EErrorNone) DrawLandscape(aMirrored, c);
    if (iError == EErrorNone) DrawShading(c);
    if (iError == EErrorNone) DrawSignpost(aFirst, aFirstCount, c, TRect(0, 0, size.x, size.y), aView, aMirrored);
}

void CComplexJunctionRenderer::DrawDividers(const TLaneInfo* aFirst, int32_t aCount, int32_t aView, int32_t aMirrored,
                                            CCanvas& aCanvas) {
    // Dividers lie between neighbouring lanes: four lanes have three gaps, a single lane has none.
    for (int32_t gap = 0; gap + 1 < aCount && iError == EErrorNone; ++gap) {
        int32_t kind = aFirst[aMirrored ? aCount - 1 - gap : gap].iDivider;
        // Seen in the mirror, a line solid on one side is solid on the other.
        if (aMirrored && (kind == 4 || kind == 5)) kind = 9 - kind;
        const int32_t c = DividerSlot(kind);
        if (c < 0) {
            iError = EErrorDivider;
            return;
        }
        const CSprite* a = Image(OverlayGroup(aView), 12 * gap + c, EErrorDivider);
        const CSprite* b = Image(OverlayGroup(aView), 12 * gap + c + 1, EErrorDivider);
        if (iError != EErrorNone) return;
        DrawImage(aCanvas, TPoint(0, 0), a);
        DrawImage(aCanvas, TPoint(a->Width(), 0), b);
    }
}

bool CComplexJunctionRenderer::GetInstructionBox(TRect& aOut) {
    CInstructionBase* list = iHost.Instructions();
    const int32_t i = iHost.CurrentInstructionIndex();
    // On false aOut is left untouched, so callers must test the result.
    if (!list || i < 0 || i >= list->Count()) return false;
    const TPoint at = list->GetInstructionPosition(i, 0);
    // 100 m: a unit of latitude is 10/9 m.
    constexpr int32_t KHalfSide = 90;
    aOut = TRect(at.x - KHalfSide, at.y - KHalfSide, at.x + KHalfSide, at.y + KHalfSide);
    return true;
}

int32_t CComplexJunctionRenderer::ChooseLandscape(int32_t aMirrored) {
    TRect box;
    if (!GetInstructionBox(box)) {
        iError = EErrorNoView;
        return -1;
    }
    MGuidanceMap* map = iHost.Map();
    CSimpleArray<TAreaFaceInfo> shares(16);
    // Without a map or shares the answer is -1 with no error set: the picture is simply drawn
    // without a landscape. A missing position, above, is an error.
    if (!map || map->GetAreaFaceShares(box, shares) != 0) return -1;
    bool urban = false, water = false, dense = false;
    int32_t largest = 0;
    for (const TAreaFaceInfo& face : shares) {
        if ((face.iKind == KKindBuiltUp || face.iKind == KKindCommercial) && face.iShare > 39) {
            urban = true;
            largest = std::max(largest, face.iShare);
        }
        // A commercial face of whatever share marks the town as dense, even one too small to count
        // as urban by itself.
        if (face.iKind == KKindCommercial) dense = true;
        if (face.iKind == KKindWater && face.iShare > 20) water = true;
    }
    // Water outranks built-up land. Without it, a built-up share of 85 beside a commercial share
    // of 5 gives the dense set (0, or 12 mirrored), and a largest share of 50 gives 4 or 8.
    if (water) return aMirrored ? 20 : 16;
    if (!urban) return -1;
    if (largest > 80 && dense) return aMirrored ? 12 : 0;
    return aMirrored ? 8 : 4;
}

void CComplexJunctionRenderer::DrawLandscape(int32_t aMirrored, CCanvas& aCanvas) {
    const int32_t a = ChooseLandscape(aMirrored);
    if (a < 0) return;
    // These quarters are numbered down the columns, a and a + 1 on the left, a + 2 and a + 3 on
    // the right, unlike the road and horizon quarters, which run along the rows.
    const CSprite* tl = Image(KGroupLandscape, a, EErrorLandscape);
    const CSprite* tr = Image(KGroupLandscape, a + 2, EErrorLandscape);
    const CSprite* bl = Image(KGroupLandscape, a + 1, EErrorLandscape);
    const CSprite* br = Image(KGroupLandscape, a + 3, EErrorLandscape);
    if (iError != EErrorNone) return;
    DrawImage(aCanvas, TPoint(0, 0), tl);
    DrawImage(aCanvas, TPoint(tl->Width(), 0), tr);
    DrawImage(aCanvas, TPoint(0, tl->Height()), bl);
    DrawImage(aCanvas, TPoint(bl->Width(), tl->Height()), br);
}

void CComplexJunctionRenderer::DrawShading(CCanvas& aCanvas) {
    // This layer also covers the city names and the landscape. The signpost is drawn after it and
    // so lies on top.
    const CSprite* t0 = Image(KGroupShadeTop, 0, EErrorLandscape);
    const CSprite* t1 = Image(KGroupShadeTop, 1, EErrorLandscape);
    const CSprite* b0 = Image(KGroupShadeBottom, 0, EErrorLandscape);
    const CSprite* b1 = Image(KGroupShadeBottom, 1, EErrorLandscape);
    if (iError != EErrorNone) return;
    // 96 percent of each image over the picture.
    constexpr int32_t KPictureShare = 4;
    aCanvas.DrawSpriteTranslucent(TPoint(0, 0), t0, KPictureShare);
    aCanvas.DrawSpriteTranslucent(TPoint(t0->Width(), 0), t1, KPictureShare);
    aCanvas.DrawSpriteTranslucent(TPoint(0, t0->Height()), b0, KPictureShare);
    aCanvas.DrawSpriteTranslucent(TPoint(b0->Width(), t0->Height()), b1, KPictureShare);
}

void CComplexJunctionRenderer::DrawCityLabels(CCanvas& aCanvas) {
    // Emptied before the early returns, so CitySlot does not report cities of an earlier junction.
    for (TAreaCityInfo& city : iCities) city = TAreaCityInfo();
    CInstructionBase* list = iHost.Instructions();
    MGuidanceMap* map = iHost.Map();
    const int32_t i = iHost.CurrentInstructionIndex();
    if (!list || !map || i < 0 || i >= list->Count()) return;
    CSimpleArray<TAreaCityInfo> cities(16);
    if (map->FindCitiesAhead(list->GetInstructionPosition(i, 0), list->GetApproachHeading(i), KCityRadius, KCityHalfAngle,
                             cities) != 0)
        return;
    for (const TAreaCityInfo& city : cities) {
        if (city.iDistance <= KCityNearest || city.iNode.iClass < 4 || city.iNode.iClass > 6) continue;
        // The offset from the way ahead picks left, ahead or right. An offset of exactly 10 or -10
        // falls between the slots and the city is skipped.
        const int32_t slot = city.iOffset <= -11 ? 0 : (city.iOffset >= -9 && city.iOffset <= 9) ? 1
                                                   : city.iOffset >= 11 ? 2 : -1;
        if (slot < 0) continue;
        TAreaCityInfo& kept = iCities[slot];
        // The lowest class number wins a slot, and of equals the first found stays. Class 0 can
        // mark an empty slot because only classes 4 to 6 get this far.
        if (kept.iNode.iClass == 0 || city.iNode.iClass < kept.iNode.iClass) kept = city;
    }
    // Fetched without the error-setting helper: a missing sky or marker image here costs the
    // marker or the row choice, not the whole view. Just the width is read, so the day image
    // serves at night too.
    const CSprite* sky = iResource.GetImage(KGroupSky, 0);
    const bool wideSky = sky && sky->Width() == 160;
    const int32_t labelRow = wideSky ? 51 : 43, markerRow = wideSky ? 69 : 62;
    const int32_t width = aCanvas.Width();
    const CSprite* marker = iResource.GetImage(KGroupSky, KCityMarker);
    const bool sides = iCities[0].iNode.iClass != 0 || iCities[2].iNode.iClass != 0;
    for (int32_t slot = 0; slot < 3; ++slot) {
        const TAreaCityInfo& city = iCities[slot];
        if (city.iNode.iClass == 0) continue;
        std::string utf8;
        if (map->GetRoadDisplayName(city.iNode, utf8) != 0 || utf8.empty()) continue;
        Tbuf<256> name;
        Tptr view;
        name.CopyFromUtf8(view, utf8.c_str());
        // The centre of the slot's third of the picture: 53, 160 and 266 for a width of 320.
        const int32_t x = (2 * slot + 1) * width / 6;
        // The name ahead moves up 13 rows when a side slot is taken, which keeps neighbouring
        // names from running into each other.
        const int32_t y = labelRow - (slot == 1 && sides ? 13 : 0);
        const CSpriteFont* font = iHost.Font(4);
        // At a width of 320 a name over 153 pixels takes the other font, so the width is measured
        // again below.
        if (font && font->StringWidth(name) > width / 2 - 7) font = iHost.Font(2);
        if (!font) continue;
        const int32_t w = font->StringWidth(name);
        // Keeps the name inside the picture. The inner maximum keeps the upper bound from falling
        // below 0 when the name is wider than the picture; such a name starts at the left edge.
        const int32_t left = std::clamp(x - w / 2, 0, std::max(0, width - w));
        TTextExtent extent;
        // A white rim, then the name in grey.
        aCanvas.SetColourise(215, 0);
        for (const TPoint& d : {TPoint(-1, 0), TPoint(1, 0), TPoint(0, -1), TPoint(0, 1)})
            aCanvas.DrawTextInRect(extent, 0, name, TRect(left + d.x, y + d.y, left + d.x + w + 2, y + d.y + font->Height() + 1),
                                   font);
        aCanvas.SetColourise(0, 220);
        aCanvas.DrawTextInRect(extent, 0, name, TRect(left, y, left + w + 2, y + font->Height() + 1), font);
        aCanvas.ClearColourMap();
        if (!marker) continue;
        int32_t mx = x - marker->Width() / 2;
        if (slot == 0) mx = std::max(mx, 0);
        if (slot == 2) mx = std::min(mx, width - marker->Width());
        DrawImage(aCanvas, TPoint(mx, markerRow - marker->Height() / 2), marker);
    }
}

TPoint CComplexJunctionRenderer::PlaceLaneAnchors(const TLaneInfo* aTable, int32_t aCount, int32_t aLane, int32_t aView,
                                                  int32_t aMirrored) {
    if (aView != iViewId) {
        // ResetAnchors also clears the keys, which have to survive a mere change of view, so they
        // are put aside and restored.
        const int32_t keys[3] = {iKeyInstruction, iKeyLane, iKeyGeneration};
        ResetAnchors();
        iKeyInstruction = keys[0], iKeyLane = keys[1], iKeyGeneration = keys[2];
        iViewId = int16_t(aView);
        const CPalette& palette = iHost.Palette();
        // The colour passes through the palette first, because an 8-bit road image can hold only
        // palette colours; the mark then compares equal to what PixelAt returns.
        const uint16_t mark = Rgb565(palette.NearestColour(255, 0, 60));
        const uint16_t limit = Rgb565(palette.NearestColour(255, 0, 255));
        int32_t shift = 0;
        // Just the two top quarters are scanned. The shift turns positions in the right one into
        // picture positions: with a left quarter 160 wide, x = 12 becomes 172.
        for (int32_t image = 0; image < 2; ++image) {
            const CSprite* road = iResource.GetImage(RoadGroup(aView), image);
            if (!road || road->IsRunLength()) break;
            int32_t found = 0;
            bool limited = false;
            for (int32_t y = 0; y < road->Height() && !limited; ++y) {
                for (int32_t x = 0; x < road->Width(); ++x) {
                    const uint16_t p = PixelAt(*road, x, y);
                    if (p == limit && iLimitCount < 2) {
                        iLimits[iLimitCount++] = TPoint(x + shift, y);
                        // The flag is tested per row, so the rest of this row is still read, but
                        // rows below it in this image are not.
                        limited = true;
                    } else if (p == mark && found < KMaxAnchors && iMarkerCount < 2 * KMaxAnchors) {
                        iMarkers[iMarkerCount++] = TPoint(x + shift, y);
                        ++found;
                    }
                }
            }
            shift += road->Width();
        }
        if (aMirrored && iPicture) {
            const int32_t w = iPicture->Width();
            // Mirrors a pixel column: with a width of 320, x = 12 becomes 307. The width comes
            // from the picture, which therefore has to exist before a mirrored view is placed.
            for (int32_t k = 0; k < iMarkerCount; ++k) iMarkers[k].x = w - iMarkers[k].x - 1;
            for (int32_t k = 0; k < iLimitCount; ++k) iLimits[k].x = w - iLimits[k].x - 1;
        }
    }
    // Done on each call, not just after a scan. Only the picture is altered; the road images in
    // the pack keep their marks for later scans.
    EraseMarkers();
    // The marks go to the lanes in order; a split lane has two and keeps
    // the one of the part that is recommended.
    int32_t next = 0;
    iAnchorCount = 0;
    for (int32_t lane = 0; lane < std::min(aCount, KMaxAnchors); ++lane) {
        TPoint anchor(-1, -1);
        if (IsSplitLane(aTable[lane])) {
            // Mirroring swaps the sides of the two parts, so the choice is inverted. With next =
            // 3, a recommended turn part takes mark 4, or mark 3 when mirrored.
            const bool second = TakesTurnPart(aTable[lane]) != (aMirrored != 0);
            const int32_t k = next + (second ? 1 : 0);
            // Both marks of a split lane must exist, otherwise it has no anchor. The count still
            // advances by two, so later lanes do not take its marks.
            if (next + 1 < iMarkerCount) anchor = iMarkers[k];
            next += 2;
        } else {
            if (next < iMarkerCount) anchor = iMarkers[next];
            next += 1;
        }
        iAnchors[lane] = anchor;
        iAnchorCount = lane + 1;
    }
    iSelectedLane = aLane;
    FindCountry();
    return aLane >= 0 && aLane < iAnchorCount ? iAnchors[aLane] : TPoint(-1, -1);
}

void CComplexJunctionRenderer::EraseMarkers() {
    if (!iPicture || iPicture->IsRunLength()) return;
    TSpriteCanvas target(iHost.Palette(), *iPicture);
    if (!target.IsReady()) return;
    CCanvas& c = target.Canvas();
    const int32_t w = iPicture->Width();
    auto erase = [&](const TPoint& aAt) {
        // The colour two pixels beside the mark, on the side inside the picture.
        const int32_t from = aAt.x >= 2 ? aAt.x - 2 : std::min(aAt.x + 2, w - 1);
        const int32_t colour = c.ReadPixelColour(TPoint(from, aAt.y));
        if (iPicture->Is16Bit()) iPicture->SetPixel16(aAt.x, aAt.y, iPicture->Pixel16(from, aAt.y));
        else c.PutPixel(aAt.x, aAt.y, colour);
    };
    for (int32_t k = 0; k < iMarkerCount; ++k) erase(iMarkers[k]);
    for (int32_t k = 0; k < iLimitCount; ++k) erase(iLimits[k]);
}

void CComplexJunctionRenderer::FindCountry() {
    TPoint here;
    if (!iHost.CurrentPlace(here)) return;
    MGuidanceMap* map = iHost.Map();
    Tbuf<8> code;
    // Region 2 settles the country without a lookup. If neither way yields a country, the signpost
    // is not told and its setting stays as it was.
    if (map && map->GetRegionOfPoint(here) == 2) code.CopyZ("USA");
    else if (!iHost.CountryOfPoint(here, code)) return;
    char text[8] = {};
    code.CopyToBuffer(text, int32_t(sizeof text));
    iSignpost.SetCountry(text);
}

void CComplexJunctionRenderer::DrawLaneOverlay(int32_t aView, int32_t aSlot, int32_t aMirrored, CCanvas& aCanvas,
                                               const TRect& aRect) {
    const CSprite* a = Image(OverlayGroup(aView), 2 * aSlot, EErrorArrow);
    const CSprite* b = Image(OverlayGroup(aView), 2 * aSlot + 1, EErrorArrow);
    if (iError != EErrorNone || !iPicture) return;
    const int32_t ph = std::max(1, iPicture->Height());
    // Repeats the scaling of DrawView for one half. With a 320 x 200 picture, a cut of 40 and an
    // overlay 200 high, h = 160 and w = 320 * 160 / 400 = 128; two halves make the 256 columns the
    // picture fills.
    const int32_t h = a->Height() - iCut;
    const int32_t w = int32_t(int64_t(iPicture->Width()) * h / (2 * ph));
    int32_t left = aRect.left + (RectWidth(aRect) - 2 * w) / 2;
    TRect clip = aRect;
    if (aMirrored) {
        // Drawn into the canvas seen in the mirror, then mirrored back.
        const int32_t cw = aCanvas.Width();
        // The right edge becomes the left one: on a canvas 800 wide, a span from 72 to 328 starts
        // at 472. The clip rectangle is turned the same way.
        left = cw - (left + 2 * w);
        clip = TRect(cw - aRect.right, aRect.top, cw - aRect.left, aRect.bottom);
        aCanvas.MirrorHorizontal();
    }
    aCanvas.SetClip(clip);
    aCanvas.DrawSpriteInRect(TRect(left, aRect.top, left + w, aRect.top + h), a, 125, 0);
    aCanvas.DrawSpriteInRect(TRect(left + w, aRect.top, left + 2 * w, aRect.top + h), b, 125, 0);
    aCanvas.ResetClip();
    // The whole canvas was mirrored, so this second pass puts everything drawn earlier back in
    // place. No return may be added between the two passes.
    if (aMirrored) aCanvas.MirrorHorizontal();
}

void CComplexJunctionRenderer::DrawLaneArrows(const TLaneInfo* aFirst, int32_t aFirstCount, int32_t aId,
                                              const TLaneInfo* aSecond, int32_t aSecondCount, CCanvas& aCanvas,
                                              const TRect& aRect, int32_t aFollowOnActive) {
    if (iError != EErrorNone || !iPicture) return;
    const int32_t view = JunctionViewNumber(aId);
    const int32_t mirrored = aId >= 512 ? 1 : 0;
    if (view < 0 || view > 50) return;
    if (iHost.HasUsableRoute()) {
        const int64_t now = iHost.NowMs();
        // The state flips at most once per call, and the time counts from the flip itself, so slow
        // drawing lengthens a phase instead of causing several quick flips.
        if (now - iBlinkStamp >= KBlinkMs) {
            iBlinkOn = !iBlinkOn;
            iBlinkStamp = now;
        }
    } else {
        iBlinkOn = 0;
    }
    uint8_t green[KPaletteSize];
    // The map sends every palette index to the same green, which paints an arrow in one flat
    // colour.
    std::memset(green, iHost.Palette().NearestColour(0, 172, 0), sizeof green);
    auto draw = [&](const TLaneInfo* aTable, int32_t aCount, int32_t aBase, bool aGreen) {
        for (int32_t k = 0; k < aCount && iError == EErrorNone; ++k) {
            const int32_t i = mirrored ? aCount - 1 - k : k;
            const TLaneInfo& lane = aTable[i];
            if (!lane.iRecommended) continue;
            // A split lane owns two overlay slots, so each one before this lane shifts it by one
            // more. If lane 0 is split and lane 2 is not, lane 2 uses slot base + 3. The part is
            // chosen by the same test as in PlaceLaneAnchors.
            int32_t splitsBefore = 0;
            for (int32_t j = 0; j < i; ++j) splitsBefore += IsSplitLane(aTable[j]) ? 1 : 0;
            const int32_t turn = IsSplitLane(lane) && (TakesTurnPart(lane) != (mirrored != 0)) ? 1 : 0;
            if (aGreen) aCanvas.SetColourMap(green);
            DrawLaneOverlay(view, aBase + i + splitsBefore + turn, mirrored, aCanvas, aRect);
            if (aGreen) aCanvas.ClearColourMap();
        }
    };
    // Skips the dividers, 12 images or 6 pairs per gap: four lanes give base 18, so the first
    // arrow image is 36.
    const int32_t base = (aFirstCount - 1) * 6;
    // With an active follow-on and a second table, the first arrows stay green and the second ones
    // blink. Otherwise the first ones blink, and a second table is drawn in the images' own
    // colours.
    const bool firstGreen = aFollowOnActive && aSecondCount > 0 ? true : iBlinkOn != 0;
    draw(aFirst, aFirstCount, base, firstGreen);
    if (aSecondCount > 0) draw(aSecond, aSecondCount, base + aFirstCount, aFollowOnActive && iBlinkOn);
}
