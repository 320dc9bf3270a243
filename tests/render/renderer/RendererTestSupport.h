// What the drawing-pass tests share: a view of a map that answers like the
// map but may claim pre-built road layers, a clock that lets every slice run
// out, and the pictures of a session as test surfaces.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DataCore/Database/views/MapDrawSource.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Tdes.h"
#include "platform/Clock.h"
#include "render/renderer/MapRenderCache.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tools/maprender/MapRenderSession.h"

namespace rendertest {

// The map itself in every answer, but for the ones a test sets.
struct TForwardingSource : MMapDrawSource {
    explicit TForwardingSource(MMapDrawSource& aMap) : iMap(aMap) {}
    TRect MapBounds() const override { return iMap.MapBounds(); }
    int32_t IsNewerFormat() const override { return iMap.IsNewerFormat(); }
    int32_t IsMapOfEurope() const override { return iMap.IsMapOfEurope(); }
    int32_t DefaultRoadDetail() const override { return iMap.DefaultRoadDetail(); }
    int32_t MinimumNodeClass() const override { return iMap.MinimumNodeClass(); }
    MMapDrawQuery* NewDrawQuery() override { return iMap.NewDrawQuery(); }
    int32_t HasAreaData() const override { return iMap.HasAreaData(); }
    int32_t AreaLayerCount() const override { return iAreaLayers >= 0 ? iAreaLayers : iMap.AreaLayerCount(); }
    int32_t HasOverviewAreas() const override { return iMap.HasOverviewAreas(); }
    int32_t HasPrebuiltCaches() const override { return iPrebuilt; }
    int32_t HasAreaKindTable() const override { return iMap.HasAreaKindTable(); }
    uint32_t LineFlags(TLineRec& aLine) const override { return iMap.LineFlags(aLine); }
    int32_t LinesAtNode(int32_t aNode, TLineRec* aOut, int32_t aCapacity) override {
        return iMap.LinesAtNode(aNode, aOut, aCapacity);
    }
    int32_t LineShape(int32_t aFrom, int32_t aTo, TPoint*& aPoints, int8_t*& aLevels) override {
        return iMap.LineShape(aFrom, aTo, aPoints, aLevels);
    }
    void ReleaseLineShape(TPoint* aPoints, int8_t* aLevels) override { iMap.ReleaseLineShape(aPoints, aLevels); }
    void DrawingPassBegins() override { ++iBegun; iMap.DrawingPassBegins(); }
    void DrawingPassCompleted() override { ++iCompleted; iMap.DrawingPassCompleted(); }
    void DrawingPassAbandoned() override { ++iAbandoned; iMap.DrawingPassAbandoned(); }
    void LineLabelIds(TLineRec& aLine, int32_t& aStreet, int32_t& aNumber) override {
        iMap.LineLabelIds(aLine, aStreet, aNumber);
    }
    int32_t ReadLabelText(int32_t aName, int32_t aNumber, Tdes& aOut) override {
        return iMap.ReadLabelText(aName, aNumber, aOut);
    }
    int32_t NodeNameId(const TNodeRec& aNode) override { return iMap.NodeNameId(aNode); }
    int32_t PlaceNames(int32_t aNameId, Tdes& aFirst, Tdes& aSecond) override {
        const int32_t n = iMap.PlaceNames(aNameId, aFirst, aSecond);
        if (iOneName && n == 2) {
            aSecond.SetLength(0);
            return 1;
        }
        return n;
    }
    int32_t CityListHighestType() override { return iNoCityList ? 0 : iMap.CityListHighestType(); }
    int32_t CityListCount() override { return iNoCityList ? 0 : iMap.CityListCount(); }
    int32_t CityListEntry(int32_t aIndex, TNodeRec& aOut, int32_t& aName) override {
        return iMap.CityListEntry(aIndex, aOut, aName);
    }
    int32_t LargerLabelFont() const override { return iMap.LargerLabelFont(); }
    int32_t SnapsLabels() const override { return iSnaps >= 0 ? iSnaps : iMap.SnapsLabels(); }
    int32_t LaysHouseNumbersAlongLines() const override { return iMap.LaysHouseNumbersAlongLines(); }
    int32_t LabelRegion() const override { return iRegion >= 0 ? iRegion : iMap.LabelRegion(); }
    int32_t LaysTextInWords() const override { return iWords >= 0 ? iWords : iMap.LaysTextInWords(); }
    int32_t RegionOfPoint(const TPoint& aWorld, int32_t& aShieldRegion) const override {
        const int32_t region = iMap.RegionOfPoint(aWorld, aShieldRegion);
        if (iPointRegion < 0) return region;
        aShieldRegion = iPointShields;
        return iPointRegion;
    }

