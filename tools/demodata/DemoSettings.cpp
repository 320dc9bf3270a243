// demosettings: writes the settings of the demo data folder by starting the
// navigator on it, as a host would, and saving its settings with the device
// marked as set up. The start opens the map the folder names as the one open
// last (the demo map), so the settings written are those a first start on
// that map gives, for the default device model, with the units of the map's
// country (the set-up that would have asked for them is skipped). Further
// arguments set settings words before the save (runs that need a preference
// on), or pair a phone and make it the current one (a hands-free service on
// the channel: the phone tests' stand-in).
// A headset can be paired the same way (its headset service on the channel).
//   demosettings <demo data folder> [--phone ADDRESS CHANNEL] [--phone-name NAME] [--headset ADDRESS CHANNEL] [--hifi ADDRESS CHANNEL] [--home-phone NUMBER] [WORD=VALUE ...]
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/CityTable.h"
#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"

namespace {

constexpr int32_t KWordSetUp = 4;
constexpr int32_t KSetUpCompleted = 2;
constexpr int32_t KWordMetric = 812;
std::string gFolder;

void Answer(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gFolder.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

// The countries whose road signs give miles (and yards or feet); every
// other country's in kilometres and metres.
constexpr const char* KMilesCountries[] = {"GBR", "USA", "IMN", "JEY", "GGY", "LBR"};

// The map's country: the country section of the city table with the most
// cities (a map of one country has one). Empty when the map has none.
std::string MapCountry(CData& aMap) {
    CCityTable& table = aMap.CityTable();
    const TCountrySection* most = nullptr;
    for (int32_t s = 0; s < table.SectionCount(); ++s) {
        const TCountrySection* section = table.Section(s);
        if (section && (!most || section->iCityCount > most->iCityCount)) most = section;
    }
    return most ? std::string(most->iCode, strnlen(most->iCode, 3)) : std::string();
}

bool UsesMiles(const std::string& aCountry) {
    for (const char* code : KMilesCountries)
        if (aCountry == code) return true;
    return false;
}

}  // namespace

int main(int aArgc, char** aArgv) {
    std::vector<std::pair<int32_t, int32_t>> words;
    std::string phoneAddress, headsetAddress, hifiAddress;
    int32_t phoneChannel = -1, headsetChannel = -1, hifiChannel = -1;
    // Further services of the phone (service class, channel).
    std::vector<std::pair<int32_t, int32_t>> phoneServices;
    // The phone's maker and model as a connection would have learnt them.
    std::string phoneMaker, phoneModel;
    // The home number the phone menu calls and writes to.
    std::string homePhone;
    // Dial-up settings kept with the phone, as the set-up wizard keeps them
    // (the access point in its context command), marked valid.
    std::string phoneApn, phoneDial;
    // The phone's Bluetooth name ("Stand-in phone" unless given).
    std::string phoneName = "Stand-in phone";
    for (int32_t i = 2; i < aArgc; ++i) {
        if (std::strcmp(aArgv[i], "--hifi") == 0 && i + 2 < aArgc) {
            hifiAddress = aArgv[i + 1];
            hifiChannel = int32_t(std::strtol(aArgv[i + 2], nullptr, 10));
            i += 2;
            continue;
        }
        if (std::strcmp(aArgv[i], "--phone-model") == 0 && i + 2 < aArgc) {
            phoneMaker = aArgv[i + 1];
            phoneModel = aArgv[i + 2];
            i += 2;
            continue;
        }
        if (std::strcmp(aArgv[i], "--phone-name") == 0 && i + 1 < aArgc) {
            phoneName = aArgv[++i];
            continue;
        }
        if (std::strcmp(aArgv[i], "--phone-service") == 0 && i + 2 < aArgc) {
            phoneServices.emplace_back(int32_t(std::strtol(aArgv[i + 1], nullptr, 0)),
                                       int32_t(std::strtol(aArgv[i + 2], nullptr, 10)));
            i += 2;
            continue;
        }
        if (std::strcmp(aArgv[i], "--phone-dun") == 0 && i + 2 < aArgc) {
            phoneApn = aArgv[i + 1];
            phoneDial = aArgv[i + 2];
            i += 2;
            continue;
        }
        if (std::strcmp(aArgv[i], "--home-phone") == 0 && i + 1 < aArgc) {
            homePhone = aArgv[++i];
            continue;
        }
        const bool phone = std::strcmp(aArgv[i], "--phone") == 0, headset = std::strcmp(aArgv[i], "--headset") == 0;
        if ((phone || headset) && i + 2 < aArgc) {
            (phone ? phoneAddress : headsetAddress) = aArgv[i + 1];
            (phone ? phoneChannel : headsetChannel) = int32_t(std::strtol(aArgv[i + 2], nullptr, 10));
            i += 2;
            continue;
        }
        char* end = nullptr;
        const long word = std::strtol(aArgv[i], &end, 10);
        char* valueEnd = nullptr;
        const long value = end && *end == '=' ? std::strtol(end + 1, &valueEnd, 10) : 0;
        if (!end || *end != '=' || end == aArgv[i] || !valueEnd || *valueEnd || valueEnd == end + 1 || word < 0 ||
            word >= CGameSettings::KWordCount || value < INT32_MIN || value > INT32_MAX) {
            std::fprintf(stderr, "demosettings: bad setting \"%s\" (WORD=VALUE)\n", aArgv[i]);
            return 2;
        }
        words.emplace_back(int32_t(word), int32_t(value));
    }
    if (aArgc < 2) {
        std::fprintf(stderr, "usage: demosettings <demo data folder> [WORD=VALUE ...]\n");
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
            const std::string country = MapCountry(*environment->GetMapData());
            if (!country.empty()) settings->SetMetricUnits(UsesMiles(country) ? 0 : 1);
            for (const auto& [word, value] : words) {
                if (word == KWordMetric) settings->SetMetricUnits(value);
                else (*settings)[word] = value;
            }
            if (!homePhone.empty()) settings->iHomePhone.CopyZ(homePhone.c_str());
            // A device record with one service on the channel.
            const auto pair = [](bluetooth_interface::CDeviceInfo& aRecord, const std::string& aAddress,
                                 const char* aName, int32_t aService, int32_t aChannel) {
                aRecord.Clear();
                std::snprintf(aRecord.iDevice.iAddress, sizeof(aRecord.iDevice.iAddress), "%s", aAddress.c_str());
                std::snprintf(aRecord.iDevice.iName, sizeof(aRecord.iDevice.iName), "%s", aName);
                std::snprintf(aRecord.iAlias, sizeof(aRecord.iAlias), "%s", "Navigator");
                bluetooth_interface::TPhoneProfileInfo profile;
                profile.Reset();
                profile.iServiceClass = aService;
                profile.iChannel = aChannel;
                aRecord.AddProfile(profile);
            };
            if (!phoneAddress.empty()) {
                pair(settings->iPhoneDevice, phoneAddress, phoneName.c_str(), bluetooth_interface::KServiceHandsFreeGateway,
                     phoneChannel);
                std::snprintf(settings->iPhoneDevice.MakerModel().iMaker, 64, "%s", phoneMaker.c_str());
                std::snprintf(settings->iPhoneDevice.MakerModel().iModel, 64, "%s", phoneModel.c_str());
                for (const auto& [service, channel] : phoneServices) {
                    bluetooth_interface::TPhoneProfileInfo profile;
                    profile.Reset();
                    profile.iServiceClass = service;
                    profile.iChannel = channel;
                    settings->iPhoneDevice.AddProfile(profile);
                }
                if (!phoneDial.empty()) {
                    bluetooth_interface::TDUNSettings& dun = settings->iPhoneDevice.DunSettings();
                    std::snprintf(dun.iApn, sizeof(dun.iApn), "%s", phoneApn.c_str());
                    std::snprintf(dun.iInitString, sizeof(dun.iInitString), "AT+CGDCONT=1,\"IP\",\"%s\"", phoneApn.c_str());
                    std::snprintf(dun.iDialString, sizeof(dun.iDialString), "%s", phoneDial.c_str());
                    dun.iValid = 1;
                }
                (void)settings->iPairedPhones.Add(settings->iPhoneDevice);
            }
            // The headset's record of the global settings.
            if (!headsetAddress.empty()) pair(settings->iDevices[2], headsetAddress, "Stand-in headset", 0x1108, headsetChannel);
            // The hi-fi unit's record: a car head unit on its serial port.
            if (!hifiAddress.empty()) pair(settings->iDevices[3], hifiAddress, "Stand-in head unit", 0x1101, hifiChannel);
            environment->SettingsService()->SaveSettings(0);
            status = 0;
        }
    } catch (int32_t aCode) {
        std::fprintf(stderr, "demosettings: the start failed with %d\n", int(aCode));
    }
    bridge->Release();
    return status;
}
