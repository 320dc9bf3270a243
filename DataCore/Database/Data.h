// CData: the open map. One object per loaded map, created by the application
// core with the block pool, the avoid list and the file manager, opened once
// with Open and released by CloseMap (also run by the destructor). It owns the
// files of the map folder, a block cache per file, the map information and
// its decoding tables, the city table and the line speed settings.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/views/GuidanceMap.h"
#include "DataCore/Database/views/LineAvoidance.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/views/MapDrawSourceData.h"
#include "DataCore/Database/records/MapInfo.h"
#include "DataCore/Database/records/MapTables.h"
#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "DataCore/Database/views/RouteMap.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "DataCore/Database/views/TrafficMap.h"
#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

class CFileManager;
class CData;
class CDataCoreRsc;
class CMapRecordReaders;
class CRoadNodes;
class CAreaResolver;
class MFaceCellIndex;
template <class T> class CSimpleArray;
class CHouseNumberFile;
class TLineHouseNumbers;
struct TJunctionLanes;
struct THouseNumber;
struct TNodeBlockHeader;
struct TBitReader;
class TLocation;
struct TNameID;
struct TNamePreference;
class MCorrectionNames;
class MPlaceFinder;
template <class T> class CSimpleArray;
struct TInfoStream;
struct TInfoStreams;
// Line geometry.
class MCorrectedNodes;
class CMapPatchIndex;
class MRouteSpeedSettings;
// Streets, crossings and locations (Streets.h).
class CCrossings;
class CMajorPlaces;
class CStreetCache;
struct TCrossingID;
struct TCrossingPath;
struct TRoundaboutCandidate;
struct TAreaCityInfo;
struct TAreaFaceInfo;

// Faces and outlines (FaceLayers.h, FaceScan.cpp).
class CAreaResolver;
class CMapFaces;
struct TFaceRec;
struct TFaceMapValues;
struct TOutlineTables;

