/*
 * Feeds traffic messages from a radio tuner into the incident store and words the incidents for
 * display. The tuner calls OnMessage(), which converts each record with EventFromRecord() and
 * starts a store update; iState stays at 1 until OnUpdateProcessed(), and RunL() leaves the tuner
 * alone meanwhile. The text generators build on each other: the RDS one composes the description
 * from event phrases and quantities, adds the road names and passes the result down to the base,
 * which fills the incident. Entry fields written by EventFromRecord() are read back there, so both
 * ends must agree on their meaning.
 */
#include "traffic/sources/RdsProvider.h"

#include <cstring>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/TrafficMap.h"
#include "traffic/sources/TrafficTexts.h"
#include "traffic/store/InterestArea.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficMemoryPage.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KDaySeconds = 86400;
constexpr int32_t KWordClockFormat = 805;
constexpr double KYardsPerMetre = 1.0936133;

// An age that is unknown, negative or over a day comes out as a full day, so a caller's test for
// "less than a day" fails in each of these cases.
int32_t SecondsSince(int64_t aTick) {
    if (aTick == 0) return KDaySeconds;
    const int64_t s = (TrafficTickMs() - aTick) / 1000;
    return s < 0 || s > KDaySeconds ? KDaySeconds : int32_t(s);
}

// Cuts off rather than rounds: 100 metres are 109.36 yards and give 109.
int32_t Yards(int64_t aMetres) { return int32_t(double(aMetres) * KYardsPerMetre); }

// The name of the road from node aA to node aB (empty when none).
std::string RoadNameBetween(MTrafficMap& aMap, int32_t aA, int32_t aB) {
    TNodeRec node;
    if (!aMap.Graph().ReadNode(aA, &node)) return std::string();
    TLineRec line;
    // A negative result means no line was read, so there is none to release. After a successful
    // read the line is released below, once its name has been copied.
    if (aMap.Routes().ReadLineTo(line, node, aB, ELineReadPlain) < 0) return std::string();
    std::string name;
    aMap.Routes().LineName(line, name);
    aMap.Routes().ReleaseLine(line);
    return name;
}

void CopyText(Tdes& aOut, const std::string& aText) { aOut.CopyZ(aText.c_str()); }

}  // namespace

// ---- records to events ----------------------------------------------------------------------

void EventFromRecord(const TRdsIncidentRecord& aRecord, CTrafficEvent& aOut) {
    // The message number fills the low 24 bits, and the class constant merged in depends on
    // whether the record is long-lived.
    aOut.iId = (aRecord.iMessageNumber & 0xFFFFFF) | (aRecord.iLongLived == 1 ? KIncidentClass2 : KIncidentClass1);
    if (aRecord.iCancelled) {
        // A cancelled record carries just its id and location 0; the event's other fields are not
        // written.
        aOut.iTmcLocation = 0;
        return;
    }
    aOut.iInverted = aRecord.iInverted == 1 ? 1 : 0;
    aOut.iDirection = aRecord.iDirection == 1 ? -1 : 1;
    for (int k = 0; k < 4; ++k) {
        const TRdsEventEntry& e = aRecord.iEvents[k];
        TTrafficEventEntry& out = aOut.iEntries[k];
        out.iA = e.iValue;
        out.iB = e.iEventCode;
        out.iC = e.iQuantifierType;
        out.iD = 0;
        out.iE = e.iQuantifierValue;
        // The sign survives the unsigned field: an exponent of -1 is stored as 65535, and
        // GenerateText() casts it back to -1.
        out.iF = uint16_t(e.iQuantifierExponent);
    }
    // Kinds outside 1 to 10 become 0.
    aOut.iKind = aRecord.iKind >= 1 && aRecord.iKind <= 10 ? aRecord.iKind : 0;
    aOut.iOffset = uint16_t(aRecord.iOffset * 10);
    aOut.iExtraLength = aRecord.iExtraLength;
    aOut.iLength = int32_t(aRecord.iLength) * 100;
    aOut.iDelay = int32_t(aRecord.iDelay) * 6000;
    aOut.iTmcExtent = int8_t(aRecord.iExtent);
    aOut.iTmcLocation = uint16_t(aRecord.iPrimaryLocation);
    aOut.iTmcTable.CopyZ(aRecord.iTable);
    aOut.iUnused = aRecord.iLastFlag ? 1 : 0;
    // The first speed decides, unless the second is set and lower: 80 and 60 give an absolute
    // 6000. Absolute speeds are stored times 100, relative ones as they come.
    const int32_t a = aRecord.iFirstSpeed, b = aRecord.iSecondSpeed, c = aRecord.iRelativeSpeed;
    if (a != 0) {
        aOut.iAbsoluteSpeed = 1;
        aOut.iSpeed = uint16_t((b != 0 && b < a ? b : a) * 100);
    } else if (b != 0) {
        // Without a first speed the lower of the other two is taken: second 50 with relative 30
        // gives a relative 30, with relative 60 an absolute 5000.
        if (c < b) {
            aOut.iAbsoluteSpeed = 0;
            aOut.iSpeed = uint16_t(c);
        } else {
            aOut.iAbsoluteSpeed = 1;
            aOut.iSpeed = uint16_t(b * 100);
        }
    } else {
        aOut.iAbsoluteSpeed = 0;
        aOut.iSpeed = uint16_t(c);
    }
}

