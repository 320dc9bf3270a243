/*
 * Runs a whole navigator for one test: the constructor puts a map into the bridge's folder, starts
 * the UI, loads the map, applies the options and shows the driving view as root. Open then pushes
 * the map browser over it. The input helpers send one event or gesture through the bridge and run
 * frames themselves, so a test can look at the result afterwards. Anything that starts a drawing
 * pass also needs Settle, which polls the browser until the pass is over.
 */
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tools/mapwriter/FixtureMap.h"
#include "tools/pngwriter/PngWriter.h"
#include "ui/factory/GadgetFactory.h"

namespace browsetest {

namespace {
constexpr int32_t KOpenCode = 4242;
}

// A failed fixture compile or UI start returns early with iStarted false, and a failed map load
// also leaves it false, so a test has to assert Started() before it uses anything else.
TMapBrowser::TMapBrowser(const TBrowseOptions& aOptions) : iUi(aOptions.iWidth, aOptions.iHeight, aOptions.iModel) {
    AddDrivingViewScreenClasses();
    AddMapBrowseScreenClasses();
    const std::string folder = iUi.iBridge.iFolder.Os();
    const bool fixture = !aOptions.iFixtureGrid.empty();
    if (fixture) {
        std::filesystem::create_directories(folder + "/maps");
        mapwriter::TFixtureMap drawn;
        std::string error;
        if (!mapwriter::CompileFixtureMap(aOptions.iFixtureGrid, aOptions.iFixtureWays, folder + "/maps/Fixture", drawn,
                                          error)) {
            ADD_FAILURE() << "the drawn map: " << error;
            return;
        }
        iFixturePoints = drawn.iPoints;
    } else {
        std::filesystem::create_directories(folder + "/maps/Monaco");
        std::filesystem::copy(NAV_DEMO_MAP_DIR, folder + "/maps/Monaco",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    if (!aOptions.iNmea.empty()) {
        const std::string trace = folder + "/drive.nmea";
        // The temporary stream is closed at the end of this statement, so the trace is complete on
        // disk before Start can open it.
        std::ofstream(trace, std::ios::binary) << aOptions.iNmea;
        setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    }
    iStarted = iUi.Start();
    // The variable belongs to the whole process; it is removed before the early return so that a
    // later test does not inherit this trace.
    unsetenv("NAV_GPS_SOURCE");
    if (!iStarted) return;
    CGameEnvironment& environment = iUi.Environment();
    const std::string map = iUi.iBridge.iFolder.Sys(fixture ? "maps/Fixture" : "maps/Monaco") + "\\";
    iStarted = environment.LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
    for (const auto& f : aOptions.iFeatures) environment.Features().SetFeature(f.first, f.second);
    if (CGameSettings* settings = environment.GetSettings()) {
        settings->SetMetricUnits(aOptions.iMetric ? 1 : 0);
        (*settings)[5] = 0;  // no tutorial pending
        // The extra words come last so that they can override the units and the tutorial word set
        // above, and before the driving view is shown, so that it opens with them.
        for (const auto& w : aOptions.iWords) (*settings)[w.first] = w.second;
    }
    iUi.Controller().ShowAsRoot(CMovingMapGadget::KGadgetNumber);
    iUi.Frames(2);
}

// The classes were registered through free functions, not through iUi, so they are taken out here.
// iUi itself is destroyed only after this body has run.
TMapBrowser::~TMapBrowser() {
    AddScreenClass(CMovingMapGadget::KGadgetNumber, nullptr);
    AddScreenClass(CMapBrowseGadget::KGadgetNumber, nullptr);
    AddScreenClass(CMapMenuGadget::KGadgetNumber, nullptr);
}

// Creates the gadget when the controller has none yet, so a test may ask for the screen before
// Open. Settle calls this too, even while another gadget is on top.
CMapBrowseGadget& TMapBrowser::Screen() {
    CGadget* gadget = iUi.Controller().GetGadget(CMapBrowseGadget::KGadgetNumber);
    if (!gadget) {
        iUi.Controller().CreateGadget(CMapBrowseGadget::KGadgetNumber);
        gadget = iUi.Controller().GetGadget(CMapBrowseGadget::KGadgetNumber);
    }
    return *static_cast<CMapBrowseGadget*>(gadget);
}

// The record goes in by address and must outlive the browser's use of it; null selects the test's
// own iRecord.
void TMapBrowser::Open(TParamsMapBrowseGadget* aRecord) {
    iUi.Controller().PushGadget(CMapBrowseGadget::KGadgetNumber, aRecord ? aRecord : &iRecord, KOpenCode, 0);
    Settle();
}

// The first frame lets pending input start a pass before Drawing is asked, and the last follows
// its end. Reaching aLimit is not reported.
void TMapBrowser::Settle(int32_t aLimit) {
    iUi.Frames(1);
    for (int32_t i = 0; i < aLimit && Screen().Drawing(); ++i) iUi.Frames(1);
    iUi.Frames(1);
}

void TMapBrowser::Tap(const TPoint& aPoint) {
    iUi->PointerDown(aPoint.x, aPoint.y);
    iUi.Frames(1);
    iUi->PointerUp(aPoint.x, aPoint.y);
    // A release is held back a little (a touch screen bounces).
    iUi.Frames(2);
}

void TMapBrowser::Drag(const TPoint& aFrom, const TPoint& aTo, int32_t aSteps) {
    iUi->PointerDown(aFrom.x, aFrom.y);
    iUi.Frames(1);
    for (int32_t i = 1; i <= aSteps; ++i) {
        // Multiplying before dividing keeps the steps even: from 100 to 200 in 4 steps gives 125,
        // 150, 175 and 200, the last exactly on aTo.
        const TPoint p(aFrom.x + (aTo.x - aFrom.x) * i / aSteps, aFrom.y + (aTo.y - aFrom.y) * i / aSteps);
        iUi->PointerMove(p.x, p.y);
        iUi.Frames(1);
    }
    iUi->PointerUp(aTo.x, aTo.y);
    iUi.Frames(2);
}

void TMapBrowser::Key(int32_t aVirtualKey, int32_t aShift) {
    iUi.Key(aVirtualKey, aShift);
    iUi.Frames(1);
}

void TMapBrowser::Wheel(int32_t aStep) {
    iUi->Wheel(aStep);
    iUi.Frames(1);
}

std::string TMapBrowser::Describe() {
    uitest::TScriptText text;
    Screen().DescribeStateForScript(text);
    return text.iText;
}

std::string TMapBrowser::Value(const std::string& aKey) {
    std::istringstream lines(Describe());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(aKey + "=", 0) != 0) continue;
        // Skips the equals sign and two more characters in front of the value: for zoom_level, 10
        // characters long, the value starts at index 13. A line shorter than that makes substr
        // throw.
        return line.substr(aKey.size() + 3);
    }
    return "";
}

// An unknown letter gives a default TPoint, as does every letter when Monaco is loaded, because
// the points are filled only for a drawn map.
TPoint TMapBrowser::FixturePoint(char aLetter) const {
    const auto found = iFixturePoints.find(aLetter);
    return found == iFixturePoints.end() ? TPoint() : TPoint(found->second.first, found->second.second);
}

int32_t TMapBrowser::CurrentGadget() { return iUi.Controller().CurrentGadgetId(); }

const uint16_t* TMapBrowser::Pixels() { return reinterpret_cast<const uint16_t*>(Environment().Screen()->Pixels()); }
// The canvas counts its stride in bytes and a pixel takes two, so the pixel at x, y is Pixels()[y
// * Stride() + x].
int32_t TMapBrowser::Stride() { return Environment().Screen()->Stride() / 2; }

std::string TMapBrowser::WritePicture(const std::string& aName) {
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/mapbrowse-" + aName + ".png";
    CCanvas* screen = Environment().Screen();
    WriteRgb565Png(path, Pixels(), Stride(), screen->Width(), screen->Height(), 1);
    return path;
}

TPoint MapPointAt(CMapBrowseGadget& aScreen, const TPoint& aScreenPoint) {
    TPoint world;
    aScreen.ScreenToMap(aScreenPoint, world);
    return world;
}

// The result holds for the current view only; ask again after the map has moved or been scaled.
TPoint ScreenPointOf(CMapBrowseGadget& aScreen, const TPoint& aWorld) {
    TPoint screen;
    aScreen.MapToScreen(aWorld, screen);
    return screen;
}

}  // namespace browsetest
