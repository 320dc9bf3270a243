// The trip reporting screens on the started navigator with the trip log
// book (feature 143): the trip menu starting a trip through the trip-type
// question and the odometer setter and ending it again, the trip-type
// question's variants, the log book's docking reaction (the resume question
// while a trip runs, the trip-type question in continuous logging) and the
// vehicle selector; each screen left as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/environment/EnvironmentTrips.h"
#include "app/environment/TripLogBook.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "screens/preferences/TripReportingScreens.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace trip_screens_test {

using namespace tasktest;

namespace {

constexpr int32_t KTripMenuItem = 250;

// The unit seated in a dock of a type while in scope.
struct TDocked {
    explicit TDocked(int32_t aType) { CPDDevice::Instance().Dock().SetType(aType); }
    ~TDocked() { CPDDevice::Instance().Dock().SetType(MDock::ENotDocked); }
    void Set(int32_t aType) { CPDDevice::Instance().Dock().SetType(aType); }
};

// A tap on an icon menu's item as the host makes it.
void TapItem(THarness& aHarness, CGenericIconMenuGadget& aMenu, int32_t aItem) {
    const TPoint at = aMenu.GetHotspot(CGenericIconMenuGadget::KFirstCell + aItem).Rect().Center();
    aHarness.iUi.iBridge->PointerDown(at.x, at.y);
    aHarness.Frames(1);
    aHarness.iUi.iBridge->PointerUp(at.x, at.y);
    aHarness.Frames(6);
}

struct TLogBookRun {
    TLogBookRun() {
        options.iFeatures = {{KFeatureTripLogBook, 1}};
        options.iIconPacks = true;
    }
    bool Start() {
        harness = std::make_unique<THarness>(options);
        if (!harness->Started()) return false;
        book = harness->Environment().Trips()->CreateTripLogBook();
        if (!book) return false;
        log = TOsPath(CFileManager::GetFilePath(97)).Get();
        std::filesystem::remove(log);
        CFileExistsCache::Instance().Clear();
        book->SetPendingLicensePlate(Tptr("MC-4711"));
        book->SetPendingLoggingMode(1);
        book->ApplySetup();
        book->SetOdometerInUnits(1000);
        return true;
    }
    ~TLogBookRun() {
        if (!log.empty()) std::filesystem::remove(log);
    }
    THarnessOptions options;
    std::unique_ptr<THarness> harness;
    CTripLogBook* book = nullptr;
    std::string log;
};

TEST(TripScreens, TheTripMenuStartsAndEndsATrip) {
    TLogBookRun run;
    ASSERT_TRUE(run.Start());
    THarness& h = *run.harness;
    CTripLogBook& book = *run.book;
    TDocked dock(MDock::ENotDocked);

    // Undocked, starting only warns; the entry joins the short list all the same.
    TParamsMenuGadget caller;
    caller.Reset();
    caller.iPage = 0;
    h.Open(CTripReportingPreferenceGadget::KGadgetNumber, &caller, 840001);
    auto& menu = h.Screen<CTripReportingPreferenceGadget>(CTripReportingPreferenceGadget::KGadgetNumber);
    ASSERT_EQ(menu.ItemCount(), 3);
    struct TItemCase {
        int32_t iCommand, iText, iImage;
    };
    const TItemCase items[3] = {{390997, 4297, 471 * 65536 + 5}, {390998, 4320, 446 * 65536 + 1},
                                {390999, 4322, 448 * 65536 + 4}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(menu.Item(i).iCommand, items[i].iCommand);
        EXPECT_EQ(menu.Item(i).iTexts[0], items[i].iText);
        EXPECT_EQ(menu.Item(i).iImage, items[i].iImage);
    }
    h.Picture("preferences-trip-menu");
    h.Settings().FindOrRemoveQuickMenuItem(KTripMenuItem, 0);
    h.TakeFlash();
    TapItem(h, menu, 0);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrTripReportingUndockedWarning"));
    EXPECT_EQ(h.Current(), CTripReportingPreferenceGadget::KGadgetNumber);
    EXPECT_TRUE(h.Settings().HasQuickMenuItem(KTripMenuItem));
    TapItem(h, menu, 1);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrTripReportingNotImplemented"));

    // Docked: the kind of trip, then the odometer reading; a private trip.
    dock.Set(MDock::ECarDock);
    TapItem(h, menu, 0);
    ASSERT_EQ(h.Current(), CTripTypeSelectionGadget::KGadgetNumber);
    auto& kinds = h.Screen<CTripTypeSelectionGadget>(CTripTypeSelectionGadget::KGadgetNumber);
    EXPECT_EQ(kinds.Variant(), 0);
    ASSERT_EQ(kinds.ItemCount(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kinds.PlateText().Ptr()), size_t(kinds.PlateText().Length())),
              h.Text("StrDifferentLicensePlate") + " MC-4711");
    h.Picture("preferences-trip-type");
    TapItem(h, kinds, 1);
    ASSERT_EQ(h.Current(), COdometerSetter::KGadgetNumber);
    EXPECT_EQ(kinds.Odometer().iTripType, TTripLogEntry::EPrivate);
    EXPECT_EQ(kinds.Odometer().iTitleText, 4302);
    EXPECT_EQ(kinds.Odometer().iCancelButton, 1);
    h.Key(13);  // the reading as shown
    // The setter, the question and the menu close: the menu answers 23.
    EXPECT_TRUE(book.IsTripActive());
    EXPECT_EQ(book.GetActiveTrip()->iType, TTripLogEntry::EPrivate);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(caller.iLastActivated, CTripReportingPreferenceGadget::KClosedByTrip);

