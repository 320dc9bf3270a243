// What the drawing-pass tests share: a view of a map that answers like the
// map but may claim pre-built road layers, a clock that lets every slice run
// out, and the pictures of a session as test surfaces.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DataCore/Database/MapDrawSource.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Tdes.h"
#include "platform/Clock.h"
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
    int32_t AreaLayerCount() const override { return iMap.AreaLayerCount(); }
    int32_t HasOverviewAreas() const override { return iMap.HasOverviewAreas(); }
    int32_t HasPrebuiltCaches() const override { return iPrebuilt; }
    int32_t HasAreaKindTable() const override { return iMap.HasAreaKindTable(); }
    uint32_t LineFlags(TLineRec& aLine) const override { return iMap.LineFlags(aLine); }
    void DrawingPassBegins() override { ++iBegun; iMap.DrawingPassBegins(); }
    void DrawingPassCompleted() override { ++iCompleted; iMap.DrawingPassCompleted(); }
    void DrawingPassAbandoned() override { ++iAbandoned; iMap.DrawingPassAbandoned(); }

    MMapDrawSource& iMap;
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

}  // namespace rendertest
