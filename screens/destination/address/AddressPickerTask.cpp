/*
 * Steers the address entry from screen to screen. Step opens a screen with a step code,
 * ChildResult gets that code back when the screen closes, and the matching After method reads the
 * flags left in the shared record to move forward, move backward or finish. The record's iLocation
 * is overwritten as the flow narrows from city to street to house or crossing, so the chosen city
 * is also kept in iSecondLocation. Start has to clear the old outcome before the first step,
 * because stale flags would be taken for new choices.
 */
#include "screens/destination/address/AddressPickerTask.h"

#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/PointAddress.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/destination/DestinationCommon.h"
#include "search/LocationLists.h"
#include "foundation/text/TextUtil.h"
#include "search/NameFinder.h"

using namespace destination;

namespace {

// The screen transitions of a move forward and back through the screens.
constexpr int32_t KTransitionForward = 31;
constexpr int32_t KTransitionBackward = 32;
constexpr int32_t KFlashHouseNotFound = 2500;

}  // namespace

CAddressPickerTask::CAddressPickerTask(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 0) {
    iClassName = "CTask_AddressPicker";
}

// This is asked when the house-number step opens and again when it closes, and both answers must
// agree: they decide whether the result is read from the record's flags or from iNumberEntry. The
// house number count must therefore not change while the screen is open.
bool CAddressPickerTask::UsesHouseNumberInput() const {
    return IsFeatureEnabled(KFeatureAlphaNumericHouseNumbers) && iRecord->iHouseNumberCount == KHouseNumbersRange;
}

int32_t CAddressPickerTask::HasOneCity() const {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    return map && map->CityTable().CityCount() == 1 ? 1 : 0;
}

void CAddressPickerTask::Start(void* aParameters) {
    iRecord = static_cast<TParamsAddressPicker*>(aParameters);
    iStarted = 0;
    if (!iRecord) {
        Close();
        return;
    }
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CGameSettings* settings = GetSettings();
    // The source is bound to the open map before anything is selected, as the one-city path below
    // calls SelectCity without any list having been opened.
    iRecord->iSource.Bind(map, settings ? &settings->iRecentAddresses : nullptr);
    iRecord->iSource.Reset(0);
    const int32_t kind = iRecord->iKind;
    iRecord->ClearOutcome();
    iRecord->iKind = kind;
    // From here on ChildResult acts on closing screens; until then it ignores them.
    iStarted = 1;
    if (kind != EAddressCityCentre && kind != EAddressPostcode && HasOneCity()) {
        // A map of one city has no city list: its streets come first.
        TLocation none;
        // An empty location is enough here because the map has a single city. Any answer but 0
        // ends the run with result 0.
        if (iRecord->iSource.SelectCity(none) != 0) {
            Finish(0);
            return;
        }
        iRecord->iCityChosen = 1;
        Step(KStepStreets);
        return;
    }
    Step(KStepCities);
}

void CAddressPickerTask::Step(int32_t aCode) {
    if (!iRecord) return;
    switch (aCode) {
        case KStepCities: OpenGadget(KGadgetCities, iRecord, aCode); break;
        case KStepStreets: OpenGadget(KGadgetStreets, iRecord, aCode); break;
        case KStepCrossings: OpenGadget(KGadgetCrossings, iRecord, aCode); break;
        case KStepHouseNumber: {
            iRecord->iSource.SelectStreet(iRecord->iLocation);
            if (UsesHouseNumberInput()) {
                OpenGadget(KGadgetHouseNumber, iRecord, aCode);
                break;
            }
            iRecord->iSource.SetState(EAddressHouseNumbers);
            const int32_t current = iRecord->iLocation.iHouseNumber.ParseNumber();
            iNumberEntry.Reset(1);
            iNumberEntry.iMessageText = Text("StrAskHousenr");
            // With a highest number of 120 and house number 17 already in the location, the call
            // gets 0, 120 and 17. A negative highest number and a current number that does not
            // parse above 0 both become 0.
            iNumberEntry.SetNumberInput(0, std::max(iRecord->iHighest, 0), current > 0 ? current : 0);
            // Nothing (or 0) typed asks for a crossing instead.
            iNumberEntry.iMinLength = 0;
            iNumberEntry.iDoneText = Text("StrCrossing");
            iNumberEntry.iHintTextId = -1;
            OpenGadget(KGadgetInput, &iNumberEntry, aCode);
            break;
        }
        default: break;
    }
}

void CAddressPickerTask::Forward(int32_t aStep) {
    StartTransition(KTransitionForward);
    Step(aStep);
}

// By now iLocation may hold a street, so the city saved by AfterCities is put back before the
// street list opens again. On a map of one city AfterCities does not run, iSecondLocation stays
// empty and iLocation is left alone.
void CAddressPickerTask::Backward(int32_t aStep) {
    // The street list lists the streets of the city chosen before.
    if (aStep == KStepStreets && iRecord->iSecondLocation.iKind != ELocationEmpty)
        iRecord->iLocation = iRecord->iSecondLocation;
    StartTransition(KTransitionBackward);
    Step(aStep);
}

