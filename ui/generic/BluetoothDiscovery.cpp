/*
 * Drives a list browser from the phone stack's device discovery. InitList registers the gadget as
 * the discovery's callback and either starts a search or, while Bluetooth is still switching on,
 * sets a waiting flag that Update polls. The callback only stores the reported array and count or
 * marks the search as ended; Update turns that state into the row count, the scrolling and the
 * nothing-found question. Child dialogs come back through ChildResult, which chooses between a new
 * search, a resumed one and closing.
 */
#include "ui/generic/BluetoothDiscovery.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"

namespace {

constexpr int32_t KTextCancel = 8;
constexpr int32_t KTextHelp = 3255;
constexpr int32_t KTextWaitBluetooth = 358;
constexpr int32_t KTextSelectHeadset = 1423;
constexpr int32_t KTextSelectDevice = 366;
constexpr int32_t KTextSelectPhone = 1540;
constexpr int32_t KTextSearchingFor = 1558;
constexpr int32_t KTextPhones = 1559;
constexpr int32_t KTextHeadsets = 1560;
constexpr int32_t KTextAllDevices = 1561;
constexpr int32_t KTextUnnamed = 1539;
constexpr int32_t KTextConnectInstruction = 1555;
constexpr int32_t KTextNoneFound = 1522;
constexpr int32_t KTextConnectHow = 1554;
constexpr int32_t KTextPasskeyInfo = 1690;
constexpr int32_t KTextConnectingTo = 1556;
constexpr int32_t KQueryGadget = 24;
constexpr int32_t KPhaseMs = 125;

// The language text with its "%s" filled in (the text is not used as a
// format of its own).
std::string FillIn(const char* aFormat, const char* aValue) {
    std::string text = aFormat ? aFormat : "";
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, aValue);
    return text;
}

} // namespace

CBluetoothDiscoveryGadget::CBluetoothDiscoveryGadget(CGameEnvironment* aEnvironment)
    : CGenericBrowserGadget(aEnvironment) {
    iClassName = "BluetoothDiscoveryGadget";
}

void CBluetoothDiscoveryGadget::IconOf(int32_t aType, int32_t aPhase, int32_t& aSet, int32_t& aFrame) {
    switch (aType) {
    case 1: aSet = 212, aFrame = 2; break;
    case 2: aSet = 212, aFrame = 1; break;
    case 4: aSet = 213, aFrame = 0; break;
    case 5:
    case 6: aSet = 213, aFrame = 1; break;
    case 7: aSet = 213, aFrame = 2; break;
    case KSearchingType: aSet = 181, aFrame = aPhase % 12; break;
    default: aSet = 212, aFrame = 0; break;
    }
}

void CBluetoothDiscoveryGadget::Start(void* aParameters) {
    // Set before Prepare because DeviceClass reads the record. Without a record the class is 0,
    // which counts as phones, and no result is written back.
    iParameters = static_cast<TParamsBluetoothDiscovery*>(aParameters);
    Prepare();
}

void CBluetoothDiscoveryGadget::InitList() {
    SetFlags(KBrowseList);
    SetSnapToPage(0);
    const int32_t deviceClass = DeviceClass();
    SetListCaption(deviceClass == MBtDeviceDiscovery::KClassHeadsets ? KTextSelectHeadset
                   : deviceClass == MBtDeviceDiscovery::KClassAll    ? KTextSelectDevice
                                                                      : KTextSelectPhone,
                   -1, -1);
    SetDoneButtonText(KTextCancel);
    SetExtraButtons(KTextHelp, -1);
    ClearDevices();
    SetItemCount(0, 0);
    SetSearchText("");
    iUserScrolled = 0;
    iSearching = 0;
    iWaiting = 0;
    iStartTime = 0;
    BtDeviceDiscovery().SetCallback(this);
    if (BtDeviceDiscovery().BluetoothState() == MBtDeviceDiscovery::KStateSwitchingOn) iWaiting = 1;
    else StartDiscovery();
}

