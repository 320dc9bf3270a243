// The help-me menu's reckoning: emergency numbers by region and country,
// the roadside-assistance regions of positions and of the open map, the
// search order of help pages and manuals, the file-name rule, and on
// Monaco the nearest police station and hospital of the map's points; the
// help pages shown in the HTML browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/geometry/MapDistance.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "screens/destination/localsearch/HelpMe.h"
#include "screens/destination/localsearch/HelpMeMenu.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "tests/screens/destination/DestinationTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace help_me_test {

using namespace helpme;

namespace {

std::string Str(const Tdes& aText) {
    Tbuf<1024> copy(aText);
    return copy.PtrZ();
}

}  // namespace

TEST(HelpMe, EmergencyNumbersByRegionAndCountry) {
    struct TCase { bool iLocation; int32_t iRegion; const char* iCountry; const char* iNumber; };
    for (const TCase& c : {TCase{false, 2, "USA", "112"}, TCase{true, 0, "MCO", "112"}, TCase{true, 1, "GBR", "112"},
                           TCase{true, 11, "XXX", "112"}, TCase{true, 2, "USA", "911"}, TCase{true, 3, "CAN", "911"},
                           TCase{true, 4, "MEX", "060"}, TCase{true, 5, "BRA", "192"}, TCase{true, 5, "ARG", "911"},
                           TCase{true, 5, "ury", "911"}, TCase{true, 6, "AUS", "000"}, TCase{true, 7, "NZL", "111"},
                           TCase{true, 8, "SGP", "999"}, TCase{true, 8, "MYS", "999"}, TCase{true, 8, "HKG", "999"},
                           TCase{true, 8, "MAC", "999"}, TCase{true, 8, "THA", "191"}, TCase{true, 8, "IDN", "110"},
                           TCase{true, 8, "BRN", "991"}, TCase{true, 8, "PHL", "112"}, TCase{true, 9, "TWN", "112"},
                           TCase{true, 10, "ZAF", "10111"}}) {
        Tbuf<16> number;
        EmergencyNumber(c.iLocation, c.iRegion, Tptr(c.iCountry), number);
        EXPECT_EQ(Str(number), c.iNumber) << c.iRegion << " " << c.iCountry;
    }
}

TEST(HelpMe, RoadsideRegionBoxesAndTheirEdges) {
    struct TCase { int32_t iX, iY, iRegion; };
    for (const TCase& c : {TCase{11500000, -3000000, 24}, TCase{11300000, -1000000, 24},  // left and top edges in
                           TCase{12800000, -2000000, 25},  // the right edge of 24 is 25's left edge
                           TCase{13000000, -3000000, 26}, TCase{14000000, -2000000, 27},
                           TCase{14500000, -3000000, 28},  // north of -3,400,000
                           TCase{15300000, -3900000, 29},  // south of the line
                           TCase{15300000, -3500000, 28},  // north of the line
                           TCase{14200000, -3500000, 29},  // the line is at -3,440,000 there
                           TCase{14500000, -4000000, 30}, TCase{15400000, -3000000, 0},  // right edge out
                           TCase{11500000, -4400000, 0},  // bottom edge out
                           TCase{742000, 4373000, 0}}) {
        EXPECT_EQ(AustralianRegionOfPoint(TPoint(c.iX, c.iY)), c.iRegion) << c.iX << "," << c.iY;
    }
    // Monaco's map lies in the box of region 15 and in that of 12: the first wins.
    EXPECT_EQ(RegionOfMapRect(TRect(740000, 4376000, 745000, 4372000)), 15);
    EXPECT_EQ(RegionOfMapRect(TRect(1200000, 4000000, 1300000, 3900000)), 12);
    EXPECT_EQ(RegionOfMapRect(TRect(16700000, -3400000, 17000000, -4000000)), 31);
    // One corner outside every box.
    EXPECT_EQ(RegionOfMapRect(TRect(-700000, 5000000, 0, 4200000)), KNoRegion);
}

