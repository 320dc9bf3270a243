/*
 * Fetches the forecast for one place, keeps the latest and turns its codes into image numbers and
 * texts. Start creates the one handler used for the requests; RequestWeather sends unless the kept
 * result is near and recent enough, and the caller then polls GetResult. That call takes the
 * reply, has ParseReply build the daily records and ends the request; until it does so, or Stop is
 * called, iRunning blocks further requests. iPending describes the request under way and becomes
 * iAnswered only after a successful parse.
 */
#include "services/clients/WeatherManager.h"

#include <cstring>

#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

namespace {

constexpr int32_t KColumns = 15;
// Marks a missing temperature. It lies outside the accepted -273 to 255, so it cannot be mistaken
// for a reading, and it equals the defaults in TWeatherDay.
constexpr int32_t KNoTemperature = -999;

struct TSky {
    const char* iCode;
    const char* iText;
};

// The position in this table is the sky image number, from 0 for "so" to 12 for "nb", so moving or
// inserting a row changes the images shown.
constexpr TSky KSkies[] = {
    {"so", "StrWeatherDayClear"},         {"ns", "StrWeatherDayMisty"},       {"ms", "StrWeatherDaySomeClouds"},
    {"wb", "StrWeatherDayPartlyCloudy"},  {"bw", "StrWeatherDayCloudy"},      {"bd", "StrWeatherDayOvercast"},
    {"mo", "StrWeatherNightClear"},       {"nm", "StrWeatherNightMisty"},     {"mb", "StrWeatherNightSomeClouds"},
    {"mm", "StrWeatherNightPartlyCloudy"}, {"mw", "StrWeatherNightCloudy"},   {"md", "StrWeatherNightOvercast"},
    {"nb", "StrWeatherFog"},
};

struct TPrecipitation {
    const char* iCode;
    int32_t iCertainImage;
    int32_t iMaybeImage;
    const char* iCertainText;
    const char* iMaybeText;
};

// Codes are filled up to four bytes with underscores because four bytes are compared. Image
// numbers are written out, so row order does not matter here. From "sr1_" on, the certain and
// maybe variants are the same.
constexpr TPrecipitation KPrecipitations[] = {
    {"g1__", 0, 1, "StrWeatherLightThunder", "StrWeatherMaybeLightThunder"},
    {"g2__", 2, 3, "StrWeatherThunder", "StrWeatherMaybeThunder"},
    {"g3__", 4, 5, "StrWeatherHeavyThunder", "StrWeatherMaybeHeavyThunder"},
    {"gr1_", 6, 7, "StrWeatherLightIcerain", "StrWeatherMaybeLightIcerain"},
    {"gr2_", 8, 9, "StrWeatherIcerain", "StrWeatherMaybeIcerain"},
    {"r1__", 10, 11, "StrWeatherLightRain", "StrWeatherMaybeLightRain"},
    {"r2__", 12, 13, "StrWeatherRain", "StrWeatherMaybeRain"},
    {"r3__", 14, 15, "StrWeatherHeavyRain", "StrWeatherMaybeHeavyRain"},
    {"s1__", 16, 17, "StrWeatherLightShower", "StrWeatherMaybeLightShower"},
    {"s2__", 18, 19, "StrWeatherShower", "StrWeatherMaybeShower"},
    {"s3__", 20, 21, "StrWeatherHeavyShower", "StrWeatherMaybeHeavyShower"},
    {"sg__", 22, 23, "StrWeatherSnowThunder", "StrWeatherMaybeSnowThunder"},
    {"sn1_", 24, 25, "StrWeatherLightSnow", "StrWeatherMaybeLightSnow"},
    {"sn2_", 26, 27, "StrWeatherSnow", "StrWeatherMaybeSnow"},
    {"sn3_", 28, 29, "StrWeatherHeavySnow", "StrWeatherMaybeHeavySnow"},
    {"sns1", 30, 31, "StrWeatherLightSnowShower", "StrWeatherMaybeLightSnowShower"},
    {"sns2", 32, 33, "StrWeatherSnowShower", "StrWeatherMaybeSnowShower"},
    {"sns3", 34, 35, "StrWeatherHeavySnowShower", "StrWeatherMaybeHeavySnowShower"},
    {"sr1_", 36, 36, "StrWeatherLightSleet", "StrWeatherLightSleet"},
    {"sr2_", 37, 37, "StrWeatherSleet", "StrWeatherSleet"},
    {"sr3_", 38, 38, "StrWeatherHeavySleet", "StrWeatherHeavySleet"},
    {"srs1", 39, 39, "StrWeatherLightSleetShowers", "StrWeatherLightSleetShowers"},
    {"srs2", 40, 40, "StrWeatherSleetShowers", "StrWeatherSleetShowers"},
    {"srs3", 41, 41, "StrWeatherHeavySleetShowers", "StrWeatherHeavySleetShowers"},
};

// Only aBytes is folded to lower case, so aCode has to be lower case already. No length is
// checked: both must hold at least aLength bytes.
bool EqualsNoCase(const uint8_t* aBytes, const char* aCode, int32_t aLength) {
    for (int32_t i = 0; i < aLength; ++i) {
        uint8_t c = aBytes[i];
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        if (c != uint8_t(aCode[i])) return false;
    }
    return true;
}

// A cell trimmed of blanks and tabs.
void Cell(TXMsgArgument& aTable, int32_t aRow, int32_t aColumn, Tdes& aOut) {
    aTable.GetTableCell(aOut, aRow, aColumn);
    aOut.Trim();
}

int32_t CellInt(TXMsgArgument& aTable, int32_t aRow, int32_t aColumn) {
    Tbuf<32> text;
    Cell(aTable, aRow, aColumn, text);
    return text.ToInt();
}

bool InRangeOrNone(int32_t aValue, int32_t aLow, int32_t aHigh, int32_t aNone) {
    return aValue == aNone || (aValue >= aLow && aValue <= aHigh);
}

// The string number of a name, -1 when the language has no such string.
int32_t TextOf(const char* aName) { return StringNumberOfName(aName); }

// Changes a single byte and only a to z; a text that begins with anything else, such as a
// multi-byte letter, stays as it is.
void UpperFirst(Tdes& aText) {
    if (aText.ByteLength() && aText.Ptr()[0] >= 'a' && aText.Ptr()[0] <= 'z') aText.Ptr()[0] = uint8_t(aText.Ptr()[0] - 32);
}

} // namespace

