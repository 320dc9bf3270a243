// The call screens in the started navigator on the virtual clock, with the
// run's phone object (no phone connected): the keypad's keys, "+" and DTMF
// rules, the incoming-call screen's buttons and its first second, the
// contact list's narrowing and the found-device list's captions.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "device/language/StringNames.h"
#include "phone/bluetooth/DeviceDiscovery.h"
#include "screens/phone/call/CallDisplay.h"
#include "screens/phone/call/ContactLists.h"
#include "screens/phone/call/IncomingCall.h"
#include "screens/phone/call/PhoneKeypad.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/factory/GadgetFactory.h"

namespace {

std::string Text(const Tdes& aText) {
    Tbuf<256> copy(aText);
    return copy.PtrZ();
}

struct TCallScreens : ::testing::Test {
    void SetUp() override {
        AddPhoneCallScreenClasses();
        ASSERT_TRUE(iUi.Start());
        iPhone = iUi.Environment().Phone()->Phone();
        ASSERT_NE(iPhone, nullptr);
    }
    void TearDown() override {
        if (iPhone) iPhone->SetCallCount(0);
    }
    template <class T> T* Open(int32_t aNumber, TGadgetRecord aRecord) {
        iUi.Controller().PushGadget(aNumber, aRecord, 1, 0);
        iUi.Frames(1);
        return dynamic_cast<T*>(iUi.Controller().CurrentGadget());
    }
    // A touch through the host's pointer, a frame for each half.
    void Touch(const TPoint& aPoint) {
        iUi->PointerDown(aPoint.x, aPoint.y);
        iUi.Frames(1);
        iUi->PointerUp(aPoint.x, aPoint.y);
        // The release is handed on once the touch screen's bounce time is over.
        iUi.Frames(4);
    }
    std::string Flash() { return Text(iUi.Environment().FlashMessage().iText); }
    const char* Lang(const char* aName) {
        return iUi.Environment().GetLanguageHandler()->String(StringNumberOfName(aName));
    }

    uitest::TUiBridge iUi{480, 272};
    bluetooth_interface::CPhoneHandler* iPhone = nullptr;
};

TEST_F(TCallScreens, KeypadPlusTwiceWithinASecondTypesAStar) {
    TParamsPhoneControl record;
    CPhoneControl* keypad = Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &record);
    ASSERT_NE(keypad, nullptr);
    struct TCase {
        int64_t iGapMs;
        const char* iNumber;
    };
    for (const TCase& c : {TCase{0, "*"}, TCase{999, "*"}, TCase{1000, "++"}, TCase{2500, "++"}}) {
        record.iNumber.SetLength(0);
        keypad->HandleCommand('+');
        iUi.Advance(c.iGapMs);
        keypad->HandleCommand('+');
        EXPECT_EQ(Text(record.iNumber), c.iNumber) << c.iGapMs;
    }
    // The opener may empty the number between two "+": the second one is
    // then a "+" of its own (there is no "+" left to turn into "*").
    // A digit between them breaks the pair.
    record.iNumber.SetLength(0);
    for (int32_t key : {'+', '4', '+'}) keypad->HandleCommand(key);
    EXPECT_EQ(Text(record.iNumber), "+4+");
    // The touch of the "+ *" key in dial mode is "+".
    record.iNumber.SetLength(0);
    const TPoint star = keypad->GetHotspot(CPhoneControl::KStar).Centre();
    Touch(star);
    Touch(star);
    EXPECT_EQ(Text(record.iNumber), "*");
}

TEST_F(TCallScreens, KeypadTakesNineteenCharactersAndEditsThem) {
    TParamsPhoneControl record;
    CPhoneControl* keypad = Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &record);
    ASSERT_NE(keypad, nullptr);
    for (int32_t i = 0; i < 25; ++i) keypad->HandleCommand('0' + i % 10);
    EXPECT_EQ(Text(record.iNumber), "0123456789012345678");  // the 20th refused
    keypad->HandleCommand(8);
    EXPECT_EQ(Text(record.iNumber), "012345678901234567");
    keypad->HandleCommand('#');
    EXPECT_EQ(Text(record.iNumber), "012345678901234567#");
    // The keys' touches give their characters.
    record.iNumber.SetLength(0);
    for (int32_t hotspot : {int32_t(CPhoneControl::KKey1 + 4), int32_t(CPhoneControl::KKey0), int32_t(CPhoneControl::KHash)}) {
        Touch(keypad->GetHotspot(hotspot).Centre());
    }
    EXPECT_EQ(Text(record.iNumber), "50#");
    // Back empties the number and closes.
    keypad->HandleCommand(27);
    iUi.Frames(1);
    EXPECT_EQ(record.iNumber.ByteLength(), 0);
    EXPECT_NE(iUi.Controller().CurrentGadgetId(), CPhoneControl::KGadgetNumber);
}

