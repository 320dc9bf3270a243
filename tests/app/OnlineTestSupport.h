// What the tests that run a started navigator against the online stand-in
// (tools/servicestub) share: the deployment's files that point the unit at
// it, its arguments, the identity the stand-in checks signatures with, a
// standing GPS fix in Monaco, device features switched on through the debug
// settings, and frames run on virtual time until something holds.
#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/DebugSettings.h"
#include "services/identity/RuzevuManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/services/ServiceStub.h"

namespace onlinetest {

using apptest::TBridgeFixture;

constexpr const char* KServiceKey = "K3yOf8Ch";
constexpr const char* KTokenKey = "T0kenK3y";
constexpr const char* KPreLoginKey = "Pr3L0gin";

// The deployment's files for a unit that talks to the stand-in: the keys,
// the SIM identity the stand-in checks signatures with, and the two
// directory location files.
inline void WriteOnlineFiles(const std::string& aFolder, const services_test::TServiceStub& aStub) {
    test::WriteBytes(aFolder + "/servicekey.txt", std::string(KServiceKey) + "\n" + KTokenKey + "\n" + KPreLoginKey + "\n");
    test::WriteBytes(aFolder + "/servicediscovery.txt", aStub.HostAndPort() + "\n/proxy/directory.php\n");
    test::WriteBytes(aFolder + "/ambroskdiscovery.txt", aStub.HostAndPort() + "\n/services/directory.php\n");
}
inline void WriteOnlineFiles(const test::TTempFolder& aFolder, const services_test::TServiceStub& aStub) {
    WriteOnlineFiles(aFolder.Os(), aStub);
}

inline std::vector<std::string> StubArguments(const test::TTempFolder& aFolder) {
    return {"--service-key", KServiceKey, "--token-key", KTokenKey, "--prelogin-key", KPreLoginKey};
}

// The stand-in checks signatures with the identity the unit signs with.
inline void TellIdentity(services_test::TServiceStub& aStub, CPXRuzevuManager& aIdentity) {
    Tbuf<64> muid, imei, iccid, code;
    aIdentity.GetMuid(muid);
    aIdentity.GetImei(imei);
    aIdentity.GetIccid(iccid);
    aIdentity.GetOperator(code);
    aStub.Control("identity", "{\"MUID\": \"" + test::Bytes(muid) + "\", \"IMEI\": \"" + test::Bytes(imei) +
                                  "\", \"ICCID\": \"" + test::Bytes(iccid) + "\", \"OPERATOR\": \"" +
                                  test::Bytes(code) + "\"}");
}

// Frames on virtual time until aDone holds or 20 s of real time passed.
template <class F> bool RunFramesUntil(TBridgeFixture& aBridge, F&& aDone, int32_t aStepMs = 250) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!aDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        aBridge->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        aBridge.iClock->Advance(aStepMs);
    }
    return true;
}

inline std::string WithChecksum(const std::string& aBody) {
    uint8_t sum = 0;
    for (char c : aBody) sum ^= uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + aBody + tail;
}

// A fix that stands still at 43°44.304' N 7°25.476' E (Monaco-Ville), once
// a second for three hours: longer than any test's virtual time runs while
// it waits for the stand-in (a stream that ends is a receiver without a fix
// 3 s later).
inline std::string StandingFix() {
    std::string out;
    for (int32_t s = 0; s < 3 * 3600; ++s) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 10 + s / 3600, (s / 60) % 60, s % 60);
        out += WithChecksum(std::string("GPRMC,") + time + ",A,4344.3040,N,00725.4760,E,0.0,0.0,191226,,,A");
        out += WithChecksum(std::string("GPGGA,") + time + ",4344.3040,N,00725.4760,E,1,08,0.9,60.0,M,47.0,M,,");
    }
    return out;
}

// "DebugSettings.ini" in the working folder for the scope (the working
// folder is the data folder meanwhile).
class TFeatureOverride {
public:
    TFeatureOverride(const test::TTempFolder& aFolder, const std::string& aText)
        : iWas(std::filesystem::current_path()) {
        test::WriteDebugSettingsFile(aFolder.Os("DebugSettings.ini"), aText);
        std::filesystem::current_path(aFolder.Os());
        CDebugSettings::Unload();
    }
    ~TFeatureOverride() {
        std::filesystem::current_path(iWas);
        CDebugSettings::Unload();
    }

private:
    std::filesystem::path iWas;
};


}  // namespace onlinetest
