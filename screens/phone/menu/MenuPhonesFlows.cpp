// The phone menu's flows: what the menu does when a screen it opened
// closes, by the result code it was opened with. Writing and sending a
// message (with the sender's position or without), reading messages,
// dialling, the home number, the phones and the deletion of phone data.
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "phone/book/PhoneBook.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/menu/MenuPhones.h"
#include "screens/phone/menu/MessageScreens.h"

using bluetooth_interface::IBtPhone;

namespace {

int32_t T(const char* aName) { return StringNumberOfName(aName); }

// The lists the phone-data deletion goes through, in order.
struct TDeletion {
    // The four fields are the text naming the list, the settings word that selects it for
    // deletion, the bit given to ClearStoredData, and the result code of its question.
    const char* iName;
    int32_t iWord;
    uint32_t iMask;
    int32_t iCode;
};
// The order is fixed by its users: ChildResult finds the row as the code minus 24197, and the
// switch in NextDeletion counts by the row's index. Code 24200 is row 3, the sent messages, with
// mask 8. A row added or moved must be changed in all three places.
constexpr TDeletion KDeletions[] = {
    {"StrContacts", 43, 1, 24197},       {"StrRecentCallers", 44, 2, 24198},  {"StrRecentlyDialed", 45, 4, 24199},
    {"StrOutboxMessages", 46, 8, 24200}, {"StrReadMessages", 47, 16, 24201}, {"StrUnreadMessages", 48, 32, 24202},
};

}  // namespace

// ---- writing a message ------------------------------------------------------------------------------------

void CMenuPhones::WriteMessage(int32_t aCommand) {
    // With a position the message takes three screens: 23336 picks the place, 23339 offers the
    // ready-made texts and 23337 opens the composer. Without one, each of the three codes goes
    // straight to the composer.
    if (aCommand == 23336 && iPositionFlag) {
        iSelector.Reset();
        iSelector.iTitleTextId = T("StrSendALocation");
        iSelector.Word(3) = 3;   // the selection mode
        iSelector.Word(2) = 10;  // the choice limit
        OpenGadget(KLocationSelector, &iSelector, 23336);
        return;
    }
    if (aCommand == 23339 && iPositionFlag) {
        iCanned = TParamsCannedTexts();
        iCanned.iGroup = 0;
        OpenGadget(KCannedTexts, &iCanned, 23339);
        return;
    }
    // The composer.
    if (iRecipientName.Length() == 0) {
        if (bluetooth_interface::CPhoneBook* contacts = Book(0)) {
            const char* name = contacts->NameForNumber(reinterpret_cast<const char*>(iRecipientNumber.PtrZ()), nullptr);
            if (name) {
                iRecipientName.CopyZ(name);
                if (iRecipientName.Length() > 40) iRecipientName.SetLength(40);
            }
        }
    }
    int32_t room = phone_menu::KMaxMessageText;
    // The position travels inside the text, so its length comes off the room for typing. If it
    // takes 40 characters, 40 fewer than KMaxMessageText are left, and the input screen's own
    // limit is applied after that. The location must therefore be chosen before the composer
    // opens.
    if (iPositionFlag) room -= phone_menu::PositionMessageLength(iPositionLocation);
    iCompose.Reset(1);
    iCompose.iInputLabel = T("StrPhoneWriteMsg");
    iCompose.iCancelText = T("StrBack");
    iCompose.iDoneText = T("StrSend");
    iCompose.iBrowserFlags = 0xd100;
    iCompose.iMinLength = 0;
    iCompose.iMaxLength = room < TParamsGenericInputGadget::KMaxText ? room : TParamsGenericInputGadget::KMaxText;
    if (iPositionFlag && iCanned.iChosenIndex >= 0) {
        const int32_t text = CannedTextId(iCanned.iGroup, iCanned.iChosenIndex);
        if (text == T("StrCannedMessageNoMessage")) {
            // The position alone, at once.
            Tbuf<1024> message;
            phone_menu::FormatPositionMessage(iPositionLocation, Tptr(""), message);
            // Skips the composer altogether, so iComposerOpen is not set and the next result comes
            // from the sending screen.
            PrepareSending(message);
            return;
        }
        if (text != T("StrCannedMessageEnterMessage")) {
            const char* canned = GetText(text);
            iCompose.iText.CopyZ(canned ? canned : "");
            while (iCompose.iText.Length() > 0 && iCompose.iText.CharAt(iCompose.iText.Length() - 1) == '.')
                iCompose.iText.SetLength(iCompose.iText.Length() - 1);
            if (iCompose.iText.Length() == 0 || iCompose.iText.CharAt(iCompose.iText.Length() - 1) != ' ')
                iCompose.iText.AppendChar(' ');
            // Takes one bit out of the flags set above, 0xd100 becoming 0x9100, when the composer
            // starts with a ready-made text.
            iCompose.iBrowserFlags &= ~0x4000;
        }
    }
    // The composer shares its result codes with the place picker and the ready-made texts. This
    // mark tells ChildResult which of them has closed.
    iComposerOpen = 1;
    OpenGadget(KComposer, &iCompose, aCommand);
}

