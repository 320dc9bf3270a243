// The phone menu's pages: the items of every page, their texts and icons,
// the rules that grey them, Back, and the start of an opening.
#include "screens/phone/menu/MenuPhones.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/environment/PhoneOverlays.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/menu/MessageScreens.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/WidgetTree.h"

using bluetooth_interface::IBtPhone;

namespace {

// Texts are looked up by name, so the item table and the pages can hold names instead of numbers.
int32_t T(const char* aName) { return StringNumberOfName(aName); }

template <class S> CGadget* New(CGameEnvironment& aEnvironment) { return new S(&aEnvironment); }

// One row of the item table: command, text, icon (image set, frame).
struct TPhoneItem {
    // The command is the key of the row, both for FindItem here and for the greying rules in
    // PhoneItemState.
    int32_t iCommand;
    // Null for an item without a text; AddPhoneItem then passes -1.
    const char* iText;
    // -1 for an item without an icon; the frame is then not used.
    int32_t iImage;
    int32_t iFrame;
};

// Several commands share a text and icon because the command also tells what the pick is for.
// "StrPhonePickHome" is 23223 when writing a message, 23341 when calling, 23351 when changing the
// home number and 28331 when forwarding. A new command that goes through AddPhoneItem needs a row
// here, unless it is below 100 or one of the two switches handled there.
constexpr TPhoneItem KItems[] = {
    {23198, nullptr, -1, -1},
    {23200, "StrPhone", 455, 4}, {23999, "StrPhone", 455, 4},
    {23208, "StrPhoneWriteMsg", 455, 18},
    {23211, "StrPhoneFindPhone", 455, 0}, {23431, "StrPhoneFindPhone", 455, 0},
    {23212, "StrPhoneChangeHome", 448, 0},
    {23214, "StrPhoneReadMsgIn", 457, 0},
    {23215, "StrPhoneReadMsgOut", 457, 1},
    {23218, "StrPhoneWriteLocMsg", 456, 13},
    {23223, "StrPhonePickHome", 455, 12}, {23341, "StrPhonePickHome", 455, 12},
    {23351, "StrPhonePickHome", 455, 12}, {28331, "StrPhonePickHome", 455, 12},
    {23224, "StrPhonePickContact", 455, 10}, {23342, "StrPhonePickContact", 455, 10},
    {23352, "StrPhonePickContact", 455, 10}, {28332, "StrPhonePickContact", 455, 10},
    {23225, "StrPhonePickNumber", 455, 13}, {23343, "StrPhonePickNumber", 455, 13},
    {23353, "StrPhonePickNumber", 455, 13}, {28333, "StrPhonePickNumber", 455, 13},
    {23226, "StrPhonePickRecent", 455, 15}, {23344, "StrPhonePickRecent", 455, 15},
    {23354, "StrPhonePickRecent", 455, 15}, {28335, "StrPhonePickRecent", 455, 15},
    {23227, "StrPhonePickCaller", 455, 11}, {23345, "StrPhonePickCaller", 455, 11},
    {23355, "StrPhonePickCaller", 455, 11}, {28336, "StrPhonePickCaller", 455, 11},
    {23228, "StrPhonePickPoi", 455, 14}, {23346, "StrPhonePickPoi", 455, 14},
    {23356, "StrPhonePickPoi", 455, 14}, {28338, "StrPhonePickPoi", 455, 14},
    {23361, "StrDTMF", 484, 4},
    {23363, "StrPhoneHangup", 455, 8},
    {23364, "StrPhoneSwitchCall", 456, 12},
    {23365, "StrTransferCallToPhone", 456, 17},
    {23391, "StrPhoneReadWriteMsg", 455, 9},
    {23392, "StrPhoneGetNumbers", 455, 7},
    {23416, "StrPhoneMsgReply", 455, 16},
    {23417, "StrPhoneMsgForward", 455, 6},
    {23418, "StrPhoneMsgResend", 456, 11},
    {23421, "StrPhoneCallSender", 455, 17},
    {23422, "StrPhoneCallReceiver", 456, 10},
    {23433, "StrBudForward", 466, 0},
    {23435, "StrBuddyReply", 468, 0},
    {23567, "StrDeleteConnection", 456, 1},
    {23990, "StrPhoneReadMsgIn", 455, 9}, {23991, "StrPhoneReadMsgIn", 455, 9},
    {24000, "StrBTPreferences", 452, 1},
    {24191, "StrPhonePreferences", 485, 11},
    {24192, "StrAutoAcceptPrefs", 485, 3},
    {24193, "StrSMSPreferences", 485, 12},
    {24194, "StrMikePreferences", 485, 9},
    {24195, "StrAudioPreferences", 485, 2},
    {24196, "StrDeletePreferences", 485, 4},
    {27701, "StrNavigateLoc", 456, 4},
    {27702, "StrItineraryShowOnMap", 446, 5},
    {27703, "StrAddLocAsFav", 449, 2},
    {27704, "StrAvoidBlock", 450, 1},
    {27705, "StrTravelVia", 450, 11},
    {29344, "StrPhoneRedial", 455, 15},
};

// A linear search in which the first row with the command wins. The result points into the static
// table; null means the command has no row.
const TPhoneItem* FindItem(int32_t aCommand) {
    for (const TPhoneItem& item : KItems)
        if (item.iCommand == aCommand) return &item;
    return nullptr;
}

constexpr int32_t KGreyed = CGenericIconMenuGadget::KItemDisabled;
// A flag of its own that can be combined with KGreyed, as the two switch items 24001 and 24002 do.
constexpr int32_t KAlternative = CGenericIconMenuGadget::KStateAlternative;
int32_t GreyedIf(int32_t aCondition) { return aCondition ? KGreyed : 0; }

}  // namespace

