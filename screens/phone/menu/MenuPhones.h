// The phone menu (gadget 95): the user's way to every phone function. An
// icon menu whose pages offer calling (home, contacts, a typed number, the
// recent numbers and callers, a place, redial), the call in progress, the
// text messages (read, write, write with the position, reply, forward,
// resend), the choice and deletion of the paired phones and the phone
// preferences. Items are greyed by the phone's state at the moment a page
// is built. A command opens a screen or a question under a result code of
// its own and the flow goes on when that screen closes (ChildResult).
//
// The screen lives for the whole run: the recipient, the message list's
// place and the speaker choices survive between openings.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "app/environment/PhoneOverlays.h"
#include "foundation/text/Tdes.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/phone/call/PhoneCallRecords.h"
#include "screens/phone/menu/PhoneMenuServices.h"
#include "screens/phone/menu/PhoneMessages.h"
#include "screens/phone/menu/PreviewPhoneLink.h"
#include "ui/generic/BluetoothDiscovery.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

class CMessageBox;

using phone_menu::TMessageView;
using phone_menu::TParamsBrowseMessages;
using phone_menu::TParamsCannedTexts;
using phone_menu::TPhoneMessage;
using phone_menu::TSMSParamsQueryGadget;

namespace bluetooth_interface {
class IBtPhone;
class CPhoneBook;
class CDeviceInfo;
class CPairedPhones;
}  // namespace bluetooth_interface

// The contact list's record (gadget 91) and the number entry's (gadget 94)
// belong to those screens.
// The Bluetooth discovery screen's record (gadget 98) belongs to that screen
// (ui/generic/BluetoothDiscovery.h).

// What the item rules of the phone menu read, gathered when a page is
// built: the phone object's state, the lists and boxes, the settings and
// the device features the rules name.
struct TPhoneMenuState {
    int32_t iCalls = 0;
    int32_t iConnected = 0;
    int32_t iLinkUsed = 0;
    int32_t iDeviceValid = 0;
    int32_t iMessages = 0;  // the message profile can send
    int32_t iPhoneFeatures = 0;
    int32_t iHideGps = 0;
    int32_t iBuddies = 0;
    int32_t iSpeakerPrefs = 0;
    int32_t iEbbrin = 0;
    int32_t iSafetyLock = 0;
    int32_t iManager = 0;  // the unit has the Bluetooth part
    int32_t iBluetoothOn = 0;
    int32_t iDataOverPhone = 0;
    int32_t iHandsFree = 0;
    int32_t iInbox = 0, iOutbox = 0;
    int32_t iContacts = 0, iCallers = 0, iDialled = 0;
    int32_t iHomeNumber = 0;
    int32_t iPairedPhones = 0;
    int32_t iModel = 0;
    int32_t iChosenHasNumber = 0;  // the chosen message
    int32_t iShownHasNumber = 0;   // the shown message
    int32_t iShownIncoming = 1;
    int32_t iLocationKind = 15;  // the received position's location
    int32_t iLocationOnMap = 0;
    int32_t iLocationHasNode = 0;
    int32_t iPlannedRoute = 0;
};

// The state of an item of the phone menu: 0 normal, 1 the alternative text
// and icon, 2 greyed, 3 both.
int32_t PhoneItemState(int32_t aCommand, const TPhoneMenuState& aState);

class CMenuPhones : public CGenericIconMenuGadget, public MPhoneMenuPlace {
public:
    static constexpr int32_t KGadgetNumber = 95;
    static constexpr int32_t KMicrophoneImage = 137;
    // Screens the menu opens.
    enum : int32_t {
        KTutorial = 10, KQuery = 24, KLocationSelector = 27, KBuddyList = 87, KMessageList = 90, KContactList = 91,
        KMessageScreen = 92, KComposer = 93, KNumberEntry = 94, KPhoneDiscovery = 96, KBluetoothDiscovery = 98,
        KSending = 103, KHeadsetPairing = 105, KMicrophone = 107, KBluetoothPrefs = 108, KCannedTexts = 109,
        KAutoAnswer = 153, KSmsOptions = 154, KPhoneDeletions = 155, KFmSettings = 230, KMusicSpeaker = 233,
        KVoiceSpeaker = 234,
    };
    // Device features the menu reads.
    enum : int32_t {
        KFeatureBuddies = 15, KFeatureMusicPlayer = 45, KFeaturePhoneFeatures = 67, KFeaturePhoneManagement = 71,
        KFeatureSpeakerPrefs = 103, KFeatureMessageBoxes = 115, KFeatureMultiKeyboards = 168,
        KFeatureHideGps = 177, KFeatureEbbrin = 183,
    };
    // Settings words.
    enum : int32_t {
        KWordBluetoothOn = 388, KWordDataOverPhone = 389, KWordFlightMode = 390, KWordHandsFree = 391,
        KWordPreferencesPage = 686, KWordDeleteRead = 50, KWordDeleteSent = 51, KWordFmOn = 794,
        KWordFmIntroduced = 795,
    };
    // Where music and the voice are played (settings word 52).
    enum : int32_t { KSpeakerInternal = 0, KSpeakerHiFi = 1, KSpeakerLineOut = 2, KSpeakerFm = 3 };
    static constexpr int32_t KMenuItemFm = 50;    // the transmitter's main-menu item
    static constexpr int32_t KFmTourTopic = 1901;  // the tutorial's tour of the transmitter

