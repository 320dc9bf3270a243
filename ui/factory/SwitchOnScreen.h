// The switch-on screen (gadget 9), the first root screen after start-up,
// in its least form: a welcome page that, once the device is set up, hands
// over to the driving view and runs the start-up screens. The preferences'
// screens bring the full switch-on screen with the set-up steps.
#pragma once
#include <cstdint>

#include "ui/framework/TitledGadget.h"

class COffGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 9;
    static constexpr int32_t KTextWelcome = 1701;  // StrFmtWelcome
    explicit COffGadget(CGameEnvironment* aEnvironment);

    void Start(void*) override { Prepare(); }
    void Prepare() override { Layout(); }
    void Layout() override;
    void Draw() override;
    void DescribeForScript(CInfoForScript& aWriter) override { CTitledGadget::DescribeForScript(aWriter); }

    int32_t StartScreensShown() const { return iStartScreensShown; }

private:
    void WelcomeText(Tdes& aOut) const;
    int32_t iStartScreensShown = 0;
};