    MMapDrawSource& iMap;
    int32_t iRegion = -1, iWords = -1;  // -1: the map's own
    int32_t iPointRegion = -1, iPointShields = 0;  // every point in this region (-1: the map's own)
    int32_t iSnaps = -1;                 // -1: the map's own
    int32_t iAreaLayers = -1;            // -1: the map's own
    bool iOneName = false;               // places named in one language only
    bool iNoCityList = false;            // a map without city list
    int32_t iPrebuilt = 0;
    int32_t iBegun = 0, iCompleted = 0, iAbandoned = 0;
};

// Every reading of the clock is aStepMs later than the one before.
class TSteppingClock : public platform::IClock {
public:
    explicit TSteppingClock(int64_t aStepMs) : iStep(aStepMs) { platform::SetClock(this); }
    ~TSteppingClock() override { platform::SetClock(nullptr); }
    int64_t NowMs() override { return iNow += iStep; }
    void SleepMs(int32_t aMs) override { iNow += aMs; }
    int64_t iNow = 1000;
    int64_t iStep;
};

// A polyline of a render-cache list: its pens (those of the polyline before
// it when it carries none; -1 none yet) and its points.
struct TStoredPolyline {
    int32_t iFirstPen = -1, iSecondPen = -1;
    std::vector<TPoint> iPoints;
};
inline std::vector<TStoredPolyline> StoredPolylines(const CMapRenderCache& aCache, int32_t aGroup, int32_t aFirstList,
                                                    int32_t aLastList) {
    std::vector<TStoredPolyline> out;
    for (int32_t list = aFirstList; list <= aLastList; ++list) {
        std::vector<uint16_t> v(size_t(aCache.ListValues(aGroup, list)));
        aCache.ReadList(aGroup, list, v.data(), int32_t(v.size()));
        TStoredPolyline pens;
        for (size_t i = 0; i < v.size();) {
            const int32_t header = v[i++];
            TStoredPolyline p = pens;
            p.iPoints.clear();
            if (header & 0x4000) p.iFirstPen = v[i++];
            if (header & 0x8000) p.iSecondPen = v[i++];
            for (int32_t k = 0; k < (header & 0x3FFF) && i + 1 < v.size(); ++k, i += 2)
                p.iPoints.emplace_back(int16_t(v[i]), int16_t(v[i + 1]));
            pens = p;
            out.push_back(p);
        }
    }
    return out;
}
// The raster folders of a test: one folder.
class TFolderAdder : public CFileScanner::MDirectoryAdder {
public:
    explicit TFolderAdder(std::string aFolder) : iFolder(std::move(aFolder)) {}
    void AddDirectories(CFileScanner& aScanner) override { AddDirectory(aScanner, Tbuf<512>(iFolder.c_str())); }

private:
    std::string iFolder;
};

// The session's picture as a 16-bit test surface.
inline void CopyPicture(const CMapRenderSession& aSession, canvastest::TSurface& aOut) {
    for (int32_t y = 0; y < aSession.Height(); ++y)
        for (int32_t x = 0; x < aSession.Width(); ++x) aOut.Set(x, y, aSession.Pixels()[y * aSession.Width() + x]);
}
inline std::vector<uint16_t> Picture(const CMapRenderSession& aSession) {
    return std::vector<uint16_t>(aSession.Pixels(), aSession.Pixels() + aSession.Width() * aSession.Height());
}
// What the renderer drew, before a perspective view's horizon shading.
inline std::vector<uint16_t> DrawnPicture(CMapRenderSession& aSession) {
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(aSession.Target().Pixels());
    return std::vector<uint16_t>(pixels, pixels + aSession.Width() * aSession.Height());
}

}  // namespace rendertest
