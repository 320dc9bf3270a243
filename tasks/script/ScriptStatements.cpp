// What every statement opens when it runs and what it answers when its
// screen has closed. Screens go through the manager, so each returns to the
// host with the manager's result code.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/CharClass.h"
#include "services/identity/RuzevuManager.h"
#include "tasks/script/ScriptCodes.h"
#include "tasks/script/ScriptElements.h"
#include "tasks/script/ScriptManager.h"
#include "tracking/GpsTracker.h"
#include "ui/generic/BrowserFlags.h"

namespace {

// Screens the statements open.
enum : int32_t {
    // These numbers are passed to OpenScreen together with the record that the screen reads and
    // fills, so a number and the type of its record have to change together.
    KQuery = 24,
    KLocationSelector = 27,
    KInput = 35,
    KIconMenu = 163,
    KList = 164,
    KRadioList = 165,
    // Besides running "sdk" commands, this screen is opened with an empty record by a skipped
    // download and by the local commands that need no screen of their own.
    KSdk = 166,
    KDownload = 167,
    KCheckbox = 169,
    KTextPage = 173,
};
// Texts.
enum : int32_t {
    // These four are the button texts a message falls back on when the script names none.
    KStrOk = 3,
    KStrCancel = 8,
    KStrYes = 31,
    KStrNo = 32,
    KStrQuickLocateEnabled = 3005,
    KStrQuickLocateDisabled = 3006,
};
constexpr int32_t KCacheFolderKind = 14;  // microbrowser\cache
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;

// Copies as much as fits and puts a terminator after it: with aSize 4, "hello" becomes "hel". The
// size check has to come first, since aSize - 1 is turned into an unsigned size and a zero would
// wrap to a huge one. With aSize 0 or less the buffer is left untouched, without even a
// terminator.
void Write(char* aBuffer, int32_t aSize, const std::string& aText) {
    if (aSize <= 0) return;
    const size_t n = std::min(aText.size(), size_t(aSize - 1));
    std::memcpy(aBuffer, aText.data(), n);
    aBuffer[n] = 0;
}

bool SameWord(const std::string& aText, const char* aWord) { return CScriptManager::SameText(aText, aWord); }

// The name is joined straight to the folder path with no separator added, so the path must already
// end in one.
std::string CachePath(const std::string& aName) {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KCacheFolderKind, &folder);
    return std::string(folder.CStr()) + aName;
}

// The list entry of an option: false when its image does not exist.
bool FillListItem(CScriptManager& aManager, const CScriptOption& aOption, TListGadgetItem& aItem) {
    // The check comes before the entry is touched, so on false aItem keeps its old contents and
    // the caller must not count it.
    if (!aManager.Resources().ImageExists(aOption.iImage)) return false;
    aItem = TListGadgetItem();
    aItem.iId = aOption.iId;
    aItem.iSprite = aManager.Resources().ResolveImage(aOption.iImage);
    aItem.iChecked = aOption.iState & CScriptOption::KSelected ? 1 : 0;
    aItem.iEnabled = aOption.iState & CScriptOption::KDisabled ? 0 : 1;
    aItem.iTextId = aOption.iTextId;
    aItem.iText[0] = 0;
    // The picture is given as the sprite resolved above, so the set and frame pair is marked as
    // unused.
    aItem.iImageSet = aItem.iImageFrame = -1;
    return true;
}

// The list entries of a statement's options (at most the list's 128):
// false when an image of one does not exist.
bool FillListItems(CScriptManager& aManager, const CScriptSelectBase& aOptions, TParamsListGadget& aList) {
    aList.iCount = 0;
    for (int32_t i = 0; i < aOptions.OptionCount() && aList.iCount < TParamsListGadget::KMaxItems; ++i) {
        const CScriptOption* option = aOptions.Option(i);
        // A null option takes no entry, so entry numbers can fall behind option numbers.
        // CScriptSelect::Answer counts in the same way to get back from an entry to its option,
        // and the two loops have to stay in step.
        if (!option) continue;
        if (!FillListItem(aManager, *option, aList.iItems[aList.iCount])) return false;
        ++aList.iCount;
    }
    return true;
}

