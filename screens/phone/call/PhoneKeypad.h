// CPhoneControl (gadget 94): the telephone keypad. In dial mode it collects
// a number for the opener (to call or to store); in DTMF mode, during a
// call, every key goes to the phone as a tone. CMicrophonePreference
// (gadget 107): the choice of microphone for the current phone.
#pragma once
#include <cstdint>

#include "screens/phone/call/PhoneCallRecords.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/OptionsGadget.h"

class CPhoneControl : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = TParamsPhoneControl::KGadgetNumber;
    static constexpr int32_t KPlusMs = 1000;
    enum : int32_t { KBody = 10, KNumberField = 11, KKey0 = 12, KKey1 = 13, KStar = 22, KHash = 23, KBackspace = 24,
                     KCall = 25, KBack = 26, KHangUp = 27, KHotspots = 28 };

    explicit CPhoneControl(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPhoneControl); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    const TParamsPhoneControl* Record() const { return iParams; }
    int32_t ScreenPage() const override { return iParams && iParams->iTones ? 1 : 0; }
    int32_t NumberFont() const { return iNumberFont; }
    int32_t KeyFont() const { return iKeyFontSize; }

private:
    int32_t CommandOfHotspot(int32_t aHotspot) const;
    void TypeKey(int32_t aCode);

    TParamsPhoneControl iOwnParams;
    TParamsPhoneControl* iParams = &iOwnParams;  // not owned unless it is iOwnParams
    int32_t iNumberFont = 8;
    int32_t iKeyFontSize = 8;
    int32_t iCallsSeen = 0;
    int64_t iPlusTime = 0;
};

class CMicrophonePreference : public CGenericOptionsGadget {
public:
    static constexpr int32_t KGadgetNumber = KGadgetMicrophonePreference;

    explicit CMicrophonePreference(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};
