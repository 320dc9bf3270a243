#include "app/Bridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/MapLister.h"
#include "app/FrameIdler.h"
#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/environment/Positioning.h"
#include "app/environment/Services.h"
#include "device/PDDevice.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "phone/handler/PhoneHost.h"
#include "platform/Clock.h"

namespace {

struct TBridgeState {
    uint8_t iInitialised = 0;
    uint8_t iInitialising = 0;
    uint8_t iKeepRunning = 1;
    CGameEnvironment* iEnvironment = nullptr;
    CGameFrameIdler* iFrameIdler = nullptr;
    COSALActive* iGpsIdler = nullptr;
    CBridgeCommandIdler* iSdkIdler = nullptr;
    NavigatorBridge* iBridge = nullptr;
    int32_t iOption = 1;
    uint8_t iPointerPressed = 0;
    int32_t iPointerX = 0;
    int32_t iPointerY = 0;
    int32_t iScreenWidth = 0;   // the screen size record
    int32_t iScreenHeight = 0;
    int32_t iHostWidth = 0;     // what the host passed
    int32_t iHostHeight = 0;
    int32_t iColourDepth = 16;
    int32_t iSecondDisplay = 0;
    int32_t iZoomRatio = 9;
};

TBridgeState gState;

static_assert(KNavigatorErrorBadInput == KErrBadInput && KNavigatorErrorNoMemory == KErrNoMemory);

// The library's own virtual clock, installed at Init when asked for.
platform::TVirtualClock gVirtualClock;
bool gVirtualClockInstalled = false;

void InstallVirtualClockIfAsked() {
    const char* value = std::getenv("NAV_VIRTUAL_CLOCK");
    if (!value || !*value) return;
    char* end = nullptr;
    const long long start = std::strtoll(value, &end, 10);
    gVirtualClock.Set(end && *end == 0 && start > 0 ? start : 1000);
    platform::SetClock(&gVirtualClock);
    gVirtualClockInstalled = true;
}

void UninstallVirtualClock() {
    if (!gVirtualClockInstalled) return;
    platform::SetClock(nullptr);
    gVirtualClockInstalled = false;
}

// Runs a host operation inside a trap and throws a leave on to the host.
template <class F> void Guarded(F&& aCall) {
    const int32_t error = Trap(aCall);
    if (error != KErrNone) throw int32_t(error);
}

TCommandIdlerFactory gCommandIdlerFactory = nullptr;

char gEnvironmentString[88];
char gServiceCredential[72];

constexpr int32_t KShiftedDigits[10] = {41, 33, 64, 35, 36, 37, 94, 38, 42, 40};

struct TKeyRule {
    int32_t iKey;
    int32_t iPlain;
    int32_t iShifted;
    bool iOnUp;
};
constexpr TKeyRule KKeyTable[] = {
    {13, 13, 13, false},   {27, 27, 27, false},   {33, 24, 24, false},   {34, 25, 25, false},
    {35, 11, 11, false},   {36, 12, 12, false},   {37, 22, 22, true},    {38, 20, 20, true},
    {39, 23, 23, true},    {40, 21, 21, true},    {45, 19, 19, false},   {46, 6, 6, false},
    {107, 43, 43, false},  {109, 45, 45, false},  {186, 59, 58, false},  {187, 61, 43, false},
    {188, 44, 60, false},  {189, 45, 95, false},  {190, 46, 62, false},  {191, 47, 63, false},
    {192, 39, 126, false}, {219, 91, 123, false}, {221, 93, 125, false}, {222, 39, 34, false},
};

} // namespace

// ---- process state ----------------------------------------------------------

void ResetBridgeState() {
    gState = TBridgeState();
    ResetHostValues();
}