// The key table of the answers the services read scrambled.
bool AnswerKeyTable(CScriptManager& aManager, uint8_t aTable[KScriptKeyTableSize]) {
    // Each link from the environment to the identity may be absent, and false then tells the
    // caller that there is no table to encode with.
    CGameEnvironment* environment = aManager.Environment();
    CEnvironmentOnline* online = environment ? environment->Online() : nullptr;
    CPXRuzevuManager* identity = online ? online->Identity() : nullptr;
    if (!identity) return false;
    Tbuf<64> key;
    // The decoding works on this local copy, so the key held by the identity stays as it is
    // stored.
    key.Copy(identity->ServiceKey(0));
    identity->DecodeStoredText(key);
    return ScriptAnswerKeyTable(std::string(key.CStr()), aTable);
}

}  // namespace

// ---- "m", the menu -------------------------------------------------------------------------------------

int32_t CScriptMenu::Run(CScriptManager& aManager) {
    // Run fills the record from the parsed statement and returns 1 when the screen opened or 2
    // when it could not; Answer later reads the user's choice from the same record. The record is
    // a member because the screen is handed its address and it must outlive this call.
    iRecord.Reset();
    iRecord.iMessageText = iMessageText;
    iRecord.iTitleText = iTitleText;
    iRecord.iBottomTitleText = iTitleTextId;
    iRecord.iButton1Text = iButtonText;
    iRecord.iCount = std::min(int32_t(iItems.size()), KShownItems);
    for (int32_t i = 0; i < iRecord.iCount; ++i) {
        const CScriptActionOption& item = *iItems[size_t(i)];
        // The alternative look applies only when a condition is given and ConditionHolds returns
        // exactly 1; other results keep the normal look.
        const bool alternative = !item.iCondition.empty() && aManager.ConditionHolds(item.iCondition) == 1;
        // Image and text fall back separately: an item whose condition holds but which has only an
        // alternative text shows that text with its normal image. An alternative image counts only
        // if both its item and its sub-image are 0 or more.
        const ScriptImageRef& image =
            alternative && item.iAltImage.iItem >= 0 && item.iAltImage.iSubImage >= 0 ? item.iAltImage : item.iImage;
        if (!aManager.Resources().ImageExists(image)) return 2;
        TIconMenuItem& entry = iRecord.iItems[i];
        entry = TIconMenuItem();
        entry.iCommand = item.iId;
        entry.iTextId = alternative && item.iAltTextId != -1 ? item.iAltTextId : item.iTextId;
        entry.iEnabled = item.iState & CScriptOption::KDisabled ? 0 : 1;
        entry.iImageSource = image.iMainPack;
        // An image of the main pack is passed as set and frame numbers, and one from elsewhere as
        // a resolved sprite; iImageSource tells the screen which of the two to use.
        if (image.iMainPack) {
            entry.iImageSet = image.iItem;
            entry.iImageFrame = image.iSubImage;
        } else {
            entry.iSprite = aManager.Resources().ResolveImage(image);
        }
        // The entry borrows the string's characters, so iItems must not change while the screen
        // can still read the record.
        entry.iImageFile = item.iImageFile.empty() ? nullptr : item.iImageFile.c_str();
    }
    return aManager.OpenScreen(KIconMenu, &iRecord) ? 1 : 2;
}

int32_t CScriptMenu::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    // Leaving with Back gives the statement's own action and an empty answer, while a chosen item
    // gives the item's action and its id.
    if (iRecord.iBacked) {
        aAction = iAction;
        Write(aBuffer, aSize, "");
        return 1;
    }
    // Cleared first, so a chosen id that matches no item leaves no action behind from the caller's
    // string.
    aAction.clear();
    for (const auto& item : iItems) {
        if (item->iId == iRecord.iChosen) {
            aAction = item->iAction;
            break;
        }
    }
    // Eleven bytes hold the largest positive 32-bit number, 2147483647, with its terminator. A
    // smaller buffer yields 0 rather than a cut-off id, which could pass for another item; the
    // action has been set by then.
    if (aSize <= 10) return 0;
    Write(aBuffer, aSize, std::to_string(iRecord.iChosen));
    return 1;
}