// Opens the composer with the text of the chosen message, for forwarding and sending again. The
// recipient must be set before. It uses code 23336, so the result goes through ComposerClosed like
// that of a new message.
void CMenuPhones::OpenCompose(int32_t aCaption) {
    iCompose.Reset(1);
    iCompose.iText.Copy(iMessageList.iChosen.iText);
    iCompose.iInputLabel = aCaption;
    iCompose.iCancelText = T("StrBack");
    iCompose.iDoneText = T("StrSend");
    iCompose.iBrowserFlags = 0xd100;
    iCompose.iMinLength = 0;
    iCompose.iMaxLength = TParamsGenericInputGadget::KMaxText;
    iComposerOpen = 1;
    OpenGadget(KComposer, &iCompose, 23336);
}

// Hands text, number and name to the sending screen as copies of its own. A text over
// KMaxMessageText is cut at the end, which for a message with a position is the last guard after
// the room worked out in WriteMessage. Whatever the outcome, the result 23338 closes the menu.
void CMenuPhones::PrepareSending(const Tdes& aText) {
    iSending = TSMSParamsQueryGadget();
    iSending.Set(8, T("StrSMSSending"), T("StrSMS"), nullptr, nullptr);
    iSending.iText.Copy(aText);
    if (iSending.iText.Length() > phone_menu::KMaxMessageText) iSending.iText.SetLength(phone_menu::KMaxMessageText);
    iSending.iNumber.Copy(iRecipientNumber);
    iSending.iName.Copy(iRecipientName);
    OpenGadget(KSending, &iSending, 23338);
}

void CMenuPhones::ComposerClosed(int32_t aCode) {
    (void)aCode;
    // Cancelling throws the typed text away and goes one step back: to the ready-made texts for a
    // message with a position, otherwise to the command from before the message flow. A negative
    // iPreviousCommand means there was none, and the menu stays on its page.
    if (iCompose.iCancelled) {
        iCompose.Reset(1);
        if (iPositionFlag) Dispatch(23339);
        else if (iPreviousCommand >= 0) Dispatch(iPreviousCommand);
        return;
    }
    // Messages were allowed when the composer opened, but this is asked again before sending, as
    // the connection may have changed during the typing.
    if (!CanUseMessages(1)) return;
    if (iPositionFlag) {
        Tbuf<1024> message;
        phone_menu::FormatPositionMessage(iPositionLocation, iCompose.iText, message);
        PrepareSending(message);
    } else {
        PrepareSending(iCompose.iText);
    }
}

// ---- reading ----------------------------------------------------------------------------------------------

void CMenuPhones::MessageListClosed(int32_t aCode) {
    (void)aCode;
    iMessageIndex = iMessageList.iChosenIndex;
    // Nothing was chosen. A menu marked as replayed closes; any other goes back to the messages
    // page.
    if (iMessageList.iChosenIndex < 0) {
        if (iParams && iParams->iReplayed) Close();
        else SetPage(32);
        return;
    }
    iView.Reset();
    iView.iIncoming = iMessageList.iBox == 0 ? 1 : 0;
    // The list has left a copy of the chosen message, so the box need not be read again here.
    iView.iMessage = iMessageList.iChosen;
    OpenMessageScreen(23216);
}

