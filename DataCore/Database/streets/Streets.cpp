// Streets of the open map: a whole street collected from one of its lines
// (with the two-slot cache that address entry leans on), the crossings of a
// street with their names, crossing locations named "street - crossing
// street" and the nodes that stand for them, and the road-property tests of
// locations (open road, toll, unpaved, car-pool lanes).
#include "DataCore/Database/streets/Streets.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/TextCompare.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"

namespace {

constexpr int32_t KCorrectedNameIds = 0x3FFFFFFF;  // name ids above this come from map corrections
constexpr int32_t KCityCentreLink = 12;            // class byte of a link to a city centre
constexpr int32_t KCrossingRadius = 200;           // metres around a crossing location

const Tptr KDash(" - ");

// Only consults the debug setting. The result is dropped and the caller carries on with the
// unexpected kind.
void ReportLocationKind() { IsDebugSettingSet("IgnoreAsserts", "Location"); }

// References are compared whole, node and line index together, so a line listed from its other end
// is not found. Callers that accept either direction test both references.
bool HoldsRoad(const CRoadNodes& aRoads, TRoadID aRef) {
    for (int32_t i = 0; i < aRoads.Count(); ++i)
        if (aRoads[i] == aRef) return true;
    return false;
}

bool HoldsNode(const CSimpleArray<TNodeRec>& aNodes, int32_t aId) {
    for (int32_t i = 0; i < aNodes.Count(); ++i)
        if (aNodes[i].iId == aId) return true;
    return false;
}

// The first test wins: a reference with both bits set gives 1.
int32_t CrossingKind(uint32_t aRef) {
    if (aRef & KCrossingAllClosed) return 1;
    if (aRef & KCrossingStreetClosed) return 2;
    return 0;
}

// Orders by name id, then road number id. The unsigned comparison puts -1 (0xFFFFFFFF) after the
// other ids. The binary search in AddLineNamesToCrossings relies on the list being kept in exactly
// this order.
int32_t CompareCrossingKeys(const TCrossingID& aA, int32_t aName, int32_t aRoad) {
    if (uint32_t(aA.iNameId) != uint32_t(aName)) return uint32_t(aA.iNameId) < uint32_t(aName) ? -1 : 1;
    if (uint32_t(aA.iRoadNumberId) != uint32_t(aRoad)) return uint32_t(aA.iRoadNumberId) < uint32_t(aRoad) ? -1 : 1;
    return 0;
}

} // namespace

// "Main Street - Oak" gives "Main Street". A name without the dash, or one that begins with it, is
// copied whole, so a non-empty name never becomes empty here.
void StreetPartOfName(const Tdes& aName, Tdes& aOut) {
    const int32_t cut = aName.FindCodePoints(KDash);
    aOut = aName;
    if (cut > 0) aOut.SetLength(cut);
}

// The list owns its heap texts, so they are freed while the entries can still be reached. Reset
// alone would lose the pointers.
void CCrossings::Clear() {
    for (int32_t i = 0; i < Count(); ++i) DeleteHeapDes(At(i).iText);
    Reset();
}

// Created on first use and kept until ReleaseStreetCache. Callers take null to mean that there was
// no memory.
CStreetCache* CData::StreetCache() {
    if (!iStreets) iStreets = new CStreetCache;
    return iStreets;
}

// Clearing the pointer lets the next StreetCache call build a fresh cache instead of using the
// deleted one.
void CData::ReleaseStreetCache() {
    delete iStreets;
    iStreets = nullptr;
}

// CollectStreet and GetStreetCrossings raise the count when a walk begins, whether or not it
// succeeds. It reads 0 while there is no cache.
int32_t CData::StreetWalkCount() const { return iStreets ? iStreets->iWalks : 0; }

// The street-name id by which a line's street is followed: a name group is
// resolved to the member called aName, a corrected id to the line's current
// one.
int32_t CData::StreetNameIdForName(TLineRec& aLine, const Tdes* aName, int32_t* aRegion) {
    int32_t nameId = GetLineNameId(aLine);
    // Set at once, so the caller gets a defined region even on the early return below.
    if (aRegion) *aRegion = 0;
    // Without a name to compare, a name group's id is returned as it is, not resolved to a member.
    if (!aName || aName->Length() == 0) return nameId;
    TNodeRec from;
    // The region is that of the line's from node, or 0 when that node cannot be read.
    const int32_t region = ReadNode(aLine.iFrom, &from) ? GetRegionOfPoint(TPoint(from.iX, from.iY)) : 0;
    if (aRegion) *aRegion = region;
    Tbuf<256> part;
    StreetPartOfName(*aName, part);
    part.SetLength(SignificantNameLength(region == 1 ? 5 : 1, part, -1, this, nullptr));
    // This comes after the region is worked out, so a caller still receives the region for an
    // unnamed line.
    if (nameId == -1) return nameId;
    // Without the correction index a corrected id stands for the line's
    // current name; with it, the street is the lines the correction named.
    if (nameId > KCorrectedNameIds) return iPatchIndex ? nameId : GetCurrentLineNameId(aLine);
    if (IsNameGroup(nameId)) return FindNameGroupMember(nameId, part, region);
    return nameId;
}