// ---- "se", the list ------------------------------------------------------------------------------------

int32_t CScriptSelect::Run(CScriptManager& aManager) {
    TParamsListGadget& r = *iRecord;
    r.Reset();
    r.iMessageText = iTitle;
    r.iLabelText = iCaption;
    r.iDoneText = iBackText;
    r.iButton2Text = iLeftText;
    r.iButton3Text = iMiddleText;
    // Mode 0 is for a single choice, reported in iChosenItem; the check list opens the same screen
    // with mode 1 and reads the ticks of the entries instead.
    r.iCheckMode = 0;
    r.iEmptyText = iEmptyText;
    r.iKeyboard = iFind ? 1 : 0;
    // One missing image fails the whole statement before a screen is opened.
    if (!FillListItems(aManager, *this, r)) return 2;
    return aManager.OpenScreen(KList, &r) ? 1 : 2;
}

int32_t CScriptSelect::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    const TParamsListGadget& r = *iRecord;
    // The three buttons return straight from the switch, so this empty text is their whole answer.
    Write(aBuffer, aSize, "");
    switch (r.iResult) {
        case TParamsListGadget::EBack: aAction = iBackAction; return 1;
        case TParamsListGadget::EButton3: aAction = iMiddleAction; return 1;
        case TParamsListGadget::EButton2: aAction = iLeftAction; return 1;
        default: break;
    }
    aAction = iAction;
    if (aSize <= 10) return 0;
    // The screen reports a position among the shown entries, but the service expects the option's
    // id. A value outside the shown range is not translated and is written as it stands.
    int32_t answer = r.iChosenItem;
    // The shown entries are the options in order, the ones that are no option left out.
    if (answer >= 0 && answer < r.iCount) {
        int32_t shown = -1;
        for (int32_t i = 0; i < OptionCount(); ++i) {
            const CScriptOption* option = Option(i);
            // The order in this test matters: a null option is skipped before shown is raised.
            // With options of id 10, null and id 20, position 1 passes over 10 (shown 0) and the
            // null, reaches shown 1 at the third option and answers 20.
            if (!option || ++shown != answer) continue;
            answer = option->iId;
            // An option's own action takes precedence over the action of the list, which was set
            // above as the default.
            if (!option->iAction.empty()) aAction = option->iAction;
            break;
        }
    }
    Write(aBuffer, aSize, std::to_string(answer));
    return 1;
}

// ---- "ch", the check list --------------------------------------------------------------------------------

bool CScriptCheckList::UsesList() const {
    // OptionCount also counts null options, so these can push the statement over the limit to the
    // list even though they would not be shown.
    if (iAlwaysList || OptionCount() > KBoxes) return true;
    for (int32_t i = 0; i < OptionCount(); ++i) {
        const CScriptOption* option = Option(i);
        // The entries filled for the checkbox screen carry no image, so a single option with one
        // moves the whole statement to the list.
        if (option && option->iImage.iItem >= 0 && option->iImage.iSubImage >= 0) return true;
    }
    return false;
}

int32_t CScriptCheckList::Run(CScriptManager& aManager) {
    // The choice is stored because Answer must read the record that was really opened, and the
    // other record may still hold data from an earlier run.
    iListMode = UsesList() ? 1 : 0;
    if (iListMode) {
        // The list record is allocated only when it is needed and is kept in the member until the
        // next run in list mode, so that Answer can read the ticks from it.
        iList = std::make_unique<TParamsListGadget>();
        TParamsListGadget& r = *iList;
        r.Reset();
        r.iMessageText = iTitle;
        r.iDoneText = iDoneText;
        r.iCheckMode = 1;
        if (!FillListItems(aManager, *this, r)) return 2;
        return aManager.OpenScreen(KList, &r) ? 1 : 2;
    }
    iBoxes.Reset();
    iBoxes.iMessageText = iTitle;
    iBoxes.iButton1Text = iDoneText;
    iBoxes.iCount = 0;
    for (int32_t i = 0; i < OptionCount() && iBoxes.iCount < KBoxes; ++i) {
        const CScriptOption* option = Option(i);
        if (!option) continue;
        auto& box = iBoxes.iBoxes[iBoxes.iCount++];
        box.iId = option->iId;
        box.iLabelText = option->iTextId;
        box.iChecked = option->iState & CScriptOption::KSelected ? 1 : 0;
    }
    return aManager.OpenScreen(KCheckbox, &iBoxes) ? 1 : 2;
}

