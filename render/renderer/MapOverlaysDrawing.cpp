// What lies over or under the map besides the roads: the avoided roads and
// areas of the avoid list (phase 140), the client's vector overlay (phase
// 145) and the geo-referenced raster images (phases 5 and 60).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "DataCore/Database/views/MapDrawSource.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/BorderLines.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapVectorOverlay.h"
#include "render/renderer/RasterOverlays.h"
#include "render/renderer/RouteSources.h"
#include "routing/Avoid.h"
#include "view/TiltedProjection.h"

namespace {

// States of iOverlayCursor before drawing starts: KNotScanned asks for the folders to be scanned,
// KChoose for the first image to be picked. Smaller values are the record to try next, and -1
// means that nothing is left.
constexpr int32_t KNotScanned = 999999;
constexpr int32_t KChoose = 999998;

// Edges count as inside, so 0 to 10 and 10 to 20 meet. Both rectangles must be normalised, since a
// swapped pair of edges would make the test fail.
bool Meets(const TRect& aA, const TRect& aB) {
    return aA.left <= aB.right && aA.right >= aB.left && aA.top <= aB.bottom && aA.bottom >= aB.top;
}

// Projecting a world rectangle may swap its edges. Ordering them here lets Meets and the width and
// height tests work on the result.
TRect Normalised(const TRect& aRect) {
    return TRect(std::min(aRect.left, aRect.right), std::min(aRect.top, aRect.bottom),
                 std::max(aRect.left, aRect.right), std::max(aRect.top, aRect.bottom));
}

// Only the text is lowered, so aEnding must be given in lower case. "MAP.JPG" with ".jpg" compares
// the 4 bytes from index 3 on and matches.
bool EndsWith(const Tdes& aText, const char* aEnding) {
    const size_t n = size_t(aText.ByteLength()), m = std::strlen(aEnding);
    // The lengths are unsigned: without this test n - m would wrap round for a text shorter than
    // the ending.
    if (n < m) return false;
    const uint8_t* text = aText.Ptr();
    for (size_t i = 0; i < m; ++i)
        if (std::tolower(text[n - m + i]) != aEnding[i]) return false;
    return true;
}

}  // namespace

// The raster list was built from the former folders, so its content is freed. The list object
// stays and is scanned again when a drawing series starts with KNotScanned.
void CMapRenderer::SetMapOverlays(const TMapOverlaySources& aSources) {
    iOverlaySources = aSources;
    if (iRasterList) iRasterList->Free();
}

// ---- avoided roads and areas

void CMapRenderer::DrawAvoidedRoads() {
    // Bit 0 of the display mask switches the roads on, bit 1 the areas. A road is drawn only when
    // both its end nodes lie in the grown query rectangle.
    CAvoid* avoid = iOverlaySources.iAvoid;
    MMapShapeReader* shapes = iRouteSources.iShapes;
    if (!avoid || !shapes || !iRaster || !(iOptions.iAvoidDisplayMask & 1)) return;
    TRect area = iQueryRect;
    // The product is taken in 64 bits and the divisor is kept at 1 or more. With equal scales the
    // first amount is 39.
    area.Grow(int32_t(int64_t(39) * iViewport->ScaleX() / std::max(iViewport->ScaleY(), 1)), 10000);
    std::vector<TPoint> shape, screen;
    std::vector<TMapLineEnd> lines;
    for (int32_t e = 0; e < avoid->EntryCount(); ++e) {
        uint16_t id = 0, count = 0;
        uint8_t flag = 0, kind = 0;
        const TRoadID* roads = avoid->GetEntry(e, &id, &flag, &kind, &count);
        if (!roads || kind == 1) continue;
        for (int32_t r = 0; r < count; ++r) {
            const int32_t start = int32_t(roads[r] & 0x0FFFFFFF), index = int32_t(roads[r] >> 28);
            TPoint a, b;
            if (!shapes->NodePosition(start, a) || !area.Contains(a)) continue;
            // The avoid list may hold an index that this node does not have; the line array must
            // not be read beyond its count.
            if (shapes->NodeLines(start, lines) <= index) continue;
            const int32_t other = lines[size_t(index)].iTo;
            const uint8_t classByte = lines[size_t(index)].iClass;
            const uint32_t flags = lines[size_t(index)].iFlags;
            if (!shapes->NodePosition(other, b) || !area.Contains(b)) continue;
            // The shape is asked for from the lower to the higher node, whichever end the id
            // names. The screen points below therefore run in that order too.
            const int32_t low = std::min(start, other), high = std::max(start, other);
            if (!shapes->LineShape(low, high, shape)) continue;
            screen.resize(shape.size());
            for (size_t i = 0; i < shape.size(); ++i) iViewport->WorldToScreen(shape[i], screen[i]);
            // The two ends go in apart from the inner points, which start at the second element. A
            // shape of two points passes a count of 0.
            DrawRoadLine(screen.front(), screen.back(), screen.data() + 1, int32_t(screen.size()) - 2, nullptr,
                         classByte, flags, 8);
            ++iOverlayCounts.iAvoidedRoads;
        }
    }
}