void CAddressPickerTask::Finish(int32_t aResult) {
    if (iRecord) {
        // Reset leaves iResult and the location in place, so the opener can still read them after
        // the close. It does drop the kept texts and the predictive keyboard, so the next run
        // starts with empty input.
        iRecord->iResult = aResult;
        iRecord->Reset(0);
    }
    Close();
}

void CAddressPickerTask::ChildResult(int32_t aCode) {
    if (!iRecord || !iStarted) return;
    switch (aCode) {
        case KStepCities: AfterCities(); break;
        case KStepStreets: AfterStreets(); break;
        case KStepHouseNumber: AfterHouseNumber(); break;
        case KStepCrossings: AfterCrossings(); break;
        default: break;
    }
}

void CAddressPickerTask::ApplyTaiwanRule() {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CGameSettings* settings = GetSettings();
    if (!map || !settings || !map->IsTaiwanMap() || !(*settings)[KWordTaiwanCityKept] ||
        iRecord->iKind != EAddressPoiCity)
        return;
    // The city list puts this place among the recent addresses when it opens for a city of
    // interest points; here it is taken out again once that list has closed.
    settings->iRecentAddresses.Remove(settings->iPlace28845);
}

void CAddressPickerTask::AfterCities() {
    TParamsAddressPicker& record = *iRecord;
    // A cleared iDone means that the city list closed without a choice, which ends the whole flow,
    // as no screen comes before it.
    if (!record.iDone) {
        CGameSettings* settings = GetSettings();
        if (settings && settings->iRecentAddresses.CountCities() == 0) (*settings)[KWordTaiwanCityKept] = 0;
        else ApplyTaiwanRule();
        Finish(0);
        return;
    }
    record.iCityChosen = 1;
    if (record.iKind == EAddressCityCentre || record.iKind == EAddressPoiCity) {
        CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
        if (!map) {
            Finish(0);
            return;
        }
        CNameFinder finder(map);
        TLocation city = record.iLocation;
        // Any answer other than 1 falls through to the checks below, so the flow can still go on
        // to the street list.
        if (finder.MakeCityLocation(city) == 1) {
            record.iLocation = city;
            if (CGameSettings* settings = GetSettings()) settings->iRecentAddresses.Add(city);
            ApplyTaiwanRule();
            Finish(1);
            return;
        }
    }
    if (IsFeatureEnabled(KFeatureFullPostcodes) && record.iLocation.iKind == ELocationPosition) {
        // A full postcode: its point on the road map.
        TLocation resolved;
        const int32_t flags = record.iPositionAllowed ? 10 : 3;
        if (iEnvironment &&
            iEnvironment->ResolveLocation(resolved, record.iLocation.iPoint, 1, flags, nullptr, 0, 0)) {
            if (record.iPositionAllowed) {
                record.iLocation = resolved;
                Finish(1);
                return;
            }
            Close();
            return;
        }
        FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
        Close();
        return;
    }
    record.iSource.SelectCity(record.iLocation);
    // The street list will write its choice over iLocation, so the city is saved first; Backward
    // depends on this copy.
    record.iSecondLocation = record.iLocation;
    Forward(KStepStreets);
}

void CAddressPickerTask::AfterStreets() {
    TParamsAddressPicker& record = *iRecord;
    if (!record.iStreetChosen) {
        // With one city there is no city list to return to, so backing out of the streets ends the
        // run.
        if (HasOneCity()) {
            record.iCityChosen = 0;
            Finish(0);
            return;
        }
        Backward(KStepCities);
        return;
    }
    const TLocation& street = record.iLocation;
    const CPointAddress* houses = street.AddressPoint();
    // An address point with a single entry is already a complete address. Like a node or a line
    // that is not a road, it has no number or crossing left to ask for, and the run finishes with
    // it.
    const bool onePoint = street.iKind == ELocationAddressPoint && houses && houses->EntryCount() == 1;
    if (street.iKind == ELocationNode || onePoint || street.IsOnNonRoadLine()) {
        Finish(1);
        return;
    }
    record.iSource.SelectStreet(street);
    if (record.iKind == EAddressStreetOnly) {
        Finish(1);
        return;
    }
    // This test comes before the one for house numbers, so a request for a crossing skips them
    // even on a street that has some.
    if (record.iKind == EAddressCrossing) {
        Forward(KStepCrossings);
        return;
    }
    if (record.iHouseNumberCount != KHouseNumbersNone) {
        Forward(KStepHouseNumber);
        return;
    }
    // A street without house numbers can still be narrowed down by a crossing, so the flow goes
    // there after telling the user.
    FlashTextById(Text("StrNoHousenumbers"), KFlashShort);
    Forward(KStepCrossings);
}