void AddPhoneMenuScreenClasses() {
    AddScreenClass(CMenuPhones::KGadgetNumber, &New<CMenuPhones>);
    AddMessageScreenClasses();
}

CMenuPhones::CMenuPhones(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment), iPreviewPhone(aEnvironment) {
    iClassName = "CMenuPhones";
    iView.Reset();
    iMessageList.iChosenIndex = -1;
    // The base class is handed the address of a member, which the destructor has to take back.
    SetPreviewPhone(&iPreviewPhone);
}

CMenuPhones::~CMenuPhones() {
    // Cleared only while it is still this menu's own, so a preview phone set by someone else in
    // the meantime stays in place. Without the reset the pointer would outlive the member.
    if (PreviewPhone() == &iPreviewPhone) SetPreviewPhone(nullptr);
}

// ---- what the menu reads of the phone and the settings -------------------------------------------------

IBtPhone* CMenuPhones::Phone() const {
    // Null without an environment or a phone part. The small helpers below turn that into 0, so
    // pages can still be built, with their phone items greyed accordingly.
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone ? phone->Phone() : nullptr;
}

// Box 0 is the inbox and box 1 the outbox, as CurrentState and BuildPage use them. The box belongs
// to the phone link; the caller must not delete it.
CMessageBox* CMenuPhones::Box(int32_t aBox) const {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone ? &phone->Link().Box(aBox) : nullptr;
}

// Book 0 holds the contacts, 1 the callers and 2 the dialled numbers, as CurrentState reads them.
bluetooth_interface::CPhoneBook* CMenuPhones::Book(int32_t aWhich) const {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone ? &phone->Link().PhoneBook(aWhich) : nullptr;
}

int32_t CMenuPhones::BookCount(int32_t aWhich) const {
    const bluetooth_interface::CPhoneBook* book = Book(aWhich);
    return book ? book->Count() : 0;
}

int32_t CMenuPhones::BoxCount(int32_t aBox) const {
    const CMessageBox* box = Box(aBox);
    return box ? box->Count() : 0;
}

int32_t CMenuPhones::CallCount() const { return Phone() ? Phone()->CallCount() : 0; }
int32_t CMenuPhones::IsConnected() const { return Phone() ? Phone()->IsLinkUp() : 0; }
int32_t CMenuPhones::UsesPhoneLink() const { return Phone() ? Phone()->UsesPhoneLink() : 0; }

// The question is about the phone stored in the settings, so it takes both the phone part and the
// settings to answer 1.
int32_t CMenuPhones::IsDeviceValid() const {
    CGameSettings* settings = GetSettings();
    return Phone() && settings ? Phone()->IsDeviceValid(settings->iPhoneDevice) : 0;
}

int32_t CMenuPhones::HasHomeNumber() const {
    CGameSettings* settings = GetSettings();
    return settings && settings->iHomePhone.Length() > 0 ? 1 : 0;
}

// Holds only while the link is down: the stored phone must be valid, have hands-free, and have a
// PhoneOption1 other than 2. Page 42 uses the answer to choose its button, and the paired-phone
// items use it for the current phone's icon.
int32_t CMenuPhones::IsDataUsable() const {
    CGameSettings* settings = GetSettings();
    IBtPhone* phone = Phone();
    return settings && phone && IsDeviceValid() && phone->HasHandsFree() && !phone->IsLinkUp() &&
                   settings->iPhoneDevice.PhoneOption1() != 2
               ? 1
               : 0;
}

int32_t CMenuPhones::CanUseProfile(int32_t aProfile, uint32_t aMask, int32_t aShow) {
    IBtPhone* phone = Phone();
    // The reason the phone gives is dropped here; callers learn only whether the profile can be
    // used.
    int32_t reason = 0;
    return phone ? phone->CanUseProfile(aProfile, aMask, aShow, &reason) : 0;
}

// CurrentState passes 0 for aWarn, since it runs for page builds and state queries and not for a
// user's choice.
int32_t CMenuPhones::CanUseMessages(int32_t aWarn) {
    return CanUseProfile(IBtPhone::KProfileMessages, 0x2000000, aWarn);
}

int32_t CMenuPhones::HasBluetoothManager() const { return CPDDevice::Instance().BluetoothMgr().IsAvailable() ? 1 : 0; }

int32_t CMenuPhones::IsStarting() const {
    bluetooth_interface::CBluetoothEnableDisable* service = iEnvironment ? iEnvironment->BluetoothSwitch() : nullptr;
    // A missing service counts as not starting.
    return service && service->State() == 1 ? 1 : 0;
}

int32_t CMenuPhones::IsInMapArea(const TPoint& aPoint) const {
    // Without a map no point can lie on it. Otherwise the point counts as inside when a location
    // can be resolved there; the location found is thrown away.
    if (!iEnvironment || !iEnvironment->HasMap()) return 0;
    TLocation probe;
    return iEnvironment->ResolveLocation(probe, aPoint, 1, 0, nullptr, -1, 1000) ? 1 : 0;
}

int32_t CMenuPhones::PairedPhoneCount() const {
    CGameSettings* settings = GetSettings();
    return settings ? settings->iPairedPhones.Count() : 0;
}

