// The phone menu's commands: each changes the page, opens a screen or a
// question under a result code of its own, or calls the phone object.
#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "device/Features.h"
#include "device/PDDevice.h"
#include "phone/at/HeadSetHandler.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "phone/book/PhoneBook.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/menu/MenuPhones.h"

using bluetooth_interface::IBtPhone;

namespace {

// Looks the text number up by name at each call, so the commands below name their texts instead of
// carrying numbers.
int32_t T(const char* aName) { return StringNumberOfName(aName); }

// Commands that are steps inside the message flow: the command before them
// is where a cancelled message returns to.
bool IsMessageStep(int32_t aCommand) {
    // Codes 23223 to 23228 choose a recipient, 23336, 23337 and 23339 write the message, and 23416
    // answers the chosen one. A new step of the message flow has to be added here, or cancelling
    // the composer would lead back to that step instead of to the page before it.
    return (aCommand >= 23223 && aCommand <= 23228) || aCommand == 23336 || aCommand == 23337 || aCommand == 23339 ||
           aCommand == 23416;
}

}  // namespace

// Fills the argument into the format text and flashes the result. When the format text is missing,
// "%s" stands in for it, so the argument alone is shown: "Contacts" would flash as just
// "Contacts".
void CMenuPhones::FlashFormatted(int32_t aFormat, const Tdes& aArgument, int32_t aDuration) {
    Tbuf<512> message;
    const char* format = GetText(aFormat);
    FillText(Tptr(format ? format : "%s"), aArgument, message);
    ShowFlashMessage(reinterpret_cast<const char*>(message.PtrZ()), aDuration);
}

void CMenuPhones::BluetoothOffNotice() { FlashTextById(T("StrBTDisabled"), 1500); }

void CMenuPhones::FlightModeNotice() {
    const char* feature = GetText(T("StrBluetooth"));
    FlashFormatted(T("StrFlightModeFeatureDisabled"), Tptr(feature ? feature : ""), 1500);
}

// Puts a yes-or-no question on the screen and returns at once; the answer arrives later in
// ChildResult under aCode, which reads iQuery.iAnswerAffirmative. The query is rebuilt first, so
// nothing of an earlier question remains in it. A literal is copied into the member iLiteral
// because the caller's text is often a local buffer that is gone before the question is answered.
void CMenuPhones::Ask(int32_t aFlags, int32_t aMessage, int32_t aTitle, const Tdes* aLiteral, int32_t aCode) {
    iQuery = TParamsQueryGadget();
    if (aLiteral) {
        iLiteral.Copy(*aLiteral);
        iQuery.SetWithText(aFlags, aMessage, aTitle, iLiteral);
    } else {
        iQuery.Set(aFlags, aMessage, aTitle, nullptr, nullptr);
    }
    OpenGadget(KQuery, &iQuery, aCode);
}

// Sets who the next call or message goes to. Dial, WriteMessage, DialConfirmed and PrepareSending
// all read these two fields, so they must be set before 23400 or 23336 is dispatched. Longer input
// is cut without notice: a name of 45 characters keeps its first 40, a number its first 20.
void CMenuPhones::SetRecipient(const Tdes& aName, const Tdes& aNumber) {
    iRecipientName.Copy(aName);
    if (iRecipientName.Length() > 40) iRecipientName.SetLength(40);
    iRecipientNumber.Copy(aNumber);
    if (iRecipientNumber.Length() > 20) iRecipientNumber.SetLength(20);
}

// Opens the contact list on one of its kinds. The choice comes back in iContacts, where
// ChildResult takes a negative iChosenIndex as nothing chosen. The voice selection is handed on
// from the menu's own parameters, or is 0 when there are none.
void CMenuPhones::OpenContacts(int32_t aListKind, int32_t aTitle, int32_t aCode) {
    iContacts = TParamsBrowseContacts();
    iContacts.iListKind = aListKind;
    iContacts.iTitleTextId = aTitle;
    iContacts.iVoiceSelection = iParams ? iParams->iWord7 : 0;
    OpenGadget(KContactList, &iContacts, aCode);
}

