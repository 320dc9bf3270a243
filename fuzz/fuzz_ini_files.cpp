// INI files (the working folder's "DebugSettings.ini", the distributor's
// settings files) through the byte-wise reader: every section and pair in
// order, the searches by name, and the debug settings' own load and lookups.
// The input damages a valid file, or is the file itself.
// fuzz-runs: 3000
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/files/DebugSettings.h"
#include "foundation/files/IniFileReader.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"

namespace {

const char KBase[] =
    "Key0=before\r\n"
    "[Features]\r\nSimpleMainMenu=true\r\n-KFeatureMusic=no\r\n"
    "[Power]\r\nCharging=1\r\nChargingAlternates=\"a \"\"quoted\"\" [value]\"\r\n"
    "[UserInterface]\r\nTestScreens=\r\nEmpty=\"\"\r\n"
    "[\"odd name\"]\r\nLast=x_y-z\r\n";

// The pairs of every section: the number read.
int32_t ReadAll(const char* aPath) {
    CIniFileReader reader;
    if (reader.Open(aPath) != CIniFileReader::KOk) return -1;
    int32_t pairs = 0;
    char key[33], value[129], name[33];
    while (reader.NextKeyValue(key, sizeof key, value, sizeof value) == CIniFileReader::KOk) ++pairs;
    int32_t position = 0;
    for (int32_t sections = 0; sections < 64; ++sections) {
        const int32_t result = reader.NextSection(name, sizeof name, &position);
        if (result != CIniFileReader::KOk && result != CIniFileReader::KBufferTooSmall) break;
        while (reader.NextKeyValue(key, sizeof key, value, sizeof value) == CIniFileReader::KOk) ++pairs;
    }
    // Small buffers and the searches.
    for (const char* section : {"Power", "features", "missing", "\"odd name\""}) {
        if (reader.FindSection(section) != CIniFileReader::KOk) continue;
        reader.FindKey("Charging", value, 2);
        reader.FindKey("ChargingAlternates", value, sizeof value);
        reader.NextKeyValue(key, 2, value, 1);
    }
    reader.Close();
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // The debug settings are read from the working folder: the scratch
    // folder while they are read, the old one again after each input.
    static const std::string path = fuzz::ScratchPath("DebugSettings.ini");
    static const std::string base(KBase);
    static const bool based = [] {
        fuzz::WriteFile(path, base);
        fuzz::ExpectBase(ReadAll(path.c_str()) == 8, "INI file");
        const fuzz::TInScratchFolder inScratch;
        CDebugSettings::Load();
        int32_t on = 0;
        fuzz::ExpectBase(CDebugSettings::GetBool("features", "SimpleMainMenu", &on) == 1 && on == 1, "debug settings");
        CDebugSettings::Unload();
        return true;
    }();
    (void)based;
    if (aSize > 0 && (aData[0] & 1)) fuzz::WriteFile(path, aData + 1, aSize - 1);
    else fuzz::WriteFile(path, fuzz::Damaged(base, aData, aSize));
    // The debug settings load again when the file's time has grown: it
    // grows by a second at every input, so that every input is read anew
    // whether or not the clock's second turned since the one before.
    static time_t stamp = 1000000000;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ++stamp;
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::abort();
    ReadAll(path.c_str());
    const fuzz::TInScratchFolder inScratch;
    CDebugSettings::Load();
    Tbuf<16> text;
    int32_t on = 0;
    CDebugSettings::GetString("Power", "ChargingAlternates", text);
    CDebugSettings::GetBool("UserInterface", "TestScreens", &on);
    IsDebugSettingSet("Features", "SimpleMainMenu");
    CDebugSettings::Unload();
    return 0;
}