class CData final : public CBase,
                    public MRoadMatcher,
                    public MDataDrawSource,
                    public MRoadGraph,
                    public MRouteMap,
                    public MGuidanceMap,
                    public MScreenMap,
                    public MTrafficMap {
public:
    CData(MMapAvoidList* aAvoidList, CMemBlockPool* aPool, CFileManager* aFiles, int32_t aHostValue,
          IRoutingFeatures* aFeatures = nullptr);
    ~CData() override;
    // 1 when the open map can be used on this device model with the
    // descriptor's information block (word 0 the build number, word 5 the
    // map number); 0 otherwise (MapDefaults.cpp).
    virtual int32_t IsMapCompatible(const int32_t aInfo[8]);

    int32_t Open(const Tdes& aMapFolder, int32_t aParam1, int32_t aParam2, int32_t aOpenMode, const Tdes& aDataPath);
    void CloseMap();
    void ReleaseCaches();
    void ShrinkCaches() override;
    void GrowNameCaches(int32_t aFreeBytes);

    // The map information steps (MapInfo.cpp).
    int32_t ReadMapInfo(const Tdes& aMapFolder, int32_t aOpenMode);

    const TMapInfo& Info() const { return iInfo; }
    const TMapTables& Tables() const { return iTables; }
    CCityTable& CityTable() { return iCityTable; }
    CLineSpeedSettings& LineSpeedSettings() override { return iLineSpeeds; }
    MMapAvoidList* AvoidList() const { return iAvoidList; }
    bool IsOpen() const override { return iOpenFlag; }

    // ---- MTrafficMap (TrafficMap.cpp)
    MRouteMap& Routes() override { return *this; }
    std::string FolderPath() override;
    int32_t HasTmcChainKeys() const override;
    int32_t LineTravelSpeed(TLineRec& aLine) override;
    int32_t LineManoeuvres(const TLineRec& aLine, uint32_t* aOut, int32_t aCapacity) override;
    int32_t ExpandManoeuvre(const TLineRec& aLine, uint32_t aCode, int32_t* aNodes, int32_t aCapacity) override;
    int32_t MapVersion() const override { return iInfo.iMapVersion; }
    TRect MapBounds() const override { return iInfo.iMapRect; }
    int32_t MapKind() const override { return iInfo.iMapKind; }
    int32_t NameCount() const { return iNameCount; }
    int32_t PlainNameCount() const { return iInfo.iPlainNameCount; }
    int32_t NodeBitsPerNode() const { return iNodeBitsPerNode; }
    int32_t MaxNodeLevel() const override { return iMaxNodeLevel; }
    int32_t MinCityClass() const { return iMinCityClass; }
    int32_t OpenParam1() const { return iOpenParam1; }
    int32_t OpenParam2() const { return iOpenParam2; }
    const Tdes& MapFolder() const { return iMapFolder; }
    const Tdes& ParentFolder() const { return iParentFolder; }
    bool HasSmartIndex() const { return iInfo.iHasSmartIndex; }
    int32_t GetSpeedProfileLevel() const { return iInfo.iSpeedValueCount; }
    int32_t HasSpeedData() const override;
    int32_t HasTimeSpeeds() const;
    // One byte of a time-slot profile; 0 outside the profiles.
    int32_t GetProfileSpeed(int32_t aProfile, int32_t aSlot) const;
    // The speed at a moment (seconds since 1970) on a line with this
    // time-profile base speed and these profile numbers, Sunday first.
    int32_t GetProfileSpeed(uint32_t aSeconds, int32_t aBaseSpeed, const uint16_t aDayProfiles[7]);

    // Line speeds (DataSpeeds.cpp), km/h; aTime in seconds since 1970, -1
    // for now; aSettings the route settings (their slow-road data), or null;
    // aCap caps by the vehicle maximum of the speed settings.
    uint8_t GetLineSpeed(TLineRec& aLine, const MRouteSpeedSettings* aSettings, int32_t aCap, int32_t aTime) override;
    uint8_t GetLineBaseSpeed(TLineRec& aLine, int32_t aTime) override;
    TSpeedFigures SpeedFigures() const override;
    uint8_t GetLineSpeedByDay(int32_t aTime, TLineRec& aLine, int32_t aCap);
    uint8_t GetLineSpeedForDisplay(TLineRec& aLine);
    // Hundredths of a second to travel the whole line (capped speed).
    int32_t GetLineTravelTime(int32_t aTime, const MRouteSpeedSettings* aSource, TLineRec& aLine) override;

    // The map a planned route reads (RouteMap.cpp).
    MRoadGraph& Graph() override { return *this; }
    int32_t ReadLineTo(TLineRec& aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType) override;
    void ReleaseLine(TLineRec& aLine) override { ReleaseLineBuffers(aLine); }
    int32_t CompleteNames(TLineRec& aLine);
    int32_t ReadShape(const TNodeRec& aA, const TNodeRec& aB, TPoint* aOut, int32_t aCapacity) override;
    TRoadID LineEndHeadings(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAtA, int16_t* aAtB) override;
    int32_t IsLinkLine(const TLineRec& aLine) override;
    int32_t LinesRunTogether(const TLineRec& aA, const TLineRec& aB, int32_t aGap) override;
    int32_t CarriagewayGap(int32_t aRoadClass) const override { return RoadClassLimit(aRoadClass); }
    int32_t LineName(TLineRec& aLine, std::string& aOut) override;
    int32_t LineRoadNumber(TLineRec& aLine, std::string& aOut) override;
    int32_t RoadDisplayName(TLineRec& aLine, std::string& aOut) override;
    int32_t NameText(int32_t aNameId, std::string& aOut) override;
    int32_t RegionOf(const TPoint& aPoint) const override;
    int32_t ReferenceSpeed(TLineRec& aLine) override;
    int32_t CrossingDelaysOn() const override;
    int32_t HasRoadNumbers() const override;

    // The map guidance reads (GuidanceMap.cpp); the rest of its view are
    // the record readers and line geometry below.
    int32_t ReadLinesAtNode(const TNodeRec& aNode, TLineRec* aOut, int32_t aCapacity) override;
    int32_t ReadRestrictionEntries(const TNodeRec& aNode, int32_t aOtherNode, uint32_t* aOut,
                                   int32_t aCapacity) override;
    int32_t ApplyLinePatch(TLineRec& aLine) override;
    int32_t IsShortLinkRoad(const TLineRec& aLine) override;
    int32_t RoadClassLimit(int32_t aRoadClass) const override;
    TRoadID GetLineHeadingAhead(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aLength) override;
    int32_t ReadLineShape(const TNodeRec& aA, const TNodeRec& aB, TPoint** aOut) override;
    int32_t GetShapeAlongLines(const TLineRec& aLine, int32_t aMinLength, TPoint** aOut) override;
    void ReleaseShape(TPoint* aPoints) override { ReleaseShapeBuffer(aPoints); }
    int32_t CompareLineShapes(const TLineRec& aA, const TPoint* aShapeA, int32_t aCountA, const TLineRec& aB,
                              const TPoint* aShapeB, int32_t aCountB, int32_t aLimit, int32_t* aHeading) override;
    int32_t GetAngleBetweenLines(const TLineRec& aA, const TLineRec& aB, int32_t aLimit, int32_t* aHeading) override;
    int32_t NearestShapePoint(const TLineRec& aLine, const TPoint& aPoint, TPoint* aOut) override;
    int32_t ProjectOnLineByIds(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aOut,
                               int32_t* aSegment) override;
    int32_t HasSignposts() const override;
    int32_t IsPointInUsa(const TPoint& aPoint) const override;
    int32_t IsPointInCanada(const TPoint& aPoint) const override;
    int32_t HasMapFeature(uint32_t aBit) const override { return (iInfo.iFeatures & aBit) ? 1 : 0; }
    int32_t IsPatchedNode(int32_t aNodeId) override;
    int32_t GetLineStreetName(TLineRec& aLine, std::string& aOut) override;
    int32_t RoadTextsMatch(const char* aA, const char* aB, int32_t aRegion, int32_t aMode) override;
    int32_t LinesSideBySide(const TLineRec& aA, const TLineRec& aB) override;
    int32_t CollectShapePoints(const TLineRec& aLine, int32_t aLimit, TPoint* aPoints, int32_t* aCount) override;
    int32_t FollowPathAttribute(const TNodeRec& aNode, int32_t aOtherNode) override;
    int32_t GetRoadDisplayName(const TNodeRec& aNode, std::string& aOut) override;
    int32_t ReadLaneInfo(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TLaneInfo* aTable) override;
    int32_t FindCitiesAhead(const TPoint& aPoint, int32_t aHeading, int32_t aRadius, int32_t aHalfAngle,
                            CSimpleArray<TAreaCityInfo>& aOut) override {
        return FindPlacesAhead(aPoint, aHeading, aRadius, aHalfAngle, aOut);
    }
    int32_t GetAreaFaceShares(const TRect& aBox, CSimpleArray<TAreaFaceInfo>& aOut) override {
        const TPoint corners[2] = {TPoint(aBox.left, aBox.top), TPoint(aBox.right, aBox.bottom)};
        return GetAreaShares(corners, aOut);
    }

    // Regions and driving side of the open map (Regions.cpp).
    TMapRegionContext RegionContext() const;
    int32_t GetRegionOfPoint(const TPoint& aPoint) const override;
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const override;
    int32_t IsInChina(const TPoint& aPoint) const override;
    // The rest of the road matcher's view (RoadMatcher.cpp).
    TPoint MapCentre() const override;
    void RefreshTimeDependentSpeeds() override;
    int32_t MatchReadLineAt(const TNodeRec& aNode, int32_t aIndex, TLineRec& aOut) override;
    int32_t MatchReadLineTo(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut) override;
    int32_t MatchLineShape(const TNodeRec& aFrom, const TNodeRec& aTo, TPoint* aOut, int32_t aCapacity) override;
    int32_t IsLineUnderground(const TLineRec& aLine) override;
    int32_t HasLineMarkBits(const TLineRec& aLine) override;
    int32_t MatchLinesInArea(const TRect& aArea, TRoadID* aOut, int32_t aCapacity) override;
    int32_t HasRoadNear(const TPoint& aPoint) override;
    int32_t MatchLineSpeed(TLineRec& aLine) override;
    int32_t MatchLineProfileValue(TLineRec& aLine) override;
    int32_t MatchLineStreetName(TLineRec& aLine, Tdes& aOut) override;
    int32_t NodePlaceName(int32_t aNode, Tdes& aOut) override;
    int32_t NearestCityName(const TPoint& aPoint, Tdes& aOut) override;
    int32_t SnapLocation(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin) override;
    int32_t IsInTaiwan(const TPoint& aPoint) const override;
    int32_t IsAustraliaMap() const override;
    int32_t IsTaiwanMap() const override;
    int32_t IsChinaMap() const override;
    int32_t IsNorthAmericanMap() const override;
    int32_t IsSouthAmericaMap() const;
    int32_t IsEuropeMap() const override;
    int32_t IsEuropeOrTaiwanMap() const;
    int32_t IsSidedMapInTaiwanOrSouthEastAsia() const;
    int32_t InitPrefixFirstFlag();
    int32_t PrefixFirst() const { return iPrefixFirst; }
    int32_t GetRoadWidth(int32_t aRoadClass, int32_t aFormOfWay, int32_t aFlagBit, int32_t aWide) const;

    // The record readers of the open map (DataRecords.cpp); on a closed map
    // they find nothing. Road references are TRoadID values.
    // Nodes (cnode.dat).
    TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) override;
    const TNodeBlockHeader* GetNodeBlockHeader(int32_t aBlock);
    int64_t GetNodeLinesBitOffset(const TNodeRec& aNode);
    uint32_t NodeFieldWidths(int32_t aBlock);
    int32_t NodeBlockBaseX(int32_t aBlock);
    int32_t NodeBlockBaseY(int32_t aBlock);
    int64_t NodeBlockBitOffset(int32_t aBlock);
    uint32_t NodeBlockRegion(int32_t aBlock);
    bool NodeBlockHasExtraByte(int32_t aBlock);
    uint32_t NodeCount() const override;

    // Lines and shapes (cline.dat).
    int32_t ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity) override;
    TLineRec* ReadNodeLines(const TNodeRec& aNode, int32_t* aOutCount, uint32_t aReadType);
    int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode) override;
    int32_t ReadLineToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType);
    int32_t FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB) override;
    int32_t ReadNodeNeighbours(const TNodeRec& aNode, int32_t* aOutIds);
    int32_t GetRoadEndNode(const uint32_t* aRoad) override;
    TNodeRec* ReadRoadEndNode(TNodeRec* aOut, const uint32_t* aRoad);
    uint32_t GetLineFlags(TLineRec& aLine) override;
    uint8_t GetLineProfileSpeed(TLineRec& aLine);
    void CheckLineCorrections(TLineRec& aLine);
    int32_t GetLineNameId(TLineRec& aLine) override;
    int32_t GetLineRoadNumberId(TLineRec& aLine);
    int32_t GetCurrentLineNameId(const TLineRec& aLine);
    int32_t CompleteLineFromReverse(TLineRec& aLine);
    int32_t GetNodeNameIds(const TNodeRec& aNode, int32_t* aOutName, int32_t* aOutName2);
    // As CLineReader::ReadLineShape: the number of points, -1, -4 or -9000.
    int32_t ReadLineShape(uint32_t* aOutRef, const TNodeRec& aA, const TNodeRec& aB, TPoint** aOutPoints,
                          int32_t* aOutCount, int8_t** aOutAttrs);

    // Node tails, junction groups, line buffers, road references and map locations (records).
    int32_t ReadNodeLinesWithShape(const TNodeRec& aNode, int32_t* aOutNodeName, int32_t* aOutNodeName2,
                                   uint32_t aReadType, TLineRec* aOut, int32_t aCapacity);
    uint32_t GetNodeRegionIndex(const TNodeRec& aNode);
    int32_t DecodeJunctionGroups(int32_t aLineCount, TLineRec* aLines, TBitReader& aReader);
    int32_t SkipJunctionGroups(int32_t aLineCount, TBitReader& aReader);
    void ReleaseLineBuffers(TLineRec& aLine) override;
    void ReleaseShapePoints(TPoint* aPoints);
    void ReleaseAttributeBuffer(int8_t* aBytes);
    void MakeRoadIdFromLine(uint32_t* aOut, const TLineRec& aLine);
    void MakeRoadIdFromLineEnd(uint32_t* aOut, const TLineRec& aLine);
    // 1 the location still matches the map, 0 not, -9000 when the map cannot be read.
    int32_t IsLocationOnMap(TLocation& aLocation);

    // Names and road numbers (cname.dat).
    int32_t ReadNameText(int32_t aNameId, Tdes& aOut, int32_t* aLanguage, int32_t aWantedLanguage = -1);
    int64_t GetNameBitOffset(int32_t aNameId);
    bool IsNameGroup(int32_t aNameId) const;
    int32_t ListNameGroup(int32_t aGroupId, TNameID* aOut, int32_t aCapacity);
    int32_t ResolveNameGroup(int32_t aGroupId, int32_t aWantedLanguage);
    // In place, with the capitalisation rules of the region the map lies in.
    void CapitaliseName(Tdes& aText, int32_t aStyle, int32_t aLanguage) const;
    // Joins road number aRoadNumberId to aText: 0 (also for -1), or -9000.
    int32_t AppendRoadNumber(int32_t aRoadNumberId, Tdes& aText);

    // House numbers ("housenrs.dat") and spoken names (the phoneme file).
    int32_t OpenHouseNumbers();  // 0, -4 or -9000
    void CloseHouseNumbers();
    CHouseNumberFile* HouseNumbers();  // null while not open
    // The house-number ranges of line aLineIndex of aNode, with the line's
    // shape from its higher-numbered node: the count, -9000 or -4 (out of
    // memory), with nothing kept in aOut on either.
    int32_t ReadLineHouseNumbers(const TNodeRec& aNode, int32_t aLineIndex, TLineHouseNumbers& aOut);
    // For a street or a location on a line: the numbers matching its
    // house-number text, else the numbers nearest its point; the count, -1
    // when the line has none, 0 for other kinds, -9000.
    int32_t GetLineHouseNumbers(const TLocation& aLocation, CSimpleArray<THouseNumber>& aOut);
    // The junction-lane record of the line aNode -> aOtherNode stored at
    // aNode: the number of entries, -1 no such line, -9000.
    int32_t ReadJunctionLanes(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TJunctionLanes& aLanes);
    // Puts the location on the number's line at the number: 0 or -9000.
    int32_t ApplyHouseNumber(TLocation& aLocation, const THouseNumber& aNumber, int32_t aWithName);
    int32_t OpenPhonemes(const Tdes& aFolder, int32_t aOpenMode);  // 0, -1 missing, -4, -20, -9000
    void ClosePhonemes();
    bool PhonemesOpen() const;
    int32_t GetNamePhonemeId(int32_t aNameId, int32_t* aOut);
    int32_t ReadPhonemeText(int32_t aPhonemeId, Tdes& aOut, int32_t* aLanguage);
    int32_t GetNamePhonemes(int32_t aNameId, Tdes& aOut, int32_t aFlags = 0);

    // Line-direction tests on a line's flag word.
    static int32_t IsLineClosed(uint32_t aFlags) { return (aFlags & 0x18) == 0x18; }
    static int32_t IsLineClosedBothWays(uint32_t aFlags) { return (aFlags & 0x18) == 0x18; }
    static int32_t IsLineOneWay08(uint32_t aFlags) { return (aFlags & 0x18) == 0x08; }
    static int32_t IsLineOneWay10(uint32_t aFlags) { return (aFlags & 0x18) == 0x10; }
    static int32_t IsLineTwoWay(uint32_t aFlags) { return (aFlags & 0x18) == 0; }
    static int32_t IsLineNotBlocked10(uint32_t aFlags) { return (aFlags & 0x10) == 0; }
    int32_t IsLineOneWay10(TLineRec& aLine) { return IsLineOneWay10(GetLineFlags(aLine)); }

    // Line geometry: headings (Headings.cpp), connector lines and graph accessors
    // (Connectors.cpp), points on lines (LineProjection.cpp).
    // Headings are 0..359 or KNoHeading; references are those of ReadLineShape
    // (at the higher-numbered end), KNoRoad when the nodes are not joined.
    TRoadID GetLineEndAngles(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAngleA, int16_t* aAngleB) override;
    TRoadID GetHeadingAtDistance(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aDistance);
    TRoadID GetLineHeadingAndBounds(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, TRect* aBounds);
    int16_t GetLineStartAngle(const TLineRec& aLine, int32_t aLength) override;
    // The shape a->b continued over the following lines until more than
    // aMinLength metres; *aOutPoints from AllocShapeBuffer (ReleaseShapeBuffer).
    int32_t GetShapeAlongLines(TNodeRec& aA, const TLineRec& aLine, TNodeRec& aB, TPoint** aOutPoints,
                               int32_t aMinLength, int32_t* aTotalLength);
    int32_t AreLinesParallel(const TLineRec& aLineA, const TLineRec& aLineB, int32_t aMaxGap, int32_t* aHeading);
    int32_t RunsAlongside(const TLineRec& aLine, const TLineRec& aOther);

    int32_t IsConnectorLine(const TLineRec& aLine, int32_t aLengthRule);
    int32_t IsConnectorLine(const TLineRec& aLine) override { return IsConnectorLine(aLine, 1); }
    // Crossings (Crossings.cpp): the length in metres of the connector chain
    // holding aLine, and every drivable line touching the nodes joined to
    // aStartNode by short connectors (0, -4, or -9000).
    int32_t GetConnectorChainLength(const TLineRec& aLine);
    int32_t CollectCrossingLines(int32_t aStartNode, TRect& aBounds, CRoadNodes& aLines);
    int32_t IsCarriagewayConnector(const TNodeRec& aA, const TLineRec& aLine, const TNodeRec& aB,
                                   int32_t aReferenceHeading);
    int32_t IsLoopConnector(const TLineRec& aLine);
    int32_t IsShortBranch(const TLineRec& aLine);
    // The lines of aNode without the line to aOtherNode (kept readable at
    // index *aCount) and without the first non-road line; free with
    // CLineReader::FreeLineArray. Null when the lines cannot be read.
    TLineRec* GetOtherLines(int32_t aOtherNode, int32_t* aCount, const TNodeRec& aNode);
    int32_t ReadLineByRef(const TRoadID* aRef, TLineRec* aOut, uint32_t aReadType);
    int32_t ReadNodeLineAt(const TNodeRec& aNode, int32_t aIndex, TLineRec* aOut, uint32_t aReadType);
    int32_t LineExistsBetween(int32_t aNodeA, TLineRec* aOut, int32_t aNodeB);
    TRoadID MakeLineRef(int32_t aNodeA, int32_t aNodeB);
    TRoadID MakeLineRefOrdered(int32_t aNodeA, int32_t aNodeB);
    TRoadID ReverseLineRef(const TRoadID* aRef);
    static int32_t LineHasExtraBit01(const TLineRec& aLine) { return (aLine.iExtra & 3) != 0 ? 1 : 0; }
    uint16_t GetNodeRegion(int32_t aNode);
    const TMapRegion* GetNodeRegionRecord(int32_t aNode);
    const TCountrySection* GetNodeRegionSection(const TNodeRec& aNode);
    // Shape buffers from the shape pool (the heap when it is full); FreeBuffer
    // gives any pool or heap buffer back where it came from.
    TPoint* AllocShapeBuffer(int32_t aCount);
    int8_t* AllocAttributeBuffer(int32_t aCount);  // released by ReleaseAttributeBuffer
    void FreeBuffer(void* aBuffer);
    void ReleaseShapeBuffer(TPoint* aBuffer) { ReleaseShapePoints(aBuffer); }
    // The corrected nodes of the map corrections (null: the map has none).
    void SetCorrectedNodes(MCorrectedNodes* aNodes) { iCorrectedNodes = aNodes; }
    // The map-correction index (owned from now on; the one held before is
    // deleted), also as the corrected nodes; null: the map as compiled.
    void SetPatchIndex(CMapPatchIndex* aIndex);
    CMapPatchIndex* PatchIndex() const { return iPatchIndex; }
    MCorrectedNodes* CorrectedNodes() const { return iCorrectedNodes; }

    int32_t ProjectOnLine(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest,
                          int32_t* aPieceIndex, int32_t* aFromA, int32_t* aToB) override;
    int32_t PointAlongLine(TPoint* aPoint, const TNodeRec& aA, const TNodeRec& aB, int32_t aDistance,
                           TPoint* aPieceStart, TPoint* aPieceEnd, int32_t aSide);
    int32_t PointAlongLineById(TPoint* aPoint, int32_t aNodeA, int32_t aNodeB, int32_t aDistance);
    int32_t DistanceToLineSide(const TPoint& aPoint, const TLineRec& aLine, int32_t* aSide, TPoint* aOffsetPoint);
    int32_t DistanceToLine(const TPoint& aPoint, const TLineRec& aLine);
    int32_t GetDistancesAlongLine(const TPoint& aPoint, const TNodeRec& aA, const TNodeRec& aB, int32_t* aFromA,
                                  int32_t* aToB);
    int32_t GetLocationEndDistances(int32_t* aToSecond, const TLocation& aLocation, int32_t* aFromFirst);
    int32_t DistanceAlongShapeToPoint(const TNodeRec& aA, const TLineRec& aLine, const TNodeRec& aB,
                                      const TPoint& aTarget, int32_t aPieceIndex);
    int32_t ProjectFromNode(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest);
    int32_t AppendShapePoints(const TNodeRec& aA, int32_t aMaxLength, TPoint* aPoints, const TNodeRec& aB,
                              int32_t* aCount);

    // The caches (for trimming, the pool and tests).
    CGameFileCache& NodeCache() { return iNodeCache; }
    CGameFileCache& LineCache() { return iLineCache; }
    CGameFileCache& NameIndexCache() { return iNameIndexCache; }
    CGameFileCache& NameRecordCache() { return iNameRecordCache; }
    CGameFileCache& NodeIndexCache() { return iNodeIndexCache; }
    CGameFileCache& MapInfoCache() { return iMapInfoCache; }
    int32_t OpenFileCount() const;  // map files currently open

    // ---- Street names, name languages, display names and spoken names (StreetNames.cpp)
    // Name styles: see ENameStyle in StreetNames.h. 0, or -9000; -1 gives an empty text.
    int32_t GetStreetName(int32_t aNameId, Tdes& aOut, int32_t aStyle, int32_t* aLanguage);
    int32_t ListNameGroup(int32_t aGroupId, CSimpleArray<TNameID>& aOut);
    int32_t ChooseNameByLanguage(const CSimpleArray<TNameID>& aList, const TNamePreference& aPreference,
                                 int32_t* aMatchKind) const;
    int32_t FindNameGroupMember(int32_t aGroupId, const Tdes& aText, int32_t aRegion);
    int32_t ResolveNameGroupPreferred(int32_t aWhich, int32_t aNameId);
    int32_t IsOtherLanguage(int32_t aUiLanguage, int32_t aLanguageIndex) const;
    // Display and voice language: display-locale indexes (-1 none; a voice
    // language of -1 follows the display language).
    void SetPreferredLanguage(int32_t aLocale);
    void SetVoiceLanguage(int32_t aLocale);
    int32_t PreferredLocale(int32_t aWhich) const;       // 0 display, 1 voice
    int32_t PreferredMapLanguage(int32_t aWhich) const override;  // its map language, -1 none
    int32_t CountryLanguage() const override;  // the screens' view (ScreenMap.cpp)
    void GetNamePreference(int32_t aWhich, TNamePreference& aOut) const;
    // Settings the application writes.
    void SetEuropeanRoadNumbersFirst(bool aOn) { iEuropeanRoadsFirst = aOn; }
    bool EuropeanRoadNumbersFirst() const { return iEuropeanRoadsFirst; }
    void SetRoadNumberFirst(bool aOn) { iRoadNumberFirst = aOn; }
    void SetPhonemesInAnyLanguage(bool aOn) { iPhonemesAnyLanguage = aOn; }
    // Links to the services that the correction store and the name search
    // provide; null while they do not exist. The place lookup starts as the
    // map's own name search (TNameFinderPlaces).
    void SetCorrectionNames(MCorrectionNames* aNames);
    void SetPlaceFinder(MPlaceFinder* aFinder) { iPlaceFinder = aFinder; }
    int32_t GetLineStreetName(TLineRec& aLine, Tdes& aOut, uint32_t aFlags, int32_t* aLanguage,
                              int32_t aLanguageChoice);
    int32_t GetNodeDisplayName(const TNodeRec& aNode, Tdes& aOut, uint32_t aFlags, int32_t aNameId,
                               int32_t* aLanguage);
    void NodeKindText(Tdes& aOut, int32_t aNodeClass) const;
    int32_t GetNodeStreetNames(int32_t aNodeId, Tdes& aOut);
    int32_t GetCityNameInLanguage(const int32_t aCity[ECityWords], int32_t aCityId, Tdes& aOut);
    int32_t GetLinePhonemes(Tdes& aOut, TLineRec& aLine);
    int32_t OpenPhonemesForLanguage(int32_t aAlternative);
    // The map database's text resource (texts 0 to 11, "undefined" until set):
    // SetCoreText gives 0, -6 for an index out of range, -4 out of memory.
    void GetCoreText(int32_t aIndex, Tdes& aOut) const;
    int32_t SetCoreText(int32_t aIndex, const Tdes& aText);

