// The map error reporting task on the started navigator with the Monaco map
// and its real correction store; the screens it opens are stood in for and
// answered as a user would. Three kinds chosen together give three reports;
// a name typed unchanged reports nothing; the summary page read verbatim;
// the postal-code entry of the map's country; the language of an
// alternative city name; the vehicle question only for the kinds that need
// it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/environment/FlashMessages.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "poi/PoiCategories.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "tasks/corrections/MapErrorReportTask.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TitledGadget.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_error_report_task_test {

namespace {

// Run switches on these numbers to know which record type lies behind a screen's void pointer, so
// a number and its cast there must change together.
constexpr int32_t KQuery = 24, KSelector = 27, KInput = 35, KMulti = 224, KSingle = 225, KLanguages = 3,
                  KHtml = 178, KVehicles = 271, KBrowser = 26, KCategories = 31;

// iRecord belongs to whoever opened the screen and is only borrowed here. Its real type follows
// from iGadget.
struct TOpen {
    int32_t iGadget;
    void* iRecord;
};
// Start appends here and Run reads the last entry. Run empties the list first, so pointers from an
// earlier run are not looked at again.
std::vector<TOpen> gShown;
// Kept at file level because the registering lambda captures nothing and reads it when it is
// called.
bool gRealBrowser = false;

// One class plays all the stood-in screens. It gives no answer itself: it notes that it was opened
// and with which record, then stays open until Run has filled in the record and closes it.
class CReportAnswered : public CTitledGadget {
public:
    explicit CReportAnswered(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 8) {}
    // A stand-in takes whatever record its opener passes: the test reads it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override { gShown.push_back({Controller()->CurrentGadgetId(), aParameters}); }
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    int32_t HandleCommand(int32_t) override { return 0; }
};
CGadget* NewReportAnswered(CGameEnvironment& aEnvironment) { return new CReportAnswered(&aEnvironment); }

// What the user does on each screen, in order of appearance.
struct TReportUser {
    // Compared with the string names of the items, not with translated text. The ticks land in the
    // list's own order, and a name missing from the list ticks nothing, which shows up as a
    // different sequence of screens.
    std::vector<std::string> iChoose;          // multi choice: the item texts ticked
    // Used up in order, one per list shown: a motorway entrance takes the kind from the first and
    // the side from the second.
    std::vector<std::string> iSingle;          // single choices, one per list, by item text
    // Used up in order by every entry screen, the comment entry included. When none are left, the
    // entry closes with the text it offered.
    std::vector<std::string> iTyped;           // entries, one per entry
    // The value is a button index. For "(extra info)", 0 leads to a comment entry, which takes the
    // next text of iTyped, and 1 goes straight on to the summary.
    std::map<std::string, int32_t> iAnswers;   // questions by message name (default first button)
    // Any negative value cancels the language list.
    int32_t iLanguage = -1;                    // the language list's index
    int32_t iCategory = -1;                    // the category list's choice
    int32_t iVehicleClass = 0;
};

// Holds one started navigator per test and plays the user in it. Tests check Started() before
// using the other accessors, which all go through iBrowser, and skip when there is no data.
class TReportWorld {
public:
    explicit TReportWorld(bool aRealBrowser = false) {
        // Set before iBrowser is created, as the hook below reads it while registering the
        // screens.
        gRealBrowser = aRealBrowser;
        // Without captures the hook refers to no particular world, so it may outlive this one; the
        // next world installs its own.
        uitest::gExtraScreens = [](CGadgetController& aController) {
            for (int32_t number :
                 {KQuery, KSelector, KInput, KMulti, KSingle, KLanguages, KHtml, KVehicles, KBrowser, KCategories}) {
                // Leaves the number to the real screen class, which the test must have added with
                // AddHtmlScreenClasses before building the world.
                if (number == KHtml && gRealBrowser) continue;
                const TGadgetRow* row = FindGadgetRow(number);
                aController.RegisterGadgetClass(number, &NewReportAnswered, row ? row->iName : "CReportAnswered");
            }
        };
        // The task under test is the real one; the screens it opens are what gets replaced.
        AddMapErrorReportTaskClass();
        iBrowser = std::make_unique<browsetest::TMapBrowser>();
        if (Started()) Environment().Features().SetFeature(123, 1);
    }
    bool Started() const { return iBrowser->Started(); }
    CGameEnvironment& Environment() { return iBrowser->Environment(); }
    CData& Map() { return *Environment().GetMapData(); }
    CMapCorrections& Store() { return *Environment().MapCorrections(); }
    CGadgetController& Controller() { return iBrowser->Ui().Controller(); }
    // Looks the text up through the current gadget, which must therefore be a CTitledGadget
    // because the cast is unchecked. A null text becomes an empty string.
    std::string Text(int32_t aId) {
        const char* text = static_cast<CTitledGadget*>(Controller().CurrentGadget())->GetText(aId);
        return text ? text : "";
    }
    // The point is fixed, so repeated calls give the same street, and a test may ask for a fresh
    // copy after changing an earlier one.
    TLocation Street() {
        TLocation place;
        Map().SnapLocationToRoad(place, TPoint(741650, 4373250), 1, nullptr, 300, 0);
        return place;
    }
    // The pointers lead into the store's own records. Fetch them again after each Run that may add
    // a report instead of keeping them across it.
    std::vector<const TPatchRecord*> Reports() {
        std::vector<const TPatchRecord*> out;
        // The user store can hold other kinds of correction as well, so the reports are picked out
        // by type.
        for (const TPatchRecord& r : Store().UserStore().Records())
            if (r.iType == EPatchReport) out.push_back(&r);
        return out;
    }