void CMenuPhones::MessageScreenClosed(int32_t aCode) {
    // The index from the list wins when there is one; otherwise the message shown before stays the
    // current one.
    if (iMessageList.iChosenIndex >= 0) iMessageIndex = iMessageList.iChosenIndex;
    if (iMessageIndex >= 0 && iView.iAction != 0) {
        // Shows the message at iMessageIndex, copied anew from its box under the same code, so the
        // way back stays what it was. Incoming is kept in a local variable because Reset clears
        // the view.
        if (iView.iAction == -1) {
            const int32_t incoming = iMessageList.iBox == 0 ? 1 : 0;
            iView.Reset();
            iView.iIncoming = incoming;
            if (CMessageBox* box = Box(incoming ? 0 : 1)) phone_menu::CopyMessage(*box, iMessageIndex, iView.iMessage);
            OpenMessageScreen(aCode);
        } else if (iView.iAction == 1) {
            if (iView.iMessage.iKind == phone_menu::KKindPosition) {
                // The position actions: the place the message names, resolved now.
                Tbuf<1024> remaining;
                // The place is worked out again from the text of the message and stored in
                // iMessageLocation, whose title goes into the heading of page 45. Other kinds of
                // message get page 35.
                if (!phone_menu::ParsePositionMessage(iEnvironment, iMessageLocation, remaining, iView.iMessage.iText))
                    FlashTextById(T("StrErrNoLocNearPosFound"), 1500);
                iTitleText.CopyZ(GetText(T("StrPromptLocationFound")));
                iTitleText.AppendChar(' ');
                iTitleText.Append(iMessageLocation.iTitle);
                SetPage(45);
            } else {
                SetPage(35);
            }
        }
        return;
    }
    // These two codes belong to ReadNewest, which opened the message without a list, so there is
    // none to return to. The others go back to the list of the box the message came from.
    if (aCode == 23990 || aCode == 23991) Close();
    else Dispatch(iMessageList.iBox == 1 ? 23215 : 23214);
}

// ---- dialling ---------------------------------------------------------------------------------------------

void CMenuPhones::DialConfirmed() {
    if (!iQuery.iAnswerAffirmative) return;
    IBtPhone* phone = Phone();
    if (!phone) return;
    Tbuf<256> text;
    text.CopyZ(GetText(T("StrCalling")));
    text.AppendChar(' ');
    text.Append(iRecipientNumber);
    if (iRecipientName.Length() > 0) {
        text.AppendChar(' ');
        text.Append(iRecipientName);
    }
    if (!Feature(KFeaturePhoneManagement)) ShowFlashMessage(reinterpret_cast<const char*>(text.PtrZ()), 3500);
    // The calling text is passed along only while the link is down. For number 555123 and name
    // Anna it ends in "555123 Anna"; without a name it stops after the number.
    phone->Dial(iRecipientNumber, phone->IsLinkUp() ? static_cast<const Tdes&>(Tptr("")) : text);
    // Adds the callee to book 2, from which the redial command 29344 takes its first entry.
    if (bluetooth_interface::CPhoneBook* callees = Book(2))
        callees->AddEntry(0, 1, iRecipientName, iRecipientNumber, iNumberType, 0, 1);
    Close();
}

// ---- places with a phone number ---------------------------------------------------------------------------

int32_t CMenuPhones::TakePickedPoi() {
    if (iSelector.iCancelled) {
        iNumberEntry.iNumber.SetLength(0);
        return 0;
    }
    iNumberEntry.iNumber.Copy(iPoiNumber);
    // The place's own name is preferred, and its title is used when it has none.
    iRecipientName.Copy(iSelector.iLocation.iName.Length() > 0 ? iSelector.iLocation.iName : iSelector.iLocation.iTitle);
    if (iRecipientName.Length() > 40) iRecipientName.SetLength(40);
    return 1;
}

// Stores the new home number; an empty one is ignored and the old one stays. aFromEntry is 0 for a
// number from the contact lists, after which the menu closes, and 1 for a typed or picked one,
// after which it stays open.
void CMenuPhones::HomeNumberChosen(const Tdes& aNumber, int32_t aFromEntry) {
    CGameSettings* settings = GetSettings();
    if (!settings || aNumber.Length() == 0) return;
    settings->iHomePhone.Copy(aNumber);
    if (aFromEntry && iCurrentPage == 34) SetPage(34);
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(30);
    FlashFormatted(T("StrPhoneHomeChanged"), settings->iHomePhone, 2500);
    // The user wanted to call home when no number was known. It is stored by now, so 23341 finds
    // it and dials. This has to come after the copy above, or the entry screen would open again.
    if (!aFromEntry) Close();
    else if (iCallHome) Dispatch(23341);
}

