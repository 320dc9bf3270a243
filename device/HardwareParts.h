// The interfaces of the unit's hardware parts. Every part is reached through
// the device object (PDDevice.h), which hands out a null implementation for
// a part the platform does not provide, so callers decide by the answers.
//
// Operations whose meaning no caller in the system fixes are kept as
// numbered operations (Operation, Query): their slots exist so that
// platforms answer them, nothing more.
#pragma once
#include <cstdint>

#include "device/Subject.h"
#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

// Root of the parts: a heap class (null when allocation fails) that is never copied.
class MNonCopyable : public CBase {
protected:
    MNonCopyable() = default;
};

// A part the unit may lack. IsBuiltIn is asked once and kept.
class MOptional {
public:
    virtual ~MOptional() = default;
    virtual int32_t CanAttach() = 0;   // an external unit of this kind may be attached
    virtual int32_t IsAttached() = 0;  // an external unit is attached now
    virtual int32_t IsBuiltIn() = 0;

    int32_t CachedIsBuiltIn();
    int32_t IsAvailable() { return CachedIsBuiltIn() ? 1 : IsAttached(); }
    int32_t IsSupported() { return CachedIsBuiltIn() ? 1 : CanAttach(); }

protected:
    int32_t iBuiltInCache = -1;  // -1 until asked
};

class MSuspendable {
public:
    virtual ~MSuspendable() = default;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
};

class MSwitchOffable {
public:
    virtual ~MSwitchOffable() = default;
    virtual int32_t CanSwitchOff() = 0;
    virtual int32_t IsSwitchedOn() = 0;
    virtual void SwitchOn() = 0;
    virtual void SwitchOff() = 0;
};

class MHardwareComponent : public MNonCopyable, public MOptional, public MSuspendable, public MSwitchOffable {};
class MHardwareManager : public MNonCopyable, public MSuspendable {};

// ---- components -------------------------------------------------------------

class MBacklight : public MHardwareComponent {
public:
    virtual int32_t Reserved1(int32_t aA, int32_t aB) = 0;
    // The cached level; read from the hardware (ReadLevel) while unknown.
    virtual int32_t Level();
    // Caches min(level, maximum) and writes the level as asked, unless the
    // cached level equals it already and no re-apply was requested.
    virtual void SetLevel(int32_t aLevel);
    virtual int32_t ReadLevel() = 0;
    virtual void WriteLevel(int32_t aLevel) = 0;
    // Sends the current level to the hardware again (maximum back to 100).
    void Reapply();

    int32_t iLevel = -1;
    int32_t iMaxLevel = 100;
    int32_t iReapply = 0;
};

class MRadioTransmitter : public MHardwareComponent {
public:
    virtual void Reserved1(int32_t aA) = 0;
    virtual void Reserved2(int32_t aA) = 0;
    virtual void SetFrequency(int32_t aFrequency) = 0;  // units of 100 kHz
    int32_t iFrequency = 0;  // the frequency last set (written by the caller)
};

class MTouchscreenMgr : public MHardwareComponent {
public:
    virtual void Reserved1() = 0;
    virtual int32_t Reserved2(int32_t aA, int32_t aB, int32_t aC) = 0;
    virtual int32_t Reserved3() = 0;
};

class MCPUPowerManagement : public MHardwareComponent {
public:
    virtual int32_t Reserved1(int32_t aA, int32_t aB) = 0;
    virtual int32_t Reserved2(int32_t aA, int32_t aB) = 0;
};

class MScreen : public MHardwareComponent {
public:
    static constexpr int32_t KShutdown = 2;  // asked before the screen manager is deleted
    virtual int32_t Operation(int32_t aNumber) = 0;  // 1..20
};

class MGPSReceiver : public MHardwareComponent {
public:
    virtual Tptr ChipName() = 0;
    // 2 selects the satellite-assistance file 54, any other kind file 55.
    virtual int32_t ChipKind() = 0;
    virtual int32_t Reserved3() = 0;
    virtual int32_t SupportsAssistData() = 0;
    virtual void SendCommand(int32_t aValue) = 0;
};

class MGPRSMgr : public MHardwareComponent {
public:
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual int32_t ModemKind() = 0;
};

class MBluetoothMgr : public MHardwareComponent {
public:
    virtual Tptr DeviceName() = 0;
    virtual int32_t Reserved2() = 0;
    virtual void Reserved3() = 0;
};

class MLightSensorMgr : public MHardwareComponent {
public:
    virtual int32_t Level() = 0;  // brightness of the surroundings, 0..100
};

class MWatchdogMgr : public MHardwareComponent {
public:
    virtual int32_t Reserved1(int32_t aA) = 0;
    virtual int32_t Reserved2(int32_t aA) = 0;
};

class MKeyboardMgr : public MHardwareComponent {
public:
    virtual int32_t HasKeyboard() = 0;
};

