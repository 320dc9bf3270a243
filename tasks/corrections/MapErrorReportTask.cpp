/*
 * Walks the user through a map error report and writes it to the map's correction store. Step acts
 * on a numeric step code: it opens a child screen and returns, or goes straight on to another
 * step. Expect notes beforehand which answer is awaited, which part of the report it fills and
 * what follows; ChildResult passes the answer to TakeResult, which puts it in iReport and steps
 * on. The paths meet in CommonEnd for the comment, summary, vehicle and write. Kinds ticked
 * together wait in iCodes and run in turn through NextKind, keeping the location but not the other
 * answers.
 */
#include "tasks/corrections/MapErrorReportTask.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/Collation.h"
#include "poi/PoiCategories.h"
#include "poi/corrections/MapCorrections.h"
#include "poi/corrections/MapPatchStore.h"
#include "tasks/corrections/CorrectionRules.h"
#include "ui/factory/GadgetFactory.h"

using namespace corrections;

namespace {

enum : int32_t {
    KGadgetQuery = 24, KGadgetBrowser = 26, KGadgetSelector = 27, KGadgetInput = 35, KGadgetMulti = 224,
    KGadgetSingle = 225, KGadgetLanguages = 3, KGadgetHtml = 178, KGadgetVehicles = 271
};
// The steps of the common end.
enum : int32_t {
    // KStepVehicleChosen has no case in CommonEnd. It serves only as the code under which the
    // vehicle screen reports back, so a Step to it would fall into the default and do nothing.
    KStepSummary = 13008000, KStepWrite = 13008050, KStepCancel = 13008100, KStepComment = 13008150,
    KStepExtraInfo = 13008200, KStepClose = 13008250, KStepVehicle = 13008300, KStepVehicleChosen = 13008305,
    KStepTypeOfChange = 13008307
};
constexpr int32_t KWordVehicle = 38956;
constexpr int32_t KFeatureFullReports = 123;
constexpr int32_t KFlash = 1500;
constexpr int32_t KMaxPage = 4096;
constexpr int32_t KPoiOrigin = 6;  // the origin of a point of interest's place
constexpr int32_t KGadgetCategories = 31;

// The report types and titles the steps set.
struct TKind {
    int32_t iStep;
    int32_t iType;
    const char* iTitle;
};
// SetKind and the multi-choice result look steps up here. Steps 13040600 and 13040800 are absent
// because their report type, 189 to 192, is not known until the user has said which side the
// entrance or exit is on. A step added to a multi-choice list needs a row here, or its kind runs
// with type 255 and Write refuses it.
constexpr TKind KKinds[] = {
    {13010100, 210, "StrMapErrorCannotEnterLikeThis"}, {13010200, 113, "StrMapErrorStreetDoesNotExist"},
    {13010300, 193, "StrMapErrorIsATollRoad"},         {13010400, 197, "StrMapErrorIsNotATollRoad"},
    {13010500, 122, "StrMapErrorWrongStreetName"},     {13010600, 211, "StrMapErrorWrongMaxSpeed"},
    {13010700, 213, "StrMapErrorWrongHouseNumbers"},   {13010800, 228, "StrMapErrorWrongStreetPlace"},
    {13010900, 230, "StrMapErrorWrongStreetType"},     {13011100, 134, "StrMapErrorNoLeftTurn"},
    {13011200, 135, "StrMapErrorNoRightTurn"},         {13020000, 104, "StrMapErrorMissingStreetOrRoad"},
    {13050100, 217, "StrMapErrorCityIsMissing"},       {13050200, 218, "StrMapErrorWrongCityName"},
    {13050300, 219, "StrMapErrorAlternativeCityName"}, {13050400, 220, "StrMapErrorOtherCityError"},
    {13006100, 227, "StrMapErrorDifferentPostCode"},   {13006200, 221, "StrMapErrorPostalCodeMissing"},
    {13006300, 223, "StrMapErrorOtherPostalCodeError"}, {13007000, 224, "StrMapErrorOtherMapError"},
    {13009100, 225, "StrRbMenuCrossingToRoundabout3"}, {13009200, 226, "StrMapErrorCrossingIsRoundabout"},
    {13030100, 216, "StrMapErrorPOIDoesNotExist"},     {13030200, 201, "StrMapErrorWrongPOIName"},
    {13030300, 215, "StrMapErrorWrongPOIPhone"},       {13030400, 204, "StrMapErrorWrongPOILocation"},
    {13030500, 202, "StrMapErrorWrongPOICategory"},    {13030600, 229, "StrMapErrorOtherPOIError"},
    {13040100, 183, "StrMapErrorEntranceMissing"},     {13040200, 185, "StrMapErrorEntranceDoesNotExist"},
    {13040300, 184, "StrMapErrorExitMissing"},         {13040400, 186, "StrMapErrorExitDoesNotExist"},
    {13040500, 187, "StrMapErrorWrongEntranceName"},   {13040700, 188, "StrMapErrorWrongExitName"},
};
const TKind* KindOfStep(int32_t aStep) {
    for (const TKind& kind : KKinds)
        if (kind.iStep == aStep) return &kind;
    // Null is a normal result, not an error: SetKind then leaves the kind reset, and the
    // multi-choice result records type 255 for the step.
    return nullptr;
}

// Report types that ask for the vehicle and whether the change lasts.
bool NeedsVehicle(int32_t aType) {
    // The answer decides two things: whether KStepVehicle may ask for the vehicle, and whether
    // ticking this kind in a list sets iNoVehicleKind, which turns that question off. For example
    // 211 gives true and 113 gives false.
    return aType == 134 || aType == 135 || (aType >= 183 && aType <= 186) || (aType >= 189 && aType <= 193) ||
           aType == 197 || aType == 210 || aType == 211 || aType == 224 || (aType >= 232 && aType <= 237);
}

// The street type's item for a road class.
int32_t StreetTypeOfClass(int32_t aClass) {
    // The results are the same values the street type lists offer (0, 2, 6, 8), so step 13010900
    // can find its preselected row by value. Class 3 gives 2 and class 6 gives 6; a class outside
    // 0 to 7 gives 8, the "other" row.
    if (aClass == 0) return 0;
    if (aClass >= 1 && aClass <= 4) return 2;
    if (aClass >= 5 && aClass <= 7) return 6;
    return 8;
}

// The conversion changes the buffer it is called on, so it runs on a local copy and the caller's
// text stays as it was. The byte length is read after the conversion, since one character may take
// several bytes in UTF-8.
void AppendUtf8(std::string& aOut, const Tdes& aText) {
    Tbuf<1100> copy(aText);
    copy.ConvertToUtf8();
    aOut.append(reinterpret_cast<const char*>(copy.Ptr()), size_t(copy.ByteLength()));
}

}  // namespace

int32_t CTask_MapErrorReporting::Text(const char* aName) const { return StringNumberOfName(aName); }
std::string CTask_MapErrorReporting::Utf8(int32_t aText) {
    // GetText may give null, and building a std::string from a null pointer is undefined, so a
    // missing text becomes an empty string here.
    const char* text = GetText(aText);
    return text ? text : "";
}
int32_t CTask_MapErrorReporting::MetricUnits() {
    CGameSettings* settings = GetSettings();
    // Without settings the answer is metric, so the speed prefilled in the entry and the unit
    // shown on the summary page still agree.
    return settings ? (settings->GetMetricUnits() ? 1 : 0) : 1;
}

// ---- the kinds ----------------------------------------------------------------------------------------------

void CTask_MapErrorReporting::ResetKind() {
    TParamsMapErrorReport& r = *iReport;
    // 255 stands for "no kind chosen": Write refuses it, and the location result uses it to tell
    // whether a kind is already under way.
    Type() = 255;
    Title() = -1;
    for (Tdes* text : {static_cast<Tdes*>(&r.iText0), static_cast<Tdes*>(&r.iText1), static_cast<Tdes*>(&r.iText2),
                       static_cast<Tdes*>(&r.iText3), static_cast<Tdes*>(&r.iText4), static_cast<Tdes*>(&r.iText5),
                       static_cast<Tdes*>(&r.iText6), static_cast<Tdes*>(&r.iText7), static_cast<Tdes*>(&r.iText8),
                       static_cast<Tdes*>(&r.iText9)})
        text->SetLength(0);
    r.iState[2] = 0;
    Speed() = 0;
    r.iMoreState[0] = r.iMoreState[1] = 0;
    r.iSecondLocation.Reset();
    // The defaults count as answers if the user is never asked. Rule 1 is the two-way row of the
    // direction list and street type 8 is the "other" row, so neither default claims a blocked
    // street or a highway.
    Rule() = 1;
    StreetType() = 8;
    Lanes() = 0;
    Toll() = 0;
    VehicleFlags() = 0;
    Preselection() = -1;
    // The location flag alone survives, and iLocation itself is not touched. Several kinds ticked
    // for one street therefore share the place chosen once, while the parts of the previous kind
    // cannot leak into the next report.
    r.iFlags &= KPartLocation;
}

