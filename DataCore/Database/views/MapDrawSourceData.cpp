/*
 * Answers the renderer's questions about the map by forwarding them to the CData object this class
 * is a base part of, and turns the results into plain counts, points and records. Lines, area
 * polygons, area cells and nodes come from a draw query with one resolver and one held face, so
 * beginning one enumeration takes the resolver over from the one before. Node lines and line
 * shapes are also kept in the map's render cache, when there is one, so that repeated requests
 * need no new read. The preparation calls warm the file caches in time-limited steps, with their
 * progress held in the caller's variables, two owned helper objects and the map's list of major
 * places.
 */
#include "DataCore/Database/views/MapDrawSourceData.h"

#include <algorithm>
#include <utility>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/records/Outlines.h"
#include "DataCore/Database/roads/Connectors.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/spatial/MapCaches.h"
#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "foundation/active/Active.h"

namespace {
// Maps from this version on carry the wider road levels; the map holds a
// single version number, so that number decides.
constexpr int32_t KLastOlderFormatVersion = 467;
constexpr int32_t KLayeredAreas = 3;
// The face index finds a face by its first point, and the map compiler cuts
// large areas into tiles of at most this many map units a side: faces that
// reach into a view start at most this far outside it.
constexpr int32_t KFaceReach = 4096;

// The renderer's enumerator: one area resolver that reads through the map's
// render cache, the face handed out last, and which enumeration runs.
class CDataDrawQuery : public MMapDrawQuery {
public:
    explicit CDataDrawQuery(CData& aMap) : iMap(aMap), iResolver(new CAreaResolver(&aMap, 1)) {}
    // The line scan and the held face are ended while the resolver still exists, and the face goes
    // back to the map. The query holds the map by reference, so it must be deleted before the map
    // is.
    ~CDataDrawQuery() override {
        EndLines();
        ReleaseFace();
        delete iResolver;
    }
    bool IsValid() const { return iResolver != nullptr; }

    // The mode is ignored here: 39 and 40 start the same scan. iLines is set before the scan
    // begins, so EndLines resets the resolver even after a scan that failed to start.
    int32_t BeginLines(const TRect& aArea, int32_t aDetail, int32_t aScale, int32_t) override {
        ReleaseFace();
        iLines = true;
        return iMap.BeginDetailScan(aArea, 0, aDetail, aScale, *iResolver);
    }
    // Without a running line scan this answers 0 at once, because the resolver may then be set up
    // for areas or nodes. At the end of a level iLines stays set, so that NextLineLevel can carry
    // on with the next one.
    int32_t NextLine(TDrawLine& aOut) override {
        if (!iLines) return 0;
        int32_t segment[4];
        TLineRec* line = iMap.NextLineInArea(segment, *iResolver, ELineReadShapesAndAttrs);
        if (!line) return 0;
        aOut.iLine = line;
        aOut.iStart = TPoint(segment[0], segment[1]);
        aOut.iEnd = TPoint(segment[2], segment[3]);
        // The reference comes from the resolver, not from the record, and has to be taken before
        // the next line is read.
        aOut.iReference = iResolver->iLastLineRef;
        return 1;
    }
    int32_t NextLineLevel() override { return iLines ? iMap.NextDetailLevel(*iResolver) : 0; }
    // The resolver is reset only if a line scan was running, so the other Begin methods can call
    // this first without a check of their own.
    void EndLines() override {
        if (!iLines) return;
        iLines = false;
        iResolver->Reset();
    }

