/*
 * Runs the colour schemes, splash picture, user and category icons, add-on icons, tutorial overlay
 * and image path against in-memory fakes. The fakes answer what the tested code asks and record
 * the requests, so a test can check how a result was reached as well as the result. The splash,
 * icon and add-on tests share one image fake, which hands out real sprites named after what made
 * them and counts the live ones. That count rests at 1, for the resource sprite made with the
 * fake, so a higher value at the end of a test means a sprite was not given back.
 */
#include "app/environment/EnvironmentDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/active/Base.h"
#include "graphics/canvas/Sprite.h"
#include "tests/device/services/ServicesTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

using namespace test;

// The bytes are copied by length, so the text needs no terminating zero.
std::string Str(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

// ---- colour schemes -------------------------------------------------------------

class TSchemeTarget : public MColourSchemeTarget {
public:
    TSchemeTarget() {
        // A byte's value tells its offset until the pattern starts over: byte 15 holds 15, byte
        // 250 holds 250 and byte 251 holds 0.
        for (int32_t i = 0; i < 480; ++i) iBuiltIn[i] = uint8_t(i % 251);
    }
    MSettingsAccess* Settings() override { return &iSettings; }
    // The size is filled in even for a missing item, so a null return is the only sign of absence.
    // The 480 bytes are 160 colours of three bytes.
    const uint8_t* PaletteItem(int32_t aItem, int32_t& aSize) override {
        iItems.push_back(aItem);
        aSize = 480;
        return iMissing ? nullptr : iBuiltIn;
    }
    // The count is in colours, not bytes: five colours copy 15 bytes.
    void SetMapColours(const uint8_t* aRgb, int32_t aCount) override {
        iColours.assign(aRgb, aRgb + aCount * 3);
        ++iSets;
    }
    void RebuildPaletteShading(int32_t aNight) override { iShading.push_back(aNight); }

    TFakeSettings iSettings;
    uint8_t iBuiltIn[480];
    int32_t iMissing = 0;
    std::vector<int32_t> iItems;
    std::vector<uint8_t> iColours;
    int32_t iSets = 0;
    std::vector<int32_t> iShading;
};

TEST(ColourSchemes, SchemeMap) {
    // The index is the scheme and the value its palette item. Schemes 0 and 14 share item 4, which
    // the custom scheme test relies on when it looks for item 4 under scheme 14.
    const int32_t expected[16] = {4, 5, 1, 6, 10, 9, 7, 2, 0, 3, 14, 11, 12, 13, 4, 8};
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(CColourSchemes::PaletteItemOfScheme(i), expected[i]);
    EXPECT_EQ(CColourSchemes::PaletteItemOfScheme(16), -1);
    EXPECT_EQ(CColourSchemes::PaletteItemOfScheme(-1), -1);
}

TEST(ColourSchemes, BuiltInSchemeAndRepeatedTriple) {
    TSchemeTarget target;
    CColourSchemes schemes(&target);
    // With word 386 set, the scheme comes from word 396: scheme 9 maps to item 3. Word 395, the
    // day scheme, would have given item 1.
    target.iSettings.iWords[386] = 1;
    target.iSettings.iWords[395] = 2;
    target.iSettings.iWords[396] = 9;
    schemes.ApplyCurrentColourScheme();
    ASSERT_EQ(target.iItems.size(), 1u);
    EXPECT_EQ(target.iItems[0], 3);  // night scheme 9
    EXPECT_EQ(target.iColours.size(), 480u);
    EXPECT_EQ(target.iShading, std::vector<int32_t>{1});
    // The night flag and both schemes are as before, so neither the colours nor the shading are
    // sent again.
    schemes.ApplyCurrentColourScheme();
    EXPECT_EQ(target.iSets, 1);
    EXPECT_EQ(target.iShading.size(), 1u);
    // A missing palette item leaves the renderer's colours.
    target.iMissing = 1;
    // The night flag drops from 1 to 0, so this is not a repeat and the work is done. The null
    // palette stops SetMapColours, but the shading is still rebuilt, which makes the second entry.
    schemes.ApplyColourScheme(0, 2, 9);
    EXPECT_EQ(target.iSets, 1);
    EXPECT_EQ(target.iShading.size(), 2u);
}

TEST(ColourSchemes, CustomSchemeFile) {
    TTempFolder folder;
    // Comment and blank lines are passed over without adding a colour, and text after the third
    // number is dropped. The first line that is too short ends the reading, so the 050 line after
    // it never counts and five colours remain.
    WriteBytes(folder.Os("mine.txt"),
               "255 000 128\n"
               "; a comment line\n"
               "001 002 003\n"
               "\n"
               "010 020 030 the rest is ignored\n"
               "100 200 250\r\n"
               "999 000 000\n"
               "12 000 128\n"     // 11 characters: the end
               "050 050 050\n");
    TSchemeTarget target;
    target.iSettings.iTexts[397] = folder.Os("mine.txt");
    CColourSchemes schemes(&target);
    // By day, scheme 14 reads the file named by text 397. Palette item 4 is fetched as well,
    // because the file replaces only the leading colours.
    schemes.ApplyColourScheme(0, 14, 0);
    ASSERT_EQ(target.iColours.size(), 15u);  // five colours
    // A component is stored in one byte, so 999 keeps its low eight bits and becomes 231 instead
    // of being clamped to 255.
    const uint8_t expected[15] = {255, 0, 128, 1, 2, 3, 10, 20, 30, 100, 200, 250, 999 % 256, 0, 0};
    for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(target.iColours[size_t(i)], expected[i]) << i;
    EXPECT_EQ(target.iItems[0], 4);
    EXPECT_EQ(schemes.Colours()[15], target.iBuiltIn[15]);  // the rest stays built in

    // The night file is text 527; without one, the built-in colours.
    schemes.ApplyColourScheme(1, 0, 14);
    EXPECT_EQ(target.iColours.size(), 480u);
    // A name that leads to no file must end like no name at all. Day scheme 1 in place of 0 makes
    // the next call differ from the one before, so it is not skipped as a repeat.
    target.iSettings.iTexts[527] = folder.Os("absent.txt");
    schemes.ApplyColourScheme(1, 1, 14);
    EXPECT_EQ(target.iColours.size(), 480u);
}

// ---- pictures and icons -----------------------------------------------------------

// Sprites the stand-in makes: real one-pixel blocks, named by what made them.
class TImages : public MImageServices {
public:
    // Frees what is still in the map, the resource sprite included. FreeSprite erases its entry
    // first, so a sprite given back earlier is not freed twice.
    ~TImages() override {
        for (auto& entry : iNames) CSprite::Free(const_cast<CSprite*>(entry.first));
    }
    // Sprites are made only here, which keeps the name map and the live count in step.
    CSprite* Make(const std::string& aName) {
        CSprite* sprite = CSprite::New(TPoint(1, 1), 1, 8);
        iNames[sprite] = aName;
        ++iLive;
        return sprite;
    }
    CSprite* LoadImage(const Tdes& aPath, int32_t aMaxWidth, int32_t aMaxHeight, int32_t aBits, TPoint& aSize,
                       int32_t& aDepth) override {
        const std::string path = Str(aPath);
        // The path is noted before the missing check, so failed attempts count as loads too.
        iLoads.push_back(path);
        // An entry matches anywhere in the path: ".bmp" fails every bitmap, while "brand" fails
        // just the paths that contain it. On a miss the size and depth are left untouched.
        for (const auto& missing : iMissing)
            if (path.find(missing) != std::string::npos) return nullptr;
        aSize = iSize;
        aDepth = iDepth;
        // Limits and bit depth are remembered only for a load that succeeds, so after a fallback
        // they describe the picture that was finally used.
        iLastMax = TPoint(aMaxWidth, aMaxHeight);
        iLastBits = aBits;
        return Make(path);
    }
    CSprite* MakeFilledSprite(int32_t aWidth, int32_t aHeight, int32_t aBits, int32_t aColour) override {
        // The whole request goes into the name, so one comparison checks size, depth and colour,
        // as in "filled 16x16 8 143".
        return Make("filled " + std::to_string(aWidth) + "x" + std::to_string(aHeight) + " " +
                    std::to_string(aBits) + " " + std::to_string(aColour));
    }
    void FreeSprite(CSprite* aSprite) override {
        // Null is accepted because the user icon test hands back whatever it got, including the
        // null of a refused picture.
        if (!aSprite) return;
        // A failed ASSERT returns from the function, so an unknown or already freed sprite is
        // reported without its memory being touched. The resource sprite is only lent out, and
        // giving it back is an error.
        ASSERT_EQ(iNames.count(aSprite), 1u);
        ASSERT_NE(aSprite, iResourceSprite);
        iNames.erase(aSprite);
        CSprite::Free(aSprite);
        --iLive;
    }
    // One sprite stands for all resources, so a test has to read iResource to learn which group
    // and index were asked for.
    const CSprite* ResourceSprite(int32_t aGroup, int32_t aIndex) override {
        iResource = std::to_string(aGroup) + "/" + std::to_string(aIndex);
        return iResourceSprite;
    }
    // Nothing is painted or written; the arguments are kept for the test. A result of 0 means
    // saved, and the failure test sets -23.
    int32_t PaintAndSaveSplash(const CSprite*, const TPoint& aScreen, const TRect& aClient, int32_t aBackground,
                               const TRect& aTarget, const Tdes& aPath) override {
        iClient = aClient;
        iBackground = aBackground;
        iTarget = aTarget;
        iSaved = Str(aPath);
        return iSaveResult;
    }
    TPoint ScreenSize() override { return iScreen; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t, int32_t) override {
        iMessages.push_back(Str(aText) + " " + std::to_string(aDurationMs));
    }
    // The "%s" leaves a place for the file name, so string 12 with me.jpg would come out as "T12
    // me.jpg".
    void LanguageText(int32_t aStringId, Tdes& aOut) override { aOut.CopyZ(("T" + std::to_string(aStringId) + " %s").c_str()); }

    int32_t iLive = 0;
    TPoint iSize{100, 100};
    int32_t iDepth = 16;
    std::vector<std::string> iLoads;
    std::set<std::string> iMissing;
    TPoint iLastMax;
    int32_t iLastBits = 0;
    std::string iResource;
    std::map<const CSprite*, std::string> iNames;
    // Members are initialised in declaration order and Make writes to iLive and iNames, so both
    // must stay declared above this line.
    const CSprite* iResourceSprite = Make("resource");
    TRect iClient;
    int32_t iBackground = 0;
    TRect iTarget;
    std::string iSaved;
    int32_t iSaveResult = 0;
    TPoint iScreen{480, 272};
    std::vector<std::string> iMessages;
};

TEST(SplashImage, PictureRects) {
    const TRect client(0, 0, 480, 272);
    struct Case { TPoint picture; TRect expected; };
    // A picture that fits is centred at its own size: 100x100 starts at (480-100)/2 = 190 and
    // (272-100)/2 = 86. A larger one shrinks in proportion: 1000x200 becomes 480x96, placed from
    // (272-96)/2 = 88 to 184, and 100x544 becomes 50x272, placed from 215 to 265.
    for (Case c : {Case{{100, 100}, {190, 86, 290, 186}}, Case{{960, 544}, {0, 0, 480, 272}},
                   Case{{1000, 200}, {0, 88, 480, 184}}, Case{{100, 544}, {215, 0, 265, 272}},
                   Case{{480, 272}, {0, 0, 480, 272}}}) {
        EXPECT_EQ(SplashPictureRect(c.picture, client), c.expected) << c.picture.x << "x" << c.picture.y;
    }
}

TEST(SplashImage, SmallPictureIsCentredAndSavedByScreenWidth) {
    TImages images;
    EXPECT_EQ(CreateSplashImage(images, Tptr("/pics/me.jpg"), 0, 1), 1);
    EXPECT_EQ(images.iTarget, TRect(190, 86, 290, 186));
    EXPECT_EQ(images.iClient, TRect(0, 0, 480, 272));
    EXPECT_EQ(images.iBackground, 215);
    EXPECT_EQ(images.iLastMax, TPoint(2040, 2040));
    EXPECT_EQ(images.iLastBits, 16);
    // Only the last 11 characters, the length of the file name, are compared, which leaves the
    // folder out of the check.
    EXPECT_EQ(images.iSaved.substr(images.iSaved.size() - 11), "splashw.bmp");
    EXPECT_EQ(images.iLive, 1);  // the picture is freed; the resource sprite remains
    // Width 480 puts a w before the extension and width 320 does not; the second argument switches
    // to the antitheft name.
    EXPECT_EQ(Str(SplashFileName(480, 1)), "antitheftw.bmp");
    EXPECT_EQ(Str(SplashFileName(320, 0)), "splash.bmp");
    EXPECT_EQ(Str(SplashFileName(320, 1)), "antitheft.bmp");
}

TEST(SplashImage, FailuresAreReportedOnlyWhenAsked) {
    TImages images;
    images.iMissing.insert("me.jpg");
    // The last argument asks for a message. Without it the failure shows only in the return value,
    // 0.
    EXPECT_EQ(CreateSplashImage(images, Tptr("me.jpg"), 0, 0), 0);
    EXPECT_TRUE(images.iMessages.empty());
    EXPECT_EQ(CreateSplashImage(images, Tptr("me.jpg"), 0, 1), 0);
    ASSERT_EQ(images.iMessages.size(), 1u);
    // A failed load names the picture and stays for 3500 ms; the failed save further down stays
    // for 2500 ms. The string number is looked up by name, so renumbering the strings does not
    // break the check.
    EXPECT_EQ(images.iMessages[0], "T" + std::to_string(StringNumberOfName("StrErrLoading")) + " me.jpg 3500");
    images.iMissing.clear();
    // Now the load works and the save fails. The loaded picture must still be freed on this path,
    // which the final live count checks.
    images.iSaveResult = -23;
    EXPECT_EQ(CreateSplashImage(images, Tptr("me.jpg"), 1, 1), 0);
    ASSERT_EQ(images.iMessages.size(), 2u);
    EXPECT_EQ(images.iMessages[1], "T" + std::to_string(StringNumberOfName("StrAddPoiCatErrFile")) + " splash.bmp 2500");
    EXPECT_EQ(images.iLive, 1);
}

TEST(UserIcon, SizeAndDepthRules) {
    struct Case { int32_t w; int32_t h; int32_t depth; bool kept; };
    // A side of 24 passes when the other is 128, while 23 and 20 fail. 30x30 fails although both
    // sides are above 24, so the shortest side is not the only size rule. The second 32x32 case
    // differs from the first in depth alone.
    for (Case c : {Case{30, 30, 16, false}, Case{32, 32, 16, true}, Case{24, 128, 16, true}, Case{20, 32, 16, false},
                   Case{32, 23, 16, false}, Case{32, 32, 8, false}, Case{128, 24, 16, true}}) {
        TImages images;
        images.iSize = TPoint(c.w, c.h);
        images.iDepth = c.depth;
        CSprite* icon = LoadUserIcon(images, Tptr("icon.bmp"));
        EXPECT_EQ(icon != nullptr, c.kept) << c.w << "x" << c.h << " " << c.depth;
        EXPECT_EQ(images.iLastMax, TPoint(128, 128));
        // A refused picture must already have been freed inside LoadUserIcon, so the count is back
        // at 1 whether or not an icon came out.
        images.FreeSprite(icon);
        EXPECT_EQ(images.iLive, 1);
    }
    TImages images;
    // An empty name is turned away before any load is tried.
    EXPECT_EQ(LoadUserIcon(images, Tptr("")), nullptr);
    EXPECT_TRUE(images.iLoads.empty());
}

// Whatever a test does not enter reads as -1 for the resource icon and parent, and as 0 for the
// flags and user set file. Looking with count first keeps operator[] from adding a zero entry,
// which would pass for a real icon or parent.
class TCategories : public MPoiCategoryInfo {
public:
    int32_t ResourceIconOf(int32_t aCategory) override { return iResource.count(aCategory) ? iResource[aCategory] : -1; }
    int32_t DisplayFlag(int32_t aCategory) override { return iDisplay.count(aCategory) ? 1 : 0; }
    int32_t ParentOf(int32_t aCategory) override { return iParent.count(aCategory) ? iParent[aCategory] : -1; }
    int32_t IsAlias(int32_t aCategory) override { return iAlias.count(aCategory) ? 1 : 0; }
    int32_t UserSetFile(int32_t aCategory, Tdes& aOut) override {
        if (!iUserSets.count(aCategory)) return 0;
        aOut.CopyZ(iUserSets[aCategory].c_str());
        return 1;
    }
    std::map<int32_t, int32_t> iResource;
    std::set<int32_t> iDisplay;
    std::map<int32_t, int32_t> iParent;
    std::set<int32_t> iAlias;
    std::map<int32_t, std::string> iUserSets;
};

// Both fakes are fixture members, so they outlive the cache a test creates and are still there
// when its destructor gives sprites back.
class PoiIconTest : public testing::Test {
protected:
    std::string NameOf(const CSprite* aSprite) { return iImages.iNames[aSprite]; }
    TImages iImages;
    TCategories iCategories;
};

TEST_F(PoiIconTest, TheTwentyFirstIconEvictsTheLeastRecentlyUsed) {
    {
        // The inner block ends the cache's life before the last check, so the sprites freed by its
        // destructor are counted.
        CPoiIconCache cache(&iImages, &iCategories);
        // Twenty categories fill the cache, leaving 20 at the front and 1 at the back.
        for (int32_t category = 1; category <= 20; ++category) ASSERT_NE(cache.GetPoiIcon(category, 0, 0), nullptr);
        EXPECT_EQ(iImages.iLoads.size(), 20u);
        EXPECT_EQ(iImages.iLastMax, TPoint(44, 44));
        cache.GetPoiIcon(1, 0, 0);  // a hit: to the front, no load
        EXPECT_EQ(iImages.iLoads.size(), 20u);
        EXPECT_EQ(cache.Entry(0).iCategory, 1);
        // The hit moved 1 to the front, so 2 is now the oldest and makes room for 21. Its sprite
        // is freed, leaving twenty icons and the resource sprite.
        cache.GetPoiIcon(21, 0, 0);
        EXPECT_EQ(iImages.iLive, 1 + 20);
        EXPECT_EQ(cache.Entry(0).iCategory, 21);
        for (int32_t i = 0; i < CPoiIconCache::KEntries; ++i) EXPECT_NE(cache.Entry(i).iCategory, 2);
        // Having been evicted, 2 has to be loaded again: 20 first loads, one for 21 and one for
        // this make 22.
        cache.GetPoiIcon(2, 0, 0);
        EXPECT_EQ(iImages.iLoads.size(), 22u);
        cache.ClearPoiIconCache();
        EXPECT_EQ(iImages.iLive, 1);
        EXPECT_EQ(cache.Entry(0).iCategory, -1);
        // Puts one sprite into the emptied cache, so that the destructor has something to free.
        cache.GetPoiIcon(5, 0, 0);
    }
    EXPECT_EQ(iImages.iLive, 1);  // the cache frees its sprites
}

TEST_F(PoiIconTest, ResourceIconsAndFallbacks) {
    CPoiIconCache cache(&iImages, &iCategories);
    EXPECT_EQ(cache.GetPoiIcon(-1, 0, 0), nullptr);
    // A resource icon comes before any file, so no load is recorded. The last argument picks the
    // group: 1 gives 187 here, and 0 gives 186 in the final check.
    iCategories.iResource[7] = 12;
    EXPECT_EQ(cache.GetPoiIcon(7, 0, 1), iImages.iResourceSprite);
    EXPECT_EQ(iImages.iResource, "187/12");
    EXPECT_TRUE(iImages.iLoads.empty());

    // A variant file that is missing: the plain file; a missing category
    // file: the parent's; nothing at all: a filled square.
    iCategories.iParent[30] = 40;
    // Variant 2 of category 30 fails in the brand folder and the plain 30.bmp fails too, so the
    // search moves on to parent 40, whose name matches neither entry.
    iImages.iMissing = {"brand", "30.bmp"};
    const CSprite* icon = cache.GetPoiIcon(30, 2, 0);
    EXPECT_NE(NameOf(icon).find("40.bmp"), std::string::npos);
    // Every bitmap fails now and category 50 has no parent, so only the filled square is left.
    iImages.iMissing = {".bmp"};
    EXPECT_EQ(NameOf(cache.GetPoiIcon(50, 0, 1)), "filled 16x16 8 143");

    // A category shown with the safety-camera picture, or resource icon 23.
    iCategories.iDisplay.insert(60);
    // The replacement picture is loaded within 24x24 at 8 bits, where ordinary category icons are
    // allowed 44x44.
    iImages.iMissing = {"60.bmp"};
    icon = cache.GetPoiIcon(60, 0, 0);
    EXPECT_NE(NameOf(icon).find("SafetyCam.bmp"), std::string::npos);
    EXPECT_EQ(iImages.iLastMax, TPoint(24, 24));
    EXPECT_EQ(iImages.iLastBits, 8);
    iCategories.iDisplay.insert(61);
    // With the camera picture gone as well, the cache holds a borrowed sprite. It must not free
    // it, and the image fake fails the test if it does.
    iImages.iMissing = {"61.bmp", "SafetyCam"};
    EXPECT_EQ(cache.GetPoiIcon(61, 0, 0), iImages.iResourceSprite);
    EXPECT_EQ(iImages.iResource, "186/23");
}

TEST_F(PoiIconTest, FileNames) {
    CPoiIconCache cache(&iImages, &iCategories);
    Tbuf<512> path;
    // A variant puts the file in the brand folder and adds its number to the name; the flag in the
    // next call adds _x2 instead.
    cache.PoiIconPath(7311, 3, 0, path);
    EXPECT_NE(Str(path).find("brand\\7311_3.bmp"), std::string::npos) << Str(path);
    cache.PoiIconPath(7311, 0, 1, path);
    EXPECT_NE(Str(path).find("7311_x2.bmp"), std::string::npos) << Str(path);
    // Alias 9 takes the user set file of its parent 8, with the extension exchanged: mine.poi
    // leads to mine.bmp in the same folder.
    iCategories.iAlias.insert(9);
    iCategories.iParent[9] = 8;
    iCategories.iUserSets[8] = "user\\mine.poi";
    cache.PoiIconPath(9, 0, 0, path);
    EXPECT_EQ(Str(path), "user\\mine.bmp");
}

// ---- add-on applications and small hooks ---------------------------------------

class TAddOnList : public MAddOnApplicationList {
public:
    explicit TAddOnList(std::vector<int32_t> aKinds) : iKinds(std::move(aKinds)) {}
    int32_t Count() override { return int32_t(iKinds.size()); }
    // The index is not checked, so callers have to stay below Count.
    int32_t Kind(int32_t aIndex) override { return iKinds[size_t(aIndex)]; }
    // The name carries the position in the whole list, which shows the application behind a menu
    // or second-list index.
    void IconFile(int32_t aIndex, Tdes& aOut) override { aOut.CopyZ(("app" + std::to_string(aIndex) + ".bmp").c_str()); }
    int32_t FurtherCount() override { return 7; }
    std::vector<int32_t> iKinds;
};

class TAddOns : public MAddOnHost {
public:
    // Each call makes a new list with its own copy of the kinds. The fake keeps no pointer to it,
    // so the caller has to delete it.
    MAddOnApplicationList* CreateAddOnApplications() override {
        ++iCreated;
        return new TAddOnList(iKinds);
    }
    std::vector<int32_t> iKinds;
    int32_t iCreated = 0;
};

TEST(AddOnIcons, IndexedOnceAndIconsCached) {
    TImages images;
    TAddOns host;
    // Kind 16 goes to the menu and kind 2 to the second list; kind 5 is counted in neither. There
    // are 2 + 60 = 62 of kind 16, of which the menu takes 50.
    host.iKinds = {2, 16, 5, 16};
    for (int32_t i = 0; i < 60; ++i) host.iKinds.push_back(16);
    CAddOnIcons icons(&host, &images);
    EXPECT_EQ(icons.IndexAddOnApplications(), 1);
    EXPECT_EQ(icons.MenuCount(), 50);
    EXPECT_EQ(icons.SecondCount(), 1);
    EXPECT_EQ(icons.FurtherCount(), 7);
    const CSprite* first = icons.GetAddOnMenuIcon(0);
    ASSERT_NE(first, nullptr);
    // Each list numbers its own entries: menu index 0 is position 1 of the full list, and index 0
    // of the second list is position 0.
    EXPECT_NE(images.iNames[first].find("app1.bmp"), std::string::npos);
    EXPECT_EQ(images.iLastMax, TPoint(90, 60));
    EXPECT_EQ(images.iLastBits, 8);
    EXPECT_EQ(icons.GetAddOnMenuIcon(0), first);
    const CSprite* second = icons.GetAddOnApplicationIcon(0);
    EXPECT_NE(images.iNames[second].find("app0.bmp"), std::string::npos);
    EXPECT_EQ(images.iLoads.size(), 2u);
    // Frees both cached icons and empties the counts. Asking for the count afterwards does not
    // create the list again, so one creation is all the host sees.
    icons.ReleaseAddOnApplications();
    EXPECT_EQ(images.iLive, 1);
    EXPECT_EQ(icons.MenuCount(), 0);
    EXPECT_EQ(host.iCreated, 1);

    TAddOns empty;
    CAddOnIcons none(&empty, &images);
    EXPECT_EQ(none.IndexAddOnApplications(), 0);
    EXPECT_EQ(none.GetAddOnMenuIcon(0), nullptr);
}

class TScreens : public MTutorialScreens {
public:
    MSettingsAccess* Settings() override { return &iSettings; }
    int32_t IsGadgetInHistory(int32_t aGadget) override { return aGadget == iInHistory; }
    int32_t OverlayMask() override { return iMask; }
    // The gadget and parameter are checked here, so any show through this fake is covered. The
    // mask keeps the bit until EndOverlay clears it, as a real screen would.
    void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) override {
        EXPECT_EQ(aGadget, 10);
        EXPECT_EQ(aParameter, 1500);
        iMask |= aMaskBit;
        ++iShown;
    }
    void EndOverlay(int32_t aMaskBit) override { iMask &= ~aMaskBit; }
    TFakeSettings iSettings;
    int32_t iInHistory = -1;
    int32_t iMask = 0;
    int32_t iShown = 0;
};