void CTask_MapErrorReporting::SetKind(int32_t aStep) {
    // The reset comes first because it sets the type back to 255 and drops KPartType. Any text of
    // the report that a step still needs must be copied before this call.
    ResetKind();
    const TKind* kind = KindOfStep(aStep);
    if (!kind) return;
    iReport->iFlags |= KPartType;
    Type() = kind->iType;
    Title() = Text(kind->iTitle);
}

int32_t CTask_MapErrorReporting::KindsLeft() const {
    int32_t n = 0;
    for (int32_t code : iCodes) n += code != -1 ? 1 : 0;
    return n;
}

// Takes the first waiting step out of iCodes and runs it, or takes aNoneLeft when nothing waits.
// With 13010200 and 13010700 ticked, the first call runs 13010200 and leaves one waiting, the
// second runs 13010700, and the third goes to aNoneLeft.
void CTask_MapErrorReporting::NextKind(int32_t aNoneLeft) {
    ResetKind();
    for (int32_t& code : iCodes) {
        if (code == -1) continue;
        const int32_t step = code;
        // The slot is emptied before the step runs, because Step may get as far as KStepCancel
        // within this same call, and KindsLeft must not count the kind that is running.
        code = -1;
        Step(step);
        return;
    }
    Step(aNoneLeft);
}

// ---- the screens ----------------------------------------------------------------------------------------------

void CTask_MapErrorReporting::Expect(TExpect aExpect, int32_t aPart, int32_t aSuccess, int32_t aCancel) {
    iExpect = aExpect;
    iPart = aPart;
    iSuccess = aSuccess;
    iCancel = aCancel;
}

void CTask_MapErrorReporting::AskLocation(const char* aTitle, int32_t aPart, int32_t aSuccess, int32_t aCancel) {
    Expect(EExpectLocation, aPart, aSuccess, aCancel);
    // The reset also clears the mark AskBrowser leaves in iCancelled, by which TakeResult tells a
    // browser result from a selector result. A location already in the report is handed over as
    // the starting choice.
    iSelector.Reset();
    iSelector.iTitleTextId = Text(aTitle);
    iSelector.iNeedMapLocation = 1;
    if (iReport->iLocation.iKind != ELocationEmpty) iSelector.iLocation = iReport->iLocation;
    OpenStep(KGadgetSelector, &iSelector, iStep);
}

void CTask_MapErrorReporting::AskBrowser(const char* aTitle, int32_t aMode, int32_t aPart, int32_t aSuccess,
                                         int32_t aCancel) {
    Expect(EExpectLocation, aPart, aSuccess, aCancel);
    iBrowse.Reset();
    iBrowse.iTitleTextId = Text(aTitle);
    iBrowse.iMode = aMode;
    iBrowse.iReturnLocation = 1;
    iBrowse.iLocation = iReport->iLocation;
    iBrowse.iCentre = iReport->iLocation.iPoint;
    // Not a cancellation. Together with iReturnLocation this marks the open screen as the map
    // browser, since both screens are awaited as EExpectLocation; TakeResult tests the pair to
    // know which record holds the answer.
    iSelector.iCancelled = 1;
    OpenStep(KGadgetBrowser, &iBrowse, iStep);
}

void CTask_MapErrorReporting::AskText(const char* aTitle, int32_t aPart, const Tdes& aInitial, int32_t aMaxLength,
                                      int32_t aCompareEmpty, int32_t aSuccess, int32_t aCancel) {
    Expect(EExpectText, aPart, aSuccess, aCancel);
    iNumeric = 0;
    iCompareEmpty = aCompareEmpty;
    // Kept so that TakeResult can tell an unchanged text from a correction. With aCompareEmpty set
    // the copy is ignored and just an empty entry counts as nothing to report; the comments use
    // that, so a comment typed earlier may be confirmed as it stands.
    iInitial.Copy(aInitial);
    iInput.Reset(1);
    iInput.iTitle.Copy(Tptr(GetText(Text(aTitle))));
    iInput.SetInput(0, aInitial);
    iInput.iMaxLength = aMaxLength;
    iInput.iBrowserFlags = 0x1100 | (aInitial.Length() == 0 ? 0x4000 : 0);
    iInput.iCancelled = 0;
    OpenStep(KGadgetInput, &iInput, iStep);
}

void CTask_MapErrorReporting::AskNumber(const char* aTitle, int32_t aPart, int32_t aMinimum, int32_t aMaximum,
                                        int32_t aInitial, int32_t aMaxLength, int32_t aCompareEmpty, int32_t aSuccess,
                                        int32_t aCancel) {
    Expect(EExpectText, aPart, aSuccess, aCancel);
    iNumeric = 1;
    iCompareEmpty = aCompareEmpty;
    iInput.Reset(1);
    iInput.iTitle.Copy(Tptr(GetText(Text(aTitle))));
    iInput.SetNumberInput(aMinimum, aMaximum, aInitial);
    // A starting value of 0 or less means the value is unknown, so the field opens blank. The copy
    // into iInitial has to follow this line, because TakeResult compares texts: confirming the
    // blank field, or the prefilled number as it was, then counts as no change unless
    // aCompareEmpty is set.
    if (aInitial <= 0) iInput.iText.SetLength(0);
    iInitial.Copy(iInput.iText);
    iInput.iMaxLength = aMaxLength;
    iInput.iCancelled = 0;
    OpenStep(KGadgetInput, &iInput, iStep);
}

void CTask_MapErrorReporting::AskSingle(const char* aTitle, const int32_t* aTexts, const int32_t* aValues,
                                        int32_t aCount, int32_t aPreselect, int32_t aPart, int32_t aSuccess,
                                        int32_t aCancel) {
    // With aPart 0 the value of the chosen row is itself the next step, which is why such callers
    // pass -1 for aSuccess: it is never taken. With another part the value is stored and aSuccess
    // follows. An aPreselect of -1 matches no row, so none starts selected.
    Expect(EExpectSingle, aPart, aSuccess, aCancel);
    iChoice.Reset();
    iChoice.iMessageText = Text(aTitle);
    for (int32_t i = 0; i < aCount; ++i) {
        AddChoiceItem(iChoice, aTexts[i], aValues[i]);
        iChoice.iEntries[i].iSelected = i == aPreselect ? 1 : 0;
    }
    OpenStep(KGadgetSingle, &iChoice, iStep);
}

void CTask_MapErrorReporting::AskMulti(const char* aTitle, const int32_t* aTexts, const int32_t* aSteps,
                                       int32_t aCount) {
    // The row values are step codes. TakeResult copies the ticked ones to iCodes and runs them in
    // list order, so the order of the arrays is also the order in which the user is led through
    // the kinds.
    Expect(EExpectMulti, 0, KStepClose, KStepCancel);
    iChoice.Reset();
    iChoice.iMessageText = Text(aTitle);
    for (int32_t i = 0; i < aCount; ++i) AddChoiceItem(iChoice, aTexts[i], aSteps[i]);
    OpenStep(KGadgetMulti, &iChoice, iStep);
}

void CTask_MapErrorReporting::Nothing() {
    // The kind is dropped; what the user sees is why.
    Step(KStepCancel);
    FlashTextById(Text("StrMapErrorNothingToReport"), KFlash);
}

// ---- start and steps ------------------------------------------------------------------------------------------