// ---- the provider ---------------------------------------------------------------------------

CTrafficProviderRDS::CTrafficProviderRDS(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                                         CTrafficInformationManager& aStore, IRDSTMCTuner& aTuner)
    : CTrafficProvider(aEnvironment, aCallback, aStore), iTuner(aTuner) {
    iTuner.SetListener(this);
}

// The tuner must not keep a pointer to a provider that is gone.
CTrafficProviderRDS::~CTrafficProviderRDS() { iTuner.SetListener(nullptr); }

void CTrafficProviderRDS::RunL() {
    // Scheduled again first, so the pass keeps coming while an update holds it up below.
    After(0);
    if (iState != 0) return;
    // A nonzero answer puts the provider in the same waiting state as a message does, and the
    // tuner gets no tick until OnUpdateProcessed() sets the state back to 0.
    if (CheckAge()) {
        iState = 1;
        return;
    }
    iTuner.Tick();
}

void CTrafficProviderRDS::RequestDetails(uint32_t aIncidentId) {
    TTrafficIncidentDetails details;
    details.iId = aIncidentId;
    iStore.RequestIncidentText(details);
}

int32_t CTrafficProviderRDS::Status() {
    switch (iTuner.TuningState()) {
    case ETuningStarting:
    case ETuningNoReceiver: return EProviderSearching;
    case ETuningSearching:
    case ETuningTuned:
        // Up to date takes both an earlier tuning and a message less than a day old. Before the
        // first message iLastUpdate is 0, which counts as a full day and so gives "receiving".
        return iTuner.TunedBefore() != 0 && SecondsSince(iLastUpdate) < KDaySeconds ? EProviderUpToDate
                                                                                   : EProviderReceiving;
    default: return EProviderNone;
    }
}

void CTrafficProviderRDS::OnUpdateProcessed() {
    iState = 0;
    iStatus = EProviderUpToDate;
}

int32_t CTrafficProviderRDS::IsSearching() {
    // The comparison relies on the order of the tuning states: those before ETuningSearching count
    // as searching as well.
    return Status() == EProviderSearching || iTuner.TuningState() < ETuningSearching ? 1 : 0;
}

void CTrafficProviderRDS::OnMessage(const CPXMPMessage& aMessage) {
    // The id is checked before the cast below, which is unchecked and right for traffic messages
    // alone.
    if (aMessage.MessageId() != EPxmpTraffic || !iEvents) return;
    const auto& traffic = static_cast<const CTrafficMessage&>(aMessage);
    iEvents->Reset();
    if (iTexts) iTexts->Reset();
    for (int32_t i = 0; i < traffic.RecordCount(); ++i) {
        auto* event = static_cast<CTrafficEvent*>(iEvents->Allocate());
        // When the page has no room for another event the remaining records are dropped, and the
        // update goes ahead with those converted so far.
        if (!event) break;
        EventFromRecord(traffic.iRecords[i], *event);
    }
    // Set before the update starts; set afterwards, it would overwrite the 0 from an update that
    // finished within the call.
    iState = 1;
    if (iTuner.TuningState() == ETuningTuned) iLastUpdate = TrafficTickMs();
    iStore.StartUpdate(traffic.iRemoveAll, traffic.iRemoveAll, iEvents);
}

