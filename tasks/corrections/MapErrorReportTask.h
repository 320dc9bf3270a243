// The map error reporting task (gadget 223): errors of the map the device
// cannot correct itself (a street that does not exist, a wrong name, speed,
// house numbers or street type, a missing street, a wrong postal code or
// city, a roundabout drawn as a crossing, any other error). It leads
// through the category's choice of error kinds, the location and the
// corrected values, shows a summary page the user confirms, asks for the
// vehicle and whether the change lasts where that matters, and writes each
// kind chosen as its own report into the open map's correction store
// (stored apart from the user's corrections, to be sent).
//
// The opener's record is the main menu's TParamsMapErrorReport: the
// category (iReportKind), the location given, and, read back, whether a
// report was stored (iSent). Its words hold the report's parts: iFlags the
// part flags, iState the traffic rule, street type, point-of-interest
// category, report type and title, iMoreState the new position, speed,
// toll, lanes, vehicle flags and the street-type preselection.
#pragma once
#include <cstdint>
#include <string>

#include "screens/destination/poi/PoiRecords.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "screens/mappoint/CorrectionTaskRecords.h"
#include "screens/preferences/LanguageChooser.h"
#include "screens/preferences/TripReportingScreens.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

class CTask_MapErrorReporting : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 223;
    // Part flags of the report.
    enum : int32_t {
        KPartType = 0x1, KPartLocation = 0x2, KPartComment = 0x4, KPartSecond = 0x8, KPartPosition = 0x10,
        KPartCategory = 0x20, KPartStreetType = 0x40, KPartRule = 0x80, KPartName = 0x100, KPartPoiName = 0x200,
        KPartLanguage = 0x400, KPartSpeed = 0x800, KPartHouses = 0x1000, KPartPostcode = 0x2000, KPartPhone = 0x4000,
        KPartLanes = 0x8000, KPartToll = 0x10000, KPartExtra = 0x20000
    };
    explicit CTask_MapErrorReporting(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMapErrorReport); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // The summary page of the report (at most 4096 characters).
    std::string SummaryPage();
    // How many reports this run wrote.
    int32_t ReportsWritten() const { return iWritten; }

private:
    enum TExpect : int32_t { EExpectNone, EExpectLocation, EExpectText, EExpectSingle, EExpectMulti, EExpectQuery,
                             EExpectSummary, EExpectVehicle, EExpectLanguage, EExpectCategory };
    // The record's fields by their meaning.
    int32_t& Type() { return iReport->iState[3]; }
    int32_t& Title() { return iReport->iState[4]; }
    int32_t& Rule() { return iReport->iState[0]; }
    int32_t& StreetType() { return iReport->iState[1]; }
    int32_t& Speed() { return iReport->iMoreState[2]; }
    int32_t& Toll() { return iReport->iMoreState[3]; }
    int32_t& Lanes() { return iReport->iMoreState[4]; }
    int32_t& VehicleFlags() { return iReport->iMoreState[6]; }
    int32_t& Preselection() { return iReport->iMoreState[7]; }

    void ResetKind();
    void SetKind(int32_t aStep);
    void NextKind(int32_t aNoneLeft);
    int32_t KindsLeft() const;
    void Expect(TExpect aExpect, int32_t aPart, int32_t aSuccess, int32_t aCancel);
    void AskLocation(const char* aTitle, int32_t aPart, int32_t aSuccess, int32_t aCancel);
    void AskBrowser(const char* aTitle, int32_t aMode, int32_t aPart, int32_t aSuccess, int32_t aCancel);
    void AskText(const char* aTitle, int32_t aPart, const Tdes& aInitial, int32_t aMaxLength, int32_t aCompareEmpty,
                 int32_t aSuccess, int32_t aCancel);
    void AskNumber(const char* aTitle, int32_t aPart, int32_t aMinimum, int32_t aMaximum, int32_t aInitial,
                   int32_t aMaxLength, int32_t aCompareEmpty, int32_t aSuccess, int32_t aCancel);
    void AskSingle(const char* aTitle, const int32_t* aTexts, const int32_t* aValues, int32_t aCount,
                   int32_t aPreselect, int32_t aPart, int32_t aSuccess, int32_t aCancel);
    void AskMulti(const char* aTitle, const int32_t* aTexts, const int32_t* aSteps, int32_t aCount);
    void TakeResult();
    void Nothing();
    void ExistingStreetList();
    void CommonEnd(int32_t aCode);
    int32_t Write();
    void LocationText(const TLocation& aLocation, int32_t aMain, std::string& aOut);
    int32_t LineSpeedInUserUnits();
    // The name of a point-of-interest category: 1, or 0 when there is none.
    int32_t CategoryName(int32_t aId, Tdes& aOut);
    int32_t MetricUnits();
    int32_t Text(const char* aName) const;
    std::string Utf8(int32_t aText);

    TParamsMapErrorReport* iReport = nullptr;
    int32_t iStep = -1;
    int32_t iCodes[18] = {};
    int32_t iTypes[18] = {};
    int32_t iNoVehicleKind = 0;
    TExpect iExpect = EExpectNone;
    int32_t iPart = 0;
    int32_t iSuccess = -1, iCancel = -1;
    int32_t iCompareEmpty = 0;
    int32_t iNumeric = 0;
    int32_t iWritten = 0;
    int32_t iVehicleClass = 0;
    TParamsVehicleSelector iVehicleRecord;
    TLocation iRemembered;
    Tbuf<512> iInitial;
    TParamsChoiceGadget iChoice;
    TParamsLocationSelector iSelector;
    TParamsMapBrowseGadget iBrowse;
    TParamsGenericInputGadget iInput;
    TParamsQueryGadget iQuery;
    TParamsLanguageChooser iLanguage{};
    destpoi::TParamsBrowsePoi iCategories;
    TParamsHtmlBrowserGadget iHtml;
    std::string iTitleLine;
    std::string iPage;
    Tbuf<1100> iMessage;
    Tbuf<256> iHeading;
};

void AddMapErrorReportTaskClass();
