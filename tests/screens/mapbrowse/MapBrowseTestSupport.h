// The map browser started for real: the navigator on a fresh folder with the
// demo data's packs and the compiled Monaco map, the driving view as the
// root and the map browser (gadget 26) opened over it with a record the test
// owns; input goes through the host bridge on the virtual clock.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "screens/mapbrowse/MapBrowseGadget.h"
#include "screens/mapbrowse/MapMenuGadget.h"
#include "tests/ui/UiTestSupport.h"

namespace browsetest {

struct TBrowseOptions {
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    int32_t iModel = 29;
    bool iMetric = true;
    std::vector<std::pair<int32_t, int32_t>> iWords;     // settings word, value before the opening
    std::vector<std::pair<int32_t, int32_t>> iFeatures;  // feature, value before the opening
    std::string iNmea;                                   // the GPS source's text (empty: none)
    // A drawn map (docs/formats/fixture-maps.md) in place of Monaco.
    std::string iFixtureGrid, iFixtureWays;
};

class TMapBrowser {
public:
    explicit TMapBrowser(const TBrowseOptions& aOptions = TBrowseOptions());
    ~TMapBrowser();
    bool Started() const { return iStarted; }
    CMapBrowseGadget& Screen();
    CGameEnvironment& Environment() { return iUi.Environment(); }
    uitest::TUiBridge& Ui() { return iUi; }
    // Opens gadget 26 with the record (the test's own unless given) and
    // runs frames until the first pass has ended.
    void Open(TParamsMapBrowseGadget* aRecord = nullptr);
    TParamsMapBrowseGadget& Record() { return iRecord; }
    // The drawn map's points by letter (map units).
    TPoint FixturePoint(char aLetter) const;
    // Frames until no pass runs (at most aLimit).
    void Settle(int32_t aLimit = 200);
    void Frames(int32_t aCount) { iUi.Frames(aCount); }
    void Tap(const TPoint& aPoint);
    // A drag in aSteps moves, released at the end.
    void Drag(const TPoint& aFrom, const TPoint& aTo, int32_t aSteps = 4);
    void Key(int32_t aVirtualKey, int32_t aShift = 0);
    void Wheel(int32_t aStep);
    // The screen's lines for test scripts.
    std::string Describe();
    // A value of Describe's text ("zoom_level" -> "10"), empty when absent.
    std::string Value(const std::string& aKey);
    int32_t CurrentGadget();
    // The screen as a PNG (tests/screens/mapbrowse-<name>.png).
    std::string WritePicture(const std::string& aName);
    const uint16_t* Pixels();
    int32_t Stride();

private:
    uitest::TUiBridge iUi;
    TParamsMapBrowseGadget iRecord;
    std::map<char, std::pair<int32_t, int32_t>> iFixturePoints;
    bool iStarted = false;
};

// A map point at a screen point of the browser, and back.
TPoint MapPointAt(CMapBrowseGadget& aScreen, const TPoint& aScreenPoint);
TPoint ScreenPointOf(CMapBrowseGadget& aScreen, const TPoint& aWorld);

}  // namespace browsetest
