// CData: the open map. One object per loaded map, created by the application
// core with the block pool, the avoid list and the file manager, opened once
// with Open and released by CloseMap (also run by the destructor). It owns the
// files of the map folder, a block cache per file, the map information and
// its decoding tables, the city table and the line speed settings.
#pragma once
#include <cstdint>

#include "DataCore/Database/CityTable.h"
#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/LineAvoidance.h"
#include "DataCore/Database/LineSpeeds.h"
#include "DataCore/Database/MapDrawSourceData.h"
#include "DataCore/Database/MapInfo.h"
#include "DataCore/Database/MapTables.h"
#include "DataCore/Database/Regions.h"
#include "DataCore/Database/RenderCache.h"
#include "DataCore/Database/RoadGraph.h"
#include "DataCore/Database/RoadId.h"
#include "DataCore/Database/RoadMatcher.h"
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

// Faces and outlines (FaceLayers.h, FaceScan.cpp).
class CAreaResolver;
class CMapFaces;
struct TFaceRec;
struct TFaceMapValues;
struct TOutlineTables;

class CData final : public CBase, public MRoadMatcher, public MDataDrawSource, public MRoadGraph {
public:
    CData(MMapAvoidList* aAvoidList, CMemBlockPool* aPool, CFileManager* aFiles, int32_t aHostValue,
          IRoutingFeatures* aFeatures = nullptr);
    ~CData() override;
    virtual int32_t IsMapCompatible() { return 1; }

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
    int32_t MapVersion() const { return iInfo.iMapVersion; }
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
    int32_t HasSpeedData() const;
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
    uint8_t GetLineSpeedByDay(int32_t aTime, TLineRec& aLine, int32_t aCap);
    uint8_t GetLineSpeedForDisplay(TLineRec& aLine);
    // Hundredths of a second to travel the whole line (capped speed).
    int32_t GetLineTravelTime(int32_t aTime, const MRouteSpeedSettings* aSource, TLineRec& aLine) override;

    // Regions and driving side of the open map (Regions.cpp).
    TMapRegionContext RegionContext() const;
    int32_t GetRegionOfPoint(const TPoint& aPoint) const;
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const override;
    int32_t IsInChina(const TPoint& aPoint) const override;
    // The rest of the road matcher's view (RoadMatcher.cpp).
    TPoint MapCentre() const override;
    void RefreshTimeDependentSpeeds() override;
    int32_t IsInTaiwan(const TPoint& aPoint) const;
    int32_t IsAustraliaMap() const;
    int32_t IsTaiwanMap() const;
    int32_t IsChinaMap() const;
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
    int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode);
    int32_t ReadLineToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType);
    int32_t FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB) override;
    int32_t ReadNodeNeighbours(const TNodeRec& aNode, int32_t* aOutIds);
    int32_t GetRoadEndNode(const uint32_t* aRoad) override;
    TNodeRec* ReadRoadEndNode(TNodeRec* aOut, const uint32_t* aRoad);
    uint32_t GetLineFlags(TLineRec& aLine) override;
    uint8_t GetLineProfileSpeed(TLineRec& aLine);
    int32_t GetLineNameId(TLineRec& aLine);
    int32_t GetLineRoadNumberId(TLineRec& aLine);
    int32_t GetCurrentLineNameId(const TLineRec& aLine);
    int32_t CompleteLineFromReverse(TLineRec& aLine);
    int32_t GetNodeNameIds(const TNodeRec& aNode, int32_t* aOutName, int32_t* aOutName2);
    void ReadLineShape(uint32_t* aOutRef, const TNodeRec& aA, const TNodeRec& aB, TPoint** aOutPoints,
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
    // shape from its higher-numbered node: the count, -9000 (-4 out of memory).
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
    TRoadID GetLineEndAngles(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAngleA, int16_t* aAngleB);
    TRoadID GetHeadingAtDistance(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aDistance);
    TRoadID GetLineHeadingAndBounds(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, TRect* aBounds);
    int16_t GetLineStartAngle(const TLineRec& aLine, int32_t aLength);
    // The shape a->b continued over the following lines until more than
    // aMinLength metres; *aOutPoints from AllocShapeBuffer (ReleaseShapeBuffer).
    int32_t GetShapeAlongLines(TNodeRec& aA, const TLineRec& aLine, TNodeRec& aB, TPoint** aOutPoints,
                               int32_t aMinLength, int32_t* aTotalLength);
    int32_t AreLinesParallel(const TLineRec& aLineA, const TLineRec& aLineB, int32_t aMaxGap, int32_t* aHeading);
    int32_t RunsAlongside(const TLineRec& aLine, const TLineRec& aOther);

    int32_t IsConnectorLine(const TLineRec& aLine, int32_t aLengthRule);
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
    void FreeBuffer(void* aBuffer);
    void ReleaseShapeBuffer(TPoint* aBuffer) { ReleaseShapePoints(aBuffer); }
    // The corrected nodes of the map corrections (null: the map has none).
    void SetCorrectedNodes(MCorrectedNodes* aNodes) { iCorrectedNodes = aNodes; }
    MCorrectedNodes* CorrectedNodes() const { return iCorrectedNodes; }

    int32_t ProjectOnLine(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest,
                          int32_t* aPieceIndex, int32_t* aFromA, int32_t* aToB);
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
    int32_t PreferredMapLanguage(int32_t aWhich) const;  // its map language, -1 none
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
    // A resolver made for this map's scans (RoadGraph.cpp).
    CAreaResolver* NewAreaResolver() override;
    TLineRec* NextLineOfCell(int32_t aReadType, CAreaResolver& aResolver);
    int32_t ReadNodeRange(int32_t aCount, int32_t aFirst, TNodeRec* aOut);
    int32_t ReadRawNodeRecords(int32_t aFirst, int32_t aCount, CAreaResolver& aResolver);
    // The line of aNode towards aOtherNode with its shape steps (read types 7
    // and 8): its index at aNode, -1 when none, -9000 when unreadable.
    int32_t ReadLineToNodeWithShape(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, int32_t aReadType);
    // Nearest searches.
    int32_t FindNearestNode(const TPoint& aPoint, TNodeRec* aOut, int32_t aRadius);
    int32_t FindNodesAtPoint(const TPoint& aPoint, CSimpleArray<TNodeRec>& aOut);
    int32_t FindNearestCity(const TPoint& aPoint, const TRect* aBounds, TNodeRec* aOut, int32_t aBySize);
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
    TRenderCacheHolder iRenderCache;
    MFaceCellIndex* iFaceCellIndex = nullptr;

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
    // NextFaceInArea hand out faces whose points (from the shape point pool)
    // the caller releases with ReleaseFace.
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
