// The driving view started for real: the navigator on a fresh folder with
// the demo data's packs, the driving view contributed as gadget 0 and made
// the root, optionally on the compiled Monaco map with the GPS replaying a
// drive that tracegen makes on it; the virtual clock moves 50 ms a frame.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

namespace drivetest {

struct TRunOptions {
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    int32_t iModel = 29;
    bool iMonaco = false;         // the demo map loaded
    bool iIconPacks = false;      // the demo data's icon packs beside the main pack (every run has them now)
    std::string iMapFolder;       // else a compiled map folder loaded (a drawn map)
    std::string iNmea;            // the GPS source's text (empty: none)
    std::vector<std::pair<int32_t, int32_t>> iFeatures;  // feature, value before the layout
    std::vector<std::pair<int32_t, int32_t>> iWords;     // settings word, value before the layout
    bool iVoice = false;          // the demo data's English voice in the voices folder
    bool iMusic = false;          // the demo data's songs in the music folder ("mp3")
};

class TDrivingView {
public:
    explicit TDrivingView(const TRunOptions& aOptions);
    ~TDrivingView();
    bool Started() const { return iStarted; }
    CMovingMapGadget& View();
    CGameEnvironment& Environment() { return iUi.Environment(); }
    uitest::TUiBridge& Ui() { return iUi; }
    // Runs bridge frames (the virtual clock moves 50 ms each).
    void Frames(int32_t aCount) { iUi.Frames(aCount); }
    // The screen's RGB565 pixels and size.
    const uint16_t* Pixels();
    int32_t Width();
    int32_t Height();
    // Writes the screen as PNG beside the tests (tests/screens/<aName>.png).
    std::string WritePicture(const std::string& aName);
    // The screen on top and the result code it was opened with (0 while
    // the view is on top); closing whatever the view opened, back to it.
    int32_t Current() { return iUi.Controller().CurrentGadgetId(); }
    int32_t TopCode();
    void BackToView();
    // Shows a flash message over the screen on top and draws a frame: ""
    // when the message's framed box is whole on the screen, else what is
    // missing (a screen that draws its body over the message leaves no more
    // of the frame than its part above the body).
    std::string FlashMessageCovered(const char* aText);

private:
    uitest::TUiBridge iUi;
    bool iStarted = false;
};

// Screens the build does not have, standing in for their numbers: each
// keeps the record it was started with and counts its starts.
struct TOpened {
    void* iParams = nullptr;
    int32_t iStarts = 0;
};
std::map<int32_t, TOpened>& OpenedScreens();
void RegisterStandIns(CGadgetController& aController, std::initializer_list<int32_t> aNumbers);
// Number aNumber opens the stand-in that records as aRecordedAs.
void RegisterStandIn(CGadgetController& aController, int32_t aNumber, int32_t aRecordedAs);

// Every text the canvas draws while it is in scope.
struct TTextLog {
    explicit TTextLog(CCanvas& aCanvas) : iCanvas(aCanvas) { iCanvas.SetTextHook(&Hook, this); }
    ~TTextLog() { iCanvas.SetTextHook(nullptr, nullptr); }
    static void Hook(void* aData, const Tdes& aText) {
        Tbuf<256> copy(aText);
        static_cast<TTextLog*>(aData)->iTexts.push_back(copy.PtrZ());
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& t : iTexts) all += (all.empty() ? "" : "|") + t;
        return all;
    }
    CCanvas& iCanvas;
    std::vector<std::string> iTexts;
};

// A traffic incident as the stand-in reports it.
struct TIncident {
    int32_t iDelay;     // hundredths of a second
    int32_t iDistance;  // metres ahead
    int32_t iSeverity = 2;
    int32_t iIcon = 5;
};