// Answers from the cache when the slot holds the same street under the same flags, else walks the
// street and refills the slot. Roads are appended to aRoads, and both outputs may be null.
int32_t CData::CollectStreet(TLineRec& aLine, const Tdes* aName, CRoadNodes* aRoads, TRect* aBounds, int32_t aFlags) {
    CStreetCache* cache = StreetCache();
    if (!cache) return KErrNoMemory;
    const int32_t nameId = StreetNameIdForName(aLine, aName, nullptr);
    // The lowest flag bit, KWalkMatchNames, picks the slot, so walks with and without text
    // comparison do not push each other out. Flags 6 use slot 0 and flags 5 use slot 1.
    TStreetSlot& slot = cache->iSlots[aFlags & 1];
    if (slot.iFilled) {
        // The whole flag word must agree, because several values share a slot: 4 and 6 both fall
        // in slot 0. The name id alone is not enough either, since separate unnamed roads all have
        // -1.
        bool keep = slot.iFlags == aFlags && slot.iNameId == nameId;
        // The same two ends in either order count as the same line.
        const bool sameLine = (slot.iLine.iFrom == aLine.iFrom && slot.iLine.iTo == aLine.iTo) ||
                              (slot.iLine.iFrom == aLine.iTo && slot.iLine.iTo == aLine.iFrom);
        if (keep && !sameLine) {
            // Another line of the same street: its reference is among the roads.
            const TRoadID forward = MakeLineRef(aLine.iFrom, aLine.iTo);
            // The walk may have listed the line from either end, so both references are looked up.
            const TRoadID back = MakeLineRef(aLine.iTo, aLine.iFrom);
            keep = (forward != KNoRoad && HoldsRoad(slot.iRoads, forward)) ||
                   (back != KNoRoad && HoldsRoad(slot.iRoads, back));
        }
        // From here until the refill is complete the slot counts as empty, so a walk that fails
        // part way is never served to a later call.
        if (!keep) slot.iFilled = false;
    }
    if (!slot.iFilled) {
        slot.iRoads.Reset();
        CRoadFinder finder;
        // The finder writes straight into the slot's own list and bounds, which must therefore
        // outlive the walk.
        int32_t result = finder.Init(this, &slot.iBounds, &slot.iRoads);
        if (result != 0) return result;
        ++cache->iWalks;
        // A line without a name is followed from both of its ends, a named one from its from node
        // by name id.
        result = nameId == -1 ? finder.CollectFromLine(aLine.iFrom, aLine.iTo, aFlags)
                              : finder.CollectByName(aLine.iFrom, nameId, aFlags);
        if (result != 0) {
            slot.iRoads.Reset();
            return result;
        }
        // The line's own reference leads the list.
        const TRoadID forward = MakeLineRef(aLine.iFrom, aLine.iTo);
        const TRoadID back = MakeLineRef(aLine.iTo, aLine.iFrom);
        int32_t at = -1;
        for (int32_t i = 0; i < slot.iRoads.Count() && at < 0; ++i)
            if (slot.iRoads[i] == forward || slot.iRoads[i] == back) at = i;
        // At index 0 nothing needs moving. Taking the reference out before putting it in front
        // keeps it in the list once.
        if (at > 0) {
            const TRoadID own = slot.iRoads[at];
            slot.iRoads.DeleteRange(at, 1);
            slot.iRoads.InsertAt(0, own);
        } else if (at < 0 && forward != KNoRoad && slot.iRoads.InsertAt(0, forward) != 0) {
            slot.iRoads.Reset();
            return KErrNoMemory;
        }
        // The slot outlives the caller's line, so it must not keep that line's buffer pointers.
        slot.iLine = WithoutBuffers(aLine);
        slot.iNameId = nameId;
        slot.iFlags = aFlags;
        // Set last, once the roads, bounds and keys all belong to the same walk.
        slot.iFilled = true;
    }
    if (aRoads && aRoads->AppendArray(slot.iRoads.Items(), slot.iRoads.Count()) != 0) return KErrNoMemory;
    if (aBounds) *aBounds = slot.iBounds;
    return 0;
}

// ---- crossings ------------------------------------------------------------------