int32_t CScriptCheckList::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    aAction = iAction;
    std::string answer;
    // Appends one id, with a comma before all but the first, if there is still room for the
    // terminator. With aSize 6 and ticked ids 10, 20 and 30, "10" and "10,20" fit (5 characters),
    // but ",30" would make 8, so the answer ends at "10,20" and no id is ever cut in half.
    auto add = [&](int32_t aId) {
        const std::string part = (answer.empty() ? "" : ",") + std::to_string(aId);
        if (int32_t(answer.size() + part.size()) >= aSize) return false;  // this and all that follow are left out
        answer += part;
        return true;
    };
    if (iListMode && iList) {
        for (int32_t i = 0; i < iList->iCount; ++i) {
            if (iList->iItems[i].iChecked && !add(iList->iItems[i].iId)) break;
        }
    } else {
        for (int32_t i = 0; i < iBoxes.iCount; ++i) {
            if (iBoxes.iBoxes[i].iChecked && !add(iBoxes.iBoxes[i].iId)) break;
        }
    }
    // With nothing ticked the answer is an empty string, and it still counts as a success with the
    // normal action.
    Write(aBuffer, aSize, answer);
    return 1;
}

// ---- "r", the radio list ------------------------------------------------------------------------------

int32_t CScriptRadioList::Run(CScriptManager& aManager) {
    iRecord.Reset();
    iRecord.iMessageText = iMessage;
    iRecord.iOptionsMessageText = iExplanation;
    iRecord.iButton1Text = iDoneText;
    iRecord.iTitleText = iTitle;
    iRecord.iButton2Text = iFurtherText;
    // The same field carries the preselected id in and the chosen id out, so unlike the list no
    // translation from a position is needed.
    iRecord.iSelectedId = iSelected;
    iRecord.iCount = 0;
    for (int32_t i = 0; i < OptionCount() && iRecord.iCount < KMaxOptions; ++i) {
        const CScriptOption* option = Option(i);
        if (!option) continue;
        iRecord.iOptions[iRecord.iCount].iId = option->iId;
        iRecord.iOptions[iRecord.iCount].iTextId = option->iTextId;
        ++iRecord.iCount;
    }
    return aManager.OpenScreen(KRadioList, &iRecord) ? 1 : 2;
}

int32_t CScriptRadioList::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    Write(aBuffer, aSize, "");
    // The second button has its own action and sends no id, even if an option is marked.
    if (iRecord.iConfirmedWithSecond) {
        aAction = iFurtherAction;
        return 1;
    }
    aAction = iAction;
    for (int32_t i = 0; i < OptionCount(); ++i) {
        const CScriptOption* option = Option(i);
        // The loop does not stop at a match: if two options share the selected id, the last one
        // with an action of its own decides. An option without one leaves the list's action in
        // place.
        if (option && option->iId == iRecord.iSelectedId && !option->iAction.empty()) aAction = option->iAction;
    }
    if (aSize <= 10) return 0;
    Write(aBuffer, aSize, std::to_string(iRecord.iSelectedId));
    return 1;
}

// ---- "i", the text entry ----------------------------------------------------------------------------