    // The menu lives for the whole run and names the run's phone to the
    // place screens for as long (they dial through it).
    explicit CMenuPhones(CGameEnvironment* aEnvironment);
    ~CMenuPhones() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    // The icon menu's widget data, and on the phone pages the phone status.
    void PublishWidgetData() override;
    // The pages whose title shows the phone status.
    static int32_t IsPhoneStatusPage(int32_t aPage);
    // The phone status icon: image set 498, its frames (the environment's
    // rule, which the titled screens' status strip follows too).
    enum : int32_t {
        KStatusImageSet = KPhoneStatusImageSet,
        KStatusBluetoothOff = KPhoneStatusBluetoothOff,
        KStatusUsable = KPhoneStatusUsable,
        KStatusLinked = KPhoneStatusLinked,
    };
    using TPhoneStatusInputs = ::TPhoneStatusInputs;
    // The status icon's frame, and whether the unread messages and the icon
    // are shown (aAudio).
    static int32_t PhoneStatusFrame(const TPhoneStatusInputs& aIn, bool& aAudio) { return ::PhoneStatusFrame(aIn, aAudio); }

    void DrawTitleBar(const TRect& aRect) override;

    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override { Dispatch(aCommand); }
    int32_t ItemState(int32_t aCommand) override;

    // Executes one command of the menu.
    void Dispatch(int32_t aCommand);

    // ---- what the flows leave behind (the opener and the tests read it)
    const TLocation& MessageLocation() const { return iMessageLocation; }
    const TLocation& MessagePlace() const override { return iMessageLocation; }
    const TLocation& PositionLocation() const { return iPositionLocation; }
    const TMessageView& MessageView() const { return iView; }
    const TParamsBrowseMessages& MessageList() const { return iMessageList; }
    const TSMSParamsQueryGadget& Sending() const { return iSending; }
    const TParamsGenericInputGadget& Composer() const { return iCompose; }
    int32_t PositionFlag() const { return iPositionFlag; }
    int32_t LastCommand() const { return iLastCommand; }
    int32_t PreviousCommand() const { return iPreviousCommand; }
    const Tdes& RecipientName() const { return iRecipientName; }
    const Tdes& RecipientNumber() const { return iRecipientNumber; }
    TParamsMenuGadget* StartParams() const { return iParams; }

    // ---- shared by the pages and the commands
    int32_t PairedPhoneCount() const;
    void PairedPhoneName(int32_t aIndex, Tdes& aOut) const;
    int32_t IsCurrentPhone(int32_t aIndex) const;
    void ForgetPairedPhone(int32_t aIndex);
    int32_t CanUseMessages(int32_t aWarn);
    // The state the item rules read, now.
    TPhoneMenuState CurrentState();

private:
    bluetooth_interface::IBtPhone* Phone() const;
    CMessageBox* Box(int32_t aBox) const;
    bluetooth_interface::CPhoneBook* Book(int32_t aWhich) const;  // 0 contacts, 1 callers, 2 callees
    int32_t BookCount(int32_t aWhich) const;
    int32_t BoxCount(int32_t aBox) const;
    int32_t CallCount() const;
    int32_t IsConnected() const;
    int32_t UsesPhoneLink() const;
    int32_t IsDeviceValid() const;
    int32_t HasHomeNumber() const;
    int32_t IsDataUsable() const;
    int32_t CanUseProfile(int32_t aProfile, uint32_t aMask, int32_t aShow);
    int32_t HasBluetoothManager() const;
    int32_t IsBluetoothOn() const { return SettingsWord(KWordBluetoothOn) != 0; }
    int32_t Feature(int32_t aFeature) const { return IsFeatureEnabled(aFeature) ? 1 : 0; }
    int32_t IsStarting() const;
    int32_t IsInMapArea(const TPoint& aPoint) const;
    int32_t IsHeadsetValid() const;
    int32_t IsHeadsetConnected() const;
    // The place chosen on the map (its name and phone number), when the map
    // browser holds one with a number.
    int32_t SelectedPlace(Tdes& aName, Tdes& aNumber) const;

