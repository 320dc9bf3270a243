// The trip-reporting set-up's values and its small file beside the user's
// data: one line, the four flags and the plate as one word ("-" none).
#include <cstdio>
#include <cstring>
#include <string>

#include "device/files/FileManager.h"
#include "foundation/files/OsPath.h"
#include "screens/mainmenu/TripReportingSetup.h"

namespace {

constexpr int32_t KFileKindData = 36;

}  // namespace

void TTripReportingSetup::Commit() {
    iPlate.Copy(iPendingPlate);
    iMiles = iPendingMiles;
    iContinuous = iPendingContinuous;
    iReady = 1;
    iEnabled = 1;
}

void TTripReportingSetup::SwitchOff(int32_t aDelete) {
    iEnabled = 0;
    if (!aDelete) return;
    *this = TTripReportingSetup();
}

void TTripReportingSetup::Path(Tdes& aOut) {
    CFileManager::GetDirectoryPath(KFileKindData, &aOut);
    aOut.Append(Tptr("tripsetup.dat"));
}

int32_t TTripReportingSetup::Load() {
    Tbuf<512> path;
    Path(path);
    const TOsPath os(path);
    if (os.IsEmpty()) return -1;
    return LoadFrom(os.Get());
}

int32_t TTripReportingSetup::Save() {
    Tbuf<512> path;
    Path(path);
    const TOsPath os(path);
    if (os.IsEmpty()) return -1;
    return SaveTo(os.Get());
}

int32_t TTripReportingSetup::LoadFrom(const char* aOsPath) {
    std::FILE* file = std::fopen(aOsPath, "rb");
    if (!file) return -1;
    // One short line: the four flags and the plate as one word.
    char line[128] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[n] = 0;
    *this = TTripReportingSetup();
    char plate[32] = {};
    int ready = 0, enabled = 0, miles = 0, continuous = 0, used = 0;
    const int fields = std::sscanf(line, "%d %d %d %d %15s%n", &ready, &enabled, &miles, &continuous, plate, &used);
    if (fields < 5 || (ready != 0 && ready != 1) || (enabled != 0 && enabled != 1) || (miles != 0 && miles != 1) ||
        (continuous != 0 && continuous != 1))
        return -2;
    iReady = ready;
    iEnabled = enabled;
    iMiles = miles;
    iContinuous = continuous;
    if (std::strcmp(plate, "-") != 0) iPlate.Copy(Tptr(plate));
    iPendingPlate.Copy(iPlate);
    iPendingMiles = iMiles;
    iPendingContinuous = iContinuous;
    return 0;
}

int32_t TTripReportingSetup::SaveTo(const char* aOsPath) {
    // Written beside the old file and put in its place when complete.
    const std::string target = aOsPath, temporary = target + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return -1;
    // The plate is written as one word: blanks would split it when read.
    Tbuf<16> plate;
    plate.Copy(iPlate);
    for (int32_t i = 0; i < plate.Length(); ++i)
        if (plate.CharAt(i) <= ' ') plate.SetCharAt(i, '_');
    const int ok = std::fprintf(file, "%d %d %d %d %s\n", iReady, iEnabled, iMiles, iContinuous,
                                plate.Length() ? plate.PtrZ() : "-") > 0;
    if (std::fclose(file) != 0 || !ok) {
        std::remove(temporary.c_str());
        return -1;
    }
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : -1;
}
