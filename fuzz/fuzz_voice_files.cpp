// A voices folder's own texts, which come with voices from outside: a
// voice's info file (".vif") and the voice-group files (".grp"), read by
// the voice manager (the voice's name, gender, language and flag), the
// voice list that sorts by them and the chooser's voice-group log. The
// input's first byte splits the rest between the info file and a group;
// the packs themselves are the resource pack target's.
// fuzz-runs: 300
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/voices/VoiceList.h"
#include "app/voices/VoiceManager.h"
#include "device/HostValues.h"
#include "foundation/active/Errors.h"
#include "fuzz/FuzzFiles.h"
#include "screens/voices/VoiceChooser.h"
#include "tools/packwriter/PackWriter.h"

namespace {

class TFuzzHost : public MVoiceManagerHost {
public:
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void SettingsText(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    CResourceHandler* LoadedVoicePack() override { return iPack; }
    void SetLoadedVoicePack(CResourceHandler* aPack) override { iPack = aPack; }
    std::map<int32_t, int32_t> iWords{{674, 143}};
    CResourceHandler* iPack = nullptr;
};

class TNames : public MVoiceLanguageNames {
public:
    const char* LanguageName(int32_t aId) override { return aId == 2041 ? "English (UK)" : "Other"; }
};

// The folder the host points at, with two packs the inputs describe.
const std::string& Folder() {
    static const std::string folder = [] {
        const std::string base = fuzz::ScratchPath("data");
        std::filesystem::create_directories(base + "/voices");
        for (const char* name : {"data61.chk", "data05.chk"}) {
            packwriter::TPackBuilder pack;
            pack.AddGroup();
            pack.AddRaw("sample", 6);
            pack.WriteFile(base + "/voices/" + name);
        }
        return base + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static TFolderHostValues host(Folder().c_str());
    SetHostValues(&host);
    const size_t split = aSize > 0 ? 1 + aData[0] * (aSize - 1) / 255 : 0;
    const uint8_t* info = aSize > 0 ? aData + 1 : aData;
    const size_t infoSize = split > 0 ? split - 1 : 0;
    fuzz::WriteFile(Folder() + "voices/data61.vif", info, infoSize);
    fuzz::WriteFile(Folder() + "voices/mine.grp", aData + split, aSize - split);
    // The answers of the file-exists cache stay true from one input to the
    // next: the two files written above exist from the first input on, and
    // what the voice code writes or removes reports itself to the cache.
    // Dropping them at every input had every voice number's files looked
    // for again in every folder, two thirds of an input's time.

    TFuzzHost voiceHost;
    {
        CVoiceManager voices(voiceHost);
        (void)voices.IsVoiceAvailable(143);  // voice 61, with the info file
        const TVoiceInfo& record = voices.GetVoiceInfo(143);
        if (record.iName) (void)std::string(record.iName);
        (void)voices.FindVoiceForLanguage(record.iLanguage);
        (void)voices.SelectVoiceByName(Tptr("x"));
        TNames names;
        std::vector<TVoiceListEntry> list(KVoiceListCapacity);  // this input's own, as for the names
        TVoiceListEntry* const entries = list.data();
        int32_t first = 0;
        (void)BuildVoiceList(voices, TVoiceListFilter(), 2041, names, entries, KVoiceListCapacity, first);
        CVoiceGadgetServices log;
        (void)log.WriteGroupLog(voices, 5);
        voices.SelectVoice(-1, 0);
    }
    SetHostValues(nullptr);
    return 0;
}
