// Lane guidance's tests: a host that stands for the environment (settings,
// features, the drive as a tracker would give it) over a real map, route
// and instruction list, with the demo data's main pack (the lane pictures
// and the built-in fonts) and the junction pictures' packs; and a PNG of a
// canvas left for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "device/files/FileManager.h"
#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "routing/route/Route.h"
#include "tools/pngwriter/PngWriter.h"

namespace test {

// The two strings are joined with no separator between them, so NAV_DEMO_DATA_DIR has to end with
// its own slash.
inline std::string DemoDataFile(const std::string& aName) { return std::string(NAV_DEMO_DATA_DIR) + aName; }

// The demo data's main pack and its built-in fonts, opened once.
struct TDemoPack {
    // The pack is opened on the first call and shared by every host in the test program; a failed
    // opening is not tried again.
    static TDemoPack& Get() {
        static TDemoPack pack;
        return pack;
    }
    // Stays null when the pack cannot be opened, which MainImage checks before each use.
    CResourceHandler* iPack = nullptr;
    CResourcebasedFont iFonts[fontlists::KFontSlotCount];

private:
    TDemoPack() {
        Tbuf<512> path;
        path.CopyZ(DemoDataFile("data.chk").c_str());
        // Trap turns a leave from NewL into an error code, so a missing pack does not end the test
        // program here. The fonts are loaded only from a pack that did open; otherwise their slots
        // stay as constructed.
        if (Trap([&] { iPack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) == 0 && iPack)
            LoadResourceFonts(*iPack, iFonts, fontlists::KFontSlotCount);
    }
};

// Answers both interfaces from its public fields, so a test sets up a situation by writing them,
// before or between calls. The panel tests, for example, set iNear to 1 to make the distance text
// go.
class TLaneTestHost : public MLaneGuidanceHost, public MResourceEnvironment {
public:
    // Settings words and features that are not set here read as 0; a test overrides these four by
    // writing to iWords or iFeatures.
    TLaneTestHost() {
        iWords[853] = 1;
        iWords[854] = 1;
        iFeatures[129] = 1;
        iFeatures[130] = 1;
    }

    // ---- MLaneGuidanceHost
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    int32_t FeatureValue(int32_t aFeature) override { return iFeatures.count(aFeature) ? iFeatures[aFeature] : 0; }
    MGuidanceMap* Map() override { return iMap; }
    CRouteBase* Route() override { return iRoute; }
    CInstructionBase* Instructions() override { return iList; }
    // Needs the route and the instruction list together; iMap is not looked at.
    int32_t HasUsableRoute() override { return iRoute && iList ? 1 : 0; }
    int32_t IsMatchedToRoad() override { return iMatched; }
    int32_t IsFollowingRoute() override { return iFollowing; }
    int32_t CurrentInstructionIndex() override { return iInstruction; }
    int32_t DistanceToNextManoeuvre() override { return iDistance; }
    int32_t IsNearNextManoeuvre() override { return iNear; }
    int32_t HasValidFix() override { return iValidFix; }
    int32_t IsPositionUncertain() override { return iUncertain; }
    // The place is written even when the result is 0, so the result alone tells whether it counts
    // as near.
    int32_t CurrentPlace(TPoint& aOut) override {
        aOut = iPlace;
        return iPlaceNear;
    }
    void CurrentPlaceName(Tdes& aOut) override { aOut.CopyZ(iPlaceName.c_str()); }
    // The point is ignored: one country holds everywhere, and an empty iCountry means that none
    // was found.
    int32_t CountryOfPoint(const TPoint&, Tdes& aOut) override {
        aOut.CopyZ(iCountry.c_str());
        return iCountry.empty() ? 0 : 1;
    }
    int32_t IsNightColours() override { return iNight; }
    TPoint ScreenSize() override { return iScreen; }
    int64_t NowMs() override { return iNow; }
    // A size outside the slots gives null, but one inside gives a font object even if the pack
    // never opened.
    const CSpriteFont* Font(int32_t aSize) override {
        return aSize >= 0 && aSize < fontlists::KFontSlotCount ? &TDemoPack::Get().iFonts[aSize] : nullptr;
    }
    // Metres at every distance, so 1500 gives "1500 m". The panel's tests rely on this form when
    // they expect the value "15" and the unit "m".
    void FormatDistance(Tdes& aOut, int32_t aMetres) override { aOut.Format("%d m", int(aMetres)); }
    const CSprite* MainImage(int32_t aGroup, int32_t aItem) override {
        // Matches the item number in whichever group is asked for, letting a test act out a
        // missing picture.
        if (iMissingMainImage == aItem) return nullptr;
        CResourceHandler* pack = TDemoPack::Get().iPack;
        if (!pack || aItem < 0 || aItem >= pack->ItemCount(aGroup)) return nullptr;
        const uint8_t* item = pack->GetItem(aGroup, aItem);
        // The item's first byte tells its kind; anything but a sprite gives null instead of being
        // read as one.
        return item && item[0] == EPackItemSprite ? CSprite::FromBytes(item) : nullptr;
    }
    CPalette& Palette() override { return iPalette; }
    MResourceEnvironment* Resources() override { return this; }
    void Text(int32_t aId, Tdes& aOut) override { aOut.CopyZ(aId == 538 ? "R_UNNAMEDROAD" : ""); }

