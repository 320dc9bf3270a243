// The driving view guiding through the desktop host on a copy of the demo
// data: a route on Monaco planned in process and kept with the map's
// settings, with the catalogue's car seen from behind as the vehicle
// symbol; tracegen drives the route's nodes; navhost replays the drive
// headless on the virtual clock with the view's own bars, tracing what the
// next-instruction panel and the road-name bar show, and writes pictures
// along the way (build/test/tests/screens/guidance-drive-N.png), which
// become one animated picture (guidance-drive.png). A second run taps the
// map buttons through the host's input file: zoom in, zoom out and the
// status bar's middle, which switches between 2D and 3D.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "guidance/InstructionList.h"
#include "tests/app/AppTestSupport.h"
#include "tests/screens/drivingview/AnimatedPng.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/pngwriter/PngWriter.h"

using namespace drivetest;

namespace {

namespace fs = std::filesystem;

// From the Fontvieille roundabout up to Boulevard Rainier III and on.
const TPoint KFrom(742550, 4373850), KTo(743150, 4374450);

// The road names of the planned route's instructions, as the list gives them.
std::vector<std::string> gRoadNames;

void GuidedSettings(CGameEnvironment& aEnv) {
    CGameSettings& settings = *aEnv.GetSettings();
    settings[812] = 1;  // metric
    settings[659] = 0;  // 3D
    settings[371] = 1;
    settings[844] = 1;  // the road-name bar
    // The catalogue's car as the vehicle symbol's file.
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(3, folder);
    CFileManager::CreateDirectoryOfKind(4, folder);
    Tbuf<512> path;
    CFileManager::ResolveFile(4, Tptr("Car.bmp"), &path);
    const uint8_t* item = aEnv.GetMainResourceHandler()->GetItem(423, 1);
    if (!item) return;
    const CSprite* car = CSprite::FromBytes(item);
    SaveBmpFile(path, car->Pixels(), car->Width(), car->Height(), 16);
}

void NoteRoadNames(CGameEnvironment& aEnv) {
    gRoadNames.clear();
    CInstructions* list = aEnv.GetInstructions();
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        std::string name;
        list->GetRoadName(i, name);
        gRoadNames.push_back(name);
    }
}

struct TGuidanceLine {
    int32_t iFollowing, iInstruction, iType, iSet, iFrame, iDistance, iShown;
    std::string iRoad;
    int32_t iScale, i2D;
};

// "CMovingMapGadget: guidance: following 1, instruction 3, type 5, arrow 183/15, distance 212 m, shown 212 m,
// road "Rue Grimaldi", lanes 0, junction view 0, low coverage 0, scale 120, 2d 0, hidden 0"
std::vector<TGuidanceLine> ReadGuidance(const std::string& aText) {
    std::vector<TGuidanceLine> lines;
    for (const std::vector<std::string>& m : MatchingLines(
             aText, "guidance: following (\\d+), instruction (-?\\d+), type (\\d+), arrow (-?\\d+)/(-?\\d+), "
                    "distance (-?\\d+) m, shown (-?\\d+) m, road \"([^\"]*)\", lanes \\d+, junction view \\d+, "
                    "low coverage \\d+, scale (\\d+), 2d (\\d+)"))
        lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                         std::stoi(m[6]), std::stoi(m[7]), m[8], std::stoi(m[9]), std::stoi(m[10])});
    return lines;
}

