/*
 * Switches the night colours by working out whether the sun is up. CAutomaticNightModeCheck owns
 * one active object, which Start creates and Refresh arms or deactivates according to the
 * settings. When it runs, RunL calls Check, which takes the clock time, adds the offset from the
 * file, chooses a position, asks iSun and passes the answer to SetNight. Check also leaves the
 * next interval in iPeriod, which RunL uses to become due again. Until Start has been given an
 * environment, the other calls do nothing.
 */
#include "graphics/nightmode/AutomaticNightModeCheck.h"

#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/WallClock.h"

namespace {

enum : int32_t {
    KWordAutomaticNight = 379,
    KWordSkipCheck = 380,
    KWordNightColours = 386,
};
constexpr int32_t KTimeOffsetFolder = 36;
constexpr int32_t KSaveWithinMinutes = 15;
constexpr int32_t KFirstLineBytes = 64;

// An optional sign and decimal digits, up to the first other character.
uint32_t ParseNumber(const char* aText, int32_t aLength) {
    int32_t i = 0;
    bool negative = false;
    if (i < aLength && (aText[i] == '-' || aText[i] == '+')) negative = aText[i++] == '-';
    uint32_t value = 0;
    // Unsigned arithmetic, so a number with too many digits wraps round instead of overflowing
    // with undefined behaviour.
    for (; i < aLength && aText[i] >= '0' && aText[i] <= '9'; ++i) value = value * 10 + uint32_t(aText[i] - '0');
    return negative ? 0u - value : value;
}

} // namespace

// ---- the time offset ------------------------------------------------------------

void ParseTimeOffset(const char* aLine, int32_t aLength, int32_t& aHours, int32_t& aMinutes) {
    aHours = aMinutes = 0;
    int32_t end = 0;
    while (end < aLength && aLine[end] != '\n' && aLine[end] != '\r' && aLine[end] != 0) ++end;
    // For "5:30" the separator is at 1, so the hours are read from one character and the minutes
    // from the two after it.
    int32_t separator = 0;
    while (separator < end && aLine[separator] != '.' && aLine[separator] != ':') ++separator;
    if (separator == end) return;
    uint32_t hours = ParseNumber(aLine, separator);
    uint32_t minutes = ParseNumber(aLine + separator + 1, end - separator - 1);
    // Modulo 23, not 24: 24 itself becomes 1.
    if (hours > 23) hours %= 23;
    if (minutes > 59) minutes = 59;
    aHours = int32_t(hours);
    aMinutes = int32_t(minutes);
}

void ReadTimeOffset(int32_t& aHours, int32_t& aMinutes, MNightModeEnvironment* aEnvironment) {
    // Zeroed first, so that each early return below means no offset.
    aHours = aMinutes = 0;
    if (!aEnvironment) return;
    Tbuf<MaxPathLength> path;
    aEnvironment->ResolveFile(KTimeOffsetFolder, Tptr("timeoffset.dat"), path);
    if (!CFileExistsCache::Instance().FileExists(path)) return;
    RGameFile file;
    if (file.Open(path) != 0) return;
    char line[KFirstLineBytes + 1] = {};
    const int32_t length = file.ReadLine(line, sizeof(line));
    if (length > 0) ParseTimeOffset(line, length, aHours, aMinutes);
}

void ApplyTimeOffset(TDateTime& aTime, int32_t aHours, int32_t aMinutes) {
    // Both parts are at most 59 when the offset comes from ParseTimeOffset, so one carry is
    // enough. 23:50 plus 5:30 gives 80 minutes, which become 20 with a carry, and (23 + 1 + 5) %
    // 24 = 5, so 5:20.
    int32_t minute = aTime.iMinute + aMinutes;
    int32_t carry = 0;
    if (minute > 59) {
        minute %= 60;
        carry = 1;
    }
    aTime.iMinute = minute;
    aTime.iHour = (aTime.iHour + carry + aHours) % 24;
}

void ApplyTimeOffset(TDateTime& aTime, MNightModeEnvironment* aEnvironment) {
    int32_t hours = 0, minutes = 0;
    ReadTimeOffset(hours, minutes, aEnvironment);
    ApplyTimeOffset(aTime, hours, minutes);
}

// ---- the active object ------------------------------------------------------------