void CMenuPhones::PairedPhoneName(int32_t aIndex, Tdes& aOut) const {
    CGameSettings* settings = GetSettings();
    const char* name = settings ? settings->iPairedPhones.NameAt(aIndex) : nullptr;
    // An entry without a name, or with an empty one, shows the "unnamed phone" text. If that text
    // is missing too, the result is empty.
    if (!name || !*name) name = GetText(T("StrUnnamedPhone"));
    aOut.CopyZ(name ? name : "");
}

int32_t CMenuPhones::IsCurrentPhone(int32_t aIndex) const {
    CGameSettings* settings = GetSettings();
    const char* address = settings ? settings->iPairedPhones.AddressAt(aIndex) : nullptr;
    // A phone without an address is not the current one. Past this line settings cannot be null,
    // because the address came from it.
    if (!address) return 0;
    // Compared by address and not by name, ignoring the case of the letters, so two phones with
    // the same name stay apart.
    return strcasecmp(address, settings->iPhoneDevice.Address()) == 0 ? 1 : 0;
}

void CMenuPhones::ForgetPairedPhone(int32_t aIndex) {
    CGameSettings* settings = GetSettings();
    if (!settings || aIndex < 0 || aIndex >= settings->iPairedPhones.Count()) return;
    // The current phone is removed through the phone part, and the list is not touched here.
    // Without a phone part nothing happens.
    if (IsCurrentPhone(aIndex)) {
        if (Phone()) Phone()->RemovePhone(0);
        return;
    }
    // The folder goes first because it is found by the row index. After RemoveAt the same index
    // would mean the next phone: with rows A, B, C, removing row 1 makes C row 1.
    if (Feature(KFeaturePhoneManagement)) settings->iPairedPhones.DeleteDeviceFolder(aIndex);
    settings->iPairedPhones.RemoveAt(aIndex);
}

// ---- opening ----------------------------------------------------------------------------------------------

void CMenuPhones::Start(void* aParameters) {
    // An opener's record is used in place, not copied, so page changes made by the menu show up in
    // it. Without one the menu's own record is reset, to drop what an earlier opening left, and
    // starts at page 38.
    iParams = aParameters ? static_cast<TParamsMenuGadget*>(aParameters) : &iOwnParams;
    if (!aParameters) {
        iOwnParams.Reset();
        iOwnParams.iPage = 38;
    }
    iMenuState = iParams;
    iCallHome = 0;
    iParams->iLastActivated = -1;
    // With a call in progress the main page 38 opens as call page 33, unless iWord4 is set.
    // BuildItems does the opposite once the calls are gone.
    if (CallCount() > 0 && iParams->iPage == 38 && iParams->iWord4 == 0) iParams->iPage = 33;
    // A direct start: the page without items, and for 1 the contacts to call.
    if (iParams->iWord8 > 0) {
        const int32_t direct = iParams->iWord8;
        // Page 98 has no case in BuildItems and so gets the default one, an empty page with the
        // "finished" button.
        SetPage(98);
        if (direct == 1) Dispatch(23342);
        return;
    }
    Prepare();
}

void CMenuPhones::Prepare() {
    // The menu's own state is reset before the base class prepares, so whatever runs in there
    // finds it cleared. OnBack reads iLastCommand later: a 23990 left over from an earlier opening
    // would make Back on page 45 close the menu.
    iLastCommand = iPreviousCommand = -1;
    iPositionFlag = 0;
    iView.Reset();
    iComposerOpen = 0;
    CGenericIconMenuGadget::Prepare();
}

// The phone-status box (the connected phone's name, battery, network and
// signal) sits at the bottom left of the screen, in the place of the title
// bar of the phone's own pages, on units that manage their phone.
namespace {
// The same pages as in IsPhoneStatusPage, which PublishWidgetData uses. The two lists have to be
// changed together, or a page would draw the phone status without publishing it, or the reverse.
bool ShowsPhoneStatus(int32_t aPage) {
    switch (aPage) {
        case 32: case 33: case 35: case 36: case 37: case 38: case 39: case 44: case 48: return true;
        default: return false;
    }
}
}  // namespace

void CMenuPhones::Layout() {
    CGenericIconMenuGadget::Layout();
    // The box is placed relative to the canvas size, so nothing can be laid out before there is a
    // canvas.
    if (!iCanvas || !Feature(KFeaturePhoneManagement)) return;
    // The title bar's band is dark in both colour sets: the box writes light.
    if (MPhoneStatusOverlay* status = PhoneStatusOverlayOf(iEnvironment))
        status->Layout(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), 1, 1);
}

void CMenuPhones::Update() {
    CGenericIconMenuGadget::Update();
    if (!Feature(KFeaturePhoneManagement)) return;
    // A status event changed the box: the page is drawn again with it.
    if (MPhoneStatusOverlay* status = PhoneStatusOverlayOf(iEnvironment); status && status->IsDirty()) Invalidate();
}

void CMenuPhones::DrawTitleBar(const TRect& aRect) {
    if (!ShowsPhoneStatus(iCurrentPage)) {
        CGenericIconMenuGadget::DrawTitleBar(aRect);
        return;
    }
    // The phone's pages carry the phone's state in the title bar, and
    // nothing there on a unit without the phone functions.
    if (!Feature(KFeaturePhoneFeatures)) return;
    // The feature tests go from general to special: no phone functions draws nothing, phone
    // functions alone draw the simple phone title bar, and phone management goes on to the status
    // box. If the environment has no such box, the ordinary title bar is drawn.
    if (!Feature(KFeaturePhoneManagement)) {
        DrawPhoneTitleBar(aRect, 1);
        return;
    }
    // A unit that manages its phone shows the phone-status box instead.
    if (MPhoneStatusOverlay* status = PhoneStatusOverlayOf(iEnvironment)) status->Draw(*this);
    else CGenericIconMenuGadget::DrawTitleBar(aRect);
}

