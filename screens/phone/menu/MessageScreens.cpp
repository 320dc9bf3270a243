#include "screens/phone/menu/MessageScreens.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "phone/handler/PhoneHandler.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/BrowserFlags.h"
#include "ui/keyboards/Keyboard.h"

using namespace phone_menu;

namespace {

int32_t T(const char* aName) { return StringNumberOfName(aName); }

template <class S> CGadget* New(CGameEnvironment& aEnvironment) { return new S(&aEnvironment); }

CMessageBox* PhoneBox(CGameEnvironment* aEnvironment, int32_t aBox) {
    CEnvironmentPhone* phone = aEnvironment ? aEnvironment->Phone() : nullptr;
    return phone ? &phone->Link().Box(aBox) : nullptr;
}

// The canned texts, in groups of ten that end at their first empty entry.
constexpr const char* KCannedMessageTexts[] = {
    "StrCannedMessageEnterMessage", "StrCannedMessageNoMessage", "StrCannedMessageAmHere",
    "StrCannedMessageTextMeetHere", "StrCannedMessageThisIs",    "StrCannedMessageGoingHere",
    nullptr,                        nullptr,                     nullptr,
    nullptr,
};
constexpr int32_t KGroupSize = 10;
constexpr int32_t KGroups = int32_t(sizeof KCannedMessageTexts / sizeof KCannedMessageTexts[0]) / KGroupSize;

constexpr int32_t KWordVolume = 371;

}  // namespace

int32_t CannedTextCount(int32_t aGroup) {
    if (aGroup < 0 || aGroup >= KGroups) return 0;
    int32_t count = 0;
    while (count < KGroupSize && KCannedMessageTexts[aGroup * KGroupSize + count]) ++count;
    return count;
}

int32_t CannedTextId(int32_t aGroup, int32_t aIndex) {
    if (aIndex < 0 || aIndex >= CannedTextCount(aGroup)) return -1;
    return T(KCannedMessageTexts[aGroup * KGroupSize + aIndex]);
}

void AddMessageScreenClasses() {
    AddScreenClass(CBrowseMessages::KGadgetNumber, &New<CBrowseMessages>);
    AddScreenClass(CBrowseCannedMessageTexts::KGadgetNumber, &New<CBrowseCannedMessageTexts>);
    AddScreenClass(CMessageShower::KGadgetNumber, &New<CMessageShower>);
    AddScreenClass(CComposeMessageGadget::KGadgetNumber, &New<CComposeMessageGadget>);
    AddScreenClass(CSMSProgress::KGadgetNumber, &New<CSMSProgress>);
}

// ---- the message list ---------------------------------------------------------------------------------------

CBrowseMessages::CBrowseMessages(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseMessages";
}

CMessageBox* CBrowseMessages::Box() const { return PhoneBox(iEnvironment, iParams && iParams->iBox == 1 ? 1 : 0); }

void CBrowseMessages::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowseMessages*>(aParameters) : &iOwnParams;
    Prepare();
}

void CBrowseMessages::InitList() {
    if (!iParams) return;
    SetFlags(KBrowseList);
    SetListCaption(T(iParams->iBox == 1 ? "StrPhoneOutbox" : "StrPhoneInbox"), -1, -1);
    SetTitleColourScheme(7);
    // The box is not held while it is listed: a message arriving meanwhile
    // is stored, and the list reloads when it sees the box changed.
    CMessageBox* box = Box();
    const int32_t count = box ? box->Count() : 0;
    iStamp = box ? BoxStamp(*box) : 0;
    const int32_t first = iParams->iChosenIndex >= 0 && iParams->iChosenIndex < count ? iParams->iChosenIndex : 0;
    SetItemCount(count, first);
    SetSearchText("");
}

void CBrowseMessages::Draw() {
    CMessageBox* box = Box();
    if (box && iParams && BoxStamp(*box) != iStamp) {
        iParams->iChosenIndex = -1;
        iStamp = BoxStamp(*box);
        SetItemCount(box->Count(), 0);
        Layout();
    }
    CGenericBrowserGadget::Draw();
}

int32_t CBrowseMessages::HandleCommand(int32_t aCode) {
    int32_t key = aCode;
    AdjustKeyForHandedness(key);
    if (key == 14 || key == 105 || key == 111) {
        SwitchBox();
        return 1;
    }
    return CGenericBrowserGadget::HandleCommand(aCode);
}