void CBluetoothDiscoveryGadget::StartDiscovery() {
    // Kept at 1 or more, because 0 tells Update that there is no search whose empty result it
    // still has to ask about.
    iStartTime = std::max<int64_t>(Now(), 1);
    iSearching = 1;
    BtDeviceDiscovery().Start(DeviceClass());
}

void CBluetoothDiscoveryGadget::ClearDevices() {
    iDevices = nullptr;
    iDeviceCount = 0;
}

void CBluetoothDiscoveryGadget::OnDevicesFound(const TBtDevice* aDevices, int32_t aCount) {
    iDevices = aDevices;
    iDeviceCount = aDevices ? std::max(aCount, 0) : 0;
}

void CBluetoothDiscoveryGadget::Update() {
    CGenericBrowserGadget::Update();
    if (iWaiting && BtDeviceDiscovery().BluetoothState() != MBtDeviceDiscovery::KStateSwitchingOn) {
        iWaiting = 0;
        StartDiscovery();
    }
    if (!iSearching && !iWaiting) {
        if (iDeviceCount == 0 && iStartTime != 0) {
            // Nothing found: ask whether to search again (once per search).
            BtDeviceDiscovery().Stop();
            ClearDevices();
            iStartTime = 0;
            iQuestion.Set(0, KTextConnectInstruction, KTextNoneFound, nullptr, nullptr);
            OpenGadget(KQueryGadget, &iQuestion, KResultQuestion);
        } else if (iItemCount != iDeviceCount) {
            SetItemCount(iDeviceCount, -1);
        }
        return;
    }
    iPhase = int32_t(Now() / KPhaseMs);
    Invalidate();
    // One row more than the devices while searching or waiting: the row with index iDeviceCount is
    // the animated one. It goes when the search ends, as the branch above then sets the count to
    // iDeviceCount.
    const int32_t rows = iDeviceCount + 1;
    if (iItemCount != rows) SetItemCount(rows, -1);
    // The list follows the newest device unless the user paged back.
    if (!iUserScrolled) iFirstShown = std::max(0, rows - iPageSize);
}

int32_t CBluetoothDiscoveryGadget::HandleCommand(int32_t aCode) {
    if (aCode == KKeyPageUp) iUserScrolled = 1;
    return CGenericBrowserGadget::HandleCommand(aCode);
}

int32_t CBluetoothDiscoveryGadget::OnTextChanged() {
    iInputText.SetLength(0);
    return 0;
}

void CBluetoothDiscoveryGadget::RowContent(int32_t aIndex, Tdes& aText, int32_t& aType) {
    aType = KSearchingType;
    if (iWaiting) {
        aText.CopyZ(GetText(KTextWaitBluetooth));
        return;
    }
    // This must come before the range check, which would blank the row: its index equals
    // iDeviceCount and so lies one past the devices.
    if (iSearching && aIndex == iDeviceCount) {
        const int32_t deviceClass = DeviceClass();
        const int32_t name = deviceClass == MBtDeviceDiscovery::KClassHeadsets ? KTextHeadsets
                             : deviceClass == MBtDeviceDiscovery::KClassAll    ? KTextAllDevices
                                                                                : KTextPhones;
        aText.CopyZ((FillIn(GetText(KTextSearchingFor), GetText(name)) + "..").c_str());
        return;
    }
    if (aIndex < 0 || aIndex >= iDeviceCount || !iDevices) {
        aText.SetLength(0);
        aType = 0;
        return;
    }
    const TBtDevice& device = iDevices[aIndex];
    aType = device.iType;
    aText.CopyZ(device.iName[0] ? device.iName : GetText(KTextUnnamed));
}