void CMenuPhones::Close() { CGenericIconMenuGadget::Close(); }

// The phone pages tell a mirroring host what the phone status shows: the
// current phone's name, the unread messages and the status icon of set 498
// (frame 23 audio and link up, 22 Bluetooth usable, 20 Bluetooth off).
void CMenuPhones::PublishWidgetData() {
    CGenericIconMenuGadget::PublishWidgetData();
    CWendrakeData* bridge = WidgetBridge();
    if (!bridge || !IsPhoneStatusPage(CurrentPage()) || !Feature(KFeaturePhoneFeatures)) return;
    const int32_t link = UsesPhoneLink();
    // While the phone link is in use, a stored phone that is not valid publishes nothing, not even
    // its name.
    if (link && !IsDeviceValid()) return;
    CGameSettings* settings = GetSettings();
    TPhoneTitleStatus status;
    (void)PhoneTitleStatusOf(iEnvironment, status);
    bool audio = false;
    // This call also sets audio, which decides below whether the message and the icon are sent.
    const int32_t frame = PhoneStatusFrame(status.iInputs, audio);
    // Sent before the audio test, so the host gets the phone's name even when the message and icon
    // stay away.
    if (link && settings) bridge->SetHeading(settings->iPhoneDevice.Name());
    if (!audio) return;
    // A missing language text falls back to the bare number.
    const char* format = GetText(T("StrNrUnreadMsg"));
    Tbuf<256> text;
    FillText(Tptr(format ? format : "%d"), {TFillValue(status.iUnread)}, text);
    bridge->SetMessage(reinterpret_cast<const char*>(text.PtrZ()));
    bridge->SetImage(MakeImageId(KStatusImageSet, frame));
}

int32_t CMenuPhones::IsPhoneStatusPage(int32_t aPage) {
    switch (aPage) {
    case 32: case 33: case 35: case 36: case 37: case 38: case 39: case 44: case 48: return 1;
    default: return 0;
    }
}

void CMenuPhones::CloseAfterAction() {
    // An ordinary opening stays open after an action; one whose record has iReplayed set closes.
    if (iParams && iParams->iReplayed) Close();
}

// ---- pages ------------------------------------------------------------------------------------------------

void CMenuPhones::SetPageTitle(int32_t aTitle, int32_t aButton) {
    // Sets the scheme for the normal page. A page that wants another scheme must set it after
    // SetPageTitle, as pages 18, 42 and 43 do, or it would be overwritten here.
    SetTitleColourScheme(7);
    SetTitle(-1, aButton, 0);
    // Pages 35, 45 and 50 pass -1 here and supply their own text with SetMessageText afterwards.
    SetMessageTextId(aTitle);
    // Models 3000 to 3999 get an extra "select" button.
    if (CurrentModelId() >= 3000 && CurrentModelId() <= 3999) SetExtraButtons(T("StrSelect"), -1);
}

void CMenuPhones::AddPhoneItem(int32_t aCommand) {
    const int32_t none[5] = {-1, -1, -1, -1, -1};
    if (aCommand < 0) return;
    // Commands 0 to 99 share one icon and get no text here. Pages 50 and 45 add each other's
    // number this way.
    if (aCommand <= 99) {
        AddItem(aCommand, MakeImageId(446, 4), none);
        return;
    }
    // The two switches have two faces, "enable" and "disable", each with its own icon.
    // PhoneItemState answers KAlternative while the setting is on, which goes with the "disable"
    // face.
    if (aCommand == 24001 || aCommand == 24002) {
        const int32_t texts[5] = {T(aCommand == 24001 ? "StrEnableGPRS" : "StrEnableHandsfree"), -1, -1, -1, -1};
        const int32_t alt[5] = {T(aCommand == 24001 ? "StrDisableGPRS" : "StrDisableHandsfree"), -1, -1, -1, -1};
        if (aCommand == 24001) AddItemEx(aCommand, MakeImageId(485, 6), texts, MakeImageId(486, 4), alt);
        else AddItemEx(aCommand, MakeImageId(456, 3), texts, MakeImageId(456, 2), alt);
        return;
    }
    const TPhoneItem* item = FindItem(aCommand);
    // A command without a table row is left out silently, so a forgotten row shows up as a missing
    // item.
    if (!item) return;
    int32_t texts[5] = {item->iText ? T(item->iText) : -1, -1, -1, -1, -1};
    // A message whose sending failed is sent, not resent.
    if (aCommand == 23418 && iMessageList.iChosen.iState == phone_menu::KStateFailed) texts[0] = T("StrPhoneMsgSend");
    // Command 23198 has neither text nor icon in the table, so both are passed as -1.
    AddItem(aCommand, item->iImage >= 0 ? MakeImageId(item->iImage, item->iFrame) : -1, texts);
}

// The order of the list is the order in which the items are added to the page.
void CMenuPhones::AddPhoneItems(std::initializer_list<int32_t> aCommands) {
    for (const int32_t command : aCommands) AddPhoneItem(command);
}

