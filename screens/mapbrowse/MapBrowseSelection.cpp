// What a tap on the map browser's map selects: the road under it (through
// the renderer's hit-test map, else the nearest road), the icons of the
// route, home, favourites and points of interest, cities, streets and
// crossings for the picks; the label of the selection; and the map menu
// opened for the point under the cursor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/TextUtil.h"
#include "poi/PoiCategories.h"
#include "render/renderer/MapRenderer.h"
#include "render/traffic/TrafficAnimation.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "search/NameFinder.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficManager.h"
#include "view/HitTestMap.h"

namespace {

constexpr int32_t KTapRadius = 20;       // pixels a road may lie from the tap
constexpr int32_t KUnnamedPoi = 540;     // R_UNNAMED_POI
constexpr int32_t KCoordinates = 565;    // StrCOORDINATES
constexpr int32_t KWordHouseNumberFirst = 872;
// All four top bits set mark an id as a node instead of a road. PickRoadAt sets them on a node id
// it returns, and sameLine in SelectAtPoint compares against the whole mask, because a single set
// bit is not enough to tell a node.
constexpr TRoadID KNodeBit = 0xF0000000u;
constexpr int32_t KCityScale = 128;
constexpr int32_t KTrafficTapScale = 2000;  // level units below which incidents are tapped      // level units above which a tap picks a city

// The root is truncated, which widens a limit test slightly: offsets of 12 and 17 pixels give 433,
// a root of 20.8 and a result of 20, still within KTapRadius.
int32_t ISqrt(int64_t aValue) { return aValue <= 0 ? 0 : int32_t(std::sqrt(double(aValue))); }

// The name text of a node (a city), empty when it has none.
void NodeName(CData& aMap, const TNodeRec& aNode, Tdes& aOut) {
    aOut.SetLength(0);
    int32_t first = -1, second = -1;
    // Only the first name id is used. aOut was cleared above, so a node without a name and a
    // failed read both end as an empty text, which SelectNearestCity takes as "keep the resolved
    // name".
    if (aMap.GetNodeNameIds(aNode, &first, &second) < 0 || first < 0) return;
    Tbuf<256> name;
    int32_t language = 0;
    if (aMap.ReadNameText(first, name, &language) >= 0) aOut = name;
}

// The text of a point of interest as a label: "name (detail)" for
// "name>detail".
void PoiLabel(const Tdes& aTitle, Tdes& aOut) {
    const int32_t cut = aTitle.Locate('>');
    if (cut < 0) {
        aOut = aTitle;
        return;
    }
    // "Cafe>Garden" becomes "Cafe (Garden)", while "Cafe>" stays "Cafe" without empty brackets.
    // Both parts are taken from aTitle before aOut is written.
    Tptr name, detail;
    aTitle.Left(name, cut);
    aTitle.Mid(detail, cut + 1);
    aOut = name;
    if (detail.Length() == 0) return;
    aOut.AppendBytes(" (", 2);
    aOut.Append(detail);
    aOut.AppendChar(')');
}

}  // namespace

// ---- the road under a tap ----------------------------------------------------------------------

int32_t CMapBrowseGadget::PickRoadAt(TLocation& aOut, const TPoint& aScreen, const TPoint& aWorld, int32_t aKind,
                                     int32_t aFlags) {
    // Returns the road id, or the node id with KNodeBit set when the place is not on a line, or -1
    // when nothing was found. On success aOut holds the place and BuildInfoText has already
    // labelled it.
    CData* map = Map();
    if (!map) return -1;
    int32_t id = -1;
    // The hit-test map is only consulted while there is a drawn image for it to match, and it is
    // addressed in canvas pixels, so the canvas offset comes off the screen point first.
    if (iHitMap && iHaveImage) {
        const TPoint at = aScreen - CanvasOffset();
        iHitMap->Lookup(id, at.x, at.y, 1);
    }
    if (id != -1) {
        const TRoadID road = TRoadID(id);
        TLocation placed;
        // The road found by the hit test is only accepted once the tap has been placed on it and
        // that place, projected back to the screen, lies within KTapRadius. If either step fails,
        // control drops to the nearest-road search below and aOut is still untouched.
        if (map->SetLocationOnRoad(placed, aWorld, aKind, &road, (aFlags & 1) ? 0 : 1) == 0) {
            TPoint screen;
            MapToScreen(placed.iPoint, screen);
            const int64_t dx = screen.x - aScreen.x, dy = screen.y - aScreen.y;
            if (ISqrt(dx * dx + dy * dy) <= KTapRadius) {
                aOut = placed;
                BuildInfoText(aOut);
                return id;
            }
        }
    }
    if (!Resolve(aOut, aWorld, aKind, aFlags | 4)) return -1;
    int32_t found;
    if (aOut.IsOnLine()) {
        TRoadID road = KNoRoad;
        map->MakeRoadIdFromLine(&road, aOut.iLine);
        found = int32_t(road);
    } else {
        found = int32_t(TRoadID(aOut.iNode.iId) | KNodeBit);
    }
    BuildInfoText(aOut);
    return found;
}