// Leaves iNumberEntry.iNumber as it is, so a caller has to empty or prefill it first; otherwise
// the number typed last time would appear again. The cancelled mark is cleared here because
// ChildResult tests it when the screen closes.
void CMenuPhones::OpenNumberEntry(int32_t aTitle, int32_t aImage, int32_t aCode) {
    iNumberEntry.iTitleTextId = aTitle;
    iNumberEntry.iCallButtonImage = aImage;
    iNumberEntry.iTones = 0;
    iNumberEntry.iCancelled = 0;
    OpenGadget(KNumberEntry, &iNumberEntry, aCode);
}

// Opens the place picker, or does nothing at all on a unit without the phone features, in which
// case no result follows either.
void CMenuPhones::OpenPoiPicker(int32_t aTitle, int32_t aCode, int32_t aSecondFlag) {
    if (!Feature(KFeaturePhoneFeatures)) return;
    iSelector.Reset();
    iSelector.iTitleTextId = aTitle;
    iSelector.Word(2) = 10;  // the choice limit
    iSelector.Word(3) = 3;   // the selection mode
    iSelector.iMenu.iPage = 4;
    // Recipients for a new message (23228) and the home number (23356) get 0 here; calling a place
    // (23346) and forwarding to one (28338) get 1.
    iSelector.iPoiPhoneOption = aCode == 23228 || aCode == 23356 ? 0 : 1;
    iSelector.iPoiCall = aSecondFlag;
    // Emptied before the picker gets its address, so a number left from an earlier pick can't be
    // taken for the new place's. TakePickedPoi reads it afterwards, and its callers treat a length
    // of 0 as a place without a phone.
    iPoiNumber.SetLength(0);
    iSelector.iResultText = &iPoiNumber;
    OpenGadget(KLocationSelector, &iSelector, aCode);
}

// Box 0 holds received messages and box 1 the sent ones. The list is given the index of the
// message last looked at, and MessageListClosed reads the new choice from the same field.
void CMenuPhones::OpenMessageList(int32_t aBox, int32_t aCode) {
    iMessageList.iBox = aBox;
    iMessageList.iChosenIndex = iMessageIndex;
    OpenGadget(KMessageList, &iMessageList, aCode);
}

void CMenuPhones::OpenMessageScreen(int32_t aCode) {
    // Set anew for each opening, so the action of the previous message is not acted on again.
    // MessageScreenClosed reads it: 0 goes back to the list, 1 goes to the actions for the
    // message, -1 shows the message at iMessageIndex.
    iView.iAction = -1;
    OpenGadget(KMessageScreen, &iView, aCode);
}

