// Switching the unit's Bluetooth stack on and off. A control process runs
// with the argument "resume" (on) or "suspend" (off); once it reports
// completion the environment is told. Going off also stops the three
// Bluetooth service programs (file transfer, synchronisation, access-point
// daemon); nothing here starts them.
//
// The control process is the platform's: a program named in the debug
// settings ([Bluetooth] ControlProgram=, run with the argument), else the
// system's Bluetooth adapter switched through its bus service when the
// system has one, else nothing (the desktop: done at once). When a run has
// completed the state marker says whether Bluetooth is on.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/net/Process.h"

namespace platform {
class CBluezClient;
}

namespace bluetooth_interface {

class MPhoneStackHost;

// 1 when the state marker can be read and starts with "1", else 0.
int32_t ReadBluetoothEnabledMarker();
// Where the marker lies: by default "var/run/bluetooth_enabled" below the
// unit's data folder; a path of one's own (tests), or null for the default.
void SetBluetoothMarkerPath(const char* aPath);
const char* BluetoothMarkerPath();
// Writes "1" or "0" into the marker (creating its folder); 0 or an error.
int32_t WriteBluetoothEnabledMarker(int32_t aOn);

// The Bluetooth control process.
class CCustomBluetoothProcess : public CManagedProcess {
public:
    static constexpr int32_t KAbandoned = 1;

    CCustomBluetoothProcess();
    ~CCustomBluetoothProcess() override;

    // "resume" or "suspend", before each run.
    void SetArgument(const char* aWord);
    // KAbandoned when a start is given up (the run is then ended).
    void SetValue(int32_t aValue);

    void Launch() override;
    void Terminate() override;  // ends the run
    void Kill() { Terminate(); }
    // 1 when the run has finished its work. A finished run leaves the
    // running mark clear, so that the next switch runs the control again.
    virtual int32_t HasCompleted();
    // The result of the last finished run (0 success).
    int32_t LastResult() const { return iLastResult; }

    // The control program in use: the debug settings' unless one is given
    // here (tests); an empty text for none.
    static void SetControlProgram(const char* aPath);

private:
    void Finish(int32_t aResult);

    char iArgument[16] = {};
    int32_t iValue = 0;
    int32_t iPid = 0;        // the running control program, 0 when none
    platform::CBluezClient* iPower = nullptr;  // the bus service's switch, when used
    int32_t iPending = 0;    // a run launched and not yet finished
    int32_t iLastResult = 0;
};

// A service program, stopped when Bluetooth goes off.
class CService : public CBase {
public:
    explicit CService(const char* aProgram);
    ~CService() override;
    virtual void Start();
    virtual void Stop();
    virtual void Suspend() { Stop(); }
    virtual void Resume() { Start(); }
    virtual void Hook() {}
    virtual int32_t Query() { return 0; }
    CProcess* Process() const { return iProcess; }

protected:
    CService() = default;
    CProcess* iProcess = nullptr;  // owned; null when allocation failed
};

class CObexService : public CService {
public:
    CObexService() : CService("/mnt/sdcard/bin/obexftpd") {}
};
class CSyncMlService : public CService {
public:
    CSyncMlService() : CService("/mnt/sdcard/bin/syncml") {}
};
class CApndService : public CService {
public:
    CApndService() : CService("/bin/apnd") {}
};

class CBluetoothEnableDisable : public COSALActive {
public:
    enum : int32_t { KStopped = 0, KStarting = 1, KStarted = 2, KStopping = 3 };
    static constexpr int32_t KCheckMs = 100;
    static constexpr int32_t KSyncSleepMs = 10;
    // A control process that does not complete within this is ended: a
    // start then counts as failed, a stop as done (milliseconds of the
    // real clock, whatever clock the system runs on).
    static constexpr int32_t KMaxRunMs = 10000;

    explicit CBluetoothEnableDisable(MPhoneStackHost* aEnvironment);
    ~CBluetoothEnableDisable() override;

    void StartService(int32_t aQuiet, int32_t aRemember, int32_t aAsynchronous);
    void StopService(int32_t aQuiet, int32_t aRemember, int32_t aAsynchronous);

    int32_t State() const { return iState; }
    // How long a control process may run (KMaxRunMs unless set).
    void SetRunLimitMs(int32_t aMs) { iRunLimitMs = aMs; }
    CCustomBluetoothProcess* ControlProcess() const { return iControl; }
    CService* ObexService() const { return iObex; }
    CService* SyncMlService() const { return iSyncMl; }
    CService* ApndService() const { return iApnd; }

    // COSALActive
    Tptr Name() const override;
    void DoCancel() override;
    void RunL() override;

    int32_t iState = KStopped;  // screens read it directly

private:
    void BeginStop(int32_t aAsynchronous);
    void Schedule();
    void Unschedule();
    void CompletionCheck();
    void WaitSynchronously();
    bool RunTooLong() const;
    void GiveUp();

    MPhoneStackHost* iEnvironment;
    CCustomBluetoothProcess* iControl = nullptr;
    CService* iObex = nullptr;
    CService* iSyncMl = nullptr;
    CService* iApnd = nullptr;
    int32_t iQuiet = 0;
    int32_t iRemember = 0;
    int64_t iRunStart = 0;
    int32_t iRunLimitMs = KMaxRunMs;
};

} // namespace bluetooth_interface