    // ---- MResourceEnvironment: packs come from iPackFolder
    CUniqueResourceManager* UniqueResourceManager() override { return nullptr; }
    TLanguageHandler* LanguageHandler() override { return nullptr; }
    CResourceHandler* ResourcePack(int32_t) override { return nullptr; }
    int32_t FileOpenMode() override { return 0; }
    COpenFileRegistry* FileServer() override { return nullptr; }
    // The file's kind is ignored, so all packs come from one folder. iPackFolder is joined as it
    // stands and must end with a slash.
    void ResolveFile(int32_t, const Tdes& aName, Tdes& aPath) override {
        char name[512] = {};
        aName.ToUtf8(name, int32_t(sizeof name));
        aPath.CopyZ((iPackFolder + name).c_str());
    }
    void FileName(int32_t aFileNumber, Tdes& aName) override { CFileManager::FileName(aFileNumber, aName); }
    int32_t DirectoryKindOfFile(int32_t aFileNumber) override { return CFileManager::DirectoryKindOfFile(aFileNumber); }

    std::map<int32_t, int32_t> iWords, iFeatures;
    // These three are borrowed: the test keeps the objects alive while the host is in use.
    MGuidanceMap* iMap = nullptr;
    CRouteBase* iRoute = nullptr;
    CInstructionBase* iList = nullptr;
    int32_t iMatched = 1, iFollowing = 1, iInstruction = -1, iDistance = -1, iNear = 0, iValidFix = 1, iUncertain = 0;
    TPoint iPlace;
    int32_t iPlaceNear = 0;
    std::string iPlaceName, iCountry;
    int32_t iNight = 0;
    TPoint iScreen{480, 272};
    // The clock stands still until a test moves it.
    int64_t iNow = 0;
    int32_t iMissingMainImage = -1;
    std::string iPackFolder = NAV_DEMO_DATA_DIR;
    CPalette iPalette;
};

// A canvas written as a PNG under the tests' pictures folder: its path.
inline std::string WritePicture(CCanvas& aCanvas, const std::string& aName, int32_t aScale = 1) {
    const std::string folder = NAV_SCREEN_PICTURES;
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName;
    // The stride is halved to count 16-bit pixels instead of bytes, so the canvas must be 16 bits
    // deep. A failed write marks the test as failed but still returns the path.
    EXPECT_TRUE(WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(aCanvas.Pixels()), aCanvas.Stride() / 2,
                               aCanvas.Width(), aCanvas.Height(), aScale))
        << path;
    return path;
}

} // namespace test