// Runs one command. Many cases end by dispatching another, such as 23400 to dial or 23336 to
// write, after storing the recipient in the members, so those must be filled before the inner
// call. An unknown command changes nothing but the remembered last command.
void CMenuPhones::Dispatch(int32_t aCommand) {
    // The previous command moves on only when the last one was not a message step. After 23208,
    // 23225 and 23336, iPreviousCommand is still 23208, so cancelling the composer brings back the
    // message page and not the number entry.
    if (!IsMessageStep(iLastCommand)) iPreviousCommand = iLastCommand;
    iLastCommand = aCommand;
    IBtPhone* phone = Phone();
    CGameSettings* settings = GetSettings();
    // Asks for the hands-free profile. Several cases below call it and ignore the answer: their
    // page or list opens even when the phone can't be used, and Dial asks again before a call is
    // made.
    const auto profile0 = [this] { return CanUseProfile(IBtPhone::KProfileHandsFree, 0xFFFFFFFFu, 1); };
    switch (aCommand) {
        // ---- calls
        case 23200: profile0(); SetPage(39); return;
        case 23341:
            if (HasHomeNumber()) {
                SetRecipient(Tptr(GetText(T("StrPhonePickHome"))), settings->iHomePhone);
                Dispatch(23400);
                return;
            }
            FlashTextById(T("StrPhoneChangeHome"), 1501);
            Dispatch(23353);
            // With no home number yet, the entry screen for it has just been opened. This mark
            // makes HomeNumberChosen dispatch 23341 again once a number is stored, and that time
            // the call goes out.
            if (profile0()) iCallHome = 1;
            return;
        case 23342:
        case 23344:
        case 23345: {
            profile0();
            // The list kinds do not follow the order of the commands: 23342 gives 0, 23344 gives 2
            // and 23345 gives 1. The message, forwarding and home-number commands below use the
            // same 0, 2, 1 pattern for their three lists.
            const int32_t kind = aCommand == 23342 ? 0 : aCommand == 23344 ? 2 : 1;
            if (Feature(KFeaturePhoneManagement)) {
                if (bluetooth_interface::CPhoneBook* contacts = Book(0)) {
                    contacts->SetReIndex(1);
                    if (phone && phone->IsPhoneBookBusy())
                        FlashTextById(T(contacts->IsLoaded() ? "StrUpdatingPhonebook" : "StrRetrievePhonebookAlone"), 1500);
                }
            }
            OpenContacts(kind, T(aCommand == 23342 ? "StrPhone" : aCommand == 23344 ? "StrPhoneRedial" : "StrPhoneCallback"),
                         aCommand);
            return;
        }
        case 23343:
            profile0();
            iNumberEntry.iNumber.SetLength(0);
            OpenNumberEntry(T("StrPhoneNumber"), 4, 23343);
            return;
        case 23346:
            profile0();
            iNumberEntry.iNumber.SetLength(0);
            OpenPoiPicker(T("StrPhone"), 23346, 1);
            return;
        // Redials the first entry of book 2, the book to which DialConfirmed adds each callee. An
        // empty or absent book ends the command without a notice.
        case 29344: {
            bluetooth_interface::CPhoneBook* dialled = Book(2);
            if (!dialled || dialled->Count() == 0) return;
            profile0();
            dialled->ApplyFilter(Tptr(""));
            const bluetooth_interface::CPhoneBook::TEntry& entry = dialled->EntryAt(0);
            iRedialNumber.CopyZ(entry.iNumber);
            Tbuf<64> name;
            // The length is bounded by the size of the field, so a name that fills it without a
            // closing zero is not read past its end.
            name.CopyBytes(entry.iName, int32_t(strnlen(entry.iName, sizeof entry.iName)));
            // The entry is a reference into the book, so both the name and the number are copied
            // out before the reading is ended.
            dialled->EndRead();
            SetRecipient(name, iRedialNumber);
            Dispatch(23400);
            return;
        }
        case 23421:
        case 23422: SetRecipient(iMessageList.iChosen.iName, iMessageList.iChosen.iNumber); Dispatch(23400); return;
        case 23999: {
            // The place chosen on the map, whose number the map's menu offers to call.
            Tbuf<64> name, number;
            // Without a number there is nothing to call, and the command ends with no notice.
            if (!SelectedPlace(name, number)) return;
            iRedialNumber.Copy(number);
            SetRecipient(name, iRedialNumber);
            Dispatch(23400);
            return;
        }
        case 23400: Dial(); return;
        case 23395: {
            // A docked unit's calls go through the car's speakers, and its
            // microphone may not reach the driver: the user is told first.
            iQuery = TParamsQueryGadget();
            iQuery.Set(1, T("StrNoMikeText"), T("StrNoMikeWarning"), nullptr, nullptr);
            iQuery.iAffirmativeText = T("StrContinue");
            iQuery.iNegativeText = T("StrCancel");
            iQuery.iBandImage[0] = KMicrophoneImage;
            iQuery.iBandImage[1] = 0;
            iQuery.iBandSize = 80;
            iQuery.iBandSide = 1;
            OpenGadget(KQuery, &iQuery, 23395);
            return;
        }
        case 23396:
            Ask(3, T(IsHeadsetValid() ? "StrHeadsetWizardCancelled" : "StrNoHeadsetDiscovered2"),
                T("StrHeadsetMsgDisconnected2"), nullptr, 23396);
            return;
        case 23363:
            if (CallCount() > 0) {
                // Any flash message is cleared before the call is ended. The menu closes
                // afterwards whether or not there was a call.
                ClearFlashMessage();
                // A car stereo that asked to end calls itself is asked to;
                // otherwise the phone hangs up.
                bluetooth_interface::CPelmarWirelessStereoManager* stereo =
                    iEnvironment && iEnvironment->HeadUnit() ? iEnvironment->HeadUnit()->Manager() : nullptr;
                if (stereo && stereo->RequestSubscribed()) stereo->SendRequest();
                else if (phone) phone->HangUp(0);
            }
            Close();
            return;
        case 23364:
            if (phone && phone->CanUseProfile(IBtPhone::KProfileHandsFree, 16, 1, nullptr)) phone->CallHold(2);
            Close();
            return;
        case 23365:
            if (phone && CallCount() > 0 && phone->UsesPhoneLink()) {
                // The phone object's hook for handing the call to the phone.
                if (bluetooth_interface::CPhoneHandler* handler = iEnvironment->Phone()->Phone()) handler->EmptyHook();
            }
            Close();
            return;
        case 23361:
            if (profile0() && CanUseProfile(IBtPhone::KProfilePhoneBookAny, 0x1000000, 1)) {
                iNumberEntry.iNumber.SetLength(0);
                iRecipientName.SetLength(0);
                iNumberEntry.iTitleTextId = T("StrDTMF");
                iNumberEntry.iCallButtonImage = 4;
                // The fields are set by hand because OpenNumberEntry would put iTones back to 0.
                // Nothing typed here becomes a recipient: the result of 23361 just closes the
                // menu.
                iNumberEntry.iTones = 1;
                OpenGadget(KNumberEntry, &iNumberEntry, 23361);
            }
            return;

        // ---- messages
        case 23391: SetPage(32); return;
        case 23214:
            // An empty inbox opens no list, while 23215 opens the sent messages without looking at
            // their count.
            if (BoxCount(0) > 0) OpenMessageList(0, 23214);
            return;
        case 23215: OpenMessageList(1, 23215); return;
        // Marks the message as one that carries a position, then goes on as an ordinary message.
        // From here on the mark turns page 36 into 48, and makes 23336 ask for the place before
        // the text.
        case 23218: iPositionFlag = 1; [[fallthrough]];
        case 23208:
            if (!CanUseMessages(1)) return;
            // Flight mode is tested before Bluetooth, so the user is told of the flight mode and
            // not merely that Bluetooth is off.
            if (SettingsWord(KWordFlightMode)) FlightModeNotice();
            else if (IsBluetoothOn()) SetPage(iPositionFlag ? 48 : 36);
            else BluetoothOffNotice();
            return;
        case 23223:
            if (CanUseMessages(1) && HasHomeNumber()) {
                SetRecipient(Tptr(GetText(T("StrPhonePickHome"))), settings->iHomePhone);
                Dispatch(23336);
            }
            return;
        case 23224:
        case 23226:
        case 23227:
            if (CanUseMessages(1))
                OpenContacts(aCommand == 23224 ? 0 : aCommand == 23226 ? 2 : 1, T("StrPhoneWriteMsgTo"), aCommand);
            return;
        case 23225:
            if (CanUseMessages(1)) {
                iNumberEntry.iNumber.SetLength(0);
                OpenNumberEntry(T(iPositionFlag ? "StrPhoneWriteLocMsgTo" : "StrPhoneWriteMsgTo"), 18, 23225);
            }
            return;
        case 23228:
            iNumberEntry.iNumber.SetLength(0);
            if (CanUseMessages(1)) OpenPoiPicker(T("StrPhoneWriteMsgTo"), 23228, 0);
            return;
        case 23336:
        case 23337:
        case 23339: WriteMessage(aCommand); return;
        case 23416:
            if (CanUseMessages(1)) {
                SetRecipient(iMessageList.iChosen.iName, iMessageList.iChosen.iNumber);
                Dispatch(23336);
            }
            return;
        case 23417:
            if (!IsBluetoothOn()) BluetoothOffNotice();
            else if (SettingsWord(KWordFlightMode)) FlightModeNotice();
            if (CanUseMessages(1)) SetPage(37);
            return;
        case 23418:
            if (CanUseMessages(1)) {
                // Takes the way of a question answered with yes, without showing one: ChildResult
                // then sets the recipient from the chosen message and opens the composer with its
                // text.
                iQuery.iAnswerAffirmative = 1;
                ChildResult(23418);
            }
            return;
        case 28331:
            if (HasHomeNumber()) {
                SetRecipient(Tptr(GetText(T("StrPhonePickHome"))), settings->iHomePhone);
                // Forwarding opens the composer directly with the text of the chosen message, not
                // through 23336, which would begin an empty one.
                OpenCompose(T("StrPhoneMsgForward"));
            }
            return;
        case 28332:
        case 28335:
        case 28336:
            OpenContacts(aCommand == 28332 ? 0 : aCommand == 28335 ? 2 : 1, T("StrPhoneForwardTo"), aCommand);
            return;
        case 28333:
            iNumberEntry.iNumber.SetLength(0);
            OpenNumberEntry(T("StrPhoneForwardTo"), 18, 28333);
            return;
        case 28338: OpenPoiPicker(T("StrPhoneForwardTo"), 28338, 0); return;
        case 23990:
        case 23991: ReadNewest(aCommand); return;
        case 23992: ShowAgain(); return;
        case 23433:
        case 23435: return;  // the buddies service is not on the unit

        // ---- the connected phone and the paired phones
        case 23431:
            // A Bluetooth that is still starting counts as usable. With no phone paired the search
            // begins at once, except under the safety lock, where FindPhone would do no more than
            // show its notice. With Bluetooth off its settings are opened, and their result under
            // 23431 makes the same test again.
            if ((settings && settings->IsBluetoothUsable()) || IsStarting()) {
                if (PairedPhoneCount() > 0 || IsSafetyLocked()) SetPage(42);
                else Dispatch(23211);
            } else if (SettingsWord(KWordFlightMode)) {
                FlightModeNotice();
                CloseAfterAction();
            } else {
                iBluetoothPrefs.Reset();
                iBluetoothPrefs.iPendingSelection = 0;
                iBluetoothPrefs.iReplayed = 1;
                OpenGadget(KBluetoothPrefs, &iBluetoothPrefs, 23431);
            }
            return;
        case 23211: FindPhone(); return;
        case 23213: Ask(0, T("StrPhoneDiscoveryStart"), T("StrPhoneUse"), nullptr, 23213); return;
        case 24204:
            iDiscovery.iDeviceKind = 1;
            // Preset to a failure, so a search that closes without writing a result counts as one.
            // ChildResult closes the menu in that case if no phone is paired.
            iDiscovery.iResult = -1;
            OpenGadget(KBluetoothDiscovery, &iDiscovery, 24204);
            return;
        case 23466: SetPage(51); return;
        case 23567: SetPage(43); return;
        case 23451: case 23452: case 23453: case 23454: case 23455: {
            // Read before it is switched on in the next line, because the old value decides what
            // happens after the choice. If hands-free was on, the menu closes; if it was off, the
            // menu stays and page 51 gives way to 42. The command also carries the phone's place:
            // 23453 selects phone 2, counted from 0.
            const int32_t handsFree = SettingsWord(KWordHandsFree);
            if (settings) (*settings)[KWordHandsFree] = 1;
            if (phone) phone->SelectPhone(aCommand - 23451);
            if (handsFree) Close();
            else if (iCurrentPage == 51) SetPage(42);
            return;
        }
        case 23461: case 23462: case 23463: case 23464: case 23465: {
            Tbuf<128> name;
            PairedPhoneName(aCommand - 23461, name);
            // The question is opened under the command's own number, so ChildResult can work out
            // the same phone again: 23463 stands for index 2 in both places.
            Ask(1, T("StrQueryDelete"), T("StrCONFIRM"), &name, aCommand);
            return;
        }
        case 23392: GetPhoneNumbers(); return;
        case 23393:
            FlashTextById(T("StrRetrievePhonebook"), 1502);
            if (phone) {
                phone->DownloadPhoneBook();
                // The menu closes if the phone reports itself busy after the request; otherwise it
                // stays open.
                if (phone->IsPhoneBookBusy() || phone->IsMessageListBusy()) Close();
            }
            return;
        case 24001:
            if (!settings) return;
            if (SettingsWord(KWordDataOverPhone)) {
                (*settings)[KWordDataOverPhone] = 0;
                FlashTextById(T("StrGPRSDisabled"), 1500);
            } else {
                (*settings)[KWordDataOverPhone] = 1;
                FlashTextById(T("StrGPTSEnabled"), 1500);
            }
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(2);
            SetPage(iCurrentPage);
            return;
        case 24002: {
            if (!settings) return;
            // Turns the stored value round, then keeps feature 66 equal to it, so the two must
            // change together. The focused item is noted before SetPage, which puts the same page
            // up again.
            const int32_t on = SettingsWord(KWordHandsFree) ? 0 : 1;
            (*settings)[KWordHandsFree] = on;
            if (iParams && iParams->iLastActivated > 0) iParams->iFocusedItem = iParams->iLastActivated;
            GetFeatures().SetFeature(66, on);
            FlashTextById(T(on ? "StrHandsfreeEnabled" : "StrHandsfreeDisabled"), 1500);
            SetPage(iCurrentPage);
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(2);
            return;
        }

        // ---- preferences and speakers
        case 23212: SetPage(34); return;
        case 23352:
        case 23354:
        case 23355:
            OpenContacts(aCommand == 23352 ? 0 : aCommand == 23354 ? 2 : 1, T("StrPhoneChangeHomeTo"), aCommand);
            return;
        case 23353:
            iNumberEntry.iNumber.SetLength(0);
            // Starts the entry with the present home number, so the user can correct it instead of
            // typing it all again.
            if (settings) iNumberEntry.iNumber.Copy(settings->iHomePhone);
            iRecipientName.SetLength(0);
            OpenNumberEntry(T("StrPhoneChangeHome"), 12, 23353);
            return;
        case 23356: OpenPoiPicker(T("StrPhoneChangeHomeTo"), 23356, 0); return;
        case 24000:
            if (SettingsWord(KWordFlightMode)) FlightModeNotice();
            else OpenGadget(KBluetoothPrefs, nullptr, 24000);
            return;
        case 24191: SetPage(44); return;
        case 24192: OpenGadget(KAutoAnswer, nullptr, 24192); return;
        case 24193: OpenGadget(KSmsOptions, nullptr, 24193); return;
        case 24194: OpenGadget(KMicrophone, nullptr, 24194); return;
        case 24196: iDeletionWord = 1; OpenGadget(KPhoneDeletions, &iDeletionWord, 24196); return;
        case 24195:
            // Must be worked out before 24042 is dispatched, because the speaker screens write to
            // these two fields. CheckSpeakers uses the mark at the end of the flow to decide
            // whether the transmitter's main-menu item is removed.
            iFmChosen = iMusicSpeaker == 3 || iVoiceSpeaker == 3;
            Dispatch(24042);
            return;
        case 24041:
            if (settings) iMusicSpeaker = settings->GetMusicSpeaker();
            // The screen works on the field itself, and ChildResult reads the choice from there. A
            // negative value means that none was made, which leads back to the voice speaker.
            OpenGadget(KMusicSpeaker, &iMusicSpeaker, 24041);
            return;
        case 24042:
            if (settings) iVoiceSpeaker = settings->GetVoiceSpeaker();
            OpenGadget(KVoiceSpeaker, &iVoiceSpeaker, 24042);
            return;
        case 24054:
        case 24055: OpenGadget(KFmSettings, TGadgetRecord::Value(aCommand == 24054 ? 0 : 1), aCommand); return;

        // ---- what to do with a received position
        case 27701: case 27702: case 27703: case 27704: case 27705: PositionAction(aCommand); return;
        default: return;
    }
}