void CMenuPhones::AddPairedPhoneItem(int32_t aCommand, int32_t aIndex) {
    // The first text is 0 rather than -1, because the name is not a language text and is supplied
    // through SetItemData below.
    const int32_t texts[5] = {0, -1, -1, -1, -1};
    int32_t image = MakeImageId(457, 2);
    // The current phone stands out by its icon: frame 17 when hands-free is on but IsDataUsable
    // says no, frame 9 otherwise.
    if (IsCurrentPhone(aIndex))
        image = MakeImageId(456, !IsDataUsable() && SettingsWord(KWordHandsFree) ? 17 : 9);
    // SetItemData names no item, so it may follow only an AddItem that succeeded; after a refusal
    // the name has no item to go to.
    if (!AddItem(aCommand, image, texts)) return;
    // Each shown row has its own name buffer. The pages that call this stop at five phones, so
    // indexes 0 to 4 do not collide; the remainder keeps a larger index inside the array.
    PairedPhoneName(aIndex, iPhoneNames[aIndex % 5]);
    SetItemData(reinterpret_cast<const char*>(iPhoneNames[aIndex % 5].PtrZ()));
}

void CMenuPhones::AddMessageItems() {
    const int32_t phone = Feature(KFeaturePhoneFeatures);
    const int32_t number = iMessageList.iChosen.iNumber.Length() > 0;
    // The direction of the message decides the set: an incoming one can be answered and its sender
    // called, an outgoing one sent again and its receiver called. Those items need a number, while
    // forwarding does not. The buddy reply also needs a name.
    if (iView.iIncoming) {
        if (phone && number) AddPhoneItems({23421, 23416});
        if (phone) AddPhoneItem(23417);
        if (Feature(KFeatureBuddies)) {
            AddPhoneItem(23433);
            if (iMessageList.iChosen.iName.Length() > 0) AddPhoneItem(23435);
        }
    } else {
        if (phone && number) AddPhoneItems({23422, 23418});
        if (phone) AddPhoneItem(23417);
        if (Feature(KFeatureBuddies)) AddPhoneItem(23433);
    }
}

void CMenuPhones::BuildPage() {
    BuildItems();
    // From here on ItemState takes a fresh state instead of the one stored for the build.
    iBuilding = 0;
    // What the page offers, for the run's log: each command with its state.
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    if (!phone) return;
    Tbuf<512> line;
    line.Format("menu page %d:", int(iCurrentPage));
    for (int32_t i = 0; i < ItemCount(); ++i) {
        Tbuf<32> item;
        // "+" marks a usable item and "-" a greyed one. With three messages in the inbox and none
        // in the outbox, page 32 starts as "menu page 32: 23214+ 23215-".
        item.Format(" %d%s", int(Item(i).iCommand), (Item(i).iFlags & KItemDisabled) ? "-" : "+");
        line.Append(item);
    }
    Tbuf<64> boxes;
    const CMessageBox& inbox = phone->Link().Box(0);
    boxes.Format(" (inbox %d, unread %d, outbox %d)", int(inbox.Count()), int(inbox.UnreadCount()),
                 int(phone->Link().Box(1).Count()));
    line.Append(boxes);
    phone->Link().PhoneDiagnostic(reinterpret_cast<const char*>(line.PtrZ()));
}