    // The layer is chosen on the map, not in this query, so it has to be selected before
    // BeginAreas or BeginAreaCells.
    void SelectAreaLayer(int32_t aLayer) override { iMap.SelectFaceLayer(aLayer); }
    // The scan area is widened on each side by the reach of a face, or large areas whose first
    // point lies outside the view would be missed. A view from x 10000 to 20000 is scanned from
    // 5904 to 24096. Faces wholly outside the view can therefore be handed out too.
    int32_t BeginAreas(const TRect& aArea, int32_t aDetail, int32_t aScale) override {
        EndLines();
        ReleaseFace();
        TRect area = aArea;
        area.Grow(KFaceReach, KFaceReach);
        iMap.BeginFaceScan(area, 0, aDetail, aScale, *iResolver);
        return 0;
    }
    // The points and ring starts handed out are those of iFace, not copies, which is why the
    // previous face is released first and its pointers end with this call. At the end of the scan
    // aOut is left untouched.
    int32_t NextArea(TDrawArea& aOut) override {
        ReleaseFace();
        const int32_t kind = iMap.NextFaceInArea(*iResolver, iFace);
        if (kind < 0) return -1;
        aOut.iKind = kind;
        aOut.iGroup = iResolver->iCursor;
        // The cursor is checked against the number of cells before it is used as an index; outside
        // that range the group gets an empty rectangle.
        aOut.iGroupRect = iResolver->iCursor >= 0 && iResolver->iCursor < iResolver->CellTotal()
                              ? iResolver->Cell(iResolver->iCursor).iRect
                              : TRect();
        aOut.iPoints = iFace.iPoints;
        aOut.iCount = iFace.iPointCount;
        // The first ring is implied by the start of the points, so only the later ones are passed
        // on. Ring starts 0, 5 and 9 give a pointer to the 5 and a count of 2; a polygon with a
        // single ring gives null and 0.
        aOut.iRingStarts = iFace.iRingCount > 1 ? iFace.iRingStarts + 1 : nullptr;
        aOut.iRingCount = iFace.iRingCount > 1 ? iFace.iRingCount - 1 : 0;
        return kind;
    }
    // The face is released only if aArea still refers to the one held now. A record from an
    // earlier NextArea call has already lost its points, so only its fields are cleared.
    void ReleaseArea(TDrawArea& aArea) override {
        if (aArea.iPoints == iFace.iPoints) ReleaseFace();
        aArea.iPoints = nullptr;
        aArea.iCount = 0;
    }
    void BeginAreaCells(const TRect& aArea) override {
        EndLines();
        ReleaseFace();
        iMap.BeginFaceCells(aArea, *iResolver);
    }
    int32_t NextAreaCell(TRect& aOut, int32_t aMinLevel) override {
        return iMap.NextFaceCellRect(*iResolver, aOut, aMinLevel);
    }
    int32_t CountAreaCells(const TRect& aArea, int32_t aLevel, int32_t aLimit) override {
        return iResolver->CountFaceCells(aArea, aLevel, aLimit);
    }
    // The overview layer is selected before the cell scan begins, since the scan is to start on
    // that layer. Nothing here switches back to the layer selected before.
    void BeginOverviewAreas(const TRect& aArea) override {
        iMap.SelectFaceLayer(EFaceLayerOverview);
        BeginAreaCells(aArea);
    }
    int32_t NextOverviewArea(TRect& aOut) override { return iMap.NextFaceCellRect(*iResolver, aOut, KFaceDetailAll); }
    int32_t Progress() const override { return iResolver->Progress(); }

    // The scan covers the node levels from 0 to the map's highest; a negative highest level is
    // raised to 0, so that level 0 is still tried. If the scan cannot start, iNodes stays false
    // and NextNode answers null.
    void BeginNodes(const TRect& aArea) override {
        EndLines();
        ReleaseFace();
        iNodes = iMap.BeginNodeScan(aArea, 0, std::max(iMap.MaxNodeLevel(), 0), *iResolver) == 0;
    }
    const TNodeRec* NextNode() override {
        if (!iNodes) return nullptr;
        const TNodeRec* node = iMap.NextNodeInArea(*iResolver);
        if (!node) iNodes = false;
        return node;
    }

private:
    // Only the fields a released record is read by are reset: a whole
    // record's reset is a checked fill and copy under the address sanitizer
    // at every area, and its ring starts count only up to its ring count.
    void ReleaseFace() {
        // The map needs the record complete to take its buffers back, so this comes before the
        // fields are cleared. Null points mean that nothing is held, which lets a second call pass
        // without returning the same buffers twice.
        if (iFace.iPoints) iMap.ReleaseFace(iFace);
        iFace.iKind = -1;
        iFace.iExtra = -1;
        iFace.iPointCount = 0;
        iFace.iPoints = nullptr;
        iFace.iRingCount = 0;
        iFace.iLent = false;
    }

    CData& iMap;
    CAreaResolver* iResolver;
    TFaceRec iFace;
    // Set while the resolver is in use for a line scan; NextLine and NextLineLevel answer 0
    // without it.
    bool iLines = false;
    bool iNodes = false;
};

}  // namespace