// Starts a call to the stored recipient, through up to two checks that may open a question or a
// notice instead. A recipient without a name is first looked up in the contacts by number, so that
// the calling text and the list of callees can show who it is.
void CMenuPhones::Dial() {
    IBtPhone* phone = Phone();
    if (iRecipientName.Length() == 0) {
        if (bluetooth_interface::CPhoneBook* contacts = Book(0)) {
            const char* name = contacts->NameForNumber(reinterpret_cast<const char*>(iRecipientNumber.PtrZ()), nullptr);
            if (name) {
                iRecipientName.CopyZ(name);
                if (iRecipientName.Length() > 40) iRecipientName.SetLength(40);
            }
        }
    }
    if (!CanUseProfile(IBtPhone::KProfileHandsFree, 0xFFFFFFFFu, 1)) return;
    // One call in progress still allows a second; with two or more, nothing is dialled.
    if (!phone || CallCount() > 1) return;
    const int32_t model = CurrentModelId();
    // In its car dock a unit without a microphone of its own asks first.
    const bool ownMicrophone = model == 9 || model == 12 || model == 13 || model == 16 || model == 17 ||
                               model == 20 || model == 22 || model == 29 || model == 30 || model == 42;
    // Models with a microphone of their own skip this question. Models 9 and 20 are among them, so
    // even in a dock they reach the headset test below.
    if (CPDDevice::Instance().Dock().Type() > 0 && !ownMicrophone) {
        Dispatch(23395);
        return;
    }
    // Models 9 and 20 speak through the headset only.
    if ((model == 9 || model == 20) && !(IsHeadsetValid() && IsHeadsetConnected())) {
        Dispatch(23396);
        return;
    }
    // No question was needed, so the yes is filled in and the result handled as if the microphone
    // warning had been accepted. Both ways meet in DialConfirmed.
    iQuery.iAnswerAffirmative = 1;
    ChildResult(23395);
}

