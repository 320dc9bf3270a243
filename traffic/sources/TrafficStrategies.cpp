/*
 * Turns the provider's status and the age of the data into what the user sees. In the RDS and HD
 * strategies DisplayState reduces both to one small number, from which icon, text and reception
 * are chosen; the LD strategy switches on the provider's status directly. Ages come from the tuner
 * for RDS and from the store for the online strategies. HD also asks the manager about the
 * connection and keeps a little state of its own, for its animation and its one-time summary.
 */
#include "traffic/sources/TrafficStrategies.h"

#include "services/connection/DataConnection.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/sources/TrafficTexts.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KFlashImage = 496;
constexpr int32_t KSummaryKind = 23;
constexpr int32_t KSummaryMs = 3000;
constexpr int32_t KWordRouteType = 786;

}  // namespace

int32_t StandardDataTimeLimit(int32_t aLevel) { return aLevel == 1 ? 14400 : 604800; }

// The frame comes from the clock alone, so no state is kept and all users of the icon stay in
// step: at 5,000 ms, 5 % 4 is 1 and the icon is 19.
int32_t CyclingIcon() {
    const uint32_t seconds = uint32_t(uint64_t(TrafficTickMs()) & 0xFFFFFFFFu) / 1000;
    return 18 + int32_t(seconds % 4);
}

// Never blocks the screens: the question is only filled in, when the provider has failed, there is
// a text and the caller passed a string.
int32_t OnlineCheckCanShow(CTrafficProvider& aProvider, const std::string& aStatusText, std::string* aQuestion) {
    if (aProvider.Status() == EProviderSearching && !aStatusText.empty() && aQuestion) *aQuestion = aStatusText;
    return 1;
}

// ---- RDS ------------------------------------------------------------------------------------

int32_t CTrafficUIStrategyRDS::AgeBand(int32_t aSeconds) {
    if (aSeconds < 540) return 0;
    if (aSeconds < 840) return 1;
    if (aSeconds < 1140) return 2;
    if (aSeconds < 1440) return 3;
    return 4;
}

int32_t CTrafficUIStrategyRDS::DisplayState() {
    switch (iProvider.Status()) {
    case EProviderStarting: return 0;
    case EProviderReceiving: return 2;
    case EProviderUpToDate: {
        const int32_t age = iTuner.SecondsSinceTraffic();
        // Data of 24 minutes or more are shown as tuning again, which leaves state 1 the ages from
        // 541 to 1,439 s.
        if (age >= 1440) return 2;
        return age <= 540 ? 3 : 1;
    }
    default: return 4;
    }
}

int32_t CTrafficUIStrategyRDS::StatusIcon() {
    switch (DisplayState()) {
    case 0: return 4;
    case 1: return AgeBand(iTuner.SecondsSinceTraffic());
    case 2: return CyclingIcon();
    case 3: return 0;
    default: return 22;
    }
}

std::string CTrafficUIStrategyRDS::StatusText() {
    switch (DisplayState()) {
    case 0: return iEnvironment.Text("StrTrafficDataNone");
    case 1:
        // In this state the band is 1 to 3, so the text gives 5, 10 or 15 minutes; an age of 900 s
        // is band 2 and reads 10.
        return FormatTrafficText(iEnvironment.Text("StrInfoAgeMin"), {5 * AgeBand(iTuner.SecondsSinceTraffic())});
    case 2: return iEnvironment.Text("StrTMCStillTuning");
    case 3: return iEnvironment.Text("StrInfoUpToDate");
    default: return std::string();
    }
}

int32_t CTrafficUIStrategyRDS::IsReceiving() {
    const int32_t state = DisplayState();
    return state == 1 || state == 3 ? 1 : 0;
}

int32_t CTrafficUIStrategyRDS::UpdateIntervalSeconds() { return iTuner.PollInterval(); }

int32_t CTrafficUIStrategyRDS::CheckCanShow(std::string* aQuestion, int32_t*) {
    const int32_t state = iTuner.TuningState();
    if (state != ETuningStarting && state != ETuningNoReceiver) return 1;
    if (aQuestion) *aQuestion = state == ETuningStarting ? "StrTrafficInvalidParameter" : "StrTMCWrongReceiver";
    return 0;
}

// ---- LD -------------------------------------------------------------------------------------

