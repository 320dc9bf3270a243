/*
 * Answers a music host's questions from plain tables and records its messages instead of showing
 * them. The constructor fills the texts that Text later looks up; settings words and features
 * without an entry read as 0.
 */
#include "tools/musiclib/FolderMusicHost.h"

#include <algorithm>
#include <fstream>

#include "device/language/StringNames.h"

TFolderMusicHost::TFolderMusicHost(const char* aTextFile) {
    if (!aTextFile) return;
    std::ifstream in(aTextFile);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const int32_t number = StringNumberOfName(line.substr(0, tab).c_str());
        // Only the first tab splits the line, so later tabs stay in the text. A name that comes
        // twice keeps its last text.
        if (number >= 0) iTexts[number] = line.substr(tab + 1);
    }
}

int32_t TFolderMusicHost::SettingsWord(int32_t aWord) {
    const auto found = iWords.find(aWord);
    return found == iWords.end() ? 0 : found->second;
}

int32_t TFolderMusicHost::IsFeatureEnabled(int32_t aFeature) {
    return std::find(iFeatures.begin(), iFeatures.end(), aFeature) != iFeatures.end() ? 1 : 0;
}

const char* TFolderMusicHost::Text(int32_t aStringNumber) {
    const auto found = iTexts.find(aStringNumber);
    // The pointer leads into the stored string and lasts only as long as that entry is unchanged.
    if (found != iTexts.end()) return found->second.c_str();
    // Without a text file the name stands for the text.
    const char* name = StringName(aStringNumber);
    return name ? name : "";
}

void TFolderMusicHost::ShowFlashMessage(const Tdes& aText, int32_t aDisplayCode, int32_t, int32_t) {
    Tbuf<512> text(aText);
    iMessages.push_back(std::string(text.PtrZ()) + " [" + std::to_string(aDisplayCode) + "]");
}
