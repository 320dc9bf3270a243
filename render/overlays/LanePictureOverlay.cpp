/*
 * Decides on each Update whether the next manoeuvre gets a junction picture or the road ahead gets
 * a sign box, and draws the one chosen. Update only sets state: the shown record, a rebuild flag
 * and the sign rows. DrawPicture decodes the layers when that flag is set or day and night have
 * changed, and moves the animation on. Open has to supply a reader first, and the builder must
 * hold one record per instruction, since records are found by position.
 */
#include "render/overlays/LanePictureOverlay.h"

#include <cstring>

#include "device/ModelRules.h"
#include "foundation/active/Errors.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"

namespace {

// Models of the picture group that cannot show the pictures.
bool ModelShowsPictures() {
    // The list of ids matters only within group C; every other model is refused here.
    if (!IsModelGroupC()) return false;
    switch (CurrentModelId()) {
        case 12: case 13: case 21: case 25: case 38: return false;
        default: return true;
    }
}

// A plain 16-bit copy of a decoded picture; null when memory is short.
CSprite* CopyPicture(const CSprite& aSource) {
    CSprite* copy = CSprite::New(aSource.Size(), 1, 16);
    // Copies the pixels as one block of two bytes each, 10000 bytes for 100 x 50. Both sprites
    // must therefore be plain 16-bit ones, which Rebuild checks before it takes a base.
    if (copy) std::memcpy(copy->Pixels(), aSource.Pixels(), size_t(aSource.Width()) * size_t(aSource.Height()) * 2);
    return copy;
}

// aLayer over aBase with its top-left at aOffset; transparent pixels and
// what lies outside the base are left out.
void Composite(CSprite& aBase, const CSprite& aLayer, const TPoint& aOffset) {
    for (int32_t y = 0; y < aLayer.Height(); ++y) {
        // Added in 64 bits, so a large stored offset cannot wrap back into the picture. With an
        // offset of -3 the first three rows are dropped and row 3 lands on row 0.
        const int64_t baseY = int64_t(aOffset.y) + y;
        if (baseY < 0 || baseY >= aBase.Height()) continue;
        for (int32_t x = 0; x < aLayer.Width(); ++x) {
            const int64_t baseX = int64_t(aOffset.x) + x;
            if (baseX < 0 || baseX >= aBase.Width()) continue;
            const uint16_t pixel = aLayer.Pixel16(x, y);
            // 0xF800 is the transparent value: the base pixel stays.
            if (pixel != 0xF800) aBase.SetPixel16(int32_t(baseX), int32_t(baseY), pixel);
        }
    }
}

// The raised frame of the sign box: light on the top and left, dark on the
// bottom and right.
void DrawBevel(CCanvas& aCanvas, const TRect& aRect, int32_t aLight, int32_t aDark) {
    const int32_t width = aRect.right - aRect.left, height = aRect.bottom - aRect.top;
    if (width <= 0 || height <= 0) return;
    aCanvas.DrawHLine(aRect.left, aRect.top, width, aLight);
    aCanvas.DrawVLine(aRect.left, aRect.top, height, aLight);
    // The right and bottom edges are exclusive, hence the - 1. The dark lines come last and so
    // take the top right and bottom left corners.
    aCanvas.DrawHLine(aRect.left, aRect.bottom - 1, width, aDark);
    aCanvas.DrawVLine(aRect.right - 1, aRect.top, height, aDark);
}

TRect Shrunk(const TRect& aRect, int32_t aBy) {
    return TRect(aRect.left + aBy, aRect.top + aBy, aRect.right - aBy, aRect.bottom - aBy);
}

} // namespace

// Both tables are emptied together because the records index into the layers. The reader stays
// set.
void CImageInstructionBuilder::Reset() {
    iInstructions.Reset();
    iLayers.Reset();
    iBuilt = 0;
}