int32_t CTrafficUIStrategyLD::AgeBand(int32_t aSeconds) {
    int32_t step = UpdateIntervalSeconds();
    if (step < 300) step = 300;
    const int32_t band = (aSeconds - step / 2) / step;
    return band > 4 ? 4 : band;
}

int32_t CTrafficUIStrategyLD::StatusIcon() {
    switch (iProvider.Status()) {
    case EProviderSearching: return 22;
    case EProviderReceiving: return CyclingIcon();
    case EProviderUpToDate: return AgeBand(iStore.SecondsSinceUpdate());
    default: return 4;
    }
}

std::string CTrafficUIStrategyLD::StatusText() {
    switch (iProvider.Status()) {
    case EProviderSearching: {
        // The provider's own error text goes first; the general one stands in when it is empty or
        // no online state was given.
        const std::string error = iOnline ? iOnline->ErrorText() : std::string();
        return error.empty() ? iEnvironment.Text("StrInfoError") : error;
    }
    case EProviderReceiving: return iEnvironment.Text("StrTrafficDataUpdating");
    case EProviderUpToDate: {
        const int32_t age = iStore.SecondsSinceUpdate();
        if (age < 3600) {
            // Whole units, rounded down, with a separate text for exactly one: 119 s is one minute
            // and 7,199 s is still one hour.
            const int32_t minutes = age / 60;
            return minutes == 1 ? iEnvironment.Text("StrInfoAgeMinute")
                                : FormatTrafficText(iEnvironment.Text("StrInfoAgeMin"), {minutes});
        }
        const int32_t hours = age / 3600;
        return hours == 1 ? iEnvironment.Text("StrInfoAgeHour")
                          : FormatTrafficText(iEnvironment.Text("StrInfoAgeHrs"), {hours});
    }
    default: return iEnvironment.Text("StrTrafficDataNone");
    }
}

int32_t CTrafficUIStrategyLD::IsReceiving() {
    return iProvider.Status() == EProviderUpToDate && iStore.SecondsSinceUpdate() < 1440 ? 1 : 0;
}

int32_t CTrafficUIStrategyLD::ShouldRequestUpdate() {
    const int32_t word = iEnvironment.SettingsWord(KWordRouteType);
    // The null test must stay first, as the constructor lets iOnline default to null. The 90 s
    // limit keeps requests from following closely on the last update, and none is made while one
    // is being received.
    return iOnline && iOnline->AcceptsUpdate(2) && word != 3 && word != 4 && iStore.SecondsSinceUpdate() >= 90 &&
                   iProvider.Status() != EProviderReceiving
               ? 1
               : 0;
}

int32_t CTrafficUIStrategyLD::CheckCanShow(std::string* aQuestion, int32_t*) {
    return iProvider.Status() == EProviderSearching ? OnlineCheckCanShow(iProvider, StatusText(), aQuestion) : 1;
}

// ---- HD -------------------------------------------------------------------------------------

CTrafficUIStrategyHD::CTrafficUIStrategyHD(MTrafficEnvironment& aEnvironment, CTrafficInformationManager& aStore,
                                           CTrafficProvider& aProvider, CTrafficManager* aManager,
                                           MOnlineProviderState* aOnline)
    : iEnvironment(aEnvironment), iStore(aStore), iFrameTime(TrafficTickMs()), iProvider(aProvider),
      iManager(aManager), iOnline(aOnline) {
    // Set in the body because the bounds are members of the base class, which this initializer
    // list cannot reach. They are higher than the defaults, so the same flow can get a more severe
    // class here.
    iJamBound = 20;
    iSlowBound = 40;
}

int32_t CTrafficUIStrategyHD::HasActiveConnection() const { return iManager && iManager->ActiveConnection() ? 1 : 0; }

// A connection that is in use but not yet active.
int32_t CTrafficUIStrategyHD::IsConnecting() const {
    return iManager && !iManager->ActiveConnection() && iManager->ConnectionInUse() ? 1 : 0;
}

int32_t CTrafficUIStrategyHD::DisplayState() {
    // The connection is judged before the provider: without an active one, even up-to-date data
    // show as state 0 or 1.
    if (!HasActiveConnection()) return IsConnecting() ? 1 : 0;
    switch (iProvider.Status()) {
    case EProviderNone:
    case EProviderSearching: return 5;
    case EProviderReceiving: return 1;
    case EProviderUpToDate: {
        const int32_t age = iStore.SecondsSinceUpdate();
        return age < 780 ? 2 : age < 1080 ? 3 : 4;
    }
    default: return 0;
    }
}

