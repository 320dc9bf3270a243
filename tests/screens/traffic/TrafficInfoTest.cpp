// The traffic information screen on the navigator with traffic on Monaco:
// the texts of an incident by layout (a jam with its length and delay:
// layout 1; a point incident without either: layout 2) and by the texts
// its source gave, on a wide and on a tall screen; the status line; the
// detail page; avoiding closes with result 1; an incident that goes while
// shown; stepping past the last; the preview's traffic and delay label.
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/language/StringNames.h"
#include "screens/traffic/TrafficInfoGadget.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "traffic/store/TrafficManager.h"

using traffictest::TmcEvent;

namespace {

constexpr uint32_t KJam = 31, KPoint = 32, KSlow = 33;

std::string Utf8(const Tdes& aText) {
    char out[1400] = {};
    aText.ToUtf8(out, sizeof out);
    return out;
}

// The screen itself, not the driving view's panel form of it (feature 212).
desttest::TOptions Plain() {
    desttest::TOptions options;
    options.iFeatures = {{212, 0}};
    return options;
}

desttest::TOptions Tall() {
    desttest::TOptions options = Plain();
    options.iWidth = 272;
    options.iHeight = 480;
    return options;
}

class TrafficInfo : public testing::Test {
protected:
    explicit TrafficInfo(const desttest::TOptions& aOptions = Plain()) : iTraffic(aOptions) {}
    void SetUp() override {
        ASSERT_TRUE(iTraffic.Ready()) << iTraffic.Error();
        // A jam on Boulevard des Moulins, a point incident at a node of the
        // map, slow traffic on Boulevard Albert 1er.
        CData& map = iTraffic.World().Data();
        TNodeRec node;
        ASSERT_TRUE(map.ReadNode(400, &node));
        CTrafficEvent point;
        point.iId = KPoint;
        point.iKind = 4;
        point.iPoint = TPoint(node.iX + 10, node.iY);
        iTraffic.Deliver({TmcEvent(KJam, 1, 100, 9, 10), point, TmcEvent(KSlow, 2, 800, 5, 20)});
        ASSERT_EQ(Manager().IncidentCount(), 3);
    }
    CTrafficManager& Manager() { return iTraffic.Manager(); }
    CTrafficIncident& Incident(uint32_t aId) { return *Manager().IncidentAt(Manager().FindIncident(aId)); }
    desttest::TDestinationUi& Ui() { return iTraffic.Ui(); }
    CTrafficInfoGadget* Screen() { return Ui().Screen<CTrafficInfoGadget>(CTrafficInfoGadget::KGadgetNumber); }
    void Open(uint32_t aId) {
        iParams = TParamsTrafficInfo();
        iParams.iMode = 1;
        iParams.iIncident = int32_t(aId);
        iParams.iWord4 = -2;
        Ui().Open(CTrafficInfoGadget::KGadgetNumber, &iParams, 111118);
    }
    // The source's texts of an incident (the store owns them).
    void Texts(uint32_t aId, const char* aDescription, const char* aReason, const char* aFrom, const char* aTo) {
        CTrafficIncident& n = Incident(aId);
        delete n.iTexts;
        n.iTexts = new TTrafficIncidentTexts;
        n.iTexts->iDescription.CopyZ(aDescription);
        n.iTexts->iReason.CopyZ(aReason);
        n.iTexts->iFrom.CopyZ(aFrom);
        n.iTexts->iTo.CopyZ(aTo);
    }
    std::string Text(const char* aName) { return Screen()->GetText(StringNumberOfName(aName)); }