// The downcast relies on each object of this class being the base part of a CData. It cannot be
// used from this class's destructor, where the CData part has already been destroyed.
const CData& MDataDrawSource::Map() const { return static_cast<const CData&>(*this); }
CData& MDataDrawSource::Map() { return static_cast<CData&>(*this); }

TRect MDataDrawSource::MapBounds() const { return Map().Info().iMapRect; }

// The limit itself still counts as older: version 467 gives 0, version 468 gives 1.
int32_t MDataDrawSource::IsNewerFormat() const { return Map().MapVersion() > KLastOlderFormatVersion ? 1 : 0; }

int32_t MDataDrawSource::IsMapOfEurope() const { return Map().IsEuropeMap(); }

int32_t MDataDrawSource::DefaultRoadDetail() const { return Map().MaxNodeLevel(); }

int32_t MDataDrawSource::MinimumNodeClass() const { return Map().MinCityClass(); }

void MDataDrawSource::LineLabelIds(TLineRec& aLine, int32_t& aStreetName, int32_t& aRoadNumber) {
    aStreetName = Map().IsOpen() ? Map().GetLineNameId(aLine) : -1;
    aRoadNumber = Map().IsOpen() ? Map().GetLineRoadNumberId(aLine) : -1;
}

// The text is emptied at the start and again after an error, so that half-written text never
// reaches a label. Positive results of the two readers are reported as 0.
int32_t MDataDrawSource::ReadLabelText(int32_t aNameId, int32_t aRoadNumber, Tdes& aOut) {
    aOut.SetLength(0);
    if (aNameId < 0 || !Map().IsOpen()) return -1;
    // Names are written capitalised, as the map shows them everywhere.
    const int32_t r = aRoadNumber ? Map().AppendRoadNumber(aNameId, aOut)
                                  : Map().GetStreetName(aNameId, aOut, ENameStyleStreet, nullptr);
    if (r < 0) aOut.SetLength(0);
    return r < 0 ? r : 0;
}

int32_t MDataDrawSource::CollectStreetRoads(TLineRec& aLine, CRoadNodes& aOut) {
    if (!Map().IsOpen()) return -1;
    return Map().CollectStreet(aLine, nullptr, &aOut, nullptr, 0);
}

// aOut is written only on success, so a caller's earlier value survives a failed read.
bool MDataDrawSource::NodePosition(int32_t aNode, TPoint& aOut) {
    TNodeRec node;
    if (aNode < 0 || !Map().IsOpen() || !Map().ReadNode(aNode, &node)) return false;
    aOut = TPoint(node.iX, node.iY);
    return true;
}

int32_t MDataDrawSource::LeftHandTrafficAt(const TPoint& aPoint) {
    return Map().IsOpen() ? Map().IsLeftHandTraffic(aPoint) : 0;
}

// Only a positive answer counts as a connector; zero and negative answers both become 0.
int32_t MDataDrawSource::IsConnector(TLineRec& aLine) {
    return Map().IsOpen() && Map().IsConnectorLine(aLine, 1) > 0 ? 1 : 0;
}

// Set 2 has tables of its own, the other sets come from OutlineSet. A missing table or a level
// outside 0 to KOutlineLevels - 1 gives 0 with aRecords null. The pointer handed out is the
// table's own, not a copy.
int32_t MDataDrawSource::BorderRecords(int32_t aSet, int32_t aLevel, const uint8_t*& aRecords) {
    aRecords = nullptr;
    const TOutlineTables* tables = aSet == 2 ? Map().OutlineTables() : Map().OutlineSet(aSet);
    if (!tables || aLevel < 0 || aLevel >= KOutlineLevels) return 0;
    aRecords = tables->iLevel[aLevel].iRecords;
    return aRecords ? tables->iLevel[aLevel].iCount : 0;
}

int32_t MDataDrawSource::ReadBorderData(int32_t aSet, int32_t aLevel, int32_t aOffset, uint8_t* aDest,
                                        int32_t aCount) {
    return aSet == 2 ? Map().ReadOverviewSection(aLevel, aOffset, aDest, aCount)
                     : Map().ReadMetSection(aLevel, aSet, aOffset, aDest, aCount);
}