// Labels a location and copies the label to iInfoText. The label is the name up to its first
// comma, with the house numbers of the line added when there are some; "Main Street, Springfield"
// gives "Main Street". An empty location leaves both as they were.
void CMapBrowseGadget::BuildInfoText(TLocation& aLocation) {
    if (aLocation.iKind == ELocationEmpty) return;
    Tbuf<256> name(aLocation.iName.Length() > 0 ? aLocation.iName : aLocation.iTitle);
    const int32_t comma = name.Locate(',');
    if (comma >= 0) name.SetLength(comma);
    const TParamsMapBrowseGadget& r = *iParams;
    // Picks that snap to a road want the bare street name, so they leave before any house numbers
    // are looked up.
    if (r.iPickMode && r.iSnapToRoad) {
        aLocation.SetTitle(name);
        iInfoText = name;
        return;
    }
    CData* map = Map();
    CSimpleArray<THouseNumber> numbers(8);
    // Without a map or off a line the count is -1, which skips the house numbers and leaves the
    // plain name as the label.
    const int32_t count = map && aLocation.IsOnLine() ? map->GetLineHouseNumbers(aLocation, numbers) : -1;
    Tbuf<256> label(name);
    if (count > 0) {
        // The side of the line the tap lies on, when it lies off the line.
        int32_t side = -1;
        if (MapDistance(aLocation.iEntered, aLocation.iPoint) > 3) {
            const TNodeRec& a = aLocation.iNode;
            const TNodeRec& b = aLocation.iSecondNode;
            // The sign of the cross product of the line's direction and the offset of the tap
            // tells the side. For a line from (0, 0) to (10, 0), a tap at (5, 4) and its foot at
            // (5, 0), it is 10 * 4 - 0 * 0 = 40, so side is 1. The products are taken in 64 bits
            // because map coordinates could overflow 32.
            const int64_t cross = int64_t(b.iX - a.iX) * (aLocation.iEntered.y - aLocation.iPoint.y) -
                                  int64_t(b.iY - a.iY) * (aLocation.iEntered.x - aLocation.iPoint.x);
            if (cross != 0) side = cross > 0 ? 1 : 0;  // 1 the left of the line's direction
        }
        Tbuf<256> list;
        for (int32_t i = 0; i < numbers.Count(); ++i) {
            const THouseNumber& n = numbers[i];
            // While side is -1, because the tap is on the line or the cross product is zero, the
            // numbers of both sides are listed. A number whose iSide is 255 is listed for either
            // side.
            if (side >= 0 && n.iSide != 255 && n.iSide != side) continue;
            if (n.iText.Length() == 0) continue;
            if (list.Length() > 0) list.AppendBytes(", ", 2);
            if (list.Length() + n.iText.Length() >= 250) break;
            list.Append(n.iText);
        }
        iHouseNumberOrder = SettingsWord(KWordHouseNumberFirst);
        // The numbers, one space and the name must fit the 256-unit label together; if they don't,
        // the label stays the plain name. With the setting on the result reads "12, 14 Main
        // Street", otherwise "Main Street 12, 14".
        if (list.Length() > 0 && list.Length() + name.Length() + 1 < 255) {
            if (iHouseNumberOrder) {
                label = list;
                label.AppendChar(' ');
                label.Append(name);
            } else {
                label = name;
                label.AppendChar(' ');
                label.Append(list);
            }
        }
    }
    aLocation.SetTitle(label);
    iInfoText = label;
}

// Makes the nearest city the selection. It writes straight into Selection(), and when no city is
// found it returns before touching it. The city pick passes null bounds, the coarse map view
// passes the visible rectangle.
void CMapBrowseGadget::SelectNearestCity(const TPoint& aWorld, const TRect* aBounds) {
    CData* map = Map();
    if (!map) return;
    TNodeRec node;
    if (!map->FindNearestCity(aWorld, aBounds, &node, 1)) return;
    TLocation& s = Selection();
    // Resolve may settle on a road near the city, so its kind, node and point are overwritten with
    // the city node itself. Its other fields stay, including the name if the node has none.
    Resolve(s, TPoint(node.iX, node.iY), 1, 0);
    s.iKind = ELocationNode;
    s.iNode = node;
    s.iPoint = s.iEntered = TPoint(node.iX, node.iY);
    Tbuf<256> name;
    NodeName(*map, node, name);
    if (name.Length() > 0) {
        s.iName = name;
        s.SetTitle(name);
    }
    BuildInfoText(s);
}

// Fills iRoads with the street through the location and iRoadEnds with its end nodes, and returns
// the number of roads. Both lists are cleared first and cleared again on failure, so a result of 0
// means that both are empty.
int32_t CMapBrowseGadget::CollectSelectedStreet(const TLocation& aLocation) {
    iRoads.Reset();
    iRoadEnds.Reset();
    CData* map = Map();
    if (!map || aLocation.iKind == ELocationEmpty) return 0;
    TLocation located = aLocation;
    // The snap to a road works on a copy, so the caller's location keeps its own point even when
    // it was not on a line.
    if (!located.IsOnLine() && map->SnapLocationToRoad(located, located.iPoint, located.iOrigin, nullptr, 0, 0) != 1)
        return 0;
    if (!located.IsOnLine()) return 0;
    TLineRec line = located.iLine;
    // A street whose end nodes can't be determined counts as a failure too, since the two lists
    // have to describe the same street.
    if (map->CollectStreet(line, located.iName.Length() > 0 ? &located.iName : nullptr, &iRoads, nullptr, 0) != 0 ||
        map->GetRoadListEndNodes(iRoads, iRoadEnds) == 0) {
        iRoads.Reset();
        iRoadEnds.Reset();
        return 0;
    }
    return iRoads.Count();
}

