/*
 * Draws a picture of a road manoeuvre on a private 8-bit canvas and then scales it into a
 * rectangle of the caller's canvas. Draw fetches the instruction and reuses the last picture if it
 * still matches; otherwise BeginWork opens a raster for one of eight fixed schematics or the real
 * roads. Lines pass through numbered segment lists, and the order in which these are flushed
 * decides what lies on top. Reduce copies the picture out and can run again without redrawing.
 * Init has to succeed first, since the drawing calls return KErrNoMemory without the work canvas.
 */
#include "render/renderer/JunctionView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/raster/RasterContext.h"

namespace {

// Opens a new run in a segment list at a place where an x could also stand, so no stored point may
// have this value as its x.
constexpr int16_t KStyleMarker = 0x7FFF;

bool IsRoundabout(int32_t aKind) { return aKind >= 20 && aKind <= 26; }

// Clips a segment to a rectangle (inclusive): false when nothing is left.
bool ClipSegment(TPoint& aA, TPoint& aB, const TRect& aBox) {
    double x0 = aA.x, y0 = aA.y, x1 = aB.x, y1 = aB.y;
    // The part kept runs from t0 to t1 along the segment: borders it enters raise t0, borders it
    // leaves lower t1, and nothing is left once they cross. Clipping (0,0)-(10,0) to x from 2 to 8
    // gives t0 = 0.2 and t1 = 0.8, so (2,0)-(8,0). On false both points keep their values.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - aBox.left, aBox.right - x0, y0 - aBox.top, aBox.bottom - y0};
    for (int32_t i = 0; i < 4; ++i) {
        // A segment parallel to this border never crosses it: it is either wholly outside or not
        // limited here. Skipping it also avoids a division by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    aB = TPoint(int32_t(std::lround(x0 + t1 * dx)), int32_t(std::lround(y0 + t1 * dy)));
    aA = TPoint(int32_t(std::lround(x0 + t0 * dx)), int32_t(std::lround(y0 + t0 * dy)));
    return true;
}

}  // namespace

// Types 0 to 5 show a through road with a branch, which aMirror puts on the left instead of the
// right. Types 6 and 7 are an even fork with the route to the left or right and leave aMirror at
// 0. The result is -1 when no schematic fits the kind.
int32_t JunctionSchematicType(const TJunctionShape& aShape, int32_t& aMirror) {
    aMirror = 0;
    const int32_t k = aShape.iKind;
    const int32_t left = aShape.iLeftHandTraffic ? 1 : 0;
    if (aShape.iBranching) {
        int32_t type = -1;
        if (k == 3 || k == 7 || k == 53 || k == 54) {
            type = aShape.iBranchForm == 5 ? 2 : 0;
            // In right-hand traffic kind 3 gives 1 and kind 7 gives 0; in left-hand traffic the
            // two are swapped.
            aMirror = ((k == 7 || k == 54) ? 1 : 0) == left ? 1 : 0;
            return type;
        }
        if (k == 14 || k == 17) {
            type = 1;
            aMirror = left;
        } else if (k == 15 || k == 18) {
            type = 1;
        } else if (k == 16 || k == 19) {
            type = 1;
            aMirror = 1;
        } else {
            return -1;
        }
        // Reached by the type 1 kinds alone, as kinds 3, 7, 53 and 54 have already returned. Type
        // 4 keeps the route straight on along the side road, type 5 follows the bend that leaves
        // it.
        if (aShape.iContinuesOnForm5) {
            const int32_t s = aShape.iSecondKind;
            const bool bend = left ? (s == 3 || s == 53) : (s == 7 || s == 54);
            type = bend ? 4 : 5;
        }
        return type;
    }
    if (k == 3 || k == 15 || k == 18 || k == 53) return 7;
    if (k == 7 || k == 16 || k == 19 || k == 54) return 6;
    // The route takes the right arm (7) in right-hand traffic and the left arm (6) in left-hand
    // traffic.
    if (k == 14 || k == 17) return 7 - left;
    return -1;
}

CJunctionView::CJunctionView() = default;

// The raster and the work canvas are owned here. The route, instruction and shape sources and the
// palette are borrowed, so they have to outlive their use by the view.
CJunctionView::~CJunctionView() {
    delete iRaster;
    delete iWork;
}

int32_t CJunctionView::Init(MMapRouteSource* aRoute, MMapInstructionSource* aInstructions, MMapShapeReader* aShapes,
                            CPalette* aPalette) {
    iRoute = aRoute;
    iInstructions = aInstructions;
    iShapes = aShapes;
    iPalette = aPalette;
    if (!aPalette) return KErrNoMemory;
    iColours[ERouteBlue] = aPalette->NearestColour(64, 64, 192);
    iColours[EBlack] = aPalette->NearestColour(0, 0, 0);
    iColours[EWhite] = aPalette->NearestColour(255, 255, 255);
    iColours[ELightGrey] = aPalette->NearestColour(164, 164, 164);
    iColours[EDarkRed] = aPalette->NearestColour(128, 0, 0);
    iColours[EDarkGrey] = aPalette->NearestColour(92, 92, 92);
    iViewport.SetSubpixelShift(3);
    iViewport.SetZoomLevel(5);
    iViewport.SetMinimumScale(8);
    if (!iWork) {
        if (!iPerspective.Init(3)) return KErrNoMemory;
        iWork = new CCanvas(aPalette);
        if (!iWork || !iWork->Create(TPoint(KWidth, KHeight), 8)) {
            delete iWork;
            iWork = nullptr;
            return KErrNoMemory;
        }
    }
    // -2 says that the work canvas holds no reusable picture, so the next Draw renders whatever
    // the instruction is.
    iRenderedIndex = -2;
    return 0;
}

int32_t CJunctionView::RoadWidth(int32_t aClass, int32_t aScale) {
    int32_t width = aClass == 0 ? 34 : aClass == 5 || aClass == 6 ? 28 : aClass > 6 ? 26 : 30;
    // The factor is exactly 1 at scale 10, so the width does not jump where shrinking starts.
    // Class 0 at scale 14 gives 34 * 20 / 24 = 28; at scale 30 it would be 17 and is held at 20.
    if (aScale > 10) width = std::max(width * 20 / (aScale + 10), 20);
    return width;
}

// ---- segment lists

void CJunctionView::AddSegment(int32_t aList, const TPoint& aFrom, const TPoint& aTo, int32_t aWidth, int32_t aColour) {
    TSegmentList& list = iLists[aList];
    // Width and colour index share one 16-bit word, so the width has to stay below 256. Width 34
    // with colour 5 gives 0x2205.
    const int32_t pen = (aWidth << 8) | (aColour & 0xFF);
    auto put = [&](int16_t aValue) { return list.iValues.Append(aValue) == 0; };
    // A segment that carries on from the last point with the same pen costs two values; any other
    // opens a new run of six: marker, pen, start and end.
    if (list.iValues.Count() > 0 && pen == list.iPenWord && aFrom == list.iLast) {
        if (aTo == list.iLast) return;
        if (put(int16_t(aTo.x)) && put(int16_t(aTo.y))) {
            list.iLast = aTo;
            return;
        }
    } else if (put(KStyleMarker) && put(int16_t(pen)) && put(int16_t(aFrom.x)) && put(int16_t(aFrom.y)) &&
               put(int16_t(aTo.x)) && put(int16_t(aTo.y))) {
        list.iPenWord = pen;
        list.iLast = aTo;
        return;
    }
    // The list cannot grow: what it holds is drawn, and the segment at once.
    FlushList(aList);
    // FlushList has just reset the pen, so width and colour are set again for this one segment. It
    // is drawn after the stored ones, which keeps the order within the list.
    if (iRaster) {
        iRaster->SetPenWidth(aWidth);
        iRaster->SetColour(aColour);
        iRaster->DrawLine(aFrom, aTo);
    }
}

void CJunctionView::AddPolyline(int32_t aList, const TPoint* aPoints, int32_t aCount, int32_t aWidth,
                                int32_t aColour) {
    // Flat: the raster's clip box; in perspective the plane of the view.
    const TRect clip = iRaster && !iPerspectiveMode ? iRaster->ClipRect() : TRect(0, 0, KWidth * Unit(), KHeight * Unit());
    // The box is widened by the line width on all sides, so a thick line whose centre runs just
    // outside still shows its edge.
    TRect box(clip.left - aWidth * Unit(), clip.top - aWidth * Unit(), clip.right + aWidth * Unit(),
              clip.bottom + aWidth * Unit());
    for (int32_t i = 1; i < aCount; ++i) {
        TPoint a = aPoints[i - 1], b = aPoints[i];
        // Clipping bounds the coordinates before AddSegment narrows them to 16 bits. Where it cuts
        // a line, the next piece no longer starts at the last stored point and so opens a new run.
        if (ClipSegment(a, b, box)) AddSegment(aList, a, b, aWidth, aColour);
    }
}

void CJunctionView::FlushList(int32_t aList) {
    TSegmentList& list = iLists[aList];
    const int32_t n = list.iValues.Count();
    if (iRaster) {
        TPoint last;
        bool have = false;
        for (int32_t i = 0; i + 1 < n;) {
            if (list.iValues[i] == KStyleMarker && i + 3 < n) {
                // Read back as unsigned, because a width of 128 or more makes the stored 16-bit
                // value negative.
                const int32_t pen = uint16_t(list.iValues[i + 1]);
                iRaster->SetPenWidth(pen >> 8);
                iRaster->SetColour(pen & 0xFF);
                last = TPoint(list.iValues[i + 2], list.iValues[i + 3]);
                have = true;
                i += 4;
                continue;
            }
            const TPoint p(list.iValues[i], list.iValues[i + 1]);
            if (have) iRaster->DrawLine(last, p);
            last = p;
            have = true;
            i += 2;
        }
        // The pen goes back to one pixel, black and style 0, so code that draws next does not
        // inherit the pen of the last run.
        iRaster->SetPenWidth(1);
        iRaster->SetColour(iColours[EBlack]);
        iRaster->SetPenStyle(0);
    }
    list.iValues.Reset();
    // Pen words are not negative, so -1 matches none of them. Without a raster the list is emptied
    // undrawn.
    list.iPenWord = -1;
}

// The layers go from bottom to top: list 2, the red outline of the head, list 3, then the white
// fill. The fill covers the inner half of the outline, so the order must stay as it is.
void CJunctionView::FlushArrow() {
    FlushList(2);
    if (iHasHead && iRaster) {
        iRaster->SetColour(iColours[EDarkRed]);
        iRaster->SetPenWidth(8);
        iRaster->DrawPolygonOutline(iHead, 3);
    }
    FlushList(3);
    if (iHasHead && iRaster) {
        iRaster->SetColour(iColours[EWhite]);
        iRaster->FillPolygon(iHead, 3);
        iRaster->SetPenWidth(1);
    }
    iHasHead = 0;
}

// A triangle with its tip at aTip, its base 50 pixels back along aFrom-aTip
// and 31.25 pixels to either side (25 and 25 in perspective).
void CJunctionView::ArrowHead(const TPoint& aFrom, const TPoint& aTip, TPoint aOut[3]) const {
    const double dx = double(aTip.x) - aFrom.x, dy = double(aTip.y) - aFrom.y;
    // A length of at least 1 avoids dividing by zero; if both points coincide, the three corners
    // fall on the tip. In flat mode with Unit() 1, from (100,200) to tip (100,100) the base is
    // centred at (100,150) and its corners are (131,150) and (69,150).
    const double length = std::max(std::sqrt(dx * dx + dy * dy), 1.0);
    const double ux = dx / length, uy = dy / length;
    const double back = (iPerspectiveMode ? 25.0 : 50.0) * Unit(), side = (iPerspectiveMode ? 25.0 : 31.25) * Unit();
    const double bx = aTip.x - ux * back, by = aTip.y - uy * back;
    aOut[0] = TPoint(int32_t(std::lround(bx - uy * side)), int32_t(std::lround(by + ux * side)));
    aOut[1] = aTip;
    aOut[2] = TPoint(int32_t(std::lround(bx + uy * side)), int32_t(std::lround(by - ux * side)));
}

// ---- the schematic picture

void CJunctionView::DrawSchematic(int32_t aType, int32_t aMirror) {
    const int32_t u = Unit();
    const int32_t w = KWidth * u, h = KHeight * u;
    const bool p = iPerspectiveMode != 0;
    TRect inner(p ? w / 3 : w / 5, p ? h / 4 : h / 6, w - (p ? w / 3 : w / 5), h);
    // ClipSegment counts the box's borders as inside, so right and bottom are taken back by one.
    const TRect clipBox(inner.left, inner.top, inner.right - 1, inner.bottom - 1);
    // L is the sideways offset of the side road and A the height of its slanted piece; both are
    // rounded up to even numbers.
    const int32_t L = ((p ? w / 9 : w / 6) + 1) & ~1;
    const int32_t A = ((p ? h / 5 : h / 4) + 1) & ~1;
    int32_t b = w / 2;
    // The through road moves off centre, away from the side the parallel road takes, to leave room
    // for it.
    if (aType >= 2 && aType <= 5) b = aMirror ? (p ? w - 3 * w / 7 : 2 * w / 3) : (p ? 3 * w / 7 : w / 3);
    // Types 4 and 5 put the junction half of A lower, because the side road needs height for a
    // second junction where the bend leaves it.
    const int32_t J = (aType == 4 || aType == 5) ? h - A / 2 : h - A;
    const int32_t s = aMirror ? -L : L;
    const int32_t grey = iColours[ELightGrey];
    auto road = [&](TPoint aA, TPoint aB, int32_t aWidth) {
        const TPoint pts[2] = {aA, aB};
        AddPolyline(1, pts, 2, aWidth, grey);
    };
    std::vector<TPoint> route;
    const TPoint sideEnd = aMirror ? TPoint(0, 0) : TPoint(w, 0);
    const TPoint bendStart(b + s, J - 5 * A / 3), bendEnd = aMirror ? TPoint(L, 0) : TPoint(w - L, 0);
    // Both arms are drawn alike, so the route alone tells type 6 from type 7.
    if (aType == 6 || aType == 7) {
        road(TPoint(b, h), TPoint(b, J), 34);
        road(TPoint(b, J), TPoint(b + L, 0), 34);
        road(TPoint(b, J), TPoint(b - L, 0), 34);
        route = {TPoint(b, h), TPoint(b, J), aType == 6 ? TPoint(b - L, 0) : TPoint(b + L, 0)};
    } else {
        road(TPoint(b, h), TPoint(b, 0), 34);
        if (aType <= 1) road(TPoint(b, J), sideEnd, 30);
        if (aType >= 2) {
            road(TPoint(b, J), TPoint(b + s, J - A), 30);
            road(TPoint(b + s, J - A), TPoint(b + s, 0), 30);
        }
        if (aType == 4 || aType == 5) road(bendStart, bendEnd, 30);
        switch (aType) {
            case 0:
            case 2:
                route = {TPoint(b, h), TPoint(b, inner.top)};
                break;
            case 1:
                route = {TPoint(b, h), TPoint(b, J), sideEnd};
                break;
            case 3:
            case 4:
                route = {TPoint(b, h), TPoint(b, J), TPoint(b + s, J - A), TPoint(b + s, inner.top)};
                break;
            // This is type 5: the route leaves the side road at bendStart and ends at the top
            // edge, L in from the corner.
            default:
                route = {TPoint(b, h), TPoint(b, J), TPoint(b + s, J - A), bendStart, bendEnd};
                break;
        }
    }
    // The grey roads must be on the canvas before the route, which goes through the same list 1.
    FlushList(1);
    // The last piece ends inside the arrow's box, in the head.
    TPoint a = route[route.size() - 2], tip = route.back();
    if (ClipSegment(a, tip, clipBox)) route.back() = tip;
    // The head is worked out after the clipping, so its tip lies where the visible route ends. The
    // route has at least two points in all cases, which the index needs.
    ArrowHead(route[route.size() - 2], route.back(), iHead);
    iHasHead = 1;
    // The route line stops at the head's base.
    const TPoint base((iHead[0].x + iHead[2].x) / 2, (iHead[0].y + iHead[2].y) / 2);
    // Ending at the middle of the head's base keeps the blunt end of the wide line from showing
    // beside the tip.
    route.back() = base;
    AddPolyline(1, route.data(), int32_t(route.size()), 34, iColours[EDarkRed]);
    // White of width 24 over red of width 34 leaves a red rim of 5 on either side. List 1
    // therefore has to be flushed before list 2.
    AddPolyline(2, route.data(), int32_t(route.size()), 24, iColours[EWhite]);
    FlushList(1);
    FlushList(2);
    if (iRaster) {
        iRaster->SetColour(iColours[EDarkRed]);
        iRaster->SetPenWidth(8);
        iRaster->DrawPolygonOutline(iHead, 3);
        iRaster->SetColour(iColours[EWhite]);
        iRaster->FillPolygon(iHead, 3);
        iRaster->SetPenWidth(1);
    }
    // The head is already drawn, so a later FlushArrow must not draw it again.
    iHasHead = 0;
}

// ---- drawing and reducing

bool CJunctionView::BeginWork(int32_t aBackground, int32_t aRaised) {
    iPerspective.SetFixedCamera(5, aRaised);
    delete iRaster;
    iRaster = new CRasterContext;
    if (!iRaster) return false;
    bool begun;
    if (iPerspectiveMode) {
        iPerspective.Resize(KWidth, KHeight, 3, 1);
        iPerspective.BuildTables();
        begun = iRaster->BeginPerspective(iWork, &iPerspective) != 0;
    } else {
        begun = iRaster->Begin(iWork) != 0;
    }
    if (!begun) {
        delete iRaster;
        iRaster = nullptr;
        return false;
    }
    iViewport = TMapViewport();
    iViewport.SetZoomLevel(5);
    iViewport.SetMinimumScale(8);
    iViewport.Setup(TRect(-18000000, -9000000, 18000000, 9000000), iViewRect);
    // Perspective coordinates carry three extra bits, eight steps to a pixel; flat ones are whole
    // pixels.
    iViewport.SetSubpixelShift(iPerspectiveMode ? 3 : 0);
    iRaster->Clear(aBackground);
    return true;
}

int32_t CJunctionView::DrawSchematicInto(const TRect& aTarget, CCanvas& aCanvas, int32_t aType, int32_t aMirror,
                                         int32_t aBackground, int32_t aPerspective) {
    if (!iWork) return KErrNoMemory;
    iTarget = &aCanvas;
    // Taken as given, while Draw cuts its rectangle to the canvas first, so aTarget has to lie
    // within aCanvas here.
    iTargetRect = aTarget;
    iPerspectiveMode = aPerspective ? 1 : 0;
    iBackground = aBackground;
    // This picture belongs to no instruction, so Draw must not take it for its last one.
    iRenderedIndex = -2;
    if (!BeginWork(aBackground, 0)) return KErrNoMemory;
    DrawSchematic(aType, aMirror);
    iLastSchematic = aType;
    iRaster->End();
    delete iRaster;
    iRaster = nullptr;
    Reduce();
    return 0;
}

// The schematic type for a manoeuvre, or -1 for the real roads. Lines are
// read only behind a road of form 0 or 4 (or none), at the first node of the
// manoeuvre that is more than a bend.
int32_t CJunctionView::ChooseSchematic(const TMapInstruction& aOne, int32_t& aMirror) {
    TJunctionShape shape;
    shape.iKind = aOne.iKind;
    shape.iSecondKind = aOne.iSecondKind;
    aMirror = 0;
    // The first node must be above 0, since the road leading into the manoeuvre is read from the
    // node before it.
    if (iRoute && iShapes && aOne.iFirstNode > 0 && aOne.iFirstNode < iRoute->NodeCount()) {
        const uint8_t routeClass = iRoute->Node(aOne.iFirstNode - 1).iLineClass;
        // The class byte holds the form in its upper four bits and the road class in the lower
        // four: 0x52 is form 5, class 2.
        const int32_t form = routeClass >> 4;
        std::vector<TMapLineEnd> found;
        TPoint position;
        if (form == 4 || routeClass < 16) {
            const int32_t last = std::min(std::max(aOne.iLastNode, aOne.iFirstNode), iRoute->NodeCount() - 1);
            // A node with two lines is only a bend, so the search moves on, at most to the
            // manoeuvre's last node or the end of the route.
            int32_t k = aOne.iFirstNode;
            while (k < last && iShapes->NodeLines(iRoute->Node(k).iMapNode, found) == 2) ++k;
            const TRouteNodeView at = iRoute->Node(k), before = iRoute->Node(k - 1);
            if (iShapes->NodePosition(at.iMapNode, position) && iShapes->NodeLines(at.iMapNode, found) == 3) {
                bool differ = true;
                for (const TMapLineEnd& line : found) {
                    // With three lines at the node, the one that leads neither back along the
                    // route nor onward is the branch.
                    if (line.iTo != before.iMapNode && line.iTo != at.iNextNode) {
                        shape.iBranchForm = line.iClass >> 4;
                        // A branch of the same class as the road coming in leaves iBranching at 0,
                        // which leads to the even fork of types 6 and 7 rather than a through road
                        // with a side road.
                        if ((line.iClass & 15) == (before.iLineClass & 15)) differ = false;
                    }
                    if (line.iTo == at.iNextNode) shape.iContinuesOnForm5 = (line.iClass >> 4) == 5;
                }
                shape.iBranching = differ ? 1 : 0;
            }
        }
        TPoint at;
        if (iShapes->NodePosition(iRoute->Node(aOne.iFirstNode).iMapNode, at))
            shape.iLeftHandTraffic = iShapes->IsLeftHandTraffic(at);
    }
    return JunctionSchematicType(shape, aMirror);
}

int32_t CJunctionView::Draw(const TRect& aTarget, CCanvas& aCanvas, int32_t aInstruction, int32_t aBackground,
                            int32_t aSingle, int32_t aPerspective) {
    if (!iWork) return KErrNoMemory;
    TRect target = aTarget;
    target.left = std::max(target.left, 0);
    target.top = std::max(target.top, 0);
    target.right = std::min(target.right, aCanvas.Width());
    target.bottom = std::min(target.bottom, aCanvas.Height());
    // A target larger than the work canvas is cut to its size around the middle, so the picture is
    // not enlarged.
    if (target.right - target.left > KWidth) {
        const int32_t middle = (target.left + target.right) / 2;
        target.left = middle - KWidth / 2;
        target.right = target.left + KWidth;
    }
    if (target.bottom - target.top > KHeight) {
        const int32_t middle = (target.top + target.bottom) / 2;
        target.top = middle - KHeight / 2;
        target.bottom = target.top + KHeight;
    }
    iTarget = &aCanvas;
    iTargetRect = target;
    TMapInstruction instruction;
    if (!iInstructions || !iInstructions->Instruction(aInstruction, instruction)) return KErrGeneral;
    // The instruction's content is compared, not its index, so the picture survives a renumbering.
    // aPerspective is compared with a stored 0 or 1, so any other value renders anew.
    const bool same = iRenderedIndex != -2 && aPerspective == iPerspectiveMode && aBackground == iBackground &&
                      instruction.iKind == iRendered.iKind && instruction.iFirstNode == iRendered.iFirstNode &&
                      instruction.iLastNode == iRendered.iLastNode && instruction.iBox == iRendered.iBox;
    if (same) {
        // The target rectangle is not part of the comparison: the finished picture is simply
        // scaled again to the new size.
        Reduce();
        return 0;
    }
    iRendered = instruction;
    iRenderedIndex = aInstruction;
    iPerspectiveMode = aPerspective ? 1 : 0;
    iBackground = aBackground;
    ++iRenderings;
    if (!BeginWork(aBackground, IsRoundabout(instruction.iKind) ? 1 : 0)) return KErrNoMemory;

    // Up to three following close manoeuvres are shown with this one.
    TMapInstruction grouped;
    iCovered = iRoute ? GroupFollowing(*iInstructions, *iRoute, aInstruction, aSingle, grouped) : 1;
    iLastNode = iCovered > 0 ? grouped.iLastNode : instruction.iLastNode;
    int32_t mirror = 0;
    // Instruction 0 gets no schematic and goes to RenderRoads, as does a manoeuvre for which
    // ChooseSchematic returns -1.
    const int32_t type = aInstruction > 0 ? ChooseSchematic(instruction, mirror) : -1;
    iLastSchematic = type;
    iFittedScale = 0;
    iLines.clear();
    iArrowCounts[0] = iArrowCounts[1] = 0;
    int32_t result = 0;
    if (type >= 0) DrawSchematic(type, mirror);
    else result = RenderRoads(aInstruction);
    iRaster->End();
    delete iRaster;
    iRaster = nullptr;
    if (result != 0) {
        // A failed rendering may have left half a picture, so it must not be found as a match next
        // time.
        iRenderedIndex = -2;
        return result;
    }
    Reduce();
    return 0;
}

void CJunctionView::Reduce() {
    if (!iWork || !iTarget || !iTarget->Pixels()) return;
    const TRect& t = iTargetRect;
    const int32_t tw = t.right - t.left, th = t.bottom - t.top;
    if (tw <= 0 || th <= 0) return;
    const CPalette* palette = iWork->Palette();
    const int32_t bits = iTarget->BitsPerPixel();
    const uint8_t* source = iWork->Pixels();
    const int32_t stride = iWork->Stride();
    // At full height a target pixel takes a single source pixel; below it, a block is averaged.
    // The height alone decides this for both axes.
    const bool stretch = th >= KHeight;
    for (int32_t y = 0; y < th; ++y) {
        const int32_t sy0 = stretch ? y * KHeight / th : y * KHeight / th;
        const int32_t sy1 = stretch ? sy0 + 1 : std::max((y + 1) * KHeight / th, sy0 + 1);
        for (int32_t x = 0; x < tw; ++x) {
            const int32_t sx0 = x * KWidth / tw;
            // At half the width, target column 3 averages source columns 6 and 7. The lower bound
            // of sx0 + 1 keeps a block from being empty, so count is never 0 in the divisions
            // below.
            const int32_t sx1 = stretch ? sx0 + 1 : std::max((x + 1) * KWidth / tw, sx0 + 1);
            uint8_t* at = iTarget->Pixels() + int64_t(t.top + y) * iTarget->Stride();
            int32_t r = 0, g = 0, b = 0, count = 0;
            const uint8_t first = source[sy0 * stride + sx0];
            bool uniform = true;
            for (int32_t sy = sy0; sy < sy1; ++sy) {
                for (int32_t sx = sx0; sx < sx1; ++sx) {
                    const uint8_t index = source[sy * stride + sx];
                    uniform = uniform && index == first;
                    int32_t cr, cg, cb;
                    // Mixing in the target's own pixel blends the edges of the drawing into what
                    // is already there. This works at 16 bits alone; an 8-bit target receives the
                    // background as an ordinary colour.
                    if (bits == 16 && index == iBackground) {
                        // The background is transparent: the target's own pixel.
                        const uint16_t own = reinterpret_cast<const uint16_t*>(at)[t.left + x];
                        // The channels are widened to 8 bits to match GetRgb and narrowed again
                        // after averaging: red 31 becomes 248, and 248 >> 3 is 31.
                        cr = ((own >> 11) & 31) << 3;
                        cg = ((own >> 5) & 63) << 2;
                        cb = (own & 31) << 3;
                    } else {
                        palette->GetRgb(index, cr, cg, cb);
                    }
                    r += cr, g += cg, b += cb;
                    ++count;
                }
            }
            if (bits == 16) {
                uint16_t& pixel = reinterpret_cast<uint16_t*>(at)[t.left + x];
                // A block of pure background leaves the target pixel untouched.
                if (uniform && first == iBackground) continue;
                // A block of one colour takes that colour directly and skips the average. Targets
                // of other depths than 16 and 8 bits are left unwritten.
                pixel = uniform ? palette->Colour565(first)
                                : uint16_t(((r / count) >> 3) << 11 | ((g / count) >> 2) << 5 | ((b / count) >> 3));
            } else if (bits == 8) {
                at[t.left + x] = uniform ? first : uint8_t(palette->NearestColour(r / count, g / count, b / count));
            }
        }
    }
}