// ---- deleting phone data ----------------------------------------------------------------------------------

void CMenuPhones::NextDeletion(int32_t aFrom) {
    for (int32_t i = aFrom; i < int32_t(sizeof KDeletions / sizeof KDeletions[0]); ++i) {
        const TDeletion& list = KDeletions[i];
        if (!SettingsWord(list.iWord)) continue;
        int32_t count = 0;
        switch (i) {
            case 0: count = BookCount(0); break;
            case 1: count = BookCount(1); break;
            case 2: count = BookCount(2); break;
            case 3: count = BoxCount(1); break;
            // Read messages are counted as all in the inbox less the unread ones: five messages
            // with two unread give three.
            case 4: count = Box(0) ? Box(0)->Count() - Box(0)->UnreadCount() : 0; break;
            default: count = Box(0) ? Box(0)->UnreadCount() : 0; break;
        }
        if (count == 0) continue;
        Tbuf<128> name;
        name.CopyZ(GetText(T(list.iName)));
        Ask(1, T("StrQueryDelete"), T("StrCONFIRM"), &name, list.iCode);
        return;
    }
}

// ---- the results ------------------------------------------------------------------------------------------

void CMenuPhones::ChildResult(int32_t aCode) {
    if (iParams && iParams->iLastActivated > 0) iParams->iFocusedItem = iParams->iLastActivated;
    // The page is put up again before the result is handled, so a case that wants another page can
    // still replace it.
    SetPage(iCurrentPage);
    IBtPhone* phone = Phone();
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        // Writing a message.
        case 23336:
            // Must be tested before the position mark, since with a position both the place picker
            // and a composer opened by OpenCompose answer under 23336. It is cleared as it is
            // read: left at 1, the next closing of the picker or the ready-made texts would be
            // taken for the composer's.
            if (iComposerOpen) {
                iComposerOpen = 0;
                ComposerClosed(aCode);
                return;
            }
            if (iPositionFlag) {
                if (iSelector.iCancelled) {
                    if (iPreviousCommand >= 0) Dispatch(iPreviousCommand);
                    return;
                }
                // Kept apart from the selector because the picker is reset for other uses, while
                // WriteMessage and ComposerClosed still need the place.
                iPositionLocation = iSelector.iLocation;
                Dispatch(23339);
                return;
            }
            ComposerClosed(aCode);
            return;
        case 23337:
        case 23339:
            if (iComposerOpen) {
                iComposerOpen = 0;
                ComposerClosed(aCode);
                return;
            }
            if (aCode == 23339 && iPositionFlag) {
                // A chosen text goes on to the composer; closing the list without a choice goes
                // one step back, to picking the place.
                if (iCanned.iChosenIndex >= 0) Dispatch(23337);
                else Dispatch(23336);
            }
            return;
        case 23338: Close(); return;

        // Reading.
        case 23214:
        case 23215: MessageListClosed(aCode); return;
        case 23216:
        case 23990:
        case 23991:
        case 23992: MessageScreenClosed(aCode); return;

        // Dialling.
        case 23395: DialConfirmed(); return;
        case 23392:
            if (iQuery.iAnswerAffirmative) Dispatch(23393);
            return;
        case 23342:
        case 23344:
        case 23345:
            if (iContacts.iChosenIndex >= 0) {
                SetRecipient(Tptr(iContacts.iName), Tptr(iContacts.iNumber));
                iNumberType = iContacts.iNumberType;
                Dispatch(23400);
            }
            return;
        case 23343:
            if (!iNumberEntry.iCancelled && iNumberEntry.iNumber.Length() > 0) {
                iRecipientNumber.Copy(iNumberEntry.iNumber);
                Dispatch(23400);
            }
            return;
        case 23346:
            // The profile is asked for again after the picker closes, and the menu closes if the
            // phone can no longer be used.
            if (!CanUseProfile(IBtPhone::KProfileHandsFree, 0xFFFFFFFFu, 1)) {
                Close();
                return;
            }
            if (!TakePickedPoi()) return;
            if (iNumberEntry.iNumber.Length() > 0) {
                // Only the number is copied, because TakePickedPoi has already set the name and
                // SetRecipient would replace it.
                iRecipientNumber.Copy(iNumberEntry.iNumber);
                Dispatch(23400);
            } else {
                FlashTextById(T("StrErrPoiNoPhone"), 1500);
            }
            return;
        case 23361:
        case 23396: Close(); return;

        // Messages to a chosen recipient.
        case 23224:
        case 23226:
        case 23227:
            if (iContacts.iChosenIndex >= 0) {
                SetRecipient(Tptr(iContacts.iName), Tptr(iContacts.iNumber));
                Dispatch(23336);
            }
            return;
        case 23225:
            if (!iNumberEntry.iCancelled && iNumberEntry.iNumber.Length() > 0) {
                SetRecipient(Tptr(""), iNumberEntry.iNumber);
                Dispatch(23336);
            }
            return;
        case 23228:
            if (TakePickedPoi()) {
                if (iNumberEntry.iNumber.Length() > 0) {
                    iRecipientNumber.Copy(iNumberEntry.iNumber);
                    Dispatch(23336);
                } else {
                    FlashTextById(T("StrErrPoiNoPhone"), 1500);
                }
            }
            return;
        case 28332:
        case 28335:
        case 28336:
            if (iContacts.iChosenIndex >= 0) {
                SetRecipient(Tptr(iContacts.iName), Tptr(iContacts.iNumber));
                OpenCompose(T("StrPhoneMsgForward"));
            }
            return;
        case 28333:
        case 28338:
            // A place must be unpacked first, while for 28333 the number is already in the entry
            // field.
            if (aCode == 28338 && !TakePickedPoi()) return;
            if (iNumberEntry.iNumber.Length() > 0) {
                SetRecipient(Tptr(""), iNumberEntry.iNumber);
                OpenCompose(T("StrPhoneMsgForward"));
            }
            return;
        case 23418:
            if (iQuery.iAnswerAffirmative) {
                SetRecipient(iMessageList.iChosen.iName, iMessageList.iChosen.iNumber);
                OpenCompose(T("StrPhoneMsgResend"));
            } else {
                Close();
            }
            return;

        // The home number.
        case 23352:
        case 23354:
        case 23355:
            if (iContacts.iChosenIndex >= 0) HomeNumberChosen(Tptr(iContacts.iNumber), 0);
            return;
        case 23353:
            if (!iNumberEntry.iCancelled && iNumberEntry.iNumber.Length() > 0) HomeNumberChosen(iNumberEntry.iNumber, 1);
            return;
        case 23356:
            if (TakePickedPoi()) {
                if (iNumberEntry.iNumber.Length() > 0) HomeNumberChosen(iNumberEntry.iNumber, 1);
                else FlashTextById(T("StrErrPoiNoPhone"), 1500);
            }
            return;

        // The phones.
        case 23209:
            // The new phone's data is already being fetched, so the menu gets out of the way.
            if (phone && (phone->IsPhoneBookBusy() || phone->IsMessageListBusy())) {
                Close();
                return;
            }
            iBluetoothPrefs.iPendingSelection = -1;
            if (iParams && iParams->iPage == 40) Close();
            else if (!IsDeviceValid() && iCurrentPage == 42) SetPage(iParams ? iParams->iPage : 38);
            return;
        case 23211:
            if (iQuery.iAnswerAffirmative) {
                if (phone) phone->Reconnect();
                iBluetoothPrefs.iPendingSelection = -1;
                Close();
            } else {
                Dispatch(23213);
            }
            return;
        case 23213:
            if (iQuery.iAnswerAffirmative) {
                OpenGadget(KPhoneDiscovery, nullptr, 23209);
            } else {
                iBluetoothPrefs.iPendingSelection = -1;
                if (!IsDeviceValid()) Close();
            }
            return;
        case 23217:
            // Here a yes leaves things as they are, and any other answer removes the first phone
            // and starts the search.
            if (iQuery.iAnswerAffirmative) {
                Close();
            } else {
                if (phone) phone->RemovePhone(0);
                OpenGadget(KPhoneDiscovery, nullptr, 23209);
            }
            return;
        case 23431:
            // The Bluetooth settings have closed. If Bluetooth is still off the menu can't go on;
            // if it is on and no phone is paired, the search follows.
            if (!(settings && settings->IsBluetoothUsable()) && !IsStarting()) {
                BluetoothOffNotice();
                Close();
            } else if (PairedPhoneCount() == 0 && !IsSafetyLocked()) {
                Dispatch(23211);
            }
            return;
        case 23461: case 23462: case 23463: case 23464: case 23465: {
            if (iQuery.iAnswerAffirmative) ForgetPairedPhone(aCode - 23461);
            // Counted after the removal, and also after a no. With two phones and one deleted, one
            // is left and page 42 comes up; with more, the list on page 43 stays. With none, page
            // 42 is set first so that it lies under the search.
            const int32_t left = PairedPhoneCount();
            if (left == 1) SetPage(42);
            else if (left > 1) SetPage(43);
            else {
                SetPage(42);
                Dispatch(23211);
            }
            return;
        }
        case 24204:
            if (iDiscovery.iResult < 0 && PairedPhoneCount() == 0) {
                if (iParams) iParams->iLastActivated = 260288;
                Close();
            }
            return;

        // Deleting phone data.
        case 24196:
            // The word was set to 1 when the screen opened. If it still is not 0 the menu closes;
            // a 0 starts the questions at the first row.
            if (iDeletionWord) Close();
            else NextDeletion(0);
            return;
        case 24197: case 24198: case 24199: case 24200: case 24201: case 24202: {
            const int32_t i = aCode - 24197;
            if (iQuery.iAnswerAffirmative) {
                Tbuf<128> name;
                name.CopyZ(GetText(T(KDeletions[i].iName)));
                FlashFormatted(T("StrFmtDeleted"), name, 1500);
                if (phone) phone->ClearStoredData(KDeletions[i].iMask);
            }
            // A no skips this list but not the rest: the next row is asked about either way.
            NextDeletion(i + 1);
            return;
        }
        case 24193:
            // Applies the options just closed to the messages already stored: read ones go from
            // the inbox and sent ones from the outbox, each if its settings word is on.
            if (CMessageBox* inbox = Box(0); inbox && SettingsWord(KWordDeleteRead))
                phone_menu::RemoveByState(*inbox, phone_menu::KStateRead);
            if (CMessageBox* outbox = Box(1); outbox && SettingsWord(KWordDeleteSent))
                phone_menu::RemoveByState(*outbox, phone_menu::KStateSent);
            return;

        // The speakers.
        case 24042:
            if (iVoiceSpeaker < 0) {
                Close();
            } else if (!Feature(KFeatureMusicPlayer)) {
                CheckSpeakers();
            } else if (iVoiceSpeaker == KSpeakerFm) {
                // The transmitter carries both or nothing.
                iMusicSpeaker = KSpeakerFm;
                if (settings) settings->SetMusicSpeaker(KSpeakerFm);
                ApplySpeakerChoice(KSpeakerFm);
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(2);
            } else {
                Dispatch(24041);
            }
            return;
        case 24041:
            if (iMusicSpeaker >= 0) CheckSpeakers();
            else Dispatch(24042);
            return;
        case 24053:
            // The second button is the guided tour of the transmitter.
            if (iQuery.iAnswerIndex == 1) OpenGadget(KTutorial, TGadgetRecord::Value(KFmTourTopic), 24056);
            else Dispatch(24055);
            return;
        case 24056: Dispatch(24055); return;
        case 24054:
        case 24055: FinishSpeakers(); return;
        case 23610:
            // The question about pausing makes sense just when a hi-fi unit is on record and music
            // and voice go to different speakers. Otherwise the audio flag is set to 1 without
            // asking.
            if (settings && IsRecordValid(settings->iDevices[TEnvironmentHeadSetLink::KHiFiRecord]) &&
                settings->GetMusicSpeaker() != settings->GetVoiceSpeaker() && Feature(KFeatureMusicPlayer)) {
                Ask(0, T("StrPauseAsk"), T("StrPauseTitle"), nullptr, 23600);
                return;
            }
            if (settings) settings->SetAudioFlag(1);
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(30);
            FinishSpeakers();
            return;
        case 23600:
            if (settings) settings->SetAudioFlag(iQuery.iAnswerAffirmative ? 1 : 0);
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(30);
            FinishSpeakers();
            return;
        default: return;
    }
}

