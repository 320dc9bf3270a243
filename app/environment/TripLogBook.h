// The trip log book: a business mileage record for one vehicle. Each trip
// has a purpose (commuting, private, business), start and end odometer
// readings, dates, times and addresses; ending a trip appends one line to
// "TripLog/triplog.csv" in the data folder (a header line first when the
// file is missing). The log book keeps its own odometer, advanced from the
// vehicle's positions while a trip runs, which the driver may correct.
//
// Settings: word 38976 the number of the last trip written, 38977 the
// odometer in metres, 38985 metric (1 km, 0 miles), 38986 the logging mode
// (1 continuous), 38987 configured; the licence plate is a settings text.
// Made by the environment at start-up only with feature 143.
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/streets/Location.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"

class CGameEnvironment;
class CTripLogBook;

constexpr int32_t KFeatureTripLogBook = 143;

// The resume-trip question, which the screens keep for the whole run: the
// log book asks it on docking while a trip runs (aCode 390994). Installed
// by the screens' subsystem; without it docking asks nothing.
using TResumeTripQuestion = void (*)(CGameEnvironment& aEnvironment, int32_t aCode);
void SetResumeTripQuestion(TResumeTripQuestion aQuestion);
TResumeTripQuestion ResumeTripQuestion();

struct TTripLogEntry {
    enum TType : int32_t { ECommuting = 0, EPrivate = 1, EBusiness = 2, EUnspecified = 3 };
    int32_t iType = EUnspecified;
    int32_t iStartOdometer = 0;  // m
    TDateTime iStartTime;
    TLocation iStartLocation;
    int32_t iStartConfirmed = 0;
    int32_t iEndOdometer = 0;    // m
    TDateTime iEndTime;
    TLocation iEndLocation;
    int32_t iEndConfirmed = 0;
    int32_t iStartLocationSet = 0;
    int32_t iActive = 0;
};

class CTripLogBook {
public:
    static constexpr int32_t KMaxLine = 512;

    explicit CTripLogBook(CGameEnvironment* aEnvironment);

    // A new position ((0, 0) without a valid fix).
    void OnPosition(const TPoint& aPosition);
    void StartTrip(int32_t aType);
    void EndTrip();
    void AddTrip(int32_t aType, int32_t aDistance);  // distance in user units
    void DeductMileage(int32_t aDistance);
    int32_t GetOdometerInUnits() const;
    void SetOdometerInUnits(int32_t aValue);
    int32_t IsTripActive() const;
    TTripLogEntry* GetActiveTrip() { return IsTripActive() ? &iTrip : nullptr; }
    int32_t IsConfigured() const;
    int32_t IsMiles() const { return iMiles; }
    int32_t GetLoggingMode() const { return iLoggingMode; }
    int32_t IsReportingEnabled() const { return iReportingEnabled; }
    void GetLicensePlate(Tdes& aOut) const { aOut.Copy(iPlate); }
    int32_t GetTripCount() const;
    int32_t OdometerMetres() const { return iOdometer; }

    void SetPendingLicensePlate(const Tdes& aPlate) { iPendingPlate.Copy(aPlate); }
    const Tdes& GetPendingLicensePlate() const { return iPendingPlate; }
    void SetPendingMiles(int32_t aMiles) { iPendingMiles = aMiles ? 1 : 0; }
    int32_t GetPendingMiles() const { return iPendingMiles; }
    void SetPendingLoggingMode(int32_t aMode) { iPendingMode = aMode ? 1 : 0; }
    int32_t GetPendingLoggingMode() const { return iPendingMode; }
    void ApplySetup();
    void TurnOff(int32_t aRemove);

    // The docking reaction's screens: the trip-type question (272) opened
    // with result 390990, the resume question's code 390994.
    static constexpr int32_t KTripTypeGadget = 272;
    static constexpr int32_t KTripTypeCode = 390990;
    static constexpr int32_t KResumeCode = 390994;
    static constexpr int32_t KTripMenuItem = 250;  // the trip reporting entry of the short list
    // 1 after the docking reaction ran for the current docking.
    int32_t DockLatch() const { return iDockLatch; }

    // The distance in user units that a mileage correction adds.
    int32_t iPendingAddedDistance = 0;

    // The conversions (metres and user units).
    static int32_t ToUnits(int32_t aMetres, int32_t aMiles);
    static int32_t LogUnits(int32_t aMetres, int32_t aMiles);
    // Writes the header when "triplog.csv" is missing.
    void WriteHeaderIfMissing();
    // The address column of a location (quoted, "(?)" when not confirmed).
    void AddressText(TLocation& aLocation, int32_t aConfirmed, std::string& aOut);

private:
    void AccumulatePosition(const TPoint& aPosition);
    void ReactToDock();
    void WriteLogLine();
    void Flash(int32_t aText);
    void SaveSettingsWithin(int32_t aMinutes);
    int32_t SnapToRoad(TLocation& aOut, const TPoint& aPoint);
    int32_t HasFeature() const;

    CGameEnvironment* iEnvironment;
    TTripLogEntry iTrip;
    TPoint iAnchor;
    TPoint iLastPosition;
    Tbuf<20> iPendingPlate;
    int32_t iPendingMiles = 0;
    int32_t iPendingMode = 0;
    Tbuf<20> iPlate;
    int32_t iOdometer = 0;
    int32_t iMiles = 0;
    int32_t iLoggingMode = 0;
    int32_t iConfigured = 0;
    int32_t iDockLatch = 0;
    int32_t iReportingEnabled = 1;
    int32_t iStartPending = 0;
    // The trip-type question's record at docking, in the layout of the menu
    // screens' record (its first word the variant); the screen writes the
    // rest.
    int32_t iTripTypeParams[16] = {};
};