// The lookup yields two name identifiers; the second is dropped, and PlaceNames finds another
// language through the name group instead.
int32_t MDataDrawSource::NodeNameId(const TNodeRec& aNode) {
    int32_t name = -1, second = -1;
    if (!Map().IsOpen() || Map().GetNodeNameIds(aNode, &name, &second) < 0) return -1;
    return name;
}

// The first name must be readable and not empty, or the answer is 0. A name outside a group ends
// with 1. In a group the members are tried in order until one has a text that differs from the
// first name, which gives 2.
int32_t MDataDrawSource::PlaceNames(int32_t aNameId, Tdes& aFirst, Tdes& aSecond) {
    aFirst.SetLength(0);
    aSecond.SetLength(0);
    const int32_t name = aNameId;
    if (name < 0 || !Map().IsOpen() || Map().GetStreetName(name, aFirst, ENameStyleStreet, nullptr) < 0) {
        aFirst.SetLength(0);
        return 0;
    }
    if (aFirst.Length() == 0) return 0;
    if (!Map().IsNameGroup(name)) return 1;
    // The group's member in the display language is the first name; the
    // first other member is the second.
    const int32_t shown = Map().ResolveNameGroup(name, Map().PreferredMapLanguage(0));
    TNameID members[KMaxGroupMembers];
    const int32_t count = Map().ListNameGroup(name, members, KMaxGroupMembers);
    for (int32_t i = 0; i < count; ++i) {
        if (members[i].iName == shown) continue;
        if (Map().GetStreetName(members[i].iName, aSecond, ENameStyleStreet, nullptr) < 0) aSecond.SetLength(0);
        // Names spelt alike in two languages would show the same label twice, so they are compared
        // byte by byte. If the first is Paris and the members read Paris and Parigi, the second
        // becomes Parigi. The lengths are compared first, which keeps std::equal within the second
        // text.
        const bool same = aSecond.ByteLength() == aFirst.ByteLength() &&
                          std::equal(aFirst.Ptr(), aFirst.Ptr() + aFirst.ByteLength(), aSecond.Ptr());
        if (aSecond.Length() > 0 && !same) return 2;
        // A rejected member must not remain in aSecond, since the loop may end here and answer 1.
        aSecond.SetLength(0);
    }
    return 1;
}

int32_t MDataDrawSource::CityListHighestType() {
    return Map().IsOpen() ? Map().CityTable().CityListHighestType() : 0;
}

int32_t MDataDrawSource::CityListCount() { return Map().IsOpen() ? Map().CityTable().CityListCount() : 0; }

// The list position is first turned into a city number, and the record and the type are both read
// by that number. An entry whose type is 0 or less is refused at the end, when aOut and aName have
// already been filled, so callers go by the return value.
int32_t MDataDrawSource::CityListEntry(int32_t aIndex, TNodeRec& aOut, int32_t& aName) {
    aName = -1;
    if (!Map().IsOpen()) return 0;
    CCityTable& table = Map().CityTable();
    const int32_t city = table.CityListCity(aIndex);
    int32_t record[ECityWords];
    if (city < 0 || table.ReadCity(city, record) != 0) return 0;
    aOut = TNodeRec();
    aOut.iId = -1;
    aOut.iX = record[ECityX];
    aOut.iY = record[ECityY];
    aOut.iClass = table.ReadCityType(city);
    aName = record[ECityName];
    return aOut.iClass > 0 ? 1 : 0;
}

int32_t MDataDrawSource::LargerLabelFont() const {
    return Map().IsOpen() && (Map().IsChinaMap() || Map().IsTaiwanMap()) ? 1 : 0;
}

int32_t MDataDrawSource::SnapsLabels() const {
    return Map().IsOpen() ? Map().IsSidedMapInTaiwanOrSouthEastAsia() : 0;
}

int32_t MDataDrawSource::LaysHouseNumbersAlongLines() const {
    return Map().IsOpen() && (Map().Info().iFeatures & KFeatureHouseNumbersAlongLines) ? 1 : 0;
}

// The region follows the centre of the map, not the view, and Canada is tested before Taiwan.
int32_t MDataDrawSource::LabelRegion() const {
    if (!Map().IsOpen()) return 0;
    const TMapRegionContext context = Map().RegionContext();
    const TPoint centre = context.Centre();
    return IsInCanada(centre) ? 1 : IsInTaiwan(centre, context) ? 2 : 0;
}