void CBrowseMessages::SwitchBox() {
    if (!iParams) return;
    if (iParams->iBox == 1) {
        iParams->iBox = 0;
    } else {
        CMessageBox* outbox = PhoneBox(iEnvironment, 1);
        if (outbox && outbox->Count() > 0) iParams->iBox = 1;
        else FlashTextById(T("StrErrOutboxEmpty"), 1500);
    }
    iParams->iChosenIndex = -1;
    Prepare();
}

void CBrowseMessages::SelectItem(int32_t aIndex) {
    CMessageBox* box = Box();
    if (!iParams || !box || aIndex < 0 || aIndex >= box->Count()) return;
    iParams->iChosenIndex = aIndex;
    CopyMessage(*box, aIndex, iParams->iChosen);
    if (iParams->iChosen.iState == KStateUnread) {
        SetMessageState(*box, aIndex, KStateRead);
        iParams->iChosen.iState = KStateRead;
    }
    Close();
}

void CBrowseMessages::OnCancel() {
    if (iParams) iParams->iChosenIndex = -1;
    Close();
}

const char* CBrowseMessages::GetItemText(int32_t aIndex) {
    iRowText.SetLength(0);
    CMessageBox* box = Box();
    if (!box || !CopyMessage(*box, aIndex, iRow)) return reinterpret_cast<const char*>(iRowText.PtrZ());
    if (iRow.iName.Length() > 0) MakeDrawable(iRow.iName, iRowText, 40);
    else MakeDrawable(iRow.iNumber, iRowText, 20);
    return reinterpret_cast<const char*>(iRowText.PtrZ());
}

void CBrowseMessages::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    CMessageBox* box = Box();
    if (!box || !iCanvas || !CopyMessage(*box, aIndex, iRow)) return;
    DrawRowBackground(aRect, aFocused);
    const int32_t width = iCanvas->Width(), height = iCanvas->Height();
    const int32_t icon = width <= 176 ? 16 : (width >= 480 && height >= 480) ? 48 : 24;
    TRect row = aRect;
    if (width >= 480 && height >= 480) row.left += 2;
    if (width > 176) row.right += 2;
    // The status icon: unread or sent, read or failed; position messages their own.
    const int32_t position = iRow.iKind == KKindPosition;
    const int32_t fresh = iRow.iState == KStateUnread || iRow.iState == KStateSent;
    const int32_t frame = fresh ? (position ? 14 : 13) : (position ? 15 : 16);
    if (const CSprite* sprite = GetImage(498, frame)) {
        const TRect square(row.left, row.top, row.left + icon, row.top + icon);
        DrawSpriteCentred(square, sprite);
    }
    const TRect text(row.left + icon + 2, row.top, row.right, row.bottom);
    // The first line: the name, else the number two sizes smaller.
    Tbuf<256> first;
    const int32_t named = iRow.iName.Length() > 0;
    if (named) MakeDrawable(iRow.iName, first, 40);
    else MakeDrawable(iRow.iNumber, first, 20);
    const int32_t firstSize = named ? aFontSize : std::max(0, aFontSize - 2);
    const CSpriteFont* font = GetFont(aFontSize);
    const int32_t lineHeight = font ? font->Height() : 12;
    const int32_t half = std::max(lineHeight, (text.bottom - text.top) / 2);
    DrawItemText(TRect(text.left, text.top, text.right, text.top + half), first, firstSize, 1, 8);
    // The second line: the text (what follows a position, a browser entry's title).
    Tbuf<1024> body, title, rest;
    TPoint point;
    if (position && ParsePositionText(iRow.iText, point, title, rest)) body.Copy(rest);
    else if (iRow.iKind == KKindBrowserEntry && ParseBrowserEntry(iRow.iText, title, rest)) body.Copy(title);
    else body.Copy(iRow.iText);
    Tbuf<1024> shown;
    MakeDrawable(body, shown, 120);
    if (text.top + half < text.bottom)
        DrawItemText(TRect(text.left, text.top + half, text.right, text.bottom), shown, std::max(0, aFontSize - 3), 1, 8);
}

// ---- the canned texts -----------------------------------------------------------------------------------------

CBrowseCannedMessageTexts::CBrowseCannedMessageTexts(CGameEnvironment* aEnvironment)
    : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseCannedMessageTexts";
}

void CBrowseCannedMessageTexts::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsCannedTexts*>(aParameters) : &iOwnParams;
    Prepare();
}

