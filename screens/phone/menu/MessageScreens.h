// The message screens of the phone menu's flows: the list of the inbox or
// the outbox (gadget 90), the canned texts that start a position message
// (gadget 109), one message full-screen (gadget 92), the composer with its
// length limit in GSM 7-bit characters (gadget 93) and the sending progress
// (gadget 103), which sends through the phone object, keeps the message in
// the outbox and confirms or reports the failure.
#pragma once
#include <cstdint>

#include "screens/phone/menu/PhoneMessages.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CMessageBox;

// The text id of the canned text at aIndex of aGroup; -1 past the group's end.
int32_t CannedTextId(int32_t aGroup, int32_t aIndex);
// The number of canned texts of aGroup.
int32_t CannedTextCount(int32_t aGroup);

void AddMessageScreenClasses();

class CBrowseMessages : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 90;
    explicit CBrowseMessages(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(phone_menu::TParamsBrowseMessages); }
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    void SwitchBox();

private:
    CMessageBox* Box() const;

    phone_menu::TParamsBrowseMessages* iParams = nullptr;
    phone_menu::TParamsBrowseMessages iOwnParams;
    uint32_t iStamp = 0;
    phone_menu::TPhoneMessage iRow;
    Tbuf<1024> iRowText;
};

class CBrowseCannedMessageTexts : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 109;
    explicit CBrowseCannedMessageTexts(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(phone_menu::TParamsCannedTexts); }
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;

private:
    phone_menu::TParamsCannedTexts* iParams = nullptr;
    phone_menu::TParamsCannedTexts iOwnParams;
};

class CMessageShower : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 92;
    enum : int32_t { KBody = 10 };
    explicit CMessageShower(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(phone_menu::TMessageView); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;

    // What the screen draws in its body (also for the tests).
    const Tdes& BodyText() const { return iText; }
    int32_t BodyFlags() const { return iFlags; }

private:
    void Finish();
    void BuildText();

    phone_menu::TMessageView* iView = nullptr;
    Tbuf<256> iHeader;
    Tbuf<1250> iText;
    int32_t iFlags = 32;
    TParamsQueryGadget iNote;
    Tbuf<1024> iNoteText;
};

class CComposeMessageGadget : public CGenericInputGadget {
public:
    static constexpr int32_t KGadgetNumber = 93;
    explicit CComposeMessageGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Layout() override;
    void TrimToMaxLength() override;

    int32_t MaxMessageLength();
    void ApplyLengthLimit();
    void UpdateRemainingText();
    // The text typed so far and the limit in force.
    const Tdes& Text() const { return iText; }
    int32_t Limit() const { return iMaxLength; }

private:
    Tbuf<128> iRemaining;
};

class CSMSProgress : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 103;
    static constexpr int32_t KTimeOutMs = 60000;
    explicit CSMSProgress(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(phone_menu::TSMSParamsQueryGadget); }
    void Prepare() override;
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    void Finish(int32_t aOutcome);
    int32_t IsStored() const { return iStored; }

private:
    int32_t SendState() const;
    CMessageBox* Outbox() const;
    void Store(int32_t aState);

    phone_menu::TSMSParamsQueryGadget* iSms = nullptr;
    TParamsQueryGadget iFollowUp;
    int64_t iStartTime = 0;
    int32_t iStored = 0;
    int32_t iBlink = -1;
    int32_t iFinished = 0;
};