TEST(HelpMe, HelpPagesAndManualsAreLookedForInOrder) {
    std::vector<std::string> asked;
    std::vector<std::string> present;
    TFileExists exists = [&](int32_t aKind, const Tdes& aName, Tdes& aPath) {
        asked.push_back(std::to_string(aKind) + ":" + Str(aName));
        for (const std::string& p : present)
            if (p == Str(aName)) {
                aPath.Copy(aName);
                return true;
            }
        return false;
    };
    Tbuf<256> path;
    EXPECT_FALSE(FindHelpPage(50, Tptr("fr-CA"), exists, path));
    EXPECT_EQ(asked, (std::vector<std::string>{"50:index_fr-CA.htt", "50:index_fr-CA.html", "50:index_fr.htt",
                                               "50:index_fr.html", "50:index.htt", "50:index.html"}));
    asked.clear();
    present = {"index_fr.html", "index.htt"};
    EXPECT_TRUE(FindHelpPage(53, Tptr("fr-CA"), exists, path));
    EXPECT_EQ(Str(path), "index_fr.html");
    EXPECT_EQ(asked.size(), 4u);
    asked.clear();
    EXPECT_TRUE(FindHelpPage(51, Tptr(""), exists, path));
    EXPECT_EQ(Str(path), "index.htt");
    // The manual: the region part dropped when its file is missing; "en"
    // for an empty code.
    asked.clear();
    present = {"manual_pt.mnl", "manual_en.mnl"};
    EXPECT_TRUE(FindManual(Tptr("pt-BR"), exists, path));
    EXPECT_EQ(asked, (std::vector<std::string>{"21:manual_pt-BR.mnl", "21:manual_pt.mnl"}));
    EXPECT_TRUE(FindManual(Tptr(""), exists, path));
    EXPECT_EQ(Str(path), "manual_en.mnl");
    present.clear();
    EXPECT_FALSE(FindManual(Tptr("de"), exists, path));
}

TEST(HelpMe, FileNamesLoseTheCharactersFilesCannotHold) {
    Tbuf<64> name(Tptr("Trip: Nice/Monaco, 2.5 km?*\"<>|%^=;&\\ ok"));
    SanitiseFileName(name);
    EXPECT_EQ(Str(name), "Trip__Nice_Monaco__2_5_km_____|_______ok");
}

TEST(HelpMe, NearestPoliceAndHospitalOnMonaco) {
    desttest::TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameEnvironment& environment = ui.Environment();
    CPoiSets* sets = environment.GetPoiSets();
    CPoiCategories* categories = environment.GetPoiCategories();
    ASSERT_NE(sets, nullptr);
    ASSERT_NE(categories, nullptr);
    const TPoint harbour(742300, 4373500);
    for (int32_t kind : {9, 6}) {
        const int32_t category = CategoryOfKind(kind, categories, sets);
        ASSERT_GT(category, 0) << kind;
        Tbuf<256> name;
        TPoint at;
        ASSERT_TRUE(NearestPoiOfCategory(*sets, *categories, category, harbour, KCarRadius, name, at)) << kind;
        // Every point of the category, measured here: none is nearer.
        int32_t best = INT_MAX;
        for (int32_t c = 0; c < sets->SetCategoryCount(0); ++c) {
            if (sets->SetCategory(0, c).iId != category) continue;
            for (int32_t b = 0; b < sets->BlockCount(0, c); ++b) {
                int32_t first = 0, count = 0;
                sets->BlockPoints(0, c, b, first, count);
                for (int32_t i = first; i < first + count; ++i) {
                    TPoiSetPoint point;
                    if (sets->Point(0, i, point)) best = std::min(best, MapDistance(harbour, point.iPosition));
                }
            }
        }
        EXPECT_EQ(MapDistance(harbour, at), best) << kind << " " << Str(name);
        std::printf("kind %d: %s at %d m\n", kind, Str(name).c_str(), best);
    }
    // Kind 1 (the motoring club) has no category.
    EXPECT_EQ(CategoryOfKind(1, categories, sets), -1);
}

