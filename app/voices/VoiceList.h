// The voices a voice chooser offers, in the order the user sees them: the
// selected voice first, then the voices of the user-interface language, then
// those of its language group, those whose language only their pack knows,
// and the rest. Each part is sorted by itself (by display name, the group
// parts by language name first). The voice list screen shows this list and
// the voice tool prints it.
#pragma once
#include <cstdint>

class CVoiceManager;

constexpr int32_t KVoiceListCapacity = 400;

// One row: a table index, its display name (owned by the voice table or the
// manager; null for a voice without one) and its language's name.
struct TVoiceListEntry {
    int32_t iIndex = -1;
    const char* iName = nullptr;
    char iLanguage[64] = {};
};

// What the opener asks of the list.
struct TVoiceListFilter {
    int32_t iComputerVoicesOnly = 0;  // only voices usable as computer voices
    int32_t iSameLanguageOnly = 0;    // only the user-interface language's group
    int32_t iRestricted = 0;          // no voices usable as computer voices
    int32_t iTextToSpeechFeature = 0; // the device's computer-voice feature
};

// The language names the list shows and sorts by (a language name's string
// id to its text; null or "" for none).
class MVoiceLanguageNames {
public:
    virtual const char* LanguageName(int32_t aLanguageId) = 0;

protected:
    ~MVoiceLanguageNames() = default;
};

// 1 when the two language ids are equal or lie in one language group
// (English, French, Spanish, Dutch, Portuguese, Chinese).
int32_t IsSameVoiceLanguage(int32_t aLanguage, int32_t aOther);

// Builds the list into aEntries (at most aCapacity, itself at most 400) for
// the user-interface language aUiLanguage (a language name's string id); the
// number of entries. aSelectedFirst is 1 when entry 0 is the selected voice.
// A selection that cannot be listed (outside the table) is cleared in the
// manager.
int32_t BuildVoiceList(CVoiceManager& aManager, const TVoiceListFilter& aFilter, int32_t aUiLanguage,
                       MVoiceLanguageNames& aNames, TVoiceListEntry* aEntries, int32_t aCapacity,
                       int32_t& aSelectedFirst);