// ---- the verifier ---------------------------------------------------------------------------

bool CWeatherReplyFormatVerifier::Verify(CXMsgReply& aReply) {
    // Accepted without a look at the arguments; with fewer than three of them ParseReply makes a
    // result of empty days.
    if (aReply.GetStatus() == 204) return true;
    if ((aReply.GetStatus() != 200 && aReply.GetStatus() != 0) || aReply.GetArgumentCount() < 3) return false;
    TXMsgArgument* location = aReply.GetArgument(0);
    TXMsgArgument* count = aReply.GetArgument(1);
    TXMsgArgument* table = aReply.GetArgument(2);
    if (location->GetType() != TXMsgArgument::ELocation || count->GetType() != TXMsgArgument::EInteger ||
        table->GetType() != TXMsgArgument::ETable)
        return false;
    // The count has to agree with the table, and one row is the minimum because the checks below
    // read row 0. Later rows are not range-checked.
    if (table->Columns() != KColumns || table->Rows() < 1 || count->GetInt() != table->Rows()) return false;
    for (int32_t column : {1, 2})
        if (!InRangeOrNone(CellInt(*table, 0, column), -273, 255, KNoTemperature)) return false;
    // From here on -1 stands for a missing value, as in most defaults of TWeatherDay.
    for (int32_t column : {4, 10, 13, 14})
        if (!InRangeOrNone(CellInt(*table, 0, column), 0, 0x7FFFFFFF, -1)) return false;
    if (!InRangeOrNone(CellInt(*table, 0, 5), 0, 360, -1)) return false;
    for (int32_t column : {7, 9, 11})
        if (!InRangeOrNone(CellInt(*table, 0, column), 0, 100, -1)) return false;
    return InRangeOrNone(CellInt(*table, 0, 8), 0, 16, -1);
}

