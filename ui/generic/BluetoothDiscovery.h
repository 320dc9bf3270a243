// The Bluetooth device list (gadget 98): searches for devices of one class
// (phones, headsets or all) through the phone stack's discovery, lists them
// as they are found under an animated searching row, and hands the chosen
// device to the pairing screen (gadget 99). The start record is two words:
// the class (2 headsets, 4 all devices, else phones) and, out, the chosen
// device's index (-1 when cancelled).
#pragma once
#include <cstdint>

#include "device/BtDiscovery.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

// The start record of the device list.
struct TParamsBluetoothDiscovery {
    int32_t iDeviceKind = 1;
    int32_t iResult = -1;
};

// The pairing screen's record: a busy dialog with the device to pair.
class TParamsBluetoothPairingGadget : public TParamsQueryGadget {
public:
    using TRecordBase = TParamsQueryGadget;
    const TBtDevice* iDevice = nullptr;
};

class CBluetoothDiscoveryGadget : public CGenericBrowserGadget, public IBtDeviceDiscoveryCallback {
public:
    static constexpr int32_t KGadgetNumber = 98;
    static constexpr int32_t KPairingGadget = 99;
    static constexpr int32_t KResultQuestion = 240882;
    static constexpr int32_t KResultPairing = 240883;
    static constexpr int32_t KSearchingType = 100;

    explicit CBluetoothDiscoveryGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBluetoothDiscovery); }
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    void OnButton2() override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    void OnDevicesFound(const TBtDevice* aDevices, int32_t aCount) override;
    void OnDiscoveryFinished() override { iSearching = 0; }

    // The row's text and icon type (100: the searching row).
    void RowContent(int32_t aIndex, Tdes& aText, int32_t& aType);
    // The image set and frame of an icon type.
    static void IconOf(int32_t aType, int32_t aPhase, int32_t& aSet, int32_t& aFrame);

    int32_t IsSearching() const { return iSearching; }
    int32_t IsWaiting() const { return iWaiting; }
    int32_t AnimationPhase() const { return iPhase; }
    int32_t DeviceCount() const { return iDeviceCount; }
    TParamsQueryGadget& Question() { return iQuestion; }
    TParamsBluetoothPairingGadget& Pairing() { return iPairing; }

private:
    void StartDiscovery();
    void ClearDevices();
    int32_t DeviceClass() const { return iParameters ? iParameters->iDeviceKind : 0; }

    TParamsBluetoothDiscovery* iParameters = nullptr;  // the opener's
    TParamsQueryGadget iQuestion;
    TParamsBluetoothPairingGadget iPairing;
    char iPairingHeading[32] = {};
    int32_t iWaiting = 0;
    int32_t iSearching = 0;
    int32_t iUserScrolled = 0;
    int32_t iPhase = 0;
    int64_t iStartTime = 0;  // 0 before the first search
    const TBtDevice* iDevices = nullptr;  // as last reported, not owned
    int32_t iDeviceCount = 0;
};