void CTask_MapErrorReporting::Start(void* aParameters) {
    BeginRun(aParameters);
    iReport = static_cast<TParamsMapErrorReport*>(aParameters);
    // State left from an earlier run would otherwise show: waiting codes would be run by NextKind,
    // iNoVehicleKind would suppress the vehicle question, and iWritten would make a cancelled run
    // count as sent.
    std::fill(std::begin(iCodes), std::end(iCodes), -1);
    std::fill(std::begin(iTypes), std::end(iTypes), 255);
    iNoVehicleKind = 0;
    iStep = -1;
    iWritten = 0;
    iRemembered.Reset();
    if (!iReport) {
        Close();
        return;
    }
    iReport->iSent = 0;
    ResetKind();
    // This follows ResetKind because the reset leaves the location flag as it finds it; here the
    // flag is set whenever the opener gave a place.
    if (iReport->iLocation.iKind != ELocationEmpty) iReport->iFlags |= KPartLocation;
    switch (iReport->iReportKind) {
        case 0: Step(13010000); break;
        case 1: Step(13020000); break;
        case 2: Step(13030000); break;
        case 3: Step(13040000); break;
        case 4: Step(13040010); break;
        case 5: Step(13040020); break;
        case 6: Step(13006000); break;
        case 7: Step(13050000); break;
        case 8: Step(13007000); break;
        case 9: Step(13009000); break;
        case 10:
        // These two kinds ask for no location and go straight to the common end, so the opener has
        // to supply one. With an empty location Write returns 0 and the user gets the "incomplete
        // report" message.
        case 11:
            SetKind(iReport->iReportKind == 10 ? 13009200 : 13009100);
            if (iReport->iReportKind == 10) Title() = Text("StrMapErrorCrossingIsRoundabout");
            Step(KStepExtraInfo);
            break;
        default: Close(); break;
    }
}

void CTask_MapErrorReporting::ExistingStreetList() {
    const bool full = IsFeatureEnabled(KFeatureFullReports);
    // Ten slots are enough for the longest list: three rows are fixed, four more need the full
    // reports feature, the toll row comes in one of two forms, and the street place row ends it,
    // nine at most. Enlarge both arrays when adding rows.
    int32_t texts[10], steps[10], n = 0;
    auto add = [&](const char* aText, int32_t aStep) {
        texts[n] = Text(aText);
        steps[n++] = aStep;
    };
    add("StrMapErrorStreetDoesNotExist", 13010200);
    if (full) add("StrMapErrorWrongStreetName", 13010500);
    add("StrMapErrorWrongHouseNumbers", 13010700);
    if (full) {
        add("StrMapErrorWrongMaxSpeed", 13010600);
        add("StrMapErrorNoLeftTurnCaption", 13011100);
        add("StrMapErrorNoRightTurnCaption", 13011200);
    }
    add("StrMapErrorWrongStreetType", 13010900);
    TLineRec line = iReport->iLocation.iLine;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // The list offers just the toll claim that contradicts the map: "is not a toll road" when the
    // line carries the flag, "is a toll road" otherwise. Without a map or a line under the
    // location the second one is offered.
    const bool toll = map && iReport->iLocation.IsOnLine() && (map->GetLineFlags(line) & 0x4);
    if (toll) add("StrMapErrorIsNotATollRoad", 13010400);
    else add("StrMapErrorIsATollRoad", 13010300);
    add("StrMapErrorWrongStreetPlace", 13010800);
    AskMulti("StrMapErrorChooseErrorTypes", texts, steps, n);
}

int32_t CTask_MapErrorReporting::LineSpeedInUserUnits() {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map || !iReport->iLocation.IsOnLine()) return 0;
    TLineRec line = iReport->iLocation.iLine;
    const int32_t kmh = map->GetLineProfileSpeed(line);
    const int32_t user = KilometresToUserUnits(kmh, MetricUnits() ? 0 : 1);
    // Rounds down to a multiple of five, so a converted 31 is offered as 30 and 50 stays 50.
    // Anything below 5 becomes 0, which AskNumber shows as an empty field, the same as for a
    // location that is not on a line.
    return user / 5 * 5;
}