// ---- conditions ------------------------------------------------------------------------------

bool ApplyConditionCode(const Tdes& aCode, TWeatherDay& aDay) {
    // Cleared first, so that a short or unknown code leaves nothing from an earlier call in the
    // day.
    aDay.iSkyImage = aDay.iSkyText = aDay.iPrecipitationImage = aDay.iPrecipitationText = -1;
    aDay.iFlags &= ~TWeatherDay::KSky;
    if (aCode.ByteLength() < 2) return false;
    const uint8_t* p = aCode.Ptr();
    int32_t sky = -1;
    for (int32_t i = 0; i < int32_t(sizeof KSkies / sizeof KSkies[0]); ++i)
        if (EqualsNoCase(p, KSkies[i].iCode, 2)) sky = i;
    if (sky < 0) return false;
    aDay.iSkyImage = sky;
    aDay.iSkyText = TextOf(KSkies[sky].iText);
    aDay.iFlags |= TWeatherDay::KSky;
    // Two bytes of sky and four of precipitation make six; a shorter code gives the sky alone and
    // still succeeds.
    if (aCode.ByteLength() < 6) return true;
    // Read from the end, so bytes between the two parts are skipped. "bdr1__" gives sky image 5
    // and precipitation image 10; "mbr1__" gives 8 and 11, because mb and mw select the maybe
    // variant.
    const uint8_t* rain = p + aCode.ByteLength() - 4;
    if (std::memcmp(rain, "____", 4) == 0) return true;
    const bool maybe = EqualsNoCase(p, "mb", 2) || EqualsNoCase(p, "mw", 2);
    // A precipitation code that is not in the table leaves image and text at -1 without making the
    // call fail.
    for (const TPrecipitation& row : KPrecipitations) {
        if (!EqualsNoCase(rain, row.iCode, 4)) continue;
        aDay.iPrecipitationImage = maybe ? row.iMaybeImage : row.iCertainImage;
        aDay.iPrecipitationText = TextOf(maybe ? row.iMaybeText : row.iCertainText);
        break;
    }
    return true;
}

// Gives the sky only, with the two misty texts and the day's some-clouds text folded into simpler
// ones. The early return also matters for the comparisons: TextOf gives -1 for a string the
// language lacks, and a missing sky text would match it.
void WeatherShortText(Tdes& aOut, const TWeatherDay& aDay, MServicesHost& aStrings) {
    aOut.SetLength(0);
    if (aDay.iSkyText < 0) return;
    int32_t number = aDay.iSkyText;
    if (number == TextOf("StrWeatherDayMisty")) number = TextOf("StrWeatherDayClear");
    else if (number == TextOf("StrWeatherDaySomeClouds")) number = TextOf("StrWeatherDayPartlyCloudy");
    else if (number == TextOf("StrWeatherNightMisty")) number = TextOf("StrWeatherNightClear");
    aOut.CopyZ(aStrings.LanguageText(number));
    UpperFirst(aOut);
}

// Sky text "a", precipitation text "b" and remark "c" give "A, b; c". The capital is set after
// joining, so it falls on the start of the whole text and not on each part.
void WeatherLongText(Tdes& aOut, const TWeatherDay& aDay, MServicesHost& aStrings) {
    aOut.SetLength(0);
    if (aDay.iSkyText >= 0) aOut.CopyZ(aStrings.LanguageText(aDay.iSkyText));
    if (aDay.iPrecipitationText >= 0) {
        aOut.Append(Tptr(", "));
        aOut.Append(Tptr(aStrings.LanguageText(aDay.iPrecipitationText)));
    }
    if (aDay.iRemark.ByteLength()) {
        if (aOut.ByteLength()) aOut.Append(Tptr("; "));
        aOut.Append(aDay.iRemark);
    }
    UpperFirst(aOut);
}

// KUpper holds the highest speed of each force, inclusive: 19 gives 3, 20 gives 4, and 118 or more
// gives 12. The parameter is unsigned, so the -1 of a missing iWindSpeed would come out as 12;
// callers have to rule it out first.
int32_t WindSpeedToBeaufort(uint32_t aKmh) {
    static constexpr uint32_t KUpper[] = {0, 5, 11, 19, 28, 38, 49, 61, 74, 88, 102, 117};
    for (int32_t force = 0; force < 12; ++force)
        if (aKmh <= KUpper[force]) return force;
    return 12;
}