    // During the trip: stop (private: image 471 frame 6), the settings greyed.
    caller.Reset();
    h.Open(CTripReportingPreferenceGadget::KGadgetNumber, &caller, 840001);
    ASSERT_EQ(menu.ItemCount(), 3);
    EXPECT_EQ(menu.Item(0).iTexts[0], 4298);
    EXPECT_EQ(menu.Item(0).iImage, 471 * 65536 + 6);
    EXPECT_EQ(menu.ItemState(390999), CGenericIconMenuGadget::KItemDisabled);
    TapItem(h, menu, 2);  // greyed: nothing happens
    EXPECT_EQ(h.Current(), CTripReportingPreferenceGadget::KGadgetNumber);
    TapItem(h, menu, 0);
    ASSERT_EQ(h.Current(), COdometerSetter::KGadgetNumber);
    EXPECT_EQ(menu.Odometer().iTripType, 3);
    EXPECT_EQ(menu.Odometer().iTitleText, 4303);
    auto& setter = h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber);
    for (int32_t i = 0; i < 12; ++i) setter.PressButton(23);
    h.Key(13);
    EXPECT_FALSE(book.IsTripActive());
    EXPECT_EQ(book.GetOdometerInUnits(), 1012);
    EXPECT_EQ(book.GetTripCount(), 1);
    // Continuous logging: the next trip's kind is asked at once; cancelled here.
    ASSERT_EQ(h.Current(), CTripTypeSelectionGadget::KGadgetNumber);
    h.Key(27);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(caller.iLastActivated, CTripReportingPreferenceGadget::KClosedByTrip);

    // Back answers 22; the settings item 0 (the main menu runs its set-up).
    caller.Reset();
    h.Open(CTripReportingPreferenceGadget::KGadgetNumber, &caller, 840001);
    h.Key(27);
    EXPECT_EQ(caller.iLastActivated, CTripReportingPreferenceGadget::KClosedByBack);
    caller.Reset();
    h.Open(CTripReportingPreferenceGadget::KGadgetNumber, &caller, 840001);
    TapItem(h, menu, 2);
    EXPECT_EQ(caller.iLastActivated, 0);
    EXPECT_EQ(h.Current(), COpener::KNumber);
}