void CTask_MapErrorReporting::Step(int32_t aCode) {
    // Set before anything opens, because the Ask helpers pass iStep to OpenStep and ChildResult
    // accepts just that code. Step also calls itself, and the inner call changes iStep, so a case
    // must return right after such a call.
    iStep = aCode;
    TParamsMapErrorReport& r = *iReport;
    const Tbuf<4> empty;
    switch (aCode) {
        // ---- an existing street
        case 13010000: AskLocation("StrMapErrorSelectExistingStreet", KPartLocation, 13010010, KStepCancel); return;
        case 13010010:
            // The location is mandatory for the list that follows. An empty one leads back to the
            // selector, from which the user can still leave through the cancel step.
            if (r.iLocation.iKind == ELocationEmpty) {
                Step(13010000);
                return;
            }
            ExistingStreetList();
            return;
        case 13010200:
        case 13010300:
        case 13010400:
        case 13010800:
            SetKind(aCode);
            Step(KStepExtraInfo);
            return;
        case 13010500: {
            SetKind(aCode);
            // The place's street name is offered for editing, or its title when it has no name.
            // Confirming it unchanged counts as nothing to report.
            Tbuf<256> name(r.iLocation.iName.Length() ? r.iLocation.iName : r.iLocation.iTitle);
            AskText("StrMapErrorEnterCorrectStreetName", KPartName, name, 255, 0, KStepExtraInfo, KStepCancel);
            return;
        }
        case 13010600:
            SetKind(aCode);
            AskNumber("StrMapErrorEnterCorrectSpeed", KPartSpeed, 1, 300, LineSpeedInUserUnits(), 3, 0,
                      KStepExtraInfo, KStepCancel);
            return;
        case 13010700: {
            SetKind(aCode);
            // The "?-?" is a pattern for the user to overwrite, and as the initial text it is also
            // what the answer is compared with, so confirming it untouched reports nothing. Going
            // back leads to the list of error types and not to the cancel step.
            AskText("StrMapErrorSpecifyMissingHouseNumbers", KPartHouses, Tbuf<32>("?-?"), 31, 0, KStepExtraInfo,
                    13010010);
            return;
        }
        case 13010900: {
            SetKind(aCode);
            static const int32_t values[] = {0, 2, 6, 8};
            const int32_t texts[] = {Text("StrStreetTypeHighway"), Text("StrStreetTypeMajorRoad"),
                                     Text("StrStreetTypeMinorRoad"), Text("StrStreetTypeOther")};
            // The low four bits of iClass hold the road class. Class 6 gives type 6, which is at
            // index 2 of the values; every result of StreetTypeOfClass is in the array, so the
            // search cannot run off its end. The index is kept in Preselection for the check in
            // TakeResult that the type was changed.
            const int32_t type = StreetTypeOfClass(r.iLocation.iLine.iClass & 15);
            const int32_t index = int32_t(std::find(values, values + 4, type) - values);
            Preselection() = index;
            AskSingle("StrMapErrorChooseStreetType", texts, values, 4, index, KPartStreetType, 13011300, KStepCancel);
            return;
        }
        case 13011300:
        case 13020700:
            // Lanes are asked for highways and major roads alone; the other types pass straight
            // on. The two codes differ just in what follows: 13011300 ends the report on an
            // existing street, 13020700 goes on to the toll question of a missing one. Only an
            // empty entry counts as nothing here, so the prefilled 1 is a valid answer.
            if (StreetType() == 0 || StreetType() == 2) {
                AskNumber("StrMapErrorNumberOfLanes", KPartLanes, 1, 9, 1, 1, 1,
                          aCode == 13011300 ? KStepExtraInfo : 13020600, KStepCancel);
                return;
            }
            Step(aCode == 13011300 ? KStepExtraInfo : 13020600);
            return;
        case 13011100:
        case 13011200:
            SetKind(aCode);
            AskBrowser(aCode == 13011100 ? "StrMapErrorSelectStreetYouCannotTurnLeftAB"
                                         : "StrMapErrorSelectStreetYouCannotTurnRightAB",
                       EMapBrowseShowLocation, KPartSecond, KStepExtraInfo, KStepCancel);
            return;
        // ---- a missing street
        case 13020000:
            // The kind is set before the first location is asked. TakeResult resets the report
            // when a location arrives with the type still 255, so type 104 has to be in place for
            // it to survive both ends of the street.
            SetKind(aCode);
            Step(13020100);
            return;
        case 13020100: AskLocation("StrMapErrorSelectMissingStreetStart", KPartLocation, 13020200, KStepCancel); return;
        case 13020200:
            AskBrowser("StrMapErrorSelectMissingStreetEndB", EMapBrowseShowLocation, KPartSecond, 13020300, 13020100);
            return;
        case 13020300:
            r.iFlags |= KPartType;
            AskText("StrMapErrorEnterCorrectStreetName", KPartName, empty, 255, 0, 13020400, 13020200);
            return;
        case 13020400: {
            static const int32_t values[] = {0, 2, 6, 8};
            const int32_t texts[] = {Text("StrStreetTypeHighway"), Text("StrStreetTypeMajorRoad"),
                                     Text("StrStreetTypeMinorRoad"), Text("StrStreetTypeOther")};
            AskSingle("StrMapErrorChooseStreetType", texts, values, 4, 3, KPartStreetType, 13020700, KStepCancel);
            return;
        }
        case 13020600:
            // Both next steps are the same because yes and no are equally valid; TakeResult stores
            // the answer in Toll before it goes on.
            Expect(EExpectQuery, KPartToll, 13020500, 13020500);
            iQuery.Set(0, Text("StrMapErrorIsATollRoad"), -1, nullptr, nullptr);
            iQuery.iAnswerIndex = 1;
            OpenStep(KGadgetQuery, &iQuery, iStep);
            return;
        case 13020500: {
            static const int32_t values[] = {1, 2, 0};
            const int32_t texts[] = {Text("StrStreetDirTwoWayStreet"), Text("StrStreetDirOneWayStreet"),
                                     Text("StrStreetDirBlockedStreet")};
            AskSingle("StrMapErrorChooseTrafficDir", texts, values, 3, 0, KPartRule, KStepExtraInfo, KStepCancel);
            return;
        }
        // ---- points of interest
        case 13030000:
            // A point of interest handed over by the opener skips the selector. The remembered
            // place is cleared so that a later location answer is not compared with one from
            // another choice.
            if (r.iLocation.iOrigin == KPoiOrigin && r.iLocationGiven) {
                iRemembered.Reset();
                Step(13030010);
                return;
            }
            AskLocation("StrMapErrorSelectPOIToReport", KPartLocation, 13030010, KStepClose);
            return;
        case 13030010: {
            if (r.iLocation.iOrigin != KPoiOrigin) {
                Close();
                return;
            }
            // Without the full reports feature there is no list: the free description at 13030600
            // is the one kind offered, and it goes on to the summary without the extra information
            // question.
            if (!IsFeatureEnabled(KFeatureFullReports)) {
                Step(13030600);
                return;
            }
            static const int32_t steps[] = {13030100, 13030200, 13030300, 13030400, 13030500, 13030600};
            const int32_t texts[] = {Text("StrMapErrorPOIDoesNotExist"), Text("StrMapErrorWrongPOIName"),
                                     Text("StrMapErrorWrongPOIPhone"),   Text("StrMapErrorWrongPOILocation"),
                                     Text("StrMapErrorWrongPOICategory"), Text("StrMapErrorOther")};
            AskMulti("StrMapErrorChooseErrorTypes", texts, steps, 6);
            return;
        }
        case 13030100:
            SetKind(aCode);
            Step(KStepExtraInfo);
            return;
        case 13030200:
            SetKind(aCode);
            AskText("StrMapErrorEnterCorrectPOIName", KPartPoiName, r.iLocation.iTitle, 255, 0, KStepExtraInfo,
                    KStepCancel);
            return;
        case 13030300: {
            const Tbuf<32> phone(r.iText1);
            SetKind(aCode);
            r.iText1.Copy(phone);
            AskText("StrMapErrorEnterCorrectPOIPhone", KPartPhone, phone, 18, 0, KStepExtraInfo, KStepCancel);
            return;
        }
        case 13030400:
            SetKind(aCode);
            // TakeResult compares the picked point with this copy, so putting the marker back on
            // the same spot counts as no correction. The original place stays in r.iLocation, and
            // the corrected point is stored apart from it in iMoreState.
            iRemembered = r.iLocation;
            AskBrowser("StrMapErrorSelectCorrectPOILocation", EMapBrowseCamera, KPartPosition, KStepExtraInfo,
                       KStepCancel);
            return;
        case 13030500:
            SetKind(aCode);
            Expect(EExpectCategory, KPartCategory, KStepExtraInfo, KStepCancel);
            iCategories.Reset();
            iCategories.iTitle = Text("StrMapErrorChooseCorrectPOICategory");
            iCategories.iPreselectedCategory = r.iLocation.iPacked;
            OpenStep(KGadgetCategories, &iCategories, iStep);
            return;
        case 13030600:
            SetKind(aCode);
            if (!IsFeatureEnabled(KFeatureFullReports)) Title() = Text("StrMapErrorPOIError");
            AskText(IsFeatureEnabled(KFeatureFullReports) ? "StrMapErrorDescribeError" : "StrMapErrorDescribePoiError",
                    KPartComment, r.iText0, 401, 1, KStepSummary, 13030000);
            return;
        // ---- motorway entrances and exits
        case 13040000:
            Expect(EExpectQuery, 0, 13040010, 13040020);
            iQuery.Set(0, Text("StrMapErrorAskEntranceOrExit"), Text("StrStreetTypeHighway"), nullptr, nullptr);
            iQuery.iAffirmativeText = Text("StrMapErrorEntrance");
            iQuery.iNegativeText = Text("StrMapErrorExit");
            iQuery.iAnswerIndex = 1;
            OpenStep(KGadgetQuery, &iQuery, iStep);
            return;
        case 13040010:
        case 13040020: {
            // The same four rows serve both sides, and 13040010 and 13040020 choose the set. Part
            // 0 makes the chosen row's value the next step, for example 13040500 for a wrong
            // entrance name or 13040700 for a wrong exit name.
            const bool entrance = aCode == 13040010;
            const int32_t steps[] = {entrance ? 13040100 : 13040300, entrance ? 13040200 : 13040400,
                                     entrance ? 13040500 : 13040700, entrance ? 13040600 : 13040800};
            const int32_t texts[] = {
                Text(entrance ? "StrMapErrorEntranceMissing" : "StrMapErrorExitMissing"),
                Text(entrance ? "StrMapErrorEntranceDoesNotExist" : "StrMapErrorExitDoesNotExist"),
                Text(entrance ? "StrMapErrorWrongEntranceName" : "StrMapErrorWrongExitName"),
                Text(entrance ? "StrMapErrorEntranceOnOppositeSide" : "StrMapErrorExitOnOppositeSide")};
            AskSingle("StrMapErrorChooseErrorTypes", texts, steps, 4, -1, 0, -1, KStepCancel);
            return;
        }
        case 13040100:
        case 13040200:
        case 13040300:
        case 13040400:
        case 13040500:
        case 13040700:
        case 13040600:
        case 13040800: {
            // The codes of the two sides are interleaved, so a plain comparison is not enough:
            // 13040100, 13040200, 13040500 and 13040600 are entrances, while 13040300 and 13040400
            // lie in the same range but are exits, as are 13040700 and 13040800.
            const bool entrance = aCode <= 13040600 && aCode != 13040300 && aCode != 13040400;
            if (aCode != 13040600 && aCode != 13040800) SetKind(aCode);
            else ResetKind();
            const int32_t next = aCode == 13040500   ? 13040510
                                 : aCode == 13040700 ? 13040710
                                 : aCode == 13040600 ? 13040610
                                 : aCode == 13040800 ? 13040810
                                                     : KStepExtraInfo;
            AskLocation(entrance ? "StrMapErrorLocateEntranceOnMap" : "StrMapErrorLocateExitOnMap", KPartLocation,
                        next, KStepCancel);
            return;
        }
        case 13040510:
        case 13040710:
            AskText("StrMapErrorEnterCorrectStreetName", KPartName, r.iLocation.iName, 255, 0, KStepExtraInfo,
                    KStepCancel);
            return;
        case 13040610:
        case 13040810: {
            const bool entrance = aCode == 13040610;
            // The row values are the report types themselves. KPartType makes TakeResult store the
            // chosen value as the type and the row's text as the title, which stands in for the
            // row these steps lack in KKinds.
            const int32_t values[] = {entrance ? 189 : 191, entrance ? 190 : 192};
            const int32_t texts[] = {Text(entrance ? "StrMapErrorLeftEntranceOnRight" : "StrMapErrorLeftExitOnRight"),
                                     Text(entrance ? "StrMapErrorRightEntranceOnLeft" : "StrMapErrorRightExitOnLeft")};
            AskSingle("StrMapErrorChooseErrorTypes", texts, values, 2, -1, KPartType, KStepExtraInfo, KStepCancel);
            return;
        }
        // ---- postal codes
        case 13006000: {
            static const int32_t steps[] = {13006100, 13006200, 13006300};
            const int32_t texts[] = {Text("StrMapErrorDifferentPostCode"), Text("StrMapErrorAddPostCode"),
                                     Text("StrMapErrorOther")};
            AskSingle("StrMapErrorChooseErrorTypes", texts, steps, 3, -1, 0, -1, KStepCancel);
            return;
        }
        case 13006100:
        case 13006200:
        case 13006300:
            SetKind(aCode);
            // The follow-up step is the code plus an offset: 13006100 leads to 13006120 and
            // 13006200 to 13006220 for entering the code, while 13006300 leads to 13006310, the
            // description.
            AskLocation("StrMapErrorChooseLocation", KPartLocation, aCode + (aCode == 13006300 ? 10 : 20), KStepCancel);
            return;
        case 13006120:
        case 13006220: {
            Tbuf<16> country;
            if (iEnvironment) iEnvironment->CurrentCountryCode(country);
            // Countries whose postal codes contain letters get the text entry, the others a number
            // entry of up to eight digits. Either way TakeResult stores the typed text and not a
            // number, because the report carries the code as text.
            if (HasLetterPostcodes(country.PtrZ())) {
                AskText("StrMapErrorEnterCorrectPostCode", KPartPostcode, empty, 32, 0, KStepExtraInfo, KStepCancel);
            } else {
                AskNumber("StrMapErrorEnterCorrectPostCode", KPartPostcode, 1, 99999999, 0, 32, 0, KStepExtraInfo,
                          KStepCancel);
            }
            return;
        }
        case 13006310:
        case 13050410:
        case 13007020:
            // Comment-only kinds go straight to the summary.
            AskText("StrMapErrorDescribeError", KPartComment, r.iText0, 401, 1, KStepSummary,
                    aCode == 13007020 ? 13007000 : aCode - 10);
            return;
        // ---- cities
        case 13050000: {
            static const int32_t steps[] = {13050100, 13050200, 13050300, 13050400};
            const int32_t texts[] = {Text("StrMapErrorCityIsMissing"), Text("StrMapErrorWrongCityName"),
                                     Text("StrMapErrorAlternativeCityName"), Text("StrMapErrorOther")};
            AskSingle("StrMapErrorChooseErrorTypes", texts, steps, 4, -1, 0, -1, KStepCancel);
            return;
        }
        case 13050100:
        case 13050200:
        case 13050300:
        case 13050400:
            SetKind(aCode);
            AskLocation("StrMapErrorLocateCityOnMap", KPartLocation, aCode + 10, KStepCancel);
            return;
        case 13050110:
            AskText("StrMapErrorEnterCorrectCityName", KPartName, empty, 255, 0, KStepExtraInfo, KStepCancel);
            return;
        case 13050210:
            AskText("StrMapErrorEnterCorrectCityName", KPartName, r.iLocation.iCity, 255, 0, KStepExtraInfo,
                    KStepCancel);
            return;
        case 13050310:
            AskText("StrMapErrorEnterAltCityName", KPartName, r.iLocation.iCity, 255, 0, 13050320, KStepCancel);
            return;
        case 13050320:
            Expect(EExpectLanguage, KPartLanguage, KStepExtraInfo, KStepCancel);
            iLanguage.Reset();
            iLanguage.iMode = 2;
            iLanguage.iCaption = Text("StrMapErrorSelectLanguageOfCityName");
            OpenStep(KGadgetLanguages, &iLanguage, iStep);
            return;
        // ---- other errors and roundabouts
        case 13007000:
            SetKind(aCode);
            AskLocation("StrMapErrorChooseLocation", KPartLocation, 13007020, KStepCancel);
            return;
        case 13009000: {
            static const int32_t steps[] = {13009200, 13009100};
            const int32_t texts[] = {Text("StrMapErrorCrossingIsRoundabout"), Text("StrRbMenuCrossingToRoundabout3")};
            AskSingle("StrMapErrorChooseErrorTypes", texts, steps, 2, -1, 0, -1, KStepCancel);
            return;
        }
        case 13009100:
        case 13009200:
            SetKind(aCode);
            AskLocation(aCode == 13009100 ? "StrMapErrorSelectRoundabout" : "StrMapErrorSelectCrossing", KPartLocation,
                        KStepExtraInfo, KStepCancel);
            return;
        default: CommonEnd(aCode); return;
    }
}

