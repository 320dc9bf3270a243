// voicelist: what the voice manager knows of a data folder's voices.
//
//   voicelist DATA [--find LANGUAGE]... [--info INDEX]... [--list UI-LANGUAGE] [--selected INDEX] [--asian]
//
// Prints one line per installed voice of the voices folder ("index",
// voice number, language, flag, gender, display name, whether its pack is
// scrambled, the info file's name when it has one), then, for each --find,
// FindVoiceForLanguage's answer, for each --info the record GetVoiceInfo
// gives for a table index (installed or not; an index outside the table
// gives the first entry's), and with --list the voice list a user of
// that user-interface language is offered, in its order (with --selected the
// selected voice, a table index, heads it). Languages are the string ids of
// their names (2041 English (UK), 2042 German, 2044 French, 2072 French
// (Canada) ...); names come from the data folder's English texts.
// Exit codes: 0 done, 1 bad arguments or no data folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/voices/VoiceList.h"
#include "app/voices/VoiceManager.h"
#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

namespace {

constexpr int32_t KLanguageGroup = 41;  // the main pack's English texts
constexpr int32_t KTypeInfoFile = 24;

class TToolHost : public MVoiceManagerHost {
public:
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void SettingsText(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return aFeature == 124 ? iAsian : 0; }
    CResourceHandler* LoadedVoicePack() override { return nullptr; }
    void SetLoadedVoicePack(CResourceHandler* aPack) override { delete aPack; }
    std::map<int32_t, int32_t> iWords;
    int32_t iAsian = 0;
};

class TLanguageNames : public MVoiceLanguageNames {
public:
    explicit TLanguageNames(TLanguageHandler* aTexts) : iTexts(aTexts) {}
    const char* LanguageName(int32_t aId) override {
        if (iTexts) {
            const char* text = iTexts->String(aId);
            if (text && *text) return text;
        }
        const char* name = StringName(aId);
        return name ? name : "";
    }

private:
    TLanguageHandler* iTexts;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: voicelist DATA [--find LANGUAGE]... [--info INDEX]... [--list UI-LANGUAGE] [--selected INDEX] "
                 "[--asian]\n");
    return 1;
}

bool ParseNumber(const char* aText, int32_t& aOut) {
    char* end = nullptr;
    const long value = std::strtol(aText, &end, 10);
    if (!aText[0] || *end || value < -1000000 || value > 1000000) return false;
    aOut = int32_t(value);
    return true;
}

// Texts of the voices and the language table are 8-bit (Latin-1) text.
std::string Utf8(const char* aText) {
    if (!aText) return std::string();
    std::vector<char> out(std::strlen(aText) * 2 + 1);
    Latin1ToUtf8Z(out.data(), aText);
    return out.data();
}

std::string Hex(int32_t aValue) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(aValue));
    return text;
}

}  // namespace

int main(int aArgc, char** aArgv) {
    if (aArgc < 2) return Usage();
    std::string folder = aArgv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::vector<int32_t> finds, infos;
    int32_t list = -1, selected = -1, asian = 0;
    for (int i = 2; i < aArgc; ++i) {
        const std::string option = aArgv[i];
        int32_t value = 0;
        if (option == "--asian") {
            asian = 1;
        } else if ((option == "--find" || option == "--info" || option == "--list" || option == "--selected") &&
                   i + 1 < aArgc && ParseNumber(aArgv[i + 1], value)) {
            ++i;
            if (option == "--find") finds.push_back(value);
            else if (option == "--info") infos.push_back(value);
            else if (option == "--list") list = value;
            else selected = value;
        } else {
            return Usage();
        }
    }
    TFolderHostValues host(folder.c_str());
    SetHostValues(&host);
    if (!DirectoryExists(Tbuf<512>(folder.c_str()))) {
        std::fprintf(stderr, "voicelist: %s is no folder\n", folder.c_str());
        return 1;
    }
    // The English texts of the data folder's main pack, when it has one.
    TLanguageHandler texts;
    TLanguageHandler* loaded = nullptr;
    CResourceHandler* pack = nullptr;
    const std::string packPath = folder + "data.chk";
    if (Trap([&] { pack = CResourceHandler::NewL(Tbuf<512>(packPath.c_str()), 0, Tptr(""), nullptr); }) == KErrNone &&
        pack && pack->LoadGroup(KLanguageGroup) == KErrNone) {
        int32_t size = 0;
        if (const uint8_t* image = pack->GetRawItem(KLanguageGroup, 0, size)) {
            texts.Load(pack, image, size);
            loaded = &texts;
        }
    }
    TLanguageNames names(loaded);

    TToolHost voiceHost;
    voiceHost.iAsian = asian;
    voiceHost.iWords[CVoiceManager::KWordSelectedVoice] = selected;
    CVoiceManager voices(voiceHost);
    std::printf("index number language flag gender name encrypted info\n");
    for (int32_t i = 0; i < GetVoiceTableSize(); ++i) {
        if (!voices.IsVoiceAvailable(i)) continue;
        const TVoiceInfo info = voices.GetVoiceInfo(i);
        Tbuf<512> path;
        CVoiceManager::PackPath(info.iNumber, path);
        CFileManager::ReplaceExtension(path, KTypeInfoFile);
        const bool hasInfo = CVoiceManager::IsVoiceWithInfoFile(info.iNumber) && FileExistsCached(path);
        std::printf("%d %d %d(%s) %s %d \"%s\" %d %s\n", int(i), int(info.iNumber), int(info.iLanguage),
                    Utf8(names.LanguageName(info.iLanguage)).c_str(), Hex(info.iFlag).c_str(), int(info.iGender),
                    Utf8(info.iName).c_str(), int(voices.IsVoiceEncrypted(i)),
                    hasInfo ? ("data" + std::to_string(info.iNumber) + ".vif").c_str() : "-");
    }
    for (int32_t language : finds) {
        std::printf("FindVoiceForLanguage(%d) = %d\n", int(language), int(voices.FindVoiceForLanguage(language)));
    }
    for (int32_t index : infos) {
        const TVoiceInfo info = voices.GetVoiceInfo(index);
        std::printf("GetVoiceInfo(%d) = %d %d %s %d \"%s\"\n", int(index), int(info.iNumber), int(info.iLanguage),
                    Hex(info.iFlag).c_str(), int(info.iGender), Utf8(info.iName).c_str());
    }
    if (list >= 0) {
        static TVoiceListEntry entries[KVoiceListCapacity];
        int32_t first = 0;
        const int32_t count = BuildVoiceList(voices, TVoiceListFilter(), list, names, entries, KVoiceListCapacity, first);
        std::printf("voice list for %d (%s):\n", int(list), Utf8(names.LanguageName(list)).c_str());
        for (int32_t i = 0; i < count; ++i) {
            std::printf("%d: %d \"%s\", %s%s\n", int(i), int(entries[i].iIndex), Utf8(entries[i].iName).c_str(),
                        Utf8(entries[i].iLanguage).c_str(),
                        voices.IsVoiceAvailable(entries[i].iIndex) ? "" : " (not installed)");
        }
    }
    delete pack;
    SetHostValues(nullptr);
    return 0;
}
