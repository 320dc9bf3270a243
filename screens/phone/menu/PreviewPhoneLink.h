// The phone the place screens dial through (the point-of-interest list,
// the steppers, the main menu's place items): the run's phone object, as
// those screens see it. The phone menu, which lives for the run, names it
// for its lifetime, so that it goes with the environment that holds the
// phone.
#pragma once
#include <cstdint>

#include "screens/destination/steppers/PreviewPhoneServices.h"

class CGameEnvironment;
namespace bluetooth_interface {
class IBtPhone;
}

class CPreviewPhoneLink : public MPreviewPhone {
public:
    static constexpr int32_t KWordBluetoothOn = 388;
    static constexpr int32_t KFeaturePhoneManagement = 71;
    static constexpr int32_t KBookCallees = 2;

    explicit CPreviewPhoneLink(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t IsConnected() override;
    int32_t ActiveCallCount() override;
    int32_t HasCallAudio() override;
    int32_t IsInCall() override;
    int32_t IsBluetoothOn() override;
    void Dial(const Tdes& aNumber, const Tdes& aText) override;
    void AddRecentCall(const Tdes& aNumber, const Tdes& aName) override;

private:
    bluetooth_interface::IBtPhone* Phone() const;

    CGameEnvironment* iEnvironment;
};