// ---- text generators ------------------------------------------------------------------------

void CGPRSTIGenerator::PlaceNames(const CTrafficIncident& aIncident, TTrafficIncidentDetails& aDetails) {
    MTrafficMap* map = iEnvironment.Map();
    if (!map || !aIncident.iNodes || aIncident.iNodeCount < 2) return;
    const int32_t n = aIncident.iNodeCount;
    CopyText(aDetails.iFrom, RoadNameBetween(*map, aIncident.iNodes[0], aIncident.iNodes[1]));
    // The first pair of nodes names the start, the last pair the end. Two nodes make a single
    // stretch, so just iFrom is filled.
    if (n > 2) CopyText(aDetails.iTo, RoadNameBetween(*map, aIncident.iNodes[n - 2], aIncident.iNodes[n - 1]));
}

void CGPRSTIGenerator::GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) {
    FillIncidentText(aDetails, aIncident, iEnvironment);
}

void CPXLRTIGenerator::GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) {
    TTrafficIncidentDetails details = aDetails;
    // An end name that came with the details is kept. Otherwise PlaceNames() may replace the start
    // name as well.
    if (details.iTo.Length() == 0) PlaceNames(aIncident, details);
    CGPRSTIGenerator::GenerateText(aIncident, details);
}

std::string CRDSTMCTIGenerator::QuantityText(int32_t aType, int32_t aValue, int32_t aExponent) {
    MTrafficEnvironment& e = iEnvironment;
    const bool metric = e.UsesMetricUnits() != 0;
    const int32_t magnitude = aExponent < 0 ? -aExponent : aExponent;
    // Types 8, 9 and 11 are the ones that apply the power of ten; beyond nine places either way
    // they give no text.
    if (magnitude > 9 && (aType == 8 || aType == 9 || aType == 11)) return std::string();
    int64_t scale = 1;
    for (int32_t k = 0; k < magnitude; ++k) scale *= 10;
    const int64_t v = aValue;
    auto fmt = [](const std::string& aFormat, std::initializer_list<TTrafficTextArg> aArgs) {
        return FormatTrafficText(aFormat, aArgs);
    };
    switch (aType) {
    case 0:
    case 1: return fmt("%d", {aValue});
    case 2:
        return fmt("%s %d %s", {e.Text("StrTMCQuantifierLessThan"), metric ? aValue : Yards(v),
                                e.Text(metric ? "StrUnitaMeters" : "StrUnitaYards")});
    case 3: return fmt("%d%%", {aValue});
    case 4:
        // Kilometres to miles per hour, with half the divisor added to round to the nearest: 120
        // gives 75.
        return fmt("%s %d %s", {e.Text("StrTMCQuantifierOfUpTo"),
                                metric ? aValue : int32_t((v * 1000000 + 804672) / 1609344),
                                e.Text(metric ? "StrPostfixKMH" : "StrPostfixMPH")});
    case 5: {
        // The value is in minutes. From 60 on the text is in whole hours: 120 gives 2 hours, 45
        // stays 45 minutes.
        const int32_t h = aValue / 60;
        const std::string time =
            h > 0 ? fmt(e.Text(h == 1 ? "StrNrHour" : "StrNrHours"), {h})
                  : fmt(e.Text(aValue == 1 ? "StrNrMinute" : "StrNrMinutes"), {aValue});
        return fmt("%s %s", {e.Text("StrTMCQuantifierOfUpTo"), time});
    }
    case 6:
        // Worked in tenths to stay with integers: 25 degrees Celsius give 770 / 10 = 77, and -5
        // give 230 / 10 = 23.
        if (e.UsesFahrenheit()) return fmt(e.Text("StrTemperatureF"), {(18 * aValue + 320) / 10});
        return fmt(e.Text("StrTemperatureC"), {aValue});
    case 7: {
        Tbuf<32> clock;
        FormatClockTime(clock, aValue * 60, e.SettingsWord(KWordClockFormat));
        return std::string(clock.PtrZ());
    }
    case 8:
        // A value of 75 with exponent -1 has scale 10 and reads 7.5.
        if (aExponent < 0) return fmt("%d.%d %s", {int32_t(v / scale), int32_t(v % scale), e.Text("StrUnitTonnes")});
        return fmt("%d %s", {int32_t(v * scale), e.Text("StrUnitTonnes")});
    case 9: {
        const std::string unit = e.Text(metric ? "StrUnitaMeters" : "StrUnitaYards");
        auto n = [&](int64_t aNumber) { return metric ? int32_t(aNumber) : Yards(aNumber); };
        if (aExponent < 0) return fmt("%d.%d %s", {n(v / scale), n(v % scale), unit});
        // The power of ten comes before the conversion: 5 with exponent 2 is 500 metres, or 546
        // yards.
        return fmt("%d %s", {n(v * scale), unit});
    }
    case 10:
        if (metric) return fmt("%s %d%s", {e.Text("StrTMCQuantifierOfUpTo"), aValue, e.Text("StrUnitaMilliMetres")});
        // Millimetres to inches with one decimal, cut off: 30 gives 1 whole inch, and 11 tenths
        // less 10 leave 1, so "1.1".
        return fmt("%s %d.%d%s", {e.Text("StrTMCQuantifierOfUpTo"), int32_t(v * 100 / 2540),
                                  int32_t(v * 1000 / 2540 - 10 * (v * 100 / 2540)), e.Text("StrUnitaInch")});
    case 11:
        if (aExponent < 0) return fmt("%d.%d %s", {int32_t(v / scale), int32_t(v % scale), e.Text("StrPostfixMHZ")});
        return fmt("%d.%d %s", {int32_t(v * scale), 0, e.Text("StrPostfixMHZ")});
    case 12: return fmt("%d %s", {aValue, e.Text("StrPostfixKHZ")});
    default: return std::string();
    }
}

