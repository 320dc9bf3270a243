// What the driving reminders (the break reminder and the driving-side
// reminder) ask of the environment: the vehicle's speed and the dock, their
// settings, the sound, the position and its traffic side, and the message
// area of the driving view through which they show their text.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// The environment's message area as the reminders write it: the driving
// view shows the text until the end time and draws the reminder's icon.
struct TReminderMessageArea {
    int32_t iReady = 0;   // the area can show a message
    int32_t iShown = 0;   // it is showing one
    Tbuf<128> iText;
    int64_t iStart = 0;   // ms
    int64_t iEnd = 0;     // ms
    int32_t iRepeat = 0;  // the message comes back (display count left)
};

// A copy of the environment's flash-message record as one reminder showed
// it. Each reminder keeps its own: the two reminders may be on screen in
// the same seconds, and each later showing must bring back its own text in
// its own box, not the record the other reminder saved last.
struct TReminderFlashRecord {
    Tbuf<256> iText;
    int64_t iExpiry = 0;  // ms
    TRect iBox;
    int32_t iImage = 0;
    int32_t iKind = 0;
    int32_t iSaved = 0;  // 0 until a showing saved the record
};

class MReminderEnvironment {
public:
    virtual ~MReminderEnvironment() = default;
    // The tracker's speed in km/h: 1 with a tracker, else 0.
    virtual int32_t TrackerSpeed(int32_t& aKmh) = 0;
    virtual int32_t IsDocked() = 0;
    virtual int32_t DockType() = 0;     // 0 the plain dock
    virtual int32_t BreakReminderSetting() = 0;  // on/off
    virtual int32_t DrivingSideSetting() = 0;    // 0 off, 1 keep left, 2 keep right
    // The environment's sound setting and the audio preferences allow sound.
    virtual int32_t IsSoundOn() = 0;
    // Plays built-in alert aIndex (13 the reminders' alert).
    virtual void PlayAlert(int32_t aIndex) = 0;
    virtual const char* LanguageText(int32_t aStringNumber) = 0;  // UTF-8, "" when none
    virtual TReminderMessageArea& MessageArea() = 0;
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) = 0;
    virtual void ClearFlashMessage() = 0;
    // The environment's flash-message record, copied into the reminder's
    // own record while it shows and put back from it afterwards (nothing
    // while the record was never saved).
    virtual void SaveFlashMessage(TReminderFlashRecord& aRecord) = 0;
    virtual void RestoreFlashMessage(const TReminderFlashRecord& aRecord) = 0;
    // The display position with a valid fix, else the last known one: 1,
    // or 0 without a position.
    virtual int32_t VehiclePosition(TPoint& aOut) = 0;
    // The open map puts the point in left-hand traffic (0 without a map).
    virtual int32_t IsLeftHandTraffic(const TPoint& aPoint) = 0;
    // A valid route of travel mode 3 (on foot) is set.
    virtual int32_t HasWalkingRoute() = 0;
};

constexpr int32_t KReminderAlert = 13;
constexpr int32_t KReminderFlashMs = 1500;
constexpr int32_t KReminderFlashImage = 496;
constexpr int32_t KReminderFlashKind = 25;
constexpr int32_t KReminderStopSpeedKmh = 8;

// A reminder's text: the first time as a flash message (the environment's
// flash-message record kept in aRecord), later written into the message
// area (the record put back from aRecord). aFirstTime is cleared once the
// flash was shown.
void ShowReminderText(MReminderEnvironment& aEnvironment, const Tdes& aText, int32_t& aFirstTime,
                      TReminderFlashRecord& aRecord);