    // Runs category aCategory on aPlace; the screens shown, in order.
    std::vector<std::string> Run(int32_t aCategory, const TLocation& aPlace, const TReportUser& aUser) {
        gShown.clear();
        iPages.clear();
        iEntries.clear();
        // The record is a member and survives from run to run, so what the last task left in it,
        // such as iSent, has to go first.
        iRecord.Reset(0);
        iRecord.iReportKind = aCategory;
        iRecord.iLocation = aPlace;
        iRecord.iLocationGiven = 1;
        // The task works on iRecord itself, not on a temporary, so tests can read the outcome
        // there afterwards. Its first screen must be open when this returns, or the loop below
        // ends at once with nothing shown.
        Controller().PushGadget(CTask_MapErrorReporting::KGadgetNumber, &iRecord, 26077, 0);
        std::vector<std::string> shown;
        // Local counters, so each run starts again at the first answer of its user.
        size_t single = 0, typed = 0;
        // A bound against a task that keeps opening screens. The longest sequence expected in
        // these tests has 13, well below 60.
        for (int32_t guard = 0; guard < 60; ++guard) {
            // Must come before the check on gShown: the real browser adds nothing to that list, so
            // the loop would take it for the end of the task.
            if (gRealBrowser && Controller().CurrentGadgetId() == KHtml) {
                // The real browser shows the page: its picture, then Send.
                shown.push_back("browser");
                iBrowser->Frames(3);
                iPicture = iBrowser->WritePicture("error-report-summary");
                Controller().CurrentGadget()->HandleCommand(15);  // Send
                iBrowser->Frames(1);
                continue;
            }
            if (gShown.empty() || Controller().CurrentGadgetId() != gShown.back().iGadget) break;
            const TOpen open = gShown.back();
            // Each case writes the answer straight into the opener's record, as the real screen
            // would, and adds a word to the sequence the tests compare.
            switch (open.iGadget) {
                case KQuery: {
                    auto& q = *static_cast<TParamsQueryGadget*>(open.iRecord);
                    // A negative id has no string name, so the question about extra information
                    // gets a label of its own, which is also its key in iAnswers.
                    const std::string name = q.iMessageText >= 0 ? StringName(q.iMessageText) : "(extra info)";
                    shown.push_back(name);
                    const auto a = aUser.iAnswers.find(name);
                    q.iAnswerIndex = a == aUser.iAnswers.end() ? 0 : a->second;
                    break;
                }
                case KMulti: {
                    auto& c = *static_cast<TParamsChoiceGadget*>(open.iRecord);
                    shown.push_back("multi");
                    // Only adds ticks; entries the task had already selected stay selected.
                    for (int32_t i = 0; i < c.iCount; ++i)
                        for (const std::string& want : aUser.iChoose)
                            if (StringName(c.iEntries[i].iText) == want) c.iEntries[i].iSelected = 1;
                    break;
                }
                case KSingle: {
                    auto& c = *static_cast<TParamsChoiceGadget*>(open.iRecord);
                    shown.push_back("single");
                    const std::string want = single < aUser.iSingle.size() ? aUser.iSingle[single++] : "";
                    // Writes every entry, so a selection preset by the task is cleared unless it
                    // is the wanted one.
                    for (int32_t i = 0; i < c.iCount; ++i)
                        c.iEntries[i].iSelected = StringName(c.iEntries[i].iText) == want ? 1 : 0;
                    break;
                }
                case KInput: {
                    auto& in = *static_cast<TParamsGenericInputGadget*>(open.iRecord);
                    shown.push_back("entry");
                    iEntries.push_back(&in);
                    // The offered text and limits are copied before the typed text goes in;
                    // afterwards the offer would be overwritten.
                    iEntryTexts.push_back(in.iText.PtrZ());
                    iEntryLimits.push_back({in.iMinValue, in.iMaxValue, int32_t(in.iBrowserFlags)});
                    if (typed < aUser.iTyped.size()) in.iText.Copy(Tbuf<256>(aUser.iTyped[typed++].c_str()));
                    in.iCancelled = 0;
                    break;
                }
                case KHtml: {
                    auto& h = *static_cast<TParamsHtmlBrowserGadget*>(open.iRecord);
                    shown.push_back("summary");
                    // Copied while the browser is open, since the text belongs to the opener. A
                    // null page is kept as an empty one, so the page count still matches the
                    // summaries shown.
                    iPages.push_back(h.iText ? h.iText : "");
                    EXPECT_EQ(h.iCharset, 1) << "the page is UTF-8";
                    // Neither cancelled nor gone back stands for the user pressing Send.
                    h.iCancelled = h.iWentBack = 0;
                    break;
                }
                case KLanguages: {
                    auto& l = *static_cast<TParamsLanguageChooser*>(open.iRecord);
                    shown.push_back("languages");
                    l.iChosen = aUser.iLanguage;
                    l.iCancelled = aUser.iLanguage < 0;
                    break;
                }
                case KCategories:
                    shown.push_back("categories");
                    static_cast<destpoi::TParamsBrowsePoi*>(open.iRecord)->iChosenCategory = aUser.iCategory;
                    break;
                case KVehicles:
                    shown.push_back("vehicle");
                    // The chosen class goes into the first integer of the record.
                    static_cast<int32_t*>(open.iRecord)[0] = aUser.iVehicleClass;
                    break;
                case KSelector: {
                    // The place preset is confirmed.
                    auto& selector = *static_cast<TParamsLocationSelector*>(open.iRecord);
                    shown.push_back("selector");
                    // A selector opened without a place gets the one given to Run; a preset place
                    // is left as it is.
                    if (selector.iLocation.iKind == ELocationEmpty) selector.iLocation = iRecord.iLocation;
                    selector.iCancelled = 0;
                    break;
                }
                // Reached by a registered number that has no case, such as KBrowser. It appears as
                // "gadget 26" and is closed, so the comparison in the test names the unexpected
                // screen.
                default: shown.push_back("gadget " + std::to_string(open.iGadget)); break;
            }
            // Comes last because closing hands control back to the task, which reads the record
            // and may open its next screen. Answers written later would be missed.
            Controller().CurrentGadget()->CloseWithResult(0);
        }
        EXPECT_NE(Controller().CurrentGadgetId(), CTask_MapErrorReporting::KGadgetNumber) << "the task is still open";
        return shown;
    }

