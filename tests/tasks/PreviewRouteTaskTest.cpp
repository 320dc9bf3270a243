// The A-to-B planning task on the started navigator: both places picked in
// the selector, the most recent destination offered, the traffic question
// refused until the keep-asking question comes (after the 3rd, 10th and
// 25th refusal) and No to it, which stops the question for good and is in
// the saved settings; the opener's word set to 0 only when a plan's summary
// closed.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/stream/SerialStream.h"
#include "search/LocationLists.h"
#include "tasks/PreviewRouteTask.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace preview_route_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KSummary = 1, KPanelSummary = 2, KQuery = 24, KSelector = 27;

class CTrafficPreview : public CTask_PreviewRoute {
public:
    using CTask_PreviewRoute::CTask_PreviewRoute;

protected:
    int32_t OffersTrafficFetch() override { return 1; }  // a traffic service that takes the request
};
CGadget* NewTrafficPreview(CGameEnvironment& aEnvironment) { return new CTrafficPreview(&aEnvironment); }

int32_t SavedWord(const std::string& aFolder, int32_t aWord) {
    test::TFakeSettingsHost host(aFolder);
    auto settings = std::make_unique<CGameSettings>(host);
    (*settings)[aWord] = -12345;
    std::unique_ptr<CSerialStream> stream(new CSerialStream);
    const std::string path = aFolder + "/newsettings.dat";
    if (stream->Open(false, Tptr(path.c_str())) != 0) return -12345;
    settings->LoadOrSaveGlobal(*stream);
    stream->Close();
    return (*settings)[aWord];
}

struct TPreviewUi {
    TPreviewUi() : iUi(Options()) {
        if (!iUi.Started()) return;
        iUi.Controller().RegisterGadgetClass(CTask_PreviewRoute::KGadgetNumber, &NewTrafficPreview,
                                             "CTask_PreviewRoute");
        for (int32_t w : {383, 789, 769, 770, 775, 776, 777, 778, 781, 782, 821, 822}) iUi.Word(w) = 0;
    }
    static THarnessOptions Options() {
        THarnessOptions o;
        o.iStandIns = {KSummary, KPanelSummary, KQuery, KSelector};
        return o;
    }
    static void Pick(void* aRecord, int32_t aX, const char* aName) {
        auto* r = static_cast<TParamsLocationSelector*>(aRecord);
        r->iLocation.SetPosition(TPoint(aX, 4373500), 0, nullptr);
        r->iLocation.SetTitle(Tptr(aName));
        r->iCancelled = 0;
    }
    // One run to the plan: the traffic question's answer (-1 not asked),
    // and whether the keep-asking question came (answered with aKeep).
    int32_t Run(bool aFetch, bool aKeep, bool& aKeepAsked) {
        aKeepAsked = false;
        iUi.Open(CTask_PreviewRoute::KGadgetNumber, &iWord, 94);
        EXPECT_EQ(iWord, 1);
        EXPECT_EQ(iUi.Current(), KSelector);
        iUi.Answer([](void* r) { Pick(r, 742000, "From"); });
        if (iUi.Current() == KQuery) {  // the most recent destination offered: No
            EXPECT_EQ(static_cast<TParamsQueryGadget*>(iUi.LastOpened().iRecord)->iMessageText, 525);
            iUi.Answer();
        }
        EXPECT_EQ(iUi.Current(), KSelector);
        iUi.Answer([](void* r) { Pick(r, 742800, "To"); });
        int32_t asked = -1;
        if (iUi.Current() == KQuery) {
            EXPECT_EQ(static_cast<TParamsQueryGadget*>(iUi.LastOpened().iRecord)->iMessageText, 805);
            asked = aFetch;
            iUi.Answer([aFetch](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = aFetch; });
            if (iUi.Current() == KQuery) {
                EXPECT_EQ(static_cast<TParamsQueryGadget*>(iUi.LastOpened().iRecord)->iMessageText, 806);
                aKeepAsked = true;
                iUi.Answer([aKeep](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = aKeep; });
            }
        }
        const int32_t summary = iUi.Current();
        EXPECT_TRUE(summary == KSummary || summary == KPanelSummary) << summary;
        EXPECT_EQ(iWord, 1);
        iUi.Answer();
        EXPECT_EQ(iWord, 0);
        return asked;
    }
    THarness iUi;
    int32_t iWord = 5;
};