void CBluetoothDiscoveryGadget::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t) {
    if (!iCanvas) return;
    Tbuf<128> text;
    int32_t type = 0;
    RowContent(aIndex, text, type);
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // Headset lists have no icon. Otherwise it is 16 pixels on canvases up to 176 wide, 48 when
    // both sides reach 480, and 24 in between; at 320 x 240 the text then starts 24 + 2 + 2 = 28
    // pixels in.
    const int32_t box = DeviceClass() == MBtDeviceDiscovery::KClassHeadsets ? 0
                        : w <= 176                                         ? 16
                        : (w < 480 || h < 480)                             ? 24
                                                                           : 48;
    if (box > 0) {
        int32_t set = 0, frame = 0;
        IconOf(type, iPhase, set, frame);
        const int32_t middle = (aRect.top + aRect.bottom) / 2;
        if (const CSprite* icon = GetImage(set, frame))
            iCanvas->DrawSpriteInRect(TRect(aRect.left, middle - box / 2, aRect.left + box, middle - box / 2 + box),
                                      icon, -1, 0);
    }
    TRect textRect = aRect;
    textRect.left += box + 2 + (w > 176 ? 2 : 0);
    DrawItemText(textRect, text, aFontSize, 0, KTextMiddle);
}

void CBluetoothDiscoveryGadget::SelectItem(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iDeviceCount || !iDevices) return;  // the searching row too
    if (iParameters) iParameters->iResult = aIndex;
    const TBtDevice& device = iDevices[aIndex];
    iPairing.Set(0, KTextPasskeyInfo, -1, device.iName, nullptr);
    const std::string heading = FillIn(GetText(KTextConnectingTo), device.iName);
    // iHeadingLiteral is a pointer and the local string is gone when this method returns, so the
    // heading is copied into a member, cut to 31 bytes plus the terminator.
    std::strncpy(iPairingHeading, heading.c_str(), sizeof iPairingHeading - 1);
    iPairingHeading[sizeof iPairingHeading - 1] = 0;
    iPairing.iHeadingLiteral = iPairingHeading;
    // The affirmative button carries the cancel text, so in ChildResult an affirmative answer
    // means that the pairing was called off.
    iPairing.iAffirmativeText = KTextCancel;
    iPairing.iNegativeText = -1;
    iPairing.SetAnimation(180, 0, 12, 1);
    // A pointer into the discovery's array, not a copy, and good only as long as that array is.
    iPairing.iDevice = &device;
    OpenGadget(KPairingGadget, &iPairing, KResultPairing);
}

void CBluetoothDiscoveryGadget::OnButton2() {
    if (iSearching) {
        BtDeviceDiscovery().Stop();
        iSearching = 0;
    }
    // Shares KResultQuestion with the nothing-found question, so ChildResult handles both alike:
    // an affirmative answer clears the list and searches afresh, any other closes.
    iQuestion.Set(0, KTextConnectInstruction, KTextConnectHow, nullptr, nullptr);
    OpenGadget(KQueryGadget, &iQuestion, KResultQuestion);
}

void CBluetoothDiscoveryGadget::OnCancel() {
    // SelectItem may have stored an index for a pairing that was then called off; the opener must
    // not see it after a cancel.
    if (iParameters) iParameters->iResult = -1;
    if (iSearching) {
        BtDeviceDiscovery().Stop();
        iSearching = 0;
    }
    ClearDevices();
    Close();
}

void CBluetoothDiscoveryGadget::ChildResult(int32_t aCode) {
    CGenericBrowserGadget::ChildResult(aCode);
    if (aCode == KResultQuestion) {
        ClearDevices();
        if (iQuestion.iAnswerAffirmative) StartDiscovery();
        else Close();
    } else if (aCode == KResultPairing) {
        if (iPairing.iAnswerAffirmative) {
            // Pairing called off: the search goes on and the list stays.
            BtDeviceDiscovery().Resume();
            iStartTime = std::max<int64_t>(Now(), 1);
            iSearching = 1;
        } else {
            // The record keeps the index that SelectItem stored, which is how the opener learns
            // the chosen device.
            ClearDevices();
            Close();
        }
    }
}

void CBluetoothDiscoveryGadget::Close() {
    // Unregistered first, so that the discovery no longer reports to a gadget that is closing.
    BtDeviceDiscovery().SetCallback(nullptr);
    iSearching = 0;
    iWaiting = 0;
    CGenericBrowserGadget::Close();
}
