// The host bridge: the object a host drives through the 23 operations of
// NavigatorBridgeInterface (include/navigator/NavigatorBridge.h). It owns the
// frame buffer and the frame active object and creates the environment.
//
// Every operation that reaches into the system runs inside a trap; a leave
// is thrown on to the host as an int32_t exception after the operation has
// tidied up (Init resets the bridge first).
//
// Virtual time: when the environment variable NAV_VIRTUAL_CLOCK is set at
// Init (to a start time in milliseconds, or to any other text for 1000),
// the library runs on a virtual clock that only moves when the scheduler
// idles, so that headless runs are fast and repeatable.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "include/navigator/NavigatorBridge.h"

class CGameEnvironment;
class CGameFrameIdler;

// The idle object of the external command interface, which the bridge
// creates at initialise with the factory the library installs, puts on the
// scheduler (due at once) and deletes at shut-down. Besides its own passes
// (the message files) it takes the host's commands.
class CBridgeCommandIdler : public COSALActive {
public:
    // The send-command operation: the command waits for the next frame
    // (a second one while it waits is answered "Busy" at once).
    virtual void QueueHostCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) = 0;
    // The run-frame operation, before the scheduler's pass: the waiting
    // command is run and answered.
    virtual void DeliverHostCommand() = 0;
};
using TCommandIdlerFactory = CBridgeCommandIdler* (*)(CGameEnvironment& aEnvironment);
void SetCommandIdlerFactory(TCommandIdlerFactory aFactory);  // null: none is made
// The idle object of the running bridge; null before Init and without a factory.
CBridgeCommandIdler* BridgeCommandIdler();

class NavigatorBridge final : public NavigatorBridgeInterface {
public:
    static void* operator new(size_t aSize) noexcept;
    static void operator delete(void* aPtr) noexcept;

    NavigatorBridge() = default;

    bool Init(const TNavigatorInitRecord* aRecord) override;
    void Shutdown() override;
    bool IsInitialised() override;
    bool IsInitialising() override;
    void Release() override;
    void PointerDown(int32_t aX, int32_t aY) override;
    void PointerUp(int32_t aX, int32_t aY) override;
    void PointerMove(int32_t aX, int32_t aY) override;
    void Wheel(int32_t aStep) override;
    void CharacterInput(uint16_t aCode, int32_t aDown) override;
    int32_t KeyInput(int32_t aVirtualKey, int32_t aDown, int32_t aShift, int32_t aUnused) override;
    void SetOption(int32_t aValue) override;
    void SetStartPosition(int32_t aX, int32_t aY) override;
    void ShowMainMenu() override;
    int32_t GetVersionA() override { return 9510; }
    int32_t GetVersionB() override { return 1234792; }
    bool RunFrame() override;
    const uint16_t* GetFrameBuffer() override;
    const char* GetEnvironmentString() override;
    const char* GetServiceCredential() override;
    void SendCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) override;
    bool GetStatus(int32_t aKind, int32_t* aResult) override;
    void SetSecondPath(const char* aPath) override;

private:
    ~NavigatorBridge() = default;
    bool CreateEnvironment(int32_t aModel, int32_t aWidth, int32_t aHeight);
    void DeleteActiveObjectsAndEnvironment();
    void PushKey(int32_t aCode, bool aTyped = false);

    uint16_t* iFrameBuffer = nullptr;
    int64_t iFrameBufferBytes = 0;
};

// A new bridge, or null when memory runs out (what the exported
// GetNavigatorBridgeInterface of the shared library returns).
NavigatorBridgeInterface* NewNavigatorBridge();

// ---- process state of the bridge, read by the rest of the system

// Back to the state before the first Init (the frame buffer is the
// bridge's and is not touched).
void ResetBridgeState();
CGameEnvironment* BridgeEnvironment();
void SetBridgeKeepRunning(bool aKeepRunning);
bool BridgeKeepRunning();
void BridgeScreenSize(int32_t& aWidth, int32_t& aHeight);
int32_t BridgeColourDepth();  // bits per pixel, 16
int32_t BridgeZoomRatio();    // the map browser zooms by ratio / (ratio + 1)
int32_t BridgeOption();
bool BridgePointerPressed();
void BridgePointerPoint(int32_t& aX, int32_t& aY);

// The internal key codes one KeyInput call pushes, in order (at most 3):
// their count.
int32_t MapVirtualKey(int32_t aVirtualKey, int32_t aDown, int32_t aShift, int32_t aOut[3]);
// Copies aCount RGB565 pixels and scales every channel to the percentage
// the backlight level (0 to 100) gives: level x 55 / 100 + 45.
void CopyWithBacklight(uint16_t* aOut, const uint16_t* aIn, int64_t aCount, int32_t aLevel);