CGameEnvironment* BridgeEnvironment() { return gState.iEnvironment; }
void SetCommandIdlerFactory(TCommandIdlerFactory aFactory) { gCommandIdlerFactory = aFactory; }
CBridgeCommandIdler* BridgeCommandIdler() { return gState.iSdkIdler; }
void SetBridgeKeepRunning(bool aKeepRunning) { gState.iKeepRunning = aKeepRunning ? 1 : 0; }
bool BridgeKeepRunning() { return gState.iKeepRunning != 0; }
void BridgeScreenSize(int32_t& aWidth, int32_t& aHeight) {
    aWidth = gState.iScreenWidth;
    aHeight = gState.iScreenHeight;
}
int32_t BridgeColourDepth() { return gState.iColourDepth; }
int32_t BridgeZoomRatio() { return gState.iZoomRatio; }
int32_t BridgeOption() { return gState.iOption; }
bool BridgePointerPressed() { return gState.iPointerPressed != 0; }
void BridgePointerPoint(int32_t& aX, int32_t& aY) {
    aX = gState.iPointerX;
    aY = gState.iPointerY;
}

// ---- helpers ----------------------------------------------------------------

int32_t MapVirtualKey(int32_t aVirtualKey, int32_t aDown, int32_t aShift, int32_t aOut[3]) {
    int32_t n = 0;
    const bool down = aDown == 1;
    // A keypad digit types its digit and nothing else. The keypad's keys
    // with number lock off share their codes with the arrows, Home, End, the
    // page keys and Insert: they navigate and never type a digit as well.
    if (aVirtualKey >= 96 && aVirtualKey <= 105) {
        if (down) aOut[n++] = aVirtualKey - 48;
        return n;
    }
    for (const TKeyRule& rule : KKeyTable) {
        if (rule.iKey != aVirtualKey) continue;
        if (rule.iOnUp ? aDown == 0 : down) aOut[n++] = aShift ? rule.iShifted : rule.iPlain;
        return n;
    }
    if (!down) return n;
    if (aVirtualKey >= 48 && aVirtualKey <= 57) {
        aOut[n++] = aShift ? KShiftedDigits[aVirtualKey - 48] : aVirtualKey;
        return n;
    }
    int32_t code = aVirtualKey;
    if (!aShift && code >= 65 && code <= 90) code += 32;
    else if (aShift && code >= 97 && code <= 122) code -= 32;
    aOut[n++] = code;
    return n;
}

void CopyWithBacklight(uint16_t* aOut, const uint16_t* aIn, int64_t aCount, int32_t aLevel) {
    const int32_t p = aLevel * 55 / 100 + 45;
    if (p >= 100) {
        std::memcpy(aOut, aIn, size_t(aCount) * 2);
        return;
    }
    for (int64_t i = 0; i < aCount; ++i) {
        const uint32_t v = aIn[i];
        const uint32_t r = ((v >> 11) & 0x1F) << 3;
        const uint32_t g = ((v >> 5) & 0x3F) << 2;
        const uint32_t b = (v & 0x1F) << 3;
        const uint32_t rs = r * uint32_t(p) / 100;
        const uint32_t gs = g * uint32_t(p) / 100;
        const uint32_t bs = b * uint32_t(p) / 100;
        aOut[i] = uint16_t(((rs >> 3) << 11) | ((gs >> 2) << 5) | (bs >> 3));
    }
}

// ---- the bridge -------------------------------------------------------------

void* NavigatorBridge::operator new(size_t aSize) noexcept { return SysAllocZ(aSize); }
void NavigatorBridge::operator delete(void* aPtr) noexcept { SysFree(aPtr); }

NavigatorBridgeInterface* NewNavigatorBridge() { return new NavigatorBridge; }

bool NavigatorBridge::Init(const TNavigatorInitRecord* aRecord) {
    if (!aRecord) return false;
    if (TWinExternalLibraryUtil* libraries = TWinExternalLibraryUtil::Instance()) {
        char folder[TWinExternalLibraryUtil::KFolderSize] = {};
        if (libraries->GetModuleFolder(folder) > 0) libraries->SetLibraryFolder(folder);
    }
    // A bridge left half-made by an earlier Init goes first.
    DeleteActiveObjectsAndEnvironment();
    ResetBridgeState();
    ConnectHostValues();
    InstallVirtualClockIfAsked();
    SetHostCallback(aRecord->iCallback);
    if (aRecord->iHasStartPosition) {
        // Stored without telling the host: it gave the position itself.
        StoreStartPosition(aRecord->iStartX, aRecord->iStartY);
    }
    const char* paths = aRecord->iPaths ? aRecord->iPaths : "";
    const char* star = std::strchr(paths, '*');
    const size_t baseLength = star ? size_t(star - paths) : std::strlen(paths);
    Tbuf<KHostPathSize> base;
    base.CopyBytes(paths, int32_t(baseLength < 260 ? baseLength : 260));
    Tbuf<KHostPathSize> second;
    if (star) second.CopyZ(star + 1);

    bool result = false;
    const int32_t error = Trap([&] {
        gState.iBridge = this;
        SetBasePath(base);
        if (second.ByteLength() > 0) ::SetSecondPath(second);
        result = CreateEnvironment(aRecord->iDeviceModel, aRecord->iWidth, aRecord->iHeight);
    });
    if (error != KErrNone) {
        DeleteActiveObjectsAndEnvironment();
        ResetBridgeState();
        throw int32_t(error);
    }
    return result;
}