void CMenuPhones::BuildItems() {
    int32_t page = iCurrentPage;
    // The page asked for may not fit the moment: under the safety lock the main page 38 becomes
    // the reduced page 18, and the call pages 33 and 53 without a call become page 38.
    if (page == 38 && IsSafetyLocked()) page = 18;
    if ((page == 33 || page == 53) && CallCount() == 0) page = 38;
    if (page != iCurrentPage) {
        iCurrentPage = page;
        // Written back, so the menu record names the page that is really built.
        if (iMenuState) iMenuState->iPage = page;
    }
    // The state is taken once, and iBuilding makes ItemState use it, so the items of a page are
    // judged by the same facts even if the phone changes meanwhile. It must come after the page
    // has been settled, because CurrentState looks at iCurrentPage.
    iPageState = CurrentState();
    iBuilding = 1;
    const int32_t finished = T("StrFinished"), cancel = T("StrCancel"), back = T("StrBack");
    // When this overlay bit is set, page 38 gets no "finished" button and page 45 no item 50.
    const int32_t noButtons = Controller() && (Controller()->OverlayMask() & 0x40);
    auto flightFlash = [this] {
        if (SettingsWord(KWordFlightMode)) FlightModeNotice();
    };
    switch (page) {
        case 18:
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrMainMenu1"), finished);
            // Must follow SetPageTitle, which sets the normal scheme.
            SetTitleColourScheme(5);
            SetMessageText(GetText(T("StrSafetyEnabled")));
            AddPhoneItems({23341, 29344, 23431, 23342, 23344, 23345});
            // One notice at most: flight mode comes first, and the hint about Bluetooth being off
            // appears only when flight mode does not already explain it.
            if (SettingsWord(KWordFlightMode)) {
                FlightModeNotice();
            } else if (iEnvironment && iEnvironment->Phone() && iEnvironment->Phone()->Link().HasHandsFreeAudio() &&
                       !IsBluetoothOn() && UsesPhoneLink()) {
                FlashTextById(T("StrBTHFDisabled"), 1500);
            }
            break;
        case 32:
            BeginItems(38, -2, -2);
            SetPageTitle(T("StrMainMenu1"), back);
            AddPhoneItems({23214, 23215, 23208, 23218});
            break;
        case 33:
        case 53:
            // Pages 33 and 53 have the same title and items; they differ only in this last
            // argument.
            BeginItems(-1, -2, page == 33 ? 38 : -2);
            SetPageTitle(T("StrPhone"), finished);
            AddPhoneItems({23363, 23364, 23361, 23365});
            break;
        case 34: {
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrPhoneChangeHomeTo"), cancel);
            // With a stored home number the page shows that number; without one the title set
            // above remains.
            if (HasHomeNumber()) {
                SetMessageTextId(T("StrPhonePickHome"));
                iTitleText.Copy(GetSettings()->iHomePhone);
                SetMessageText(reinterpret_cast<const char*>(iTitleText.PtrZ()));
            }
            AddPhoneItems({23351, 23353, 23356, 23352, 23354, 23355});
            break;
        }
        case 35:
        case 50: {
            BeginItems(-1, -2, -2);
            SetPageTitle(-1, page == 50 ? cancel : back);
            // The title is put together from parts: "from" or "to", the name, and the number if
            // there is one. Page 50 adds the "location found" text and the location's title, and
            // at the end item 45; otherwise it equals page 35.
            iTitleText.CopyZ(GetText(T(iView.iIncoming ? "StrPhoneMsgFrom" : "StrPhoneMsgTo")));
            iTitleText.AppendChar(' ');
            iTitleText.Append(iView.iMessage.iName);
            if (iView.iMessage.iNumber.Length() > 0) {
                iTitleText.AppendChar(' ');
                iTitleText.Append(iView.iMessage.iNumber);
            }
            if (page == 50) {
                iTitleText.AppendChar(' ');
                iTitleText.Append(Tptr(GetText(T("StrPromptLocationFound"))));
                iTitleText.AppendChar(' ');
                iTitleText.Append(iMessageLocation.iTitle);
            }
            SetMessageText(reinterpret_cast<const char*>(iTitleText.PtrZ()));
            AddMessageItems();
            if (page == 50) AddPhoneItem(45);
            break;
        }
        case 36:
        case 48:
            BeginItems(-1, -2, -2);
            SetPageTitle(T(page == 36 ? "StrPhoneWriteMsgTo" : "StrPhoneWriteLocMsgTo"), back);
            // Both pages offer the same recipients. Apart from the title, this flag is what sets
            // page 48 apart, and Prepare clears it for the next opening.
            if (page == 48) iPositionFlag = 1;
            AddPhoneItems({23223, 23225, 23228, 23224, 23226, 23227});
            break;
        case 37:
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrPhoneForwardTo"), cancel);
            AddPhoneItems({28331, 28333, 28338, 28332, 28335, 28336});
            break;
        case 38:
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrMainMenu1"), noButtons ? -1 : finished);
            // Depending on a setting, the third item leads to the phone preferences or straight to
            // changing the home number.
            AddPhoneItems({29344, 23391, SettingsWord(KWordPreferencesPage) ? 24191 : 23212, 23200});
            if (!Feature(KFeaturePhoneManagement)) AddPhoneItem(23392);
            AddPhoneItem(23431);
            flightFlash();
            break;
        case 39:
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrPhone"), cancel);
            AddPhoneItems({23341, 23343, 23346, 23342, 23344, 23345});
            break;
        case 40:
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrPhone"), cancel);
            AddPhoneItems({23211, 23198});
            break;
        case 42:
        case 51: {
            BeginItems(-1, -2, -2);
            const int32_t button =
                page == 42 && IsDataUsable() && SettingsWord(KWordHandsFree) ? cancel : page == 42 ? finished : cancel;
            SetPageTitle(T(page == 42 ? "StrTitleChangeConnection" : "StrSelectOtherPhone"), button);
            if (IsSafetyLocked()) {
                SetTitleColourScheme(5);
                SetMessageText(GetText(T("StrSafetyEnabled")));
            }
            const int32_t count = PairedPhoneCount();
            for (int32_t i = 0; i < count && i < 5; ++i) {
                // Up to two phones are listed directly on page 42. With more, only the current one
                // appears there and page 51 lists the rest as well. The command carries the row in
                // the paired list and not the position on the page: the current phone in row 2
                // gets 23453 even as the first item.
                if (page == 51 || count <= 2 || IsCurrentPhone(i)) AddPairedPhoneItem(23451 + i, i);
            }
            // Page 51 is a plain choice of phone, without the searching, deleting and switching
            // items that follow.
            if (page == 51) break;
            if (count > 2) {
                const int32_t texts[5] = {T("StrSelectOtherPhone"), -1, -1, -1, -1};
                AddItem(23466, MakeImageId(456, 15), texts);
            }
            {
                const int32_t texts[5] = {T("StrFindOtherPhone"), -1, -1, -1, -1};
                // Added directly and not through AddPhoneItem, because the table gives command
                // 23211 another text and icon.
                AddItem(23211, MakeImageId(455, 5), texts);
            }
            // A single phone can be deleted from here, and its item names it. With several, 23567
            // stands in its place; with none the same item appears but PhoneItemState greys it.
            if (count == 1) {
                Tbuf<128> name;
                PairedPhoneName(0, name);
                iDeleteLabel.CopyZ(GetText(T("StrDelete")));
                iDeleteLabel.AppendChar(' ');
                iDeleteLabel.Append(name);
                const int32_t texts[5] = {0, -1, -1, -1, -1};
                if (AddItem(23461, MakeImageId(456, 1), texts))
                    SetItemData(reinterpret_cast<const char*>(iDeleteLabel.PtrZ()));
            } else {
                AddPhoneItem(23567);
            }
            // The data switch is left out when the unit reports that it can use online services. A
            // missing environment counts as "cannot", so the switch is then shown.
            if (!(iEnvironment && iEnvironment->SoundHooks().CanUseOnlineServices())) AddPhoneItem(24001);
            AddPhoneItem(24002);
            break;
        }
        case 43: {
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrSelectPhoneToDelete"), cancel);
            SetTitleColourScheme(3);
            // The command is again the base plus the row, so row 0 gets 23461, the same command as
            // the single delete item on page 42.
            for (int32_t i = 0; i < PairedPhoneCount() && i < 5; ++i) AddPairedPhoneItem(23461 + i, i);
            break;
        }
        case 44: {
            BeginItems(38, -2, -2);
            SetPageTitle(T("StrPhonePreferences"), finished);
            const int32_t model = CurrentModelId();
            // These models get the Bluetooth preferences in the place of the microphone
            // preferences.
            const bool btPrefs = model == 12 || model == 13 || model == 16 || model == 17 || model == 22 ||
                                 model == 29 || model == 30 || model == 42;
            AddPhoneItems({24192, 24193, 23212, btPrefs ? 24000 : 24194, 24196});
            break;
        }
        case 45:
            BeginItems(-1, -2, -2);
            SetPageTitle(-1, cancel);
            // This page shows iTitleText as it stands and does not compose it, so the text must be
            // filled in before the page is set.
            SetMessageText(reinterpret_cast<const char*>(iTitleText.PtrZ()));
            AddPhoneItems({27701, 27702, 27703, 27705, 27704});
            if (!noButtons) AddPhoneItem(50);
            break;
        case 46:
            BeginItems(-1, -2, -2);
            SetPageTitle(T("StrMainMenu1"), cancel);
            AddPhoneItems({23990, 23991, 23999});
            break;
        case 47:
            BeginItems(38, -2, -2);
            SetPageTitle(T("StrPhonePreferences"), finished);
            AddPhoneItem(24000);
            break;
        case 66:
            BeginItems(-1, -2, -2);
            SetPageTitle(-1, finished);
            AddPhoneItem(24195);
            break;
        // An unknown page number still gives a usable page: no items, and a button to leave it.
        default:
            BeginItems(-1, -2, -2);
            SetPageTitle(-1, finished);
            break;
    }
    Invalidate();
}

