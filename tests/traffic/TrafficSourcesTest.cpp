// The RDS-TMC source's parts on their own: records to events, the quantity
// texts of the TMC phrases, the tuner's rhythm and tuning state, the age
// check of a provider, and the tables of the three status strategies on the
// virtual clock.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"

#include "tests/traffic/TrafficWorld.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/sources/RdsProvider.h"
#include "traffic/sources/TrafficFactories.h"
#include "traffic/sources/TrafficStrategies.h"
#include "traffic/sources/TrafficTexts.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

// An environment without map or screens: texts are their identifiers but
// for the formats the tests read; units switchable.
class TBareEnvironment : public MTrafficEnvironment {
public:
    // The pointers this environment answers are null, so what is tested with it has to manage
    // without map, route, vehicle and scheduler.
    MTrafficMap* Map() override { return nullptr; }
    CAvoid* AvoidList() override { return nullptr; }
    CRouteBase* Route() override { return nullptr; }
    MTrafficVehicle* Vehicle() override { return nullptr; }
    int32_t CanReplanForTraffic() override { return 0; }
    void ReplanForTraffic(int32_t) override {}
    // The count is asked first because indexing a std::map adds the missing key; reading a setting
    // must not create it. A word never written reads as 0.
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    std::string Text(const char* aId) override {
        static const std::map<std::string, std::string> KTexts = {
            {"StrUnitaMeters", "m"}, {"StrUnitaYards", "yd"}, {"StrTemperatureC", "%d C"},
            {"StrTemperatureF", "%d F"}, {"StrNrHour", "%d hour"}, {"StrNrHours", "%d hours"},
            {"StrNrMinute", "%d minute"}, {"StrNrMinutes", "%d minutes"}, {"StrTMCQuantifierOfUpTo", "up to"},
            {"StrTMCQuantifierLessThan", "less than"}, {"StrPostfixKMH", "km/h"}, {"StrPostfixMPH", "mph"},
            {"StrUnitTonnes", "tonnes"}, {"StrUnitaMilliMetres", "mm"}, {"StrUnitaInch", "in"},
            {"StrPostfixMHZ", "MHz"}, {"StrPostfixKHZ", "kHz"}, {"StrInfoAgeMin", "%d minutes ago"},
            {"StrInfoAgeHrs", "%d hours ago"}, {"StrRAVeverodMinOld", "%d min old"},
            {"StrRAVeverodOlderThanMin", "older than %d min"}, {"StrRAVeverodInfoIncidents", "%d incidents"},
            {"StrRAVeverodInfoTotalLength", "%d %s"}, {"StrUnitaKms", "km"}};
        // An identifier without an entry comes back as itself. That is why some expected texts
        // below are names such as StrInfoUpToDate: they show which text was chosen.
        auto it = KTexts.find(aId);
        return it == KTexts.end() ? std::string(aId) : it->second;
    }
    // Kept rather than shown, so that the tuner test can count the messages and read them.
    void ShowFlashMessage(const char* aText, int32_t, int32_t, int32_t) override { iMessages.push_back(aText); }
    int32_t IsSoundOn() override { return 0; }
    void PlaySound(int32_t) override {}
    void HoldTrafficResources(int32_t) override {}
    COSALActiveScheduler* Scheduler() override { return nullptr; }
    int32_t CurrentScreen() override { return 0; }
    int32_t IsScreenOpen(int32_t) override { return 0; }
    void RefreshScreen(int32_t) override {}
    void CloseCurrentScreen() override {}
    int32_t UsesMetricUnits() override { return iMetric; }
    int32_t UsesFahrenheit() override { return iFahrenheit; }
    std::map<int32_t, int32_t> iWords;
    std::vector<std::string> iMessages;
    int32_t iMetric = 1, iFahrenheit = 0;
};

