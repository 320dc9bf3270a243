// demosettings: writes the settings of the demo data folder by starting the
// navigator on it, as a host would, and saving its settings with the device
// marked as set up. The start opens the map the folder names as the one open
// last (the demo map), so the settings written are those a first start on
// that map gives, for the default device model.
//   demosettings <demo data folder>
#include <cstdio>
#include <string>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"

namespace {

constexpr int32_t KWordSetUp = 4;
constexpr int32_t KSetUpCompleted = 2;
std::string gFolder;

void Answer(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gFolder.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

}  // namespace

int main(int aArgc, char** aArgv) {
    if (aArgc != 2) {
        std::fprintf(stderr, "usage: demosettings <demo data folder>\n");
        return 2;
    }
    gFolder = aArgv[1];
    NavigatorBridgeInterface* bridge = NewNavigatorBridge();
    TNavigatorInitRecord record = {};
    record.iWidth = 480;
    record.iHeight = 272;
    record.iCallback = &Answer;
    record.iPaths = gFolder.c_str();
    record.iDeviceModel = -1;
    int32_t status = 1;
    try {
        CGameEnvironment* environment = bridge->Init(&record) ? BridgeEnvironment() : nullptr;
        CGameSettings* settings = environment ? environment->GetSettings() : nullptr;
        if (!settings || !environment->HasMap()) {
            std::fprintf(stderr, "demosettings: the navigator did not start on %s with its map\n", gFolder.c_str());
        } else {
            (*settings)[KWordSetUp] = KSetUpCompleted;
            environment->SettingsService()->SaveSettings(0);
            status = 0;
        }
    } catch (int32_t aCode) {
        std::fprintf(stderr, "demosettings: the start failed with %d\n", int(aCode));
    }
    bridge->Release();
    return status;
}
