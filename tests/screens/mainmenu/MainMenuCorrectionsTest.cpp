// The menu's side of the map corrections on Monaco: the roundabout answers
// of the correction task lead to the roundabout error reports (a missing
// roundabout reported at the map node nearest the place, on its road); a
// report sent for a correction under review takes that correction off the
// user's list of the correction store and shows the list again; a task
// given up says the report was cancelled.
#include <gtest/gtest.h>

#include "device/language/StringNames.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_corrections_test {

using namespace menutest;

namespace {

constexpr int32_t KCorrectionTask = 269, KErrorReport = 223;

TMenuOptions OnMonaco() {
    TMenuOptions options;
    options.iMonaco = true;
    return options;
}

}  // namespace

TEST(MainMenuCorrections, TheRoundaboutAnswersOpenTheRoundaboutReports) {
    TMenu menu(OnMonaco());
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(45);
    // A missing roundabout (mode 11, answer 2) at a place off the nodes:
    // reported at the nearest node's road, under the place's own name.
    m.Dispatch(26125);
    ASSERT_EQ(menu.LastOpened().iGadget, KCorrectionTask);
    TParamsMapCorrectionTask& task = m.iCorrectionTask;
    EXPECT_EQ(task.iMode, 11);
    task.iRoundaboutAnswer = 2;
    task.iRoundaboutLocation.Reset();
    task.iRoundaboutLocation.iKind = ELocationPosition;
    task.iRoundaboutLocation.iPoint = TPoint(742120, 4373580);
    task.iRoundaboutLocation.iTitle.CopyZ("Place d'Armes");
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iGadget, KErrorReport);
    EXPECT_EQ(menu.LastOpened().iCode, 26077);
    const TParamsMapErrorReport& report = m.iMapErrorReport;
    EXPECT_EQ(report.iReportKind, 10);
    EXPECT_EQ(report.iLocationGiven, 1);
    EXPECT_NE(report.iLocation.iKind, ELocationPosition) << "set on the road at the nearest node";
    EXPECT_EQ(test::Bytes(report.iLocation.iTitle), "Place d'Armes");
    // Within a short walk of the place.
    EXPECT_LT(std::abs(report.iLocation.iPoint.x - 742120) + std::abs(report.iLocation.iPoint.y - 4373580), 600);
    menu.CloseCurrent(0);

    // A wrong roundabout (mode 12, answer 1): reported where the task says.
    menu.ClearOpened();
    m.SetPage(45);
    m.Dispatch(26130);
    ASSERT_EQ(menu.LastOpened().iGadget, KCorrectionTask);
    EXPECT_EQ(task.iMode, 12);
    task.iRoundaboutAnswer = 1;
    task.iRoundaboutLocation.Reset();
    task.iRoundaboutLocation.iKind = ELocationNode;
    task.iRoundaboutLocation.iPoint = TPoint(741500, 4373100);
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iGadget, KErrorReport);
    EXPECT_EQ(report.iReportKind, 11);
    EXPECT_EQ(report.iLocation.iPoint, TPoint(741500, 4373100));
    menu.CloseCurrent(0);

    // The other answers go no further than the task.
    menu.ClearOpened();
    m.SetPage(45);
    m.Dispatch(26130);
    task.iRoundaboutAnswer = 2;
    menu.CloseCurrent(0);
    EXPECT_EQ(menu.LastOpened().iGadget, KCorrectionTask);
}

TEST(MainMenuCorrections, AReportSentForACorrectionUnderReviewTakesItOffTheList) {
    TMenu menu(OnMonaco());
    ASSERT_TRUE(menu.Started());
    CMapCorrections* corrections = menu.Environment().MapCorrections();
    ASSERT_NE(corrections, nullptr);
    ASSERT_GE(corrections->AddPoi(0, TPoint(742200, 4373600), Tbuf<16>("Kiosk"), Tbuf<8>(""), 1, 0), 0);
    ASSERT_GE(corrections->AddPoi(0, TPoint(742300, 4373700), Tbuf<16>("Stand"), Tbuf<8>(""), 1, 0), 0);
    const int32_t before = corrections->CorrectionCount();
    ASSERT_EQ(before, 2);
    CMainMenuGadget& m = *menu.Open(46);

    // Not sent: the correction stays and the list shows again.
    m.SetCorrectionKind(1);
    m.Dispatch(26072);
    ASSERT_EQ(menu.LastOpened().iGadget, KErrorReport);
    EXPECT_EQ(m.iMapErrorReport.iFromCorrection, 1);
    m.iMapErrorReport.iSent = 0;
    menu.CloseCurrent(0);
    EXPECT_EQ(corrections->CorrectionCount(), 2);
    EXPECT_EQ(menu.LastOpened().iGadget, KCorrectionTask);
    EXPECT_EQ(menu.LastOpened().iCode, 26025);
    menu.CloseCurrent(0);

    // Sent: the second correction goes, the first stays.
    menu.ClearOpened();
    m.SetCorrectionKind(1);
    m.Dispatch(26072);
    ASSERT_EQ(menu.LastOpened().iGadget, KErrorReport);
    m.iMapErrorReport.iSent = 1;
    menu.CloseCurrent(0);
    EXPECT_EQ(corrections->CorrectionCount(), 1);
    EXPECT_EQ(menu.LastOpened().iGadget, KCorrectionTask);
    menu.CloseCurrent(0);

    // The correction task given up before: the report is said to be cancelled.
    m.iCorrectionTask.iCancelled = 1;
    m.SetCorrectionKind(-1);
    m.Dispatch(26072);
    menu.CloseCurrent(0);
    EXPECT_EQ(menu.TakeFlash(), Text(m, "StrMapErrorReportCancelled"));
}

}  // namespace main_menu_corrections_test