int32_t CMapBrowseGadget::IsSameLocationForRegion(const TLocation& aA, const TLocation& aB, int32_t aCompareName) {
    // Outside the China map every pair counts as the same, so PickMapIcon takes the first home or
    // favourite icon under the tap. On the China map the points must be identical, and with
    // aCompareName the names as well.
    if (!iEnvironment || !iEnvironment->IsChinaMap()) return 1;
    if (aA.iPoint != aB.iPoint) return 0;
    if (!aCompareName) return 1;
    Tbuf<256> a(aA.iName), b(aB.iName);
    return std::strcmp(a.PtrZ(), b.PtrZ()) == 0 ? 1 : 0;
}

// ---- the icons on the map ----------------------------------------------------------------------

int32_t CMapBrowseGadget::PickMapIcon(TLocation& aOut, const TPoint& aCanvasPoint, int32_t aFlags,
                                      int32_t aCompareName, int32_t aKindFromLocation) {
    // Tries the route's flags, then home, the favourites and the points of interest; the first
    // icon containing the point wins where several overlap. aOut is also an input: its origin can
    // set the kind, and its point and name are compared on the China map. It is overwritten only
    // on a hit, and the callers pass a copy of the selection.
    iPoiText.SetLength(0);
    if (!iEnvironment) return 0;
    const int32_t kind = aKindFromLocation ? aOut.iOrigin : 1;
    MMapOverlayPlaces* places = iEnvironment->OverlayPlaces();
    const TPoint screen = aCanvasPoint + CanvasOffset();
    // Here aOut is the icon's box, not the location. An icon 24 pixels wide at x = 100 covers 88
    // to 112 when centred, and 100 to 124 when its bottom left corner marks the place, as with the
    // departure and via flags. An icon without a sprite can't be hit.
    auto iconRect = [this](const TPoint& aWorld, const CSprite* aIcon, bool aBottomLeft, TRect& aOut) {
        if (!aIcon) return false;
        TPoint at;
        MapToScreen(aWorld, at);
        const int32_t w = aIcon->Width(), h = aIcon->Height();
        aOut = aBottomLeft ? TRect(at.x, at.y - h, at.x + w, at.y) : TRect(at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h);
        return true;
    };
    auto placeAt = [&](const TPoint& aWorld, const Tdes* aTitle) {
        TLocation found;
        Resolve(found, aWorld, kind, aFlags | 4, aTitle);
        // When Resolve finds nothing, the icon's own position is used, so a tap on an icon still
        // yields a place.
        if (found.iKind == ELocationEmpty) found.SetPosition(aWorld, kind, aTitle);
        if (aTitle && aTitle->Length() > 0) found.SetTitle(*aTitle);
        aOut = found;
        return 1;
    };
    TRect box;
    // 1. The route's flags.
    if (places && iEnvironment->HasRoute()) {
        TPoint departure, destination;
        bool hasDeparture = false, hasDestination = false;
        const TPoint* vias = nullptr;
        int32_t viaCount = 0, passed = 0;
        if (places->RouteMarkers(iViewOptions.iRouteMarkerMode, departure, hasDeparture, vias, viaCount, passed,
                                 destination, hasDestination)) {
            const CSprite* flag = GetImage(CNostraveMapRenderDelegate::KFlagGroup, CNostraveMapRenderDelegate::KDestinationSprite);
            if (hasDestination && iconRect(destination, flag, false, box) && box.Contains(screen)) {
                const CRoute* route = iEnvironment->GetRoute();
                (void)route;
                return placeAt(destination, nullptr);
            }
            flag = GetImage(CNostraveMapRenderDelegate::KFlagGroup, CNostraveMapRenderDelegate::KDepartureSprite);
            if (hasDeparture && iconRect(departure, flag, true, box) && box.Contains(screen))
                return placeAt(departure, nullptr);
            flag = GetImage(CNostraveMapRenderDelegate::KFlagGroup, CNostraveMapRenderDelegate::KViaSprite);
            for (int32_t i = 0; vias && i < viaCount; ++i)
                if (iconRect(vias[i], flag, true, box) && box.Contains(screen)) return placeAt(vias[i], nullptr);
        }
    }
    // 2. Home and the favourites.
    if (places && iViewOptions.iShowFavourites) {
        TPoint home;
        const CSprite* icon = GetImage(CNostraveMapRenderDelegate::KFlagGroup, CNostraveMapRenderDelegate::KHomeSprite);
        if (places->Home(home) && iconRect(home, icon, false, box) && box.Contains(screen)) {
            TLocation candidate;
            candidate.SetPosition(home, 3, nullptr);
            // On the China map a tapped home icon that is not at the location passed in does not
            // end the search; the favourites and points of interest are still tried.
            if (IsSameLocationForRegion(aOut, candidate, aCompareName)) return placeAt(home, nullptr);
        }
        icon = GetImage(CNostraveMapRenderDelegate::KFlagGroup, CNostraveMapRenderDelegate::KFavouriteSprite);
        for (int32_t i = 0; i < places->FavouriteCount(); ++i) {
            const TPoint favourite = places->Favourite(i);
            if (!iconRect(favourite, icon, false, box) || !box.Contains(screen)) continue;
            TLocation candidate;
            candidate.SetPosition(favourite, 3, nullptr);
            if (IsSameLocationForRegion(aOut, candidate, aCompareName)) return placeAt(favourite, nullptr);
        }
    }
    // 3. The points of interest drawn in the last pass.
    if (iViewOptions.iShowPois && iHaveImage) {
        CRenderPoiCallback& pois = iRenderDelegate.PoiCallback();
        // The test runs against the entries of the last drawn pass, hence the need for an image,
        // and it takes canvas pixels, unlike the icon boxes above, which are in screen pixels.
        const int32_t hit = pois.HitTest(aCanvasPoint, false, false, iParams->iPoiName);
        if (hit >= 0) {
            const TPoiRecord& record = pois.Entry(hit);
            Tbuf<256> name(record.iName);
            name.TrimRight();
            iPoiText = name;
            // The text behind '>' is handed out as the phone only if the caller supplied a buffer
            // for it; without a '>' that buffer is left alone.
            if (iParams->iPoiPhone) {
                const int32_t cut = name.Locate('>');
                if (cut >= 0) {
                    Tptr phone;
                    name.Mid(phone, cut + 1);
                    *iParams->iPoiPhone = phone;
                }
            }
            CPoiCategories* categories = iEnvironment->GetPoiCategories();
            const int32_t id = categories ? categories->GetId(record.iCategory) : -1;
            const TParamsMapBrowseGadget& r = *iParams;
            TLocation found;
            // A road-snapping pick other than a point of interest pick wants the road beside the
            // icon, so the place is resolved like an ordinary tap. Otherwise the result is marked
            // as a point of interest with origin 6 and its category id in iPacked, or -1 when
            // there are no categories.
            if (r.iPickMode && r.iPurpose != EPickPoi && r.iSnapToRoad) {
                Resolve(found, record.iWorld, kind, 1, &name);
            } else {
                iEnvironment->ResolveLocation(found, record.iWorld, 6, aFlags | 4 | 8, &name, id, 0);
                found.iOrigin = 6;
                found.iPacked = id;
                found.SetTitle(name);
            }
            iParams->iPoiId = record.iValue;
            aOut = found;
            return 1;
        }
    }
    return 0;
}