// The array at aLayers must hold twice aLayerCount entries. An instruction without a picture needs
// its record too, or the later ones would move to the wrong positions.
int32_t CImageInstructionBuilder::Add(int32_t aInstruction, int32_t aHasPicture, int32_t aTriggerDistance,
                                      const TImageLayer* aLayers, int32_t aLayerCount) {
    if (aLayerCount < 0 || (aLayerCount > 0 && !aLayers)) return KErrBadInput;
    TImageInstruction record;
    record.iInstruction = aInstruction;
    record.iHasPicture = aHasPicture && aLayerCount > 0 ? 1 : 0;
    record.iLayerCount = aLayerCount;
    record.iTriggerDistance = aTriggerDistance;
    record.iFirstLayer = iLayers.Count();
    // Room for all the layers is made before the record goes in, so a shortage of memory leaves no
    // record without its layers. With 3 layers, six entries are added and the next record's first
    // layer is six further on.
    if (iLayers.Reserve(iLayers.Count() + 2 * aLayerCount) != 0) return KErrNoMemory;
    if (iInstructions.Append(record) != 0) return KErrNoMemory;
    for (int32_t i = 0; i < 2 * aLayerCount; ++i) iLayers.Append(aLayers[i]);
    return KErrNone;
}

CLanePictureOverlay::CLanePictureOverlay(MLanePictureHost& aHost) : iHost(aHost) {
    iBuilder = new CImageInstructionBuilder;
    iNightAtBuild = iHost.IsNight();
}

CLanePictureOverlay::~CLanePictureOverlay() {
    FreePictures();
    delete iReader;
    delete iBuilder;
}

void CLanePictureOverlay::FreePictures() {
    // The array holds bare pointers; emptying it alone would leak the sprites.
    for (CSprite* picture : iPictures) CSprite::Free(picture);
    iPictures.Reset();
}

// Drops the picture state and the frames but keeps the reader and the sign state, which Open and
// Update clear themselves.
void CLanePictureOverlay::Reset() {
    iPictureShown = false;
    iShownIndex = -1;
    iHeldIndex = -1;
    iRebuild = 0;
    iFrame = 0;
    iNightAtBuild = iHost.IsNight();
    FreePictures();
}

void CLanePictureOverlay::Open(const TJunctionViewArgs& aArgs) {
    Reset();
    iSignRowCount = 0;
    iSignRowMask = 0;
    iSignDistance = -1;
    iLastDistance = -1;
    // The builder only borrows the reader, so it lets go before the delete and gets the new one
    // afterwards.
    if (iBuilder) iBuilder->SetReader(nullptr);
    delete iReader;
    iReader = iHost.CreateReader(aArgs);
    if (iBuilder) iBuilder->SetReader(iReader);
    iHasPictures = iReader && iReader->HasPictures() ? 1 : 0;
    iHasSignData = iReader && iReader->HasSignData() ? 1 : 0;
}

int32_t CLanePictureOverlay::IsEnabled() const { return iHasPictures && ModelShowsPictures() ? 1 : 0; }

uint16_t CLanePictureOverlay::ReaderVersion() const { return iReader ? iReader->Version() : 0; }

int32_t CLanePictureOverlay::ReaderQuery(int32_t aNumber) const { return iReader ? iReader->Query(aNumber) : 0; }

void CLanePictureOverlay::Update() {
    iPictureShown = false;
    iLastDistance = -1;
    iSignRowCount = 0;
    for (bool& row : iRowShown) row = false;
    MJunctionTracker* tracker = iHost.Tracker();
    if (!iHost.IsMapOpen() || !tracker || !iBuilder || !tracker->HasRoute() || tracker->FollowingState() != 2) return;
    if (!tracker->HasGuidanceData() && tracker->SecondState() != 2) return;
    // A new set of instructions makes the old indexes and frames meaningless. The flag is looked
    // at only once the route is being followed, and until then it stays set.
    if (iBuilder->IsBuilt()) {
        Reset();
        iBuilder->ClearBuilt();
    }
    if (iBuilder->Count() > 0 && IsEnabled()) {
        // The records stand for the instructions between the departure and
        // the arrival: record i for instruction i + 1.
        const int32_t i = tracker->CurrentInstructionIndex() - 1;
        if (i >= 0 && i < iBuilder->Count() && iBuilder->Instruction(i).iHasPicture) {
            const int32_t d = tracker->DistanceToNextManoeuvre();
            iLastDistance = d;
            int32_t trigger = iBuilder->Instruction(i).iTriggerDistance;
            // A manoeuvre close behind the one just shown keeps the picture
            // up from where it is first seen.
            if ((i == iShownIndex + 1 || i == iHeldIndex) && d <= KHoldDistance) {
                iHeldIndex = i;
                trigger = d;
            }
            // A stored trigger of 150 shows the picture from 170 metres on, the same as no trigger
            // at all.
            iPictureShown = trigger == 0 ? d <= KDefaultTrigger : d <= trigger + KTriggerMargin;
            if (iPictureShown) {
                // Only marks the work; the decoding waits for DrawPicture. iShownIndex outlasts
                // the picture, so the next record can be recognised as its follower.
                if (i != iShownIndex) iRebuild = 1;
                iShownIndex = i;
                return;
            }
        }
    }
    // Reached only when no picture is shown, so the two never appear together.
    UpdateSign(*tracker);
}