private:
    int32_t ReadHouseNumberRecord(const TNodeRec& aNode, int32_t aStoredIndex, TLineHouseNumbers& aOut, bool aSides,
                                  bool aTwoByte);
    int32_t ReadMapInfoBody(TInfoStreams& aStreams);
    int32_t ReadRegionTable(TInfoStream& aStream);
    int32_t ReadNodeBlockTable(TInfoStream& aStream);
    int32_t ReadSpeedBaseTable(TInfoStream& aStream, int32_t aLayers, TSpeedBaseTable& aOut);
    int32_t ReadProfiles(int32_t aOpenMode);
    int32_t ReadMapTexts(TInfoStream& aStream);
    int32_t LoadMapHuffmanTables(TInfoStream& aStream);
    int32_t OpenMapFile(RGameFile& aFile, const char* aName, int32_t aOpenMode);
    void SizeNameCaches();
    void ComputeMapStatistics();  // MinCityClass
    int32_t InitRecordReaders();
    int32_t InitNodeReader();
    void ReleaseRecordReaders();
    void SetParentFolder();
    uint8_t ClassOrProfileSpeed(TLineRec& aLine, uint32_t aFlags, int32_t aCap);
    bool UsesTimeProfiles() const;
    // The line's own speed byte as the profile picks it, 0 when none.
    int32_t OwnLineSpeed(const TLineRec& aLine) const;
    // The day the profile lookups last fell in.
    uint32_t iProfileDayStart = 0;
    uint32_t iProfileDayEnd = 0;
    int32_t iProfileWeekday = 4;

    bool iOpenFlag = false;
    int32_t iMaxNodeLevel = -1;
    bool iHasSeparateInfoFiles = false;
    RGameFile iMapInfoFile;
    RGameFile* iMetaFile = nullptr;
    RGameFile iTablesFile;
    RGameFile iLineFile;
    RGameFile iNodeFile;
    RGameFile iNameFile;
    RGameFile iProfilesFile;
    CGameFileCache iNodeCache;
    CGameFileCache iLineCache;
    CGameFileCache iNodeIndexCache;
    CCityTable iCityTable;
    CGameFileCache iNameRecordCache;
    CGameFileCache iNameIndexCache;
    CGameFileCache iSearchCache[4];
    int32_t iNameRecordWanted = 256;
    int32_t iNameIndexWanted = 256;
    int32_t iNameCount = 0;
    int32_t iNodeBitsPerNode = 0;
    int32_t iMinCityClass = 6;
    int32_t iPrefixFirst = 1;
    int32_t iOpenParam1 = 0;
    int32_t iOpenParam2 = 0;
    int32_t iOpenMode = 0;
    TMapInfo iInfo;
    TMapTables iTables;
    CGameFileCache iMapInfoCache;
    CData* iSelf = this;
    MMapAvoidList* iAvoidList;
    CMemBlockPool* iPool;
    int32_t iHighestFaceKind[6] = {};
    Tbuf<MaxPathLength> iMapFolder;
    Tbuf<MaxPathLength> iDataPath;
    Tbuf<MaxPathLength> iParentFolder;
    CDataCoreRsc* iRsc = nullptr;
    CLineSpeedSettings iLineSpeeds;
    int32_t iHostValue;
    CFileManager* iFiles;
    void* iLineBuffer = nullptr;  // the 2048-entry line buffer of the area scans
    CMapRecordReaders* iReaders = nullptr;  // while the map is open
    MCorrectedNodes* iCorrectedNodes = nullptr;  // line geometry: the corrected nodes, if any
    int64_t iPreset[16] = {628, 726, 1232, 714, 0, 0, 752, 825, 139, 514, 773, 512, 0, 447, 715, 469};

    // ---- name languages, name settings and the phoneme file choice (StreetNames.cpp)
    int32_t iDisplayLocale = -1;
    int32_t iVoiceLocale = -1;
    bool iEuropeanRoadsFirst = false;
    bool iRoadNumberFirst = false;
    bool iPhonemesAnyLanguage = false;
    static int32_t DefaultPhonemeChoice();  // 0 on device model 26, else 1
    int32_t iPhonemeChoice = DefaultPhonemeChoice();  // 1 "cphoneme.dat", 0 "cphonmlh.dat"
    Tbuf<MaxPathLength> iPhonemeFolder;
    int32_t iPhonemeOpenMode = 0;
    MCorrectionNames* iCorrectionNames = nullptr;
    MPlaceFinder* iPlaceFinder = nullptr;

    // ---- Road-graph queries of the map browser and the map corrections ----
