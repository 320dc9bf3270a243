// The message screens in the started navigator (no phone connected): the
// composer's limit as the user types, the sending screen's outbox, the
// message list reading and switching boxes, the message screen's answer;
// the phone the place screens dial through.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "screens/destination/steppers/PreviewPhoneServices.h"
#include "screens/phone/menu/MenuPhones.h"
#include "screens/phone/menu/MessageScreens.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/factory/GadgetFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace message_screens_test {

using namespace phone_menu;

namespace {

std::string Str(const Tdes& aText) {
    Tbuf<2048> copy(aText);
    return std::string(reinterpret_cast<const char*>(copy.PtrZ()));
}

struct TScreens {
    TScreens() {
        AddPhoneMenuScreenClasses();
        started = ui.Start();
    }
    CMessageBox& Box(int32_t aBox) { return ui.Environment().Phone()->Link().Box(aBox); }
    template <class S> S* Open(int32_t aNumber, TGadgetRecord aRecord) {
        ui.Controller().PushGadget(aNumber, aRecord, 7, 0);
        ui.Frames(1);
        return ui.Controller().CurrentGadgetId() == aNumber ? static_cast<S*>(ui.Controller().GetGadget(aNumber))
                                                             : nullptr;
    }
    void Type(uint16_t aCode) {
        ui->CharacterInput(aCode, 1);
        ui.Frames(1);
    }
    CGameSettings& Settings() { return *ui.Environment().GetSettings(); }

    uitest::TUiBridge ui;
    bool started = false;
};

}  // namespace

TEST(MessageScreens, TheComposerCountsGsmCharactersAsTheUserTypes) {
    TScreens s;
    ASSERT_TRUE(s.started);
    TParamsGenericInputGadget input;
    input.iBrowserFlags = 0xd100;
    input.iMinLength = 0;
    input.iMaxLength = 401;
    input.iText.Copy(Tptr(std::string(129, 'x').c_str()));
    auto* composer = s.Open<CComposeMessageGadget>(CComposeMessageGadget::KGadgetNumber, &input);
    ASSERT_NE(composer, nullptr);
    // 129 Latin characters: one too many, cut at once; the line says none is left.
    EXPECT_EQ(composer->Text().Length(), 128);
    EXPECT_EQ(composer->Limit(), 128);
    EXPECT_EQ(input.iMaxLength, 128);
    EXPECT_EQ(Str(input.iTitle), "0 characters left");
    // A character of another script lowers the limit to 70 and cuts the text to it.
    TParamsGenericInputGadget mixed;
    mixed.iBrowserFlags = 0xd100;
    mixed.iMinLength = 0;
    mixed.iMaxLength = 401;
    mixed.iText.Copy(Tptr(std::string(100, 'x').c_str()));
    composer = s.Open<CComposeMessageGadget>(CComposeMessageGadget::KGadgetNumber, &mixed);
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(Str(mixed.iTitle), "28 characters left");
    s.Type(0x0416);
    EXPECT_EQ(composer->Limit(), 70);
    EXPECT_EQ(composer->Text().Length(), 70);
    EXPECT_EQ(Gsm7SeptetCount(composer->Text()), 70);

    // 64 tildes fill the 128: each counts twice; one more is refused.
    TParamsGenericInputGadget tildes;
    tildes.iBrowserFlags = 0xd100;
    tildes.iMinLength = 0;
    tildes.iMaxLength = 401;
    tildes.iText.Copy(Tptr(std::string(64, '~').c_str()));
    auto* second = s.Open<CComposeMessageGadget>(CComposeMessageGadget::KGadgetNumber, &tildes);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text().Length(), 64);
    EXPECT_EQ(Str(tildes.iTitle), "0 characters left");
    s.Type('a');
    EXPECT_EQ(second->Text().Length(), 64);
    EXPECT_EQ(Gsm7SeptetCount(second->Text()), 128);
}

