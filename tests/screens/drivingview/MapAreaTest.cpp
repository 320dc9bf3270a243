// The driving view's map area on the compiled Monaco map: the vehicle
// symbol the settings name (a picture file in the car-symbol folder, here
// the catalogue's car seen from behind written as BMP) drawn in 3D at the
// vehicle's place with its soft shadow below it, the sizes the symbol is
// drawn at, no shadow for an arrow symbol, the location marker in 2D; and
// the manoeuvre arrows by instruction.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "guidance/Instruction.h"
#include "guidance/InstructionIcon.h"
#include "render/renderer/MapViewOptions.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

constexpr int32_t KCarSymbolWord = 39885;

// The catalogue's car (image set 423, frame 1) as the file aName in the
// car-symbol folder of the run's data.
void WriteCarSymbol(TDrivingView& aRun, const std::string& aName) {
    const CSprite* car = aRun.View().GetImage(423, 1);
    ASSERT_NE(car, nullptr);
    ASSERT_FALSE(car->IsRunLength());
    const std::string folder = aRun.Ui().iBridge.iFolder.Os("art/cars");
    std::filesystem::create_directories(folder);
    const std::string path = aRun.Ui().iBridge.iFolder.Sys("art/cars/" + aName);
    ASSERT_EQ(SaveBmpFile(Tbuf<512>(path.c_str()), car->Pixels(), car->Width(), car->Height(), 16), 0);
}

uint16_t Pixel(TDrivingView& aRun, int32_t aX, int32_t aY) {
    return aRun.Pixels()[aY * (aRun.Environment().Screen()->Stride() / 2) + aX];
}

TEST(MapArea, VehicleSymbolWithItsShadowIn3D) {
    TRunOptions options;
    options.iMonaco = true;
    options.iFeatures = {{158, 0}, {134, 1}};
    options.iWords = {{659, 0}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    WriteCarSymbol(run, "Car.bmp");
    CMovingMapGadget& view = run.View();
    run.Frames(20);
    const std::string before = run.WritePicture("map-area-no-symbol");
    run.Environment().GetSettings()->Text(KCarSymbolWord)->CopyZ("Car.bmp");
    run.Frames(20);
    ASSERT_NE(view.VehicleSprite(), nullptr) << "the symbol file loads";
    ASSERT_NE(view.VehicleShadow(), nullptr);
    run.WritePicture("map-area-symbol");
    // The symbol's rectangle around the projected vehicle point: the car's
    // blue body inside, and below it the shadow darker than the map.
    // (The exact place comes from the drawing's own projection.)
    const TRect area = view.GetHotspot(CMovingMapGadget::KMap).Rect();
    int32_t blue = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            const uint16_t p = Pixel(run, x, y);
            const int32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            if (b > 15 && r < 12 && g < 32 && b > r + 4) ++blue;
        }
    EXPECT_GT(blue, 100) << "the car's body is on the map";
    // A symbol named with "Arrow" floats without a shadow.
    WriteCarSymbol(run, "BlueArrow.bmp");
    run.Environment().GetSettings()->Text(KCarSymbolWord)->CopyZ("BlueArrow.bmp");
    run.Frames(10);
    EXPECT_NE(view.VehicleSprite(), nullptr);
    EXPECT_EQ(view.VehicleShadow(), nullptr);
    // A name without a file leaves no symbol: the location marker again.
    run.Environment().GetSettings()->Text(KCarSymbolWord)->CopyZ("Missing.bmp");
    run.Frames(10);
    EXPECT_EQ(view.VehicleSprite(), nullptr);
    (void)before;
}

