// CData: the open map. One object per loaded map, created by the application
// core with the block pool, the avoid list and the file manager, opened once
// with Open and released by CloseMap (also run by the destructor). It owns the
// files of the map folder, a block cache per file, the map information and
// its decoding tables, the city table and the line speed settings.
#pragma once
#include <cstdint>

#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/LineSpeeds.h"
#include "DataCore/Database/MapInfo.h"
#include "DataCore/Database/MapTables.h"
#include "DataCore/Database/Regions.h"
#include "DataCore/Database/RoadId.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"
#include "search/CityTable.h"

class CFileManager;
class CData;

// The route planner's avoid list as the map sets it up when it opens.
class MMapAvoidList {
public:
    virtual ~MMapAvoidList() = default;
    virtual int32_t Init(CData* aMap) = 0;  // 0, or -4
};
class CDataCoreRsc;
class CMapRecordReaders;
class CHouseNumberFile;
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

class CData : public CBase {
public:
    CData(MMapAvoidList* aAvoidList, CMemBlockPool* aPool, CFileManager* aFiles, int32_t aHostValue,
          IRoutingFeatures* aFeatures = nullptr);
    ~CData() override;
    virtual int32_t IsMapCompatible() { return 1; }

    int32_t Open(const Tdes& aMapFolder, int32_t aParam1, int32_t aParam2, int32_t aOpenMode, const Tdes& aDataPath);
    void CloseMap();
    void ReleaseCaches();
    void ShrinkCaches();
    void GrowNameCaches(int32_t aFreeBytes);

    // The map information steps (MapInfo.cpp).
    int32_t ReadMapInfo(const Tdes& aMapFolder, int32_t aOpenMode);

    const TMapInfo& Info() const { return iInfo; }
    const TMapTables& Tables() const { return iTables; }
    CCityTable& CityTable() { return iCityTable; }
    CLineSpeedSettings& LineSpeedSettings() { return iLineSpeeds; }
    MMapAvoidList* AvoidList() const { return iAvoidList; }
    bool IsOpen() const { return iOpenFlag; }
    int32_t MapVersion() const { return iInfo.iMapVersion; }
    int32_t MapKind() const { return iInfo.iMapKind; }
    int32_t NameCount() const { return iNameCount; }
    int32_t PlainNameCount() const { return iInfo.iPlainNameCount; }
    int32_t NodeBitsPerNode() const { return iNodeBitsPerNode; }
    int32_t MaxNodeLevel() const { return iMaxNodeLevel; }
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

    // Regions and driving side of the open map (Regions.cpp).
    TMapRegionContext RegionContext() const;
    int32_t GetRegionOfPoint(const TPoint& aPoint) const;
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const;
    int32_t IsInChina(const TPoint& aPoint) const;
    int32_t IsInTaiwan(const TPoint& aPoint) const;
    int32_t IsAustraliaMap() const;
    int32_t IsTaiwanMap() const;
    int32_t IsChinaMap() const;
    int32_t IsNorthAmericanMap() const;
    int32_t IsSouthAmericaMap() const;
    int32_t IsEuropeMap() const;
    int32_t IsEuropeOrTaiwanMap() const;
    int32_t IsSidedMapInTaiwanOrSouthEastAsia() const;
    int32_t InitPrefixFirstFlag();
    int32_t PrefixFirst() const { return iPrefixFirst; }
    int32_t GetRoadWidth(int32_t aRoadClass, int32_t aFormOfWay, int32_t aFlagBit, int32_t aWide) const;

    // The record readers of the open map (DataRecords.cpp); on a closed map
    // they find nothing. Road references are TRoadID values.
    // Nodes (cnode.dat).
    TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut);
    const TNodeBlockHeader* GetNodeBlockHeader(int32_t aBlock);
    int64_t GetNodeLinesBitOffset(const TNodeRec& aNode);
    uint32_t NodeFieldWidths(int32_t aBlock);
    int32_t NodeBlockBaseX(int32_t aBlock);
    int32_t NodeBlockBaseY(int32_t aBlock);
    int64_t NodeBlockBitOffset(int32_t aBlock);
    uint32_t NodeBlockRegion(int32_t aBlock);
    bool NodeBlockHasExtraByte(int32_t aBlock);
    uint32_t NodeCount() const;

    // Lines and shapes (cline.dat).
    int32_t ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity);
    TLineRec* ReadNodeLines(const TNodeRec& aNode, int32_t* aOutCount, uint32_t aReadType);
    int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode);
    int32_t ReadLineToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType);
    int32_t FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB);
    int32_t ReadNodeNeighbours(const TNodeRec& aNode, int32_t* aOutIds);
    int32_t GetRoadEndNode(const uint32_t* aRoad);
    TNodeRec* ReadRoadEndNode(TNodeRec* aOut, const uint32_t* aRoad);
    uint32_t GetLineFlags(TLineRec& aLine);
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
    void ReleaseLineBuffers(TLineRec& aLine);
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
    void SetRoadNumberFirst(bool aOn) { iRoadNumberFirst = aOn; }
    void SetPhonemesInAnyLanguage(bool aOn) { iPhonemesAnyLanguage = aOn; }
    // Links to the services that the correction store and the name search
    // provide; null while they do not exist.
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
    int32_t ReadMapInfoBody(TInfoStreams& aStreams);
    int32_t ReadRegionTable(TInfoStream& aStream);
    int32_t ReadNodeBlockTable(TInfoStream& aStream);
    int32_t ReadSpeedBaseTable(TInfoStream& aStream, int32_t aLayers, TSpeedBaseTable& aOut);
    int32_t ReadProfiles(int32_t aOpenMode);
    int32_t ReadMapTexts(TInfoStream& aStream);
    int32_t LoadMapHuffmanTables(TInfoStream& aStream);
    int32_t OpenMapFile(RGameFile& aFile, const char* aName, int32_t aOpenMode);
    void SizeNameCaches();
    int32_t InitRecordReaders();
    int32_t InitNodeReader();
    void ReleaseRecordReaders();
    void SetParentFolder();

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
};