TEST(TripScreens, TheTripTypeQuestionAddsATripOrLeavesTheShortList) {
    TLogBookRun run;
    ASSERT_TRUE(run.Start());
    THarness& h = *run.harness;
    CTripLogBook& book = *run.book;
    // A first trip, so that a higher reading becomes a trip of its own.
    book.StartTrip(TTripLogEntry::EBusiness);
    book.EndTrip();
    ASSERT_EQ(book.GetTripCount(), 1);

    // The setter beneath, with a reading 25 higher: "Create a new trip"
    // asks the kind of the trip to add; business; both screens close.
    TParamsOdometerSetter start{TTripLogEntry::ECommuting, 4302, 0, 1, 0};
    h.Open(COdometerSetter::KGadgetNumber, &start, 1);
    auto& setter = h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber);
    for (int32_t i = 0; i < 25; ++i) setter.PressButton(23);
    h.Key(13);
    ASSERT_EQ(h.Current(), CMileageCorrectionGadget::KGadgetNumber);
    auto* correction = static_cast<TParamsMileageCorrection*>(const_cast<TParamsMileageCorrection*>(&setter.Correction()));
    correction->iEntries[0].iSelected = 1;
    h.CurrentGadget()->Close();
    h.Frames(2);
    ASSERT_EQ(h.Current(), CTripTypeSelectionGadget::KGadgetNumber);
    auto& kinds = h.Screen<CTripTypeSelectionGadget>(CTripTypeSelectionGadget::KGadgetNumber);
    EXPECT_EQ(kinds.Variant(), 1);
    ASSERT_EQ(kinds.ItemCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(kinds.Item(i).iCommand, CTripTypeSelectionGadget::KAddKind);
    TapItem(h, kinds, 2);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(book.GetTripCount(), 2);
    EXPECT_EQ(book.GetOdometerInUnits(), 1025);
    EXPECT_FALSE(book.IsTripActive());
    // The log holds the added trip as a business trip of 25 km.
    const std::string text = test::ReadBytes(run.log);
    EXPECT_NE(text.find("\r\n2,km,25,"), std::string::npos) << text;

    // Another vehicle: the entry leaves the short list and nothing starts.
    h.Settings().FindOrRemoveQuickMenuItem(KTripMenuItem, 1);
    TParamsMenuGadget record;
    record.Reset();
    record.iPage = 0;
    h.Open(CTripTypeSelectionGadget::KGadgetNumber, &record, 390990);
    TapItem(h, kinds, 3);
    EXPECT_FALSE(h.Settings().HasQuickMenuItem(KTripMenuItem));
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_FALSE(book.IsTripActive());
}