public:
    // Path codes (PathCodes.cpp): a run of lines as 4-bit line indexes,
    // lowest first; 0, 14 and 15 end it. 0 or -9000 unless said otherwise.
    int32_t ExpandPathCode(uint32_t aCode, TRoadID aFirst, CRoadNodes& aOut);
    int32_t ReversePathCode(uint32_t& aReversed, uint32_t aCode, TRoadID aFirst, TRoadID& aLast);
    int32_t GetPathCodeNodes(const int32_t aStartPair[2], uint32_t aCode, CSimpleArray<int32_t>& aOut);
    int32_t RouteFollowsPathCode(int32_t aPosition, uint32_t aCode, const CRoadNodes& aRoute);  // 1 or 0

    // Picking streets, crossings and lines (Picking.cpp). aIgnoreNames 0
    // keeps a street segment to one street name, 1 walks across name changes.
    int32_t GetLocationStreetSegment(const TLocation& aLocation, CRoadNodes& aList, TRect* aBounds);
    int32_t WalkStreetSegment(int32_t aNodeA, int32_t aNodeB, CRoadNodes& aList, TRect* aBounds, int32_t aIgnoreNames);
    int32_t GetLineShapeBounds(int32_t aNodeA, int32_t aNodeB, TRect& aOut);
    int32_t GetRoadListBounds(TRect& aOut, const CRoadNodes& aList);
    int32_t PickNearestCrossing(const TPoint& aPoint, TLocation& aOut, CRoadNodes& aCrossingLines,
                                int32_t aAdmitRoundabouts);
    int32_t PickNearestLineOfSet(const TPoint& aPoint, int32_t aLimit, const CRoadNodes& aCandidates, TLocation& aOut,
                                 int16_t* aHeading, int32_t aReportBlocked);

    // Road selections: the selected lines and the node at each one's other
    // end (RoadSelection.cpp, RoadSelection.h).
    int32_t ToggleSelectedRoad(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, TLineRec& aTapped, int32_t* aChange,
                               CRoadNodes* aContinued, int32_t aSameNameOnly);
    int32_t DistanceToSelection(const TLineRec& aLine, const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds);
    int32_t ContinuesSelectedStreet(TLineRec& aLine, const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds,
                                    CRoadNodes* aContinued);
    int32_t PruneShortSelectionStubs(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, int32_t aNode);
    int32_t SumConnectedSelectedLength(const TLineRec& aLine, const CRoadNodes& aLines,
                                       const CSimpleArray<int32_t>& aEnds, CSimpleArray<int32_t>& aChosen,
                                       int32_t aBudget);
    int32_t FillSelectionGaps(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, int32_t aNewCount);
    int32_t GetRoadListEndNodes(const CRoadNodes& aLines, CSimpleArray<int32_t>& aOut);
    int32_t GetRoadListNodes(CSimpleArray<int32_t>& aOut, const CRoadNodes& aLines);
    int32_t AddNeighbourNodes(CSimpleArray<int32_t>& aNodes);
    int32_t RoadListHasOtherName(const Tdes& aText, const CRoadNodes& aLines);

    // Road lists for map corrections (RoadLists.cpp, RoadLists.h).
    int32_t OrderRoadList(CRoadNodes& aList, int32_t aSkipNodeEntries);
    int32_t RotateRoadListStart(CRoadNodes& aList);
    int32_t SplitRoadListIntoSegments(CRoadNodes& aList);
    int32_t FindSegmentsBetweenNodes(int32_t aStart, int32_t aTarget, CRoadNodes& aOut);
    int32_t GetRoadListShape(const CRoadNodes& aList, CSimpleArray<TPoint>& aPoints);
    int32_t AddParallelRoads(int32_t aSpeedLimit, const CRoadNodes& aRoad, CRoadNodes& aOut);

    // Crossing paths and turn restrictions (CrossingPaths.cpp, CrossingPaths.h).
    int32_t ListCrossingPaths(const TLocation& aCrossing, CRoadNodes& aLines, CSimpleArray<TCrossingPath>& aPaths);
    int32_t ListAlternativePaths(const TCrossingPath& aPath, CSimpleArray<TCrossingPath>& aOut);
    int32_t ListPathsIntoTail(const TCrossingPath& aPath, int32_t aTailStart, CSimpleArray<TCrossingPath>& aOut);
    int32_t ClassifyPathRestrictions(TCrossingPath& aPath);
    int32_t PropagatePathRestrictions(CSimpleArray<TCrossingPath>& aPaths);
    int32_t AddMirrorRestrictions(CSimpleArray<TCrossingPath>& aPaths);

    // Roundabout candidates (Roundabouts.cpp, Roundabouts.h).
    int32_t FindRoundaboutCandidate(int32_t aStartNode, TRoundaboutCandidate& aOut, CRoadNodes* aLines);
    int32_t GetBranchLengthToCrossing(const TLineRec& aLine, int32_t aLimit, int32_t aOpenOnly);
    int32_t IsJunctionNode(int32_t aNode);
    int32_t GetSegmentEndNodes(const TLineRec& aLine, TNodeRec aOut[2]);

    // Places ahead and area shares (PlacesAhead.cpp, PlacesAhead.h).
    int32_t FindPlacesAhead(const TPoint& aPoint, int32_t aHeading, int32_t aMaxDistance, int32_t aHalfAngle,
                            CSimpleArray<TAreaCityInfo>& aOut);
    int32_t GetAreaShares(const TPoint aCorners[2], CSimpleArray<TAreaFaceInfo>& aOut);

    // Area scans over the cell index, nearest searches and the render cache (AreaScans.cpp, NearestSearch.cpp).
