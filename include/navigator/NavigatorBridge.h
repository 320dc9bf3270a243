// The navigator library as a host sees it: one exported function that makes
// the bridge, the bridge's 23 operations, the record Init takes and the
// callback through which the library asks the host for values.
//
// Load the library (dlopen "libnavigator.so"), look up
// "GetNavigatorBridgeInterface" and call it once; every bridge shares the
// library's process state, so use one at a time, all on one thread.
//
// Failures inside the library ("leaves") reach the host as C++ exceptions
// of type int32_t carrying a negative code. Every operation may throw one;
// catch around every call:
//     try { bridge->RunFrame(); } catch (int32_t code) { ... }
// A leave during Init resets the bridge first; a leave during RunFrame ends
// that frame only, and the host may go on calling RunFrame.
//
// This header needs nothing but the C++ standard library. Host and library
// must agree on the C++ ABI (the Itanium ABI of GCC and Clang on Linux).
#pragma once
#include <cstddef>
#include <cstdint>

// The callback the library calls on the host's thread, inside Init or
// RunFrame. aData depends on aCode:
//   0  a new start position: two int32_t {x, y} (map coordinates)
//   1  a 264-byte buffer: write the user data path, NUL-terminated, at most
//      263 characters (the folder that holds "data.chk" and "data_ra.chk")
//   2  a 32-byte buffer: write the device-type text, NUL-terminated, at most
//      31 characters
// Codes 1 and 2 are asked while the library holds no value, normally once
// after Init; answer with a non-empty text.
using TNavigatorHostCallback = void (*)(int32_t aCode, void* aData);

constexpr int32_t KNavigatorHostCallbackStartPosition = 0;
constexpr int32_t KNavigatorHostCallbackUserDataPath = 1;
constexpr int32_t KNavigatorHostCallbackDeviceType = 2;
constexpr int32_t KNavigatorUserDataPathSize = 264;
constexpr int32_t KNavigatorDeviceTypeSize = 32;

// The largest screen side Init takes; a screen outside 1 to this on either
// side makes Init throw KNavigatorErrorBadInput.
constexpr int32_t KNavigatorMaxScreenSide = 2047;
// Leave codes a host may want to tell apart.
constexpr int32_t KNavigatorErrorBadInput = -2;
constexpr int32_t KNavigatorErrorNoMemory = -4;

// The record Init reads, in this native (64-bit) layout.
struct TNavigatorInitRecord {
    int32_t iReserved;              // not read
    int32_t iWidth;                 // screen width in pixels
    int32_t iHeight;                // screen height in pixels
    TNavigatorHostCallback iCallback;
    // The base path (settings and data folders), optionally followed by "*"
    // and a second path. 8-bit text, NUL-terminated, at most 260 bytes each.
    const char* iPaths;
    int32_t iDeviceModel;           // device model number; -1 for the default
    uint8_t iHasStartPosition;      // non-zero: iStartX and iStartY are given
    int32_t iStartX;                // map coordinates, 1/100,000 degree
    int32_t iStartY;
};
static_assert(offsetof(TNavigatorInitRecord, iWidth) == 4);
static_assert(offsetof(TNavigatorInitRecord, iHeight) == 8);
static_assert(offsetof(TNavigatorInitRecord, iCallback) == 16);
static_assert(offsetof(TNavigatorInitRecord, iPaths) == 24);
static_assert(offsetof(TNavigatorInitRecord, iDeviceModel) == 32);
static_assert(offsetof(TNavigatorInitRecord, iHasStartPosition) == 36);
static_assert(offsetof(TNavigatorInitRecord, iStartX) == 40);
static_assert(offsetof(TNavigatorInitRecord, iStartY) == 44);
static_assert(sizeof(TNavigatorInitRecord) == 48);

// What SendCommand hands over with a command: told of the answer once the
// command has run, or at once with aStatus "Busy" (aText null) when a
// command was still waiting.
class NavigatorCommandReply {
public:
    virtual ~NavigatorCommandReply() = default;
    virtual void OnReply(const char* aText, const char* aStatus, int32_t aValue) = 0;
};

