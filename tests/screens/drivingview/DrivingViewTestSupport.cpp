#include "tests/screens/drivingview/DrivingViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "graphics/canvas/Canvas.h"
#include "tools/pngwriter/PngWriter.h"
#include "tools/tracegen/TraceGen.h"
#include "ui/factory/GadgetFactory.h"

namespace drivetest {

// Started() tells the outcome: it is false when the start fails, and also when the start succeeds
// but the map does not load. Check it before using View().
TDrivingView::TDrivingView(const TRunOptions& aOptions) : iUi(aOptions.iWidth, aOptions.iHeight, aOptions.iModel) {
    AddDrivingViewScreenClasses();
    const std::string folder = iUi.iBridge.iFolder.Os();
    // The icon packs (map buttons, menu pictures) and the junction pictures
    // as the demo data has them.
    for (const auto& entry : std::filesystem::directory_iterator(NAV_DEMO_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a starts-with test: it can match only at the very beginning of
        // the name.
        if (name.rfind("data_i", 0) == 0 || name.rfind("data_li", 0) == 0)
            std::filesystem::copy_file(entry.path(), folder + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    const std::string mapName = aOptions.iMonaco ? "Monaco" : "Drawn";
    // iMonaco wins over iMapFolder. With neither given the source is empty, and the run goes on
    // without loading a map.
    const std::string mapSource = aOptions.iMonaco ? std::string(NAV_DEMO_MAP_DIR) : aOptions.iMapFolder;
    if (!mapSource.empty()) {
        std::filesystem::create_directories(folder + "/maps/" + mapName);
        std::filesystem::copy(mapSource, folder + "/maps/" + mapName,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    if (aOptions.iVoice) {
        std::filesystem::create_directories(folder + "/voices");
        // The file name is appended directly, so NAV_DEMO_DATA_DIR has to end in a separator.
        std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "voices/data04.chk", folder + "/voices/data04.chk",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    if (aOptions.iMusic) {
        std::filesystem::copy(std::string(NAV_DEMO_DATA_DIR) + "mp3", folder + "/mp3",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    if (!aOptions.iNmea.empty()) {
        const std::string trace = folder + "/drive.nmea";
        // The stream is a temporary, closed at the end of this statement, so the trace is complete
        // on disk before the navigator starts.
        std::ofstream(trace, std::ios::binary) << aOptions.iNmea;
        setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    }
    iStarted = iUi.Start();
    // Cleared before the start's result is looked at, so that even a failed start does not leave
    // the trace set for the next run in this process.
    unsetenv("NAV_GPS_SOURCE");
    if (!iStarted) return;
    CGameEnvironment& environment = iUi.Environment();
    // Before the map loads and again after it, which reloads the device's
    // features and the map's settings.
    auto apply = [&]() {
        for (const auto& f : aOptions.iFeatures) environment.Features().SetFeature(f.first, f.second);
        CGameSettings* settings = environment.GetSettings();
        for (const auto& w : aOptions.iWords)
            if (settings) (*settings)[w.first] = w.second;
    };
    apply();
    // The junction picture overlay of a device with the picture lane, made
    // at start-up, which came before the features were set.
    environment.CreateLanePictures();
    if (!mapSource.empty()) {
        const std::string map = iUi.iBridge.iFolder.Sys("maps/" + mapName) + "\\";
        // LoadMap gives 0 for success. A failure only clears iStarted; the settings are still
        // applied and the view is still shown below.
        iStarted = environment.LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
        apply();
    }
    iUi.Controller().ShowAsRoot(CMovingMapGadget::KGadgetNumber);
}

// Replaces the maker for the view's number with null. The class was added through free functions
// rather than through iUi, so it is taken back here by hand.
TDrivingView::~TDrivingView() { AddScreenClass(CMovingMapGadget::KGadgetNumber, nullptr); }

// Neither the cast nor the dereference is checked: the gadget must exist, and the class under this
// number must be the driving view.
CMovingMapGadget& TDrivingView::View() {
    return *static_cast<CMovingMapGadget*>(iUi.Controller().GetGadget(CMovingMapGadget::KGadgetNumber));
}

// The canvas as 16-bit pixels. Stride() counts bytes, so the step from one row to the next in this
// pointer is Stride() / 2, which may differ from Width().
const uint16_t* TDrivingView::Pixels() {
    return reinterpret_cast<const uint16_t*>(iUi.Environment().Screen()->Pixels());
}
int32_t TDrivingView::Width() { return iUi.Environment().Screen()->Width(); }
int32_t TDrivingView::Height() { return iUi.Environment().Screen()->Height(); }

// Returns "" when the message's frame is visible down to its bottom edge, otherwise a sentence
// saying what was found. It scans the box's middle column for the lowest frame-coloured pixel; a
// view drawn over the lower part of the box leaves that pixel too high. With box.bottom at 100,
// rows 0 to 107 are scanned and the lowest hit must be at row 99 or below.
std::string TDrivingView::FlashMessageCovered(const char* aText) {
    CGameEnvironment& environment = Environment();
    // The framed box: its navy frame is what the check looks for.
    environment.Features().SetFeature(165, 1);
    environment.Features().SetFeature(166, 1);
    environment.ShowFlashMessage(Tbuf<256>(aText), 1500, 496, 25, 0);
    Frames(1);
    if (environment.FlashMessage().iText.Length() == 0) return "no message shown";
    const TRect box = environment.FlashMessage().iBox;
    // The frame's navy and teal lines (shaded by their fill): no red, and
    // blue at least a quarter.
    auto frame = [](uint16_t aPixel) { return (aPixel >> 11) == 0 && (aPixel & 31) >= 8; };
    const int32_t x = (box.left + box.right) / 2, stride = environment.Screen()->Stride() / 2;
    // Stays -1 when no row matches, which the sentence then reports as the frame's end.
    int32_t lowest = -1;
    for (int32_t y = 0; y < std::min(Height(), box.bottom + 8); ++y)
        if (x >= 0 && x < Width() && frame(Pixels()[y * stride + x])) lowest = y;
    if (lowest >= box.bottom - 1) return "";
    return "the message's frame ends at row " + std::to_string(lowest) + ", above the box's last row " +
           std::to_string(box.bottom - 1);
}

// The top of the stack is the entry at depth - 1. An empty stack gives 0, the same as a top entry
// whose code is 0.
int32_t TDrivingView::TopCode() {
    CGadgetController& controller = iUi.Controller();
    const int32_t depth = controller.StackDepth();
    return depth > 0 ? controller.StackEntry(depth - 1).iResultCode : 0;
}

// Closes the top screen and runs a frame, repeating until the driving view is current. Five rounds
// is the limit, so a screen that stays open cannot hang the test; the caller checks Current() if
// arriving matters.
void TDrivingView::BackToView() {
    for (int32_t k = 0; k < 5 && Current() != CMovingMapGadget::KGadgetNumber; ++k) {
        if (CGadget* top = iUi.Controller().CurrentGadget()) top->Close();
        Frames(1);
    }
}

std::string TDrivingView::WritePicture(const std::string& aName) {
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName + ".png";
    CCanvas* screen = iUi.Environment().Screen();
    WriteRgb565Png(path, Pixels(), screen->Stride() / 2, Width(), Height(), 1);
    return path;
}

namespace {

// Opens in place of a real screen and only logs the opening under iNumber, so a test can see which
// screen was asked for and with what record.
class CStandIn : public CTitledGadget {
public:
    CStandIn(CGameEnvironment* aEnvironment, int32_t aNumber) : CTitledGadget(aEnvironment, 8), iNumber(aNumber) {}
    // A stand-in takes whatever record its opener passes: the test reads it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override {
        // Only the pointer is kept, and a later opening replaces it: read the record while its
        // owner still holds it. iStarts counts the openings together.
        OpenedScreens()[iNumber].iParams = aParameters;
        ++OpenedScreens()[iNumber].iStarts;
    }
    void Prepare() override {}
    int32_t iNumber;
};

// A maker is a plain function pointer and cannot carry a number, so the number is compiled in, one
// function for each.
template <int32_t N> CGadget* NewStandIn(CGameEnvironment& aEnvironment) { return new CStandIn(&aEnvironment, N); }

// The numbers a stand-in can record as.
using TMaker = CGadget* (*)(CGameEnvironment&);
TMaker MakerFor(int32_t aNumber) {
    switch (aNumber) {
        case 1: return &NewStandIn<1>;
        case 10: return &NewStandIn<10>;
        case 26: return &NewStandIn<26>;
        case 29: return &NewStandIn<29>;
        case 95: return &NewStandIn<95>;
        case 178: return &NewStandIn<178>;
        case 219: return &NewStandIn<219>;
        case 227: return &NewStandIn<227>;
        case 231: return &NewStandIn<231>;
        case 266: return &NewStandIn<266>;
        case 300: return &NewStandIn<300>;
        case 317: return &NewStandIn<317>;
        default: return nullptr;
    }
}

}  // namespace

// One map for the whole process: entries outlast the run that made them. The reference lets a test
// clear it before counting.
std::map<int32_t, TOpened>& OpenedScreens() {
    static std::map<int32_t, TOpened> opened;
    return opened;
}

void RegisterStandIns(CGadgetController& aController, std::initializer_list<int32_t> aNumbers) {
    for (int32_t number : aNumbers) RegisterStandIn(aController, number, number);
}

// aNumber is what the controller opens, aRecordedAs the key in OpenedScreens(). With 400 and 26,
// opening screen 400 is logged under 26; only aRecordedAs needs a case in MakerFor.
void RegisterStandIn(CGadgetController& aController, int32_t aNumber, int32_t aRecordedAs) {
    if (TMaker maker = MakerFor(aRecordedAs)) aController.RegisterGadgetClass(aNumber, maker, "CStandIn");
}

// Runs a separate instance on aData, plans from aFrom to aTo and closes the map so that the route
// is kept in its folder for a later start. Returns the route's node ids in order, or an empty list
// if any step fails. aSettings runs before the planning and can influence it; aAfterPlanning runs
// once the route has its instructions and before anything is saved.
std::vector<int32_t> PlanAndKeepRoute(const std::string& aData, const TPoint& aFrom, const TPoint& aTo,
                                      TSettingsStep aSettings, TSettingsStep aAfterPlanning) {
    std::vector<int32_t> nodes;
    apptest::TBridgeFixture bridge(false, 480, 272);
    apptest::gAnswers.iUserDataPath = aData + "/";
    if (!bridge.Init(aData)) return nodes;
    CGameEnvironment* env = bridge.Environment();
    if (!env || !env->HasMap()) return nodes;
    if (aSettings) aSettings(*env);
    TRoutePlace a, b;
    if (PlaceOnNearestRoad(*env->GetMapData(), aFrom, 500, a) != 0 || PlaceOnNearestRoad(*env->GetMapData(), aTo, 500, b) != 0)
        return nodes;
    if (env->GetPlanningHandler()->PlanRoute(a, b, 0, 0, 1) != 1) return nodes;
    CRouteBuilder* builder = env->GetRouteBuilder();
    // The route is built in steps as frames run. The limit is 2000 frames of 50 ms, 100 s on the
    // virtual clock; whether a route came out is decided by the check after the loop.
    for (int32_t k = 0; k < 2000 && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
    }
    if (!env->HasRouteWithInstructions()) return nodes;
    if (aAfterPlanning) aAfterPlanning(*env);
    const CRoute& route = *env->GetRoute();
    // The ids are copied while the map is still open, since the route is read through the
    // environment.
    for (int32_t i = 0; i < route.NodeCount(); ++i) nodes.push_back(int32_t(route.Node(i).iNodeId));
    env->SettingsService()->SaveSettings(0);
    env->CloseMap();  // the map's settings, with the route, go to its folder
    return nodes;
}

// Makes a drive along exactly these nodes, without a route search. Zero noise and a fixed seed
// keep it repeatable. On failure it returns "" and leaves aStart and aPoints untouched.
std::string DriveOverNodes(const std::string& aMapFolder, const std::vector<int32_t>& aNodes, int32_t aSpeedKmh,
                           TPoint& aStart, int32_t& aPoints) {
    tracegen::TDriveOptions drive;
    drive.iNodes = aNodes;
    drive.iSpeedKmh = aSpeedKmh;
    drive.iNoiseMetres = 0;
    drive.iSeed = 7;
    tracegen::TDrive made;
    std::string error;
    if (tracegen::MakeDrive(aMapFolder, drive, made, error) != 0 || made.iTruth.empty()) return "";
    aStart = made.iTruth.front().iPoint;
    aPoints = int32_t(made.iTruth.size());
    return made.iNmea;
}

// One GGA and one RMC sentence a second for a vehicle standing still. The hemispheres are fixed to
// N and E, so both coordinates must not be negative. aFirstSecond lets a second stretch carry on
// where an earlier one ended.
std::string StandingFix(double aLatitude, double aLongitude, int32_t aSeconds, int32_t aFirstSecond) {
    auto sentence = [](const std::string& aBody) {
        // The NMEA checksum: the exclusive or of the characters between "$" and "*", written as
        // two hex digits.
        uint8_t sum = 0;
        for (char c : aBody) sum ^= uint8_t(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        return "$" + aBody + tail;
    };
    auto degrees = [](double aValue, int32_t aWidth) {
        const int32_t whole = int32_t(aValue);
        char text[32];
        // NMEA writes degrees and minutes run together: 43.75 with width 2 becomes 4345.0000, and
        // 7.5 with width 3 becomes 00730.0000.
        std::snprintf(text, sizeof text, "%0*d%07.4f", aWidth, whole, (aValue - whole) * 60);
        return std::string(text);
    };
    std::string out;
    for (int32_t t = aFirstSecond; t < aFirstSecond + aSeconds; ++t) {
        char time[16];
        // Second 0 is 12:00:00, and second 3725 gives 130205.00. The date in the RMC sentence is
        // constant, so t has to stay below 43200, where the hour would reach 24.
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 12 + t / 3600, t / 60 % 60, t % 60);
        out += sentence(std::string("GPGGA,") + time + "," + degrees(aLatitude, 2) + ",N," + degrees(aLongitude, 3) +
                        ",E,1,08,1.0,5.0,M,48.0,M,,");
        out += sentence(std::string("GPRMC,") + time + ",A," + degrees(aLatitude, 2) + ",N," + degrees(aLongitude, 3) +
                        ",E,0.0,0.0,150626,,,A");
    }
    return out;
}

// Binary mode keeps line ends as they are. A file that cannot be opened reads as "".
std::string ReadTextFile(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the tests that run the desktop host know where it is.
#ifdef NAV_NAVHOST
std::string RunHost(const std::string& aData, const std::string& aWork, const std::string& aArguments,
                    const std::string& aErr, const std::string& aOut) {
    // Every start shows the legal warning first: a tap on its Accept button
    // (bottom right) before the first frame goes past it, put before the
    // run's own input or as an input of its own.
    std::string arguments = aArguments;
    // Used when the arguments carry no --size. The tap is placed from the right and bottom edges:
    // for 480x272 it lands at 460, 260.
    int width = 480, height = 272;
    if (const size_t at = arguments.find("--size "); at != std::string::npos)
        std::sscanf(arguments.c_str() + at + 7, "%dx%d", &width, &height);
    const std::string tap = "0 down " + std::to_string(width - 20) + " " + std::to_string(height - 12) + "\n0 up " +
                            std::to_string(width - 20) + " " + std::to_string(height - 12) + "\n";
    // Only a path in double quotes is recognised here; the 9 added below skips the option, the
    // blank and the opening quote.
    if (const size_t at = arguments.find("--input \""); at != std::string::npos) {
        const size_t start = at + 9, end = arguments.find('"', start);
        const std::string input = arguments.substr(start, end - start);
        // Read before the file is opened for writing, which empties it. The caller's own file is
        // changed, so using it for another run would put a second tap in front.
        const std::string events = ReadTextFile(input);
        std::ofstream(input, std::ios::binary | std::ios::trunc) << tap << events;
    } else {
        const std::string input = aWork + "/legal-warning-accepted.input";
        std::ofstream(input, std::ios::binary | std::ios::trunc) << tap;
        arguments += " --input \"" + input + "\"";
    }
    const std::string command = std::string("\"") + NAV_NAVHOST + "\" --headless --virtual-time --data \"" + aData +
                                "\" --workdir \"" + aWork + "\" " + arguments + " >\"" + aOut + "\" 2>\"" + aErr + "\"";
    // A failing exit code fails the test but does not stop it; the error text is returned either
    // way.
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadTextFile(aErr).substr(0, 2000);
    return ReadTextFile(aErr);
}
#endif

// One entry for each line the pattern is found in, anywhere in the line and first match only: the
// whole match, then its groups. "row (\d+)" on "at row 12" gives "row 12" and "12". A group that
// took no part is "".
std::vector<std::vector<std::string>> MatchingLines(const std::string& aText, const std::string& aPattern) {
    std::vector<std::vector<std::string>> lines;
    const std::regex pattern(aPattern);
    std::istringstream in(aText);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, pattern)) lines.emplace_back(m.begin(), m.end());
    return lines;
}

const char* const KLaneCrossPicture = R"(
    n
    |
w---c---e
    |
    s
)";
// Goes with the picture above: two letters name the arm between those points. The arm from s to c
// is one-way with three lanes, listed left to right: left, through, and through or right.
const char* const KLaneCrossTags =
    "sc primary oneway turn:lanes=left|through|through;right junction_view=0\n"
    "wc primary lanes=2\nce primary lanes=2\ncn primary lanes=2\n";

// Unlike DriveOverNodes, lets the generator find the way between the two points. On failure it
// returns "" and fills aError if given; on success aError is not touched.
std::string MapDrive(const std::string& aMapFolder, const TPoint& aFrom, const TPoint& aTo, int32_t aSpeedKmh,
                     std::string* aError) {
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = aFrom;
    options.iTo = aTo;
    options.iSpeedKmh = aSpeedKmh;
    options.iNoiseMetres = 0;
    options.iSeed = 7;
    tracegen::TDrive drive;
    std::string error;
    if (tracegen::MakeDrive(aMapFolder, options, drive, error) != 0) {
        if (aError) *aError = error;
        return "";
    }
    return drive.iNmea;
}

std::string MonacoDrive(const TPoint& aFrom, const TPoint& aTo, int32_t aSpeedKmh) {
    return MapDrive(NAV_DEMO_MAP_DIR, aFrom, aTo, aSpeedKmh);
}

// One line for each hotspot present: index, flags, then left,top-right,bottom. The redraw bit is
// masked out, so a pending redraw does not change the text and two states can be compared.
std::string HotspotText(const CAnyGadget& aScreen) {
    std::string text;
    for (int32_t i = 0; i < aScreen.HotspotCount(); ++i) {
        const THotspot& h = aScreen.GetHotspot(i);
        if (!(h.iFlags & KHotspotPresent)) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%2d %2d %d,%d-%d,%d\n", int(i), int(h.iFlags & ~KHotspotRedraw), int(h.iLeft),
                      int(h.iTop), int(h.iRight), int(h.iBottom));
        text += line;
    }
    return text;
}

}  // namespace drivetest