int32_t CScriptInputText::Run(CScriptManager& aManager) {
    iRecord.Reset(1);
    // The flags are built up with |= below, so they have to start from zero on each run.
    iRecord.iBrowserFlags = 0;
    // Set again on each run, because Answer relies on it to decide whether the text must be
    // encoded.
    iPassword = 0;
    if (iFormat == EPassword) {
        iPassword = 1;
        iRecord.iBrowserFlags |= KBrowseLowerCase | KBrowseMasked;
    }
    if (iFormat == EEmail) {
        iRecord.iBrowserFlags |= KBrowseMailKeys;
        // Lower case is only the default for a mail address; a keyboard named by the script is
        // applied further down instead.
        if (iKeyboard == 0) iRecord.iBrowserFlags |= KBrowseLowerCase;
    }
    if (iFormat == EInteger) {
        // An upper limit below 1 means none was given, and the largest nine-digit number stands
        // in. An initial text that is empty or not a number starts the entry at 0.
        iRecord.SetNumberInput(iMin, iMax < 1 ? 999999999 : iMax, std::atoi(iInitial.c_str()));
    } else {
        // A password keeps the lower-case and masked flags set above, whatever keyboard the script
        // asks for.
        if (!iPassword) {
            if (iKeyboard == 1) iRecord.iBrowserFlags |= KBrowseLowerCase;
            else if (iKeyboard == 2) iRecord.iBrowserFlags |= KBrowseUpperCase;
            else if (iKeyboard == 3) iRecord.iBrowserFlags |= KBrowseFreeCase;
        }
        // A limit of 20 gives a length of 21, while a limit of 0 or one above 402 gives 402.
        const int32_t length = iMax >= 1 && iMax <= 402 ? iMax + 1 : 402;
        iRecord.SetTextInput(iMin, iInitial.c_str(), length);
    }
    iRecord.iMessageText = iTitle;
    iRecord.iTip = iSubTitle;
    iRecord.iTooShortText = iErrorText;
    // A negative id means the script named no cancel text, and the one set by Reset stays.
    if (iCancelText >= 0) iRecord.iCancelText = iCancelText;
    iRecord.iInputLabel = -1;
    return aManager.OpenScreen(KInput, &iRecord) ? 1 : 2;
}

int32_t CScriptInputText::Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) {
    if (iRecord.iCancelled) {
        aAction = iCancelAction;
        Write(aBuffer, aSize, "");
        return 1;
    }
    aAction = iAction;
    std::string text(reinterpret_cast<const char*>(iRecord.iText.Ptr()), size_t(iRecord.iText.ByteLength()));
    // The text is cut to the buffer before it is encoded, so a long password is encoded in its
    // shortened form rather than cut afterwards.
    if (aSize > 0 && int32_t(text.size()) > aSize - 1) text.resize(size_t(aSize - 1));
    if (iPassword) {
        // The typed text never leaves the device as typed: without the key
        // table (no service key provisioned) there is no answer.
        uint8_t table[KScriptKeyTableSize];
        // Both steps must succeed. On failure the answer is emptied and 0 returned, though the
        // action has already been set.
        if (!AnswerKeyTable(aManager, table) || !EncodeScriptPassword(table, text)) {
            Write(aBuffer, aSize, "");
            return 0;
        }
    }
    Write(aBuffer, aSize, text);
    return 1;
}

// ---- "ms", the message --------------------------------------------------------------------------------

int32_t CScriptMessage::Run(CScriptManager& aManager) {
    int32_t text = iText;
    // Substitution yields a new string, which must be registered to get a text id, as the record
    // takes ids. An empty result becomes -1, no text.
    if (iSubstitute) {
        const std::string substituted = aManager.Substitute(aManager.GetText(iText));
        text = substituted.empty() ? -1 : aManager.RegisterText(substituted);
    }
    iRecord = TParamsQueryGadget();
    iRecord.Set(iError ? 1 : 0, text, -1, nullptr, nullptr);
    // A cancel action is what makes the message a question. With one, the default buttons are Yes
    // and No; without one there is a single button, OK by default, and a given cancel text is
    // ignored.
    const bool twoButtons = !iCancelAction.empty();
    iRecord.iNegativeText = twoButtons ? (iCancelText >= 0 ? iCancelText : KStrNo) : -1;
    iRecord.iAffirmativeText = iAcceptText >= 0 ? iAcceptText : (twoButtons ? KStrYes : KStrOk);
    iRecord.iThirdText = -1;
    // The record points into iSecondLine, so that string must stay unchanged while the message is
    // open.
    if (!iSecondLine.empty()) iRecord.iText[1] = iSecondLine.c_str();
    iRecord.iHeadingText = iTitle;
    return aManager.OpenScreen(KQuery, &iRecord) ? 1 : 2;
}