// Tells whether a usable headset is on record, not whether it is connected; IsHeadsetConnected
// asks for the link. Without the phone object or the settings the answer is 0.
int32_t CMenuPhones::IsHeadsetValid() const {
    CGameSettings* settings = GetSettings();
    return Phone() && settings ? Phone()->IsDeviceValid(settings->iDevices[TEnvironmentHeadSetLink::KHeadsetRecord]) : 0;
}

int32_t CMenuPhones::IsHeadsetConnected() const {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone && phone->HeadSet() && phone->HeadSet()->IsLinkActive() ? 1 : 0;
}

// Takes a name and a number from the place selected on the map, and returns 1 when there is a
// number. A title "Cafe Roma (+31 20-555)" gives the name "Cafe Roma" and the number "+3120555":
// spaces, hyphens and dots are skipped, and the space before the bracket is trimmed at the end.
// Without the map gadget both stay empty.
int32_t CMenuPhones::SelectedPlace(Tdes& aName, Tdes& aNumber) const {
    aName.SetLength(0);
    aNumber.SetLength(0);
    CGadgetController* controller = Controller();
    auto* map = controller ? dynamic_cast<CMapBrowseGadget*>(controller->GetGadget(CMapBrowseGadget::KGadgetNumber))
                           : nullptr;
    if (!map) return 0;
    TParamsMapMenuGadget& place = map->MapMenuParams();
    // The title names the place and its number in brackets (the last
    // brackets on a Chinese map); the number the map's menu offered is the
    // one called.
    const Tdes& title = place.iLocation.iTitle;
    const int32_t open = iEnvironment && iEnvironment->IsChinaMap() ? title.LocateReverse('(') : title.Locate('(');
    Tbuf<64> titleNumber;
    // A bracket at the very start leaves no name before it, so such a title takes the other
    // branches and is not searched for a number.
    if (open > 0) {
        Tptr name;
        title.Left(name, open);
        aName.Copy(name, std::min(name.ByteLength(), aName.Capacity()));
        for (int32_t i = open + 1; i < title.Length() && title.CharAt(i) != ')'; ++i) {
            const uint32_t c = title.CharAt(i);
            if (c == '+' || c == '#' || (c >= '0' && c <= '9')) {
                if (titleNumber.Length() < 19) titleNumber.AppendChar(c);
            } else if (c != ' ' && c != '-' && c != '.') {
                // One foreign character drops all the digits gathered so far: "Bar (A12)" yields
                // no number, though "Bar" is still the name.
                titleNumber.SetLength(0);  // not a number in the brackets
                break;
            }
        }
    } else if (place.iName.Length() > 0) {
        aName.Copy(place.iName);
    } else {
        aName.Copy(title);
    }
    // The number in the brackets counts only when the place has no phone number of its own.
    aNumber.Copy(place.iPhone.Length() > 0 ? static_cast<const Tdes&>(place.iPhone) : titleNumber);
    while (aName.Length() > 0 && aName.CharAt(aName.Length() - 1) == ' ') aName.SetLength(aName.Length() - 1);
    if (aName.Length() > 40) aName.SetLength(40);
    return aNumber.Length() > 0 ? 1 : 0;
}