// ---- the common end ---------------------------------------------------------------------------------------------

void CTask_MapErrorReporting::CommonEnd(int32_t aCode) {
    TParamsMapErrorReport& r = *iReport;
    switch (aCode) {
        case KStepExtraInfo: {
            Expect(EExpectQuery, 0, KStepComment, KStepSummary);
            iHeading.CopyZ(GetText(Text("StrMapErrorReportSummarySending")));
            iHeading.Append(Tptr(":"));
            iMessage.Copy(Tptr(GetText(Title())));
            iMessage.Append(Tptr("||"));
            iMessage.Append(Tptr(GetText(Text("StrMapErrorQueryExtraInfo"))));
            iQuery.SetWithText(0, -1, -1, iMessage);
            // The query record is given a pointer to the characters and OpenStep returns before
            // the user has answered, so the heading lives in a member. A local buffer would be
            // gone while the question is still open. The same holds for iPage and iTitleLine on
            // the summary page.
            iQuery.iHeadingLiteral = iHeading.PtrZ();
            iQuery.iAnswerIndex = 1;
            OpenStep(KGadgetQuery, &iQuery, iStep);
            return;
        }
        case KStepComment:
            AskText("StrMapErrorDescribeError", KPartComment, r.iText0, 401, 1, KStepSummary, KStepExtraInfo);
            return;
        case KStepSummary:
            // The page confirmed in the HTML browser: Send, Cancel, or Edit
            // (the viewer's back button) to add to the comment.
            iPage = SummaryPage();
            iHtml = TParamsHtmlBrowserGadget();
            iHtml.iText = iPage.data();
            // The length passed includes the terminating zero that std::string keeps after its
            // data.
            iHtml.iTextLength = int32_t(iPage.size()) + 1;
            iHtml.iCharset = 1;
            iHtml.iPlainText = 0;
            iHtml.iDoneTextId = Text("StrSend");
            iHtml.iViewerButtons = 0;
            iHtml.iCancelButton = 1;
            iHtml.iBackButton = 1;
            iHtml.iBackTextId = Text("StrEdit");
            iTitleLine = Utf8(Text("StrMapErrorReportSummarySending"));
            iHtml.iTitleText = iTitleLine.c_str();
            Expect(EExpectSummary, 0, KStepVehicle, KStepCancel);
            OpenStep(KGadgetHtml, &iHtml, iStep);
            return;
        case KStepVehicle: {
            // iNoVehicleKind is set once a kind without a vehicle is ticked, and it then skips the
            // question for its companions too. With 113 and 211 ticked together, 211 is also
            // written with flags 1 and no question, although alone it would ask.
            bool ask = NeedsVehicle(Type()) && !iNoVehicleKind;
            iVehicleClass = 0;
            if (!ask) {
                VehicleFlags() = 1;
                Step(KStepWrite);
                return;
            }
            CGameSettings* settings = GetSettings();
            iVehicleClass = settings ? (*settings)[KWordVehicle] : 0;
            // A vehicle word of 0 means none has been chosen yet, so the selector opens. The
            // choice is saved in the settings, and later reports then skip the screen and go
            // straight to the type of change.
            if (iVehicleClass == 0) {
                Expect(EExpectVehicle, 0, KStepTypeOfChange, KStepTypeOfChange);
                iVehicleRecord = TParamsVehicleSelector();
                iStep = KStepVehicleChosen;
                OpenStep(KGadgetVehicles, &iVehicleRecord, iStep);
                return;
            }
            Step(KStepTypeOfChange);
            return;
        }
        case KStepTypeOfChange:
            // Classes 1 and 2 are asked whether the change lasts, and TakeResult sets their flags
            // from the answer. Other classes are not asked: 3 is written with the truck flag, the
            // rest with 0.
            if (iVehicleClass == 1 || iVehicleClass == 2) {
                Expect(EExpectQuery, 0, KStepWrite, KStepWrite);
                iQuery.Set(0, Text("StrTypeOfChangeQuestion"), Text("StrTypeOfChangeTitle"), nullptr, nullptr);
                iQuery.iAffirmativeText = Text("StrTypeOfChangePermanent");
                iQuery.iNegativeText = Text("StrTypeOfChangeTemporary");
                iQuery.iAnswerIndex = 0;
                OpenStep(KGadgetQuery, &iQuery, iStep);
                return;
            }
            VehicleFlags() = iVehicleClass == 3 ? KFlagTrucks : 0;
            Step(KStepWrite);
            return;
        case KStepWrite: {
            // The report is written before the message opens, since the result decides between
            // thanks and apology. When the message cannot open there will be no child result to
            // continue from, so the next kind is started directly.
            const int32_t ok = Write();
            Expect(EExpectNone, 0, -1, -1);
            iQuery.Set(TParamsQueryGadget::KSingleContinue, Text(ok ? "StrMapErrorThankYouMessage" : "StrMapErrorSorryBadReport"),
                       Text(ok ? "StrMapErrorThankYouTitle" : "StrMapErrorIncompleteReport"), nullptr, nullptr);
            iQuery.iAffirmativeText = Text("StrFinished");
            if (!OpenStep(KGadgetQuery, &iQuery, iStep)) NextKind(KStepClose);
            return;
        }
        case KStepCancel: {
            // Cancelling one kind does not take back earlier ones: when two kinds were ticked and
            // the first was written, iSent stays 1 after the second is cancelled.
            r.iSent = iWritten > 0 ? 1 : 0;
            FlashTextById(Text("StrMapErrorReportCancelled"), KFlash);
            if (KindsLeft() == 0) {
                Close();
                return;
            }
            // The cancelled kind may have been the one that suppressed the vehicle question. Its
            // type is removed once from iTypes, and when no other recorded type is free of the
            // question, iNoVehicleKind is cleared so that the kinds still waiting can ask it.
            if (!NeedsVehicle(Type())) {
                for (int32_t& type : iTypes)
                    if (type == Type()) {
                        type = 255;
                        break;
                    }
                bool other = false;
                for (int32_t type : iTypes) other = other || (type != 255 && !NeedsVehicle(type));
                if (!other) iNoVehicleKind = 0;
            }
            // The -2 is never stepped to: TakeResult handles KStepCancel separately, where yes
            // closes the task and no starts the next waiting kind.
            Expect(EExpectQuery, 0, KStepClose, -2);
            iQuery.Set(0, Text("StrMapErrorAskCancelAllReports"), Text("StrMapErrorReportOtherChange"), nullptr,
                       nullptr);
            iQuery.iAnswerIndex = 1;
            OpenStep(KGadgetQuery, &iQuery, iStep);
            return;
        }
        case KStepClose: Close(); return;
        default: return;
    }
}