// ---- the traffic incidents on the map ---------------------------------------------------------

int32_t CMapBrowseGadget::HitTrafficIncident(const TPoint& aCanvasPoint) {
    // Returns 1 when the tap means a traffic incident, and 0 at once if traffic is not shown or
    // not being received. A matching icon leaves its id and anchor in iTappedIncident and
    // iTappedIncidentPoint, which SelectAtPoint uses to place the cursor.
    CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
    if (!iViewOptions.iShowTraffic || !traffic || !traffic->IsReceiving()) return 0;
    const int32_t n = traffic->IncidentCount();
    // Phones have no room to aim: any incident is the one meant.
    if (n > 0 && CurrentModelId() >= 3000 && CurrentModelId() <= 3999) return 1;
    const int32_t scale = LevelScale();
    for (int32_t i = 0; i < n; ++i) {
        const CTrafficIncident* incident = traffic->IncidentAt(i);
        if (!incident) continue;
        const int32_t icon = traffic->IncidentIcon(*incident);
        const CSprite* image = GetImage(KTrafficIconSet, icon);
        // An incident whose sprite is missing still gets a square of the default size, so it can
        // be tapped.
        const TPoint size = image ? image->Size() : TPoint(CTrafficAnimationManager::KIconSquare,
                                                           CTrafficAnimationManager::KIconSquare);
        TPoint at;
        iViewport.WorldToScreen(incident->iAnchor, at);
        const TRect box(at.x - size.x / 2, at.y - size.y / 2, at.x - size.x / 2 + size.x, at.y - size.y / 2 + size.y);
        // Incidents hidden at the present scale are passed over, so an icon that is not drawn
        // can't catch the tap.
        if (!box.Contains(aCanvasPoint) || !IsIncidentShownAtScale(icon, scale, 0)) continue;
        iTappedIncident = int32_t(incident->ExportedId());
        iTappedIncidentPoint = incident->iAnchor;
        return 1;
    }
    return 0;
}

// ---- a tap ----------------------------------------------------------------------------------------