// ---- the speakers -----------------------------------------------------------------------------------------

int32_t CMenuPhones::IsRecordValid(const bluetooth_interface::CDeviceInfo& aRecord) const {
    return Phone() ? Phone()->IsDeviceValid(aRecord) : 0;
}

// Settles the speakers once both are chosen. It reads them back from the settings, so what counts
// is what was stored and not what the screens left in the fields.
void CMenuPhones::CheckSpeakers() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    iMusicSpeaker = settings->GetMusicSpeaker();
    iVoiceSpeaker = settings->GetVoiceSpeaker();
    if (iMusicSpeaker != KSpeakerFm && iVoiceSpeaker != KSpeakerFm) {
        // Nothing goes through the transmitter any more: it is switched off
        // and its main-menu item goes when this flow put it there.
        (*settings)[KWordFmOn] = 0;
        CPDDevice::Instance().RadioTransmitter().SwitchOff();
        if (iFmChosen) settings->FindOrRemoveQuickMenuItem(KMenuItemFm, 0);
    }
    if (iMusicSpeaker != KSpeakerInternal || iVoiceSpeaker != KSpeakerInternal) {
        // Set when two different external speakers need to be set up one after the other. With
        // music on the hi-fi and voice on the line out, the hi-fi comes first and the line out
        // follows in FinishSpeakers. With one of them internal, the other is set up alone.
        iSpeakersDiffer = iMusicSpeaker != KSpeakerInternal && iVoiceSpeaker != KSpeakerInternal &&
                                  iMusicSpeaker != iVoiceSpeaker
                              ? 1
                              : 0;
        ApplySpeakerChoice(iMusicSpeaker != KSpeakerInternal ? iMusicSpeaker : iVoiceSpeaker);
        return;
    }
    // Both speakers are the internal one, so there is nothing to set up.
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(30);
    Close();
}