int32_t CTask_MapErrorReporting::Write() {
    TParamsMapErrorReport& r = *iReport;
    CMapCorrections* store = iEnvironment ? iEnvironment->MapCorrections() : nullptr;
    // Refused before the store is touched, so an incomplete report leaves nothing half begun. A
    // null environment ends here as well, which is why GetMapData can be called further down
    // without another check.
    if (!store || Type() == 255 || r.iLocation.iKind == ELocationEmpty) return 0;
    const int32_t flags = r.iFlags;
    // The required parts first: an empty or zero one fails the whole write.
    auto missing = [&](int32_t aPart, bool aEmpty) { return (flags & aPart) && aEmpty; };
    // A part is checked just when its flag is set, so a kind fails only over something it asked
    // for. Street type, rule and toll are left out on purpose of this test, because 0 is a valid
    // answer for them: highway, blocked street and no toll.
    if (missing(KPartComment, r.iText0.Length() == 0) || missing(KPartSecond, r.iSecondLocation.iKind == ELocationEmpty) ||
        missing(KPartCategory, r.iState[2] <= 0) || missing(KPartName, r.iText2.Length() == 0) ||
        missing(KPartPoiName, r.iText3.Length() == 0) || missing(KPartLanguage, r.iText5.Length() == 0) ||
        missing(KPartExtra, r.iText6.Length() == 0) || missing(KPartSpeed, Speed() <= 0) ||
        missing(KPartHouses, r.iText4.Length() == 0) || missing(KPartPostcode, r.iText7.Length() == 0) ||
        missing(KPartPhone, r.iText1.Length() == 0) || missing(KPartLanes, Lanes() <= 0))
        return 0;
    // Everything added up to FinishErrorReport belongs to the report begun here, so no early
    // return may be put in between.
    store->BeginErrorReport(Type(), r.iLocation);
    if (flags & KPartComment) store->AddReportText(EFieldComment, r.iText0);
    if (flags & KPartSecond) store->AddReportPosition(EFieldSecondPosition, r.iSecondLocation.iPoint);
    if (flags & KPartPosition) store->AddReportPosition(EFieldPosition, TPoint(r.iMoreState[0], r.iMoreState[1]));
    if (flags & KPartCategory) store->AddReportValue(EFieldCategory, r.iState[2]);
    if (flags & KPartStreetType) store->AddReportValue(EFieldStreetType, StreetType());
    if (flags & KPartRule) store->AddReportValue(EFieldByte, Rule());
    if (flags & KPartName) {
        Tbuf<16> language(r.iText5);
        // A name is stored as two texts, the language code and then the name, so a language is
        // needed even when the user was not asked. The map's preferred language arrives as up to
        // three characters packed into a number: 0x474552 yields G, E, R. A code of 0 or less, or
        // no map, falls back to ENG.
        if (!(flags & KPartLanguage)) {
            CData* map = iEnvironment->GetMapData();
            const int32_t code = map ? map->PreferredMapLanguage(0) : -1;
            language.SetLength(0);
            for (int shift = 16; shift >= 0 && code > 0; shift -= 8)
                if (uint8_t(code >> shift)) language.AppendChar(uint8_t(code >> shift));
            if (language.Length() == 0) language.Copy(Tbuf<16>("ENG"));
        }
        store->AddReportText(EFieldName, language);
        store->AddReportText(EFieldName, r.iText2);
    }
    if (flags & KPartPoiName) store->AddReportText(EFieldPoiName, r.iText3);
    // With a name present the language has already gone in ahead of it, so this separate field is
    // written just for a language without a name.
    if ((flags & KPartLanguage) && !(flags & KPartName)) store->AddReportText(EFieldLanguage, r.iText5);
    if (flags & KPartExtra) store->AddReportText(EFieldExtra, r.iText6);
    if (flags & KPartSpeed) store->AddReportValue(EFieldByte, Speed());
    if (flags & KPartHouses) store->AddReportText(EFieldHouseNumbers, r.iText4);
    if (flags & KPartPostcode) store->AddReportText(EFieldPostalCode, r.iText7);
    if (flags & KPartPhone) store->AddReportText(EFieldPhone, r.iText1);
    if (flags & KPartLanes) store->AddReportValue(EFieldLanes, Lanes());
    if (flags & KPartToll) store->AddReportValue(EFieldToll, Toll());
    // A negative result means the store did not take the report. iSent and iWritten are changed
    // after this check, so a failed write never counts as sent.
    if (store->FinishErrorReport(VehicleFlags()) < 0) return 0;
    r.iSent = 1;
    ++iWritten;
    return 1;
}

// ---- results ----------------------------------------------------------------------------------------------------

void CTask_MapErrorReporting::ChildResult(int32_t aCode) {
    // A result carrying another code belongs to a step the task has already left. Taking it would
    // read the wrong record for what iExpect now awaits.
    if (aCode != iStep) return;
    TakeResult();
}

