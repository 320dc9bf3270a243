// The phone menu in the started navigator (no phone connected), with the
// screens it opens for the speakers stood in for: the choice of where
// music and the voice are played, each chosen output set up in turn (the
// hi-fi unit paired, the transmitter introduced, its main-menu item, the
// pause question), and the phone-status box laid out by the menu on a
// unit that manages its phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/environment/PhoneOverlays.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "screens/phone/call/CallDisplay.h"
#include "screens/phone/call/ContactLists.h"
#include "screens/phone/menu/MenuPhones.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

// One start of a stand-in: the screen, its record and the result code its
// opener waits for.
struct TOpened {
    int32_t iGadget;
    void* iRecord;
    int32_t iCode;
};
std::vector<TOpened> gOpened;

class CStandIn : public CTitledGadget {
public:
    explicit CStandIn(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {}
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override {
        CGadgetController* controller = Controller();
        const int32_t depth = controller ? controller->StackDepth() : 0;
        const int32_t code = depth > 0 ? controller->StackEntry(depth - 1).iResultCode : 0;
        gOpened.push_back({controller ? controller->CurrentGadgetId() : -1, aParameters, code});
    }
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
};
CGadget* NewStandIn(CGameEnvironment& aEnvironment) { return new CStandIn(&aEnvironment); }

// The speaker screens, the headset pairing, the questions, the tutorial
// and the transmitter's settings.
constexpr int32_t KStoodIn[] = {10, 24, 105, 230, 233, 234};

// The quick menu's items (count, then six).
bool HasQuickItem(CGameSettings& aSettings, int32_t aItem) {
    const int32_t* list = aSettings.GetQuickMenuList();
    for (int32_t i = 0; i < list[0] && i < 6; ++i)
        if (list[1 + i] == aItem) return true;
    return false;
}

struct TMenu {
    explicit TMenu(bool aMusicPlayer) {
        AddPhoneMenuScreenClasses();
        gOpened.clear();
        uitest::gExtraScreens = [](CGadgetController& aController) {
            for (const int32_t n : KStoodIn) aController.RegisterGadgetClass(n, &NewStandIn, "CStandIn");
        };
        started = ui.Start();
        if (!started) return;
        ui.Environment().Features().SetFeature(CMenuPhones::KFeatureMusicPlayer, aMusicPlayer ? 1 : 0);
        record.Reset();
        record.iPage = 66;  // the audio page
        ui.Controller().PushGadget(CMenuPhones::KGadgetNumber, &record, 7, 0);
        ui.Frames(2);
        menu = static_cast<CMenuPhones*>(ui.Controller().GetGadget(CMenuPhones::KGadgetNumber));
    }
    CGameSettings& Settings() { return *ui.Environment().GetSettings(); }
    int32_t Current() { return ui.Controller().CurrentGadgetId(); }
    const TOpened& Last() { return gOpened.back(); }
    // The stand-in shown now closes (its opener's flow goes on).
    void CloseCurrent() {
        ui.Controller().CurrentGadget()->CloseWithResult(0);
        ui.Frames(2);
    }
    // The speaker screen on top chooses: it writes the choice into its
    // opener's word and the settings, as the real screens do.
    void Choose(int32_t aChoice) {
        ASSERT_FALSE(gOpened.empty());
        const TOpened& screen = Last();
        *static_cast<int32_t*>(screen.iRecord) = aChoice;
        if (aChoice >= 0) {
            if (screen.iGadget == 233) Settings().SetMusicSpeaker(aChoice);
            else Settings().SetVoiceSpeaker(aChoice);
        }
        CloseCurrent();
    }
    void Answer(int32_t aIndex) {
        auto* query = static_cast<TParamsQueryGadget*>(Last().iRecord);
        query->iAnswerAffirmative = aIndex == 0;
        query->iAnswerCancelled = aIndex == 1;
        query->iAnswerIndex = aIndex;
        CloseCurrent();
    }
    std::vector<int32_t> Screens() const {
        std::vector<int32_t> out;
        for (const TOpened& o : gOpened) out.push_back(o.iGadget);
        return out;
    }