// Writes iLocation only once the house is found and its number agrees. On 0 the record still holds
// the street, which NearestNumber and the reopened entry both need.
int32_t CAddressPickerTask::PlaceNumber(int32_t aNumber) {
    TParamsAddressPicker& record = *iRecord;
    TLocation house;
    record.iSource.SetState(EAddressHouseNumbers);
    if (!record.iSource.GetLocation(aNumber, house, 0, 1)) return 0;
    // The search may answer with another house, so the number is compared: 12 asked and 14 found
    // counts as not placed.
    if (house.iHouseNumber.ParseNumber() != aNumber) return 0;
    const TLocation street = record.iLocation;
    // For an address point the title is put together here: the text "Mill Lane", number 12 and
    // city "Delft" give "Mill Lane 12, Delft". Without a city the comma is left out too.
    if (street.iKind == ELocationAddressPoint) {
        // The street's title, the number and the city.
        Tbuf<512> title(street.AddressPoint() ? static_cast<const Tdes&>(street.AddressPoint()->iText1)
                                              : static_cast<const Tdes&>(street.iName));
        title.AppendChar(' ');
        title.Append(house.iHouseNumber.iText);
        if (street.iCity.Length() > 0) {
            title.Append(Tptr(", "));
            title.Append(street.iCity);
        }
        house.iTitle = title;
    }
    // City details missing from the house are taken from the street while the street is still at
    // hand.
    if (house.iCityId < 0) house.iCityId = street.iCityId;
    if (house.iCity.Length() == 0) house.iCity = street.iCity;
    record.iLocation = house;
    return 1;
}

int32_t CAddressPickerTask::NearestNumber(int32_t aNumber) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return -1;
    CNameFinder finder(map);
    if (finder.StartHouseNumberSearch(iRecord->iLocation, Tptr("")) != 0) return -1;
    finder.Finish();
    int32_t best = -1;
    for (int32_t i = 0; i < finder.ResultCount(); ++i) {
        Tbuf<64> text;
        finder.ResultName(i, text);
        THouseNumber number;
        number.iText = text;
        const int32_t value = number.ParseNumber();
        // Texts that do not parse to a number give a negative value and are passed over, which
        // also keeps -1 free to mean that nothing was found.
        if (value < 0) continue;
        const int32_t distance = std::abs(value - aNumber), bestDistance = std::abs(best - aNumber);
        // For 15 among 11, 13 and 17, 11 is taken first at distance 4, then 13 at distance 2; 17
        // is just as near but higher, so 13 stays. While best is -1 its distance means nothing,
        // and the first test accepts the value regardless.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && value < best)) best = value;
    }
    return best;
}

void CAddressPickerTask::AfterHouseNumber() {
    TParamsAddressPicker& record = *iRecord;
    if (UsesHouseNumberInput()) {
        // The input screen reports through two flags: no number chosen means back, a number alone
        // finishes, and a number together with the crossing flag asks for the crossing.
        if (!record.iHouseNumberChosen) Backward(KStepStreets);
        else if (!record.iCrossingChosen) Finish(1);
        else Forward(KStepCrossings);
        return;
    }
    if (iNumberEntry.iCancelled) {
        Backward(KStepStreets);
        return;
    }
    // Empty text counts as 0, and both lead to the crossing list; cancelling was dealt with above,
    // so it is not mistaken for an empty entry.
    const int32_t number = iNumberEntry.iText.Length() > 0 ? iNumberEntry.GetNumber() : 0;
    record.iNumberGiven = number > 0 ? 1 : 0;
    if (number <= 0) {
        Forward(KStepCrossings);
        return;
    }
    if (PlaceNumber(number)) {
        Finish(1);
        return;
    }
    // Not on the street: the nearest number it has, and the entry again.
    const int32_t nearest = NearestNumber(number);
    Tbuf<256> message;
    // The message names the nearest number, or the typed one when the street yields none.
    FillText(Tptr(GetText(Text("StrHouseNrNotFound"))), {nearest >= 0 ? nearest : number}, message);
    ShowFlashMessage(message.PtrZ(), KFlashHouseNotFound);
    // Step is used instead of Forward because the same screen returns, so no transition is
    // started.
    Step(KStepHouseNumber);
}

void CAddressPickerTask::AfterCrossings() {
    TParamsAddressPicker& record = *iRecord;
    if (record.iCrossingChosen) {
        Finish(1);
        return;
    }
    // Going back retraces the way in: the house-number step was passed only if the request was not
    // for a crossing and the street has numbers. Otherwise the street list came directly before.
    if (record.iKind != EAddressCrossing && record.iHouseNumberCount != KHouseNumbersNone) Backward(KStepHouseNumber);
    else Backward(KStepStreets);
}