void CLanePictureOverlay::UpdateSign(MJunctionTracker& aTracker) {
    iSignDistance = -1;
    iSignRowMask = 0;
    if (!iReader || !iHasSignData) return;
    const TPoint position = aTracker.DisplayPosition();
    TLaneLine line;
    // Links and ferries carry no sign.
    if (!iHost.RouteLineToNext(aTracker.RouteIndex(), line) || !line.iPlain) return;
    TJunctionSign sign;
    if (!iReader->SignForNode(line.iNextNode, sign)) return;
    const int32_t along = iHost.DistanceAlongLine(line, position);
    if (along < 0) return;
    // The stored distance is in tens of metres. With 50 stored and the vehicle 120 metres along
    // the line, direction 1 gives 620 and direction 0 gives 380. A negative result shows no sign.
    const int64_t h = int64_t(sign.iDistance) * 10 + (sign.iDirection ? along : -int64_t(along));
    if (h < 0 || h > INT32_MAX) return;
    iSignDistance = int32_t(h);
    iSignRowMask = iReader->RowMask(sign, iSignDistance) & 7;
    if (!iSignRowMask) return;
    iReader->SignEntries(iSignEntries);
    for (int32_t row = 0; row < 3; ++row) {
        // A mask of 5 shows rows 0 and 2, which makes a count of 2. Update has cleared the flags,
        // so the returns above leave no row shown.
        iRowShown[row] = (iSignRowMask >> row) & 1;
        if (iRowShown[row]) ++iSignRowCount;
    }
}

CSprite* CLanePictureOverlay::DecodeLayer(const uint8_t* aBytes, int32_t aLength) {
    // The caller takes over the sprite: Rebuild either keeps it as a frame or frees it.
    return DecodeImageData(aBytes, aLength, TPoint(KMaxPictureSide, KMaxPictureSide), nullptr, 16);
}

void CLanePictureOverlay::Rebuild(const TImageInstruction& aInstruction) {
    iFrame = 0;
    FreePictures();
    iNightAtBuild = iHost.IsNight();
    const int32_t n = aInstruction.iLayerCount;
    // The night layers follow the day layers: with n at 3, day reads 0 to 2 and night 3 to 5.
    const int32_t half = aInstruction.iHasPicture && iNightAtBuild ? n : 0;
    // Found from the record's address, so aInstruction must refer to the builder's own table and
    // not to a copy.
    const int32_t index = int32_t(&aInstruction - &iBuilder->Instruction(0));
    CSprite* base = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const TImageLayer& layer = iBuilder->Layer(index, half + i);
        int32_t length = 0;
        const uint8_t* bytes = iReader ? iReader->LayerImage(layer, length) : nullptr;
        CSprite* decoded = bytes ? DecodeLayer(bytes, length) : nullptr;
        // A layer that does not decode costs only its own frame.
        if (!decoded) continue;
        if (decoded->Width() == 0 || decoded->Height() == 0 || decoded->IsRunLength() || !decoded->Is16Bit()) {
            // A picture that is not one ends the whole set: nothing is shown.
            CSprite::Free(decoded);
            FreePictures();
            return;
        }
        // The first layer that decodes becomes the base and frame 0; its own offset is not used.
        // The list owns it from here on.
        if (!base) {
            base = decoded;
            if (iPictures.Append(decoded) != 0) {
                CSprite::Free(decoded);
                return;
            }
            continue;
        }
        // Each further frame is the bare base with one layer on it, so layers do not pile up from
        // frame to frame.
        CSprite* frame = CopyPicture(*base);
        if (frame) Composite(*frame, *decoded, TPoint(layer.iX, layer.iY));
        CSprite::Free(decoded);
        // When memory runs short the frames already in the list stay and are shown.
        if (!frame || iPictures.Append(frame) != 0) {
            CSprite::Free(frame);
            return;
        }
    }
}