TEST(MessageScreens, TheSendingScreenKeepsTheMessageInTheOutboxOnce) {
    TScreens s;
    ASSERT_TRUE(s.started);
    // Without a connected phone the sending fails at once: the message is
    // kept as failed (whatever "delete sent messages" says) and the failure
    // is asked about.
    s.Settings()[51] = 1;
    TSMSParamsQueryGadget sms;
    sms.Set(8, StringNumberOfName("StrSMSSending"), StringNumberOfName("StrSMS"), nullptr, nullptr);
    sms.iNumber.CopyZ("+4930111222");
    sms.iName.CopyZ("Home");
    sms.iText.CopyZ("PXPosition:43.73450 7.42160  hi ");
    s.Open<CSMSProgress>(CSMSProgress::KGadgetNumber, &sms);
    auto* progress = static_cast<CSMSProgress*>(s.ui.Controller().GetGadget(CSMSProgress::KGadgetNumber));
    ASSERT_NE(progress, nullptr);
    s.ui.Frames(30);
    ASSERT_EQ(s.Box(1).Count(), 1);
    TPhoneMessage stored;
    CopyMessage(s.Box(1), 0, stored);
    EXPECT_EQ(stored.iState, KStateFailed);
    EXPECT_EQ(Str(stored.iNumber), "+4930111222");
    EXPECT_EQ(stored.iKind, KKindPosition);
    EXPECT_EQ(s.ui.Controller().CurrentGadgetId(), 24);  // the failure question
    // A late success report stores nothing more.
    progress->Finish(1);
    EXPECT_EQ(s.Box(1).Count(), 1);

    // Sent, with "delete sent messages" off: stored once as sent.
    s.Settings()[51] = 0;
    TSMSParamsQueryGadget again = sms;
    s.ui.Controller().PushGadget(CSMSProgress::KGadgetNumber, &again, 8, 0);
    auto* next = static_cast<CSMSProgress*>(s.ui.Controller().GetGadget(CSMSProgress::KGadgetNumber));
    ASSERT_NE(next, nullptr);
    next->Finish(1);
    next->Finish(1);
    ASSERT_EQ(s.Box(1).Count(), 2);
    CopyMessage(s.Box(1), 0, stored);
    EXPECT_EQ(stored.iState, KStateSent);
}

TEST(MessageScreens, TheListMarksTheChosenMessageReadAndKeepsTheInboxForAnEmptyOutbox) {
    TScreens s;
    ASSERT_TRUE(s.started);
    CMessageBox& inbox = s.Box(0);
    AddMessage(inbox, 1, KStateUnread, Tptr("Ann"), Tptr("+491"), Tptr("first"), Tptr(""));
    AddMessage(inbox, 2, KStateUnread, Tptr(""), Tptr("+492"), Tptr("PXPosition:43.73600 7.42000 port"), Tptr(""));
    TParamsBrowseMessages list;
    list.iBox = 0;
    auto* screen = s.Open<CBrowseMessages>(CBrowseMessages::KGadgetNumber, &list);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ItemCount(), 2);
    // Switching to the empty outbox stays on the inbox.
    screen->SwitchBox();
    EXPECT_EQ(list.iBox, 0);
    // A message arriving while the list is shown: the list reloads, the choice forgotten.
    list.iChosenIndex = 1;
    AddMessage(inbox, 3, KStateUnread, Tptr("Bob"), Tptr("+493"), Tptr("late"), Tptr(""));
    s.ui.Frames(1);
    EXPECT_EQ(screen->ItemCount(), 3);
    EXPECT_EQ(list.iChosenIndex, -1);
    // Choosing the newest-but-one (the position message) marks it read.
    EXPECT_EQ(inbox.UnreadCount(), 3);
    screen->SelectItem(1);
    EXPECT_EQ(inbox.UnreadCount(), 2);
    EXPECT_EQ(list.iChosenIndex, 1);
    EXPECT_EQ(list.iChosen.iKind, KKindPosition);
    EXPECT_EQ(Str(list.iChosen.iNumber), "+492");
}