bool NavigatorBridge::CreateEnvironment(int32_t aModel, int32_t aWidth, int32_t aHeight) {
    gState.iInitialising = 1;
    SetDeviceModelNumber(aModel);
    // The screen and every picture drawn for it are sprites, whose sides
    // stop short of 2048: a larger screen could never be drawn.
    if (aWidth < 1 || aHeight < 1 || aWidth > KNavigatorMaxScreenSide || aHeight > KNavigatorMaxScreenSide) {
        std::fprintf(stderr, "NavigatorBridge::Init: a screen of %dx%d cannot be drawn; each side must be 1 to %d\n",
                     int(aWidth), int(aHeight), int(KNavigatorMaxScreenSide));
        Leave(KErrBadInput);
    }
    gState.iHostWidth = aWidth;
    gState.iHostHeight = aHeight;
    const int64_t bytes = int64_t(aWidth) * aHeight * 2;
    if (!iFrameBuffer || iFrameBufferBytes != bytes) {
        // A buffer kept from a failed start of another size is not reused.
        SysFree(iFrameBuffer);
        iFrameBuffer = nullptr;
        iFrameBufferBytes = 0;
        iFrameBuffer = static_cast<uint16_t*>(SysAllocZ(size_t(bytes)));
        if (!iFrameBuffer) LeaveNoMemory();
        iFrameBufferBytes = bytes;
    }
    gState.iScreenWidth = aWidth;
    gState.iScreenHeight = aHeight;
    SetHostScreenSize(aWidth, aHeight);

    CGameEnvironment* environment = CGameEnvironment::Create();
    gState.iEnvironment = environment;
    if (!environment || !environment->GetMainResourceHandler()) {
        delete static_cast<CBase*>(environment);
        gState.iEnvironment = nullptr;
        gState.iInitialising = 0;
        return false;
    }
    auto* frameIdler = new CGameFrameIdler(environment);
    if (!frameIdler) LeaveNoMemory();
    gState.iFrameIdler = frameIdler;
    COSALActiveScheduler* scheduler = ActiveScheduler();
    if (!scheduler || !scheduler->Add(frameIdler)) LeaveNoMemory();
    frameIdler->After(0);
    gState.iGpsIdler = CreateGpsIdlerL(*environment);
    if (!scheduler->Add(gState.iGpsIdler)) LeaveNoMemory();
    gState.iGpsIdler->After(0);
    if (gCommandIdlerFactory) {
        gState.iSdkIdler = gCommandIdlerFactory(*environment);
        if (!gState.iSdkIdler || !scheduler->Add(gState.iSdkIdler)) LeaveNoMemory();
        gState.iSdkIdler->After(0);
    }
    if (CCanvas* screen = environment->Screen()) {
        if (!CreateScreenCanvas(*screen, aWidth, aHeight)) Leave(KErrNoMemory);
    }
    environment->RefreshLayout();
    gState.iInitialising = 0;
    gState.iInitialised = 1;
    SetOption(HasStartPosition() ? 1 : 0);
    return true;
}

void NavigatorBridge::DeleteActiveObjectsAndEnvironment() {
    COSALActiveScheduler* scheduler = ActiveScheduler();
    COSALActive** objects[] = {reinterpret_cast<COSALActive**>(&gState.iSdkIdler), &gState.iGpsIdler,
                               reinterpret_cast<COSALActive**>(&gState.iFrameIdler)};
    for (COSALActive** object : objects) {
        if (!*object) continue;
        if (scheduler) scheduler->Remove(*object);
        delete *object;
        *object = nullptr;
    }
    if (gState.iEnvironment) {
        delete static_cast<CBase*>(gState.iEnvironment);
        gState.iEnvironment = nullptr;
    }
}