int32_t CScriptMessage::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    // Anything but a clear yes counts as a refusal, so closing the message in another way cannot
    // trigger the accept action.
    if (iRecord.iAnswerCancelled || !iRecord.iAnswerAffirmative) {
        aAction = iCancelAction;
        Write(aBuffer, aSize, "cancel");
    } else {
        aAction = iAction;
        Write(aBuffer, aSize, "yes");
    }
    return 1;
}

// ---- "l", the location selector ------------------------------------------------------------------------

int32_t CSelectLocationCommand::Run(CScriptManager& aManager) {
    CGameEnvironment* environment = aManager.Environment();
    CGpsTracker* tracker = environment ? environment->GetGpsTracker() : nullptr;
    // Without a position near the map there is no "my location" to offer.
    iRecord.iNoMyLocation = !tracker || tracker->IsCurrentLocationNear() == 0 ? 1 : 0;
    // Preset to cancelled, so the answer counts as a choice only if the selector clears the flag.
    iRecord.iCancelled = 1;
    return aManager.OpenScreen(KLocationSelector, &iRecord) ? 1 : 2;
}

int32_t CSelectLocationCommand::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    if (iRecord.iCancelled) {
        aAction = iCancelAction;
        Write(aBuffer, aSize, "");
        return 1;
    }
    aAction = iAction;
    Tbuf<512> address;
    iRecord.iLocation.FormatAddress(address, true, true);
    std::string text(address.CStr());
    if (text.size() > 127) text.resize(127);
    // The answer is the kind number, a hyphen and the address, so kind 2 with "Main Street" gives
    // "2-Main Street". A reader should split at the first hyphen after the number, as the address
    // may contain more.
    iChosen = std::to_string(iRecord.iLocation.iKind) + "-" + text;
    if (iChosen.size() > 255) iChosen.resize(255);
    Write(aBuffer, aSize, iChosen);
    return 1;
}

// ---- "mx", the text page -------------------------------------------------------------------------------

int32_t CScriptMessageExCommand::Run(CScriptManager& aManager) {
    iRecord = TParamsTextBrowser();
    iRecord.iButton1Text = iButtonText;
    // Heading and page are passed as pointers into the statement's strings, which must outlive the
    // screen.
    iRecord.iHeading = iTitle.c_str();
    iRecord.iPage = iPage.c_str();
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KCacheFolderKind, &folder);
    // Images in the page are looked up in the same cache folder that CachePath uses.
    iRecord.iImageFolder.Copy(folder);
    iRecord.iTitleColourScheme = 4;
    iRecord.iBusy = 0;
    iRecord.iPlainText = 0;
    iRecord.iTwoByteText = 0;
    iRecord.iTextColour = 215;
    iRecord.iFontSize = 4;
    iRecord.iMinRowHeight = -1;
    iRecord.iLinkTarget[0] = 0;
    return aManager.OpenScreen(KTextPage, &iRecord) ? 1 : 2;
}

int32_t CScriptMessageExCommand::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    aAction = iAction;
    Write(aBuffer, aSize, "");
    return 1;
}

// ---- "sdk", a command of the external command interface ----------------------------------------------------

int32_t CScriptSDKCommand::Run(CScriptManager& aManager) {
    // Clear also sets the command to null, so it must come before the assignment below.
    iRecord.Clear();
    iRecord.iCommand = iCommand.c_str();
    iRecord.iRunAfterClose = iAfterClose ? 1 : 0;
    return aManager.OpenScreen(KSdk, &iRecord) ? 1 : 2;
}