void CLanePictureOverlay::DrawPicture(CCanvas& aCanvas, const TRect& aRect) {
    if (!IsPictureShown() || !iBuilder || iShownIndex < 0 || iShownIndex >= iBuilder->Count()) return;
    const TImageInstruction& instruction = iBuilder->Instruction(iShownIndex);
    // Day and night have separate layers, so a change between them needs new frames.
    if (instruction.iHasPicture && iHost.IsNight() != iNightAtBuild) iRebuild = 1;
    if (iRebuild) {
        // Cleared first, so a set that fails to decode is not tried again on every draw.
        iRebuild = 0;
        Rebuild(instruction);
    }
    if (iPictures.Count() == 0) return;
    if (iFrame >= iPictures.Count()) iFrame = 0;
    aCanvas.DrawSprite16Stretched(aRect, iPictures[iFrame], 0);
    // Frames that did not decode are not waited for: the animation wraps at
    // the frames there are.
    iFrame = (iFrame + 1) % iPictures.Count();
}

void CLanePictureOverlay::DrawSignBox(CCanvas& aCanvas, const TRect& aRect) {
    if (iSignRowCount <= 0) return;
    const CPalette* palette = aCanvas.Palette();
    if (!palette) return;
    const int32_t white = palette->NearestColour(255, 255, 255);
    const int32_t black = palette->NearestColour(0, 0, 0);
    const int32_t grey = palette->NearestColour(128, 128, 128);
    const CSpriteFont* font = iHost.Font(aRect.right - aRect.left < 150 ? 2 : 5);
    const bool night = iHost.IsNight();
    const int32_t boxTint = night ? 250 : 150, cellTint = night ? 200 : 50;
    const int32_t textColour = night ? black : white;

    // Always a third of the full height, so rows keep their size when fewer are shown: at a height
    // of 90, two rows make a box of 60.
    const int32_t rowHeight = (aRect.bottom - aRect.top) / 3;
    if (rowHeight <= 0) return;
    TRect box = aRect;
    if (iSignRowCount < 3) box.bottom = box.top + iSignRowCount * rowHeight;
    aCanvas.TintRect(box, boxTint, boxTint, boxTint, 2);
    DrawBevel(aCanvas, box, white, grey);
    DrawBevel(aCanvas, Shrunk(box, 1), white, grey);

    // Each index maps to itself except the two black ones, which take the text colour: white by
    // day, black at night.
    uint8_t colours[KPaletteSize];
    for (int32_t i = 0; i < KPaletteSize; ++i) colours[i] = uint8_t(i);
    colours[black & 0xFF] = uint8_t(textColour);
    colours[KIndexBlack] = uint8_t(textColour);
    aCanvas.SetColourMap(colours);
    // Counts the rows drawn, so they close up: with rows 0 and 2 shown, row 2 takes the second
    // place.
    int32_t slot = 0;
    for (int32_t row = 0; row < 3; ++row) {
        if (!iRowShown[row]) continue;
        const int32_t top = aRect.top + slot * rowHeight;
        ++slot;
        const TRect cell = Shrunk(TRect(aRect.left, top, aRect.right, top + rowHeight), 2);
        aCanvas.TintRect(cell, cellTint, cellTint, cellTint, 4);
        const TRect text(cell.left + 1, cell.top + 1, cell.right + 1, cell.bottom + 1);
        TTextExtent extent;
        aCanvas.DrawTextInRect(extent, 0, iSignEntries[row].iName, text, font);
        Tbuf<32> distance;
        iHost.FormatDistance(distance, iSignEntries[row].iDistance);
        distance.Append(Tptr(" "));
        aCanvas.DrawTextInRect(extent, 1, distance, text, font);
    }
    // Has to follow the last text, or later drawing on this canvas would still have its blacks
    // replaced.
    aCanvas.ClearColourMap();
}