public:
    CMemBlockPool* BlockPool() const override { return iPool; }
    CRenderCache* RenderCache();  // null when it cannot be had
    MFaceCellIndex* FaceCellIndex() const { return iFaceCellIndex; }
    void SetFaceCellIndex(MFaceCellIndex* aIndex) { iFaceCellIndex = aIndex; }
    // The cell reader: the line lists of the consecutive nodes of one cell.
    void BeginCellLines(const TNodeRec* aFirstNode, CAreaResolver& aResolver, int32_t aNodeCount);
    TLineRec* ReadNextCellNodeLines(int32_t* aLineTotal, CAreaResolver& aResolver, int32_t aReadType);
    // Scans; the Begin calls return 0, or -9000 when the cell index is corrupt.
    int32_t BeginAreaScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, CAreaResolver& aResolver) override;
    int32_t BeginNodeScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, CAreaResolver& aResolver) override;
    int32_t BeginDetailScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, int32_t aScale,
                            CAreaResolver& aResolver);
    int32_t NextDetailLevel(CAreaResolver& aResolver);
    int32_t BeginCacheScan(const TRect& aArea, CAreaResolver& aResolver, const TRect* aRects, int32_t aRectCount);
    int32_t NextCacheLevel(CAreaResolver& aResolver);
    int32_t NextCacheCell(CAreaResolver& aResolver, int32_t aDecoded);
    TNodeRec* NextNodeInArea(CAreaResolver& aResolver) override;
    TLineRec* NextLineInArea(int32_t* aSegment, CAreaResolver& aResolver, int32_t aReadType) override;
    int32_t AlongLineDistance(const TPoint& aPosition, int32_t aNodeA, int32_t aNodeB, int32_t aLimit) override;
    int32_t CacheUnits(int32_t aCache) const override;
    void GrowCache(int32_t aCache, int32_t aUnits) override;
    // A resolver made for this map's scans (RoadGraph.cpp).
    CAreaResolver* NewAreaResolver() override;
    TLineRec* NextLineOfCell(int32_t aReadType, CAreaResolver& aResolver);
    // aKept: through the render cache's kept nodes (the renderer's scans).
    int32_t ReadNodeRange(int32_t aCount, int32_t aFirst, TNodeRec* aOut, bool aKept = false);
    TNodeRec* ReadNodeKept(int32_t aId, TNodeRec* aOut, bool aKept);
    int32_t ReadRawNodeRecords(int32_t aFirst, int32_t aCount, CAreaResolver& aResolver);
    // The line of aNode towards aOtherNode with its shape steps (read types 7
    // and 8): its index at aNode, -1 when none, -9000 when unreadable.
    // aKept: through the render cache's kept node lines (the renderer's scans).
    int32_t ReadLineToNodeWithShape(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, int32_t aReadType,
                                    bool aKept = false);
    // Nearest searches.
    int32_t FindNearestNode(const TPoint& aPoint, TNodeRec* aOut, int32_t aRadius);
    int32_t FindNodesAtPoint(const TPoint& aPoint, CSimpleArray<TNodeRec>& aOut);
    int32_t FindNearestCity(const TPoint& aPoint, const TRect* aBounds, TNodeRec* aOut, int32_t aBySize) override;
    int32_t GetCitySearchRadius(const TLocation& aLocation);
    int32_t FindNearestLineAt(const TPoint& aPoint, TLineRec* aOut, TRect* aPiece, int32_t* aPieceIndex,
                              int32_t aRadius, int32_t aNamedOnly);
    int32_t RoadClassAtPoint(const TPoint& aPoint, int32_t* aFirstFlagBit, int32_t aRadius);
    int32_t IsNearDrivableRoad(const TPoint& aPoint, int32_t aAvoidListed);
    int32_t NearestNodePosition(const TPoint& aPoint, TPoint* aOut);
    int32_t FindDepartureCandidates(TLocation aOut[4], const TPoint& aPoint, int32_t aAvoidListed,
                                    int32_t aAvoidUnpaved);
    static int32_t CityClassRadius(int32_t aClass);

