// The odometer setter on the started navigator with the trip log book: the
// digit buttons' rules, a trip started with the shown reading, a higher
// reading taken over before the first trip and leading to the correction
// question (with the difference) once trips exist, a lower reading deducted,
// and the end of a trip taking the entered reading.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/environment/EnvironmentTrips.h"
#include "app/environment/TripLogBook.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "screens/preferences/TripReportingScreens.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace odometer_setter_test {

using namespace tasktest;

namespace {

TEST(OdometerSetter, DigitsStartsAndCorrections) {
    THarnessOptions options;
    options.iStandIns = {CMileageCorrectionGadget::KGadgetNumber, 272};
    options.iFeatures = {{KFeatureTripLogBook, 1}};
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    CTripLogBook* book = h.Environment().Trips()->CreateTripLogBook();
    ASSERT_TRUE(book);
    TOsPath log(CFileManager::GetFilePath(97));
    std::filesystem::remove(log.Get());
    CFileExistsCache::Instance().Clear();
    book->SetPendingLicensePlate(Tptr("MC-1"));
    book->ApplySetup();
    book->SetOdometerInUnits(950000);

    // The digit buttons: 18 to 23 add 100,000 to 1, 24 to 29 subtract;
    // nothing wraps.
    TParamsOdometerSetter record;
    record.iTripType = TTripLogEntry::EBusiness;
    h.Open(COdometerSetter::KGadgetNumber, &record, 1);
    auto& setter = h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber);
    EXPECT_EQ(setter.Value(), 950000);
    struct TPress {
        int32_t iHotspot, iValue;
    };
    for (const TPress& p : {TPress{18, 950000}, TPress{19, 960000}, TPress{29, 959999}, TPress{23, 960000},
                            TPress{24, 860000}, TPress{24, 760000}, TPress{18, 860000}}) {
        setter.PressButton(p.iHotspot);
        EXPECT_EQ(setter.Value(), p.iValue) << p.iHotspot;
    }
    for (int32_t i = 0; i < 10; ++i) setter.PressButton(24);
    EXPECT_EQ(setter.Value(), 60000);  // 860,000 less eight hundred-thousands; not below 0
    h.Picture("preferences-odometer-setter");
    h.Key(27);  // Back: no trip
    EXPECT_FALSE(book->IsTripActive());

    // A higher reading before the first trip is taken over: the trip starts.
    book->SetOdometerInUnits(1000);
    h.Open(COdometerSetter::KGadgetNumber, &record, 1);
    h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber).PressButton(23);
    h.Key(13);
    EXPECT_TRUE(book->IsTripActive());
    EXPECT_EQ(book->GetOdometerInUnits(), 1001);
    // Ending: the entered reading becomes the odometer, no question.
    TParamsOdometerSetter end;
    end.iTripType = 3;
    end.iTitleText = 4303;
    h.Open(COdometerSetter::KGadgetNumber, &end, 1);
    for (int32_t i = 0; i < 12; ++i) h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber).PressButton(23);
    h.Key(13);
    EXPECT_FALSE(book->IsTripActive());
    EXPECT_EQ(book->GetOdometerInUnits(), 1013);
    EXPECT_EQ(book->GetTripCount(), 1);

    // A later trip with a higher reading: the correction question with the
    // difference, and the trip is not started.
    h.Open(COdometerSetter::KGadgetNumber, &record, 1);
    for (int32_t i = 0; i < 7; ++i) h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber).PressButton(23);
    h.Key(13);
    ASSERT_EQ(h.Current(), CMileageCorrectionGadget::KGadgetNumber);
    EXPECT_EQ(h.LastOpened().iCode, COdometerSetter::KCodeHigher);
    auto* correction = static_cast<TParamsMileageCorrection*>(h.LastOpened().iRecord);
    EXPECT_EQ(correction->iDifference, 7);
    EXPECT_EQ(correction->iCount, 2);
    EXPECT_EQ(book->iPendingAddedDistance, 7);
    EXPECT_FALSE(book->IsTripActive());
    // "Create a new trip": the trip-type question for the trip to add.
    h.Answer([](void* aRecord) { static_cast<TParamsMileageCorrection*>(aRecord)->iEntries[0].iSelected = 1; });
    EXPECT_EQ(h.Current(), 272);
    EXPECT_EQ(static_cast<TParamsMenuGadget*>(h.LastOpened().iRecord)->iPage, 1);
    h.Answer();
    h.Key(27);

    // A lower reading: reported as an error, the difference deducted.
    h.Open(COdometerSetter::KGadgetNumber, &record, 1);
    for (int32_t i = 0; i < 3; ++i) h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber).PressButton(29);
    h.Key(13);
    ASSERT_EQ(h.Current(), CMileageCorrectionGadget::KGadgetNumber);
    EXPECT_EQ(static_cast<TParamsMileageCorrection*>(h.LastOpened().iRecord)->iDifference, 3);
    h.Answer([](void* aRecord) { static_cast<TParamsMileageCorrection*>(aRecord)->iEntries[0].iSelected = 1; });
    EXPECT_EQ(book->GetOdometerInUnits(), 1010);
    EXPECT_EQ(book->GetTripCount(), 2);
    EXPECT_FALSE(book->IsTripActive());

    // Return-value mode: the value is handed back, the log book untouched.
    TParamsOdometerSetter setup;
    setup.iReturnValue = 1;
    setup.iTitleText = 4332;
    h.Open(COdometerSetter::KGadgetNumber, &setup, 1);
    h.Screen<COdometerSetter>(COdometerSetter::KGadgetNumber).PressButton(21);
    h.Key(13);
    EXPECT_EQ(setup.iValue, 1110);
    EXPECT_EQ(book->GetOdometerInUnits(), 1010);
    std::filesystem::remove(log.Get());
}

}  // namespace

}  // namespace odometer_setter_test
