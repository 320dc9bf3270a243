// A settings host and location callback for the settings tests.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/settings/GameSettings.h"
#include "app/settings/SettingsPersistence.h"
#include "foundation/stream/SerialStream.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace test {

// Answers what the settings code asks of its surroundings, so that the tests need neither a unit
// nor a loaded map. The host replies from public fields that a test may change between calls,
// builds its paths under one root folder and keeps flash messages in a list. The location helper
// handles the marker of the per-map data, then passes itself and a static callback to
// SerializeMap; its stored stream pointer brings the open stream into that callback.
class TFakeSettingsHost : public MSettingsHost {
public:
    explicit TFakeSettingsHost(const std::string& aRoot) : iRoot(aRoot) {
        for (int32_t i = 0; i < 15; ++i) iStrings[165 + i] = "Scheme " + std::to_string(i);
        // Language names start at 2041, so language 1 is 2042, "Deutsch".
        iStrings[2041] = "English";
        iStrings[2042] = "Deutsch";
    }
    int32_t ModelId() override { return iModel; }
    int32_t FeatureOn(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    int32_t DefaultBacklightLevel() override { return 80; }
    void DirectoryPath(int32_t aKind, Tdes& aOut) override {
        aOut.CopyZ((iRoot + "/k" + std::to_string(aKind) + "/").c_str());
    }
    void FilePath(int32_t aNumber, Tdes& aOut) override {
        // Numbers 4 and 5 have names of their own; another number is built into one, so 10 gives
        // f10.dat.
        const char* name = aNumber == 4 ? "pxvanta.bif" : aNumber == 5 ? "pxtarvish.bif" : nullptr;
        aOut.CopyZ((iRoot + "/" + (name ? std::string(name) : "f" + std::to_string(aNumber) + ".dat")).c_str());
    }
    void SettingsFolder(Tdes& aOut) override { aOut.CopyZ((iRoot + "/").c_str()); }
    const char* LanguageString(int32_t aId) override {
        auto it = iStrings.find(aId);
        // The pointer leads into iStrings and holds until that entry is changed or erased.
        return it == iStrings.end() ? nullptr : it->second.c_str();
    }
    int32_t VoiceCount() override { return int32_t(iVoices.size()); }
    int32_t VoiceNumber(int32_t aIndex) override {
        return aIndex >= 0 && aIndex < VoiceCount() ? iVoices[size_t(aIndex)] : -1;
    }
    int32_t SoundId(int32_t aEntry) override { return 1000 + aEntry; }
    int32_t HasMap() override { return iHasMap; }
    void ShowFlashMessage(const char* aName, const Tdes&, int32_t aMs, int32_t, int32_t) override {
        iFlashes.push_back(std::string(aName) + "/" + std::to_string(aMs));
    }
    int32_t ResolveLocation(int32_t aX, int32_t aY, const Tdes& aName, TLocation& aOut) override {
        // A negative x stands for a place that cannot be resolved; aOut is then left untouched.
        if (aX < 0) return 0;
        aOut.iKind = ELocationNode;
        aOut.iPoint = TPoint(aX, aY);
        aOut.iName.Copy(aName);
        return 1;
    }
    int32_t CategoryCount() override { return int32_t(iCategories.size()); }
    // The index is not checked, and the count comes from iCategories alone, so a test must fill
    // iShown to the same length.
    int32_t CategoryNumber(int32_t aIndex) override { return iCategories[size_t(aIndex)]; }
    int32_t CategoryShown(int32_t aIndex) override { return iShown[size_t(aIndex)]; }
    void SetCategoryShown(int32_t aIndex, int32_t aShown) override { iShown[size_t(aIndex)] = aShown; }

    std::string iRoot;
    int32_t iModel = 1;
    int32_t iHasMap = 0;
    std::set<int32_t> iFeatures;
    std::map<int32_t, std::string> iStrings;
    std::vector<int32_t> iVoices{5, 4, 7, 8, 9, 10, 22, 12, 100};
    std::vector<int32_t> iCategories;
    std::vector<int32_t> iShown;
    std::vector<std::string> iFlashes;
};

// Streams the per-map settings as the environment does, with each place in
// its own serial form; a place east of aLimit does not fit the loaded map.
class TFakeLocations : public MMapSettingsStream {
public:
    explicit TFakeLocations(int32_t aLimit = 1 << 30) : iLimit(aLimit) {}
    void SerializeMapSettings(CGameSettings& aSettings, CSerialStream& aStream) override {
        if (aStream.Error()) return;
        int32_t marker = 123;
        // Versions from 4040 on carry this number ahead of the settings; leaving it out would
        // shift what follows.
        if (aStream.Version() > 4039) aStream.Int(marker);
        // Must be set before SerializeMap, since Place works on this stream.
        iStream = &aStream;
        aSettings.SerializeMap(aStream, this, &Place);
    }
    static int32_t Place(void* aContext, TLocation& aLocation, int32_t aCheck) {
        auto& self = *static_cast<TFakeLocations*>(aContext);
        // Comes before the check, so that a refused place is still read in full and the next one
        // starts at the right byte.
        aLocation.Serialize(*self.iStream);
        ++self.iPlaces;
        if (self.iStream->IsWriting() || !aCheck) return 1;
        // With a limit of 100, x = 99 fits and x = 100 does not.
        return aLocation.iPoint.x < self.iLimit ? 1 : 0;
    }
    int32_t iLimit;
    int32_t iPlaces = 0;
    // Borrowed from the caller, and good only while that stream exists.
    CSerialStream* iStream = nullptr;
};

}  // namespace test