void NavigatorBridge::Shutdown() {
    const int32_t error = Trap([&] { DeleteActiveObjectsAndEnvironment(); });
    FreeCleanupBlocks();
    SysFree(iFrameBuffer);
    iFrameBuffer = nullptr;
    iFrameBufferBytes = 0;
    ResetBridgeState();
    UninstallVirtualClock();
    TWinExternalLibraryUtil::ReleaseInstance();
    if (error != KErrNone) throw int32_t(error);
}

void NavigatorBridge::Release() {
    int32_t error = KErrNone;
    try {
        Shutdown();
    } catch (int32_t aCode) {
        error = aCode;
    }
    delete this;
    if (error != KErrNone) throw int32_t(error);
}

bool NavigatorBridge::IsInitialised() { return gState.iInitialised != 0; }
bool NavigatorBridge::IsInitialising() { return gState.iInitialising != 0; }

void NavigatorBridge::PointerDown(int32_t aX, int32_t aY) {
    if (!gState.iInitialised) return;
    gState.iPointerX = aX;
    gState.iPointerY = aY;
    gState.iPointerPressed = 1;
    Guarded([&] {
        CGameEnvironment* environment = gState.iEnvironment;
        if (environment && environment->GetGadgetController()) {
            environment->GetGadgetController()->PointerDown(TPoint(aX, aY), 1);
        }
    });
}

void NavigatorBridge::PointerUp(int32_t aX, int32_t aY) {
    if (!gState.iInitialised) return;
    gState.iPointerX = aX;
    gState.iPointerY = aY;
    gState.iPointerPressed = 0;
    Guarded([&] {
        CGameEnvironment* environment = gState.iEnvironment;
        if (environment && environment->GetGadgetController()) {
            environment->GetGadgetController()->PointerUp(TPoint(aX, aY), 1);
        }
    });
}

void NavigatorBridge::PointerMove(int32_t aX, int32_t aY) {
    if (!gState.iInitialised || !gState.iPointerPressed) return;
    gState.iPointerX = aX;
    gState.iPointerY = aY;
    Guarded([&] {
        CGameEnvironment* environment = gState.iEnvironment;
        if (environment && environment->GetGadgetController()) {
            environment->GetGadgetController()->PointerMove(TPoint(aX, aY), 1);
        }
    });
}

void NavigatorBridge::Wheel(int32_t aStep) {
    if (!gState.iInitialised) return;
    Guarded([&] {
        CGameEnvironment* environment = gState.iEnvironment;
        CGadgetControllerInterface* controller = environment ? environment->GetGadgetController() : nullptr;
        if (controller && controller->CurrentGadgetId() == 26 && controller->HasGadget(26)) {
            controller->ZoomMapBrowser(aStep);
        }
    });
}

void NavigatorBridge::PushKey(int32_t aCode, bool aTyped) {
    CGameEnvironment* environment = gState.iEnvironment;
    if (!environment) return;
    environment->ClearLockMode();
    if (environment->NextKeyFromScript()) environment->SetNextKeyFromScript(0);
    else environment->StopTestScript();
    if (aTyped) environment->KeyQueue().PushTyped(aCode);
    else environment->KeyQueue().Push(aCode);
}

void NavigatorBridge::CharacterInput(uint16_t aCode, int32_t aDown) {
    if (!gState.iInitialised || aCode == 0 || aDown != 1) return;
    const int32_t code = aCode > 255 ? EncodeWideChar(aCode) : aCode;
    // A character comes as the driver typed it, capitals and all.
    Guarded([&] { PushKey(code, true); });
}

int32_t NavigatorBridge::KeyInput(int32_t aVirtualKey, int32_t aDown, int32_t aShift, int32_t) {
    if (!gState.iInitialised) return 0;
    int32_t codes[3];
    const int32_t count = MapVirtualKey(aVirtualKey, aDown, aShift, codes);
    Guarded([&] {
        for (int32_t i = 0; i < count; ++i) PushKey(codes[i]);
    });
    return 0;
}