    uitest::TUiBridge ui;
    TParamsMenuGadget record;
    CMenuPhones* menu = nullptr;
    bool started = false;
};

}  // namespace

// A voice on the line output and music on a hi-fi unit: the voice screen,
// then the music screen; the hi-fi unit is paired first, the line output
// needs nothing; with no hi-fi unit paired afterwards the music pauses for
// calls; the menu closes once both are set up.
TEST(PhoneMenuSpeakers, EachChosenOutputIsSetUpInTurn) {
    TMenu m(true);
    ASSERT_TRUE(m.started);
    ASSERT_NE(m.menu, nullptr);
    m.Settings().SetAudioFlag(0);
    m.menu->Dispatch(24195);
    ASSERT_EQ(m.Current(), 234);
    EXPECT_EQ(m.Last().iCode, 24042);
    m.Choose(CMenuPhones::KSpeakerLineOut);
    // With the music player the music's own choice follows.
    ASSERT_EQ(m.Current(), 233);
    EXPECT_EQ(m.Last().iCode, 24041);
    m.Choose(CMenuPhones::KSpeakerHiFi);
    // The hi-fi unit's pairing, in its hi-fi mode.
    ASSERT_EQ(m.Current(), 105);
    EXPECT_EQ(m.Last().iCode, 23610);
    EXPECT_EQ(*static_cast<int32_t*>(m.Last().iRecord), 1);
    m.CloseCurrent();
    // Music and the voice apart: whether music pauses for calls (a device
    // record always counts as valid, so the hi-fi unit's record does too).
    ASSERT_EQ(m.Current(), 24);
    EXPECT_EQ(m.Last().iCode, 23600);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(m.Last().iRecord)->iMessageText, StringNumberOfName("StrPauseAsk"));
    m.Answer(0);
    EXPECT_NE(m.Settings().GetAudioFlag(), 0);
    // The voice's line output needs nothing more: the menu closes.
    EXPECT_NE(m.Current(), CMenuPhones::KGadgetNumber);
    EXPECT_EQ(m.Screens(), (std::vector<int32_t>{234, 233, 105, 24}));
    // The voice screen left without a choice closes the menu at once.
    m.ui.Controller().PushGadget(CMenuPhones::KGadgetNumber, &m.record, 7, 0);
    m.ui.Frames(2);
    gOpened.clear();
    m.menu->Dispatch(24195);
    ASSERT_EQ(m.Current(), 234);
    m.Choose(-1);
    EXPECT_NE(m.Current(), CMenuPhones::KGadgetNumber);
    EXPECT_EQ(m.Screens(), (std::vector<int32_t>{234}));
}