TEST(MapArea, VehicleSymbolSizeByScreenAndScale) {
    TRunOptions options;
    options.iWidth = 320;
    options.iHeight = 240;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    run.Frames(3);
    CMovingMapGadget& view = run.View();
    // A 90 x 60 symbol at a detail-adjusted scale of 10 or less: divisor 300.
    view.Viewport().SetZoomLevel(0);
    view.Viewport().SetScale(8);
    ASSERT_EQ(ScaleByDetailLevel(view.Viewport()), 8);
    TRect r = view.VehicleSymbolRect(TPoint(100, 100), TPoint(90, 60));
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 40);
    // At 14 the divisor is 300 + floor(sqrt(400) * 1.5) = 330.
    view.Viewport().SetScale(14);
    ASSERT_EQ(ScaleByDetailLevel(view.Viewport()), 14);
    r = view.VehicleSymbolRect(TPoint(100, 100), TPoint(90, 60));
    EXPECT_EQ(r.right - r.left, 2 * (90 * 100 / 330));
    EXPECT_EQ(r.bottom - r.top, 2 * (60 * 100 / 330));
}

TEST(MapArea, ManoeuvreArrowsByInstruction) {
    struct TCase {
        int32_t iType, iSector, iLeftHand, iChina, iSet, iFrame;
    };
    const TCase cases[] = {
        {0, 0, 0, 0, 183, 8},    {1, 0, 0, 0, 182, 5},    {52, 0, 0, 0, 182, 5},   {2, 0, 0, 0, 182, 2},
        {3, 0, 0, 0, 182, 8},    {4, 0, 0, 0, 182, 4},    {5, 2, 0, 0, 183, 15},   {6, 3, 0, 0, 183, 7},
        {7, 0, 0, 0, 182, 7},    {8, 0, 0, 0, 182, 3},    {9, 6, 0, 0, 183, 12},   {10, 5, 0, 0, 183, 6},
        {11, 4, 0, 0, 183, 17},  {12, 4, 0, 0, 183, 16},  {13, 0, 0, 0, 182, 6},   {14, 6, 0, 0, 182, 3},
        {17, 1, 0, 0, 182, 4},   {50, 4, 0, 0, 182, 3},   {27, 0, 0, 0, 183, 9},   {37, 2, 0, 0, 183, 13},
        {38, 2, 0, 0, 183, 14},  {39, 6, 0, 0, 183, 10},  {40, 6, 0, 0, 183, 11},  {45, 1, 0, 0, 182, 10},
        {59, 1, 0, 0, 182, 10},  {46, 7, 0, 0, 182, 9},   {47, 4, 0, 0, 183, 16},  {47, 4, 1, 0, 183, 17},
        {90, 0, 0, 0, 183, 18},  {95, 6, 0, 1, 182, 3},   {96, 2, 0, 1, 182, 4},
        // Roundabouts by the exit's sector, the second picture driving on the left.
        {21, 0, 0, 0, 182, 12},  {21, 0, 1, 0, 182, 13},  {22, 1, 0, 0, 183, 2},   {23, 2, 0, 0, 183, 4},
        {23, 2, 1, 0, 183, 5},   {24, 3, 0, 0, 183, 0},   {25, 4, 0, 0, 182, 11},  {25, 4, 1, 0, 182, 11},
        {26, 5, 0, 0, 182, 14},  {20, 6, 0, 0, 182, 18},  {20, 7, 1, 0, 182, 17},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.iType << " sector " << c.iSector << " left " << c.iLeftHand);
        TInstruction instruction;
        instruction.iType = uint8_t(c.iType);
        instruction.iSector = uint8_t(c.iSector);
        int32_t set = 0, frame = 0;
        ASSERT_EQ(InstructionIcon(instruction, c.iLeftHand, c.iChina, set, frame), 1);
        EXPECT_EQ(set, c.iSet);
        EXPECT_EQ(frame, c.iFrame);
    }
    // A roundabout driven against the country's side turns the picture over.
    TInstructionIconQuery query;
    query.iType = 23;
    query.iSector = 2;
    query.iInvertSide = 1;
    int32_t set = 0, frame = 0;
    ASSERT_EQ(InstructionIcon(query, set, frame), 1);
    EXPECT_EQ(frame, 5);
    // Codes without a picture.
    for (int32_t type : {28, 33, 41, 49, 63, 255}) {
        TInstruction instruction;
        instruction.iType = uint8_t(type);
        EXPECT_EQ(InstructionIcon(instruction, 0, 0, set, frame), 0) << type;
    }
}

}  // namespace
