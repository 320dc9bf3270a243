// What a screen showing the volume takes from the headset link: the volume
// the headset itself set (the new and the one before), and the headset's
// button, which shows a text for a while and closes the screen. The volume
// screen and the headset test implement it; the link finds it on the
// current screen.
#pragma once
#include <cstdint>

class MHeadsetVolumeScreen {
public:
    virtual void OnHeadsetVolume(int32_t aNew, int32_t aOld) = 0;
    virtual void CloseOnHeadsetButton(int32_t aTextNumber, int32_t aMs) = 0;

protected:
    ~MHeadsetVolumeScreen() = default;
};