// Keys for KeyInput: the host keyboard's virtual-key numbers.
enum TNavigatorVirtualKey : int32_t {
    KNavKeyBackspace = 8,
    KNavKeyTab = 9,
    KNavKeyClear = 12,      // keypad 5 with number lock off
    KNavKeyReturn = 13,
    KNavKeyEscape = 27,
    KNavKeySpace = 32,
    KNavKeyPageUp = 33,
    KNavKeyPageDown = 34,
    KNavKeyEnd = 35,
    KNavKeyHome = 36,
    KNavKeyLeft = 37,
    KNavKeyUp = 38,
    KNavKeyRight = 39,
    KNavKeyDown = 40,
    KNavKeyInsert = 45,
    KNavKeyDelete = 46,
    KNavKey0 = 48,          // '0'..'9' are 48..57
    KNavKeyA = 65,          // 'A'..'Z' are 65..90
    KNavKeyPad0 = 96,       // keypad digits 96..105
    KNavKeyPadPlus = 107,
    KNavKeyPadMinus = 109,
    KNavKeySemicolon = 186, // ;:
    KNavKeyEquals = 187,    // =+
    KNavKeyComma = 188,     // ,<
    KNavKeyMinus = 189,     // -_
    KNavKeyPeriod = 190,    // .>
    KNavKeySlash = 191,     // /?
    KNavKeyBackquote = 192, // `~
    KNavKeyLeftBracket = 219,
    KNavKeyRightBracket = 221,
    KNavKeyQuote = 222,
};

// GetStatus kinds.
constexpr int32_t KNavigatorStatusWidth = 1;
constexpr int32_t KNavigatorStatusHeight = 2;
constexpr int32_t KNavigatorStatusOrientation = 3;

// The bridge. The 23 operations stand in this order; the table is the
// contract. Input, RunFrame and GetFrameBuffer do nothing (false, null)
// until Init has succeeded.
class NavigatorBridgeInterface {
public:
    NavigatorBridgeInterface() = default;
    // Copying copies nothing: the bridge's state is the library's.
    NavigatorBridgeInterface(const NavigatorBridgeInterface&) {}
    NavigatorBridgeInterface& operator=(const NavigatorBridgeInterface&) { return *this; }

    // 0: starts the navigator. False when the data packs cannot be opened;
    // throws KNavigatorErrorBadInput for a screen side outside 1 to
    // KNavigatorMaxScreenSide.
    virtual bool Init(const TNavigatorInitRecord* aRecord) = 0;
    virtual void Shutdown() = 0;                         // 1
    virtual bool IsInitialised() = 0;                    // 2
    virtual bool IsInitialising() = 0;                   // 3
    virtual void Release() = 0;                          // 4: Shutdown, then deletes the bridge
    virtual void PointerDown(int32_t aX, int32_t aY) = 0;  // 5
    virtual void PointerUp(int32_t aX, int32_t aY) = 0;    // 6
    virtual void PointerMove(int32_t aX, int32_t aY) = 0;  // 7: only while pressed
    virtual void Wheel(int32_t aStep) = 0;               // 8: zooms the map browser
    // 9: one character (up to 0xFFFF); aDown must be 1. For characters no
    // key of KeyInput produces (KeyInput already turns letters, digits and
    // punctuation into characters).
    virtual void CharacterInput(uint16_t aCode, int32_t aDown) = 0;
    // 10: a virtual key (TNavigatorVirtualKey), aDown 1 or 0, aShift 1 or 0.
    // The result means nothing.
    virtual int32_t KeyInput(int32_t aVirtualKey, int32_t aDown, int32_t aShift, int32_t aUnused) = 0;
    virtual void SetOption(int32_t aValue) = 0;          // 11
    virtual void SetStartPosition(int32_t aX, int32_t aY) = 0;  // 12
    virtual void ShowMainMenu() = 0;                     // 13
    virtual int32_t GetVersionA() = 0;                   // 14: 9510
    virtual int32_t GetVersionB() = 0;                   // 15: 1234792
    // 16: one frame. False when the navigator asks to stop.
    virtual bool RunFrame() = 0;
    // 17: width x height RGB565 pixels, valid until the next call; null
    // before Init.
    virtual const uint16_t* GetFrameBuffer() = 0;
    virtual const char* GetEnvironmentString() = 0;      // 18: account name (static buffer)
    // 19: a credential of the online services, sensitive: never log it.
    virtual const char* GetServiceCredential() = 0;
    // 20: at most 511 bytes of aText, delivered at the next RunFrame.
    virtual void SendCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) = 0;
    // 21: KNavigatorStatus... into *aResult; false for other kinds or null.
    virtual bool GetStatus(int32_t aKind, int32_t* aResult) = 0;
    virtual void SetSecondPath(const char* aPath) = 0;   // 22

protected:
    ~NavigatorBridgeInterface() = default;  // Release deletes the bridge
};

// The one exported entry point: a new bridge, or null when memory runs out.
extern "C" NavigatorBridgeInterface* GetNavigatorBridgeInterface();
using TGetNavigatorBridgeInterface = NavigatorBridgeInterface* (*)();