    // A pointer, so that the constructor can set the globals and register the task before the
    // navigator is built.
    std::unique_ptr<browsetest::TMapBrowser> iBrowser;
    TParamsMapErrorReport iRecord{nullptr};
    std::vector<std::string> iPages;
    // Filled only when the real browser is used; otherwise it stays empty.
    std::string iPicture;
    std::vector<TParamsGenericInputGadget*> iEntries;
    std::vector<std::string> iEntryTexts;
    struct TLimits {
        int32_t iMin, iMax, iFlags;
    };
    std::vector<TLimits> iEntryLimits;
};

std::string Join(const std::vector<std::string>& aList) {
    std::string text;
    for (const std::string& item : aList) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The kinds are ticked in one list and then worked through in turn, each with its own question,
// summary and thanks, while the place is asked for just once. The first kind needs no entry, so
// "Rue Neuve" goes to the second and "2-10" to the third.
TEST(MapErrorReport, ThreeKindsGiveThreeReportsAtOnePlace) {
    TReportWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Street();
    ASSERT_TRUE(street.IsOnLine());
    TReportUser user;
    user.iChoose = {"StrMapErrorStreetDoesNotExist", "StrMapErrorWrongStreetName", "StrMapErrorWrongHouseNumbers"};
    user.iTyped = {"Rue Neuve", "2-10"};
    // Button 1 declines the comment. With button 0 a comment entry would open and swallow the next
    // typed text.
    user.iAnswers = {{"(extra info)", 1}};
    // Counted beforehand because the store may already hold reports; the checks then look only at
    // what was added.
    const size_t before = world.Reports().size();
    const auto shown = world.Run(0, street, user);
    // No vehicle question: none of these kinds needs it.
    EXPECT_EQ(Join(shown),
              "selector, multi, (extra info), summary, StrMapErrorThankYouMessage, entry, (extra info), summary, "
              "StrMapErrorThankYouMessage, entry, (extra info), summary, StrMapErrorThankYouMessage");
    const auto reports = world.Reports();
    ASSERT_EQ(reports.size(), before + 3);
    // In the order the reports are written: the missing street, the wrong name, the wrong house
    // numbers.
    const int32_t types[] = {113, 122, 213};
    for (int32_t i = 0; i < 3; ++i) {
        const TPatchRecord& r = *reports[before + size_t(i)];
        EXPECT_EQ(r.iValue, types[i]);
        EXPECT_EQ(r.iShare, EShareReport);
        TPoint at;
        ASSERT_TRUE(r.Point(EFieldPosition, at));
        EXPECT_EQ(at, street.iPoint) << "each report at the place chosen once";
    }
    // Index 1 of the name field is the name itself; index 0 holds the language, as the German city
    // name further down shows.
    EXPECT_EQ(reports[before + 1]->Text(EFieldName, 1), "Rue Neuve");
    EXPECT_EQ(reports[before + 2]->Text(EFieldHouseNumbers), "2-10");
    EXPECT_EQ(world.iEntryTexts.at(1), "?-?") << "no house numbers known: the entry offers ?-?";
    // Three reports still give 1, so this is a flag and not a count.
    EXPECT_EQ(world.iRecord.iSent, 1);
}

TEST(MapErrorReport, AnUnchangedNameReportsNothing) {
    TReportWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    TLocation street = world.Street();
    TReportUser user;
    user.iChoose = {"StrMapErrorWrongStreetName"};
    const size_t before = world.Reports().size();
    // Cleared first, so that the message read at the end must come from this run.
    world.iBrowser->Environment().ClearFlashMessage();
    // The list of typed texts is empty, so the entry keeps the name it offered, and the task ends
    // without a summary or a thank-you.
    const auto shown = world.Run(0, street, TReportUser{user.iChoose, {}, {}, {}, -1, 0});
    // The entry closed with the name it offered.
    EXPECT_EQ(Join(shown), "selector, multi, entry");
    EXPECT_EQ(world.Reports().size(), before);
    EXPECT_EQ(world.iRecord.iSent, 0);
    EXPECT_EQ(std::string(Tbuf<256>(world.Environment().FlashMessage().iText).PtrZ()), "Nothing to report");
}

TEST(MapErrorReport, TheSummaryPageVerbatim) {
    TReportWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    TLocation street = world.Street();
    // A fixed title makes the location line of the page predictable, whatever street the point
    // snaps to.
    street.iTitle.Copy(Tbuf<32>("Avenue Albert II"));
    street.iName.Copy(street.iTitle);
    TReportUser user;
    user.iChoose = {"StrMapErrorWrongStreetName"};
    // "(extra info)" has no answer set and so takes button 0. The first text is the corrected name
    // and the second becomes the comment.
    user.iTyped = {"Rue Neuve", "Signs say so"};
    world.Run(0, street, user);
    ASSERT_EQ(world.iPages.size(), 1u);
    // Read from the environment, as the name depends on the map data in use.
    const std::string map = Tbuf<128>(world.Environment().CurrentMapName()).PtrZ();
    // The comparison is exact, including the lower-case "size" in the font tag of the error kind.
    const std::string expected =
        "<FONT SIZE=6 COLOR=GRAY>Map:</FONT><BR><FONT SIZE=5 COLOR=BLACK>" + map +
        "</FONT><BR><BR>"
        "<FONT SIZE=6 COLOR=GRAY>Error location:</FONT><BR><FONT SIZE=5 COLOR=BLACK>Avenue Albert II</FONT><BR><BR>"
        "<FONT SIZE=6 COLOR=GRAY>Map error report</FONT><BR><FONT size=5 COLOR=RED>Wrong street name</FONT><BR><BR>"
        "<FONT SIZE=6 COLOR=GRAY>Corrected name:</FONT><BR><FONT SIZE=5 COLOR=GREEN>Rue Neuve</FONT><BR><BR>"
        "<FONT SIZE=6 COLOR=GRAY>Comments:</FONT><BR><FONT SIZE=5 COLOR=BLACK>Signs say so</FONT><BR><BR>";
    EXPECT_EQ(world.iPages[0], expected);
}

TEST(MapErrorReport, TheSummaryInTheHtmlBrowser) {
    AddHtmlScreenClasses();
    TReportWorld world(true);
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    TLocation street = world.Street();
    TReportUser user;
    user.iChoose = {"StrMapErrorWrongStreetName"};
    user.iTyped = {"Rue Neuve", "Signs say so"};
    const size_t before = world.Reports().size();
    const auto shown = world.Run(0, street, user);
    // Printed so that someone can find the picture and look at the page; the test does not compare
    // it.
    std::cout << "picture: " << world.iPicture << "\n";
    EXPECT_EQ(Join(shown), "selector, multi, entry, (extra info), entry, browser, StrMapErrorThankYouMessage");
    EXPECT_EQ(world.Reports().size(), before + 1) << "Send in the browser writes the report";
}

TEST(MapErrorReport, PostcodesOfTheMapsCountryAndTheAlternativeNamesLanguage) {
    TReportWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Street();
    TReportUser user;
    user.iSingle = {"StrMapErrorDifferentPostCode"};
    user.iTyped = {"98000"};
    user.iAnswers = {{"(extra info)", 1}};
    const size_t before = world.Reports().size();
    EXPECT_EQ(Join(world.Run(6, street, user)),
              "single, selector, entry, (extra info), summary, StrMapErrorThankYouMessage");
    // Monaco's postcodes are numbers: a number entry from 1 to 99999999.
    ASSERT_EQ(world.iEntryLimits.size(), 1u);
    // Checked before the second run below, whose own entry is added to the same list.
    EXPECT_EQ(world.iEntryLimits[0].iMin, 1);
    EXPECT_EQ(world.iEntryLimits[0].iMax, 99999999);
    ASSERT_EQ(world.Reports().size(), before + 1);
    EXPECT_EQ(world.Reports().back()->iValue, 227);
    EXPECT_EQ(world.Reports().back()->Text(EFieldPostalCode), "98000");

    // An alternative city name in German.
    TReportUser city;
    city.iSingle = {"StrMapErrorAlternativeCityName"};
    city.iTyped = {"Monaco-Ville"};
    city.iLanguage = 1;  // 2042, German
    city.iAnswers = {{"(extra info)", 1}};
    // The language list follows the name entry, and its choice is stored beside the name in the
    // same field.
    EXPECT_EQ(Join(world.Run(7, street, city)),
              "single, selector, entry, languages, (extra info), summary, StrMapErrorThankYouMessage");
    const TPatchRecord& r = *world.Reports().back();
    EXPECT_EQ(r.iValue, 219);
    EXPECT_EQ(r.Text(EFieldName, 0), "GER");
    EXPECT_EQ(r.Text(EFieldName, 1), "Monaco-Ville");
}

TEST(MapErrorReport, APointOfInterestsNameAndCategoryAndAMotorwayEntrance) {
    TReportWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    CPoiCategories& categories = *world.Environment().GetPoiCategories();
    // Two categories are needed: entry 0 is the point's present one and entry 1 the correction.
    ASSERT_GT(categories.Count(), 1);
    TLocation poi = world.Street();
    poi.iOrigin = 6;
    // The category id the task compares the new choice with; choosing the same id again further
    // down reports nothing.
    poi.iPacked = categories.Entry(0).iId;
    poi.SetTitle(Tbuf<32>("Chez Test"));
    TReportUser user;
    user.iChoose = {"StrMapErrorWrongPOIName", "StrMapErrorWrongPOICategory"};
    // One text is enough, since the second kind takes its answer from the category list. No
    // selector opens for this category of report either.
    user.iTyped = {"Chez Neuf"};
    user.iCategory = categories.Entry(1).iId;
    user.iAnswers = {{"(extra info)", 1}};
    const size_t before = world.Reports().size();
    EXPECT_EQ(Join(world.Run(2, poi, user)),
              "multi, entry, (extra info), summary, StrMapErrorThankYouMessage, categories, (extra info), summary, "
              "StrMapErrorThankYouMessage");
    auto reports = world.Reports();
    ASSERT_EQ(reports.size(), before + 2);
    EXPECT_EQ(reports[before]->iValue, 201);
    EXPECT_EQ(reports[before]->Text(EFieldPoiName), "Chez Neuf");
    EXPECT_EQ(reports[before + 1]->iValue, 202);
    int32_t category = 0;
    ASSERT_TRUE(reports[before + 1]->Word(EFieldCategory, category));
    EXPECT_EQ(category, user.iCategory);
    ASSERT_EQ(world.iPages.size(), 2u);
    // The place's text names the point's category after it.
    const int32_t text = categories.GetNameTextId(0);
    std::string categoryName =
        text == KPoiOwnName ? std::string(Tbuf<256>(categories.Entry(0).iName).PtrZ()) : world.Text(text);
    EXPECT_NE(world.iPages[0].find("<BR>" + categoryName + "</FONT>"), std::string::npos) << world.iPages[0];
    // The same category chosen again: nothing to report.
    user.iChoose = {"StrMapErrorWrongPOICategory"};
    user.iCategory = poi.iPacked;
    EXPECT_EQ(Join(world.Run(2, poi, user)), "multi, categories");
    EXPECT_EQ(world.Reports().size(), before + 2);

    // A motorway entrance on the wrong side: the type from the side chosen,
    // the vehicle known (a car), asked permanent or temporary.
    (*world.Environment().GetSettings())[38956] = 1;
    TReportUser entrance;
    // The first answer picks the kind, the second the side. The opening question, entrance or
    // exit, is not among the answers and so takes its first button.
    entrance.iSingle = {"StrMapErrorEntranceOnOppositeSide", "StrMapErrorLeftEntranceOnRight"};
    entrance.iAnswers = {{"(extra info)", 1}, {"StrTypeOfChangeQuestion", 0}};
    EXPECT_EQ(Join(world.Run(3, world.Street(), entrance)),
              "StrMapErrorAskEntranceOrExit, single, selector, single, (extra info), summary, StrTypeOfChangeQuestion, "
              "StrMapErrorThankYouMessage");
    EXPECT_EQ(world.Reports().back()->iValue, 189);
    // A permanent change reported for a car gives 1, with nothing added for a temporary one.
    EXPECT_EQ(int32_t(world.Reports().back()->iFlags), 1);
}

TEST(MapErrorReport, TheVehicleIsAskedOnlyWhereItMatters) {
    TReportWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Street();
    (*world.Environment().GetSettings())[38956] = 0;
    TReportUser user;
    user.iChoose = {"StrMapErrorWrongMaxSpeed"};
    user.iTyped = {"30"};
    user.iAnswers = {{"(extra info)", 1}, {"StrTypeOfChangeQuestion", 1}};
    // Used because the setting is 0 here, which makes the task ask for the vehicle after the
    // summary.
    user.iVehicleClass = 2;  // a van
    EXPECT_EQ(Join(world.Run(0, street, user)),
              "selector, multi, entry, (extra info), summary, vehicle, StrTypeOfChangeQuestion, StrMapErrorThankYouMessage");
    const TPatchRecord& r = *world.Reports().back();
    EXPECT_EQ(r.iValue, 211);
    // 0x1001 is 1, the same low value the car gave above, plus 0x1000 for the temporary change
    // chosen with button 1.
    EXPECT_EQ(int32_t(r.iFlags), 0x1001) << "a van, temporary";
    // The answer is kept in the settings, so the vehicle need not be asked for again.
    EXPECT_EQ((*world.Environment().GetSettings())[38956], 2);
    // A truck known: no questions, flags 2.
    (*world.Environment().GetSettings())[38956] = 3;
    user.iTyped = {"20"};
    EXPECT_EQ(Join(world.Run(0, street, user)),
              "selector, multi, entry, (extra info), summary, StrMapErrorThankYouMessage");
    EXPECT_EQ(int32_t(world.Reports().back()->iFlags), 2);
}

}  // namespace

}  // namespace map_error_report_task_test
