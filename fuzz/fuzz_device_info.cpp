// The device-information file as the settings read it back: the language
// the unit had, from its "UserLanguage=" line, when the settings file is
// found damaged. The input damages a file of the form the settings write
// (or is the file itself); the answer is a language or none, never a read
// past the bytes.
// fuzz-runs: 2000
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/GameSettings.h"
#include "fuzz/FuzzFiles.h"

namespace {

const char* const KNames[CGameSettings::KLanguageCount] = {
    "English (UK)", "German", "English (US)", "French", "Spanish", "Italian", "Dutch", "Flemish", "Danish",
    "Swedish", "Finnish", "Portuguese", "Norwegian", "Polish", "Czech", "Turkish", "Hungarian", "Estonian",
    "Latvian", "Lithuanian", "Catalan", "Slovak", "Portuguese (Brazil)", "English (South Africa)", "Malay",
    "Spanish (Latin America)", "Русский", "Ελληνικά", "中文", nullptr};

const std::vector<uint8_t>& Base() {
    static const std::vector<uint8_t> base = [] {
        const std::string text =
            "[PelmarVanta]\r\nDeviceName=Pelmar PELMAR\r\nApplicationVersionVersionNumber=9510\r\n"
            "UserLanguage=Ελληνικά\r\nUserName=\r\nLastConnectionTime=Never\r\n";
        std::vector<uint8_t> bytes(text.begin(), text.end());
        fuzz::ExpectBase(CGameSettings::LanguageOfDeviceInfo(bytes.data(), int32_t(bytes.size()), KNames) == 27,
                         "device-information language");
        return bytes;
    }();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const bool raw = aSize > 0 && (aData[0] & 1);
    const std::vector<uint8_t> bytes =
        raw ? std::vector<uint8_t>(aData + 1, aData + aSize) : fuzz::Damaged(Base(), aData, aSize);
    const int32_t language = CGameSettings::LanguageOfDeviceInfo(bytes.data(), int32_t(bytes.size()), KNames);
    if (language < -1 || language >= CGameSettings::KLanguageCount || (language >= 0 && !KNames[language]))
        __builtin_trap();
    return 0;
}
