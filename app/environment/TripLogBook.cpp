/*
 * Keeps a vehicle's odometer from the stream of positions and writes each ended trip as one line
 * of a comma-separated log. Positions enter through OnPosition, which also watches the dock and,
 * while a trip runs, adds distance and looks for the start address. StartTrip records the opening
 * state, and EndTrip passes through WriteLogLine, which makes the file and header if needed, adds
 * the line and clears the active flag. The odometer is held in metres and converted to kilometres
 * or miles at the edges. Members mirror settings words, so changes must reach both.
 */
#include "app/environment/TripLogBook.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/environment/Services.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/OsPath.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"
#include "foundation/time/DateText.h"
#include "foundation/time/WallClock.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KWordTripCount = 38976;
constexpr int32_t KWordOdometer = 38977;
constexpr int32_t KWordMetric = 38985;
constexpr int32_t KWordLoggingMode = 38986;
constexpr int32_t KWordConfigured = 38987;
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordLastLongitude = 361;
constexpr int32_t KWordLastLatitude = 362;
constexpr int32_t KTripLogFolder = 64;
constexpr int32_t KTripLogFile = 97;
constexpr int32_t KSnapOrigin = 7;
constexpr int32_t KAnchorStep = 30;  // m: shorter moves wait until they add up
constexpr int32_t KMaxOdometerUnits = 999999;
constexpr int32_t KTextStarted = 4360;   // StrTripRecordingStarted
constexpr int32_t KTextReported = 4300;  // StrTripReported
constexpr int32_t KTextUnknown = 639;    // StrSubscriptionUnknown
constexpr int32_t KTextJanuary = 2980;   // StrMONJanuary

// The header's columns: the language texts, and whether the text is cut to
// 31 bytes.
struct THeaderColumn {
    int32_t iText;
    bool iCut;
};
// The order must match the fields WriteLogLine emits: number, unit, three distance columns, then
// date, time, odometer and address for the start and again for the end, plate and month, 15 in
// all.
constexpr THeaderColumn KHeader[15] = {
    {3943, false}, {614, false},  {4306, true},  {4304, true},  {4305, true},  {2120, false}, {2120, false}, {1497, true},
    {1497, false}, {2123, false}, {2123, false}, {1498, true},  {1498, false}, {4308, false}, {2979, false}};

bool IsOrigin(const TPoint& aPoint) { return aPoint.x == 0 && aPoint.y == 0; }

void LocalTime(TDateTime& aOut) {
    // Result 2 from the clock falls back to 1 January 1970; month and day count from 0 here.
    if (GetClockDateTime(aOut, 1) == 2) aOut.Set(1970, 0, 0, 0, 0, 0);
}