// ---- the manager -----------------------------------------------------------------------------

CWeatherManager::CWeatherManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iHost(aHost) {}

CWeatherManager::~CWeatherManager() { Stop(); }

// A repeated call keeps the present handler. While there is none, RequestWeather answers EFailed
// and GetResult ENothing.
void CWeatherManager::Start() {
    if (iHandler) return;
    iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
    if (iHandler) iHandler->Register(iHost);
}

// Abandons a request under way. The kept result stays in its members, but GetResult does not hand
// it out until Start has made a new handler.
void CWeatherManager::Stop() {
    if (!iHandler) return;
    iHandler->Close();
    delete iHandler;
    iHandler = nullptr;
    iRunning = false;
}

COSALActive* CWeatherManager::ActiveRequest() const { return iHandler; }

// The order of the checks shows in the result: without a connection the answer is ENoConnection
// even when the kept forecast would have served. After ESent or EKept the caller fetches the
// forecast with GetResult.
int32_t CWeatherManager::RequestWeather(const TWeatherLocation& aLocation) {
    if (!iHandler || aLocation.iKind == TWeatherLocation::KEmpty) return EFailed;
    if (iRunning) return ERunning;
    if (!iActive) return ENoConnection;
    const int64_t now = TickCountMs();
    // A request that failed leaves iHaveResult false, so the next one is due even for the same
    // place.
    bool due = !iHaveAnswered || !iHaveResult;
    if (!due) {
        if (now - iAnsweredTime > KValidMs) {
            due = true;
        } else {
            // Widened to 64 bits because the squares can exceed 32. Offsets of 3,000 and 4,000
            // give exactly 25,000,000, which still counts as near.
            const int64_t dx = int64_t(aLocation.iPoint.x) - iAnswered.iPoint.x;
            const int64_t dy = int64_t(aLocation.iPoint.y) - iAnswered.iPoint.y;
            due = dx * dx + dy * dy > KNearSquared;
        }
    }
    if (!due) return EKept;
    iRequest.SetupWeather(iActive, aLocation.iPoint);
    iRequest.iVerifier = &iVerifier;
    // Dropped before sending, so that after a failure GetResult reports ENothing and not the
    // forecast of the former place.
    iHaveResult = false;
    if (iHandler->SendRequest(iRequest) != 1) return EFailed;
    iRunning = true;
    iPending = aLocation;
    // The time of asking is kept, not that of the reply, so the 30 minutes include the wait.
    iPendingTime = now;
    return ESent;
}

// Collects a finished request once; later calls copy the kept result again until a new request
// drops it.
int32_t CWeatherManager::GetResult(TWeatherResult& aOut) {
    if (!iHandler) return ENothing;
    if (iRunning) {
        if (!iHandler->IsIdle()) return EStillRunning;
        if (iHandler->Status() == ERequestRunning && iHandler->Reply()) {
            CXMsgReply* reply = iHandler->TakeReply();
            // Parsed into a local result, so iResult and iAnswered change together and only on
            // success.
            TWeatherResult fresh;
            if (ParseReply(iHost, iPending, *reply, fresh)) {
                iAnswered = iPending;
                iAnsweredTime = iPendingTime;
                iHaveAnswered = true;
                iResult = fresh;
                iHaveResult = true;
            }
            // The reply taken from the handler belongs to this method and is deleted whether or
            // not it could be parsed.
            delete reply;
        }
        // Cleared after a failure too; otherwise later requests would keep getting ERunning.
        iRunning = false;
    }
    if (!iHaveResult) return ENothing;
    aOut = iResult;
    return ECopied;
}

