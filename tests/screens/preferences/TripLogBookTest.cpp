// The trip log book on the started navigator with the Monaco map and the
// GPS replaying a generated drive: the log file's header and lines as a
// spreadsheet reader sees them (Python's csv module), the odometer the
// drive advances, mileage corrections, a deleted file, a plate change and
// the unit conversions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/environment/TripLogBook.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace trip_log_book_test {

using namespace drivetest;

namespace {

const char* const KHeader =
    "Trip distance,Distance units,Business trip,Commuting trip,Private trip,Start,Start,From,From,Stop,Stop,To,To,Car,"
    "Month\n";

std::string LogPath() {
    TOsPath os(CFileManager::GetFilePath(97));
    return os.IsEmpty() ? std::string() : std::string(os.Get());
}

std::string ReadAll(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows as Python's csv module reads them, one line each, the fields
// joined by "|".
std::vector<std::string> CsvRows(const std::string& aPath) {
    const std::string command = "python3 -c \"import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): "
                                "print('|'.join(r))\" '" + aPath + "'";
    std::vector<std::string> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return rows;
    char line[2048];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string row(line);
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
        rows.push_back(row);
    }
    EXPECT_EQ(pclose(pipe), 0) << "the csv module could not read " << aPath;
    return rows;
}

// Along Avenue Princesse Grace and on at 40 km/h.
const TPoint KFrom(743350, 4374450), KTo(743750, 4374750);

TEST(TripLogBook, TripsIntoTheLogFile) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = MonacoDrive(KFrom, KTo, 40);
    ASSERT_FALSE(options.iNmea.empty());
    options.iFeatures = {{KFeatureTripLogBook, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CEnvironmentTrips* trips = run.Environment().Trips();
    ASSERT_TRUE(trips);
    CTripLogBook* book = trips->CreateTripLogBook();
    ASSERT_TRUE(book);
    const std::string path = LogPath();
    ASSERT_FALSE(path.empty());
    std::filesystem::remove(path);

    // Set-up: the header is written, the count starts at 0.
    book->SetPendingLicensePlate(Tptr("MC-4711"));
    book->SetPendingMiles(0);
    book->SetPendingLoggingMode(0);
    book->ApplySetup();
    EXPECT_TRUE(book->IsConfigured());
    EXPECT_EQ(ReadAll(path), KHeader);
    EXPECT_EQ(book->GetTripCount(), 0);

    // A business trip of 12 km: readings 1000 to 1012.
    book->SetOdometerInUnits(1000);
    book->AddTrip(TTripLogEntry::EBusiness, 12);
    EXPECT_EQ(book->GetOdometerInUnits(), 1012);
    EXPECT_EQ(book->GetTripCount(), 1);
    std::string text = ReadAll(path);
    ASSERT_EQ(text.compare(0, std::strlen(KHeader), KHeader), 0);
    const std::string first = text.substr(std::strlen(KHeader));
    // The whole line: count, unit, business distance, start date and time,
    // reading, address, the same at the end, plate and month.
    const std::regex line(
        "1,km,12,,,([^,]+),(\\d\\d:\\d\\d:\\d\\d),1000,(\"[^\"]*\"|[^,]*),([^,]+),(\\d\\d:\\d\\d:\\d\\d),1012,"
        "(\"[^\"]*\"|[^,]*),MC-4711,[A-Z][a-z][a-z]\r\n");
    EXPECT_TRUE(std::regex_match(first, line)) << first;

    // The drive: a trip that the positions advance.
    book->StartTrip(TTripLogEntry::ECommuting);
    const int32_t before = book->OdometerMetres();
    // Nothing looks at the map during the drive: a plain screen covers the
    // driving view, which then makes no map passes; the trip runs beneath it.
    run.Ui().Controller().PushGadget(CTestScreen::KFirst, nullptr, 0, 0);
    run.Frames(1400);
    const int32_t driven = book->OdometerMetres() - before;
    // The trip statistics measured the same drive on their own.
    const int32_t measured = trips->Statistics().Totals().iTotalDistance;
    EXPECT_GT(driven, 400);
    EXPECT_NEAR(driven, measured, measured / 10 + 40);
    book->EndTrip();
    EXPECT_EQ(book->GetTripCount(), 2);

    // A mileage deduction: "?" in the three distance columns.
    book->DeductMileage(1);
    std::vector<std::string> rows = CsvRows(path);
    for (const std::string& row : rows) std::fprintf(stderr, "triplog.csv: %s\n", row.c_str());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Trip distance|Distance units|Business trip|Commuting trip|Private trip|Start|Start|From|From|"
                       "Stop|Stop|To|To|Car|Month");
    auto fields = [](const std::string& aRow) {
        std::vector<std::string> out;
        std::stringstream in(aRow);
        std::string field;
        while (std::getline(in, field, '|')) out.push_back(field);
        if (!aRow.empty() && aRow.back() == '|') out.push_back("");
        return out;
    };
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(fields(rows[i]).size(), 15u) << rows[i];
    const std::vector<std::string> drive = fields(rows[2]);
    EXPECT_EQ(drive[0], "2");
    EXPECT_EQ(drive[2], "");
    EXPECT_EQ(drive[3], std::to_string(std::stoi(drive[11]) - std::stoi(drive[7])));
    EXPECT_EQ(drive[4], "");
    // The drive's end address is a Monaco street, confirmed (no "(?)").
    EXPECT_NE(drive[12].find("Monaco"), std::string::npos) << drive[12];
    EXPECT_EQ(drive[12].find("(?)"), std::string::npos) << drive[12];
    const std::vector<std::string> deduction = fields(rows[3]);
    EXPECT_EQ(deduction[0], "3");
    EXPECT_EQ(deduction[2], "?");
    EXPECT_EQ(deduction[3], "?");
    EXPECT_EQ(deduction[4], "?");
    EXPECT_EQ(std::stoi(deduction[11]), std::stoi(deduction[7]) - 1);
    // A trip without a position between start and end keeps the previous
    // start address, marked unconfirmed.
    EXPECT_NE(deduction[8].find("(?)"), std::string::npos) << deduction[8];

    // A deleted file: the header again, and the count restarts at 1.
    std::filesystem::remove(path);
    CFileExistsCache::Instance().Clear();
    book->AddTrip(TTripLogEntry::EPrivate, 5);
    rows = CsvRows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(fields(rows[1])[0], "1");
    EXPECT_EQ(fields(rows[1])[4], "5");

    // The same plate in other letter case keeps odometer and count; another
    // plate resets both.
    const int32_t odometer = book->GetOdometerInUnits();
    book->SetPendingLicensePlate(Tptr("mc-4711"));
    book->ApplySetup();
    EXPECT_EQ(book->GetOdometerInUnits(), odometer);
    EXPECT_EQ(book->GetTripCount(), 1);
    book->SetPendingLicensePlate(Tptr("MC-9999"));
    book->ApplySetup();
    EXPECT_EQ(book->GetOdometerInUnits(), 0);
    EXPECT_EQ(book->GetTripCount(), 0);
    EXPECT_EQ((*run.Environment().GetSettings())[38977], 0);

    // Miles: 1000 entered is 1,609,300 m and reads back 1000, on the screen
    // and in the log.
    book->SetPendingMiles(1);
    book->ApplySetup();
    book->SetOdometerInUnits(1000);
    EXPECT_EQ(book->OdometerMetres(), 1609300);
    EXPECT_EQ(book->GetOdometerInUnits(), 1000);
    EXPECT_EQ(CTripLogBook::LogUnits(book->OdometerMetres(), 1), 1000);
    book->AddTrip(TTripLogEntry::EBusiness, 0);
    rows = CsvRows(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(fields(rows[2])[1], "mi");
    EXPECT_EQ(fields(rows[2])[7], "1000");
    EXPECT_EQ(fields(rows[2])[13], "MC-9999");
    EXPECT_TRUE(std::regex_match(fields(rows[2])[14], std::regex("[A-Z][a-z][a-z]"))) << fields(rows[2])[14];
    // Out of range: ignored.
    book->SetOdometerInUnits(1000000);
    book->SetOdometerInUnits(-1);
    EXPECT_EQ(book->GetOdometerInUnits(), 1000);

    // Switched off with removal: the file goes, the odometer is 0.
    book->TurnOff(1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(book->IsConfigured());
    EXPECT_FALSE(book->IsReportingEnabled());
    EXPECT_EQ(book->GetOdometerInUnits(), 0);
}

}  // namespace

}  // namespace trip_log_book_test