// Works in two passes: the first fills the areas that are large enough and notes whether a small
// one was met, the second marks the small ones with crosses. Areas are tested against the query
// rectangle in world coordinates before anything is projected.
void CMapRenderer::DrawAvoidedAreas() {
    CAvoid* avoid = iOverlaySources.iAvoid;
    if (!avoid || !iRaster || !(iOptions.iAvoidDisplayMask & 2)) return;
    // The blend holds for every fill in the loop and is taken off after it, before the crosses,
    // which are drawn in plain dark red.
    iRaster->SetBlend(iScheme.iNamed[EColourBlack], 50);
    bool small = false;
    std::vector<TPoint> points;
    auto projectedBox = [&](const TRect& aWorld) {
        TRect box;
        iViewport->WorldRectToScreen(box, aWorld);
        return Normalised(box);
    };
    for (int32_t i = 0; i < avoid->AreaCount(); ++i) {
        TRect rect;
        int32_t count = 0;
        const TPoint* shape = avoid->GetArea(i, &rect, &count);
        rect = Normalised(rect);
        if (!Meets(rect, iQueryRect)) continue;
        // In the driving view an area around the current position is not filled, as it would tint
        // the map on every side of it.
        if (iOptions.iDrivingView && rect.Contains(iOptions.iPosition)) continue;
        const TRect box = projectedBox(rect);
        const int32_t unit = Screen(1);
        // Both sides must be small: an area 40 units wide and 3 high is still filled, while one of
        // 10 by 10 is left to the cross pass.
        if (box.right - box.left <= 15 * unit && box.bottom - box.top <= 15 * unit) {
            small = true;
            continue;
        }
        ++iOverlayCounts.iAvoidedAreas;
        // An area without a shape of its own is its rectangle; the corners go round it in order so
        // that the polygon does not cross itself.
        if (!shape || count <= 0) {
            TPoint corners[4] = {TPoint(box.left, box.top), TPoint(box.right, box.top), TPoint(box.right, box.bottom),
                                 TPoint(box.left, box.bottom)};
            iRaster->FillPolygon(corners, 4);
            continue;
        }
        points.clear();
        for (int32_t k = 0; k < count; ++k) {
            TPoint p;
            iViewport->WorldToScreen(shape[k], p);
            // Neighbouring shape points may fall on one screen position. Dropping the repeats
            // leaves the true number of corners, which decides below between a dot, a line and a
            // polygon.
            if (points.empty() || points.back() != p) points.push_back(p);
        }
        if (points.size() == 1) {
            iRaster->SetPenWidth(2);
            // A line from a point to itself leaves a dot, so a shape that shrinks to one position
            // still shows.
            iRaster->DrawLine(points[0], points[0]);
        } else if (points.size() == 2) {
            iRaster->SetPenWidth(2);
            iRaster->DrawLine(points[0], points[1]);
        } else {
            iRaster->FillPolygon(points.data(), int32_t(points.size()));
        }
    }
    iRaster->SetBlend(0, 0);
    if (small) {
        // Entries too small to see are marked with a cross.
        iRaster->SetColour(iScheme.iNamed[EColourDarkRed]);
        iRaster->SetPenWidth(2);
        const int32_t d = Screen(4);
        for (int32_t i = 0; i < avoid->AreaCount(); ++i) {
            TRect rect;
            int32_t count = 0;
            avoid->GetArea(i, &rect, &count);
            rect = Normalised(rect);
            if (!Meets(rect, iQueryRect)) continue;
            const TRect box = projectedBox(rect);
            // The list is walked again from the start, so areas that were large enough to be
            // filled have to be ruled out here.
            if (box.right - box.left >= Screen(16) || box.bottom - box.top >= Screen(16)) continue;
            const TPoint c((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            iRaster->DrawLine(TPoint(c.x - d, c.y - d), TPoint(c.x + d, c.y + d));
            iRaster->DrawLine(TPoint(c.x - d, c.y + d), TPoint(c.x + d, c.y - d));
            ++iOverlayCounts.iAvoidedCrosses;
        }
    }
    // Later drawing starts from a pen of width 1 in black, so the changes made here are undone.
    iRaster->SetPenWidth(1);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
}

// ---- the client's vector overlay

void CMapRenderer::DrawSpriteAt(const TPoint& aWorld, const CSprite* aSprite) {
    if (!aSprite || !iTarget) return;
    TPoint p;
    iViewport->WorldToScreen(aWorld, p);
    const int32_t w = aSprite->Width(), h = aSprite->Height();
    // In perspective the sprite stands on its point with the middle of its lower edge; otherwise
    // it is centred on it. A sprite of 20 by 30 at pixel (100, 100) gets its top left corner at
    // (90, 70) or (90, 85).
    if (iOptions.iPerspective && iPerspective) {
        TPoint s;
        iPerspective->Project(s, p);
        iTarget->DrawSprite(TPoint(s.x - w / 2, s.y - h), aSprite, 1);
    } else {
        // WorldToScreen gives coordinates finer than a pixel by iShift bits, while DrawSprite
        // takes whole pixels.
        iTarget->DrawSprite(TPoint((p.x >> iShift) - w / 2, (p.y >> iShift) - h / 2), aSprite, 1);
    }
}

void CMapRenderer::DrawVectorOverlay() {
    CMapVectorOverlay* overlay = iOverlaySources.iVectorOverlay;
    if (!overlay || !iRaster) return;
    overlay->BeginIteration(iAreaRect, 0, 0, uint32_t(iEffectiveScale));
    while (overlay->Next()) {
        if (overlay->Kind() == CMapVectorOverlay::EKindLines) {
            // The overlay's colours are RGB values and the raster draws with palette indices,
            // hence the nearest entry.
            iRaster->SetColour(iPalette->NearestColourRgb(overlay->Colour()));
            iRaster->SetPenStyle(CMapVectorOverlay::PenStyle(overlay->Style()));
            iRaster->SetPenWidth(CMapVectorOverlay::PenWidth(overlay->Style()));
            TPoint from;
            iViewport->WorldToScreen(overlay->Point(0), from);
            for (int32_t i = 1; i <= overlay->Count(); ++i) {
                TPoint to;
                iViewport->WorldToScreen(overlay->Point(i), to);
                iRaster->DrawStyledLine(from, to);
                from = to;
            }
            ++iOverlayCounts.iVectorLines;
        } else if (overlay->Kind() == CMapVectorOverlay::EKindImage && overlay->Image()) {
            const TRect& box = overlay->Box();
            // The centre rounded towards the first corner.
            DrawSpriteAt(TPoint(box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2),
                         overlay->Image());
            ++iOverlayCounts.iVectorImages;
        }
    }
    iRaster->SetPenStyle(0);
    iRaster->SetPenWidth(1);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
}

// ---- raster images

void CMapRenderer::DrawNextRasterOverlay(int32_t aDraw) {
    // Draws at most one image per call, so the caller can stop between images; iOverlayCursor
    // carries the place from call to call. With aDraw 0 a call only chooses the first image, or
    // ends the series if that was already done. A view that shows no raster images ends the series
    // at once.
    if (iOptions.iPerspective || !iOptions.iShowRasterImages || iOptions.iShowTraffic ||
        !iOverlaySources.iRasterFolders) {
        iOverlayCursor = -1;
        iOverlayCovers = 0;
        return;
    }
    if (iOverlayCursor == KNotScanned) {
        iOverlayCursor = KChoose;
        iOverlayCovers = 0;
        if (!iRasterList) iRasterList = new CRasterOverlayList;
        if (!iRasterList) {
            iOverlayCursor = -1;
            return;
        }
        // The list outlives the pass, so the folders are read only when it is new or has been
        // freed.
        if (!iRasterList->IsScanned()) iRasterList->Scan(*iOverlaySources.iRasterFolders);
        if (iRasterList->Count() == 0) {
            iOverlayCursor = -1;
            return;
        }
    }
    const CRasterOverlayList& list = *iRasterList;
    auto projected = [&](const TRasterOverlay& aRecord) {
        TRect screen;
        iViewport->WorldRectToScreen(screen, aRecord.iWorld);
        return Normalised(screen);
    };
    if (iOverlayCursor == KChoose) {
        TRect world;
        // The view rectangle goes to the map and back, which puts it into the same projected
        // coordinates as the image rectangles it is compared with.
        iViewport->ScreenRectToMapRect(world, iViewRect);
        TRect view;
        iViewport->WorldRectToScreen(view, world);
        view = Normalised(view);
        TRect clip = iClipRect;
        // Drawing runs from high indices down to 0, so lower ones end on top. The search goes the
        // other way: if image 2 of 5 completes the cover of the clip, images 3 and 4 would be
        // hidden and drawing starts at 2. Without full cover it starts at the last.
        iOverlayCursor = list.Count() - 1;
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (!RasterZoomPasses(list.At(i), uint32_t(iEffectiveScale))) continue;
            const TRect image = projected(list.At(i));
            if (SubtractCovered(view, image)) iOverlayCovers = 1;
            if (SubtractCovered(clip, image)) {
                iOverlayCursor = i;
                iOverlayCovers = 1;
                break;
            }
        }
        if (!aDraw) return;
    } else if (!aDraw) {
        if (iOverlayCursor >= 0) iOverlayCursor = -1;
        return;
    }
    for (int32_t i = std::min(iOverlayCursor, list.Count() - 1); i >= 0; --i) {
        const TRasterOverlay& record = list.At(i);
        if (!RasterZoomPasses(record, uint32_t(iEffectiveScale))) continue;
        TRect rect = projected(record);
        const int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
        // Images too small to show, extremely tall or outside the clip are passed over within the
        // same call. The sides are 64-bit, so their difference cannot overflow.
        if (w <= 8 || h <= 8 || h >= 1000000 || !Meets(rect, iClipRect)) continue;
        // The cursor moves on before the file is read, so an image that fails to load is not tried
        // again at the next call.
        iOverlayCursor = i - 1;
        CSprite* image = nullptr;
        if (EndsWith(*record.iPath, ".jpg") || EndsWith(*record.iPath, ".jpeg")) {
            image = DecodeJpegToRect(*record.iPath, nullptr, 0, 16, rect, iClipRect);
        } else {
            image = LoadImageFile(*record.iPath, TPoint(record.iWidth, record.iHeight), iPalette, 16, nullptr);
        }
        if (image && iTarget) {
            iTarget->DrawSprite16Stretched(rect, image, 0);
            ++iOverlayCounts.iRasterImages;
        }
        // The decoded image belongs to this method and is not kept after it has been drawn.
        if (image) CSprite::Free(image);
        return;
    }
    iOverlayCursor = -1;
}

// ---- border and overview lines

int32_t CMapRenderer::DrawBorderLines(int32_t aSet) {
    // Draws one batch of a set and returns 0 while records are left, 1 when the set is done.
    // iBorderNext and iBorderOffset keep the place between calls, so the calls for one set must
    // not be mixed with those for another. Without a source it returns 1, which lets the caller's
    // loop end.
    MMapBorderSource* borders = iOverlaySources.iBorders;
    if (!borders || !iRaster) return 1;
    const int32_t s = iEffectiveScale;
    const int32_t width = BorderPenWidth(s);
    // The scale picks the stored level of detail and the shift its coordinates are decoded with: a
    // scale of 600 reads level 1 with shift 7. Set 1 uses level 0 at every scale.
    int32_t level = s < 512 ? 0 : s < 3072 ? 1 : 2;
    int32_t shift = level == 0 ? 2 : level == 1 ? 7 : 10;
    if (aSet == 1) level = 0, shift = 2;
    const uint8_t* records = nullptr;
    const int32_t total = borders->BorderRecords(aSet, level, records);
    iBorderTotal = total;
    int32_t limit = 3;
    if (borders->DeclaresBorderFlag() && (s <= 72 || s > 16383)) limit = 2;
    const int32_t borderColour = LineSlot(41);
    int32_t drawn = 0;
    std::vector<uint8_t> data;
    // The decoder takes a plain function and a context pointer, so the lambda can capture nothing
    // and gets the renderer and the counter through this struct.
    struct TContext {
        CMapRenderer* iRenderer;
        int32_t* iDrawn;
    } context{this, &drawn};
    auto line = [](void* aContext, const TPoint* aPoints, int32_t aCount) {
        auto& c = *static_cast<TContext*>(aContext);
        CMapRenderer& r = *c.iRenderer;
        TPoint last;
        bool have = false;
        for (int32_t i = 0; i < aCount; ++i) {
            TPoint p;
            r.iViewport->WorldToScreen(aPoints[i], p);
            // A point within a pixel of the last one continues the line.
            if (have && std::abs(p.x - last.x) <= r.Screen(1) && std::abs(p.y - last.y) <= r.Screen(1) && i + 1 < aCount)
                continue;
            // Skipped points leave last unchanged, so small steps add up until they are worth a
            // segment. The final point is not skipped, which makes the line reach its end.
            if (have) r.iRaster->DrawStyledLine(last, p);
            last = p;
            have = true;
            ++*c.iDrawn;
        }
    };
    // The counter is tested between records only: the 256 points may be exceeded, but a record is
    // not left half drawn.
    while (iBorderNext < total && drawn < 256) {
        const TBorderRecord record = DecodeBorderRecord(records + int64_t(iBorderNext) * 12, shift);
        const int32_t offset = iBorderOffset;
        // Records do not store where their data starts; it is the sum of the lengths before them.
        // After lengths 40 and 25 the third starts at 65. The sum must therefore grow for skipped
        // records too, ahead of the tests below.
        iBorderOffset += record.iLength;
        ++iBorderNext;
        if ((record.iKind == 5 && s > 15) || record.iKind > limit) continue;
        if (!record.iBox.Intersects(iAreaRect)) continue;
        int32_t penStyle = 0, penWidth = 1;
        iRaster->SetColour(borderColour);
        switch (record.iKind) {
            case 1:
                penStyle = 4;
                break;
            case 2:
                penStyle = 3;
                break;
            case 3:
                penWidth = width;
                iRaster->SetColour16(iScheme.iAreaColours[1]);
                break;
            case 4:
                if (width < 2) {
                    penWidth = width;
                    iRaster->SetColour16(iScheme.iAreaColours[1]);
                } else {
                    penWidth = width - 1;
                    iRaster->SetColour(LineSlot(40));
                }
                break;
            case 5:
                penWidth = std::max(width - 2, 1);
                iRaster->SetColour16(iScheme.iAreaColours[1]);
                break;
            case 6:
                break;
            default:
                penStyle = 3;
                break;
        }
        iRaster->SetPenStyle(penStyle);
        iRaster->SetPenWidth(penWidth);
        data.resize(size_t(record.iLength));
        if (record.iLength > 0 &&
            borders->ReadBorderData(aSet, level, offset, data.data(), record.iLength) != 0) {
            iBorderNext = total;  // a read error ends the set
            break;
        }
        DecodeBorderPolylines(data.data(), record.iLength, shift, line, &context);
        ++iOverlayCounts.iBorderRecords;
    }
    iRaster->SetPenWidth(1);
    iRaster->SetPenStyle(0);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
    if (iBorderNext < total) return 0;
    // The next set, or the next pass, has to start at its first record.
    iBorderNext = iBorderOffset = 0;
    return 1;
}

// A map with more than one area layer draws set 1 and then set 0, another map set 2 alone.
// iBorderStage remembers across time slices which of the two is under way. Returns 1 when the
// slice ran out and the phase must be called again, 0 when the borders are done.
int32_t CMapRenderer::PhaseBorders(int32_t* aPhase, int32_t* aProgress) {
    if (!iOverlaySources.iBorders) return 0;
    for (;;) {
        const int32_t set = iMap->AreaLayerCount() > 1 ? (iBorderStage == 0 ? 1 : 0) : 2;
        if (DrawBorderLines(set)) {
            if (set == 1) {
                iBorderStage = 1;
                continue;
            }
            iBorderStage = 0;
            return 0;
        }
        if (SliceExpired(aPhase, 1)) {
            if (aProgress) *aProgress = 50;
            return 1;
        }
    }
}