// Starts from an empty result, so days without a row keep their defaults. It returns false only
// when the third argument is not a table.
bool CWeatherManager::ParseReply(MServicesHost& aHost, const TWeatherLocation& aLocation, CXMsgReply& aReply,
                                 TWeatherResult& aOut) {
    aOut = TWeatherResult();
    aOut.iPlace.Copy(aLocation.iTitle);
    aOut.iPoint = aLocation.iPoint;
    Tbuf<128> city;
    if (aHost.NearestCityName(aLocation.iPoint, city) && city.ByteLength()) {
        // A city takes the city name outright. Otherwise the name is added: title "Museum" and
        // city "Lyon" give "Museum, Lyon". A title that equals the city or already has a comma
        // stays as it is.
        if (aLocation.iSubKind == 1) {
            aOut.iPlace.Copy(city);
        } else if ((aOut.iPlace.ByteLength() != city.ByteLength() ||
                    std::memcmp(aOut.iPlace.Ptr(), city.Ptr(), size_t(city.ByteLength())) != 0) &&
                   aOut.iPlace.Locate(',') < 0) {
            if (aOut.iPlace.ByteLength()) aOut.iPlace.Append(Tptr(", "));
            aOut.iPlace.Append(city);
        }
    }
    if (aReply.GetArgumentCount() < 3) return true;  // no forecast: five empty days
    TXMsgArgument& table = *aReply.GetArgument(2);
    if (table.GetType() != TXMsgArgument::ETable) return false;
    const int32_t rows = table.Rows() < TWeatherResult::KDays ? table.Rows() : TWeatherResult::KDays;
    for (int32_t row = 0; row < rows; ++row) {
        TWeatherDay& day = aOut.iDays[row];
        Tbuf<32> text;
        day.iTemperature = CellInt(table, row, 1);
        day.iSecondTemperature = CellInt(table, row, 2);
        // This flag, like those of columns 5 and 7 to 10, is set whatever the cell holds, so
        // readers still have to test for -999 or -1.
        day.iFlags |= TWeatherDay::KSecondTemperature;
        Cell(table, row, 3, text);
        if (text.ByteLength()) {
            day.iCondition.Copy(text);
            day.iFlags |= TWeatherDay::KCondition;
            // The result is not needed: for an unknown sky the raw code stays with KCondition set,
            // while KSky is clear.
            ApplyConditionCode(text, day);
        }
        day.iWindSpeed = CellInt(table, row, 4);
        day.iWindDirection = day.iWindDirection2 = CellInt(table, row, 5);
        day.iFlags |= TWeatherDay::KWindDirection;
        day.iColumn7 = CellInt(table, row, 7);
        day.iFlags |= TWeatherDay::KColumn7;
        day.iColumn8 = CellInt(table, row, 8);
        day.iFlags |= TWeatherDay::KColumn8;
        day.iColumn9 = CellInt(table, row, 9);
        day.iFlags |= TWeatherDay::KColumn9;
        day.iColumn10 = int8_t(CellInt(table, row, 10));
        day.iFlags |= TWeatherDay::KColumn10;
        Cell(table, row, 11, text);
        // For humidity, visibility and pressure an empty cell leaves the default and no flag.
        if (text.ByteLength()) {
            // A missing value of -1 becomes 255 here, the same as the default.
            day.iHumidity = uint8_t(text.ToInt());
            day.iFlags |= TWeatherDay::KHumidity;
        }
        Cell(table, row, 13, text);
        if (text.ByteLength()) {
            day.iVisibility = text.ToInt();
            day.iFlags |= TWeatherDay::KVisibility;
        }
        Cell(table, row, 14, text);
        if (text.ByteLength()) {
            day.iPressure = text.ToInt();
            day.iFlags |= TWeatherDay::KPressure;
        }
    }
    aOut.iDayCount = rows;
    if (rows > 0) {
        uint32_t seconds = uint32_t(CellInt(table, 0, 0));
        const int32_t offset = GetTimeZoneOffset();
        // The offset is in minutes: 120 adds 7,200 seconds. The sum is made in 64 bits so that a
        // negative offset subtracts properly. With an unknown offset the time stays as sent.
        if (offset != KTimeZoneUnknown) seconds = uint32_t(int64_t(seconds) + int64_t(offset) * 60);
        SecondsToDateTime(seconds, aOut.iDate);
    }
    return true;
}