TEST_F(TCallScreens, KeypadSelectAsksThePhoneUnlessANumberIsStored) {
    TParamsPhoneControl record;
    CPhoneControl* keypad = Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &record);
    ASSERT_NE(keypad, nullptr);
    // Empty: a message, and the keypad stays.
    keypad->HandleCommand(13);
    iUi.Frames(1);
    EXPECT_EQ(Flash(), Lang("StrPleaseEnterValue"));
    EXPECT_EQ(iUi.Controller().CurrentGadgetId(), CPhoneControl::KGadgetNumber);
    // A number, but no phone to call it with: the phone refuses, the keypad stays.
    keypad->HandleCommand('1');
    keypad->HandleCommand(13);
    iUi.Frames(1);
    EXPECT_EQ(iUi.Controller().CurrentGadgetId(), CPhoneControl::KGadgetNumber);
    keypad->HandleCommand(27);
    iUi.Frames(1);
    // For storing a number the phone is not asked: select closes.
    TParamsPhoneControl store;
    store.iTitleTextId = StringNumberOfName("StrPhoneChangeHome");
    keypad = Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &store);
    ASSERT_NE(keypad, nullptr);
    keypad->HandleCommand('7');
    keypad->HandleCommand(13);
    iUi.Frames(1);
    EXPECT_NE(iUi.Controller().CurrentGadgetId(), CPhoneControl::KGadgetNumber);
    EXPECT_EQ(Text(store.iNumber), "7");
}

TEST_F(TCallScreens, DtmfKeysNeedACallAndTheFieldKeepsTheLastSeventeen) {
    TParamsPhoneControl record;
    record.iTones = 1;
    CPhoneControl* keypad = Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &record);
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(keypad->IsHotspotPresent(CPhoneControl::KHangUp));
    EXPECT_FALSE(keypad->IsHotspotPresent(CPhoneControl::KBackspace));
    // No call: a message, nothing typed.
    keypad->HandleCommand('5');
    iUi.Frames(1);
    EXPECT_EQ(record.iNumber.ByteLength(), 0);
    EXPECT_EQ(Flash(), Lang("StrPhoneMsgDisconnected"));
    // The hang-up key without a call does nothing.
    Touch(keypad->GetHotspot(CPhoneControl::KHangUp).Centre());
    EXPECT_EQ(iUi.Controller().CurrentGadgetId(), CPhoneControl::KGadgetNumber);
    // During a call: every key is kept, the field never longer than 17.
    iPhone->SetCallCount(1);
    std::string typed;
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t key = "0123456789*#"[i % 12];
        keypad->HandleCommand(key);
        typed += char(key);
        ASSERT_LE(record.iNumber.ByteLength(), 17) << i;
    }
    EXPECT_EQ(Text(record.iNumber), typed.substr(typed.size() - 17));
    // The "*" key is "*" in DTMF mode, never a "+".
    Touch(keypad->GetHotspot(CPhoneControl::KStar).Centre());
    EXPECT_EQ(Text(record.iNumber).back(), '*');
    // Drawn, the field shows only what fits and stays within the record.
    iUi.Frames(2);
    EXPECT_LE(record.iNumber.ByteLength(), 17);
}

TEST_F(TCallScreens, IncomingCallButtonsAndItsFirstSecond) {
    CPhoneIncomingCallGadget* screen =
        Open<CPhoneIncomingCallGadget>(CPhoneIncomingCallGadget::KGadgetNumber, nullptr);
    ASSERT_NE(screen, nullptr);
    // Without phone management answer is left, reject right; no third button
    // without a call in progress.
    const TRect answer = screen->GetHotspot(CPhoneIncomingCallGadget::KAnswer).Rect();
    const TRect reject = screen->GetHotspot(CPhoneIncomingCallGadget::KReject).Rect();
    EXPECT_LT(answer.left, reject.left);
    EXPECT_FALSE(screen->IsHotspotPresent(CPhoneIncomingCallGadget::KSwap));
    // Each button is 40 % of the width (192), the row inset by 3/8 of what is left.
    EXPECT_EQ(answer.right - answer.left, 192);
    EXPECT_EQ(answer.left, (480 - 2 * 192) * 3 / 8);
    // No caller known: the first line says an incoming call, the second is empty.
    Tbuf<64> first, second;
    screen->CallerLines(first, second);
    EXPECT_EQ(Text(first), Lang("StrIncomingCall"));
    EXPECT_EQ(second.ByteLength(), 0);
    // Commands in the first second are dropped: the screen stays.
    EXPECT_EQ(screen->IsArmed(), 0);
    screen->HandleCommand(27);
    iUi.Frames(1);
    EXPECT_EQ(iUi.Controller().CurrentGadgetId(), CPhoneIncomingCallGadget::KGadgetNumber);
    iUi.Advance(1000);
    iUi.Frames(1);
    EXPECT_EQ(screen->IsArmed(), 1);
    // With phone management the reject button moves to the left.
    iUi.Environment().Features().SetFeature(71, 1);
    screen->Layout();
    EXPECT_LT(screen->GetHotspot(CPhoneIncomingCallGadget::KReject).Rect().left,
              screen->GetHotspot(CPhoneIncomingCallGadget::KAnswer).Rect().left);
    iUi.Environment().Features().SetFeature(71, 0);
}

