#include "phone/bluetooth/BluetoothEnableDisable.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "device/HostValues.h"
#include "foundation/files/OsPath.h"
#include "phone/PhoneStackHost.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "platform/Bluez.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"

namespace bluetooth_interface {

namespace {

constexpr const char* KMarkerBelowData = "var/run/bluetooth_enabled";
constexpr int32_t KEndGraceMs = 200;

std::string& MarkerOverride() {
    static std::string path;
    return path;
}

// Diagnostics go where the rest of the system's go.
void Diagnostic(const char* aText) { std::fputs(aText, stderr); }

// The control is a program of the real world: its time limit and the waits
// for it run on the real clock, also when the system runs on virtual time
// (where a wait of 10 ms would pass at once and give a running program up).
int64_t RealMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- the state marker

void SetBluetoothMarkerPath(const char* aPath) { MarkerOverride() = aPath ? aPath : ""; }

const char* BluetoothMarkerPath() {
    if (!MarkerOverride().empty()) return MarkerOverride().c_str();
    // The unit's fixed path lies below the emulated data folder here.
    static std::string path;
    const TOsPath base(HostValues().BasePath());
    path = base.Get();
    if (!path.empty() && path.back() != '/') path += '/';
    path += KMarkerBelowData;
    return path.c_str();
}

int32_t ReadBluetoothEnabledMarker() {
    char first = 0;
    const int32_t read = platform::ReadFileBytes(BluetoothMarkerPath(), &first, 1);
    return read == 1 && first == '1' ? 1 : 0;
}

int32_t WriteBluetoothEnabledMarker(int32_t aOn) {
    std::string path = BluetoothMarkerPath();
    const size_t slash = path.rfind('/');
    // The folders up to the marker, one by one.
    for (size_t at = path.find('/', 1); at != std::string::npos && at <= slash && slash != std::string::npos;
         at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        if (!platform::IsFolder(folder.c_str())) (void)platform::CreateFolder(folder.c_str());
    }
    const char value = aOn ? '1' : '0';
    const int32_t written = platform::WriteFileBytes(path.c_str(), &value, 1);
    return written < 0 ? written : 0;
}

// ---- the control process

namespace {
std::string& ControlProgramOverride() {
    static std::string program;
    return program;
}
bool& ControlProgramOverridden() {
    static bool set = false;
    return set;
}
} // namespace

void CCustomBluetoothProcess::SetControlProgram(const char* aPath) {
    ControlProgramOverridden() = aPath != nullptr;
    ControlProgramOverride() = aPath ? aPath : "";
}

CCustomBluetoothProcess::CCustomBluetoothProcess() = default;

CCustomBluetoothProcess::~CCustomBluetoothProcess() {
    if (iPid > 0) platform::EndProcess(iPid, KEndGraceMs);
    delete iPower;
}

void CCustomBluetoothProcess::SetArgument(const char* aWord) {
    std::snprintf(iArgument, sizeof(iArgument), "%s", aWord ? aWord : "");
}

void CCustomBluetoothProcess::SetValue(int32_t aValue) { iValue = aValue; }

void CCustomBluetoothProcess::Launch() {
    iValue = 0;
    iPending = 1;
    char program[512];
    if (ControlProgramOverridden()) std::snprintf(program, sizeof(program), "%s", ControlProgramOverride().c_str());
    else ConfiguredControlProgram(program, sizeof(program));
    if (program[0]) {
        const char* args[] = {iArgument, nullptr};
        iPid = platform::SpawnProcess(program, args);
        if (iPid <= 0) {
            iPid = 0;
            Finish(-1);
        }
        return;
    }
    // The system's Bluetooth service, when there is one: its adapter's power.
    char bus[256];
    ConfiguredBusAddress(bus, sizeof(bus));
    if (std::strcmp(bus, "none") != 0) {
        if (!iPower) iPower = platform::CBluezClient::Connect(bus);
        if (iPower && iPower->SetPowered(std::strcmp(iArgument, "resume") == 0) == 0) return;
        if (iPower) {
            Finish(-1);
            return;
        }
    }
    // Nothing to run (the desktop): done at once.
    Finish(0);
}

void CCustomBluetoothProcess::Finish(int32_t aResult) {
    iPending = 0;
    iLastResult = aResult;
    iStarted = 0;  // the next switch runs the control again
    const bool on = std::strcmp(iArgument, "resume") == 0 && aResult == 0;
    (void)WriteBluetoothEnabledMarker(on ? 1 : 0);
}

int32_t CCustomBluetoothProcess::HasCompleted() {
    if (!iPending) return 1;
    if (iPid > 0) {
        int32_t exitCode = 0;
        const int32_t state = platform::PollProcess(iPid, exitCode);
        if (state == 0) return 0;
        iPid = 0;
        Finish(state > 0 ? exitCode : -1);
        return 1;
    }
    if (iPower) {
        iPower->Pump();
        const int32_t result = iPower->PowerResult();
        if (result == platform::CBluezClient::KRunning) return 0;
        Finish(result == platform::CBluezClient::KDone ? 0 : -1);
        return 1;
    }
    Finish(0);
    return 1;
}

void CCustomBluetoothProcess::Terminate() {
    if (iPid > 0) {
        platform::EndProcess(iPid, KEndGraceMs);
        iPid = 0;
    }
    if (iPending) {
        iPending = 0;
        iLastResult = -1;
        // Whatever the ended run did, the stack is not known to be on.
        (void)WriteBluetoothEnabledMarker(0);
    }
}

// ---- the services

CService::CService(const char* aProgram) { iProcess = CProcessFactory::Instance().Create(aProgram, " "); }

CService::~CService() { delete iProcess; }

void CService::Start() {
    if (iProcess) iProcess->Start();
}

void CService::Stop() {
    if (!iProcess || !iProcess->iStarted) return;
    iProcess->Terminate();
    iProcess->iStarted = 0;
}

// ---- switching

CBluetoothEnableDisable::CBluetoothEnableDisable(MPhoneStackHost* aEnvironment) : iEnvironment(aEnvironment) {
    iControl = new CCustomBluetoothProcess;
    iObex = new CObexService;
    iSyncMl = new CSyncMlService;
    iApnd = new CApndService;
}

CBluetoothEnableDisable::~CBluetoothEnableDisable() {
    delete iControl;
    delete iObex;
    delete iSyncMl;
    delete iApnd;
    Unschedule();
}

Tptr CBluetoothEnableDisable::Name() const { return Tptr("CBluetoothEnableDisable"); }

void CBluetoothEnableDisable::Schedule() {
    if (!iScheduler) {
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Add(this);
    }
    After(KCheckMs);
}

// (Not COSALActive::Cancel: that runs DoCancel, which comes here.)
void CBluetoothEnableDisable::Unschedule() {
    iDueTime = KActiveIdle;
    if (iScheduler) iScheduler->Remove(this);
}

void CBluetoothEnableDisable::StartService(int32_t aQuiet, int32_t aRemember, int32_t aAsynchronous) {
    if (iState != KStopped) {
        char text[160];
        std::snprintf(text, sizeof(text), "%s: Trying to start bluetooth while it is not stopped (%d).\n",
                      "bluetooth_interface::CBluetoothEnableDisable::StartService", int(iState));
        Diagnostic(text);
        return;
    }
    iRemember = aRemember;
    iQuiet = aQuiet;
    iState = KStarting;
    iRunStart = RealMs();
    if (iControl) {
        iControl->SetArgument("resume");
        iControl->Start();
    }
    if (aAsynchronous) Schedule();
    else WaitSynchronously();
}

void CBluetoothEnableDisable::StopService(int32_t aQuiet, int32_t aRemember, int32_t aAsynchronous) {
    switch (iState) {
        case KStopped: return;
        case KStarting: {
            char text[160];
            std::snprintf(text, sizeof(text), "%s: Trying to stop bluetooth while it is not fully started.\n",
                          "bluetooth_interface::CBluetoothEnableDisable::StopService");
            Diagnostic(text);
            DoCancel();
            [[fallthrough]];
        }
        case KStarted:
            iRemember = aRemember;
            iQuiet = aQuiet;
            iState = KStopping;
            BeginStop(aAsynchronous);
            return;
        case KStopping:
            if (!aAsynchronous) WaitSynchronously();
            return;
        default: return;
    }
}

void CBluetoothEnableDisable::BeginStop(int32_t aAsynchronous) {
    iRunStart = RealMs();
    if (iControl) {
        iControl->SetArgument("suspend");
        iControl->Start();
    }
    if (iSyncMl) iSyncMl->Stop();
    if (iObex) iObex->Stop();
    if (iApnd) iApnd->Stop();
    if (aAsynchronous) Schedule();
    else WaitSynchronously();
}

void CBluetoothEnableDisable::CompletionCheck() {
    if (iControl && !iControl->HasCompleted()) return;
    const int32_t quiet = iQuiet, remember = iRemember;
    if (iState == KStarting) {
        // A control process that failed leaves Bluetooth off.
        if (iControl && iControl->LastResult() != 0) {
            iState = KStopped;
            return;
        }
        iState = KStarted;
        if (iEnvironment) iEnvironment->OnBluetoothStateChanged(1, quiet, remember);
    } else if (iState == KStopping) {
        iState = KStopped;
        if (iEnvironment) iEnvironment->OnBluetoothStateChanged(0, quiet, remember);
    }
}

bool CBluetoothEnableDisable::RunTooLong() const {
    const int64_t elapsed = RealMs() - iRunStart;
    return elapsed >= iRunLimitMs || elapsed < 0;
}

// The control process did not complete in time: it is ended; a start
// counts as failed, a stop as done (the services are stopped already).
void CBluetoothEnableDisable::GiveUp() {
    if (iControl) {
        iControl->SetValue(CCustomBluetoothProcess::KAbandoned);
        iControl->Kill();
        iControl->iStarted = 0;
    }
    if (iState == KStarting) {
        Diagnostic("bluetooth_interface::CBluetoothEnableDisable: the control process did not complete; "
                   "Bluetooth stays off.\n");
        iState = KStopped;
    } else if (iState == KStopping) {
        Diagnostic("bluetooth_interface::CBluetoothEnableDisable: the control process did not complete; "
                   "Bluetooth counts as off.\n");
        iState = KStopped;
        if (iEnvironment) iEnvironment->OnBluetoothStateChanged(0, iQuiet, iRemember);
    }
}

void CBluetoothEnableDisable::RunL() {
    CompletionCheck();
    if ((iState == KStarting || iState == KStopping) && RunTooLong()) GiveUp();
    if (iState == KStarting || iState == KStopping) After(KCheckMs);
    else Unschedule();
}

void CBluetoothEnableDisable::WaitSynchronously() {
    while (iControl && !iControl->HasCompleted()) {
        if (RunTooLong()) {
            GiveUp();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(KSyncSleepMs));
    }
    CompletionCheck();
}

void CBluetoothEnableDisable::DoCancel() {
    if (iControl && !iControl->HasCompleted()) {
        iControl->SetValue(CCustomBluetoothProcess::KAbandoned);
        if (iControl->iStarted) {
            iControl->Kill();
            iControl->iStarted = 0;
        }
    }
    Unschedule();
}

} // namespace bluetooth_interface