// Moves on by at most one frame per call, and only after 250 ms, so frequent callers get the same
// icon again. After frame 17 it goes on at 6, so the opening frames play once; a pause of 2 s or
// more starts it over, with icon 101 next.
int32_t CTrafficUIStrategyHD::AnimationIcon() {
    const int64_t now = TrafficTickMs();
    if (now - iFrameTime >= 250) {
        if (now - iFrameTime >= 2000) iFrame = 0;
        if (++iFrame == 18) iFrame = 6;
        iFrameTime = now;
    }
    return 100 + iFrame;
}

int32_t CTrafficUIStrategyHD::StatusIcon() {
    // Indexed by DisplayState, like KTints below, so a new state needs an entry in both. The entry
    // for state 1 is not used, since the animation supplies that icon.
    static const int32_t KIcons[6] = {0, 0, 7, 4, 100, 3};
    const int32_t state = DisplayState();
    return state == 1 ? AnimationIcon() : KIcons[state];
}

std::string CTrafficUIStrategyHD::StatusText() {
    switch (DisplayState()) {
    case 1: return iEnvironment.Text("StrRetrievingInfo");
    case 2: return iEnvironment.Text("StrRAVeverodUpToDate");
    // The minutes here and in the next case are fixed for the state, not worked out from the age.
    case 3: return FormatTrafficText(iEnvironment.Text("StrRAVeverodMinOld"), {10});
    case 4: return FormatTrafficText(iEnvironment.Text("StrRAVeverodOlderThanMin"), {15});
    case 5: {
        const std::string error = iOnline ? iOnline->ErrorText() : std::string();
        return error.empty() ? iEnvironment.Text("StrInfoError") : error;
    }
    default: return iEnvironment.Text("StrTrafficDataNone");
    }
}

int32_t CTrafficUIStrategyHD::NeedsAttention() {
    const int32_t state = DisplayState();
    return state == 1 || state == 4 || state == 5 ? 1 : 0;
}

int32_t CTrafficUIStrategyHD::StatusTint() {
    static const int32_t KTints[6] = {1, 1, 0, 2, 1, 1};
    return KTints[DisplayState()];
}

int32_t CTrafficUIStrategyHD::IsReceiving() {
    const int32_t state = DisplayState();
    return (state == 2 || state == 3) && HasActiveConnection() ? 1 : 0;
}

int32_t CTrafficUIStrategyHD::CheckCanShow(std::string* aQuestion, int32_t*) {
    return iProvider.Status() == EProviderSearching ? OnlineCheckCanShow(iProvider, StatusText(), aQuestion) : 1;
}

void CTrafficUIStrategyHD::ShowUpdateSummary() {
    if (!iSummary) return;
    // Cleared before the count is looked at, so a call that finds no slowed incidents also uses up
    // the summary until RearmUpdateSummary is called.
    iSummary = 0;
    int32_t count = 0, length = 0;
    iStore.GetSlowedLengthTotals(count, length);
    if (count <= 0) return;
    const bool metric = iEnvironment.UsesMetricUnits() != 0;
    // The length is in units of 100 m. A total of 125 is 12,500 m, shown as 12 km or 7 miles, both
    // rounded down. The 64-bit type is needed because the product with 1,000 would overflow 32
    // bits from about 2,147 km.
    const int64_t metres = int64_t(length) * 100;
    const int32_t converted = int32_t(metric ? metres * 1000 / 1000000 : metres * 1000 / 1609344);
    std::string text = FormatTrafficText(iEnvironment.Text("StrRAVeverodInfoIncidents"), {count});
    // A total below one whole unit leaves the length out, and the message gives only the count.
    if (converted >= 1)
        text += "\r" + FormatTrafficText(iEnvironment.Text("StrRAVeverodInfoTotalLength"),
                                         {converted, iEnvironment.Text(metric ? "StrUnitaKms" : "StrUnitaMiles")});
    iEnvironment.ShowFlashMessage(text.c_str(), KSummaryMs, KFlashImage, KSummaryKind);
}