TEST(RdsRecords, RecordsBecomeEvents) {
    // A record can hold two absolute speeds and a relative one. With both absolute speeds set the
    // lower wins, times 100: 60 and 40 give 4,000. With the first at 0, a relative 30 wins over
    // the second's 50, but a relative 80 loses to it and 5,000 is the result. With both at 0 the
    // relative speed is left.
    struct TCase {
        const char* iName;
        uint8_t iFirst, iSecond;
        int8_t iRelative;
        int32_t iAbsolute;
        uint16_t iSpeed;
    } speeds[] = {
        {"first 60, second 40", 60, 40, 0, 1, 4000},
        {"first 0, second 50, relative 30", 0, 50, 30, 0, 30},
        {"first 0, second 50, relative 80", 0, 50, 80, 1, 5000},
        {"both 0", 0, 0, 45, 0, 45},
        {"second above first", 30, 50, 0, 1, 3000},
    };
    for (const TCase& c : speeds) {
        SCOPED_TRACE(c.iName);
        TRdsIncidentRecord r;
        r.iFirstSpeed = c.iFirst;
        r.iSecondSpeed = c.iSecond;
        r.iRelativeSpeed = c.iRelative;
        CTrafficEvent e;
        EventFromRecord(r, e);
        EXPECT_EQ(e.iAbsoluteSpeed, c.iAbsolute);
        EXPECT_EQ(e.iSpeed, c.iSpeed);
    }
    TRdsIncidentRecord r;
    // The low 24 bits of the number go into the identifier, so 0x12345678 keeps 0x345678. The
    // class bits are added by iLongLived: class 2 when it is set, class 1 when it is not.
    r.iMessageNumber = 0x12345678;
    r.iLongLived = 1;
    r.iKind = 11;
    // The record's units are coarser than the event's: offset 3 x 10 = 30, length -2 x 100 = -200,
    // and a delay of 7 minutes x 6,000 = 42,000 in 1/100 s. Direction 1 becomes -1.
    r.iOffset = 3;
    r.iLength = -2;
    r.iDelay = 7;
    r.iDirection = 1;
    r.iExtent = 4;
    r.iPrimaryLocation = 101;
    // Four bytes, so that the closing zero is copied with the three letters.
    std::memcpy(r.iTable, "MC1", 4);
    CTrafficEvent e;
    EventFromRecord(r, e);
    EXPECT_EQ(e.iId, 0x345678u | KIncidentClass2);
    EXPECT_EQ(e.iKind, 0);  // kind 11 is none of the ten
    EXPECT_EQ(e.iOffset, 30);
    EXPECT_EQ(e.iLength, -200);
    EXPECT_EQ(e.iDelay, 42000);
    EXPECT_EQ(e.iDirection, -1);
    EXPECT_EQ(e.iTmcExtent, 4);
    EXPECT_EQ(e.iTmcLocation, 101);
    EXPECT_STREQ(e.iTmcTable.PtrZ(), "MC1");
    // A cancelled record: its identifier and location 0, nothing else.
    r.iCancelled = 1;
    // The other fields of the record keep their values, so the delay of 0 below shows that a
    // cancelled record's delay of 7 is not carried over.
    r.iLongLived = 0;
    // A new event, as the one above still holds the values of the first conversion.
    CTrafficEvent cancelled;
    EventFromRecord(r, cancelled);
    EXPECT_EQ(cancelled.iId, 0x345678u | KIncidentClass1);
    EXPECT_EQ(cancelled.iTmcLocation, 0);
    EXPECT_EQ(cancelled.iDelay, 0);
    // An extent of its own for "none", since 0 could be taken for a real extent.
    EXPECT_EQ(cancelled.iTmcExtent, KNoTmcExtent);
}