void CTask_MapErrorReporting::TakeResult() {
    TParamsMapErrorReport& r = *iReport;
    // Copied because the next Step usually calls Expect again and overwrites the members.
    const int32_t success = iSuccess, cancel = iCancel;
    switch (iExpect) {
        case EExpectLocation: {
            // Both conditions are needed: a cancelled selector also sets iCancelled, and
            // iReturnLocation shows that the browser was the screen opened. It is cleared once the
            // result is read, so that a later cancelled selector is not taken for a browser
            // result.
            const bool browser = iSelector.iCancelled && iBrowse.iReturnLocation;
            TLocation place;
            bool picked = false;
            if (browser) {
                picked = iBrowse.HasResult();
                if (picked) place = iBrowse.iResult;
                iBrowse.iReturnLocation = 0;
            } else {
                picked = !iSelector.iCancelled && iSelector.iLocation.iKind != ELocationEmpty;
                if (picked) place = iSelector.iLocation;
            }
            if (!picked) {
                Step(cancel);
                return;
            }
            if (iRemembered.iKind != ELocationEmpty && place.iPoint == iRemembered.iPoint) {
                Nothing();
                return;
            }
            if (iPart == KPartLocation) {
                // Without a kind under way a new place starts the report afresh; with one, a reset
                // would wipe the type and title SetKind has just stored. The reset comes before
                // the assignment of the place and its flag.
                if (Type() == 255) ResetKind();
                r.iLocation = place;
                r.iFlags |= KPartLocation;
            } else if (iPart == KPartSecond) {
                r.iSecondLocation = place;
                r.iFlags |= KPartSecond;
            } else if (iPart == KPartPosition) {
                r.iMoreState[0] = place.iPoint.x;
                r.iMoreState[1] = place.iPoint.y;
                std::string text;
                LocationText(place, 0, text);
                Tptr converted;
                Utf8ToTdes(converted, text.c_str());
                // This description is for the summary page alone; Write sends the coordinates from
                // iMoreState.
                r.iText8.Copy(converted);
                r.iFlags |= KPartPosition;
            }
            Step(success);
            return;
        }
        case EExpectText: {
            if (iInput.iCancelled) {
                Step(cancel);
                return;
            }
            // Two meanings of "nothing entered": for comments and lanes an empty field, for the
            // other entries a text equal to the one offered. A speed prefilled as 50 and confirmed
            // as 50 therefore ends in Nothing, while a lane count left at 1 is accepted.
            const bool same = iCompareEmpty ? iInput.iText.Length() == 0 : CompareCodePoints(iInput.iText, iInitial) == 0;
            if (same) {
                Nothing();
                return;
            }
            switch (iPart) {
                case KPartComment: r.iText0.Copy(iInput.iText); break;
                case KPartName: r.iText2.Copy(iInput.iText); break;
                case KPartHouses: r.iText4.Copy(iInput.iText); break;
                case KPartPostcode: r.iText7.Copy(iInput.iText); break;
                case KPartSpeed: Speed() = iInput.GetNumber(); break;
                case KPartLanes: Lanes() = iInput.GetNumber(); break;
                case KPartPoiName: r.iText3.Copy(iInput.iText); break;
                case KPartPhone: r.iText1.Copy(iInput.iText); break;
                default: break;
            }
            // aPart doubles as the flag, so the part becomes required in Write at the moment its
            // text is stored.
            r.iFlags |= iPart;
            Step(success);
            return;
        }
        case EExpectSingle: {
            int32_t chosen = -1;
            for (int32_t i = 0; i < iChoice.iCount; ++i)
                if (iChoice.iEntries[i].iSelected) chosen = i;
            if (iChoice.iClosedWithSecond || chosen < 0) {
                Step(cancel);
                return;
            }
            const int32_t value = iChoice.iEntries[chosen].iValue;
            if (iPart == 0) {
                Step(value);
                return;
            }
            // Keeping a highway or major road as it is still goes on, because the next step asks
            // for its number of lanes, which may be what the user wants to correct.
            if (iPart == KPartStreetType) {
                // An existing minor or other street kept as it is: nothing to report.
                if (Type() == 230 && (value == 6 || value == 8) && chosen == Preselection()) {
                    Nothing();
                    return;
                }
                StreetType() = value;
            } else if (iPart == KPartRule) {
                Rule() = value;
            } else if (iPart == KPartType) {
                // The side of an entrance or exit: the report type, its text the title.
                Type() = value;
                Title() = iChoice.iEntries[chosen].iText;
            }
            r.iFlags |= iPart;
            Step(success);
            return;
        }
        case EExpectMulti: {
            int32_t n = 0;
            for (int32_t i = 0; i < iChoice.iCount; ++i) {
                if (!iChoice.iEntries[i].iSelected) continue;
                const int32_t step = iChoice.iEntries[i].iValue;
                const TKind* kind = KindOfStep(step);
                // At most 18 ticked rows are recorded, at matching positions in iCodes and iTypes.
                // The count goes on beyond that, but it is then just compared with zero.
                if (n < 18) {
                    iCodes[n] = step;
                    iTypes[n] = kind ? kind->iType : 255;
                    if (kind && !NeedsVehicle(kind->iType)) iNoVehicleKind = 1;
                }
                ++n;
            }
            if (n == 0 || iChoice.iClosedWithSecond) {
                if (iChoice.iClosedWithSecond) {
                    Close();
                    return;
                }
                Nothing();
                return;
            }
            NextKind(KStepClose);
            return;
        }
        case EExpectQuery:
            if (iPart == KPartToll) {
                Toll() = iQuery.iAnswerIndex == 0 ? 1 : 0;
                r.iFlags |= KPartToll;
                Step(success);
                return;
            }
            // Declining extra information removes a comment typed earlier together with its flag.
            // Clearing the text alone would make Write fail, because a flagged comment must not be
            // empty.
            if (iStep == KStepExtraInfo && iQuery.iAnswerIndex != 0) {
                r.iText0.SetLength(0);
                r.iFlags &= ~KPartComment;
            }
            // Yes means a permanent change and any other answer a temporary one, in both cases for
            // cars. The two next steps are both KStepWrite, so this line is where the answer takes
            // effect.
            if (iStep == KStepTypeOfChange) VehicleFlags() = iQuery.iAnswerIndex == 0 ? KFlagCars : KFlagCars | KFlagTemporary;
            if (iStep == KStepCancel) {
                if (iQuery.iAnswerIndex == 0) Close();
                else NextKind(KStepClose);
                return;
            }
            Step(iQuery.iAnswerIndex == 0 ? success : cancel);
            return;
        case EExpectSummary:
            if (iHtml.iCancelled) {
                Step(KStepCancel);
            } else if (iHtml.iWentBack) {
                r.iText0.SetLength(0);
                r.iFlags &= ~KPartComment;
                Step(KStepExtraInfo);
            } else {
                Step(KStepVehicle);
            }
            return;
        case EExpectVehicle: {
            iVehicleClass = iVehicleRecord.iKind;
            // Saved in the settings as well as in iVehicleClass, so KStepVehicle finds it for the
            // remaining kinds and the selector does not open again.
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordVehicle] = iVehicleClass;
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
            Step(KStepTypeOfChange);
            return;
        }
        case EExpectCategory: {
            const int32_t chosen = iCategories.iChosenCategory;
            if (chosen < 0) {
                Step(cancel);
                return;
            }
            if (chosen == r.iLocation.iPacked) {
                Nothing();
                return;
            }
            r.iState[2] = chosen;
            // The name serves the summary page; Write sends the number in iState[2]. An unknown
            // category leaves the name empty and the report still valid.
            CategoryName(chosen, r.iText9);
            r.iFlags |= KPartCategory;
            Step(success);
            return;
        }
        case EExpectLanguage: {
            if (iLanguage.iCancelled || iLanguage.iChosen < 0) {
                Step(KStepCancel);
                return;
            }
            // Values up to 2040 are taken as a position in the language list and moved up by 2041,
            // so 3 becomes text 2044; larger values are used as text numbers already.
            const int32_t text = iLanguage.iChosen <= 2040 ? 2041 + iLanguage.iChosen : iLanguage.iChosen;
            r.iText5.Copy(Tbuf<16>(LanguageCodeOfText(text)));
            r.iFlags |= KPartLanguage;
            Step(success);
            return;
        }
        case EExpectNone:
        default:
            // The thank-you (or sorry) message closed: the next kind.
            if (iStep == KStepWrite) NextKind(KStepClose);
            return;
    }
}