TEST(MessageScreens, TheMessageScreenShowsAPositionsOwnTextAndAnswersItsOpener) {
    TScreens s;
    ASSERT_TRUE(s.started);
    CMessageBox& inbox = s.Box(0);
    AddMessage(inbox, 1, KStateRead, Tptr("Ann"), Tptr("+491"), Tptr("PXPosition:43.73600 7.42000 Meet me"), Tptr("t"));
    TMessageView view;
    CopyMessage(inbox, 0, view.iMessage);
    auto* shower = s.Open<CMessageShower>(CMessageShower::KGadgetNumber, &view);
    ASSERT_NE(shower, nullptr);
    EXPECT_EQ(Str(shower->BodyText()), "\"Meet me\"||Press Options for more|");
    // Options: act on it; the message stays even with "delete once read".
    s.Settings()[50] = 1;
    shower->HandleCommand(14);
    EXPECT_EQ(view.iAction, 1);
    EXPECT_EQ(inbox.Count(), 1);
    // Finished: with "delete once read" an incoming message goes.
    view.iAction = -1;
    shower = s.Open<CMessageShower>(CMessageShower::KGadgetNumber, &view);
    ASSERT_NE(shower, nullptr);
    shower->HandleCommand(13);
    EXPECT_EQ(view.iAction, 0);
    EXPECT_EQ(inbox.Count(), 0);
    // A sent message is never deleted by the screen; hostile text is drawn bounded.
    CMessageBox& outbox = s.Box(1);
    const std::string hostile = std::string("a\x01\x1b|b") + std::string(2000, 'c');
    AddMessage(outbox, 0, KStateSent, Tptr(""), Tptr("+49"), Tptr(hostile.c_str()), Tptr(""));
    TMessageView sent;
    CopyMessage(outbox, 0, sent.iMessage);
    sent.iIncoming = 0;
    shower = s.Open<CMessageShower>(CMessageShower::KGadgetNumber, &sent);
    ASSERT_NE(shower, nullptr);
    s.ui.Frames(1);
    EXPECT_LE(shower->BodyText().Length(), KMaxMessageText);
    EXPECT_EQ(Str(shower->BodyText()).substr(0, 6), "a   bc");
    shower->HandleCommand(13);
    EXPECT_EQ(outbox.Count(), 1);
}

// The place screens (the point-of-interest list, the steppers) dial through
// the phone the phone menu names for the run: the environment's phone, its
// Bluetooth setting and its list of dialled numbers; gone with the run.
TEST(PreviewPhone, ThePlaceScreensReachTheRunsPhone) {
    {
        TScreens s;
        ASSERT_TRUE(s.started);
        if (!PreviewPhone()) {
            TParamsMenuGadget menu;
            ASSERT_NE(s.Open<CMenuPhones>(95, &menu), nullptr);
        }
        MPreviewPhone* phone = PreviewPhone();
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(phone->IsConnected(), 0);  // no phone paired in this run
        EXPECT_EQ(phone->ActiveCallCount(), 0);
        EXPECT_EQ(phone->IsInCall(), 0);
        for (int32_t on : {1, 0}) {
            s.Settings()[CMenuPhones::KWordBluetoothOn] = on;
            EXPECT_EQ(phone->IsBluetoothOn(), on);
        }
        bluetooth_interface::CPhoneBook& callees = s.ui.Environment().Phone()->Link().PhoneBook(2);
        const int32_t before = callees.Count();
        phone->AddRecentCall(Tptr("+37793000000"), Tptr("Café de Paris"));
        ASSERT_EQ(callees.Count(), before + 1);
        bool found = false;
        for (int32_t i = 0; i < callees.Count(); ++i)
            found = found || std::string(callees.EntryAt(i).iNumber) == "+37793000000";
        callees.EndRead();
        EXPECT_TRUE(found);
    }
    // The run has ended: nothing is left for a screen to dial through.
    EXPECT_EQ(PreviewPhone(), nullptr);
}

}  // namespace message_screens_test