int32_t CData::AddLineNamesToCrossings(TLineRec& aLine, CSimpleArray<TCrossingID>& aList, const TPoint& aPoint,
                                       uint32_t aFlags) {
    const int32_t nameId = GetLineNameId(aLine);
    const int32_t road = aLine.iRoadNumberId;
    // A line with neither a name nor a road number adds nothing. One with only a number goes on
    // and is entered under name id -1.
    if (nameId == -1 && road == -1) return 0;
    TNameID names[KMaxGroupMembers];
    int32_t count = 1;
    // A single name is put in the array too, so the loop below serves both a plain name and the
    // members of a group.
    names[0].iName = nameId;
    if (nameId != -1 && IsNameGroup(nameId)) {
        // The minimum keeps the loop inside the array if more members are reported than fit. A
        // negative error passes through it unchanged and is caught next.
        count = std::min(ListNameGroup(nameId, names, KMaxGroupMembers), KMaxGroupMembers);
        if (count < 0) return KErrGeneral;
    }
    // The low 28 bits carry the node number, which leaves the top bits of the reference for the
    // state flags.
    const uint32_t from = uint32_t(aLine.iFrom) & 0x0FFFFFFFu;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t id = names[k].iName;
        // Finds the first entry whose key is not below the new one. With name ids 3 and 7 in the
        // list and 5 coming in, mid 1 gives high 1, then mid 0 gives low 1, so 5 goes between
        // them.
        int32_t low = 0, high = aList.Count();
        while (low < high) {
            const int32_t mid = (low + high) / 2;
            if (CompareCrossingKeys(aList[mid], id, road) < 0) low = mid + 1;
            else high = mid;
        }
        // Inserting at the found place keeps the list sorted and each pair of name and road number
        // single.
        if (low >= aList.Count() || CompareCrossingKeys(aList[low], id, road) != 0) {
            if (aList.InsertAt(low, TCrossingID{aFlags | from, id, road}) != 0) return KErrNoMemory;
            continue;
        }
        TCrossingID& entry = aList[low];
        if (IsEuropeMap()) {
            if ((aFlags & 0x20000000u) && (entry.iRef & 0xE0000000u)) entry.iRef = from;
            else if (!(aFlags & 0x40000000u) && (entry.iRef & 0xC0000000u)) entry.iRef = from | 0x20000000u;
            else if (!(aFlags & 0x80000000u) && (entry.iRef & 0x80000000u)) entry.iRef = from | 0x60000000u;
        } else {
            TNodeRec mine, theirs;
            // Outside Europe the reference nearer to aPoint stands for the pair. On equal
            // distance, or when either node cannot be read, the earlier entry stays.
            if (ReadNode(int32_t(from), &mine) && ReadNode(int32_t(entry.iRef & 0x0FFFFFFFu), &theirs) &&
                MapDistance(TPoint(mine.iX, mine.iY), aPoint) < MapDistance(TPoint(theirs.iX, theirs.iY), aPoint))
                entry.iRef = aFlags | from;
        }
    }
    return 0;
}