private:
    int32_t StartScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, int32_t aScale, int32_t aShapes,
                      int32_t aMode, int32_t aKind, CAreaResolver& aResolver, bool aLines);
    int32_t DecodeCellNodeLines(CAreaResolver& aResolver, const TNodeRec& aNode, int32_t aReadType);
    // ReadNodeLinesWithShape, through the render cache's kept node lines for
    // the renderer's read type when aKept.
    int32_t ReadShapedNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity, bool aKept);
    TRenderCacheHolder iRenderCache;
    MFaceCellIndex* iFaceCellIndex = nullptr;

    // ---- Streets and crossings (Streets.cpp) ----
public:
    // Collects the street of aLine (its name resolved by aName when given)
    // into the cache slot aFlags & 1 (flags: the walk flags of RoadFinder.h);
    // appends the street's roads to aRoads and copies its bounds when asked.
    // 0, -4, or the walk's error.
    int32_t CollectStreet(TLineRec& aLine, const Tdes* aName, CRoadNodes* aRoads, TRect* aBounds, int32_t aFlags);
    // The crossings of a street location: a header entry, then the side
    // streets by folded text. The entry count, -4 or -9000; sets the
    // location's bounds to the street's.
    int32_t GetStreetCrossings(TLocation& aLocation, CCrossings& aOut);
    int32_t AddLineNamesToCrossings(TLineRec& aLine, CSimpleArray<TCrossingID>& aList, const TPoint& aPoint,
                                    uint32_t aFlags);  // 0 or -4
    // The street location at a crossing node, named "street - crossing": 0 or -9000.
    int32_t SetLocationToCrossing(TLocation& aLocation, int32_t aNode, const Tdes* aCrossingName);
    int32_t GetCrossingNodes(TLocation& aLocation, CSimpleArray<TNodeRec>& aOut);  // 0, -9000
    int32_t GetCityCentreLinkEnds(const TLocation& aLocation, CSimpleArray<TNodeRec>& aOut);  // 0, -9000
    // Kind 0 stands for the location's own kind. 1, 0, -9000.
    int32_t LocationHasOpenRoad(TLocation& aLocation, int32_t aKind);
    // Whether the location lies on a line with the flag: 4 toll, 128
    // unpaved, 1024 car-pool lane; aMode 0 departure, 1 destination, 2 via.
    int32_t LocationHasLineFlag4(const TLocation& aLocation, int32_t aKind, int32_t aMode);
    int32_t LocationHasLineFlag128(const TLocation& aLocation, int32_t aKind, int32_t aMode);
    int32_t LocationHasLineFlag1024(const TLocation& aLocation, int32_t aKind, int32_t aMode);
    // 0 a named cross street, 1 a named line of form of way 4, 2 of form 5,
    // -1 none, -4 when the search cannot go on.
    int32_t FindNearestCrossStreet(TLocation& aLocation, const TPoint& aPoint, Tdes* aName, int32_t* aDistance,
                                   int32_t aRadius, int32_t aNamedOnly);
    // Names a city node after a crossing at it: 0, -1 not applicable, -9000.
    int32_t AttachCrossingToCityNode(TLocation& aCityNode, const TLocation& aCrossing);
    int32_t StreetWalkCount() const;  // street walks done since the map opened (the cache at work)

    // ---- Locations on the map (LocationResolve.cpp, Location.cpp) ----
    // 1 when tied to a node or line; else 0 with a position location at aPoint.
    int32_t SnapLocationToRoad(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin, const Tdes* aTitle,
                               int32_t aRadius, int32_t aNameStyle);
    int32_t SetLocationToNearestLine(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin, const Tdes* aTitle,
                                     int32_t aRadius, int32_t aNamedOnly, int32_t aNameStyle);
    // 0, -1 for no reference, -9000.
    int32_t SetLocationOnRoad(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin, const TRoadID* aRef,
                              int32_t aSnapToNodes);
    // Metres from aPoint to the line, or -9000.
    int32_t SetLocationOnLineBetween(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TLocation& aLocation);
    int32_t SetLocationAtLineMiddle(TLocation& aLocation, int32_t aNodeA, int32_t aNodeB);  // 0, -9000
    int32_t MoveLocationToLineMiddle(TLocation& aLocation);                                 // 0, -9000
    int32_t MoveLocationToStreetMiddle(TLocation& aLocation);  // 0, -1 no middle, -9000
    int32_t ConvertLocationToStreet(TLocation& aLocation);     // 1 named street, 0 not
    int32_t StreetNameAtPoint(const TPoint& aPoint, Tdes* aName, int32_t aRadius, int32_t aNamedOnly);
    int32_t IsLocationOnMapCached(TLocation& aLocation);
    int32_t IsLocationOnNonRoadLine(const TLocation& aLocation) const;
    // 0 with the index of the road where the location lies; else the least
    // distance from its map point to a road node (index of that road), the
    // largest integer past the end, -9000.
    int32_t FindLocationInRoads(int32_t* aIndex, const CRoadNodes& aRoads, const TLocation& aLocation,
                                int32_t aStartIndex);
    // A stored whole-street location completed on this map from the place
    // aResolved found at its point: 1 when aResolved now names the stored
    // street (or crossing), 0 when the street is not there, -9000.
    int32_t CompleteStreetLocation(TLocation& aResolved, const TLocation& aStored);

    // ---- House numbers of streets (StreetHouseNumbers.cpp) ----
    // The street's numbers matching aNumber (flag 4: ordered from the
    // location's point rather than its city's centre): the count, -9000.
    int32_t FindStreetHouseNumbers(const TLocation& aStreet, const Tdes& aNumber, CSimpleArray<THouseNumber>& aOut,
                                   int32_t aFlags);
    // The street's numbers next to the location's: 2 exact, 1 a number on
    // each side, 0 otherwise, -4, -9000.
    int32_t FindHouseNumberOnStreet(const TLocation& aLocation, THouseNumber& aBelow, THouseNumber& aAbove,
                                    int32_t aAllConnected);

    // ---- Map defaults (MapDefaults.cpp) ----
    void GetDefaultPosition(TPoint* aOut);
    int32_t CheckMapVersion(const int32_t aInfo[8]) const;  // 0, 1 kind not handled, 2 too old
    int32_t SelectRouteRegion(int32_t aNodeA, int32_t aNodeB);
    int32_t UsesRegionalProfiles(TLocation aA, TLocation aB);
    const char* RouteRegionText() const { return iRouteRegionText; }
    // The map's largest places, built step by step by the application.
    CMajorPlaces& MajorPlaces();

