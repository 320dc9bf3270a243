// The phone the preview screens dial through, apart from the screens, so
// that other screens (the main menu's phone items) reach the same phone
// without seeing them. The phone subsystem names it with SetPreviewPhone.
#pragma once
#include <cstdint>

class Tdes;

// The phone as the preview screens use it (the phone subsystem's object;
// none: no phone is connected and no call is active).
class MPreviewPhone {
public:
    virtual ~MPreviewPhone() = default;
    virtual int32_t IsConnected() = 0;
    virtual int32_t ActiveCallCount() = 0;
    virtual int32_t HasCallAudio() = 0;   // the audio manager carries a call
    virtual int32_t IsInCall() = 0;       // the phone's in-call state
    virtual int32_t IsBluetoothOn() = 0;
    // Dials the number, the text flashed while it does.
    virtual void Dial(const Tdes& aNumber, const Tdes& aText) = 0;
    virtual void AddRecentCall(const Tdes& aNumber, const Tdes& aName) = 0;
};
void SetPreviewPhone(MPreviewPhone* aPhone);
MPreviewPhone* PreviewPhone();