int32_t CTask_MapErrorReporting::CategoryName(int32_t aId, Tdes& aOut) {
    // Emptied first, so a caller that ignores the result, as the category answer does, never keeps
    // the name of an earlier category.
    aOut.SetLength(0);
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t index = categories ? categories->FindById(aId) : -1;
    if (index < 0) return 0;
    // The category's own name, or its language text.
    const int32_t text = categories->GetNameTextId(index);
    if (text == KPoiOwnName) aOut.Copy(categories->Entry(index).iName);
    else aOut.CopyZ(GetText(text));
    return aOut.Length() > 0 ? 1 : 0;
}

// ---- the summary page --------------------------------------------------------------------------------------------

void CTask_MapErrorReporting::LocationText(const TLocation& aLocation, int32_t aMain, std::string& aOut) {
    TLocation place = aLocation;
    // For the report's main location of kind 5 the house number is dropped from this local copy
    // before the address is formatted; the record itself keeps it.
    if (aMain && place.iKind == 5) place.iHouseNumber = THouseNumber();
    if (place.iTitle.Length() == 0) return;
    AppendUtf8(aOut, place.iTitle);
    // A place whose title is simply its street name is complete with the title, so neither address
    // nor category follows.
    if (CompareCodePoints(place.iTitle, place.iName) == 0) return;
    Tbuf<512> address;
    place.FormatAddress(address, false, true);
    // Without what it shares with the title at the start, and the commas
    // and blanks that follow.
    int32_t skip = 0;
    // With the title "Main Street" and the address "Main Street, Springfield" the first loop stops
    // at 11, the second skips the comma and blank to 13, and "Springfield" is left as a second
    // line. A remainder that already occurs in the title is not repeated.
    const int32_t n = std::min(address.Length(), place.iTitle.Length());
    while (skip < n && address.CharAt(skip) == place.iTitle.CharAt(skip)) ++skip;
    while (skip < address.Length() && (address.CharAt(skip) == ',' || address.CharAt(skip) == ' ')) ++skip;
    Tbuf<512> rest;
    address.CopyFrom(rest, skip);
    if (rest.Length() && place.iTitle.Find(rest) < 0) {
        aOut += "<BR>";
        AppendUtf8(aOut, rest);
    }
    // A point of interest: its category's name.
    if (aMain && place.iOrigin == KPoiOrigin) {
        Tbuf<256> name;
        if (CategoryName(place.iPacked, name)) {
            aOut += "<BR>";
            AppendUtf8(aOut, name);
        }
    }
}

std::string CTask_MapErrorReporting::SummaryPage() {
    TParamsMapErrorReport& r = *iReport;
    std::string page;
    // Opens a value's font tag and leaves it open: the caller appends the value and must then call
    // end, or the colour would run on into the following lines. The number picks the value's
    // colour, 210 for corrected values and 215 for the others.
    auto label = [&](const char* aName, int32_t aColour) {
        page += "<FONT SIZE=6 COLOR=GRAY>";
        page += Utf8(Text(aName));
        TidyLabelEnd(page);
        page += "</FONT><BR><FONT SIZE=5 COLOR=";
        page += SummaryColourName(aColour);
        page += ">";
    };
    auto end = [&] { page += "</FONT><BR><BR>"; };
    auto text = [&](const Tdes& aText) { AppendUtf8(page, aText); };
    label("StrMapErrorMapName", 215);
    if (iEnvironment) text(iEnvironment->CurrentMapName());
    end();
    label("StrErrorLocation", 215);
    LocationText(r.iLocation, 1, page);
    end();
    page += "<FONT SIZE=6 COLOR=GRAY>";
    page += Utf8(Text("StrMapErrorReport"));
    page += "</FONT><BR><FONT size=5 COLOR=RED>";
    page += Utf8(Title());
    page += "</FONT><BR><BR>";
    auto streetType = [&] {
        const char* names[] = {"StrStreetTypeHighway", "StrStreetTypeMajorRoad", "StrStreetTypeMinorRoad",
                               "StrStreetTypeOther"};
        const int32_t t = StreetType();
        // Maps the stored type back to its row: 0, 2 and 6 give the first three names, anything
        // else "other".
        page += Utf8(Text(names[t == 0 ? 0 : t == 2 ? 1 : t == 6 ? 2 : 3]));
    };
    auto lanes = [&] {
        // Mirrors the steps, which ask for lanes for these two types alone; for others the count
        // is still 0 and would mislead on the page.
        if (StreetType() != 0 && StreetType() != 2) return;
        label("StrMapErrorNumberOfLanes", 215);
        page += std::to_string(Lanes());
        end();
    };
    // The cases match on report types, not on step codes, and show the answers specific to a kind.
    // A type without a case, such as 113, shows the general part above and the comment, if there
    // is one.
    switch (Type()) {
        case 104:
            label("StrMapErrorNewStreetEnds", 215);
            LocationText(r.iSecondLocation, 0, page);
            end();
            label("StrMapErrorNewStreetName", 215);
            text(r.iText2);
            end();
            label("StrMapErrorStreetType", 215);
            streetType();
            end();
            lanes();
            label("StrMapErrorTrafficRules", 215);
            page += Utf8(Text(Rule() == 0 ? "StrStreetDirBlockedStreet"
                              : Rule() == 1 ? "StrStreetDirTwoWayStreet"
                                            : "StrStreetDirOneWayStreet"));
            end();
            label("StrMapErrorIsATollRoad", 215);
            page += Utf8(Text(Toll() ? "StrYES" : "StrNO"));
            end();
            break;
        case 122:
        case 187:
        case 188:
        case 218:
            label("StrMapErrorCorrectedName", 210);
            text(r.iText2);
            end();
            break;
        case 134:
        case 135:
            label(Type() == 134 ? "StrMapErrorNoLeftTurnCaption" : "StrMapErrorNoRightTurnCaption", 215);
            LocationText(r.iSecondLocation, 0, page);
            end();
            break;
        case 201:
            label("StrMapErrorCorrectedPOIName", 210);
            text(r.iText3);
            end();
            break;
        case 202:
            label("StrMapErrorCorrectedPOICategory", 210);
            text(r.iText9);
            end();
            break;
        case 204:
            label("StrMapErrorCorrectedPOIPos", 210);
            text(r.iText8);
            end();
            break;
        case 215:
            label("StrMapErrorCorrectedPOIPhone", 210);
            text(r.iText1);
            end();
            break;
        case 211:
            label("StrMapErrorCorrectedSpeed", 210);
            page += std::to_string(Speed()) + " " + Utf8(Text(MetricUnits() ? "StrPostfixKMH" : "StrPostfixMPH"));
            end();
            break;
        case 213:
            label("StrMapErrorCorrectedHouseNums", 210);
            text(r.iText4);
            end();
            break;
        case 217:
            label("StrMapErrorCityName", 215);
            text(r.iText2);
            end();
            break;
        case 219:
            label("StrMapErrorAlternativeName", 215);
            text(r.iText2);
            end();
            label("StrMapErrorLanguageCode", 215);
            text(r.iText5);
            end();
            break;
        case 221:
            label("StrMapErrorNewPostCode", 215);
            text(r.iText7);
            end();
            break;
        case 227:
            label("StrMapErrorCorrectedPostCode", 210);
            text(r.iText7);
            end();
            break;
        case 230:
            label("StrMapErrorStreetType", 215);
            streetType();
            end();
            lanes();
            break;
        default: break;
    }
    // Tests the flag and not the text, the same condition under which Write sends the comment, so
    // the page agrees with the report.
    if (r.iFlags & KPartComment) {
        label("StrMapErrorComments", 215);
        text(r.iText0);
        page += "</FONT><BR><BR>";
    }
    if (page.size() > size_t(KMaxPage)) page.resize(size_t(KMaxPage));
    return page;
}

void AddMapErrorReportTaskClass() {
    // The function given to the factory allocates a new task on each call and nothing here deletes
    // it, so ownership goes to whoever asked the factory for the gadget.
    AddScreenClass(CTask_MapErrorReporting::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CTask_MapErrorReporting(&aEnvironment); });
}