TEST(RdsTexts, QuantitiesInTheUsersUnits) {
    TBareEnvironment env;
    CRDSTMCTIGenerator generator(env);
    // The value is scaled by ten to the exponent: 75 with -1 is 7.5, and 3 with 1 is 30.
    // Conversions cut rather than round: 30 mm is 1.18 in and shows as 1.1, 150 minutes show as 2
    // hours. 40 with exponent 1 is 400 m or 437 yd. Type 13 is not known and gives an empty text.
    struct TCase {
        int32_t iType, iValue, iExponent, iMetric, iFahrenheit;
        const char* iText;
    } cases[] = {
        {0, 7, 0, 1, 0, "7"},
        {2, 100, 0, 1, 0, "less than 100 m"},
        {2, 100, 0, 0, 0, "less than 109 yd"},
        {3, 40, 0, 1, 0, "40%"},
        {4, 50, 0, 0, 0, "up to 31 mph"},
        {5, 90, 0, 1, 0, "up to 1 hour"},
        {5, 150, 0, 1, 0, "up to 2 hours"},
        {5, 1, 0, 1, 0, "up to 1 minute"},
        {5, 45, 0, 1, 0, "up to 45 minutes"},
        {6, -20, 0, 1, 1, "-4 F"},
        {6, -20, 0, 1, 0, "-20 C"},
        {8, 75, -1, 1, 0, "7.5 tonnes"},
        {8, 3, 1, 1, 0, "30 tonnes"},
        {9, 15, -1, 1, 0, "1.5 m"},
        {9, 15, -1, 0, 0, "1.5 yd"},
        {9, 40, 1, 0, 0, "437 yd"},
        {10, 30, 0, 1, 0, "up to 30mm"},
        {10, 30, 0, 0, 0, "up to 1.1in"},
        {11, 1079, -1, 1, 0, "107.9 MHz"},
        {12, 57, 0, 1, 0, "57 kHz"},
        {13, 1, 0, 1, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iType) + " " + std::to_string(c.iValue));
        // The generator was built with this environment and asks it for the units with each text,
        // so switching them here works without a new generator.
        env.iMetric = c.iMetric;
        env.iFahrenheit = c.iFahrenheit;
        EXPECT_EQ(generator.QuantityText(c.iType, c.iValue, c.iExponent), c.iText);
    }
    env.iMetric = 1;
    // The brackets mark the part that depends on the quantity; they go when the quantity is put in
    // for the Q.
    EXPECT_EQ(generator.SubstituteQuantity("queue (Q) long", 9, 15, -1), "queue 1.5 m long");
    // Quantifier 255 stands for no quantity: the bracket goes with its contents, and with one of
    // the two spaces round it.
    EXPECT_EQ(generator.SubstituteQuantity("queue (Q) long", 255, 15, -1), "queue long");
    // One bracket is treated per phrase; the second keeps its brackets and its Q.
    EXPECT_EQ(generator.SubstituteQuantity("(of Q) delays (Q long)", 3, 5, 0), "of 5% delays (Q long)");
    // With nested brackets the pair nearest the Q is the one replaced, and the outer pair stays.
    EXPECT_EQ(generator.SubstituteQuantity("(a (Q) b)", 3, 5, 0), "(a 5% b)");
    // Of two Qs in the bracket the last takes the quantity.
    EXPECT_EQ(generator.SubstituteQuantity("(Q and Q)", 3, 5, 0), "Q and 5%");
    EXPECT_EQ(generator.SubstituteQuantity("no bracket Q", 3, 5, 0), "no bracket Q");
    // The formatter reads no argument it is not given.
    EXPECT_EQ(FormatTrafficText("%d.%02d MHz %s %x %%", {107, 9}), "107.09 MHz  %x %");
}