TEST(TripScreens, DockingAsksOncePerDocking) {
    TLogBookRun run;
    ASSERT_TRUE(run.Start());
    THarness& h = *run.harness;
    CTripLogBook& book = *run.book;
    TDocked dock(MDock::ENotDocked);
    const TPoint monaco(742500, 4373900);

    // A trip runs: docking asks whether it goes on, once per docking.
    book.StartTrip(TTripLogEntry::ECommuting);
    book.OnPosition(monaco);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    dock.Set(MDock::ECarDock);
    book.OnPosition(monaco);
    ASSERT_EQ(h.Current(), CResumeTripQueryGadget::KGadgetNumber);
    auto& question = h.Screen<CResumeTripQueryGadget>(CResumeTripQueryGadget::KGadgetNumber);
    EXPECT_EQ(Tbuf<64>(question.ResumeText()).PtrZ(), std::string("Resume commuting trip"));
    EXPECT_EQ(Tbuf<64>(question.EndText()).PtrZ(), std::string("End commuting trip"));
    EXPECT_EQ(question.Query().iMessageText, 4357);
    EXPECT_EQ(question.Query().iHeadingText, 4296);
    h.Picture("preferences-resume-trip");
    h.TakeFlash();
    h.Key(13);  // go on
    EXPECT_EQ(h.TakeFlash(), h.Text("StrTripRecordingContinued"));
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_TRUE(book.IsTripActive());
    book.OnPosition(monaco);  // still the same docking
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(book.DockLatch(), 1);

    // Out and in again: asked again; Back ends the trip through the setter.
    dock.Set(MDock::ENotDocked);
    book.OnPosition(monaco);
    EXPECT_EQ(book.DockLatch(), 0);
    dock.Set(MDock::ETrafficDock);
    book.OnPosition(monaco);
    ASSERT_EQ(h.Current(), CResumeTripQueryGadget::KGadgetNumber);
    h.Key(27);
    ASSERT_EQ(h.Current(), COdometerSetter::KGadgetNumber);
    h.Key(13);
    EXPECT_FALSE(book.IsTripActive());
    EXPECT_EQ(book.GetTripCount(), 1);
    // Continuous logging asks the next trip's kind from the setter; the
    // question closes with the setter.
    if (h.Current() == CTripTypeSelectionGadget::KGadgetNumber) h.Key(27);
    EXPECT_EQ(h.Current(), COpener::KNumber);

    // No trip: in continuous logging with the entry in the short list,
    // docking asks the kind of the trip; without the entry it asks nothing.
    h.Settings().FindOrRemoveQuickMenuItem(KTripMenuItem, 0);
    dock.Set(MDock::ENotDocked);
    book.OnPosition(monaco);
    dock.Set(MDock::ECarDock);
    book.OnPosition(monaco);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    h.Settings().FindOrRemoveQuickMenuItem(KTripMenuItem, 1);
    dock.Set(MDock::ENotDocked);
    book.OnPosition(monaco);
    dock.Set(MDock::ECarDock);
    book.OnPosition(monaco);
    ASSERT_EQ(h.Current(), CTripTypeSelectionGadget::KGadgetNumber);
    EXPECT_EQ(h.Screen<CTripTypeSelectionGadget>(CTripTypeSelectionGadget::KGadgetNumber).Variant(), 0);
    h.Key(27);
    EXPECT_EQ(h.Current(), COpener::KNumber);
}

TEST(TripScreens, TheVehicleSelector) {
    THarnessOptions options;
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    struct TCase {
        int32_t iCommand, iKind;
    };
    for (const TCase& c : {TCase{13, 1}, TCase{17, 1}, TCase{99, 1}, TCase{18, 2}, TCase{118, 2}, TCase{16, 3},
                           TCase{27, 3}, TCase{116, 3}}) {
        TParamsVehicleSelector record;
        h.Open(CVehicleSelectorGadget::KGadgetNumber, &record, 1);
        EXPECT_EQ(record.iStarted, 1);
        h.Key(c.iCommand);
        EXPECT_EQ(record.iKind, c.iKind) << c.iCommand;
        EXPECT_EQ(h.Current(), COpener::KNumber) << c.iCommand;
    }
    // Car, van and truck from left to right; a tap on the van chooses it.
    TParamsVehicleSelector record;
    h.Open(CVehicleSelectorGadget::KGadgetNumber, &record, 1);
    auto& selector = h.Screen<CVehicleSelectorGadget>(CVehicleSelectorGadget::KGadgetNumber);
    const TRect car = selector.GetHotspot(CVehicleSelectorGadget::KCar).Rect();
    const TRect van = selector.GetHotspot(CVehicleSelectorGadget::KVan).Rect();
    const TRect truck = selector.GetHotspot(CVehicleSelectorGadget::KTruck).Rect();
    EXPECT_LT(car.right, van.left);
    EXPECT_LT(van.right, truck.left);
    EXPECT_EQ(car.top, truck.top);
    EXPECT_LE(selector.MessageFont(), 9);
    h.Picture("preferences-vehicle-selector");
    const TPoint at = van.Center();
    h.iUi.iBridge->PointerDown(at.x, at.y);
    h.Frames(1);
    h.iUi.iBridge->PointerUp(at.x, at.y);
    h.Frames(6);
    EXPECT_EQ(record.iKind, 2);
    EXPECT_EQ(h.Current(), COpener::KNumber);
}

}  // namespace

}  // namespace trip_screens_test