// Fills aOut with a header and then the crossings in order of folded text, and returns the number
// of entries including the header. A street without crossings therefore gives 1. The walk also
// sets the location's bounds.
int32_t CData::GetStreetCrossings(TLocation& aLocation, CCrossings& aOut) {
    aOut.Clear();
    if (!((aLocation.iKind == ELocationStreet && aLocation.iLine.iFrom != -1) ||
          aLocation.iKind == ELocationOnRouteLine))
        ReportLocationKind();
    CStreetCache* cache = StreetCache();
    if (!cache) return KErrNoMemory;
    TLineRec line = aLocation.iLine;
    const int32_t nameId = StreetNameIdForName(line, &aLocation.iName, nullptr);

    CSimpleArray<TCrossingID> ids(16);
    // Slot 0 is the one CollectStreet picks for the flags stored below, as their lowest bit is
    // clear. A following CollectStreet for this line with those flags, as in GetCrossingNodes, can
    // then do without a walk.
    TStreetSlot& slot = cache->iSlots[0];
    // Marked empty before its contents are touched, so an early return leaves no half-filled slot
    // in use.
    slot.iFilled = false;
    slot.iRoads.Reset();
    CRoadFinder finder;
    if (finder.Init(this, &slot.iBounds, &slot.iRoads) != 0) return KErrNoMemory;
    ++cache->iWalks;
    const int32_t walked = finder.CollectCrossings(nameId, line.iFrom, ids);
    if (walked == KErrNoMemory) return KErrNoMemory;
    if (walked != 0) return KErrGeneral;
    aLocation.iBounds = slot.iBounds;
    slot.iLine = WithoutBuffers(line);
    slot.iNameId = nameId;
    slot.iFlags = KWalkConnectors | KWalkLineMode;
    slot.iFilled = true;

    Tbuf<256> headerText;
    GetCoreText(0, headerText);
    Tdes* header = headerText.Alloc();
    // Entry 0 is the header, with -1 for its node and name. The list owns the text only once
    // Append has succeeded, so until then it is freed here.
    if (!header || aOut.Append(TCrossing{-1, -1, 0, header}) != 0) {
        DeleteHeapDes(header);
        return KErrNoMemory;
    }
    for (int32_t i = 0; i < ids.Count(); ++i) {
        const TCrossingID& id = ids[i];
        Tbuf<512> text;
        // A crossing whose name or road number cannot be turned into text is left out, and the
        // rest of the list is still built.
        if (GetStreetName(id.iNameId, text, ENameStyleJoined, nullptr) != 0) continue;
        if (AppendRoadNumber(id.iRoadNumberId, text) != 0) continue;
        const int32_t kind = CrossingKind(id.iRef);
        // Entries 1 onward by folded text.
        int32_t low = 1, high = aOut.Count();
        while (low < high) {
            const int32_t mid = (low + high) / 2;
            if (CompareFolded(*aOut[mid].iText, text) < 0) low = mid + 1;
            else high = mid;
        }
        // Two ids can read the same, so a text is listed once and the rules below choose which id
        // represents it.
        if (low < aOut.Count() && CompareFolded(*aOut[low].iText, text) == 0) {
            const TCrossing& existing = aOut[low];
            const int32_t old = existing.iNameId;
            const bool sameFamily = ((uint32_t(old) ^ uint32_t(id.iNameId)) & 0xC0000000u) == 0;
            // A corrected id beats an ordinary one in either order: 0x40000005 already listed is
            // kept against 5, while 5 already listed is replaced by 0x40000005. Within one family,
            // told by the top two bits, the smaller kind wins and a tie keeps the earlier entry.
            const bool keep = (old > KCorrectedNameIds && !sameFamily) ||
                              (old < -0x40000000 && id.iNameId >= 0 && id.iNameId <= KCorrectedNameIds) ||
                              (sameFamily && kind >= existing.iKind);
            if (keep) continue;
            // existing refers into aOut, so its text is freed before the entry is removed. The
            // position stays right for the new entry, whose text compares equal.
            DeleteHeapDes(existing.iText);
            aOut.DeleteRange(low, 1);
        }
        Tdes* copy = text.Alloc();
        if (!copy) return KErrNoMemory;
        if (aOut.InsertAt(low, TCrossing{int32_t(id.iRef & 0x1FFFFFFFu), id.iNameId, kind, copy}) != 0) {
            // The insertion failed, so the list did not take over the text.
            DeleteHeapDes(copy);
            return KErrNoMemory;
        }
    }
    return aOut.Count();
}

int32_t CData::SetLocationToCrossing(TLocation& aLocation, int32_t aNode, const Tdes* aCrossingName) {
    TNodeRec node;
    // Read first, so that a node that cannot be read leaves the location unchanged.
    if (!ReadNode(aNode, &node)) return KErrGeneral;
    aLocation.iNode = node;
    aLocation.ClearHouseNumber();
    aLocation.iSegment = -1;
    aLocation.iPoint = aLocation.iEntered = TPoint(node.iX, node.iY);
    // An earlier crossing is cut off so that suffixes do not pile up: "Main Street - Oak" with
    // "Elm" becomes "Main Street - Elm". This must look at the old kind, before it is overwritten
    // below.
    if (aLocation.iKind == ELocationStreet) {
        const int32_t cut = aLocation.iName.FindCodePoints(KDash);
        if (cut >= 0) aLocation.iName.SetLength(cut);
    }
    aLocation.iKind = ELocationStreet;
    aLocation.iDirection = 0;
    // At most 252 plus the 3 of the dash gives 255. A longer pair keeps the street name alone, and
    // the call still returns 0.
    if (aCrossingName && aLocation.iName.Length() + aCrossingName->Length() < 253) {
        aLocation.iName.Append(KDash);
        aLocation.iName.Append(*aCrossingName);
    }
    return 0;
}