void CBrowseCannedMessageTexts::InitList() {
    if (!iParams) return;
    SetFlags(KBrowseList);
    SetListCaption(T("StrSelectCannedMessageText"), -1, T("StrPromptCannedMessageText"));
    SetTitleColourScheme(7);
    const int32_t count = CannedTextCount(iParams->iGroup);
    SetItemCount(count, iParams->iChosenIndex >= 0 && iParams->iChosenIndex < count ? iParams->iChosenIndex : 0);
    SetSearchText("");
}

void CBrowseCannedMessageTexts::SelectItem(int32_t aIndex) {
    if (!iParams || aIndex < 0 || aIndex >= CannedTextCount(iParams->iGroup)) return;
    iParams->iChosenIndex = aIndex;
    Close();
}

void CBrowseCannedMessageTexts::OnCancel() {
    if (iParams) iParams->iChosenIndex = -1;
    Close();
}

const char* CBrowseCannedMessageTexts::GetItemText(int32_t aIndex) {
    const int32_t id = iParams && aIndex <= 9 ? CannedTextId(iParams->iGroup, aIndex) : -1;
    const char* text = id >= 0 ? GetText(id) : nullptr;
    return text ? text : "";
}

// ---- one message ----------------------------------------------------------------------------------------------

CMessageShower::CMessageShower(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 12) {
    iClassName = "CMessageShower";
}

void CMessageShower::Start(void* aParameters) {
    iView = static_cast<TMessageView*>(aParameters);
    Prepare();
}

void CMessageShower::Prepare() {
    if (!iView) return;
    SetTitleColourScheme(7);
    SetSideButtons(14, 114, 13, 1);
    const TPhoneMessage& message = iView->iMessage;
    if (message.iKind == KKindBrowserEntry) {
        Tbuf<1024> title, address;
        if (ParseBrowserEntry(message.iText, title, address)) {
            MakeDrawable(title, iNoteText, 200);
            iNote = TParamsQueryGadget();
            iNote.SetWithText(2, -1, T("StrNote"), iNoteText);
            OpenGadget(24, &iNote, 10000);
        }
    }
    iHeader.CopyZ(GetText(T(iView->iIncoming ? "StrPhoneMsgFrom" : "StrPhoneMsgTo")));
    iHeader.AppendChar(' ');
    Tbuf<128> part;
    if (message.iName.Length() > 0) {
        MakeDrawable(message.iName, part, 40);
        iHeader.Append(part);
        iHeader.AppendChar(' ');
    }
    if (message.iNumber.Length() > 0) {
        MakeDrawable(message.iNumber, part, 20);
        iHeader.Append(part);
    }
    SetMessageText(reinterpret_cast<const char*>(iHeader.PtrZ()));
    SetTitle(-1, T("StrFinished"), 0);
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    SetExtraButtons(iView->iMayAct && !IsSafetyLocked() ? T("StrOptions") : -1,
                    voices && voices->IsComputerVoiceSelected() ? T("StrReadAloud") : -1);
    BuildText();
    Layout();
}

void CMessageShower::BuildText() {
    const TPhoneMessage& message = iView->iMessage;
    iFlags = KTextWrap;
    Tbuf<1024> title, rest;
    TPoint point;
    if (message.iKind == KKindBrowserEntry && ParseBrowserEntry(message.iText, title, rest)) {
        MakeDrawable(title, iText, KMaxMessageText);
    } else if (message.iKind == KKindPosition && ParsePositionText(message.iText, point, title, rest)) {
        // The user's text in quotation marks, an empty line, the hint.
        Tbuf<1024> shown;
        MakeDrawable(rest, shown, KMaxMessageText);
        iText.Copy(Tptr("\""));
        iText.Append(shown);
        iText.Append(Tptr("\"||"));
        iText.Append(Tptr(GetText(T("StrPressOptions"))));
        iText.Append(Tptr("|"));
        iFlags = KTextWrap | KTextCentre;
    } else {
        MakeDrawable(message.iText, iText, KMaxMessageText);
    }
}

void CMessageShower::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, KHotspotTouchable, "MESSAGE_BODY", 0);
    Invalidate();
}