void NavigatorBridge::SetOption(int32_t aValue) { gState.iOption = aValue; }

void NavigatorBridge::SetStartPosition(int32_t aX, int32_t aY) { StoreStartPosition(aX, aY); }

void NavigatorBridge::ShowMainMenu() {
    Guarded([&] {
        CGameEnvironment* environment = gState.iEnvironment;
        CGadgetControllerInterface* controller = environment ? environment->GetGadgetController() : nullptr;
        // The main menu needs at least one installed map.
        CMapLister* lister = environment ? environment->GetMapLister() : nullptr;
        if (!controller || !lister || lister->Count() < 1) return;
        // While a call rings its screen keeps the display until the driver
        // answers or refuses it: closing the screens would hand it Back,
        // which refuses the call, and a menu over it would hide its buttons.
        if (controller->OverlayMask() & bluetooth_interface::MPhoneHost::KOverlayIncomingCall) {
            std::fprintf(stderr, "main menu: not opened while a call rings\n");
            return;
        }
        controller->CloseAll();
        controller->ShowMainMenu();
    });
}

bool NavigatorBridge::RunFrame() {
    if (!gState.iInitialised) return false;
    // A command the host sent since the last frame runs first.
    const int32_t error = Trap([] {
        if (gState.iSdkIdler) gState.iSdkIdler->DeliverHostCommand();
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->RunPass();
    });
    if (error != KErrNone) throw int32_t(error);
    return gState.iKeepRunning != 0;
}

const uint16_t* NavigatorBridge::GetFrameBuffer() {
    if (!gState.iInitialised || !iFrameBuffer) return nullptr;
    CGameEnvironment* environment = gState.iEnvironment;
    CCanvas* screen = environment ? environment->Screen() : nullptr;
    if (!screen || !screen->Pixels() || screen->BitsPerPixel() != 16) return iFrameBuffer;
    int32_t level = 100;
    Guarded([&] { level = CPDDevice::Instance().Backlight().Level(); });
    // A level the backlight cannot tell (negative) leaves the frame as drawn.
    if (level < 0 || level > 100) level = 100;
    int64_t count = int64_t(screen->Width()) * screen->Height();
    if (count * 2 > iFrameBufferBytes) count = iFrameBufferBytes / 2;
    CopyWithBacklight(iFrameBuffer, reinterpret_cast<const uint16_t*>(screen->Pixels()), count, level);
    return iFrameBuffer;
}

const char* NavigatorBridge::GetEnvironmentString() {
    // The account name of the online-services identity, which does not
    // exist before the online services do.
    gEnvironmentString[0] = 0;
    return gEnvironmentString;
}

const char* NavigatorBridge::GetServiceCredential() {
    gServiceCredential[0] = 0;
    return gServiceCredential;
}

void NavigatorBridge::SendCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) {
    Guarded([&] {
        if (gState.iSdkIdler) {
            gState.iSdkIdler->QueueHostCommand(aText ? aText : "", aReply, aValue);
        } else if (aReply) {
            // Nothing takes commands in this build: the answer says so at once.
            aReply->OnReply("", "", aValue);
        }
    });
}

bool NavigatorBridge::GetStatus(int32_t aKind, int32_t* aResult) {
    if (!aResult || aKind < KNavigatorStatusWidth || aKind > KNavigatorStatusOrientation) return false;
    CGameEnvironment* environment = gState.iEnvironment;
    CCanvas* screen = environment ? environment->Screen() : nullptr;
    int32_t value = 0;
    Guarded([&] {
        if (aKind == KNavigatorStatusWidth) {
            value = screen ? screen->Width() : gState.iScreenWidth;
        } else if (aKind == KNavigatorStatusHeight) {
            value = screen ? screen->Height() : gState.iScreenHeight;
        } else if (environment) {
            // Orientation: 1 when word 385 is set, else 2 when word 384 is.
            if (environment->SettingsWord(385)) value = 1;
            else if (environment->SettingsWord(384)) value = 2;
        }
    });
    *aResult = value;
    return true;
}

void NavigatorBridge::SetSecondPath(const char* aPath) {
    if (!aPath) return;
    Tbuf<KHostPathSize> path;
    path.CopyZ(aPath);
    ::SetSecondPath(path);
}