TEST(PreviewRoute, TheTrafficQuestionRefusedAndSwitchedOff) {
    TPreviewUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    std::vector<int32_t> keepAsked;
    bool keep = false;
    for (int32_t refusal = 1; refusal <= 38; ++refusal) {
        ASSERT_EQ(ui.Run(false, true, keep), 0) << refusal;
        if (keep) keepAsked.push_back(refusal);
    }
    // After the 3rd, then 10 and 25 refusals later, each once.
    EXPECT_EQ(keepAsked, (std::vector<int32_t>{3, 13, 38}));
    EXPECT_EQ(ui.iUi.Word(CTask_PreviewRoute::KWordTrafficBits), 7);
    EXPECT_EQ(ui.iUi.Word(CTask_PreviewRoute::KWordRefusals), 0);
    // Accepting fetches traffic for this plan and counts no refusal.
    EXPECT_EQ(ui.Run(true, true, keep), 1);
    EXPECT_EQ(ui.iUi.Word(CTask_PreviewRoute::KWordRefusals), 0);

    // A fresh count with the bits cleared: the third refusal asks, No stops the question for good.
    ui.iUi.Word(CTask_PreviewRoute::KWordTrafficBits) = 0;
    for (int32_t refusal = 1; refusal <= 3; ++refusal) ui.Run(false, false, keep);
    EXPECT_TRUE(keep);
    EXPECT_EQ(ui.iUi.Word(CTask_PreviewRoute::KWordTrafficBits), 8 | 1);
    EXPECT_EQ(ui.Run(false, false, keep), -1) << "no traffic question any more";
    // In the saved settings too.
    ui.iUi.Environment().SaveSettingsNow(0);
    EXPECT_EQ(SavedWord(ui.iUi.iUi.iBridge.iFolder.Os(), CTask_PreviewRoute::KWordTrafficBits) & 8, 8);
}

TEST(PreviewRoute, NoPlaceLeavesTheWordAndTheSamePlaceIsAskedAgain) {
    TPreviewUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.iUi.Open(CTask_PreviewRoute::KGadgetNumber, &ui.iWord, 94);
    ui.iUi.Answer([](void* r) { static_cast<TParamsLocationSelector*>(r)->iCancelled = 1; });
    EXPECT_EQ(ui.iUi.Events(), "result 94");
    EXPECT_EQ(ui.iWord, 1);
    // The destination where the departure is: said, and the destination asked again.
    ui.iUi.Open(CTask_PreviewRoute::KGadgetNumber, &ui.iWord, 94);
    ui.iUi.Answer([](void* r) { TPreviewUi::Pick(r, 742000, "From"); });
    if (ui.iUi.Current() == KQuery) ui.iUi.Answer();
    ASSERT_EQ(ui.iUi.Current(), KSelector);
    ui.iUi.Answer([](void* r) { TPreviewUi::Pick(r, 742000, "Same"); });
    EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrDestSameAsDeparture"));
    ASSERT_EQ(ui.iUi.Current(), KSelector);
    EXPECT_EQ(ui.iUi.Opened().size(), 3u);
    ui.iUi.Answer([](void* r) { static_cast<TParamsLocationSelector*>(r)->iCancelled = 1; });
    EXPECT_EQ(ui.iWord, 1);
    EXPECT_EQ(ui.iUi.Events(), "result 94");
}

}  // namespace

}  // namespace preview_route_task_test
