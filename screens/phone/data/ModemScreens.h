// The screens around the unit's own data modem: the wait while the modem
// gets ready (gadget 251, registered as "CModemManagerGadget"), which closes
// by itself with a ready or not-available outcome, and the modem status
// screen (gadget 211): a state line, a signal indicator and the operator,
// SIM, IMEI and modem lines. Both read the modem state (0 no usable modem,
// 1 battery too low for the modem, 2 not yet ready, 3 registered, 4 modem
// error, 5 data connection not set up) from the environment's modem-state
// source; a unit without one has no usable modem (0).
#pragma once
#include <cstdint>

#include "screens/preferences/StatusScreens.h"
#include "ui/generic/QueryDialog.h"

// Where the modem state comes from (the environment's connection-status
// evaluator on a unit with a modem); tests and a host may set one.
class MModemState {
public:
    virtual ~MModemState() = default;
    virtual int32_t GetState() = 0;
};
void SetModemStateSource(MModemState* aSource);  // not owned; null: none
int32_t CurrentModemState();

// 1 when the unit's model (25, 29, 41, 42 or 47) ends the modem wait on a
// low battery.
int32_t ModemLowBatteryIsFinal();
int32_t ModemLowBatteryIsFinal(int32_t aModel);

// The opener's record: the word the outcome goes to (0 ready, 1 not
// available) and the heading text (-1 none).
struct TParamsModemWait {
    int32_t* iResult = nullptr;
    int32_t iHeadingText = -1;
};

class CModemConnectGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 251;
    explicit CModemConnectGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsModemWait); }
    void Update() override;
    void Close() override;

private:
    TParamsQueryGadget iQuestion;
    int32_t* iResult = nullptr;
};

class CGSMStatusGadget : public CBaseStatusGadget {
public:
    static constexpr int32_t KGadgetNumber = 211;
    explicit CGSMStatusGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t SignalLevel() override;
    void GetStatusText(Tdes& aOut) override;
    void FillLabels() override;
    void FillValues() override;
    int32_t GetMessageTextId() override;
    int32_t IsIconOff() override;
    const Tdes& Value(int32_t aLine) const { return iValues[aLine]; }
};

void AddModemScreenClasses();