int32_t MDataDrawSource::LaysTextInWords() const {
    if (!Map().IsOpen()) return 0;
    const TMapRegionContext context = Map().RegionContext();
    return IsInNorthAmericaAustraliaOrTaiwan(context.Centre(), context);
}

// The region and the shields are judged at aWorld, with the map supplying only the context. A
// closed map answers 0, the same code as Europe, so the two cannot be told apart here.
int32_t MDataDrawSource::RegionOfPoint(const TPoint& aWorld, int32_t& aShieldRegion) const {
    aShieldRegion = 0;
    if (!Map().IsOpen()) return 0;
    const TMapRegionContext context = Map().RegionContext();
    aShieldRegion = IsInNorthAmericaAustraliaOrTaiwan(aWorld, context) ? 1 : 0;
    return GetRegionOfPoint(aWorld, context);
}

MMapDrawQuery* MDataDrawSource::NewDrawQuery() {
    if (!Map().IsOpen()) return nullptr;
    auto* query = new CDataDrawQuery(Map());
    if (query && !query->IsValid()) {
        delete query;
        query = nullptr;
    }
    return query;
}

int32_t MDataDrawSource::HasAreaData() const { return Map().HasFaces() ? 1 : 0; }

int32_t MDataDrawSource::AreaLayerCount() const {
    return (Map().Info().iExtraFlags & KExtraOutlineLayers) ? KLayeredAreas : 1;
}

int32_t MDataDrawSource::HasOverviewAreas() const { return AreaLayerCount() > 1 ? 1 : 0; }

int32_t MDataDrawSource::HasAreaKindTable() const { return (Map().Info().iFeatures & KFeatureFaceKindTable) ? 1 : 0; }

// GetLineFlags cannot be called on a const map, hence the cast.
uint32_t MDataDrawSource::LineFlags(TLineRec& aLine) const { return const_cast<CData&>(Map()).GetLineFlags(aLine); }

// Corrections count only if the patch index exists, is open and the map has its corrected nodes
// set up.
int32_t MDataDrawSource::HasPatchedNodes() const {
    const CData& map = Map();
    return map.iPatchIndex && map.iPatchIndex->IsOpen() && map.CorrectedNodes() ? 1 : 0;
}

int32_t MDataDrawSource::GetPatchedNode(int32_t aNode, TPoint& aPosition, uint8_t aBytes[2]) {
    MCorrectedNodes* nodes = Map().CorrectedNodes();
    uint32_t record[4] = {};
    if (!nodes || !nodes->GetPatchedNode(aNode, record)) return 0;
    aPosition = TPoint(int32_t(record[0]), int32_t(record[1]));
    // The two bytes are the lowest of the fourth word, low byte first: 0x1234 gives 0x34 and then
    // 0x12. The third word is not passed on.
    aBytes[0] = uint8_t(record[3] & 0xFF);
    aBytes[1] = uint8_t((record[3] >> 8) & 0xFF);
    return 1;
}

// The lines are looked for in the render cache, first straight into aOut, then into a full-size
// local buffer, and read from the map only when neither succeeds. The return value is the number
// copied, which may be less than the node has.
int32_t MDataDrawSource::LinesAtNode(int32_t aNode, TLineRec* aOut, int32_t aCapacity) {
    // The route's and the ramps' walks ask for the same nodes frame after
    // frame: the lines are kept in the render cache.
    CRenderCache* cache = Map().IsOpen() ? Map().RenderCache() : nullptr;
    // Kept lines that fit go straight to the caller: the fourteen fresh
    // records and the second copy cost checked fills and copies under the
    // address sanitizer at every node of every walk.
    if (cache && aNode >= 0 && aOut) {
        // Zero is a valid kept answer, a node without lines, so only a negative result goes on to
        // the steps below.
        const int32_t kept = cache->FetchPlainLines(aNode, aOut, aCapacity);
        if (kept >= 0) return kept;
    }
    TLineRec lines[KMaxNodeLines];
    // This second lookup serves a kept list too long for aCapacity: it fits the full-size buffer
    // and is cut down at the end.
    int32_t n = cache && aNode >= 0 ? cache->FetchPlainLines(aNode, lines, KMaxNodeLines) : -1;
    if (n < 0) {
        TNodeRec node;
        n = ReadNodeAndLines(Map(), aNode, node, lines);
        // An empty list is kept as well, which spares reading that node again; a failed read is
        // not kept, so the next call tries again.
        if (cache && n >= 0) cache->KeepPlainLines(aNode, lines, n);
    }
    if (n <= 0 || !aOut) return 0;
    // With 10 lines at the node and room for 8, the first 8 are copied and 8 is returned.
    const int32_t count = std::min(n, aCapacity);
    std::copy(lines, lines + count, aOut);
    return count;
}