// The menu on Monaco: its pages, the items dimmed by the map's points and
// by what lies within reach, the emergency number said, the nearest police
// station asked of the point-of-interest list.
TEST(HelpMe, MenuPagesAndItemStatesOnMonaco) {
    desttest::TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    ui.Ui()->SetStartPosition(742300, 4373500);
    ui.Frames(5);
    TParamsMenuGadget record;
    record.iPage = CMenuHelpme::KPageStart;
    ui.Open(CMenuHelpme::KGadgetNumber, &record, 1);
    auto* menu = ui.Screen<CMenuHelpme>(CMenuHelpme::KGadgetNumber);
    ASSERT_NE(menu, nullptr);
    int32_t commands[13];
    auto page = [&] {
        const int32_t n = menu->CommandsOnPage(commands, 13);
        return std::vector<int32_t>(commands, commands + n);
    };
    EXPECT_EQ(page(), (std::vector<int32_t>{200002, 200003, 200004, 200001, 200005, 200006}));
    // With the guides feature: the guides and the user manual instead.
    menu->GetFeatures().SetFeature(216, 1);
    menu->OnItemActivated(CMenuHelpme::KPhoneHelp);
    menu->OnBack();
    EXPECT_EQ(page(), (std::vector<int32_t>{200002, 200003, 200004, 200001, 200008, 200009}));
    menu->GetFeatures().SetFeature(216, 0);
    menu->OnItemActivated(CMenuHelpme::KPhoneHelp);
    menu->OnBack();
    EXPECT_EQ(page(), (std::vector<int32_t>{200002, 200003, 200004, 200001, 200005, 200006}));
    menu->OnItemActivated(CMenuHelpme::KPhoneHelp);
    EXPECT_EQ(menu->CurrentPage(), CMenuHelpme::KPagePhone1);
    // Outside the United States and without a user file of fire stations
    // the doctor takes their place.
    EXPECT_EQ(page(), (std::vector<int32_t>{200112, 200110, 200103, 200102, 200101, 200115}));
    EXPECT_EQ(menu->ItemState(200103), 0);                                // police: in the map's points
    EXPECT_EQ(menu->ItemState(200110), CGenericIconMenuGadget::KItemDisabled);  // no home phone
    // The national alarm says the number of where the vehicle is.
    menu->OnItemActivated(CMenuHelpme::KNationalAlarm);
    EXPECT_NE(ui.FlashText().find("112"), std::string::npos) << ui.FlashText();
    menu->OnBack();
    EXPECT_EQ(menu->CurrentPage(), CMenuHelpme::KPageStart);
    // Drive to help: the reach check from the position.
    menu->OnItemActivated(CMenuHelpme::KDriveHelp);
    EXPECT_EQ(menu->CurrentPage(), CMenuHelpme::KPageDrive);
    EXPECT_EQ(menu->Reachable(9, 2), 1);
    EXPECT_EQ(menu->Reachable(6, 2), 1);
    EXPECT_EQ(menu->ItemState(200200), 0);
    ui.Frames(2);
    ui.Picture("helpme-drive");
    // The nearest police station, asked of the result list within 125 km.
    menu->OnItemActivated(200200);
    EXPECT_EQ(ui.Current(), CMenuHelpme::KPoiList);
    EXPECT_EQ(menu->Search().iCategoryId, 7322);
    EXPECT_EQ(menu->Search().iRadius, KCarRadius);
    ui.Frames(2);
    ui.Picture("helpme-police");
}