    traffictest::TTrafficUi iTraffic;
    TParamsTrafficInfo iParams;
};

class TrafficInfoTall : public TrafficInfo {
protected:
    TrafficInfoTall() : TrafficInfo(Tall()) {}
};

// The lines after the first by the texts present: layout, R, F, T, three
// lines -> second, third, fourth.
struct TLayoutCase {
    int32_t iLayout;
    const char *iR, *iF, *iT;
    const char *iSecond, *iThird, *iFourth;
};

TEST_F(TrafficInfo, TheTextsOfAnIncidentByLayout) {
    // Layout 1: the jam has a length and a delay.
    const std::vector<TLayoutCase> one = {
        {1, "R", "F", "", "", "R", "F"},      {1, "R", "", "T", "", "R", "T"},
        {1, "", "F", "T", "", "F - T", ""},   {1, "R", "F", "T", "", "R", "F - T"},
        {1, "R", "", "", "", "R", ""},        {1, "", "F", "", "", "F", ""},
        {1, "", "", "T", "", "T", ""},        {1, "", "", "", "", "", ""},
        {1, "", "F", "f", "", "F", ""},  // the same place twice: T does not count
    };
    for (const TLayoutCase& c : one) {
        Texts(KJam, "Stationary traffic", c.iR, c.iF, c.iT);
        Open(KJam);
        ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
        SCOPED_TRACE(std::string("layout 1 R=") + c.iR + " F=" + c.iF + " T=" + c.iT);
        EXPECT_EQ(Screen()->BuildIncidentTexts(), 1);
        EXPECT_EQ(Utf8(Screen()->InfoLine(1)), c.iSecond);
        EXPECT_EQ(Utf8(Screen()->InfoLine(2)), c.iThird);
        EXPECT_EQ(Utf8(Screen()->InfoLine(3)), c.iFourth);
        EXPECT_EQ(Utf8(Screen()->Description()), "Stationary traffic");
        EXPECT_GT(Screen()->DistanceText().Length(), 0);
        EXPECT_GT(Screen()->DelayText().Length(), 0);
        Screen()->Close();
    }
    // Layout 2: the point incident has neither.
    const std::vector<TLayoutCase> two = {
        {2, "R", "F", "", "R", "F", ""},      {2, "R", "", "T", "R", "T", ""},
        {2, "", "F", "T", "F", "T", ""},      {2, "R", "F", "T", "R", "F - T", ""},
        {2, "R", "", "", "R", "", ""},        {2, "", "F", "", "F", "", ""},
        {2, "", "", "T", "T", "", ""},        {2, "", "", "", "", "", ""},
    };
    for (const TLayoutCase& c : two) {
        Texts(KPoint, "Accident", c.iR, c.iF, c.iT);
        Open(KPoint);
        ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
        SCOPED_TRACE(std::string("layout 2 R=") + c.iR + " F=" + c.iF + " T=" + c.iT);
        EXPECT_EQ(Screen()->BuildIncidentTexts(), 2);
        EXPECT_EQ(Utf8(Screen()->InfoLine(1)), c.iSecond);
        EXPECT_EQ(Utf8(Screen()->InfoLine(2)), c.iThird);
        EXPECT_EQ(Utf8(Screen()->InfoLine(3)), c.iFourth);
        EXPECT_EQ(Utf8(Screen()->Description()), "Accident");
        // The first line ends with " - " when it has the road.
        const std::string first = Utf8(Screen()->InfoLine(0));
        if (!first.empty()) EXPECT_EQ(first.substr(first.size() - 3), " - ");
        Screen()->Close();
    }
    // Without a text page: the data's state goes in the second line
    // (layout 1) or after the first (layout 2).
    delete Incident(KJam).iTexts;
    Incident(KJam).iTexts = nullptr;
    Open(KJam);
    EXPECT_EQ(Screen()->BuildIncidentTexts(), 1);
    EXPECT_EQ(Utf8(Screen()->InfoLine(1)), Text("StrTrafficDataUpdating")) << "while an update is received";
    iTraffic.World().Provider()->iStatus = EProviderUpToDate;
    EXPECT_EQ(Screen()->BuildIncidentTexts(), 1);
    EXPECT_EQ(Utf8(Screen()->InfoLine(1)), Text("StrTrafficDataNone"));
    Tbuf<1100> html;
    EXPECT_EQ(Screen()->BuildDetailPage(html), 0) << "no detail page without texts";
    Screen()->Close();
}

TEST_F(TrafficInfoTall, ThreeTextLinesOnATallScreen) {
    const std::vector<TLayoutCase> cases = {{1, "", "F", "T", "", "F", "T"}, {2, "R", "F", "T", "R", "F", "T"}};
    for (const TLayoutCase& c : cases) {
        const uint32_t id = c.iLayout == 1 ? KJam : KPoint;
        Texts(id, "D", c.iR, c.iF, c.iT);
        Open(id);
        ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
        EXPECT_EQ(Screen()->TextLines(), 3);
        EXPECT_EQ(Screen()->BuildIncidentTexts(), c.iLayout);
        EXPECT_EQ(Utf8(Screen()->InfoLine(1)), c.iSecond);
        EXPECT_EQ(Utf8(Screen()->InfoLine(2)), c.iThird);
        EXPECT_EQ(Utf8(Screen()->InfoLine(3)), c.iFourth);
        Screen()->Close();
    }
}

TEST_F(TrafficInfo, StatusLineDetailPageAndTheMap) {
    Texts(KJam, "stationary traffic", "an accident", "Place d'Armes", "Avenue de la Costa");
    Open(KJam);
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    Tbuf<256> status;
    Screen()->StatusLine(status);
    const int32_t at = Manager().FindIncident(KJam);
    EXPECT_EQ(Utf8(status), std::to_string(at + 1) + "/3 Stationary traffic ");
    Tbuf<1100> html;
    ASSERT_EQ(Screen()->BuildDetailPage(html), 1);
    const std::string page = Utf8(html);
    std::printf("%s\n", page.c_str());
    EXPECT_EQ(page.rfind("<font size=6><font size=+1><ul>", 0), 0u);
    EXPECT_NE(page.find("<li>an accident<br>"), std::string::npos);
    EXPECT_NE(page.find("<li>Place d'Armes - Avenue de la Costa<br>"), std::string::npos);
    EXPECT_NE(page.find("stationary traffic<font size=-1><br><ul>"), std::string::npos);
    // The map of the incident with its flow line and the delay label.
    for (int32_t i = 0; i < 400; ++i) Ui().Frames(1);
    Screen()->Invalidate();
    Ui().Frames(2);
    Ui().Picture("traffic_info_incident");
    EXPECT_GE(Screen()->Animations().AnimationCount(), 1);
    EXPECT_FALSE(Screen()->DelayLabel().IsEmpty());
    std::printf("label %d,%d-%d,%d arrow %d\n", Screen()->DelayLabel().left, Screen()->DelayLabel().top,
                Screen()->DelayLabel().right, Screen()->DelayLabel().bottom, Screen()->DelayLabelArrow());
    // The detail page opens on 13.
    Screen()->HandleCommand(13);
    Ui().Settle();
    EXPECT_EQ(Ui().Current(), 173);
}

// An incident shown without texts has them asked of its source, once while
// it stays shown; one that has them is not asked for.
TEST_F(TrafficInfo, TheTextsOfAnIncidentShownWithoutThemAreAskedFor) {
    std::vector<uint32_t>& asked = iTraffic.World().Provider()->iDetailsAsked;
    Texts(KSlow, "Roadworks", "", "", "");
    delete Incident(KJam).iTexts;
    Incident(KJam).iTexts = nullptr;
    asked.clear();
    Open(KJam);
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    for (int32_t i = 0; i < 20; ++i) Ui().Frames(1);
    Screen()->Invalidate();
    Ui().Frames(2);
    EXPECT_EQ(asked, std::vector<uint32_t>{KJam});
    Screen()->Close();
    asked.clear();
    Open(KSlow);
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    Ui().Frames(2);
    EXPECT_TRUE(asked.empty()) << "asked for an incident that has its texts";
    Screen()->Close();
}

TEST_F(TrafficInfo, AvoidingClosesWithResultOne) {
    Open(KSlow);
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    Screen()->HandleCommand(65);
    EXPECT_EQ(iParams.iResult, 1);
    EXPECT_NE(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    EXPECT_TRUE(Incident(KSlow).iFlags & KIncidentAvoidRequested);
    // Again: the request is taken back, and again result 1.
    Open(KSlow);
    Screen()->HandleCommand(97);
    EXPECT_EQ(iParams.iResult, 1);
    EXPECT_FALSE(Incident(KSlow).iFlags & KIncidentAvoidRequested);
}

TEST_F(TrafficInfo, SteppingWrapsAndAnIncidentThatGoesIsDropped) {
    Open(KJam);
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    const int32_t first = Screen()->CurrentIndex();
    for (int32_t i = 0; i < 3; ++i) Screen()->HandleCommand(23);
    EXPECT_EQ(Screen()->CurrentIndex(), first) << "three steps over three incidents";
    Screen()->HandleCommand(12);
    EXPECT_EQ(Screen()->CurrentIndex(), 0);
    // The shown incident goes from the store.
    const uint32_t shown = uint32_t(Screen()->SelectedIncident());
    std::vector<CTrafficEvent> rest;
    if (shown != KJam) rest.push_back(TmcEvent(KJam, 1, 100, 9, 10));
    if (shown != KSlow) rest.push_back(TmcEvent(KSlow, 2, 800, 5, 20));
    iTraffic.Deliver(rest);
    Ui().Frames(2);
    EXPECT_EQ(Screen()->SelectedIncident(), 0);
    EXPECT_EQ(Ui().FlashText(), Text("StrTrafficIncidentGone"));
    // Nothing left in the store: mode 1 closes.
    iTraffic.Deliver({});
    Ui().Frames(2);
    EXPECT_NE(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
}

}  // namespace