int32_t CScriptSDKCommand::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    Write(aBuffer, aSize, "");
    // The reply is still empty here because the command has not run yet, so the service gets the
    // word "stop" as its action and no text.
    if (iAfterClose) {
        aAction = "stop";  // the command runs once the host has been left
        return 1;
    }
    Write(aBuffer, aSize, iRecord.iReply);
    aAction = iAction;
    // A failed command still passes on its reply and action; only the return value 0 tells it
    // apart.
    return iRecord.iResult == 0 ? 1 : 0;
}

// ---- "d", a download -------------------------------------------------------------------------------------

int32_t CScriptDownload::Run(CScriptManager& aManager) {
    // The cache is consulted only for the group "gcd"; other downloads start at once, even with
    // iCheckCache set.
    if (iCheckCache && SameWord(iGroup, "gcd")) {
        bool all = true;
        size_t at = 0;
        // Walks the names between semicolons. For "a;b", of size 3, the first name ends at 1 and
        // the next search starts at 2; find then returns npos, which min turns into 3, and at
        // becomes 4 and ends the loop. Empty names are passed over, so an empty list counts as
        // complete and the download is skipped.
        while (at <= iCachedFiles.size()) {
            const size_t end = std::min(iCachedFiles.find(';', at), iCachedFiles.size());
            const std::string name = iCachedFiles.substr(at, end - at);
            if (!name.empty()) {
                Tbuf<512> path;
                path.CopyZ(CachePath(name).c_str());
                if (!CFileExistsCache::Instance().FileExists(path)) all = false;
            }
            at = end + 1;
        }
        if (all) return SkipDownload(aManager);
    }
    return StartDownload(aManager);
}

int32_t CScriptDownload::StartDownload(CScriptManager& aManager) {
    iSkipped = 0;
    iRecord.Reset();
    // The flag follows iCommand, not iRequest, so the rewriting of the request further down does
    // not change it.
    iRecord.iFlag = SameWord(iCommand, "dd") ? 0 : 1;
    CGameEnvironment* environment = aManager.Environment();
    CEnvironmentOnline* online = environment ? environment->Online() : nullptr;
    iRecord.iIdentity = online ? online->Identity() : nullptr;
    iRecord.iServiceCommand = iCommand;
    iRecord.iArgument = iArgument;
    iRecord.iContentGroup = iGroup;
    iRecord.iContentKind = iKind;
    iRecord.iContentId = iContentId;
    iRecord.iSize = iSize;
    // The content services are reached through the data download service.
    for (const char* service : {"SPD_CD", "SPD_PD", "SPD_VD", "SPD_NV", "SPD_MD", "SPD_CU", "SPD_RT"}) {
        // The rewriting stays in the statement, but running it again is harmless, since "SPD_DD"
        // is not in the list. It has to happen before the lookup of the service number, which uses
        // both names.
        if (iService == service) {
            iService = "SPD_DD";
            iRequest = "DD";
            break;
        }
    }
    // Without an identity the number is 0 and the download screen still opens, leaving the outcome
    // to it.
    iRecord.iServiceNumber = iRecord.iIdentity ? iRecord.iIdentity->Directory().ServiceIdFor(
                                                     Tptr(iService.c_str()), Tptr(iRequest.c_str()))
                                               : 0;
    iRecord.iTitle = iTitle;
    iRecord.iDestination = iDestination;
    iRecord.iFurtherText = iFurther;
    iRecord.iErrorText = iErrorText;
    iRecord.iBusyText = iBusyText;
    iRecord.iStatus = TParamsDownloadGadget::EStatusStart;
    return aManager.OpenScreen(KDownload, &iRecord) ? 1 : 2;
}

int32_t CScriptDownload::SkipDownload(CScriptManager& aManager) {
    // The cleared record holds no command. Opening a screen even for a skipped download lets the
    // statement end through Answer like any other.
    iSdkRecord.Clear();
    iSkipped = 1;
    return aManager.OpenScreen(KSdk, &iSdkRecord) ? 1 : 2;
}