int32_t CData::GetCrossingNodes(TLocation& aLocation, CSimpleArray<TNodeRec>& aOut) {
    Tbuf<256> crossing;
    aLocation.GetNameSuffix(crossing);
    if (crossing.Length() == 0) return KErrGeneral;
    CRoadNodes roads;
    TLineRec line = aLocation.iLine;
    // These are the flags GetStreetCrossings stores with its slot, so the street it has just
    // walked can be reused.
    if (CollectStreet(line, &aLocation.iName, &roads, nullptr, KWalkConnectors | KWalkLineMode) != 0) return KErrGeneral;
    // The location's own node goes first without being tested, and the loop then skips it as
    // already held.
    if (aOut.Append(aLocation.iNode) != 0) return KErrNoMemory;
    const int32_t streetName = GetLineNameId(line);
    const int32_t region = GetRegionOfPoint(aLocation.iPoint);
    for (int32_t r = 0; r < roads.Count(); ++r) {
        const int32_t id = int32_t(roads[r] & 0x0FFFFFFFu);
        // Several roads of the street may name the same node, which must be added only once.
        if (HoldsNode(aOut, id)) continue;
        TNodeRec node;
        if (!ReadNode(id, &node)) return KErrGeneral;
        // Keeps out places further along where the street meets the same name again: 199 metres
        // counts, 200 does not.
        if (MapDistance(TPoint(node.iX, node.iY), aLocation.iPoint) >= KCrossingRadius) continue;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrGeneral;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t name = GetLineNameId(lines[i]);
            // Unnamed lines and the street's own lines cannot be the crossing street.
            if (name == -1 || name == streetName) continue;
            Tbuf<512> text;
            if (GetStreetName(name, text, ENameStyleJoined, nullptr) != 0) return KErrGeneral;
            if (text.Length() == 0) continue;
            const int32_t match = RoadNamesMatch(text, crossing, region, 3);
            if (match < 0) return KErrGeneral;
            if (match == 1) {
                if (aOut.Append(node) != 0) return KErrNoMemory;
                // One matching line is enough, and going on could add the node twice.
                break;
            }
        }
    }
    return 0;
}

// A location that is not a node gives 0 and adds nothing, as does a node without such links.
// LocationStandInNodes then falls back to the node itself.
int32_t CData::GetCityCentreLinkEnds(const TLocation& aLocation, CSimpleArray<TNodeRec>& aOut) {
    if (aLocation.iKind != ELocationNode) return 0;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = ReadNodeLines(aLocation.iNode, ELineReadPlain, lines, KMaxNodeLines);
    if (n < 0) return KErrGeneral;
    for (int32_t i = 0; i < n; ++i) {
        if (lines[i].iClass != KCityCentreLink) continue;
        TNodeRec far;
        if (!ReadNode(lines[i].iTo, &far)) return KErrGeneral;
        if (aOut.Append(far) != 0) return KErrNoMemory;
    }
    return 0;
}

// The nodes that stand for a node, street or address location: the far ends
// of a city centre's links, the street's nodes at its crossing, else its own
// node.
int32_t CData::LocationStandInNodes(const TLocation& aLocation, int32_t aKind, CSimpleArray<TNodeRec>& aOut) {
    int32_t result = 0;
    if (aKind == ELocationNode) {
        result = GetCityCentreLinkEnds(aLocation, aOut);
    } else if (aKind == ELocationStreet && aLocation.FindNameSeparator() > 0) {
        // GetCrossingNodes takes a location it may change, so it is given a copy of the const one.
        TLocation copy = aLocation;
        result = GetCrossingNodes(copy, aOut);
    }
    if (result < 0) return result;
    // After success the list holds at least one node, so the callers always have something to
    // examine.
    if (aOut.Count() == 0 && aOut.Append(aLocation.iNode) != 0) return KErrNoMemory;
    return 0;
}

// Answers 1 when some line is not closed both ways, 0 when there is none or the kind is not
// handled, and a negative error. aKind 0 means the location's own kind, another value overrides
// it.
int32_t CData::LocationHasOpenRoad(TLocation& aLocation, int32_t aKind) {
    const int32_t kind = aKind == 0 ? aLocation.iKind : aKind;
    if (kind == ELocationOnLine || kind == ELocationOnLineByAddress)
        return IsLineClosedBothWays(GetLineFlags(aLocation.iLine)) ? 0 : 1;
    if (kind != ELocationNode && kind != ELocationStreet) return 0;
    CSimpleArray<TNodeRec> nodes(8);
    const int32_t found = LocationStandInNodes(aLocation, kind, nodes);
    if (found < 0) return KErrGeneral;
    for (int32_t k = 0; k < nodes.Count(); ++k) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(nodes[k], ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrGeneral;
        for (int32_t i = 0; i < n; ++i)
            if (!IsLineClosedBothWays(GetLineFlags(lines[i]))) return 1;
    }
    return 0;
}