// One motion sensor. A sensor may own a worker, which it stops before
// deleting it.
class MSensorWorker {
public:
    virtual ~MSensorWorker() = default;
    virtual void Stop() = 0;
};

class CSensor : public MHardwareComponent {
public:
    ~CSensor() override;
    // The ten reading operations (1..10); operation 3 writes its reading
    // into aOut.
    virtual int32_t Operation(int32_t aNumber, int32_t aArg1 = 0, int32_t aArg2 = 0, int32_t* aOut = nullptr) = 0;
    MSensorWorker* iWorker = nullptr;  // owned
};

class MSensorsMgr : public MNonCopyable, public MOptional {
public:
    virtual CSensor& Sensor(int32_t aIndex) = 0;  // 0..3
    virtual void Reserved8() = 0;
    virtual void Reserved9() = 0;
};

// ---- managers ---------------------------------------------------------------

class MUARTMgr : public MHardwareManager {
public:
    virtual Tptr PortName() = 0;
    virtual int32_t Query(int32_t aNumber) = 0;  // 2..6
    virtual void Reserved7() = 0;
};

class MAudioMgr : public MHardwareManager {
public:
    virtual int32_t SupportsSpeech() = 0;  // text to speech
    virtual int32_t SupportsHandsfree() = 0;
    virtual int32_t HasMicrophone() = 0;
    virtual int32_t CanRecord() = 0;
    // Which recording instruction is shown: text 2266 for 0, 2265 otherwise.
    virtual int32_t RecordingHintVariant() = 0;
};

class MDiskMgr : public MHardwareManager {
public:
    static constexpr int32_t KHardDisk = 2;
    static constexpr int32_t KCardOperation = 4;
    static constexpr int32_t KInternalFlash = 5;
    virtual int32_t StorageQuery(int32_t aNumber) = 0;  // 1..5
    // Copies the 16-byte card identification register: aBuffer holds 16
    // bytes; *aLength receives the bytes written.
    virtual int32_t GetCardId(int32_t aIgnored, uint8_t* aBuffer, int32_t* aLength) = 0;
    virtual void Reserved7() = 0;
    virtual int32_t Query8() = 0;
    virtual void Reserved9() = 0;
    virtual void Reserved10() = 0;
    // Called before the manager is deleted; runs operation 7.
    virtual void PrepareRelease() { Reserved7(); }
};

class MSysInfo : public MHardwareManager {
public:
    virtual int32_t IntegerInfo(int32_t aNumber) { return 0; }  // 1..4
    virtual Tptr TextInfo(int32_t aNumber) { return Tptr(); }   // 5..21
    void Suspend() override {}
    void Resume() override {}
};

class MPowerMgr : public MHardwareManager {
public:
    virtual void Start() = 0;
    virtual int32_t IsCharging() = 0;
    virtual int32_t BatteryLevel() = 0;  // percent
    virtual int32_t IsBatteryBelow21() = 0;
    virtual int32_t IsBatteryBelow31() = 0;
    virtual int32_t IsSupplyLow() = 0;
    virtual int32_t IsBatteryBelow26() = 0;
    virtual int32_t IsOnExternalPower() = 0;
    virtual int32_t HasBattery() = 0;
    virtual void SetPowerPreference(int32_t aValue) = 0;
    void Suspend() override {}
    void Resume() override {}
};

// The dock announces its type as the event {1, "dock_type"}.
class MDock : public MHardwareManager, public CSubject {
public:
    enum { ETypeUnknown = -1, ENotDocked = 0, ECarDock = 1, EStationDock = 2, ETrafficDock = 3 };

    // 1 for the models sold with a dock (2, 3, 5, 7, 9, 12, 13, 20, 29, 42).
    virtual int32_t HasDock();
    virtual int32_t IsDockActive() = 0;
    virtual Tptr TypeName() = 0;
    virtual void Reserved4() {}
    virtual void Redetect() = 0;

    // Stores a changed type, prints it and notifies the observers.
    void SetType(int32_t aType);
    int32_t Type() const { return iType; }

    void Suspend() override;  // type -1, unless it is -1 already
    void Resume() override { Redetect(); }

    static TSubjectEvent Event() { return MakeSubjectEvent(1, "dock_type"); }

protected:
    int32_t iType = ETypeUnknown;
};

// The USB manager announces its state as the event {1, "State"}.
class MUSBMgr : public MHardwareManager, public CSubject {
public:
    enum { EConnectedToComputer = 3 };

    virtual void Start();  // state = ReadState, then notify
    virtual int32_t ReadState() = 0;
    int32_t State() const { return iState; }

    void Suspend() override;  // state 1, unless it is 1 already
    void Resume() override;   // re-read; notify only on a change

    static TSubjectEvent Event() { return MakeSubjectEvent(1, "State"); }

protected:
    int32_t iState = 0;
};