// The traffic manager as the driving view reads it, with a list of incidents.
class TTrafficStandIn : public MDrivingViewTraffic {
public:
    int32_t IsActive() override { return 1; }
    const void* Connection() override { return this; }
    int32_t IsSourceFlagSet() override { return 0; }
    int32_t HasData() override { return 1; }
    int32_t IsReceiving() override { return 1; }
    int32_t GetRouteDelay(int32_t& aFirst, int32_t& aSecond) override {
        aFirst = iDelayMinutes;
        aSecond = 0;
        return iDelayMinutes > 0;
    }
    int32_t ListIncidentsAhead(int32_t* aNumbers, int32_t aMax) override {
        int32_t n = 0;
        for (auto& [number, incident] : iIncidents)
            if (n < aMax) aNumbers[n++] = number;
        return n;
    }
    int32_t CountIncidentsAhead() override { return int32_t(iIncidents.size()); }
    int32_t IncidentByNumber(int32_t aNumber, int32_t& aDelay, int32_t& aDistance) override {
        auto it = iIncidents.find(aNumber);
        if (it == iIncidents.end()) return 0;
        aDelay = it->second.iDelay;
        aDistance = it->second.iDistance;
        return 1;
    }
    int32_t IncidentIcon(int32_t aNumber) override { return iIncidents[aNumber].iIcon; }
    int32_t IncidentSeverityClass(int32_t aNumber) override { return iIncidents[aNumber].iSeverity; }
    int32_t StrategyQuery3() override { return 0; }
    int32_t StrategyQuery4() override { return 0; }

    std::map<int32_t, TIncident> iIncidents;
    int32_t iDelayMinutes = 0;
};

// On the data folder aData (a copy of the demo data), with the navigator
// started in process: aSettings sets what the runs after it keep, a route
// from aFrom to aTo is planned and kept with the map's settings (which
// closing the map writes); aAfterPlanning sees the planned route. The route's map nodes, empty when no route was
// planned.
using TSettingsStep = void (*)(CGameEnvironment& aEnvironment);
std::vector<int32_t> PlanAndKeepRoute(const std::string& aData, const TPoint& aFrom, const TPoint& aTo,
                                      TSettingsStep aSettings, TSettingsStep aAfterPlanning = nullptr);
// A tracegen drive over the map nodes of a route on the map folder, at a
// speed, as NMEA text (empty when none could be made); the first point
// driven through aStart.
std::string DriveOverNodes(const std::string& aMapFolder, const std::vector<int32_t>& aNodes, int32_t aSpeedKmh,
                           TPoint& aStart, int32_t& aPoints);
// NMEA sentences (GGA and RMC, one pair a second) of a receiver standing at
// one place for aSeconds, the first at aFirstSecond after 12:00:00.
std::string StandingFix(double aLatitude, double aLongitude, int32_t aSeconds, int32_t aFirstSecond = 0);
// The text of a file, empty when it cannot be read.
std::string ReadTextFile(const std::string& aPath);
// navhost on the data folder, headless on the virtual clock, with the
// working folder and further arguments; its standard error stream into
// aErr (and its standard output into aOut, or nowhere), whose text is
// returned. The run is expected to end with 0.
std::string RunHost(const std::string& aData, const std::string& aWork, const std::string& aArguments,
                    const std::string& aErr, const std::string& aOut = "/dev/null");
// The groups of every line of aText that aPattern matches (the whole match
// first), in order.
std::vector<std::vector<std::string>> MatchingLines(const std::string& aText, const std::string& aPattern);

// A drawn cross whose southern approach (a one-way primary road) carries
// lane arrows (left, two through, through and right) and junction view 0;
// the other arms carry two lanes each. Drawn on a grid of
// KLaneCrossGridMetres.
extern const char* const KLaneCrossPicture;
extern const char* const KLaneCrossTags;
constexpr int32_t KLaneCrossGridMetres = 350;

// A tracegen drive on a compiled map folder between two points (world
// units) over the route the finder takes, at a speed, without noise, as
// NMEA text (empty, with tracegen's message in *aError, when none could be
// made).
std::string MapDrive(const std::string& aMapFolder, const TPoint& aFrom, const TPoint& aTo, int32_t aSpeedKmh,
                     std::string* aError = nullptr);
// The same on the compiled Monaco map.
std::string MonacoDrive(const TPoint& aFrom, const TPoint& aTo, int32_t aSpeedKmh);

// Every present hotspot of a screen as lines "index flags left,top-right,bottom".
std::string HotspotText(const CAnyGadget& aScreen);

}  // namespace drivetest