void CMessageShower::Draw() {
    if (!iCanvas || !iView) return;
    CCanvas& canvas = *iCanvas;
    TRect body = GetHotspot(KBody).Rect();
    DrawThemedBox(body, 5);
    if (canvas.Width() > 176) body.Shrink((body.right - body.left) / 16, (body.bottom - body.top) / 16);
    else body.Shrink(2, 1);
    int32_t size = canvas.Width() >= 480 && canvas.Height() >= 480 ? 9 : canvas.Width() >= 240 ? 8 : 4;
    if (iView->iMessage.iKind == KKindPosition) --size;
    TTextExtent extent;
    Tbuf<1250> measured(iText);
    for (;;) {
        const CSpriteFont* font = GetFont(size);
        extent = TTextExtent();
        if (font) canvas.MeasureTextBalanced(extent, reinterpret_cast<const char*>(measured.PtrZ()),
                                             body.right - body.left, font);
        if (extent.iHeight < body.bottom - body.top || size <= 1) break;
        --size;
    }
    // The measured lines, centred in the body (the lines are as wide as the body at most).
    const TRect box = CentreRect(body, TPoint(body.right - body.left, std::min(extent.iHeight + 2, body.bottom - body.top)));
    int32_t second = 0;
    PickTextColourAt(box.Center(), second);
    SetTextColours(GetThemeColour(108), second);
    TTextExtent drawn;
    canvas.DrawTextInRect(drawn, iFlags | KTextCentre, iText, box, GetFont(size));
    ResetTextStyle();
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}

void CMessageShower::Finish() {
    CGameSettings* settings = GetSettings();
    if (iView->iAction == 0 && iView->iIncoming && settings && (*settings)[50]) {
        if (CMessageBox* inbox = PhoneBox(iEnvironment, 0)) RemoveMessage(*inbox, iView->iMessage);
    }
    Close();
}

int32_t CMessageShower::HandleCommand(int32_t aCode) {
    if (!iView) return CTitledGadget::HandleCommand(aCode);
    if (aCode == 114) {
        if (SettingsWord(KWordVolume) == 0) {
            CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
            if (!voices || !voices->IsComputerVoiceSelected()) {
                FlashTextById(T("StrErrNoVoiceSelected"), 1500);
                return 1;
            }
            if (SettingsWord(KWordVolume) == 0) {
                FlashTextById(T("StrNoSound"), 1500);
                iView->iAction = 0;
                Finish();
            }
        }
        return 1;
    }
    iView->iAction = aCode == 14 && iView->iMayAct ? 1 : 0;
    Finish();
    return 1;
}

int32_t CMessageShower::PointerUp(const TPoint& aPoint) {
    ReleasePressedHotspot();
    const int32_t hotspot = FindHotspotAt(aPoint, KHotspotTouchable);
    if (hotspot == 6 || hotspot == KBody) return HandleCommand(13);
    if (hotspot == 7) return HandleCommand(14);
    if (hotspot == 8) return HandleCommand(114);
    return 0;
}

void CMessageShower::ChildResult(int32_t aCode) {
    if (aCode != 10000 || !iView) return;
    iView->iAction = 0;
    Finish();
}

// ---- the composer ---------------------------------------------------------------------------------------------

CComposeMessageGadget::CComposeMessageGadget(CGameEnvironment* aEnvironment) : CGenericInputGadget(aEnvironment) {
    iClassName = "CComposeMessageGadget";
}

void CComposeMessageGadget::Start(void* aParameters) {
    CGenericInputGadget::Start(aParameters);
    // A text the composer opens on (a canned text, the message forwarded)
    // is not selected: typing goes on after it instead of replacing it.
    if (Params() && (Params()->iBrowserFlags & KBrowseNotSelected)) SetTextFresh(0);
}

int32_t CComposeMessageGadget::MaxMessageLength() {
    // With the choice of keyboards only those of the first alphabet write
    // full messages; without it every keyboard does.
    const int32_t full = !IsFeatureEnabled(KFeatureMultiKeyboards) || CurrentKeyboardAlphabet(*this) == 1;
    return phone_menu::MaxMessageLength(iText, full);
}

void CComposeMessageGadget::ApplyLengthLimit() {
    const int32_t limit = MaxMessageLength();
    if (iParams) iParams->iMaxLength = limit;
    iMaxLength = limit;
    CutToSeptets(iText, limit);
    UpdateRemainingText();
}