// Gathers everything the greying rules need into one plain record, so PhoneItemState can decide
// without touching the phone, the settings or the map.
TPhoneMenuState CMenuPhones::CurrentState() {
    TPhoneMenuState s;
    s.iCalls = CallCount();
    s.iConnected = IsConnected();
    s.iLinkUsed = UsesPhoneLink();
    s.iDeviceValid = IsDeviceValid();
    s.iMessages = CanUseMessages(0);
    s.iPhoneFeatures = Feature(KFeaturePhoneFeatures);
    s.iHideGps = Feature(KFeatureHideGps);
    s.iBuddies = Feature(KFeatureBuddies);
    s.iSpeakerPrefs = Feature(KFeatureSpeakerPrefs);
    s.iEbbrin = Feature(KFeatureEbbrin);
    s.iSafetyLock = IsSafetyLocked();
    s.iManager = HasBluetoothManager();
    s.iBluetoothOn = IsBluetoothOn();
    s.iDataOverPhone = SettingsWord(KWordDataOverPhone) != 0;
    s.iHandsFree = SettingsWord(KWordHandsFree) != 0;
    s.iInbox = BoxCount(0);
    s.iOutbox = BoxCount(1);
    s.iContacts = BookCount(0);
    s.iCallers = BookCount(1);
    s.iDialled = BookCount(2);
    s.iHomeNumber = HasHomeNumber();
    s.iPairedPhones = PairedPhoneCount();
    s.iModel = CurrentModelId();
    s.iChosenHasNumber = iMessageList.iChosen.iNumber.Length() > 0;
    s.iShownHasNumber = iView.iMessage.iNumber.Length() > 0;
    s.iShownIncoming = iView.iIncoming;
    s.iLocationKind = iMessageLocation.iKind;
    // The map is searched only on page 45 with an empty location kind, as only items 27702 and
    // 27703 use the answer. Either of the two points being on the map is enough.
    if (iMessageLocation.iKind == ELocationEmpty && iCurrentPage == 45)
        s.iLocationOnMap = IsInMapArea(iMessageLocation.iEntered) || IsInMapArea(iMessageLocation.iPoint);
    s.iLocationHasNode = iMessageLocation.HasNode();
    s.iPlannedRoute = iEnvironment && iEnvironment->HasRoute();
    return s;
}

int32_t CMenuPhones::ItemState(int32_t aCommand) {
    // During a build the stored state is used; at other times a fresh one, so an item asked about
    // later follows the phone's present condition.
    return PhoneItemState(aCommand, iBuilding ? iPageState : CurrentState());
}