TEST(TutorialOverlay, ShownOnce) {
    TScreens screens;
    ShowTutorialOverlayOnce(screens);
    EXPECT_EQ(screens.iMask, KTutorialOverlayBit);
    EXPECT_EQ(screens.iSettings.Word(12), 1);
    EndTutorialOverlay(screens);
    EXPECT_EQ(screens.iMask, 0);
    // The overlay has ended and its bit is clear, so word 12, set by the first show, is what
    // prevents a second one.
    ShowTutorialOverlayOnce(screens);
    EXPECT_EQ(screens.iShown, 1);
    TScreens fresh;
    // Here the settings are untouched; gadget 134 in the history is enough to hold the overlay
    // back.
    fresh.iInHistory = 134;
    ShowTutorialOverlayOnce(fresh);
    EXPECT_EQ(fresh.iShown, 0);
}

TEST(ImagePath, CarFolderGetsTheSecondExtension) {
    TImagePath record;
    record.SetImagePath(Tptr("pictures\\me.bmp"));
    EXPECT_EQ(record.iInCarFolder, 0);
    EXPECT_EQ(Str(record.iDisplayPath), "pictures\\me.bmp");
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(76, &folder);
    folder.AppendBytes("car1", 4);
    // The record is used a second time, so the folder flag and display path must be worked out
    // anew. Only the display path gets .bm2; iPath keeps the text as given.
    record.SetImagePath(folder);
    EXPECT_EQ(record.iInCarFolder, 1);
    EXPECT_EQ(Str(record.iDisplayPath), Str(folder) + ".bm2");
    EXPECT_EQ(Str(record.iPath), Str(folder));
}

} // namespace