private:
    CStreetCache* StreetCache();  // null when memory runs out
    void ReleaseStreetCache();
    int32_t StreetNameIdForName(TLineRec& aLine, const Tdes* aName, int32_t* aRegion);
    int32_t LocationStandInNodes(const TLocation& aLocation, int32_t aKind, CSimpleArray<TNodeRec>& aOut);
    int32_t LocationHasLineFlag(const TLocation& aLocation, int32_t aKind, int32_t aMode, uint32_t aBit);
    void SetNodeLocation(TLocation& aLocation, const TNodeRec& aNode, const Tdes* aTitle);
    int32_t CheckLocationHouseNumber(TLocation& aLocation);
    CStreetCache* iStreets = nullptr;
    CMajorPlaces* iMajorPlaces = nullptr;
    TPoint iDefaultPosition;
    int32_t iRouteRegionCode = 0;
    char iRouteRegionText[4] = {};

    // ---- Faces, face layers and outline tables (DataFaces.cpp, FaceScan.cpp) ----
public:
    // Layer 0 overview ("OVERVIEW.MET"/".DAT"), 1 city map, 2 faces: 0, -1
    // for a missing file, -5 for a header of another map, -4, -9000, or the
    // error of the overview's outline tables.
    int32_t OpenFaceLayer(const Tdes& aFolder, int32_t aLayer, int32_t aOpenMode);
    // The single faces layer ("faces.met" from version 760, "faces.dat").
    int32_t OpenFaces(const Tdes& aFolder, int32_t aOpenMode);
    void SelectFaceLayer(int32_t aLayer);
    void CloseFaceLayers();
    void ReleaseFaceLayerCaches();
    bool HasFaces() const;  // the current layer has faces
    CMapFaces* Faces() const { return iFaces; }
    // The map-correction index, owned; null when the map has no corrections file.
    CMapPatchIndex* iPatchIndex = nullptr;
    // Outline tables: the map's (from the map information or the faces file,
    // level 0 cut at its first record of kind 3 or above) and the two sets of
    // maps with outline layers ("borders.dat", the overview data): 0, -4, -9000.
    int32_t ReadOutlineTables(CGameFileCache& aStream);
    int32_t ReadOutlineSet(CGameFileCache& aStream, int32_t aSet);
    const TOutlineTables* OutlineTables() const;
    const TOutlineTables* OutlineSet(int32_t aSet) const;
    // aCount bytes at a level's base offset + aOffset of the map's outline
    // data, or of outline set aSet: 0, -9000, or a negative position itself.
    int32_t ReadOverviewSection(int32_t aLevel, int32_t aOffset, void* aDest, int32_t aCount);
    int32_t ReadMetSection(int32_t aLevel, int32_t aSet, int32_t aOffset, void* aDest, int32_t aCount);

    // Face kinds of the current layer and the detail levels that show them.
    int32_t FaceKindIndex(int32_t aKind) const;
    int32_t FaceIndexKind(int32_t aIndex) const;
    int32_t FaceKindMinLevel(int32_t aKind) const;
    bool IsFaceKindVisible(int32_t aKind, int32_t aDetail) const;
    int32_t HighestFaceKind(int32_t aDetail) const;  // 0 to 5; 0 when none
    // The highest cell level that a face scan at detail 0 to 5 reads (the
    // detail level itself unless set otherwise).
    int32_t FaceLevelThreshold(int32_t aDetail) const;
    void SetFaceLevelThreshold(int32_t aDetail, int32_t aLevel);

    // Face scans through an area resolver made for this map. NextFace and
    // NextFaceInArea hand out faces whose points (from the shape point pool,
    // or lent by the render cache to a renderer's resolver: read only, and
    // valid until the scan's next call) the caller releases with ReleaseFace.
    void BeginFaceScan(const TRect& aArea, int32_t aMinLevel, int32_t aDetail, int32_t aScale,
                       CAreaResolver& aResolver);
    int32_t NextFace(CAreaResolver& aResolver, TFaceRec& aOut);  // the kind, -1 at the end of the cell
    int32_t NextFaceCell(CAreaResolver& aResolver);               // 1 with a cell loaded, 0 at the end
    int32_t NextFaceInArea(CAreaResolver& aResolver, TFaceRec& aOut);  // the kind, -1 at the end
    int32_t ReadFaceCellHeader(CAreaResolver& aResolver);         // 0, -4, -9000
    void BeginFaceCells(const TRect& aArea, CAreaResolver& aResolver);
    int32_t NextFaceCellRect(CAreaResolver& aResolver, TRect& aOut, int32_t aDetail);  // the kind, -1 at the end
    void ReleaseFace(TFaceRec& aFace);

private:
    TFaceMapValues FaceMapValues() const;
    int32_t OpenOutlineFiles(RGameFile& aTables);  // opening step 4
    void OpenFaceFiles();                          // opening step 7
    void SetHighestFaceKinds();                    // opening step 13
    int32_t FaceCaches(CGameFileCache** aOut);     // the face caches ShrinkCaches fits (at most 9)
    CMapFaces* iFaces = nullptr;
    int32_t iFaceLevelThreshold[6] = {0, 1, 2, 3, 4, 5};
};

// 1 when the direction field of the line's current flags (after the map
// corrections) is 0x08: the line may not be driven back towards its node.
int32_t IsLineDirection08(TLineRec& aLine, CData& aMap);