// Starts the setup of one speaker. The hi-fi and the transmitter open screens and go on in
// ChildResult; the line out needs none and goes straight to SpeakersDone.
void CMenuPhones::ApplySpeakerChoice(int32_t aKind) {
    CGameSettings* settings = GetSettings();
    switch (aKind) {
        case KSpeakerHiFi:
            iHeadsetMode = 1;  // the hi-fi unit's pairing
            OpenGadget(KHeadsetPairing, &iHeadsetMode, 23610);
            return;
        case KSpeakerLineOut: SpeakersDone(); return;
        case KSpeakerFm: {
            if (!settings) return;
            settings->FindOrRemoveQuickMenuItem(KMenuItemFm, 1);
            // The note about the transmitter is shown once. The word is set before the note opens,
            // so later choices go directly to its settings.
            if (SettingsWord(KWordFmIntroduced)) {
                Dispatch(24054);
                return;
            }
            (*settings)[KWordFmIntroduced] = 1;
            Tbuf<64> device;
            GetDeviceName(device);
            const int32_t builtIn = CPDDevice::Instance().RadioTransmitter().CachedIsBuiltIn();
            iQuery = TParamsQueryGadget();
            iLiteral.Copy(device);
            iQuery.SetWithText(2, T(builtIn ? "StrExtSpeakerFMBuiltinNote" : "StrExtSpeakerFMDockNoteFmt"),
                               T("StrBroadcastToCar"), iLiteral);
            if (builtIn) {
                // The transmitter inside the unit can be shown in a guided tour.
                iQuery.iAffirmativeText = T("StrContinue");
                // The second button then counts as answer 1 in the result of 24053, which opens
                // the tour; the transmitter's settings follow in either case.
                iQuery.iNegativeText = T("StrGuidedTour");
            }
            OpenGadget(KQuery, &iQuery, 24053);
            return;
        }
        default: return;
    }
}

void CMenuPhones::SpeakersDone() {
    if (iSpeakersDiffer) {
        // Cleared before the second speaker is set up. If that is the line out, ApplySpeakerChoice
        // calls this method again at once, and with the mark still set the two would call each
        // other without end.
        iSpeakersDiffer = 0;
        ApplySpeakerChoice(iVoiceSpeaker);
        return;
    }
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(30);
    Close();
}

// Ends a setup that went through a screen. Like SpeakersDone it turns to the voice speaker if that
// still waits, but it schedules no save of its own before closing.
void CMenuPhones::FinishSpeakers() {
    if (iSpeakersDiffer) {
        iSpeakersDiffer = 0;
        ApplySpeakerChoice(iVoiceSpeaker);
        return;
    }
    Close();
}
