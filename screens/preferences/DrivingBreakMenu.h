// 231: the driving-break menu, the answer to the driving-break reminder:
// the break was taken, or the reminder is snoozed. Its title counts the
// minutes to the break (or since it was due).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/IconMenu.h"

class CDrivingBreakWarning;

class CMenuDrivingBreak : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 231;
    static constexpr int32_t KBreakTaken = 1001;
    static constexpr int32_t KSnooze = 1002;

    explicit CMenuDrivingBreak(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Update() override;
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;

    const Tdes& TitleText() const { return iTitle; }

private:
    CDrivingBreakWarning* Warning();
    // The minutes value of the title (KNoMinutes without one).
    int32_t Minutes();

    static constexpr int32_t KNoMinutes = -2147483647;
    TParamsMenuGadget iParams;
    int32_t iShownMinutes = KNoMinutes;
    Tbuf<128> iTitle;
};