TEST_F(TCallScreens, ContactListTakesBackALetterThatMatchesNothing) {
    bluetooth_interface::CPhoneBook& book = iUi.Environment().Phone()->Link().PhoneBook(0);
    const char* names[][2] = {{"Alice Example", "+491701234567"}, {"Bob Builder", "0301112223"}, {"", "0612345678"}};
    for (auto& entry : names) {
        Tbuf<40> name, number;
        name.CopyZ(entry[0]);
        number.CopyZ(entry[1]);
        ASSERT_EQ(book.AddEntry(0, 0, name, number, 4, 0, 0), 0);
    }
    TParamsBrowseContacts record;
    CBrowseContacts* list = Open<CBrowseContacts>(CBrowseContacts::KGadgetNumber, &record);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_STREQ(list->GetItemText(0), "0612345678");  // no name: the number
    (void)list->SetSearchText("bo");
    list->OnTextChanged();
    EXPECT_EQ(list->ItemCount(), 1);
    EXPECT_STREQ(list->GetItemText(0), "Bob Builder");
    (void)list->SetSearchText("box");
    list->OnTextChanged();
    EXPECT_EQ(Text(list->InputText()), "bo");
    EXPECT_EQ(list->ItemCount(), 1);
    iUi.Frames(1);
    EXPECT_EQ(Flash(), Lang("StrNoMatches"));
    // Choosing while no phone is connected leaves the list open.
    list->SelectItem(0);
    iUi.Frames(1);
    EXPECT_EQ(iUi.Controller().CurrentGadgetId(), CBrowseContacts::KGadgetNumber);
    EXPECT_EQ(record.iChosenIndex, -1);
    list->OnCancel();
    iUi.Frames(1);
    EXPECT_EQ(record.iChosenIndex, -1);
    EXPECT_NE(iUi.Controller().CurrentGadgetId(), CBrowseContacts::KGadgetNumber);
}

TEST(ContactIcons, ByNumberTypeAndKind) {
    const int32_t expected[][2] = {{2, 3}, {5, 6}, {0, 1}, {7, 8}, {2, 3}};  // types 1..5, kind != 3 / == 3
    for (int32_t type = 1; type <= 5; ++type) {
        EXPECT_EQ(CBrowseContacts::IconOf(type, 0), expected[type - 1][0]) << type;
        EXPECT_EQ(CBrowseContacts::IconOf(type, 3), expected[type - 1][1]) << type;
    }
    struct TClass {
        int32_t iClass, iSet, iFrame;
    };
    for (const TClass& c : {TClass{1, 212, 2}, TClass{2, 212, 1}, TClass{4, 213, 0}, TClass{5, 213, 1},
                            TClass{6, 213, 1}, TClass{7, 213, 2}, TClass{0, 212, 0}, TClass{3, 212, 0}}) {
        int32_t set = 0, frame = 0;
        CBrowsePhones::IconOf(c.iClass, set, frame);
        EXPECT_EQ(std::make_pair(set, frame), std::make_pair(c.iSet, c.iFrame)) << c.iClass;
    }
}

TEST(DeviceListCaption, BySearchKind) {
    using TSearch = bluetooth_interface::CDeviceDiscovery;
    struct TCase {
        int32_t (TSearch::*iSet)(int32_t);
        const char* iTitleTextId;
    };
    // The back-end runs one kind of search at a time.
    for (const TCase& c : {TCase{&TSearch::SetHeadsetSearch, "StrSelectHeadset"},
                           TCase{&TSearch::SetPhoneSearch, "StrSelectHiFI"},
                           TCase{&TSearch::SetThirdSearch, "StrSelectDevice"},
                           TCase{&TSearch::SetAllDevicesSearch, "StrSelectBTDevice"}, TCase{nullptr, "StrSelectPhone"}}) {
        TSearch search;
        if (c.iSet) (void)(search.*c.iSet)(1);
        EXPECT_STREQ(CBrowsePhones::CaptionName(search), c.iTitleTextId);
    }
}

}  // namespace

// The phone object asks which page the current screen shows (a call's end
// closes the keypad only while its keys send tones, the phone menu only on
// its call page): the environment answers from the real screens.
TEST_F(TCallScreens, ThePhoneReadsTheCurrentScreensPage) {
    TEnvironmentPhoneLink& link = iUi.Environment().Phone()->Link();
    TParamsPhoneControl dial;
    ASSERT_NE(Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &dial), nullptr);
    EXPECT_EQ(link.CurrentScreen(), CPhoneControl::KGadgetNumber);
    EXPECT_EQ(link.CurrentScreenPage(), 0);
    iUi.Controller().PopGadget();
    iUi.Frames(1);
    TParamsPhoneControl tones;
    tones.iTones = 1;
    ASSERT_NE(Open<CPhoneControl>(CPhoneControl::KGadgetNumber, &tones), nullptr);
    EXPECT_EQ(link.CurrentScreenPage(), 1);
    iUi.Controller().PopGadget();
    iUi.Frames(1);
    EXPECT_NE(link.CurrentScreen(), CPhoneControl::KGadgetNumber);
}