void CMapBrowseGadget::SelectAtPoint(const TPoint& aScreen) {
    // The stages below run in order and a stage that handles the tap returns, so their order is
    // their priority: pick mode's own taps, the title box, incidents, icons, and last the place
    // under the tap. Taps outside the canvas are dropped.
    if (!iCanvas || !TRect(0, 0, iCanvas->Width(), iCanvas->Height()).Contains(aScreen)) return;
    CData* map = Map();
    if (!map) return;
    TParamsMapBrowseGadget& r = *iParams;
    TLocation& s = Selection();
    const TPoint canvasPoint = aScreen - CanvasOffset();
    TPoint w;
    ScreenToMap(aScreen, w);
    const int32_t p = r.iPurpose;
    auto overlayPassAndCursor = [&]() {
        StartDrawing(2);
        SetCursor(aScreen, w);
    };
    auto hitLine = [&](TRoadID& aRoad) {
        int32_t id = -1;
        if (iHitMap && iHaveImage) iHitMap->Lookup(id, canvasPoint.x, canvasPoint.y, 1);
        aRoad = TRoadID(id);
        return id != -1;
    };
    // Tells whether the tap hit the line of a location. The ids are compared first, then the end
    // nodes both ways round, because the same road can be met in the opposite direction: a line
    // from node 5 to 9 matches a road from 9 to 5. Node hits never match.
    auto sameLine = [&](const TLocation& aLocation) {
        TRoadID road;
        if (!aLocation.IsOnLine() || !hitLine(road) || (road & KNodeBit) == KNodeBit) return false;
        TRoadID own = KNoRoad;
        map->MakeRoadIdFromLine(&own, aLocation.iLine);
        if (own == road) return true;
        const int32_t to = map->GetRoadEndNode(&road);
        const TLineRec& line = aLocation.iLine;
        const int32_t from = RoadIdNode(road);
        return (from == line.iFrom && to == line.iTo) || (from == line.iTo && to == line.iFrom);
    };
    // 2. Pick mode's own taps.
    if (r.iPickMode) {
        if ((p == EPickPoint || p == EPickPointOnRoad) && sameLine(iViewOptions.iLocation)) {
            iSelectionTimer.Stop();
            ClearHighlight();
            StartDrawing(2);
            SetCursor(aScreen, w);
            iSegmentChosen = 0;
            return;
        }
        // Street and speed road picks end here whether or not a road was hit. A miss leaves the
        // collected roads as they are, and iSegmentChosen follows from whether the list has
        // entries.
        if (p == EPickStreet || p == EPickSpeedRoad) {
            TLocation tapped;
            const int32_t id = PickRoadAt(tapped, aScreen, w, 1, 17);
            if (id != -1 && tapped.IsOnLine()) {
                TLineRec line = tapped.iLine;
                // A named road starts a new street; so does a change between
                // named and unnamed roads.
                if (r.iSubPurpose != 2) {
                    const bool tappedNamed = tapped.iName.Length() > 0;
                    bool firstNamed = false;
                    TLineRec first;
                    // The first collected road stands for the whole list when named and unnamed
                    // roads are told apart. The line's buffers are released only after its name id
                    // has been read.
                    if (iRoads.Count() > 0 && map->ReadLineByRef(&iRoads[0], &first, ELineReadPlain) >= 0) {
                        firstNamed = map->GetLineNameId(first) >= 0;
                        map->ReleaseLineBuffers(first);
                    }
                    if (tappedNamed || (iRoads.Count() > 0 && tappedNamed != firstNamed)) {
                        iRoads.Reset();
                        iRoadEnds.Reset();
                    }
                }
                int32_t highlight = 0;
                if (iRoads.Count() > 0) {
                    int32_t change = 0;
                    // Reached for an unnamed road that continues an unnamed selection, or for any
                    // road when iSubPurpose is 2, since a named road has emptied the list above
                    // otherwise. Tapping can also take a road out again; once the list is empty
                    // the highlight goes with it.
                    const int32_t joined = map->ToggleSelectedRoad(iRoads, iRoadEnds, line, &change, nullptr, 0);
                    if (joined == -2) FlashTextById(3466, 1501);  // StrStreetNotConnectedMsg
                    if (change < 0) highlight = 1028;
                    if (iRoads.Count() == 0) {
                        iRoadEnds.Reset();
                        iSelectionTimer.Stop();
                        ClearHighlight();
                    }
                } else if (r.iSubPurpose == 2) {
                    // With iSubPurpose 2 the selection starts with the single tapped road instead
                    // of the whole street. If its id, the append or the end nodes fail, both lists
                    // are emptied together.
                    TRoadID road = KNoRoad;
                    map->MakeRoadIdFromLine(&road, line);
                    if (road == KNoRoad || iRoads.Append(road) != 0 || map->GetRoadListEndNodes(iRoads, iRoadEnds) == 0) {
                        iRoads.Reset();
                        iRoadEnds.Reset();
                    }
                } else if (!CollectSelectedStreet(tapped)) {
                    iRoads.Reset();
                    iRoadEnds.Reset();
                }
                if (iRoads.Count() > 0) {
                    s = tapped;
                    iSelectionTimer.Start();
                    iSkipStreetCollect = 1;
                    HighlightSelection(s, highlight);
                }
            }
            iSegmentChosen = iRoads.Count() > 0 ? 1 : 0;
            overlayPassAndCursor();
            return;
        }
    }
    // 3. A tap in the highlighted location's title box.
    CMapRenderer* renderer = Renderer();
    const bool boxPurpose = !(r.iPickMode && (p == EPickStreet || p == EPickNewPoi || p == EPickMovePoi ||
                                              p == EPickSpeedRoad || (p == EPickTurnStreet && r.iSegmentMode == 2)));
    // The title box belongs to the last finished pass and is in canvas pixels, so it is only
    // consulted when the renderer holds such a pass and a location is highlighted.
    if (boxPurpose && renderer && RendererHoldsFinishedPass() && iViewOptions.iLocation.iKind != ELocationEmpty) {
        const TRect box = renderer->LocationTitleBox();
        if (!box.IsEmpty() && box.Contains(canvasPoint)) {
            // In this crossing step a tap on the title settles the pick on the node nearest to the
            // selection, searched within 500. In the other cases a tap on the title removes the
            // highlight.
            if (r.iPickMode && p == EPickCrossing && r.iSubPurpose == 2 && s.iKind != ELocationEmpty) {
                s.iTitle.SetLength(0);
                TNodeRec node;
                if (map->FindNearestNode(s.iPoint, &node, 500)) s.SetPosition(TPoint(node.iX, node.iY), 1, nullptr);
                iSkipStreetCollect = 1;
                HighlightSelection(s, 1);
            } else {
                iSelectionTimer.Stop();
                ClearHighlight();
            }
            StartDrawing(2);
            SetCursor(box.Center() + CanvasOffset(), w);
            iSegmentChosen = 0;
            return;
        }
    }
    // 4. Browsing (and picking a point of interest): the icons.
    if (!r.iPickMode || p == EPickPoi) {
        // A second tap on the highlighted road takes the selection away.
        if (!r.iPickMode && iSelectionTimer.IsRunning() && sameLine(iViewOptions.iLocation)) {
            iSelectionTimer.Stop();
            ClearHighlight();
            overlayPassAndCursor();
            return;
        }
        // An incident's icon opens its traffic information.
        if (!r.iPickMode && iViewOptions.iShowTraffic && LevelScale() < KTrafficTapScale &&
            HitTrafficIncident(canvasPoint)) {
            TPoint at;
            MapToScreen(iTappedIncidentPoint, at);
            SetCursor(at, iTappedIncidentPoint);
            AbortDrawing();
            OpenChild(KChildTrafficInfo);
            return;
        }
        // PickMapIcon gets a copy, so a miss leaves the selection unchanged for the stages that
        // follow.
        TLocation icon = s;
        if (PickMapIcon(icon, canvasPoint, 8, 0, 0)) {
            s = icon;
            if (s.iTitle.Length() > 0) {
                Tbuf<256> label;
                PoiLabel(s.iTitle, label);
                s.SetTitle(label);
            } else {
                s.SetTitle(Tptr(GetText(KUnnamedPoi)));
            }
            iInfoText = s.iTitle;
            TPoint at;
            MapToScreen(s.iPoint, at);
            SetCursor(at, s.iPoint);
            iSelectionTimer.Start();
            HighlightSelection(s, 0);
            StartDrawing(2);
            return;
        }
    }
    // 6. A place at the tap.
    if (r.iPickMode && !(p == EPickCrossing && r.iSubPurpose == 2)) r.iTapPoint = w;
    TRect shown;
    iViewport.ScreenRectToMapRect(shown, iViewport.ScreenRect());
    int32_t found = -1;
    TLocation result;
    // This test comes before those for the pick purposes: with no detail shown and a level scale
    // above KCityScale, a tap means a city, and only one inside the visible map is considered.
    if (iViewOptions.iFirstDetail < 0 && LevelScale() > KCityScale) {
        SelectNearestCity(w, &shown);
        found = s.iKind != ELocationEmpty ? 1 : -1;
        result = s;
    } else if (r.iPickMode && p == EPickCity) {
        SelectNearestCity(w, nullptr);
        found = s.iKind != ELocationEmpty ? 1 : -1;
        result = s;
    } else if (r.iPickMode && p == EPickPlace) {
        TNodeRec node;
        // The search radius is the height of the visible map measured through the tap, so it grows
        // as the map is zoomed out.
        const int32_t radius = MapDistance(TPoint(w.x, shown.top), TPoint(w.x, shown.bottom));
        if (map->FindNearestNode(w, &node, radius)) {
            Resolve(result, TPoint(node.iX, node.iY), 1, 0);
            found = result.iKind != ELocationEmpty ? 1 : -1;
        }
    } else if (r.iPickMode && (p == EPickCrossing || p == EPickCrossingMark || p == EPickCrossingMarks)) {
        found = PickCrossing(w, result) ? 1 : -1;
        // For iSubPurpose 2 a failed PickCrossing leaves the selection in place, and this branch
        // relies on that to find its nearest node. For other values the failure has already reset
        // the selection.
        if (found < 0 && r.iSubPurpose == 2) {
            // The pick ends at the selection's nearest node.
            TNodeRec node;
            if (s.iKind != ELocationEmpty && map->FindNearestNode(s.iPoint, &node, 500)) {
                s.SetPosition(TPoint(node.iX, node.iY), 1, nullptr);
                iSkipStreetCollect = 1;
                HighlightSelection(s, 1);
            }
            iSegmentChosen = 0;
            StartDrawing(2);
            iCursor = aScreen;
            return;
        }
    } else {
        found = PickRoadAt(result, aScreen, w, 1, r.iPickMode && r.iSnapToRoad ? 1 : 0);
    }
    // A new or moved point of interest need not lie on a road, so when no road was found the bare
    // position is resolved with the chosen category.
    if (found == -1 && r.iPickMode && (p == EPickNewPoi || p == EPickMovePoi)) {
        TLocation poi;
        if (iEnvironment && iEnvironment->ResolveLocation(poi, w, 6, 12, nullptr, r.iPoiCategory, 0)) {
            result = poi;
            found = 1;
        }
    }
    if (found != -1) {
        s = result;
        iSegmentChosen = 1;
        if (r.iPickMode) {
            if (p == EPickNewPoi || p == EPickMovePoi) {
                s.iOrigin = 6;
                s.iPacked = r.iPoiCategory;
                if (p == EPickNewPoi && !s.HasNode()) r.iResult.iTitle.SetLength(0);
            }
            if (p == EPickMovePoi) s.SetTitle(r.iResult.iTitle);
            if (p == EPickTurnStreet && r.iSegmentMode == 1 && r.iCentre != TPoint()) {
                const int32_t metric = GetSettings() ? GetSettings()->GetMetricUnits() : 1;
                const int32_t distance = MapDistance(s.iPoint, r.iCentre);
                // The limit is 1000 with metric units and 1600 without, and metric is assumed when
                // there are no settings. A distance of 1200 therefore warns only in metric. The
                // message does not undo the selection. An iCentre equal to TPoint() counts as not
                // set and skips the check.
                if (distance > (metric ? 1000 : 1600)) {
                    Tbuf<64> text;
                    FormatDistance(text, distance, 0, nullptr);
                    Tbuf<256> message;
                    FillText(Tptr(GetText(3590)), text, message);  // StrMapErrorMsgWarnLongStreet
                    ShowFlashMessage(message.PtrZ(), 1500);
                }
            }
            if (p == EPickTurnStreet && r.iSegmentMode == 2) {
                // The list is rebuilt from the saved roads before the tapped one is added, so a
                // second tap replaces the road of the first instead of piling up behind it.
                iRoads.Assign(iSavedRoads);
                iRoadEnds.Reset();
                for (int32_t i = 0; i < iSavedRoadEnds.Count(); ++i) iRoadEnds.Append(iSavedRoadEnds[i]);
                TRoadID road = KNoRoad;
                if (s.IsOnLine()) map->MakeRoadIdFromLine(&road, s.iLine);
                if (road != KNoRoad) iRoads.Append(road);
            }
            if (p == EPickPoint || p == EPickPointOnRoad) SnapSelectionToRoadShape();
        }
        iSelectionTimer.Start();
        HighlightSelection(s, 1);
    } else {
        iSelectionTimer.Stop();
        ClearHighlight();
    }
    overlayPassAndCursor();
}