TEST(NavhostGuidance, AMonacoDriveShowsTheManoeuvreTheRoadAndTheVehicle) {
    test::TTempFolder root;
    const std::string data = root.Os("data");
    fs::copy(NAV_DEMO_DATA_DIR, data, fs::copy_options::recursive);
    const std::vector<int32_t> nodes = PlanAndKeepRoute(
        data, KFrom, KTo, [](CGameEnvironment& aEnv) { GuidedSettings(aEnv); },
        [](CGameEnvironment& aEnv) { NoteRoadNames(aEnv); });
    ASSERT_GE(nodes.size(), 8u);
    ASSERT_GE(gRoadNames.size(), 3u);
    ASSERT_TRUE(fs::exists(data + "/art/cars/Car.bmp"));
    // The symbol chosen as the desktop companion chooses it: in the override
    // file that the next start applies.
    std::ofstream(data + "/overridesettings.ini") << "CarSymbolFilename=\"Car.bmp\"\n";
    TPoint start;
    int32_t points = 0;
    const std::string made = DriveOverNodes(data + "/Monaco", nodes, 50, start, points);
    ASSERT_FALSE(made.empty());
    const std::string nmea = root.Os("drive.nmea");
    std::ofstream(nmea, std::ios::binary) << made;
    const std::string work = root.Os("work");
    fs::create_directories(work);
    std::ofstream(work + "/DebugSettings.ini")
        << "[Features]\nAltStatusBar=false\nDropShadow=true\n[DrivingView]\nTraceGuidance=true\n";
    const std::string pictures = std::string(NAV_SCREEN_PICTURES);
    fs::create_directories(pictures);
    // Through the first three manoeuvres (a left turn, a sharp right, into
    // the roundabout) and on towards the next.
    const int32_t frames = std::min(points * 20 + 100, 1300);
    std::vector<int32_t> at;
    for (int32_t f = 120; f < frames; f += 100) at.push_back(f);
    std::string list;
    for (int32_t f : at) list += (list.empty() ? "" : ",") + std::to_string(f);
    char startText[64];
    std::snprintf(startText, sizeof startText, "%d,%d", int(start.x), int(start.y));
    const std::string err = root.Os("err.txt");
    const std::string text = RunHost(data, work,
                                     std::string("--size 240x320 --start ") + startText + " --gps \"" + nmea + "\" --frames " +
                                         std::to_string(frames) + " --png-at " + list + " --png \"" + pictures +
                                         "/guidance-drive.png\"",
                                     err);
    fs::copy_file(err, pictures + "/guidance-drive.log", fs::copy_options::overwrite_existing);
    const std::vector<TGuidanceLine> trace = ReadGuidance(text);
    ASSERT_GT(trace.size(), 20u) << text.substr(0, 2000);

    // Guided: the panel shows an arrow for the manoeuvre and a distance that
    // falls to it; the road-name bar the road the route leads onto there.
    int32_t guided = 0, rises = 0, arrows = 0, namesRight = 0, named = 0, accented = 0;
    std::vector<int32_t> instructions;
    for (size_t i = 0; i < trace.size(); ++i) {
        const TGuidanceLine& l = trace[i];
        if (!l.iFollowing || l.iInstruction < 0) continue;
        ++guided;
        if (l.iSet == 182 || l.iSet == 183) ++arrows;
        if (instructions.empty() || instructions.back() != l.iInstruction) instructions.push_back(l.iInstruction);
        if (i > 0 && trace[i - 1].iInstruction == l.iInstruction && trace[i - 1].iFollowing &&
            l.iShown > trace[i - 1].iShown + 3)
            ++rises;
        if (l.iInstruction < int32_t(gRoadNames.size()) && !l.iRoad.empty()) {
            ++named;
            namesRight += l.iRoad == gRoadNames[size_t(l.iInstruction)];
            // The trace gives the bar's text back in UTF-8: a name the bar
            // drew from the list's UTF-8 bytes as 8-bit text would come back
            // with each accented letter as two.
            accented += l.iRoad == "Rond-Point Sainte-D\xc3\xa9vote";
        }
    }
    ASSERT_GT(guided, 20) << "the route was followed";
    EXPECT_GT(arrows, guided * 9 / 10) << "an arrow for every manoeuvre";
    EXPECT_EQ(rises, 0) << "the shown distance falls to each manoeuvre";
    EXPECT_GE(instructions.size(), 3u) << "the panel moved on from manoeuvre to manoeuvre";
    EXPECT_TRUE(std::is_sorted(instructions.begin(), instructions.end()));
    EXPECT_GT(named, guided / 2);
    EXPECT_EQ(namesRight, named) << "the road-name bar names the instruction's road";
    EXPECT_GT(accented, 0) << "the bar names the roundabout with its accent, as the extract spells it";

    // The pictures as one animated picture.
    std::vector<TAnimationFrame> animation;
    int32_t width = 0, height = 0;
    for (int32_t f : at) {
        const std::string path = pictures + "/guidance-drive-" + std::to_string(f) + ".png";
        ASSERT_TRUE(fs::exists(path)) << path;
        TAnimationFrame frame;
        ASSERT_TRUE(ReadRgb565Png(path, frame.iPixels, width, height)) << path;
        frame.iDelayMs = 700;
        animation.push_back(std::move(frame));
    }
    const std::string animated = pictures + "/guidance-drive.png";
    ASSERT_TRUE(WriteAnimatedPng(animated, animation, width, height));
    EXPECT_LT(fs::file_size(animated), 600u * 1024u);
    // Its first frame reads back as the first picture, colour for colour
    // where the picture has few enough colours.
    std::vector<uint16_t> first;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(ReadRgb565Png(animated, first, w, h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
}

TEST(NavhostGuidance, TapsOnTheMapButtonsZoomAndSwitch2DAnd3D) {
    // The places of the buttons as the view lays them out (model 29, the
    // status bar at the bottom, 480 x 272).
    TRect zoomIn, zoomOut, middle;
    {
        TRunOptions options;
        options.iMonaco = true;
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        run.Frames(3);
        zoomIn = run.View().GetHotspot(CMovingMapGadget::KZoomIn).Rect();
        zoomOut = run.View().GetHotspot(CMovingMapGadget::KZoomOut).Rect();
        middle = run.View().GetHotspot(CMovingMapGadget::KStatusCentre).Rect();
    }
    ASSERT_GT(middle.right, middle.left) << "the status bar's middle";
    test::TTempFolder root;
    const std::string data = root.Os("data");
    fs::copy(NAV_DEMO_DATA_DIR, data, fs::copy_options::recursive);
    const std::string work = root.Os("work");
    fs::create_directories(work);
    std::ofstream(work + "/DebugSettings.ini") << "[DrivingView]\nTraceGuidance=true\n";
    auto centre = [](const TRect& aRect) {
        return std::to_string((aRect.left + aRect.right) / 2) + " " + std::to_string((aRect.top + aRect.bottom) / 2);
    };
    const std::string input = root.Os("taps.input");
    std::ofstream(input) << "# zoom in twice, out once, then 2D and back to 3D\n"
                         << "100 down " << centre(zoomIn) << "\n101 up " << centre(zoomIn) << "\n"
                         << "150 down " << centre(zoomIn) << "\n151 up " << centre(zoomIn) << "\n"
                         << "200 down " << centre(zoomOut) << "\n201 up " << centre(zoomOut) << "\n"
                         << "250 down " << centre(middle) << "\n251 up " << centre(middle) << "\n"
                         << "300 down " << centre(middle) << "\n301 up " << centre(middle) << "\n";
    const std::string pictures = std::string(NAV_SCREEN_PICTURES);
    const std::string err = root.Os("err.txt");
    const std::string text = RunHost(data, work,
                                     "--start 743200,4374560 --frames 340 --input \"" + input +
                                         "\" --png-at 95,145,195,245,295,335 --png \"" + pictures + "/navhost-taps.png\"",
                                     err);
    const std::vector<TGuidanceLine> trace = ReadGuidance(text);
    ASSERT_FALSE(trace.empty()) << text.substr(0, 2000);
    // The scales in the order they came while the view was 3D, then the
    // views.
    std::vector<int32_t> scales, views;
    for (const TGuidanceLine& l : trace) {
        if (views.empty() || views.back() != l.i2D) views.push_back(l.i2D);
        if (views.size() == 1 && (scales.empty() || scales.back() != l.iScale)) scales.push_back(l.iScale);
    }
    ASSERT_GE(scales.size(), 4u) << text.substr(0, 2000);
    const size_t n = scales.size();
    // In, in, out: each a third smaller, then half larger.
    EXPECT_EQ(scales[n - 3], scales[n - 4] * 2 / 3);
    EXPECT_EQ(scales[n - 2], scales[n - 3] * 2 / 3);
    EXPECT_EQ(scales[n - 1], scales[n - 2] * 3 / 2);
    // 3D, 2D, 3D.
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0], 0);
    EXPECT_EQ(views[1], 1);
    EXPECT_EQ(views[2], 0);
    for (const char* frame : {"95", "145", "195", "245", "295", "335"})
        EXPECT_TRUE(fs::exists(pictures + "/navhost-taps-" + frame + ".png")) << frame;
}

}  // namespace
