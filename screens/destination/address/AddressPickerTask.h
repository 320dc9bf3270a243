// CTask_AddressPicker (gadget 132): the flow that leads the user through
// the address screens, a screen that is never seen. It opens the city list,
// then the street list, the house number (the house-number input, or the
// number entry) and the crossing list in turn, each with the opener's
// TParamsAddressPicker, reads what each left in the record when it closes
// and decides what comes next, until an address is picked (result 1, the
// location in the record) or the user backs out of the city list (result 0).
#pragma once
#include <cstdint>

#include "screens/destination/address/AddressPicker.h"
#include "ui/framework/Gadget.h"
#include "ui/generic/InputScreen.h"

class CAddressPickerTask : public CAnyGadget {
public:
    static constexpr int32_t KGadgetNumber = 132;
    // The steps, each also the result code of the screen it opens.
    enum : int32_t { KStepCities = 991101, KStepStreets = 991102, KStepHouseNumber = 991103, KStepCrossings = 991104 };

    explicit CAddressPickerTask(CGameEnvironment* aEnvironment);

    // ---- a screen that draws nothing and takes no input
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsAddressPicker); }
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    int32_t HandleCommand(int32_t) override { return 0; }
    int32_t HandleKey(int32_t) override { return 0; }
    void ChildResult(int32_t aCode) override;

    // One step of the flow: opens its screen.
    virtual void Step(int32_t aCode);

    TParamsAddressPicker* Record() const { return iRecord; }
    // The number entry's record (when the number entry asks for the number).
    const TParamsGenericInputGadget& NumberEntry() const { return iNumberEntry; }

private:
    void AfterCities();
    void AfterStreets();
    void AfterHouseNumber();
    void AfterCrossings();
    // The number of the number entry placed on the street: 1 when placed.
    int32_t PlaceNumber(int32_t aNumber);
    // The house number of the street nearest aNumber (the lower one on
    // equal distance), -1 when the street has none.
    int32_t NearestNumber(int32_t aNumber);
    bool UsesHouseNumberInput() const;
    int32_t HasOneCity() const;
    void ApplyTaiwanRule();
    void Forward(int32_t aStep);
    void Backward(int32_t aStep);
    void Finish(int32_t aResult);

    TParamsAddressPicker* iRecord = nullptr;  // the opener's
    TParamsGenericInputGadget iNumberEntry;
    int32_t iStarted = 0;
};