// Text of the system's own (8-bit or two-byte) as UTF-8, as the log holds it.
std::string Utf8(const Tdes& aText) {
    // A character takes at most four bytes in UTF-8, plus the terminating zero; the string is then
    // shortened to what was really written.
    std::string out(size_t(aText.Length()) * 4 + 1, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The date formats of the current language.
class TLanguageDateSource : public IDateTextSource {
public:
    explicit TLanguageDateSource(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    Tptr String(int32_t aNumber) const override {
        const char* text = iEnvironment.GetLanguageHandler()->String(aNumber);
        return Tptr(text ? text : "");
    }
    int32_t Language() const override {
        const int32_t language = iEnvironment.SettingsWord(KWordLanguage);
        // A language number outside 0 to 30 is treated as language 0.
        return language >= 0 && language <= 30 ? language : 0;
    }

private:
    CGameEnvironment& iEnvironment;
};

// While this is null, docking during a trip asks nothing and the trip simply runs on.
TResumeTripQuestion gResumeTripQuestion = nullptr;

}  // namespace

void SetResumeTripQuestion(TResumeTripQuestion aQuestion) { gResumeTripQuestion = aQuestion; }
TResumeTripQuestion ResumeTripQuestion() { return gResumeTripQuestion; }

// Takes over the saved state from the settings. Without an environment nothing is loaded, and
// HasFeature then answers 0. An anchor at (0, 0) means none yet, so the first position used sets
// it without adding distance.
CTripLogBook::CTripLogBook(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    iAnchor = TPoint(0, 0);
    iLastPosition = TPoint(0, 0);
    if (!iEnvironment) return;
    CGameSettings& settings = *iEnvironment->GetSettings();
    iPlate.Copy(settings.iText38978);
    iOdometer = settings[KWordOdometer];
    // The settings word is 1 for metric, the reverse of iMiles; ApplySetup turns it back when
    // storing.
    iMiles = settings[KWordMetric] != 1;
    iLoggingMode = settings[KWordLoggingMode];
    iConfigured = settings[KWordConfigured];
}

int32_t CTripLogBook::HasFeature() const {
    return iEnvironment && iEnvironment->Features().IsEnabled(KFeatureTripLogBook);
}

int32_t CTripLogBook::IsTripActive() const { return HasFeature() && iTrip.iActive; }

int32_t CTripLogBook::IsConfigured() const { return HasFeature() && iConfigured; }

int32_t CTripLogBook::GetTripCount() const {
    return iEnvironment ? (*iEnvironment->GetSettings())[KWordTripCount] : 0;
}

// Rounds to whole kilometres first and converts those to miles, again rounding to nearest: 12400 m
// becomes 12 km, then (120000 + 8046) / 16093 = 7 miles. LogUnits can differ by one for the same
// metres.
int32_t CTripLogBook::ToUnits(int32_t aMetres, int32_t aMiles) {
    const int32_t k = (aMetres + 500) / 1000;
    return aMiles ? int32_t((int64_t(k) * 10000 + 8046) / 16093) : k;
}

// Converts metres to miles in one rounding step: 12400 m gives (124000 + 8046) / 16093 = 8 miles,
// where ToUnits gives 7. In kilometres the two agree.
int32_t CTripLogBook::LogUnits(int32_t aMetres, int32_t aMiles) {
    return aMiles ? int32_t((int64_t(aMetres) * 10 + 8046) / 16093) : (aMetres + 500) / 1000;
}

int32_t CTripLogBook::GetOdometerInUnits() const { return ToUnits(iOdometer, iMiles); }

void CTripLogBook::SetOdometerInUnits(int32_t aValue) {
    // Negative values fail the unsigned comparison as well.
    if (uint32_t(aValue) > uint32_t(KMaxOdometerUnits)) return;
    // The limit applies to the displayed unit, before conversion. 999999 miles times 16093 needs
    // 64 bits, but the result, 1609298390 m, fits the 32-bit odometer.
    iOdometer = iMiles ? int32_t(int64_t(aValue) * 16093 / 10) : aValue * 1000;
}

void CTripLogBook::Flash(int32_t aText) {
    const char* text = iEnvironment->GetLanguageHandler()->String(aText);
    iEnvironment->ShowFlashMessage(Tptr(text ? text : ""), 1502, 496, 25);
}

void CTripLogBook::SaveSettingsWithin(int32_t aMinutes) { iEnvironment->ScheduleSettingsSave(aMinutes); }

int32_t CTripLogBook::SnapToRoad(TLocation& aOut, const TPoint& aPoint) {
    CData* map = iEnvironment->GetMapData();
    return map && map->SnapLocationToRoad(aOut, aPoint, KSnapOrigin, nullptr, 0, 0) == 1;
}

void CTripLogBook::OnPosition(const TPoint& aPosition) {
    if (!HasFeature()) return;
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    // Driving simulated in demo mode on a single device must not add to the odometer or raise dock
    // questions.
    if (tracker && tracker->DemoMode() && iEnvironment->IsSingleDevice()) return;
    // Comes before the position checks, so docking is noticed even when no position is known.
    ReactToDock();
    TPoint position = aPosition;
    if (IsOrigin(position)) {
        const CGameSettings& settings = *iEnvironment->GetSettings();
        // A position of (0, 0) means none was received; the last one kept in the settings stands
        // in for it.
        position = TPoint(settings[KWordLastLongitude], settings[KWordLastLatitude]);
        if (IsOrigin(position)) return;
    }
    if (iTrip.iActive) AccumulatePosition(position);
}

// Once per docking: a running trip asks whether it goes on; with no trip, in
// continuous logging and with trip reporting in the short list, the kind of
// the next trip is asked.
void CTripLogBook::ReactToDock() {
    MDock& dock = CPDDevice::Instance().Dock();
    const int32_t type = dock.Type();
    if (type <= MDock::ENotDocked) {
        // Leaving the dock rearms the question for the next docking.
        iDockLatch = 0;
        return;
    }
    if (iDockLatch) return;
    // Set before the conditions are tested, so a docking that leads to no question is not tried
    // again at each position.
    iDockLatch = 1;
    if (IsTripActive()) {
        if (gResumeTripQuestion) gResumeTripQuestion(*iEnvironment, KResumeCode);
        return;
    }
    CGameSettings* settings = iEnvironment->GetSettings();
    if (settings && settings->HasQuickMenuItem(KTripMenuItem) && iLoggingMode == 1) {
        for (int32_t& word : iTripTypeParams) word = 0;
        iTripTypeParams[0] = 0;  // the kind of the trip to start
        if (CGadgetControllerInterface* controller = iEnvironment->GetGadgetController())
            controller->PushGadget(KTripTypeGadget, iTripTypeParams, KTripTypeCode, 0);
    }
}

// Adds distance only once the straight move from the anchor exceeds 30 m, which keeps small jitter
// at a standstill out of the odometer. Positions 12, 24 and 36 m from the anchor add nothing,
// nothing and 36 m, and the third becomes the new anchor.
void CTripLogBook::AccumulatePosition(const TPoint& aPosition) {
    iLastPosition = aPosition;
    if (!IsOrigin(iAnchor)) {
        const int32_t d = MapDistance(aPosition, iAnchor);
        if (d > KAnchorStep) {
            iOdometer += d;
            iAnchor = aPosition;
        }
    } else {
        iAnchor = aPosition;
    }
    if (!iTrip.iStartLocationSet) {
        TLocation location;
        // Until a snap succeeds with a kind other than 1, each further position tries again.
        if (SnapToRoad(location, aPosition) && location.iKind != 1) {
            iTrip.iStartLocation = location;
            iTrip.iStartLocationSet = 1;
            // The start counts as confirmed only if the first position after StartTrip could be
            // snapped. The flag is cleared below, so a start found later is marked "(?)" in the
            // log.
            iTrip.iStartConfirmed = iStartPending;
        }
    }
    iStartPending = 0;
}

// Does not look for a running trip: calling it during one replaces that trip's start data without
// logging a line.
void CTripLogBook::StartTrip(int32_t aType) {
    if (!HasFeature()) return;
    iStartPending = 1;
    iTrip.iType = aType;
    iTrip.iStartOdometer = iOdometer;
    iTrip.iStartConfirmed = 0;
    LocalTime(iTrip.iStartTime);
    iTrip.iActive = 1;
    iTrip.iStartLocationSet = 0;
    Flash(KTextStarted);
    SaveSettingsWithin(10);
}

// Does not test iActive itself. The odometer is stored in the settings first, so the save asked
// for while the line is written includes it.
void CTripLogBook::EndTrip() {
    if (!HasFeature()) return;
    (*iEnvironment->GetSettings())[KWordOdometer] = iOdometer;
    WriteLogLine();
    Flash(KTextReported);
    SaveSettingsWithin(10);
}

// Logs a trip made by hand, with aDistance in the displayed unit, by moving the odometer between
// start and end. In kilometres, 12400 m plus 5 becomes 17000 m, and the log shows 12, 17 and
// distance 5. A sum above 999999 is refused by SetOdometerInUnits, and the line then shows no
// distance.
void CTripLogBook::AddTrip(int32_t aType, int32_t aDistance) {
    StartTrip(aType);
    SetOdometerInUnits(GetOdometerInUnits() + aDistance);
    EndTrip();
}

// The unspecified type puts "?" in the three distance columns, so the deduction shows only in the
// two odometer readings. Deducting more than the odometer holds gives a negative value, which is
// refused.
void CTripLogBook::DeductMileage(int32_t aDistance) {
    StartTrip(TTripLogEntry::EUnspecified);
    SetOdometerInUnits(GetOdometerInUnits() - aDistance);
    EndTrip();
}

void CTripLogBook::ApplySetup() {
    if (!iEnvironment) return;
    CGameSettings& settings = *iEnvironment->GetSettings();
    if (!EqualsFolded(iPlate, iPendingPlate)) {
        // Another vehicle: its own odometer and trip numbers.
        iPlate.Copy(iPendingPlate);
        settings[KWordTripCount] = 0;
        settings[KWordOdometer] = 0;
        iOdometer = 0;
    }
    iMiles = iPendingMiles;
    iLoggingMode = iPendingMode;
    // Making a new log also resets the trip count, which is right for a new vehicle and for a
    // removed file alike.
    WriteHeaderIfMissing();
    settings.iText38978.Copy(iPlate);
    settings[KWordOdometer] = iOdometer;
    settings[KWordMetric] = iMiles == 0;
    settings[KWordLoggingMode] = iLoggingMode;
    settings[KWordConfigured] = 1;
    iConfigured = 1;
    SaveSettingsWithin(0);
    iReportingEnabled = 1;
}

// Without aRemove only reporting stops; the log, the odometer and the configured state stay as
// they are.
void CTripLogBook::TurnOff(int32_t aRemove) {
    if (aRemove && iEnvironment) {
        Tbuf<520> folder;
        CFileManager::GetDirectoryPath(KTripLogFolder, &folder);
        Tbuf<520> path(CFileManager::GetFilePath(KTripLogFile));
        if (DirectoryExists(folder) && CFileExistsCache::Instance().FileExists(path)) DeleteFileUncached(path);
        // The cache may still say the file exists; forgetting it makes the next check look again.
        CFileExistsCache::Instance().Forget(path);
        iPendingPlate.SetLength(0);
        iPendingMiles = 0;
        iPendingMode = 0;
        CGameSettings& settings = *iEnvironment->GetSettings();
        settings[KWordConfigured] = 0;
        iConfigured = 0;
        settings[KWordOdometer] = 0;
        iOdometer = 0;
    }
    iReportingEnabled = 0;
}

void CTripLogBook::WriteHeaderIfMissing() {
    if (!iEnvironment) return;
    Tbuf<520> folder;
    CFileManager::CreateDirectoryOfKind(KTripLogFolder, folder);
    Tbuf<520> path(CFileManager::GetFilePath(KTripLogFile));
    // The cached answer is dropped here so that the check does not rest on an old one, and again
    // after fopen, which may have created the file.
    CFileExistsCache::Instance().Forget(path);
    // An existing log keeps its header and numbering. A new one sets the count to 0, so its first
    // trip is number 1.
    if (CFileExistsCache::Instance().FileExists(path)) return;
    TOsPath os(path);
    if (os.IsEmpty()) return;
    FILE* file = std::fopen(os.Get(), "a+");
    CFileExistsCache::Instance().Forget(path);
    if (!file) return;
    std::string line;
    for (int32_t i = 0; i < 15; ++i) {
        const char* text = iEnvironment->GetLanguageHandler()->String(KHeader[i].iText);
        std::string column = text ? text : "";
        if (KHeader[i].iCut && column.size() > 31) column.resize(31);
        if (i) line += ',';
        line += column;
    }
    line += '\n';
    std::fputs(line.c_str(), file);
    std::fclose(file);
    (*iEnvironment->GetSettings())[KWordTripCount] = 0;
    SaveSettingsWithin(0);
}

// Appends one quoted field, so the comma between street and city does not split the column. A
// missing city is looked up from the map and stored in aLocation as well. A title of "?" gives the
// unknown text alone, without quotes or city.
void CTripLogBook::AddressText(TLocation& aLocation, int32_t aConfirmed, std::string& aOut) {
    // The street: the location's name up to its first ",".
    Tbuf<256> title(aLocation.iName);
    const int32_t comma = title.Locate(',');
    if (comma >= 0) title.SetLength(comma);
    if (EqualsFolded(title, Tptr("?"))) {
        const char* unknown = iEnvironment->GetLanguageHandler()->String(KTextUnknown);
        aOut += unknown ? unknown : "";
        return;
    }
    if (aLocation.iCity.Length() == 0) {
        if (CData* map = iEnvironment->GetMapData()) {
            TNodeRec city;
            // The point entered by the user is preferred; (0, 0) there means none, and the
            // location's own point is used.
            const TPoint where = IsOrigin(aLocation.iEntered) ? aLocation.iPoint : aLocation.iEntered;
            Tbuf<256> name;
            if (map->FindNearestCity(where, nullptr, &city, 1) > 0 && map->GetNodeDisplayName(city, name, 0, -1, nullptr) >= 0)
                aLocation.iCity.Copy(name);
        }
    }
    aOut += '"';
    // An unconfirmed address carries the mark at both ends, as in "(?)Street, City(?)".
    if (!aConfirmed) aOut += "(?)";
    aOut += Utf8(title);
    aOut += ", ";
    aOut += Utf8(aLocation.iCity);
    if (!aConfirmed) aOut += "(?)";
    aOut += '"';
}

// Needs an environment, which EndTrip has checked through HasFeature. If the log cannot be opened,
// the count stays as it was and no line is written, but the trip still ends.
void CTripLogBook::WriteLogLine() {
    WriteHeaderIfMissing();
    TTripLogEntry& trip = iTrip;
    trip.iEndOdometer = iOdometer;
    LocalTime(trip.iEndTime);
    CGameSettings& settings = *iEnvironment->GetSettings();
    Tbuf<520> path(CFileManager::GetFilePath(KTripLogFile));
    RGameFile file;
    if (file.OpenWrite(path, nullptr, true) == 0) {
        const int32_t count = settings[KWordTripCount] > 0 ? settings[KWordTripCount] + 1 : 1;
        settings[KWordTripCount] = count;
        std::string line = std::to_string(count);
        line += iMiles ? ",mi," : ",km,";
        // The distance is the difference of the rounded readings, so it always agrees with the
        // printed columns: 12400 m and 17600 m show as 12 and 18 km with distance 6, though 5.2 km
        // were driven.
        const int32_t start = LogUnits(trip.iStartOdometer, iMiles), end = LogUnits(iOdometer, iMiles);
        const std::string distance = std::to_string(end - start);
        // The column tells the kind of trip: a distance of 12 gives "12,," for business, ",12,"
        // for commuting and ",,12" for private.
        switch (trip.iType) {
            case TTripLogEntry::EBusiness: line += distance + ",,"; break;
            case TTripLogEntry::ECommuting: line += "," + distance + ","; break;
            case TTripLogEntry::EPrivate: line += ",," + distance; break;
            default: line += "?,?,?"; break;
        }
        TLanguageDateSource source(*iEnvironment);
        CDateTimeFormatter formatter(&source);
        auto appendWhen = [&](const TDateTime& aWhen) {
            Tbuf<64> date;
            formatter.FormatDateStyleA(aWhen, date);
            line += ",";
            line += Utf8(date);
            char time[16];
            std::snprintf(time, sizeof time, ",%02d:%02d:%02d", int(aWhen.iHour), int(aWhen.iMinute), int(aWhen.iSecond));
            line += time;
        };
        appendWhen(trip.iStartTime);
        line += "," + std::to_string(start) + ",";
        AddressText(trip.iStartLocation, trip.iStartConfirmed, line);
        appendWhen(trip.iEndTime);
        line += "," + std::to_string(end) + ",";
        // The end is taken at the anchor, which can lie up to 30 m behind the last position. With
        // no anchor, the stored end location and its flag are used as they stand.
        if (!IsOrigin(iAnchor)) {
            SnapToRoad(trip.iEndLocation, iAnchor);
            trip.iEndConfirmed = !IsOrigin(iLastPosition);
        }
        AddressText(trip.iEndLocation, trip.iEndConfirmed, line);
        line += ",";
        line += Utf8(iPlate);
        line += ",";
        // Months count from 0, so the texts run from 2980 to 2991; the first three bytes are kept.
        const char* month = iEnvironment->GetLanguageHandler()->String(KTextJanuary + trip.iEndTime.iMonth);
        line += std::string(month ? month : "").substr(0, 3);
        // The line's buffer holds 512 bytes; never a character cut in half.
        if (line.size() > size_t(KMaxLine)) {
            // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte
            // and cuts there. A two-byte character that straddles the limit is dropped whole,
            // leaving KMaxLine - 1 bytes.
            size_t cut = size_t(KMaxLine);
            while (cut > 0 && (uint8_t(line[cut]) & 0xC0) == 0x80) --cut;
            line.resize(cut);
        }
        file.WriteLine(line.c_str());
        file.Close();
    }
    SaveSettingsWithin(0);
    trip.iActive = 0;
}
