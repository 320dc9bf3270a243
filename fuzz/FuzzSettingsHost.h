// A settings host for the targets that read settings files: folders in
// the scratch folder, three voices and three point-of-interest categories.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/GameSettings.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"

namespace fuzz {

// Apart from iShown and iHasMap the answers are fixed, so a target that reuses one host carries
// only those two from input to input.
class TSettingsHost : public MSettingsHost {
public:
    int32_t ModelId() override { return 29; }
    int32_t FeatureOn(int32_t aFeature) override { return aFeature >= 51 && aFeature <= 53; }
    int32_t DefaultBacklightLevel() override { return 80; }
    void DirectoryPath(int32_t aKind, Tdes& aOut) override {
        // Builds the name only and creates no folder: kind 3 gives "/k3/" below the scratch
        // folder.
        aOut.CopyZ((fuzz::ScratchFolder() + "/k" + std::to_string(aKind) + "/").c_str());
    }
    void FilePath(int32_t aNumber, Tdes& aOut) override {
        aOut.CopyZ((fuzz::ScratchFolder() + "/f" + std::to_string(aNumber) + ".dat").c_str());
    }
    void SettingsFolder(Tdes& aOut) override { aOut.CopyZ((fuzz::ScratchFolder() + "/").c_str()); }
    int32_t VoiceCount() override { return 3; }
    // Indexes 0 to 2 give voices 4, 5 and 6, and anything else gives -1.
    int32_t VoiceNumber(int32_t aIndex) override { return aIndex >= 0 && aIndex < 3 ? 4 + aIndex : -1; }
    int32_t ResolveLocation(int32_t aX, int32_t aY, const Tdes& aName, TLocation& aOut) override {
        // A negative aX is the one case that fails, and it leaves aOut as it was.
        if (aX < 0) return 0;
        aOut.iKind = ELocationNode;
        aOut.iPoint = TPoint(aX, aY);
        aOut.iName.Copy(aName);
        return 1;
    }
    int32_t CategoryCount() override { return 3; }
    // Gives 7311, 7314 and 7317 for the three categories.
    int32_t CategoryNumber(int32_t aIndex) override { return 7311 + 3 * aIndex; }
    // Index 4 lands on entry 1. The index must not be negative, because the remainder keeps its
    // sign.
    int32_t CategoryShown(int32_t aIndex) override { return iShown[aIndex % 3]; }
    void SetCategoryShown(int32_t aIndex, int32_t aShown) override { iShown[aIndex % 3] = aShown; }
    // The colour schemes' names ("Scheme 0" to "Scheme 14") and two languages.
    const char* LanguageString(int32_t aId) override {
        // Built once and kept until the process ends, so the pointers returned from it stay valid
        // between calls.
        static const std::vector<std::string> schemes = [] {
            std::vector<std::string> names;
            for (int32_t i = 0; i < 15; ++i) names.push_back("Scheme " + std::to_string(i));
            return names;
        }();
        // Id 165 is "Scheme 0" and 179 is "Scheme 14"; an id that is neither a scheme nor a
        // language gives null.
        if (aId >= 165 && aId < 180) return schemes[size_t(aId - 165)].c_str();
        return aId == 2041 ? "English" : aId == 2042 ? "Deutsch" : nullptr;
    }
    int32_t SoundId(int32_t aEntry) override { return 1000 + aEntry; }
    int32_t HasMap() override { return iHasMap; }
    void ShowFlashMessage(const char*, const Tdes&, int32_t, int32_t, int32_t) override {}
    int32_t iShown[3] = {1, 0, 1};
    int32_t iHasMap = 1;
};

} // namespace fuzz
