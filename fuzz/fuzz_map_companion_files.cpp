// The text files that come beside a map or from the distributor: a map's
// companion file ("<map>.pna": its name, build and ITDC lines), the
// distributor's companion file (colour schemes, map path, home, user name)
// and its settings INI file. Each is a valid file damaged by the input, or
// the input itself.
// fuzz-runs: 1000
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "DataCore/Database/MapLister.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

const std::string KPna = "ID=Monaco.pna\r\n2\r\n300\r\nbuild=1234\r\nother=1\r\nITDC=MC-1\r\n";
const std::string KCompanion =
    "junk\r\n[PelmarTarvish]\r\nCurrentColorScheme=D,3\r\nCurrentColorScheme=N,12x,night.col\r\n"
    "CurrentMap=.\\Europe\\West\r\nUserName=driver\r\nCurrentVoiceName=English\r\n"
    "CurrentHomeLocation=43.73,7.42,Monaco home\r\n\r\nAfter=the section\r\n";
const std::string KSettingsIni =
    "[Settings]\r\nCustomizedModel=9\r\nReadAloudRoadNumbers=0\r\nDisplayPOIinMovingMap=0\r\n"
    "DayMapColourScheme=\"Scheme 5\"\r\nNightMapColourScheme=\"mine.col\"\r\nVoice=English\r\n";

std::string Text(const Tdes& aText) {
    return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength()));
}

// The settings tests' host, with its folders in the scratch folder; an
// open map (the home of the companion file's second pass needs one).
test::TFakeSettingsHost& Host() {
    static test::TFakeSettingsHost host = [] {
        test::TFakeSettingsHost h(fuzz::ScratchFolder());
        h.iHasMap = 1;
        return h;
    }();
    return host;
}

std::string CompanionPath() {
    Tbuf<512> path;
    Host().FilePath(5, path);
    return Text(path);
}

struct TPna {
    std::string iName, iItdc;
    int32_t iLineThree = -1, iBuild = -1;
};

TPna ReadPna(const std::string& aText) {
    static const std::string path = fuzz::ScratchPath("Monaco.pna");
    fuzz::WriteFile(path, aText);
    Tbuf<128> name;
    Tbuf<64> itdc;
    TPna pna;
    ParseMapInfoText(name, Tbuf<512>(path.c_str()), &pna.iLineThree, &pna.iBuild, 0, &itdc);
    pna.iName = Text(name);
    pna.iItdc = Text(itdc);
    return pna;
}

// Both passes over the distributor's companion file (the second removes
// it): the first pass's result.
int32_t ReadCompanion(CGameSettings& aSettings, const std::string& aText) {
    fuzz::WriteFile(CompanionPath(), aText);
    const int32_t first = aSettings.ReadCompanionFile(1);
    fuzz::WriteFile(CompanionPath(), aText);
    aSettings.ReadCompanionFile(0);
    return first;
}

void ApplyIni(CGameSettings& aSettings, const std::string& aText) {
    static const std::string path = fuzz::ScratchPath("settings.ini");
    fuzz::WriteFile(path, aText);
    int32_t voiceChanged = 0;
    aSettings.ApplySettingsIni(Tptr(path.c_str()), voiceChanged);
}

void CheckBase() {
    const TPna pna = ReadPna(KPna);
    fuzz::ExpectBase(pna.iName == "Monaco" && pna.iLineThree == 300 && pna.iBuild == 1234 && pna.iItdc == "MC-1",
                     "map companion file");
    std::filesystem::create_directories(fuzz::ScratchPath("k7"));
    fuzz::WriteFile(fuzz::ScratchPath("k7/mine.col"), std::string("x"));
    auto settings = std::make_unique<CGameSettings>(Host());
    fuzz::WriteFile(CompanionPath(), KCompanion);
    const int32_t first = settings->ReadCompanionFile(1);
    fuzz::ExpectBase(first == 0 && (*settings)[44619] == 3, "distributor's companion file");
    fuzz::WriteFile(CompanionPath(), KCompanion);
    settings->ReadCompanionFile(0);
    ApplyIni(*settings, KSettingsIni);
    fuzz::ExpectBase((*settings)[395] == 5 && (*settings)[396] == 14, "settings INI file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = (CheckBase(), true);
    (void)based;
    const uint8_t choice = aSize > 0 ? aData[0] : 0;
    auto text = [&](const std::string& aBase) {
        if (choice & 1) return std::string(reinterpret_cast<const char*>(aData) + (aSize ? 1 : 0), aSize ? aSize - 1 : 0);
        return fuzz::Damaged(aBase, aData, aSize);
    };
    auto settings = std::make_unique<CGameSettings>(Host());
    switch ((choice >> 1) % 3) {
    case 0:
        ReadPna(text(KPna));
        break;
    case 1:
        ReadCompanion(*settings, text(KCompanion));
        break;
    default:
        ApplyIni(*settings, text(KSettingsIni));
        break;
    }
    return 0;
}