// The answer depends on the arguments alone. For 23342 with 12 contacts and a connected phone, one
// running call gives 0 and the item is usable; a second call, an empty contact list or a lost
// connection gives KGreyed.
int32_t PhoneItemState(int32_t aCommand, const TPhoneMenuState& s) {
    const int32_t calls = s.iCalls, connected = s.iConnected, link = s.iLinkUsed, valid = s.iDeviceValid;
    const int32_t messages = s.iMessages, btOn = s.iBluetoothOn, manager = s.iManager;
    // True when there is no valid phone and nothing stored from one either. With an invalid phone
    // but three messages in the inbox it is 0, so this condition alone does not grey the message
    // items.
    const int32_t noBoxes = !valid && s.iInbox == 0 && s.iOutbox == 0;
    switch (aCommand) {
        // 23351 would pick the home number on the very page that replaces it, so it stays greyed;
        // 23198 is the item without text or icon.
        case 23198: case 23351: return KGreyed;
        // Dialling stays possible during one call, to add a second; at two calls it ends.
        case 23200: case 23341: case 23346: return GreyedIf(!connected || calls >= 2);
        // As above, but while the phone link is in use the stored phone must be valid too.
        case 23343: return GreyedIf(!connected || calls >= 2 || (!valid && link));
        case 23208: return GreyedIf(noBoxes || !s.iPhoneFeatures || calls > 0 || !messages);
        case 23218: return GreyedIf(noBoxes || !s.iPhoneFeatures || calls > 0 || !messages || s.iHideGps);
        case 23211: return GreyedIf(s.iSafetyLock || !manager || !btOn || calls > 0);
        case 23214: return GreyedIf(s.iInbox == 0);
        case 23215: return GreyedIf(s.iOutbox == 0);
        case 23223: case 28331: return GreyedIf(!messages || !s.iHomeNumber);
        case 23224: case 28332: return GreyedIf(!messages || s.iContacts == 0);
        case 23226: case 28335: return GreyedIf(s.iDialled == 0);
        case 23227: case 28336: return GreyedIf(!messages || s.iCallers == 0);
        case 23342: return GreyedIf(calls > 1 || s.iContacts == 0 || !connected);
        case 23344: return GreyedIf(!valid || calls > 1 || s.iDialled == 0 || !connected);
        case 23345: return GreyedIf(calls > 1 || s.iCallers == 0 || !connected);
        case 23352: return GreyedIf(s.iContacts == 0);
        case 23354: return GreyedIf(s.iDialled == 0);
        case 23355: return GreyedIf(s.iCallers == 0);
        case 23361: return GreyedIf(s.iSafetyLock || calls == 0);
        case 23363: case 23365: return GreyedIf(calls == 0);
        // Switching between calls needs two of them.
        case 23364: return GreyedIf(calls < 2);
        case 23391: return GreyedIf(noBoxes || !link || !connected);
        case 23392: return GreyedIf(!valid || !link || !connected || calls > 0);
        case 23416: return GreyedIf(!s.iChosenHasNumber || calls > 0);
        case 23417: return GreyedIf(!s.iPhoneFeatures || calls > 0 || !messages);
        case 23418: return GreyedIf(!s.iShownHasNumber || s.iShownIncoming || calls > 0 || !messages);
        // Calling the sender makes sense for an incoming message and calling the receiver for an
        // outgoing one, so at most one of 23421 and 23422 is usable for the same state.
        case 23421: return GreyedIf(!s.iShownIncoming || calls > 1 || !s.iChosenHasNumber);
        case 23422: return GreyedIf(s.iShownIncoming || calls > 1 || !s.iChosenHasNumber);
        case 23431: return GreyedIf(calls > 0 || !link);
        // The buddies service is not on the unit: its list is empty and no
        // name is a buddy's.
        case 23433: case 23435: return GreyedIf(s.iBuddies);
        // Choosing or deleting a paired phone needs Bluetooth present and switched on.
        case 23451: case 23452: case 23453: case 23454: case 23455:
        case 23461: case 23462: case 23463: case 23464: case 23465: case 23466:
            return GreyedIf(!manager || !btOn);
        case 23567: return GreyedIf(!manager || !btOn || s.iPairedPhones == 0);
        // The alternative face is kept even when the item is greyed, so the user still sees
        // whether the setting is on: with Bluetooth off and iDataOverPhone set the result is both
        // flags together. 24002 follows the same pattern for hands-free, without the iEbbrin
        // condition.
        case 24001:
            if (!manager) return KGreyed;
            if (btOn && !s.iEbbrin) return s.iDataOverPhone ? KAlternative : 0;
            return s.iDataOverPhone ? KAlternative | KGreyed : KGreyed;
        case 24002:
            if (!manager) return KGreyed;
            if (btOn) return s.iHandsFree ? KAlternative : 0;
            return s.iHandsFree ? KAlternative | KGreyed : KGreyed;
        case 24194: return GreyedIf(s.iModel != 2 && s.iModel != 3);
        case 24195: return GreyedIf(!s.iSpeakerPrefs);
        case 27701: {
            const int32_t kind = s.iLocationKind;
            return GreyedIf(!(kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8));
        }
        case 27702: case 27703: return GreyedIf(s.iLocationKind == ELocationEmpty && s.iLocationOnMap);
        // Both items change a planned route at the location, so they need a route and a location
        // with a node.
        case 27704: case 27705: return GreyedIf(!s.iPlannedRoute || !s.iLocationHasNode);
        case 29344: return GreyedIf(!connected || calls > 0 || s.iDialled == 0);
        // A command without a rule is usable, so an item that can be unavailable needs its own
        // case above.
        default: return 0;
    }
}

void CMenuPhones::OnBack() {
    const int32_t page = iCurrentPage;
    // Must stand before the general test for page 35 below, which would otherwise send this case
    // to page 32.
    if (page == 35 && iView.iAction == 1) {
        Dispatch(23992);
    } else if (page == 43 || page == 51) {
        SetPage(42);
    } else if (page == 35 || page == 36) {
        SetPage(32);
        // A unit with message boxes but without the phone functions goes on from page 32 straight
        // to the list the message came from, the inbox or the outbox.
        if (!Feature(KFeaturePhoneFeatures) && Feature(KFeatureMessageBoxes)) Dispatch(iView.iIncoming ? 23214 : 23215);
    } else if (page == 45 || page == 50) {
        // If 23990 or 23991 was the last command, Back leaves the menu; otherwise it goes through
        // command 23992, as on page 35 with action 1.
        if (iLastCommand == 23990 || iLastCommand == 23991) Close();
        else Dispatch(23992);
    } else {
        Close();
    }
}