int32_t CData::LocationHasLineFlag(const TLocation& aLocation, int32_t aKind, int32_t aMode, uint32_t aBit) {
    const int32_t kind = aKind == 0 ? aLocation.iKind : aKind;
    // A location on a line is judged by that line alone, and aMode has no say.
    if (kind == ELocationOnLine || kind == ELocationOnLineByAddress || kind == ELocationOnRouteLine)
        return (aLocation.iLine.iFlags & aBit) ? 1 : 0;
    if (kind != ELocationNode && kind != ELocationStreet && kind != ELocationAddressPoint) return 0;
    CSimpleArray<TNodeRec> nodes(8);
    if (LocationStandInNodes(aLocation, kind, nodes) < 0) return KErrGeneral;
    int32_t total = 0, with = 0;
    // These record what the lines without the bit allow. They matter only when some lines have the
    // bit and others do not.
    bool decidedNo = false, lacks10 = false, lacks08 = false;
    for (int32_t k = 0; k < nodes.Count(); ++k) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(nodes[k], ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrGeneral;
        for (int32_t i = 0; i < n; ++i) {
            ++total;
            if (lines[i].iFlags & aBit) {
                ++with;
                continue;
            }
            const uint32_t direction = GetLineFlags(lines[i]);
            if (aMode == 0 && !(direction & 0x10)) decidedNo = true;
            if (aMode == 1 && !(direction & 0x08)) decidedNo = true;
            if (aMode == 2) {
                if (!(direction & 0x10)) lacks10 = true;
                if (!(direction & 0x08)) lacks08 = true;
            }
        }
    }
    // The counts run over the lines of all the nodes together. Without the test of total, a place
    // with no lines would pass as 0 of 0.
    if (total > 0 && with == total) return 1;
    if (with == 0) return 0;
    // Suppose one line lacks aBit and has direction bits 0x10. Mode 0 gives 1, mode 1 gives 0
    // because 0x08 is missing, and mode 2 gives 1 because only one of the two is missing. A second
    // such line with 0x08 turns mode 2 to 0.
    return (aMode == 2 ? !(lacks10 && lacks08) : !decidedNo) ? 1 : 0;
}

int32_t CData::LocationHasLineFlag4(const TLocation& aLocation, int32_t aKind, int32_t aMode) {
    return LocationHasLineFlag(aLocation, aKind, aMode, 4);
}
int32_t CData::LocationHasLineFlag128(const TLocation& aLocation, int32_t aKind, int32_t aMode) {
    return LocationHasLineFlag(aLocation, aKind, aMode, 128);
}
int32_t CData::LocationHasLineFlag1024(const TLocation& aLocation, int32_t aKind, int32_t aMode) {
    return LocationHasLineFlag(aLocation, aKind, aMode, 1024);
}

// Turns a city node into the street location "street - crossing" when one of the node's lines
// belongs to that street. 0 when done, -1 when the two do not go together, KErrGeneral when map
// data cannot be read.
int32_t CData::AttachCrossingToCityNode(TLocation& aCityNode, const TLocation& aCrossing) {
    if (aCityNode.iKind != ELocationNode || aCrossing.iKind != ELocationStreet) return -1;
    const int32_t cut = aCrossing.iName.FindCodePoints(KDash);
    if (cut < 0) return -1;
    Tbuf<256> street, crossing;
    StreetPartOfName(aCrossing.iName, street);
    // StreetPartOfName leaves a name that begins with the dash whole. Cutting again makes the
    // street part empty in that case too.
    street.SetLength(cut);
    Tptr rest;
    // For "Main Street - Oak" the dash is at 11, so the crossing starts at 11 + 3 = 14 and is
    // "Oak".
    aCrossing.iName.Mid(rest, cut + KDash.Length());
    crossing = rest;
    if (FindFolded(aCityNode.iName, street) < 0) return -1;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = ReadNodeLines(aCityNode.iNode, ELineReadPlain, lines, KMaxNodeLines);
    if (n < 0) return KErrGeneral;
    for (int32_t i = 0; i < n; ++i) {
        if (GetLineNameId(lines[i]) == -1) continue;
        Tbuf<256> name;
        TLineRec line = lines[i];
        if (GetLineStreetName(line, name, ENameStyleJoined, nullptr, 0) < 0) return KErrGeneral;
        if (name.Length() == 0 || FindFolded(street, name) < 0) continue;
        TNodeRec far;
        if (!ReadNode(lines[i].iTo, &far)) return KErrGeneral;
        TLineRec onLine = lines[i];
        // The line is stored from its higher-numbered node. With city node 120 and far node 450 it
        // is read again from 450, which becomes iNode, and 120 becomes iSecondNode.
        if (aCityNode.iNode.iId < far.iId) {
            // Kept from the higher-numbered end.
            if (ReadLineToNode(&onLine, far, aCityNode.iNode.iId, ELineReadPlain) < 0) return KErrGeneral;
            // The city node must be saved as the second node before iNode is overwritten.
            aCityNode.iSecondNode = aCityNode.iNode;
            aCityNode.iNode = far;
        } else {
            aCityNode.iSecondNode = far;
        }
        aCityNode.iLine = WithoutBuffers(onLine);
        aCityNode.iKind = ELocationStreet;
        aCityNode.iName = street;
        aCityNode.iName.Append(KDash);
        aCityNode.iName.Append(crossing);
        TLineRec collect = aCityNode.iLine;
        // Only the bounds are wanted here, so no road list is passed.
        if (CollectStreet(collect, &aCityNode.iName, nullptr, &aCityNode.iBounds, KWalkConnectors | KWalkLineMode) != 0)
            return KErrGeneral;
        return 0;
    }
    return -1;
}