// Leads to the search for a new phone once every obstacle is ruled out, each with its own notice:
// the safety lock, a full list, then Bluetooth that is off.
void CMenuPhones::FindPhone() {
    CGameSettings* settings = GetSettings();
    if (IsSafetyLocked()) {
        FlashTextById(T("StrSafetyEnabled"), 1500);
        return;
    }
    // Five phones are the most: with four paired a fifth can still be added. The commands 23451 to
    // 23455 and 23461 to 23465 have room for no more than these five.
    if (PairedPhoneCount() > 4) {
        FlashTextById(T("StrNoRoomForPhone"), 1501);
        return;
    }
    if (!(settings && settings->IsBluetoothUsable()) && !IsStarting()) {
        if (SettingsWord(KWordFlightMode)) FlightModeNotice();
        else BluetoothOffNotice();
        CloseAfterAction();
        return;
    }
    IBtPhone* phone = Phone();
    // No phone is on the list, yet the phone on record is valid and has hands-free audio, so the
    // user is offered that one first. A yes reconnects it in ChildResult, a no goes on to the
    // question of 23213.
    if (iEnvironment && iEnvironment->Phone() && iEnvironment->Phone()->Link().HasHandsFreeAudio() && IsDeviceValid() &&
        PairedPhoneCount() == 0 && phone && phone->HasHandsFree()) {
        Tbuf<128> name;
        name.CopyZ(settings->iPhoneDevice.Name());
        Tbuf<256> text;
        const char* format = GetText(T("StrUseExistingPhone"));
        FillText(Tptr(format ? format : "%s"), name, text);
        Ask(0, -1, -1, &text, 23211);
        return;
    }
    // With phone management the search screen opens directly; without it the user is asked first,
    // and a yes opens the other discovery screen.
    Dispatch(Feature(KFeaturePhoneManagement) ? 24204 : 23213);
}