std::string CRDSTMCTIGenerator::SubstituteQuantity(const std::string& aPhrase, int32_t aType, int32_t aValue,
                                                   int32_t aExponent) {
    // A phrase without a "(", a "Q" and a ")" in that order is returned unchanged.
    size_t open = aPhrase.find('(');
    if (open == std::string::npos) return aPhrase;
    size_t q = aPhrase.find('Q', open + 1);
    if (q == std::string::npos) return aPhrase;
    const size_t close = aPhrase.find(')', q + 1);
    if (close == std::string::npos) return aPhrase;
    // The last "Q" before the ")", and the last "(" before that "Q".
    q = aPhrase.rfind('Q', close);
    open = aPhrase.rfind('(', q);
    if (open == std::string::npos) return aPhrase;
    // Types above 12 have no quantity, so the whole bracket goes, with one space before it:
    // "closed (Q) ahead" becomes "closed ahead".
    if (aType > 12) {
        size_t from = open;
        if (from > 0 && aPhrase[from - 1] == ' ') --from;
        return aPhrase.substr(0, from) + aPhrase.substr(close + 1);
    }
    // The brackets and the Q go, the words between them stay: "(at least Q cars) involved" with
    // type 0 and value 3 becomes "at least 3 cars involved".
    return aPhrase.substr(0, open) + aPhrase.substr(open + 1, q - open - 1) +
           QuantityText(aType, aValue, aExponent) + aPhrase.substr(q + 1, close - q - 1) + aPhrase.substr(close + 1);
}

void CRDSTMCTIGenerator::GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) {
    TTrafficIncidentDetails details = aDetails;
    std::string description;
    for (int k = 0; k < 4; ++k) {
        const TTrafficEventEntry& entry = aIncident.iEntries[k];
        // The entries are filled from the front, and the first event code of 0 ends the list.
        if (entry.iB == 0) break;
        std::string phrase = SubstituteQuantity(iEnvironment.TmcEventPhrase(entry.iB), entry.iC,
                                                int16_t(entry.iE), int16_t(entry.iF));
        // Plain a to z are the letters raised; a phrase that starts with any other byte, such as
        // part of a multi-byte character, is left as it is.
        if (!phrase.empty() && phrase[0] >= 'a' && phrase[0] <= 'z') phrase[0] = char(phrase[0] - 'a' + 'A');
        description = k == 0 ? phrase : description + ". " + phrase;
    }
    // With no phrase found, the description that came with the details stays.
    if (!description.empty()) CopyText(details.iDescription, description);
    PlaceNames(aIncident, details);
    // Last, because the base fills the incident from the details as they stand now.
    CGPRSTIGenerator::GenerateText(aIncident, details);
}
