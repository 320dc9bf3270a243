// The built-in themes on the main pack the build generates into the demo
// data: every theme by day and by night, on a small and a large screen,
// loads every slot's group; each of its lists answers every block it holds
// when asked for that block's size, in every variant screens ask for; and
// the answer is the picture screens draw from that list (as the image
// catalogue names what the generator drew), 16-bit, and run-length coded
// where the status bar splits it into colour and alpha.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/themes/ThemeClasses.h"
#include "tests/graphics/themes/ThemeTestSupport.h"
#include "tools/spritegen/Catalogue.h"

using themetest::TThemeEnvironment;

namespace {

// What screens draw from a run of lists: the picture of each variant (index
// 0, 1, ... into a block; one entry when only the first is asked for, "a|b"
// when either picture serves), or a picture per list of the run.
struct TListUse {
    int32_t iFirstList, iLastList;
    std::vector<std::string> iPictures;
    bool iPerList = false;  // iPictures[list - iFirstList], always the list's first sprite
    bool iSplit = false;    // split into colour and alpha sprites before drawing
};

const TListUse KUses[] = {
    {0, 7, {"button", "button-pressed"}},  // button frames, normal and pressed
    {8, 8, {"band"}},                     // title background
    {9, 9, {"band-bottom"}},              // bottom bar background
    {10, 13, {"box|plate"}},              // themed boxes
    {14, 14, {"band"}},                   // themed box kinds 3 and 4
    {15, 15, {"box"}},                    // title backgrounds of boxes
    {16, 16, {"plate"}},                  // a screen's background, stretched
    {17, 17, {"row"}},                    // list row background, stretched
    {18, 18, {"button"}},                 // idle button image
    {19, 19, {"check-off"}},              // check marks, unticked and ticked
    {20, 20, {"check-on"}},
    {21, 21, {"check-off"}},              // the small check marks
    {22, 22, {"check-on"}},
    {23, 23, {"radio-off"}},              // option marks, off and on
    {24, 24, {"radio-on"}},
    {25, 25, {"icon:right"}},             // the page link of icon menus
    {26, 34, {"b", "bl", "br", "l", "c", "r", "t", "tl", "tr"}, true, true},  // the status bar's frame
    {35, 35, {"band"}},                   // themed box kind 7
    {36, 36, {"button", "button-pressed"}},
    {43, 43, {"box|plate"}},              // themed box kind 8
};

const TListUse* UseOf(int32_t aList) {
    for (const TListUse& use : KUses) {
        if (aList >= use.iFirstList && aList <= use.iLastList) return &use;
    }
    return nullptr;
}

const spritegen::TCatalogue& Catalogue() {
    static const spritegen::TCatalogue catalogue = spritegen::TCatalogue::Read(NAV_IMAGE_CATALOGUE);
    return catalogue;
}

// The catalogue's name of the picture a theme handed out, found by its place
// in the pack group: "button", "icon:right", ...
std::string PictureOf(CResourceHandler& aPack, int32_t aGroup, const CSprite* aSprite) {
    for (int32_t item = 0; item < aPack.ItemCount(aGroup); ++item) {
        if (CSprite::FromBytes(aPack.GetItem(aGroup, item)) != aSprite) continue;
        const spritegen::TCatalogueItem* entry = Catalogue().Find(spritegen::EPack::EMain, aGroup, item);
        if (!entry) return "not in the catalogue";
        return entry->iMotif == "piece" ? entry->iArgument : entry->iMotif + ":" + entry->iArgument;
    }
    return "not in the group";
}

bool Serves(const std::string& aWanted, const std::string& aPicture) {
    std::stringstream alternatives(aWanted);
    for (std::string one; std::getline(alternatives, one, '|');) {
        if (one == aPicture) return true;
    }
    return false;
}

std::unique_ptr<CResourceHandler> DemoMainPack() {
    const std::string path = std::string(NAV_DEMO_DATA_DIR) + "data.chk";
    CResourceHandler* pack = nullptr;
    const Tbuf<4> noKey;
    EXPECT_EQ(Trap([&] { pack = CResourceHandler::NewL(Tptr(path.c_str()), 0, noKey, nullptr); }), KErrNone) << path;
    return std::unique_ptr<CResourceHandler>(pack);
}

// Checks one list of a loaded theme against what screens draw from it.
void ExpectList(CUIThemeBase& aTheme, CResourceHandler& aPack, int32_t aList) {
    const TThemeListRow& row = ThemeListRow(aList);
    const int32_t group = aTheme.Slot(row.iSlot).iGroup;
    if (group < 0) return;
    SCOPED_TRACE(testing::Message() << "list " << aList << ", slot " << int32_t(row.iSlot) << ", group " << group);
    const TListUse* use = UseOf(aList);
    ASSERT_NE(use, nullptr) << "the theme fills a list no screen draws from";
    const CUIThemeBase::TSpriteList& list = aTheme.SpriteList(aList);
    ASSERT_EQ(list.iCount, aPack.ItemCount(group) - row.iFirst);
    ASSERT_GT(list.iCount, 0);

    auto expectPicture = [&](const CSprite* aSprite, const std::string& aWanted) {
        ASSERT_NE(aSprite, nullptr);
        EXPECT_TRUE(Serves(aWanted, PictureOf(aPack, group, aSprite)))
            << "wanted " << aWanted << ", the pack has " << PictureOf(aPack, group, aSprite);
        EXPECT_EQ(aSprite->BitsPerPixel(), 16);
        if (use->iSplit) {
            CSprite* colour = nullptr;
            CSprite* alpha = nullptr;
            EXPECT_EQ(CCanvas::ExpandRle16(aSprite, colour, alpha), KErrNone) << "cannot be split";
            CSprite::Free(colour);
            CSprite::Free(alpha);
        }
    };

    if (use->iPerList) {
        // Every list of the run starts at its own item and answers with it
        // whatever size is asked: the run's sprites share one size.
        for (int32_t i = 0; i < list.iCount; ++i) {
            CThemeSprite answer;
            EXPECT_EQ(aTheme.GetSprite(aList, list.iFirst[i]->Size(), 0, answer), 1);
            EXPECT_EQ(answer.iSprite, list.iFirst[0]) << "asked for the size of sprite " << i;
        }
        expectPicture(list.iFirst[0], use->iPictures[size_t(aList - use->iFirstList)]);
        return;
    }
    // Each block is the answer to its own size, in every variant.
    for (int32_t block = 0; block < list.iCount; block += row.iStep) {
        const TPoint size = list.iFirst[block]->Size();
        for (size_t variant = 0; variant < use->iPictures.size(); ++variant) {
            SCOPED_TRACE(testing::Message() << "block " << block << " (" << size.x << " x " << size.y << "), variant "
                                            << variant);
            CThemeSprite answer;
            ASSERT_EQ(aTheme.GetSprite(aList, size, int32_t(variant), answer), 1);
            ASSERT_LT(block + int32_t(variant), list.iCount);
            EXPECT_EQ(answer.iSprite, list.iFirst[block + int32_t(variant)]) << "another block answers this size";
            EXPECT_EQ(answer.iSprite->Size(), size);
            expectPicture(answer.iSprite, use->iPictures[variant]);
        }
    }
}

TEST(ThemesOnDemoData, EveryListAnswersWithThePictureScreensDrawFromIt) {
    std::unique_ptr<CResourceHandler> pack = DemoMainPack();
    ASSERT_NE(pack, nullptr);
    for (const TPoint screen : {TPoint(320, 240), TPoint(480, 272)}) {
        TThemeEnvironment environment(pack.get());
        environment.iScreen = screen;
        CUITheme holder(&environment);
        for (int32_t number = 1; number <= 7; ++number) {
            for (int32_t night = 0; night <= 1; ++night) {
                SCOPED_TRACE(testing::Message() << "theme " << number << (night ? " at night" : " by day") << " on "
                                                << screen.x << " x " << screen.y);
                ASSERT_EQ(holder.SetTheme(number, night), 1) << "a slot's group is missing or not all sprites";
                auto* theme = dynamic_cast<CUIThemeBase*>(holder.ActiveTheme());
                ASSERT_NE(theme, nullptr);
                EXPECT_GT(theme->LoadedGroupCount(), 0);
                for (int32_t list = 0; list < KThemeSpriteListCount; ++list) ExpectList(*theme, *pack, list);
                // Rectangles higher than wide take the frames of list 3.
                if (theme->Slot(ThemeListRow(3).iSlot).iGroup >= 0) {
                    CThemeSprite tall;
                    ASSERT_EQ(holder.GetSprite(3, TPoint(40, 96), tall), 1);
                    EXPECT_GT(tall.iSprite->Height(), tall.iSprite->Width());
                }
            }
        }
        holder.Unload();
    }
}

} // namespace