// Returns 1 with the crossing in aOut and iSegmentChosen set, or 0. With iSubPurpose 2 it picks
// one of the saved roads near the tap; otherwise it looks for the nearest crossing and collects
// its roads.
int32_t CMapBrowseGadget::PickCrossing(const TPoint& aWorld, TLocation& aOut) {
    CData* map = Map();
    TParamsMapBrowseGadget& r = *iParams;
    if (!map) return 0;
    // Drops the selection and both road lists and returns 0, so a caller can write "return
    // fail(...)". A negative text id fails without a message.
    auto fail = [&](int32_t aText, int32_t aDuration) {
        iSegmentChosen = 0;
        Selection().Reset();
        iRoads.Reset();
        iRoadEnds.Reset();
        if (aText >= 0) FlashTextById(aText, aDuration);
        return 0;
    };
    if (r.iSubPurpose == 2) {
        TLocation towards;
        int16_t heading = 0;
        const int32_t result = map->PickNearestLineOfSet(aWorld, 70, iSavedRoads, towards, &heading, 1);
        // Results from 0 to 70 are accepted, 70 being the limit passed to the search. The code -27
        // has a message of its own.
        if (result < 0 || result > 70) {
            FlashTextById(result == -27 ? 3442 : 3456, 2001);
            return 0;
        }
        // The heading goes through uint16_t so that the stored value is never negative: -90 is
        // kept as 65446. iCrossingValue is reset to -1, which therefore can't be mistaken for a
        // heading.
        r.iCrossingValue = int32_t(uint16_t(heading));
        aOut = towards;
        if (iSavedRoads.Count() > 0) {
            iRoads.Reset();
            iRoads.Append(iSavedRoads[0]);
        }
        ClearFlashMessage();
        aOut.SetTitle(aOut.iName);
        iSegmentChosen = 1;
        return 1;
    }
    iRoads.Reset();
    iRoadEnds.Reset();
    iRoundaboutState = 0;
    TLocation crossing;
    CRoadNodes lines;
    const int32_t found = map->PickNearestCrossing(aWorld, crossing, lines, r.iSubPurpose == 20 ? 1 : 0);
    // Zero is the success value of this search, not a miss.
    if (found == 0) {
        iRoads.Assign(lines);
        map->GetRoadListEndNodes(iRoads, iRoadEnds);
        aOut = crossing;
        iSegmentChosen = 1;
        return 1;
    }
    // Bits 4 to 7 of iClass hold the kind of road, and 3 is a roundabout: 0x35 >> 4 is 3. This
    // must be read before fail() is called, as that resets the selection.
    const bool roundabout = Selection().IsOnLine() && ((Selection().iLine.iClass >> 4) & 15) == 3;
    if (r.iSubPurpose == 10 || r.iSubPurpose == 20) {
        // A roundabout is not an error for iSubPurpose 20: it is reported through iRoundaboutState
        // without a message, though the return value is still 0.
        if (r.iSubPurpose == 20 && roundabout) {
            iRoundaboutState = 2;
            return fail(-1, 0);
        }
        return fail(r.iSubPurpose == 10 ? 3506 : 3507, 2000);
    }
    if (found == -1 && roundabout) return fail(3444, 2000);  // StrIsRoundaboutNotCrossing
    return fail(3457, 2000);                                   // StrNoCrossingSelected
}