// Every item of every page shows a picture of what it stands for: a help
// kind its category's icon as the map has it, the others an icon of the
// menus' size (no spare tile, none twice on a page but the dimmed kinds'
// stand-in), the steps between the phone pages the menus' page arrow.
TEST(HelpMe, EveryItemShowsItsPicture) {
    desttest::TOptions options;
    options.iIconPacks = true;
    desttest::TDestinationUi ui(options);
    ASSERT_TRUE(ui.Started()) << ui.Error();
    ui.Ui()->SetStartPosition(742300, 4373500);
    ui.Frames(5);
    TParamsMenuGadget record;
    record.iPage = CMenuHelpme::KPageStart;
    ui.Open(CMenuHelpme::KGadgetNumber, &record, 1);
    auto* menu = ui.Screen<CMenuHelpme>(CMenuHelpme::KGadgetNumber);
    ASSERT_NE(menu, nullptr);
    CPoiCategories* categories = ui.Environment().GetPoiCategories();
    ASSERT_NE(categories, nullptr);
    for (int32_t guides : {0, 1}) {
        menu->GetFeatures().SetFeature(216, guides);
        for (int32_t page : {CMenuHelpme::KPageStart, CMenuHelpme::KPagePhone1, CMenuHelpme::KPagePhone2,
                             CMenuHelpme::KPageGuides, CMenuHelpme::KPageDrive, CMenuHelpme::KPageWalk}) {
            SCOPED_TRACE("page " + std::to_string(page) + (guides ? " with the guides" : ""));
            menu->SetPage(page);
            ui.Frames(2);
            ASSERT_GE(menu->ItemCount(), 4);
            std::vector<const CSprite*> shown;
            for (int32_t i = 0; i < menu->ItemCount(); ++i) {
                const CGenericIconMenuGadget::TItem& item = menu->Item(i);
                SCOPED_TRACE("command " + std::to_string(item.iCommand));
                const CSprite* picture =
                    item.iSprite ? item.iSprite : menu->GetImage(item.iImage >> 16, item.iImage & 0xFFFF);
                ASSERT_NE(picture, nullptr);
                int32_t mode = 0;
                const int32_t kind = CMenuHelpme::KindOfCommand(item.iCommand, mode);
                const int32_t category = kind > 0 ? HelpKind(kind).iCategory : -1;
                if (category > 0 && categories->Contains(category)) {
                    EXPECT_EQ(picture, ui.Environment().GetPoiIcon(categories->FindById(category), 0, 1));
                    continue;
                }
                if (item.iCommand == CMenuHelpme::KPhonePage1 || item.iCommand == CMenuHelpme::KPhonePage2) {
                    EXPECT_EQ(item.iTexts[0], -1);  // the arrow alone
                    continue;
                }
                EXPECT_GE(picture->Width(), 32);  // an icon, not a spare tile
                if (kind == 0) {
                    EXPECT_EQ(std::count(shown.begin(), shown.end(), picture), 0);
                    shown.push_back(picture);
                }
            }
        }
    }
    menu->GetFeatures().SetFeature(216, 0);
    menu->SetPage(CMenuHelpme::KPageStart);
    ui.Frames(2);
    ui.Picture("helpme-start");
    menu->SetPage(CMenuHelpme::KPagePhone1);
    ui.Frames(2);
    ui.Picture("helpme-phone");
}

TEST(HelpMe, HelpPagesOpenInTheHtmlBrowser) {
    AddHtmlScreenClasses();
    desttest::TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    ui.Frames(2);
    TParamsMenuGadget record;
    record.iPage = CMenuHelpme::KPageStart;
    ui.Open(CMenuHelpme::KGadgetNumber, &record, 1);
    auto* menu = ui.Screen<CMenuHelpme>(CMenuHelpme::KGadgetNumber);
    ASSERT_NE(menu, nullptr);
    // No page of the kind: "no help data".
    menu->OnItemActivated(CMenuHelpme::KMedicalInfo);
    EXPECT_EQ(ui.Current(), CMenuHelpme::KGadgetNumber);
    EXPECT_FALSE(ui.FlashText().empty());
    // A page of the other information, written where the folder kind keeps
    // its files: shown in the browser; the guides find it too.
    Tbuf<520> path;
    CFileManager::ResolveFile(51, Tptr("index.html"), &path);
    // Through the file layer, which turns the system's separators into the
    // host's.
    Tbuf<520> folder;
    CFileManager::GetDirectoryPath(51, &folder);
    for (int32_t i = 1; i <= folder.ByteLength(); ++i)
        if (i == folder.ByteLength() || folder.Ptr()[i] == '\\') {
            Tbuf<520> part;
            part.AppendBytes(folder.Ptr(), i);
            MakeDirectory(part);
        }
    {
        RGameFile out;
        ASSERT_EQ(out.OpenWrite(path), 0) << Str(path);
        const std::string page = "<h2>Other information</h2>Tyres: 2.2 bar<br><b>Oil</b>: check monthly";
        out.Write(page.data(), int32_t(page.size()));
        out.Close();
    }
    CFileExistsCache::Instance().Clear();
    menu->OnItemActivated(CMenuHelpme::KOtherInfo);
    ASSERT_EQ(ui.Current(), CHtmlBrowserGadget::KGadgetNumber);
    auto* browser = ui.Screen<CHtmlBrowserGadget>(CHtmlBrowserGadget::KGadgetNumber);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->HasDocument());
    ui.Frames(2);
    ui.Picture("helpme-other-information");
    browser->HandleCommand(27);
    ui.Frames(1);
    EXPECT_EQ(ui.Current(), CMenuHelpme::KGadgetNumber);
    menu->OnItemActivated(CMenuHelpme::KRepairGuide);
    EXPECT_EQ(ui.Current(), CHtmlBrowserGadget::KGadgetNumber);
    browser->HandleCommand(27);
    ui.Frames(1);
    FileDelete(path);
    CFileExistsCache::Instance().Clear();
}

}  // namespace help_me_test