    void BuildItems();
    void AddPhoneItem(int32_t aCommand);
    void AddPhoneItems(std::initializer_list<int32_t> aCommands);
    void AddPairedPhoneItem(int32_t aCommand, int32_t aIndex);
    void SetPageTitle(int32_t aTitle, int32_t aButton);
    void AddMessageItems();

    // Commands (MenuPhonesCommands.cpp).
    void Dial();
    void FindPhone();
    void GetPhoneNumbers();
    void ReadNewest(int32_t aCommand);
    void ShowAgain();
    void PositionAction(int32_t aCommand);
    void OpenContacts(int32_t aListKind, int32_t aTitle, int32_t aCode);
    void OpenNumberEntry(int32_t aTitle, int32_t aImage, int32_t aCode);
    void OpenPoiPicker(int32_t aTitle, int32_t aCode, int32_t aSecondFlag);
    void OpenMessageList(int32_t aBox, int32_t aCode);
    void OpenMessageScreen(int32_t aCode);
    void Ask(int32_t aFlags, int32_t aMessage, int32_t aTitle, const Tdes* aLiteral, int32_t aCode);
    void BluetoothOffNotice();
    void FlightModeNotice();
    void FlashFormatted(int32_t aFormat, const Tdes& aArgument, int32_t aDuration);
    void SetRecipient(const Tdes& aName, const Tdes& aNumber);
    void CloseAfterAction();

    // Flows (MenuPhonesFlows.cpp).
    void WriteMessage(int32_t aCommand);
    void OpenCompose(int32_t aCaption);
    void PrepareSending(const Tdes& aText);
    void ComposerClosed(int32_t aCode);
    void MessageListClosed(int32_t aCode);
    void MessageScreenClosed(int32_t aCode);
    void DialConfirmed();
    void NextDeletion(int32_t aFrom);
    int32_t TakePickedPoi();
    void HomeNumberChosen(const Tdes& aNumber, int32_t aFromEntry);
    // The speaker choices: each chosen output is set up in turn (the hi-fi
    // unit paired, the transmitter introduced and tuned).
    void CheckSpeakers();
    void ApplySpeakerChoice(int32_t aKind);
    void SpeakersDone();
    void FinishSpeakers();
    int32_t IsRecordValid(const bluetooth_interface::CDeviceInfo& aRecord) const;

    TParamsMenuGadget iOwnParams;
    TParamsMenuGadget* iParams = nullptr;
    TLocation iMessageLocation;   // of a received position message
    TLocation iPositionLocation;  // of the position message being written
    TParamsMenuGadget iBluetoothPrefs;
    int32_t iCallHome = 0;
    TParamsPhoneControl iNumberEntry;
    TParamsBrowseContacts iContacts;
    TParamsLocationSelector iSelector;
    Tbuf<64> iPoiNumber;
    TSMSParamsQueryGadget iSending;
    Tbuf<48> iRedialNumber;
    int32_t iNumberType = 0;
    Tbuf<48> iRecipientNumber;
    Tbuf<96> iRecipientName;
    Tbuf<512> iLiteral;
    int32_t iDeletionWord = 1;
    Tbuf<256> iDeleteLabel;
    TParamsCannedTexts iCanned;
    int32_t iPositionFlag = 0;
    TParamsBluetoothDiscovery iDiscovery;
    TParamsBrowseMessages iMessageList;
    TMessageView iView;
    TParamsGenericInputGadget iCompose;
    TParamsQueryGadget iQuery;
    int32_t iMessageIndex = -1;
    int32_t iComposerOpen = 0;
    TPhoneMenuState iPageState;  // while a page is built
    CPreviewPhoneLink iPreviewPhone;
    int32_t iBuilding = 0;  // the result 23336 is the composer's, not the location selector's
    int32_t iMusicSpeaker = 0, iVoiceSpeaker = 0, iSpeakersDiffer = 0, iFmChosen = 0;
    int32_t iHeadsetMode = 1;
    int32_t iPreviousCommand = -1, iLastCommand = -1;
    Tbuf<256> iTitleText;
    Tbuf<128> iPhoneNames[5];
};

// Contributes the phone menu and its message screens to the screen factory.
void AddPhoneMenuScreenClasses();
