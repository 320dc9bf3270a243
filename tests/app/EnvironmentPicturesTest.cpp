// The user's pictures through a started environment: the splash image
// painted on the screen canvas and written as BMP, and the user's icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/files/FileManager.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_pictures_test {

using namespace apptest;

namespace {

// A 16-bit BMP: aColour inside, aFrame on its outermost pixels.
void WriteBmp(const std::string& aPath, int32_t aWidth, int32_t aHeight, uint16_t aColour, uint16_t aFrame) {
    std::vector<uint16_t> pixels(size_t(aWidth) * size_t(aHeight), aColour);
    for (int32_t y = 0; y < aHeight; ++y) {
        for (int32_t x = 0; x < aWidth; ++x) {
            if (x == 0 || y == 0 || x == aWidth - 1 || y == aHeight - 1) pixels[size_t(y * aWidth + x)] = aFrame;
        }
    }
    ASSERT_EQ(SaveBmpFile(Tptr(aPath.c_str()), pixels.data(), aWidth, aHeight, 16), 0);
}

class EnvironmentPictures : public testing::Test {
protected:
    void SetUp() override {
        WriteLanguagePacks(iBridge.iFolder.Os(), {{"StrErrLoading", "Cannot load %s"}});
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
    }
    // The splash file written for this screen, read back as 16-bit pixels.
    CSprite* ReadSplash(const char* aName) {
        Tbuf<512> path;
        CFileManager::GetDirectoryPath(36, &path);
        path.Append(Tptr(aName));
        return LoadBmpFile(path, TPoint(2047, 2047), &iEnvironment->Palette(), 16, nullptr);
    }
    TBridgeFixture iBridge{true, 480, 272};
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(EnvironmentPictures, ASmallPictureIsCentredOnTheSplash) {
    WriteBmp(iBridge.iFolder.Os("me.bmp"), 100, 100, 0x07E0, 0x001F);
    ASSERT_EQ(iEnvironment->CreateSplashImage(Tptr(iBridge.iFolder.Sys("me.bmp").c_str()), 0, 1), 1);
    CSprite* splash = ReadSplash("splashw.bmp");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Size(), TPoint(480, 272));
    // Unscaled in the middle: (190, 86) to (289, 185), on colour 215.
    const uint16_t background = iEnvironment->Palette().Colour565(215);
    EXPECT_EQ(splash->Pixel16(0, 0), background);
    EXPECT_EQ(splash->Pixel16(189, 136), background);
    EXPECT_EQ(splash->Pixel16(190, 136), 0x001F);
    EXPECT_EQ(splash->Pixel16(240, 136), 0x07E0);
    EXPECT_EQ(splash->Pixel16(289, 185), 0x001F);
    EXPECT_EQ(splash->Pixel16(290, 186), background);
    CSprite::Free(splash);
    // The screen canvas draws on the screen again afterwards.
    EXPECT_EQ(iEnvironment->Screen()->Width(), 480);
    EXPECT_FALSE(iEnvironment->Screen()->IsRedirected());
}

TEST_F(EnvironmentPictures, ALargePictureIsScaledAndAMissingOneReported) {
    WriteBmp(iBridge.iFolder.Os("wide.bmp"), 960, 272, 0xF81F, 0xF81F);
    ASSERT_EQ(iEnvironment->CreateSplashImage(Tptr(iBridge.iFolder.Sys("wide.bmp").c_str()), 1, 1), 1);
    CSprite* splash = ReadSplash("antitheftw.bmp");
    ASSERT_NE(splash, nullptr);
    // Half the height, in the middle: rows 68 to 203.
    const uint16_t background = iEnvironment->Palette().Colour565(215);
    EXPECT_EQ(splash->Pixel16(0, 67), background);
    EXPECT_EQ(splash->Pixel16(0, 68), 0xF81F);
    EXPECT_EQ(splash->Pixel16(479, 203), 0xF81F);
    EXPECT_EQ(splash->Pixel16(479, 204), background);
    CSprite::Free(splash);

    EXPECT_EQ(iEnvironment->CreateSplashImage(Tptr(iBridge.iFolder.Sys("absent.bmp").c_str()), 0, 1), 0);
    const std::string message = test::Bytes(iEnvironment->FlashMessage().iText);
    EXPECT_EQ(message.rfind("Cannot load ", 0), 0u) << message;
    EXPECT_NE(message.find("absent.bmp"), std::string::npos) << message;
}

TEST_F(EnvironmentPictures, UserIconsOfTheRightSizeAreKept) {
    struct {
        int32_t iWidth, iHeight;
        bool iKept;
    } cases[] = {{32, 32, true}, {30, 30, false}, {128, 24, true}, {132, 32, false}, {24, 20, false}};
    for (const auto& c : cases) {
        const std::string name = "icon" + std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + ".bmp";
        WriteBmp(iBridge.iFolder.Os(name), c.iWidth, c.iHeight, 0x1234, 0x1234);
        CSprite* icon = iEnvironment->LoadUserIcon(Tptr(iBridge.iFolder.Sys(name).c_str()));
        EXPECT_EQ(icon != nullptr, c.iKept) << name;
        if (icon) {
            EXPECT_EQ(icon->Size(), TPoint(c.iWidth, c.iHeight));
            EXPECT_EQ(icon->Pixel16(1, 1), 0x1234);
        }
        iEnvironment->Images().FreeSprite(icon);
    }
}

} // namespace

}  // namespace environment_pictures_test