int32_t CScriptDownload::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    Write(aBuffer, aSize, "");
    // A skipped download counts as completed. iRecord is not consulted then, as SkipDownload does
    // not fill it and it may hold the status of an earlier run.
    const int32_t outcome = iSkipped ? TParamsDownloadGadget::EStatusCompleted : iRecord.iStatus;
    switch (outcome) {
        case TParamsDownloadGadget::EStatusCompleted: aAction = iAction; break;
        case TParamsDownloadGadget::EStatusFailed: aAction = iFailAction; break;
        case TParamsDownloadGadget::EStatusCancelled: aAction = iCancelAction; break;
        case TParamsDownloadGadget::EStatusOther: aAction = iOtherAction; break;
        default: aAction.clear(); break;
    }
    return 1;
}

// ---- "el", a local command ----------------------------------------------------------------------------

int32_t CScriptExeLocalCommand::Run(CScriptManager& aManager) {
    // Value and failure mark are what Answer reports, so those of an earlier run must go first.
    iValue.clear();
    iFailed = 0;
    CGameEnvironment* environment = aManager.Environment();
    static const struct {
        const char* iCode;
        int32_t iGadget;
    } KDownloadTasks[] = {{"dm", 140}, {"dp", 141}, {"dv", 142}, {"ds", 143}, {"nv", 144}};
    for (const auto& task : KDownloadTasks) {
        // These screens take no record, so Answer gives the normal action with an empty value.
        if (SameWord(iCode, task.iCode)) return aManager.OpenScreen(task.iGadget, nullptr) ? 1 : 2;
    }
    // Ends a command whose work is already done by opening the SDK screen without a command.
    // iValue and iFailed should be set before the call, since Answer reports them.
    auto closeAtOnce = [&]() {
        iRecord.Clear();
        return aManager.OpenScreen(KSdk, &iRecord) ? 1 : 2;
    };
    if (SameWord(iCode, "ps")) {
        Tbuf<512> path;
        path.CopyZ(CachePath(iParameter).c_str());
        CSoundManager* sound = environment ? environment->GetSoundManager() : nullptr;
        // The tests run from left to right, so the sound manager is used only if it exists and the
        // file is played only if it is in the cache. A negative result from PlayFile counts as not
        // playing.
        const bool playing = sound && CFileExistsCache::Instance().FileExists(path) && sound->PlayFile(path, 0, 1, 0) >= 0;
        if (playing) return closeAtOnce();
        // A failure can be reported only through a fail action; without one the statement itself
        // fails with 2.
        if (iFailAction.empty()) return 2;
        iFailed = 1;
        return closeAtOnce();
    }
    if (SameWord(iCode, "dn")) {
        const Tptr name = CPDDevice::Instance().DeviceName();
        iValue.assign(reinterpret_cast<const char*>(name.Ptr()), size_t(name.ByteLength()));
        return closeAtOnce();
    }
    if (SameWord(iCode, "ee")) {
        if (!environment) return 2;
        // Toggles the flag, so the message below reads it again and names the new state: if it was
        // off, the "enabled" text appears.
        environment->SetQuickLocateFlag(!environment->QuickLocateFlag());
        environment->ScheduleSettingsSave(1);
        // The result is kept while the message is put up, which happens after the screen has been
        // asked to open.
        const int32_t result = closeAtOnce();
        const int32_t text = environment->QuickLocateFlag() ? KStrQuickLocateEnabled : KStrQuickLocateDisabled;
        environment->ShowFlashMessage(Tptr(aManager.GetText(text)), 5000, KFlashImage, KFlashKind);
        return result;
    }
    if (SameWord(iCode, "sv")) {
        iValue = iParameter;
        // No screen is opened, hence 0 instead of 1; the value waits in iValue for Answer.
        return 0;
    }
    return 2;
}

int32_t CScriptExeLocalCommand::Answer(CScriptManager&, char* aBuffer, int32_t aSize, std::string& aAction) {
    aAction = iFailed ? iFailAction : iAction;
    Write(aBuffer, aSize, iValue);
    return 1;
}