// The transmitter: chosen the first time it is introduced (its question
// names the unit, then its settings open); its main-menu item is added;
// chosen again, its settings open at once; chosen away, it is switched off
// and its item goes.
TEST(PhoneMenuSpeakers, TheTransmitterIsIntroducedOnceAndItsItemFollowsTheChoice) {
    TMenu m(false);
    ASSERT_TRUE(m.started);
    CGameSettings& settings = m.Settings();
    settings[CMenuPhones::KWordFmIntroduced] = 0;
    settings.FindOrRemoveQuickMenuItem(CMenuPhones::KMenuItemFm, 0);
    settings.SetMusicSpeaker(CMenuPhones::KSpeakerFm);
    m.menu->Dispatch(24195);
    ASSERT_EQ(m.Current(), 234);
    // Without the music player the choices are checked at once: music
    // through the transmitter.
    m.Choose(CMenuPhones::KSpeakerInternal);
    ASSERT_EQ(m.Current(), 24);
    EXPECT_EQ(m.Last().iCode, 24053);
    auto* question = static_cast<TParamsQueryGadget*>(m.Last().iRecord);
    EXPECT_EQ(question->iHeadingText, StringNumberOfName("StrBroadcastToCar"));
    const bool builtIn = CPDDevice::Instance().RadioTransmitter().CachedIsBuiltIn() != 0;
    EXPECT_EQ(question->iMessageText,
              StringNumberOfName(builtIn ? "StrExtSpeakerFMBuiltinNote" : "StrExtSpeakerFMDockNoteFmt"));
    Tbuf<64> device;
    m.menu->GetDeviceName(device);
    ASSERT_NE(question->iText[0], nullptr);
    EXPECT_EQ(std::string(question->iText[0]), std::string(reinterpret_cast<const char*>(device.PtrZ())));
    EXPECT_EQ(settings[CMenuPhones::KWordFmIntroduced], 1);
    EXPECT_TRUE(HasQuickItem(settings, CMenuPhones::KMenuItemFm));
    m.Answer(0);
    // Continue: the transmitter's settings, tuned (the second form).
    ASSERT_EQ(m.Current(), 230);
    EXPECT_EQ(m.Last().iCode, 24055);
    m.CloseCurrent();
    EXPECT_NE(m.Current(), CMenuPhones::KGadgetNumber);

    // Introduced already: straight to its settings (the first form).
    m.ui.Controller().PushGadget(CMenuPhones::KGadgetNumber, &m.record, 7, 0);
    m.ui.Frames(2);
    gOpened.clear();
    m.menu->Dispatch(24195);
    m.Choose(CMenuPhones::KSpeakerInternal);
    ASSERT_EQ(m.Current(), 230);
    EXPECT_EQ(m.Last().iCode, 24054);
    m.CloseCurrent();
    EXPECT_EQ(m.Screens(), (std::vector<int32_t>{234, 230}));

    // Both on the unit's own speaker: the transmitter off, its item gone
    // (this flow chose it), the menu closed.
    settings[CMenuPhones::KWordFmOn] = 1;
    m.ui.Controller().PushGadget(CMenuPhones::KGadgetNumber, &m.record, 7, 0);
    m.ui.Frames(2);
    gOpened.clear();
    m.menu->Dispatch(24195);
    settings.SetMusicSpeaker(CMenuPhones::KSpeakerInternal);
    m.Choose(CMenuPhones::KSpeakerInternal);
    EXPECT_EQ(settings[CMenuPhones::KWordFmOn], 0);
    EXPECT_FALSE(HasQuickItem(settings, CMenuPhones::KMenuItemFm));
    EXPECT_NE(m.Current(), CMenuPhones::KGadgetNumber);
    EXPECT_EQ(m.Screens(), (std::vector<int32_t>{234}));
}

// On a unit that manages its phone the menu lays the phone-status box out
// at the bottom left of the screen (15 % of its height, a third of its
// width, inset by 3) and draws it in the title bar of the phone's pages.
TEST(PhoneMenuStatusBox, TheMenuLaysTheBoxOutOnAUnitThatManagesItsPhone) {
    for (const int32_t managed : {1, 0}) {
        SCOPED_TRACE(managed ? "phone management" : "no phone management");
        AddPhoneMenuScreenClasses();
        AddPhoneCallScreenClasses();
        uitest::TUiBridge ui;
        ASSERT_TRUE(ui.Start());
        CGameEnvironment& environment = ui.Environment();
        environment.Features().SetFeature(CMenuPhones::KFeaturePhoneManagement, managed);
        environment.Features().SetFeature(CMenuPhones::KFeaturePhoneFeatures, 1);
        // The overlays as the environment makes them with the Bluetooth manager.
        ASSERT_NE(environment.Phone(), nullptr);
        environment.Phone()->MakeOverlays(environment);
        auto* status = dynamic_cast<CPhoneStatusDisplay*>(PhoneStatusOverlayOf(&environment));
        ASSERT_NE(status, nullptr);
        TParamsMenuGadget record;
        record.Reset();
        record.iPage = 38;
        ui.Controller().PushGadget(CMenuPhones::KGadgetNumber, &record, 7, 0);
        ui.Frames(3);
        ASSERT_EQ(ui.Controller().CurrentGadgetId(), CMenuPhones::KGadgetNumber);
        // 480 x 272: the bottom 41 rows, the left 158 columns, inset by 3.
        EXPECT_EQ(status->Box(), managed ? TRect(3, 234, 155, 269) : TRect());
        // The box's drawing clears its dirty flag: drawn with the menu only
        // where the unit manages its phone.
        EXPECT_EQ(status->IsDirty(), managed ? 0 : 1);
    }
}