// The built English texts: the main table and the traffic pack's TMC event
// phrases, as a started unit loads them.
class TEnglishEnvironment : public TBareEnvironment {
public:
    // The main table is loaded first, and the && leaves the phrases alone if that fails. The file
    // contents are members declared above iLanguage, so they are destroyed after it.
    TEnglishEnvironment() {
        iMain = Read("english.lng");
        iPhrases = Read("tmc_english.lng");
        iLoaded = iLanguage.Load(nullptr, iMain.data(), int32_t(iMain.size())) > 0 &&
                  iLanguage.LoadExtra0(nullptr, iPhrases.data(), int32_t(iPhrases.size())) > 0;
    }
    std::string Text(const char* aId) override {
        // A name has to be turned into a number before the table can be asked. An unknown name
        // (below 0) and an empty string both fall back to the short table of the base class.
        const int32_t number = StringNumberOfName(aId);
        const char* text = number >= 0 ? iLanguage.String(number) : "";
        return *text ? std::string(text) : TBareEnvironment::Text(aId);
    }
    std::string TmcEventPhrase(int32_t aCode) override { return iLanguage.TmcEventPhrase(aCode); }
    static std::vector<uint8_t> Read(const char* aName) {
        // Opened as binary so that no byte is changed on the way in. A missing file gives an empty
        // vector and no error here; the test looks at iLoaded for that.
        std::ifstream in(std::string(NAV_LANGUAGE_DIR) + aName, std::ios::binary);
        // The empty braces make a default iterator, which marks the end of the stream.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<uint8_t> iMain, iPhrases;
    TLanguageHandler iLanguage;
    bool iLoaded = false;
};

// The description an RDS-TMC incident gets: the phrase of its first event,
// and the category text of its kind where the event has no phrase (or
// there is none). Kind 8 is a closure, kind 2 roadworks; every kind outside
// 1 to 10 shares one text.
TEST(RdsTexts, CategoryAndEventTextsOfTheEnglishLanguage) {
    TEnglishEnvironment env;
    ASSERT_TRUE(env.iLoaded) << "the language images in " << NAV_LANGUAGE_DIR;
    CRDSTMCTIGenerator generator(env);
    // Code 0 means no event and 1999 is a code without a phrase; both lead to the category text.
    // Quantifier 255 brings no quantity, so 115 reads plain "Slow traffic", while quantifier 4
    // with 30 adds the part on the average speed.
    struct TCase {
        int32_t iKind;
        uint16_t iCode;
        uint8_t iQuantifier;
        uint16_t iValue;
        const char* iDescription;
    } cases[] = {
        // The events the receiver reports most, by their class.
        {1, 101, 255, 0, "Stationary traffic"},
        {8, 401, 255, 0, "Closed"},
        {2, 701, 255, 0, "Roadworks"},
        {6, 201, 255, 0, "Accident"},
        {3, 115, 255, 0, "Slow traffic"},
        {3, 115, 4, 30, "Slow traffic with average speeds up to 30 km/h"},
        {5, 500, 0, 2, "2 lanes closed"},
        {7, 1301, 255, 0, "Fog"},
        // No phrase for the code, or no event: the kind's category.
        {0, 0, 255, 0, "Traffic incident"},
        {1, 0, 255, 0, "Traffic jam"},
        {2, 0, 255, 0, "Roadworks"},
        {3, 0, 255, 0, "Slow traffic"},
        {4, 0, 255, 0, "Obstruction"},
        {5, 0, 255, 0, "Lane closed"},
        {6, 0, 255, 0, "Accident"},
        {7, 0, 255, 0, "Poor visibility"},
        {8, 0, 255, 0, "Road closed"},
        {9, 0, 255, 0, "Bad weather"},
        {10, 0, 255, 0, "Restrictions"},
        {11, 0, 255, 0, "Traffic incident"},
        {8, 1999, 255, 0, "Road closed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iKind) + " " + std::to_string(c.iCode));
        CTrafficIncident incident;
        incident.iKind = c.iKind;
        incident.iEntries[0].iB = c.iCode;
        incident.iEntries[0].iC = c.iQuantifier;
        incident.iEntries[0].iE = c.iValue;
        TTrafficIncidentDetails details;
        // Creates the incident's texts on the heap and leaves the pointer in iTexts.
        generator.GenerateText(incident, details);
        ASSERT_NE(incident.iTexts, nullptr);
        EXPECT_EQ(std::string(incident.iTexts->iDescription.PtrZ()), c.iDescription);
        delete incident.iTexts;
        // Cleared after the delete, so that the incident does not go out of scope with a pointer
        // to freed memory.
        incident.iTexts = nullptr;
    }
    // Two events: the phrases one after the other.
    CTrafficIncident both;
    // The kind is a closure, yet the text starts with "Roadworks": once the events have phrases,
    // their order decides and the category is not used.
    both.iKind = 8;
    both.iEntries[0].iB = 701;
    both.iEntries[1].iB = 401;
    TTrafficIncidentDetails details;
    generator.GenerateText(both, details);
    ASSERT_NE(both.iTexts, nullptr);
    EXPECT_EQ(std::string(both.iTexts->iDescription.PtrZ()), "Roadworks. Closed");
    delete both.iTexts;
    both.iTexts = nullptr;
    // Codes without a phrase, and beyond the table.
    EXPECT_STREQ(env.iLanguage.TmcEventPhrase(0), "");
    EXPECT_STREQ(env.iLanguage.TmcEventPhrase(3), "");
    EXPECT_STREQ(env.iLanguage.TmcEventPhrase(4000), "");
}

// A tuner whose state the strategy tests set.
class TFakeTuner : public IRDSTMCTuner {
public:
    void SetListener(CPXMPMessageListener*) override {}
    void Tick() override {}
    int32_t TuningState() override { return iState; }
    int32_t TunedBefore() override { return 1; }
    int32_t SecondsSinceTuned() override { return 0; }
    int32_t SecondsSinceTraffic() override { return iTrafficAge; }
    // Follows from the state, so a test that sets iState cannot leave the two in contradiction.
    int32_t IsTuned() override { return iState == 3; }
    int32_t SetFrequency(int32_t) override { return 1; }
    int32_t PollInterval() override { return 30; }
    int32_t iState = 3, iTrafficAge = 0;
};

class TFakeCallback : public ITrafficManagerCallback {
public:
    void OnIncidentsUpdated() override {}
    int32_t UpdateIntervalSeconds() override { return 240; }
    // Limits chosen to differ from those of the strategies: a strategy that passed them on would
    // show 900 or 1,800 in the tests of DataTimeLimit.
    int32_t StrategyTimeLimit(int32_t aKind) override { return aKind == 1 ? 900 : 1800; }
    void NotifyRouteTraffic(int32_t) override {}
    int32_t IsStarted() override { return 1; }
    MDataLink* ActiveConnection() override { return nullptr; }
    void ResetFailureCount() override {}
};

TEST(TrafficStrategies, TheRdsAndLowDetailTables) {
    test::TVirtualTrafficClock clock;
    TBareEnvironment env;
    TFakeCallback callback;
    // The store is made before the provider and the strategies, which are given references to it
    // and so must not outlive it.
    CTrafficInformationManager store(env, nullptr, nullptr, nullptr);
    test::TScriptedProvider provider(env, callback, store);
    TFakeTuner tuner;
    CTrafficUIStrategyRDS rds(env, store, provider, tuner);
    provider.iStatus = EProviderUpToDate;
    // Data is up to date up to and including 540 s. After that the text steps every 300 s: from
    // 541 s it says 5 minutes, from 840 s 10 minutes, from 1,140 s 15 minutes. At 1,440 s the
    // state changes to 2 and the text says that the tuner is still searching. An icon of -1 marks
    // the row whose icon is one of a range.
    struct TRdsCase {
        int32_t iAge, iState, iIcon;
        const char* iText;
    } rdsCases[] = {
        {0, 3, 0, "StrInfoUpToDate"},     {540, 3, 0, "StrInfoUpToDate"}, {541, 1, 1, "5 minutes ago"},
        {839, 1, 1, "5 minutes ago"},     {840, 1, 2, "10 minutes ago"},  {1140, 1, 3, "15 minutes ago"},
        {1439, 1, 3, "15 minutes ago"},   {1440, 2, -1, "StrTMCStillTuning"},
    };
    for (const TRdsCase& c : rdsCases) {
        SCOPED_TRACE(c.iAge);
        tuner.iTrafficAge = c.iAge;
        EXPECT_EQ(rds.DisplayState(), c.iState);
        if (c.iIcon >= 0) EXPECT_EQ(rds.StatusIcon(), c.iIcon);
        else EXPECT_TRUE(rds.StatusIcon() >= 18 && rds.StatusIcon() <= 21);
        EXPECT_EQ(rds.StatusText(), c.iText);
    }
    // The tuner's age is still the 1,440 s of the last row; the provider's status comes before it
    // in choosing the icon.
    provider.iStatus = EProviderStarting;
    EXPECT_EQ(rds.StatusIcon(), 4);
    provider.iStatus = EProviderNone;
    EXPECT_EQ(rds.StatusIcon(), 22);
    EXPECT_EQ(rds.StatusText(), "");
    tuner.iState = ETuningNoReceiver;
    std::string question;
    // 0 means that the screen may not be shown, and the text says why.
    EXPECT_EQ(rds.CheckCanShow(&question, nullptr), 0);
    EXPECT_EQ(question, "StrTMCWrongReceiver");
    // Four hours for kind 1 and seven days for kind 2. They are the strategy's own limits, far
    // above the 900 and 1,800 s of the callback.
    EXPECT_EQ(rds.DataTimeLimit(1), 14400);
    EXPECT_EQ(rds.DataTimeLimit(2), 604800);

    // The low-detail bands step at 450, 750, 1,050 and 1,350 s.
    CTrafficUIStrategyLD ld(env, store, provider);
    // Each bound belongs to the band it opens: 449 s is band 0 and 450 s is band 1. The last band
    // has no upper end.
    for (auto [age, band] : std::vector<std::pair<int32_t, int32_t>>{
             {449, 0}, {450, 1}, {749, 1}, {750, 2}, {1050, 3}, {1349, 3}, {1350, 4}, {9000, 4}})
        EXPECT_EQ(ld.AgeBand(age), band) << age;
    provider.iStatus = EProviderUpToDate;
    struct TLdCase {
        int32_t iAge;
        const char* iText;
    } ldCases[] = {{60, "StrInfoAgeMinute"}, {3599, "59 minutes ago"}, {3600, "StrInfoAgeHour"},
                   {7200, "2 hours ago"}};
    for (const TLdCase& c : ldCases) {
        // The virtual clock stands still, so the update time is moved back instead. The clock
        // counts milliseconds, hence the 1,000, and the cast makes the product 64 bits wide.
        store.SetUpdateTime(TrafficTickMs() - int64_t(c.iAge) * 1000);
        // Ages are cut to whole units: 3,599 s is 59 minutes and not an hour. One minute and one
        // hour have texts of their own for the singular.
        EXPECT_EQ(ld.StatusText(), c.iText) << c.iAge;
    }
    provider.iStatus = EProviderSearching;
    EXPECT_EQ(ld.StatusText(), "StrInfoError");  // no error text of the provider's
    EXPECT_EQ(ld.StatusIcon(), 22);
    // Unlike the strategy for RDS, this one lets the screen open (1) and still hands back the text
    // to show.
    EXPECT_EQ(ld.CheckCanShow(&question, nullptr), 1);
    EXPECT_EQ(question, "StrInfoError");
}

TEST(TrafficStrategies, TheHighDetailAnimationAndSummary) {
    test::TVirtualTrafficClock clock;
    TBareEnvironment env;
    TFakeCallback callback;
    CTrafficInformationManager store(env, nullptr, nullptr, nullptr);
    test::TScriptedProvider provider(env, callback, store);
    // The last argument, the manager, is null; the connection state checked at the end of this
    // test rests on that.
    CTrafficUIStrategyHD hd(env, store, provider, nullptr);
    std::vector<int32_t> frames;
    for (int k = 0; k < 30; ++k) {
        // The clock moves before each reading, so each of the 30 readings is due a new frame.
        test::TVirtualTrafficClock::Advance(250);
        frames.push_back(hd.AnimationIcon());
    }
    std::vector<int32_t> expected;
    for (int32_t f = 101; f <= 117; ++f) expected.push_back(f);
    // Frames 101 to 117 run once, 17 of them; after that 106 to 117 repeat. The 13 readings left
    // are one full round of 12 and a further 106.
    for (int32_t f = 106; expected.size() < 30; f = f == 117 ? 106 : f + 1) expected.push_back(f);
    EXPECT_EQ(frames, expected);
    // Within 250 ms the frame stays; after a pause of 2 s it starts again.
    EXPECT_EQ(hd.AnimationIcon(), expected.back());
    test::TVirtualTrafficClock::Advance(2000);
    EXPECT_EQ(hd.AnimationIcon(), 101);
    // Without a manager there is no connection: state 0, tint 1.
    EXPECT_EQ(hd.DisplayState(), 0);
    EXPECT_EQ(hd.StatusTint(), 1);
    // The strategy has its own interval of 180 s and does not take the 240 s of the callback.
    EXPECT_EQ(hd.UpdateIntervalSeconds(), 180);
    EXPECT_EQ(hd.DataTimeLimit(1), 1080);
    // The severity bounds of the high-detail source.
    CTrafficIncident slow;
    slow.iSpeed = 20;
    // The bound belongs to the slower class: 20 is still class 3 and 21 is class 2.
    EXPECT_EQ(hd.SeverityClass(slow), 3);
    slow.iSpeed = 21;
    EXPECT_EQ(hd.SeverityClass(slow), 2);
    CTrafficUIStrategyLD ld(env, store, provider);
    // The two strategies draw the line in different places: at 26 the low-detail one has come down
    // to class 1 while the high-detail one still gives 2.
    EXPECT_EQ(ld.SeverityClass(slow), 2);
    slow.iSpeed = 26;
    EXPECT_EQ(ld.SeverityClass(slow), 1);
    EXPECT_EQ(hd.SeverityClass(slow), 2);
    slow.iKind = KKindClosure;
    // A closure is class 5 whatever its speed; the 26 set above is still there.
    EXPECT_EQ(ld.SeverityClass(slow), 5);
}

TEST(RdsTuner, FastPollsAfterAStationAndTheTuningStates) {
    test::TVirtualTrafficClock clock;
    TBareEnvironment env;
    CRDSTMCTuner tuner(env);
    EXPECT_EQ(tuner.TuningState(), ETuningSearching);
    EXPECT_EQ(tuner.PollInterval(), 30);
    // Frequencies are in units of 10 kHz, so 10790 is 107.90 MHz. A frequency together with a
    // station name is what makes the tuner count as tuned.
    tuner.OnFrequencyMessage(10790, "STATION1");
    EXPECT_EQ(tuner.TuningState(), ETuningTuned);
    EXPECT_EQ(tuner.TunedBefore(), 1);
    CTrafficMessage message;
    // The interval is read before each message is handed in. The first twelve polls after a
    // station is found come every 10 s, and the thirteenth is back at the usual 30 s.
    for (int32_t k = 1; k <= 13; ++k) {
        EXPECT_EQ(tuner.PollInterval(), k <= 12 ? 10 : 30) << k;
        tuner.OnTrafficMessage(message);
    }
    // "Nothing new" (-1) is dropped once the fast polls are over.
    EXPECT_EQ(tuner.SecondsSinceTraffic(), 0);
    // Losing the station: searching, tuned before 2.
    tuner.OnFrequencyMessage(10790, "<tuning>");
    EXPECT_EQ(tuner.TuningState(), ETuningSearching);
    EXPECT_EQ(tuner.TunedBefore(), 2);
    EXPECT_STREQ(tuner.Label(), "");
    // A name is not enough: with frequency 0 the tuner goes on searching.
    tuner.OnFrequencyMessage(0, "STATION1");
    EXPECT_EQ(tuner.TuningState(), ETuningSearching);
    // After SetFrequency(10790) a message of 10450: no station at 107.90.
    env.iWords.clear();
    tuner.SetFrequency(10790);
    EXPECT_EQ(tuner.RequestedFrequency(), 10790);
    // The answer names another frequency than the one asked for, so the user is told and the
    // request is dropped, which -1 stands for.
    tuner.OnFrequencyMessage(10450, "OTHER");
    // Exactly one message in the whole test so far: losing a station that nobody asked for by
    // frequency is not reported.
    ASSERT_EQ(env.iMessages.size(), 1u);
    EXPECT_EQ(env.iMessages[0], "StrRDSTMCNoStationFound");  // this environment has no format for it
    EXPECT_EQ(tuner.RequestedFrequency(), -1);
    // Twelve stations announced: 20 bytes.
    CStationHistoryMessage history;
    // The length is in bytes, with two bytes for each 16-bit station: the ten filled in below make
    // 20.
    history.iByteLength = 20;
    for (int i = 0; i < 10; ++i) history.iStations[i] = uint16_t(8800 + i);
    tuner.OnStationHistory(history);
    // The length is stored beside the stations, so a reader knows how many of the words are
    // filled.
    EXPECT_EQ(env.iWords[833], 20);
    // Two stations share one settings word, the earlier in the low half. Stations 8 and 9 are the
    // fifth pair. The shift binds tighter than the or, so no brackets are needed.
    EXPECT_EQ(uint32_t(env.iWords[832]), 8808u | 8809u << 16);
    // The receiver of a connection reports none: state 1, and the map in
    // North America is told apart.
    tuner.Activate(17);
    tuner.OnReceiverInfo(0, 0);
    EXPECT_EQ(tuner.TuningState(), ETuningNoReceiver);
    // Western longitudes are negative: the first box runs from 75 to 73 degrees west, the second
    // is round Monaco.
    EXPECT_EQ(CRDSTMCTuner::IsMapInNorthAmerica(TRect(-7500000, 4000000, -7300000, 4200000)), 1);
    EXPECT_EQ(CRDSTMCTuner::IsMapInNorthAmerica(TRect(740000, 4370000, 745000, 4375000)), 0);
}

TEST(TrafficProviders, TheAgeCheckEmptiesTheStoreOnceTheDataIsOld) {
    test::TVirtualTrafficClock clock;
    TBareEnvironment env;
    TFakeCallback callback;
    CTrafficInformationManager store(env, nullptr, nullptr, nullptr);
    test::TScriptedProvider provider(env, callback, store);
    // The pool gives out events of one fixed size, 16 of them to a page.
    CTrafficMemoryPage events(16, nullptr, int32_t(sizeof(CTrafficEvent)));
    provider.SetPools(&events, nullptr);
    // Not armed: nothing.
    EXPECT_EQ(provider.CheckAge(), 0);
    // Arms the check: a time of 0 is already past, so the next call does the work.
    provider.iNextAgeCheck = 0;
    // Never updated: 86,400 s, beyond both limits.
    EXPECT_EQ(provider.CheckAge(), 1);
    // One check does both: it marks the data as outdated and puts the provider back to starting,
    // so the screens no longer take it for up to date.
    EXPECT_EQ(provider.iOutdated, 1);
    EXPECT_EQ(provider.iStatus, EProviderStarting);
    // The next check a minute later; a fresh update clears the flag.
    EXPECT_EQ(provider.CheckAge(), 0);
    test::TVirtualTrafficClock::Advance(60000);
    // Set after the clock has moved on, so the age is 0 when the check comes due.
    provider.iLastUpdate = TrafficTickMs();
    EXPECT_EQ(provider.CheckAge(), 0);
    EXPECT_EQ(provider.iOutdated, 0);
    // A factory refuses a manager without tables (no tuner).
    test::TTrafficWorld world;
    CRDSTrafficFactory factory;
    TTrafficSourceObjects objects;
    EXPECT_EQ(factory.Create(env, world.Manager(), objects), 0);
    // A refusal must leave the objects null; the caller would otherwise take over a half-built
    // set.
    EXPECT_EQ(objects.iProvider, nullptr);
    EXPECT_EQ(objects.iStore, nullptr);
    for (int32_t high : {0, 1}) {
        CKeswithTrafficFactory online(high);
        EXPECT_EQ(online.Create(env, world.Manager(), objects), 0);
        EXPECT_EQ(objects.iStrategy, nullptr);
    }
    // With the map's tables the online factory builds its four objects; the
    // provider asks nothing while there is no online layer.
    world.Manager().MarkChanged();
    CKeswithTrafficFactory online(1);
    // The environment passed is now the world itself and no longer the bare one, whose map is
    // null.
    ASSERT_EQ(online.Create(world, world.Manager(), objects), 1);
    // The flag given to the factory chose the high-detail strategy; the type is checked because
    // the interface alone does not show it.
    ASSERT_NE(dynamic_cast<CTrafficUIStrategyHD*>(objects.iStrategy), nullptr);
    EXPECT_EQ(objects.iProvider->UpdateArea(0, 0, 3), 0);
    // The caller owns the four objects. The strategy goes first and the store after the provider,
    // as each is built on references to those deleted after it.
    delete objects.iStrategy;
    delete objects.iProvider;
    delete objects.iStore;
    delete objects.iGenerator;
}

}  // namespace