// A kept shape is copied into fresh buffers and a new one is read from the map and then kept.
// Either way the caller owns the buffers and returns them through ReleaseLineShape. The cache is
// asked with the nodes in the order given, since the points must run from aFrom to aTo.
int32_t MDataDrawSource::LineShape(int32_t aFrom, int32_t aTo, TPoint*& aPoints, int8_t*& aLevels) {
    aPoints = nullptr;
    aLevels = nullptr;
    if (aFrom < 0 || aTo < 0 || !Map().IsOpen()) return 0;
    // The route is drawn along the same lines frame after frame: a shape
    // read once is handed out again as a copy in buffers of the map's own.
    CRenderCache* cache = Map().RenderCache();
    if (const CRenderCache::TKeptShape* kept = cache ? cache->FindShape(aFrom, aTo) : nullptr) {
        const int32_t count = int32_t(kept->iPoints.size());
        aPoints = Map().AllocShapeBuffer(count);
        if (aPoints && !kept->iLevels.empty()) {
            aLevels = Map().AllocAttributeBuffer(count);
            // A shape that has level bytes is not handed out without them: if their buffer cannot
            // be had, the points are given back and the answer is 0.
            if (!aLevels) {
                ReleaseLineShape(aPoints, nullptr);
                aPoints = nullptr;
            }
        }
        if (!aPoints) return 0;
        std::copy(kept->iPoints.begin(), kept->iPoints.end(), aPoints);
        if (aLevels) std::copy(kept->iLevels.begin(), kept->iLevels.end(), aLevels);
        return count;
    }
    TNodeRec a, b;
    if (!Map().ReadNode(aFrom, &a) || !Map().ReadNode(aTo, &b)) return 0;
    TRoadID ref = KNoRoad;
    int32_t count = 0;
    Map().ReadLineShape(&ref, a, b, &aPoints, &count, &aLevels);
    // A reference still at KNoRoad means that no line joins the two nodes. Fewer than two points
    // cannot form a line. Buffers may have been allocated even so, and are returned before the
    // pointers are cleared.
    if (ref == KNoRoad || !aPoints || count < 2) {
        ReleaseLineShape(aPoints, aLevels);
        aPoints = nullptr;
        aLevels = nullptr;
        return 0;
    }
    if (cache) cache->KeepShape(aFrom, aTo, aPoints, aLevels, count);
    return count;
}

// Either pointer may be null, which the failure paths of LineShape rely on. Points and level bytes
// go back to different allocators of the map.
void MDataDrawSource::ReleaseLineShape(TPoint* aPoints, int8_t* aLevels) {
    if (aPoints) Map().ReleaseShapeBuffer(aPoints);
    if (aLevels) Map().ReleaseAttributeBuffer(aLevels);
}

// This and the two markers below steer the recording in the render cache; on a map without one
// they do nothing.
void MDataDrawSource::DrawingPassBegins() {
    if (CRenderCache* cache = Map().RenderCache()) cache->BeginPass();
}

void MDataDrawSource::DrawingPassCompleted() {
    if (CRenderCache* cache = Map().RenderCache()) cache->EndRecording();
}

void MDataDrawSource::DrawingPassAbandoned() {
    // What an abandoned pass recorded is cut short: the next pass records afresh.
    if (CRenderCache* cache = Map().RenderCache()) cache->Disable();
}

// ---- the map's background caches

// The major places belong to the map (its default position reads them too);
// at destruction the map has already let go of them.
MDataDrawSource::~MDataDrawSource() {
    // ReleasePreparation cannot be called from here, because it goes through Map() to the major
    // places.
    delete iFaceKinds;
    delete iWarmResolver;
}

void MDataDrawSource::ReleasePreparation() {
    Map().MajorPlaces().Release();
    delete iFaceKinds;
    delete iWarmResolver;
    // The pointers are cleared because the destructor deletes them again and the preparation may
    // be started anew.
    iFaceKinds = nullptr;
    iWarmResolver = nullptr;
}