// ---- the nearest cross street ----------------------------------------------------

namespace {

// A directed step of the search: the location's line's name, class byte and
// direction bits, between other nodes; the metres to its far node.
struct TCrossStep {
    TLineRec iLine;
    int32_t iDistance;
};

// Keeps the queue in order of distance, so the front is the nearest step. An equal distance goes
// behind those already waiting. aError is set on failure and never cleared here.
void QueueStep(CSimpleArray<TCrossStep>& aQueue, const TCrossStep& aStep, int32_t& aError) {
    int32_t at = 0;
    while (at < aQueue.Count() && aQueue[at].iDistance <= aStep.iDistance) ++at;
    if (aQueue.InsertAt(at, aStep) != 0) aError = KErrNoMemory;
}

// True when exactly one of the two direction bits is set. Neither bit or both give false.
bool IsOneWay(uint32_t aFlags) { return (aFlags & 0x18) == 0x08 || (aFlags & 0x18) == 0x10; }

} // namespace

// Searches outward from both ends of the nearest line, shortest distance first, until a node
// offers a cross street. Returns 0 for an ordinary line, 1 for form 4, 2 for form 5, -1 for
// nothing found, or a memory error. aLocation is moved to the nearest line on the way.
int32_t CData::FindNearestCrossStreet(TLocation& aLocation, const TPoint& aPoint, Tdes* aName, int32_t* aDistance,
                                      int32_t aRadius, int32_t aNamedOnly) {
    if (aName) aName->SetLength(0);
    if (aDistance) *aDistance = 0;
    if (!SetLocationToNearestLine(aLocation, aPoint, 7, nullptr, aRadius, aNamedOnly, 0)) return -1;
    CFastFlags visited;
    if (visited.Init(std::max<uint32_t>(NodeCount(), 1), BlockPool(), nullptr, 0) != 0) return KErrNoMemory;
    // A node number outside the map counts as seen, so it is never followed or used as an index.
    auto seen = [&](int32_t aNode) { return aNode < 0 || uint32_t(aNode) >= NodeCount() || visited.IsSet(uint32_t(aNode)); };
    auto mark = [&](int32_t aNode) {
        if (aNode >= 0 && uint32_t(aNode) < NodeCount()) visited.Set(uint32_t(aNode));
    };
    const TNodeRec& first = aLocation.iNode;
    const TNodeRec& second = aLocation.iSecondNode;
    // Both ends are marked at the start so that the search does not come back to the line it began
    // on.
    mark(first.iId);
    mark(second.iId);

    TLineRec own = aLocation.iLine;
    const int32_t streetName = GetLineNameId(own);
    const uint8_t classByte = own.iClass;
    const int32_t form = classByte >> 4;
    const uint32_t direction = GetLineFlags(own) & 0x18;
    // One step heads for each end of the line, and both start as copies of it so that they carry
    // its class and flags.
    TCrossStep forward{own, 0}, back{own, 0};
    forward.iLine.iFrom = first.iId;
    forward.iLine.iTo = second.iId;
    back.iLine.iFrom = second.iId;
    back.iLine.iTo = first.iId;
    if (form < 3) {
        int32_t fromFirst = 0, toSecond = 0;
        if (GetDistancesAlongLine(aLocation.iPoint, first, second, &fromFirst, &toSecond) < 0) return KErrNoMemory;
        // The start distances run along the line from the location's point. With 30 metres to the
        // first node and 70 to the second, the back step is taken first.
        forward.iDistance = toSecond;
        back.iDistance = fromFirst;
    } else {
        // For form 3 and above nothing is measured. 0 and 1 merely decide which end is tried
        // first, and the back step leads when bit 0x10 is set.
        forward.iDistance = (direction & 0x10) ? 1 : 0;
        back.iDistance = (direction & 0x10) ? 0 : 1;
    }
    // With no direction bits the two steps would look alike. Giving them opposite bits lets the
    // direction tests below tell which way each one travels.
    if (direction == 0) {
        forward.iLine.iFlags = (forward.iLine.iFlags & ~0x18u) | 0x08;
        back.iLine.iFlags = (back.iLine.iFlags & ~0x18u) | 0x10;
    }
    CSimpleArray<TCrossStep> queue(16);
    int32_t error = 0;
    QueueStep(queue, forward, error);
    QueueStep(queue, back, error);
    if (error) return error;

    while (queue.Count() > 0) {
        const TCrossStep step = queue[0];
        queue.DeleteRange(0, 1);
        const uint32_t stepSense = step.iLine.iFlags & 0x18;
        const bool ownClosed = stepSense == 0x18;
        TNodeRec node;
        if (!ReadNode(step.iLine.iTo, &node)) return KErrNoMemory;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrNoMemory;
        int32_t form4 = -1, form5 = -1, candidate = -1;
        const bool minorStep = (classByte & 0xF) == 0 || form == 0;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = lines[i];
            // The line the step arrived by is not a crossing.
            if (line.iTo == step.iLine.iFrom) continue;
            const uint32_t flags = GetLineFlags(line);
            // Lines closed both ways are passed over unless the starting line is closed both ways
            // itself.
            if (IsLineClosedBothWays(flags) && !ownClosed) continue;
            const int32_t name = GetLineNameId(line);
            if (name == -1 || name == streetName) continue;
            const int32_t lineForm = line.iClass >> 4;
            // With only two lines at the node the other one merely carries the road on, so forms 4
            // and 5 count from three lines up.
            if (n > 2 && lineForm == 4) form4 = i;
            if (n > 2 && lineForm == 5) form5 = i;
            if (lineForm >= 3) continue;
            if (minorStep && IsOneWay(flags) && IsOneWay(stepSense) && (flags & 0x18) != stepSense) continue;
            // The lowest road class, in the low four bits, wins. On a tie the earlier line stays.
            if (candidate < 0 || (line.iClass & 0xF) < (lines[candidate].iClass & 0xF)) candidate = i;
        }
        // The distance reported is the one to this node. If the name cannot be read it is left
        // empty, and the result still stands.
        auto answer = [&](int32_t aIndex, int32_t aResult) {
            if (aName && GetStreetName(GetLineNameId(lines[aIndex]), *aName, ENameStyleStreet, nullptr) != 0)
                aName->SetLength(0);
            if (aDistance) *aDistance = step.iDistance;
            return aResult;
        };
        if (form4 >= 0 && minorStep) return answer(form4, 1);
        if (form5 >= 0 && minorStep) return answer(form5, 2);
        // A street crossing a motorway-like road (class byte 0: road class 0,
        // form of way 0) is no cross street of it unless one of the two is
        // another road.
        if (candidate >= 0 && (lines[candidate].iClass != 0 || classByte != 0)) return answer(candidate, 0);
        // No answer at this node, so the search goes on along its lines. Their names are not
        // compared, so it may leave the starting street.
        for (int32_t i = 0; i < n; ++i) {
            const TLineRec& line = lines[i];
            if (line.iTo == step.iLine.iFrom || seen(line.iTo)) continue;
            const uint32_t flags = GetLineFlags(const_cast<TLineRec&>(line));
            // A step with sense 0x10 may not enter a line that has 0x08, and other steps may not
            // enter one that has 0x10. A line with neither bit is open to both.
            const bool drivable = stepSense == 0x10 ? !(flags & 0x08) : !(flags & 0x10);
            if (!drivable) continue;
            // Marked when queued, not when taken, so a node does not enter the queue twice.
            mark(line.iTo);
            // Only the ends and the distance change. The starting line's flags travel along, so
            // the sense stays the same for the whole branch.
            TCrossStep next = step;
            next.iLine.iFrom = node.iId;
            next.iLine.iTo = line.iTo;
            // A step at 30 metres over a line of 120 gives 150. For form 3 and above nothing is
            // added, so the distance stays at its starting 0 or 1.
            next.iDistance = step.iDistance + (form < 3 ? line.iLength : 0);
            QueueStep(queue, next, error);
            if (error) return error;
        }
    }
    // The queue has run out. This is the same answer as when no line lies near the point.
    return -1;
}

// For copies kept longer than the line they were read with. The original keeps its pointers, and
// the copy holds the plain values only.
TLineRec WithoutBuffers(const TLineRec& aLine) {
    TLineRec copy = aLine;
    copy.iData = nullptr;
    copy.iPointAttrs = nullptr;
    return copy;
}