// ---- the map menu at a point --------------------------------------------------------------------

void CMapBrowseGadget::OpenMapMenuAt(const TPoint& aScreen) {
    // Fills the menu's name and phone from an icon, the highlighted location or a newly resolved
    // place, in that order, and opens the menu. Both texts are cleared first, so nothing remains
    // from the previous opening.
    TParamsMapMenuGadget& m = iMapMenuParams;
    m.iName.SetLength(0);
    m.iPhone.SetLength(0);
    TLocation& s = Selection();
    const TPoint canvasPoint = aScreen - CanvasOffset();
    TPoint w;
    ScreenToMap(aScreen, w);
    TLocation icon = s;
    const int32_t china = iEnvironment && iEnvironment->IsChinaMap() ? 1 : 0;
    // The China flag is passed as aCompareName, so names are compared just there, and the last
    // argument makes the kind follow the selection's origin.
    if (PickMapIcon(icon, canvasPoint, 0, china, 1)) {
        s = icon;
        if (s.iTitle.Length() > 0) {
            const int32_t cut = s.iTitle.Locate('>');
            Tptr name;
            // Name and phone are cut from the raw title before SetTitle replaces it below.
            // "Cafe>555" gives the name "Cafe", the phone "555" and the label "Cafe (555)". The
            // phone is clipped to the capacity of its buffer.
            s.iTitle.Left(name, cut >= 0 ? cut : s.iTitle.Length());
            m.iName = name;
            if (cut >= 0) {
                Tptr phone;
                s.iTitle.Mid(phone, cut + 1);
                m.iPhone.Copy(phone, std::min(phone.ByteLength(), m.iPhone.Capacity()));
            }
            Tbuf<256> label;
            PoiLabel(s.iTitle, label);
            iInfoText = label;
            s.SetTitle(label);
        } else {
            s.SetTitle(Tptr(GetText(KUnnamedPoi)));
        }
    } else {
        const TLocation& previous = iViewOptions.iLocation;
        TPoint at;
        MapToScreen(previous.iPoint, at);
        // The highlighted location is used again only while its timer runs, its kind is one of
        // those listed, it lies within 30 of the cursor, and it is at most 2 pixels from the tap
        // on each axis. This keeps the place the user sees highlighted instead of resolving a
        // slightly different one.
        const bool again = iSelectionTimer.IsRunning() && previous.iKind != ELocationEmpty &&
                           ((previous.iKind >= 1 && previous.iKind <= 4) || previous.iKind == 8) &&
                           MapDistance(previous.iPoint, iCursorWorld) <= 30 && std::abs(at.x - aScreen.x) <= 2 &&
                           std::abs(at.y - aScreen.y) <= 2;
        if (again) {
            s = previous;
            // A location without a city is completed by a reverse lookup before its title is given
            // to the menu.
            if (s.iCityId < 0) {
                if (CNameFinder* finder = iEnvironment ? iEnvironment->GetNameFinder() : nullptr)
                    finder->ReverseGeocode(s, 500);
            }
            m.iName = s.iTitle;
        } else {
            TLocation found;
            if (Resolve(found, w, 1, 12)) {
                BuildInfoText(found);
                s = found;
            } else {
                // With neither a place at the tap nor an earlier selection the menu does not open.
                // If one of them exists it is used, under the coordinates title.
                if (found.iKind == ELocationEmpty && s.iKind == ELocationEmpty) return;
                if (found.iKind != ELocationEmpty) s = found;
                s.SetTitle(Tptr(GetText(KCoordinates)));
            }
            m.iName = s.iTitle;
        }
    }
    OpenChild(KChildMapMenu);
}