Tptr CAutomaticNightModeCheckOSALActive::Name() const { return Tptr("CAutomaticNightModeCheckOSALActive"); }

void CAutomaticNightModeCheckOSALActive::RunL() {
    if (iEnvironment->SettingsWord(KWordSkipCheck) == 0) Check();
    // Read after Check, so a changed interval applies from this pass on.
    if (iPeriod > 0) After(iPeriod);
}

void CAutomaticNightModeCheckOSALActive::Check() {
    TDateTime time;
    const int32_t quality = GetClockDateTimeOrEpoch(time, 0);
    ApplyTimeOffset(time, iEnvironment);
    // Set before the early returns, so the interval follows the clock's quality even when no
    // position can be used.
    iPeriod = quality == 5 || quality == 6 ? KTrustedPeriodMs : KPeriodMs;
    if (!iEnvironment->HasGpsTracker() || iEnvironment->IsDemonstration()) return;
    const TPoint position =
        iEnvironment->HasValidFix() ? iEnvironment->DisplayPosition() : iEnvironment->LastKnownPosition();
    // Positions are in 1/100,000 degree: 5,237,000 becomes 52.37.
    const float latitude = float(position.y) / 100000.0f;
    const float longitude = float(position.x) / 100000.0f;
    // Exactly 0 is the empty position, not the Gulf of Guinea.
    if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180 || latitude == 0 || longitude == 0)
        return;
    int32_t day = 0;
    // A zero return gives no answer, and the colours stay as they are.
    if (iSun.IsDaylight(time.iYear, time.iMonth + 1, time.iDay + 1, time.iHour, time.iMinute, latitude, longitude,
                        &day)) {
        SetNight(!day);
    }
}

void CAutomaticNightModeCheckOSALActive::SetNight(int32_t aNight) {
    // Needed here as well as in Refresh, because RunNow runs a check without looking at this
    // setting.
    if (!iEnvironment->SettingsWord(KWordAutomaticNight)) return;
    // Both sides are reduced to 0 or 1, so different non-zero values count as equal. Without this
    // test each check would ask for the settings to be saved.
    if ((aNight ? 1 : 0) == (iEnvironment->SettingsWord(KWordNightColours) ? 1 : 0)) return;
    iEnvironment->SetNightColours(aNight ? 1 : 0);
    iEnvironment->SaveSettingsLater(KSaveWithinMinutes);
}

// When the scheduler is absent or refuses the object, iAdded stays 0 and the next call tries
// again.
void CAutomaticNightModeCheckOSALActive::Arm() {
    if (!iAdded) {
        COSALActiveScheduler* scheduler = ActiveScheduler();
        if (!scheduler || !scheduler->Add(this)) return;
        iAdded = 1;
    }
    After(0);
}

// Also called by the destructor, so the object leaves the scheduler before its memory goes.
// Clearing iAdded lets a later Arm add it again, and a second call finds nothing to do.
void CAutomaticNightModeCheckOSALActive::Deactivate() {
    if (IsActive()) Cancel();
    if (iAdded) {
        if (iScheduler) iScheduler->Remove(this);
        iAdded = 0;
    }
}

// ---- the environment's side -----------------------------------------------------------

void CAutomaticNightModeCheck::Start(MNightModeEnvironment* aEnvironment) {
    iEnvironment = aEnvironment;
    if (!iActive && aEnvironment) iActive = new CAutomaticNightModeCheckOSALActive(aEnvironment);
    Refresh();
}

void CAutomaticNightModeCheck::Refresh() {
    if (!iActive) return;
    if (iEnvironment->SettingsWord(KWordAutomaticNight)) iActive->Arm();
    else iActive->Deactivate();
}

void CAutomaticNightModeCheck::Stop() {
    // The object is kept, so Refresh can arm it again.
    if (iActive) iActive->Deactivate();
}

void CAutomaticNightModeCheck::RunNow() {
    if (!iActive) return;
    if (iActive->IsActive()) iActive->Cancel();
    const int32_t added = iActive->iAdded;
    Trap([&] { iActive->RunL(); });
    // RunL makes the object due again whether or not it was added, so that is undone here.
    if (!added) iActive->Cancel();  // not in a scheduler: nothing to be due for
}