// A cache that is not attached counts as done. Position and progress live in the caller's
// variables, so each cache needs its own pair, starting at 0.
int32_t MDataDrawSource::Preload(TPreload aCache, int32_t& aPosition, int32_t& aDone, int32_t aBudgetMs) {
    CData& map = Map();
    CGameFileCache* cache = aCache == ENameTable  ? &map.NameRecordCache()
                            : aCache == ENameIndex ? &map.NameIndexCache()
                            : aCache == ENodeData  ? &map.NodeCache()
                                                   : &map.LineCache();
    if (!cache->IsAttached()) return 0;
    return cache->Prefetch(&aPosition, &aDone, aBudgetMs);
}

// One list of major places serves the drawing and the map's default position.
int32_t MDataDrawSource::InitRoadIndex() { return Map().MajorPlaces().Begin(&Map()); }

int32_t MDataDrawSource::BuildRoadIndex(int32_t aBudgetMs) { return Map().MajorPlaces().Step(aBudgetMs); }

int32_t MDataDrawSource::HasAreaData() { return Map().HasFaces() ? 1 : 0; }

int32_t MDataDrawSource::BeginAreaTree(int32_t) {
    if (!iFaceKinds) iFaceKinds = new CFaceKindCache;
    // A set-up that fails gives 1, the answer for a tree already complete, so the caller has no
    // steps to wait for.
    if (!iFaceKinds || iFaceKinds->Begin(&Map(), KAreaTreeCellHeight) != 0) return 1;
    // The first stage is the set-up of the tiles; the rest follows in steps.
    return 0;
}

int32_t MDataDrawSource::BuildAreaTree(int32_t aBudgetMs) { return iFaceKinds ? iFaceKinds->Step(aBudgetMs) : 0; }

// Works through the area twice, and a call that runs out of time leaves the resolver where it
// stands for the next one. The caller must pass the same area and the stage it got back until 0 is
// returned, and set the stage to 0 to warm another area.
int32_t MDataDrawSource::WarmArea(const TRect& aArea, int32_t& aStage, int32_t aBudgetMs) {
    CData& map = Map();
    if (aStage == 0) {
        // A resolver may be left over from a warming that was given up midway.
        delete iWarmResolver;
        iWarmResolver = new CAreaResolver(&map, 0);
        if (!iWarmResolver || map.BeginCacheScan(aArea, *iWarmResolver, nullptr, 0) != 0) return 0;
        aStage = 1;
    }
    // This happens when ReleasePreparation ran between two steps: the stage is past 0 but there is
    // nothing to resume, so the work counts as done.
    if (!iWarmResolver) return 0;
    const int64_t deadline = TickCountMs() + aBudgetMs;
    // Stage 1 reads the cells' raw node records, stage 2 decodes them with
    // their lines, level by level.
    for (;;) {
        while (map.NextCacheCell(*iWarmResolver, aStage == 2 ? 1 : 0)) {
            // The time is checked after a cell, not before, so even a budget of 0 gets one cell
            // further per call and the warming comes to an end.
            if (TickCountMs() >= deadline) return 1;
        }
        if (map.NextCacheLevel(*iWarmResolver)) continue;
        // All levels of the raw pass are through, so the scan is started again from the beginning
        // for the decoding pass, under the same deadline.
        if (aStage == 1) {
            aStage = 2;
            if (map.BeginCacheScan(aArea, *iWarmResolver, nullptr, 0) != 0) break;
            continue;
        }
        break;
    }
    delete iWarmResolver;
    iWarmResolver = nullptr;
    return 0;
}

void MDataDrawSource::WarmLineShape(int32_t aNodeA, int32_t aNodeB) {
    CData& map = Map();
    TNodeRec a, b;
    if (!map.ReadNode(aNodeA, &a) || !map.ReadNode(aNodeB, &b)) return;
    // The shape is stored at the line's higher-numbered end.
    if (a.iId < b.iId) std::swap(a, b);
    TPoint* points = nullptr;
    int32_t count = 0;
    uint32_t reference = 0;
    // Only the reading itself matters, as it brings the blocks into the caches. The reference and
    // the count are dropped, no level bytes are asked for, and the points are given back at once.
    map.ReadLineShape(&reference, a, b, &points, &count, nullptr);
    if (points) map.ReleaseShapeBuffer(points);
}