void CComposeMessageGadget::UpdateRemainingText() {
    if (!iParams || !(iParams->iBrowserFlags & KBrowseSmsLength)) return;
    iParams->iMessageText = -1;
    const char* format = GetText(T("StrPhoneWriteMsgRemaining"));
    FillText(Tptr(format ? format : "%d"), {iMaxLength - Gsm7SeptetCount(iText)}, iRemaining);
    if (iRemaining.Length() > 63) iRemaining.SetLength(63);
    iParams->iTitle.Copy(iRemaining);
    SetMessageText(reinterpret_cast<const char*>(iRemaining.PtrZ()));
}

void CComposeMessageGadget::Layout() {
    ApplyLengthLimit();
    CGenericInputGadget::Layout();
}

void CComposeMessageGadget::TrimToMaxLength() {
    ApplyLengthLimit();
    while (iText.Length() > iMaxLength) iText.SetLength(iText.Length() - 1);
    Invalidate();
}

// ---- sending --------------------------------------------------------------------------------------------------

CSMSProgress::CSMSProgress(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CSMSProgress";
}

CMessageBox* CSMSProgress::Outbox() const { return PhoneBox(iEnvironment, 1); }

int32_t CSMSProgress::SendState() const {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    bluetooth_interface::CPhoneHandler* handler = phone ? phone->Phone() : nullptr;
    bluetooth_interface::CPhoneGSM0705Delegate* delegate = handler ? handler->MessageDelegate() : nullptr;
    return delegate ? delegate->iSendState : 0;
}

void CSMSProgress::Start(void* aParameters) {
    iSms = static_cast<TSMSParamsQueryGadget*>(aParameters);
    if (!iSms) return;
    iSms->iAffirmativeText = -1;
    iSms->iAnswerCancelled = 0;
    iFinished = 0;
    CGenericQueryGadget::Start(aParameters);
    Prepare();
}

void CSMSProgress::Prepare() {
    if (!iSms) return;
    iStored = 0;
    iBlink = -1;
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    bluetooth_interface::CPhoneHandler* handler = phone ? phone->Phone() : nullptr;
    if (handler) {
        (void)handler->SendMessage(reinterpret_cast<const char*>(iSms->iNumber.PtrZ()),
                                   reinterpret_cast<const char*>(iSms->iText.PtrZ()));
    }
    iStartTime = Now();
}

void CSMSProgress::Update() {
    CGenericQueryGadget::Update();
    if (!iSms || iFinished) return;
    const int32_t blink = int32_t((Now() / 500) & 1);
    if (blink == iBlink) return;
    iBlink = blink;
    Layout();
    const int32_t state = SendState();
    if (state == -1) {
        if (Now() - iStartTime >= KTimeOutMs) Finish(0);
    } else if (state == 0 || state == 1) {
        Finish(state);
    }
}

void CSMSProgress::Store(int32_t aState) {
    CMessageBox* outbox = Outbox();
    if (!outbox || iStored) return;
    if (AddMessage(*outbox, 0, aState, iSms->iName, iSms->iNumber, iSms->iText, Tptr("")) == 0) iStored = 1;
}

void CSMSProgress::Finish(int32_t aOutcome) {
    if (!iSms) return;
    iSms->iAnswerCancelled = 0;
    if (aOutcome == 1) {
        iFinished = 1;
        if (!iStored && !SettingsWord(51)) Store(KStateSent);
        FlashTextById(T("StrSMSSent"), 2002);
        Close();
    } else if (aOutcome == 0) {
        iFinished = 1;
        if (!iStored) Store(KStateFailed);
        iFollowUp = TParamsQueryGadget();
        iFollowUp.Set(3, T("StrSMSSendFailed2"), T("StrSMS"), nullptr, nullptr);
        OpenGadget(24, &iFollowUp, 50005);
    }
}

void CSMSProgress::Close() {
    if (iSms && iSms->iAnswerCancelled) {
        // A message being sent cannot be called back.
        iSms->iAnswerCancelled = 0;
        iFollowUp = TParamsQueryGadget();
        iFollowUp.Set(3, T("StrSMSCancelFailed"), T("StrSMS"), nullptr, nullptr);
        OpenGadget(24, &iFollowUp, 50000);
        return;
    }
    CGenericQueryGadget::Close();
}

void CSMSProgress::ChildResult(int32_t aCode) {
    if (aCode == 50000 || aCode == 50005 || aCode == 50010) {
        if (iSms) iSms->iAnswerCancelled = 0;
        CGenericQueryGadget::Close();
    }
}