void CMenuPhones::GetPhoneNumbers() {
    if (!CanUseProfile(IBtPhone::KProfilePhoneBook, 0x1000, 1)) return;
    Tbuf<64> device;
    GetDeviceName(device);
    Tbuf<256> text;
    const char* format = GetText(T("StrFmtAskXferPB"));
    FillText(Tptr(format ? format : "%s"), device, text);
    iQuery = TParamsQueryGadget();
    // The query is given a pointer into this member and not into the local text, which ends with
    // this method while the question is still open.
    iLiteral.Copy(text);
    iQuery.Set(0, -1, T("StrPhoneGetNumbers"), reinterpret_cast<const char*>(iLiteral.PtrZ()), nullptr);
    OpenGadget(KQuery, &iQuery, 23392);
}

// Shows an unread message straight away, without the list. Code 23991 first looks for a position
// message, but only if that is the kind of the first unread one. Both codes make
// MessageScreenClosed close the menu when the user is done, instead of opening a list the user
// never saw.
void CMenuPhones::ReadNewest(int32_t aCommand) {
    CMessageBox* inbox = Box(0);
    if (!inbox || inbox->Count() == 0) return;
    const auto show = [&](int32_t aIndex, int32_t aCode, int32_t aMayAct) {
        phone_menu::SetMessageState(*inbox, aIndex, phone_menu::KStateRead);
        iView.Reset();
        iView.iIncoming = iMessageList.iBox == 0 ? 1 : 0;
        if (!aMayAct) iView.iMayAct = 0;
        iMessageIndex = aIndex;
        phone_menu::CopyMessage(*inbox, aIndex, iView.iMessage);
        // The list's parameters are filled in although no list was open, because replying,
        // forwarding and MessageScreenClosed take the message from there.
        iMessageList.iChosen = iView.iMessage;
        iMessageList.iChosenIndex = aIndex;
        OpenMessageScreen(aCode);
    };
    iMessageList.iBox = 0;
    if (aCommand == 23991 && phone_menu::FirstUnreadKind(*inbox) == phone_menu::KKindPosition) {
        show(phone_menu::FindUnread(*inbox, 1), 23991, 1);
        return;
    }
    const int32_t index = phone_menu::FindUnread(*inbox, 0);
    // With nothing unread the inbox list opens instead, under 23214, so its result is handled like
    // that of a list the user opened.
    if (inbox->UnreadCount() == 0) {
        iMessageIndex = index;
        OpenMessageList(0, 23214);
        return;
    }
    show(index, aCommand, Feature(KFeaturePhoneFeatures) || Feature(KFeatureMessageBoxes));
}

// Fetches the message again from its box by index, so the screen shows it as it is stored now. The
// box follows from iView: incoming messages are in 0, sent ones in 1.
void CMenuPhones::ShowAgain() {
    CMessageBox* box = Box(iView.iIncoming ? 0 : 1);
    if (!box) return;
    phone_menu::CopyMessage(*box, iMessageIndex, iView.iMessage);
    OpenMessageScreen(23992);
}

void CMenuPhones::PositionAction(int32_t aCommand) {
    Tbuf<1024> remaining;
    if (!phone_menu::ParsePositionMessage(iEnvironment, iMessageLocation, remaining, iView.iMessage.iText))
        FlashTextById(T("StrErrNoLocNearPosFound"), 1500);
    // Without a place there is nothing to act on, and the menu stays open. What counts is the kind
    // of the location, not the answer of the parsing.
    if (iMessageLocation.iKind == ELocationEmpty) return;
    // Leaves the chosen action in the menu's parameters before closing, as a negative number:
    // 27701 becomes -101 and 27705 becomes -105.
    if (iParams) iParams->iLastActivated = -100 - (aCommand - 27700);
    Close();
}
