/*
 * Gathers the rows of a voice chooser in one pass over a snapshot of the voice table.
 * BuildVoiceList runs its steps in a fixed order, and each step appends to the caller's array
 * through TListBuilder. A step notes the row count before it starts and sorts only from there, so
 * the rows of earlier steps keep their places. The builder remembers which table indices have a
 * row, so a voice that fits several steps stays in the first one that took it.
 */
#include "app/voices/VoiceList.h"

#include <algorithm>
#include <cstring>

#include "app/voices/VoiceManager.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

// Smallest id treated as a language. Anything below it, such as -1 for unknown, gets no language
// name and lands in step 6.
constexpr int32_t KFirstLanguage = 2041;

struct TLanguageGroup {
    const int32_t* iLanguages;
    int32_t iCount;
};
constexpr int32_t KEnglish[] = {2041, 2043, 2074, 2075, 2091};
constexpr int32_t KFrench[] = {2044, 2072};
constexpr int32_t KSpanish[] = {2045, 2061, 2066, 2073, 2079, 2080, 2087};
constexpr int32_t KDutch[] = {2047, 2048};
constexpr int32_t KPortuguese[] = {2052, 2063};
constexpr int32_t KChinese[] = {2069, 2070, 2083, 2084, 2088, 2089, 2090};
// The counts are written by hand and must match the arrays above, since GroupOf reads exactly that
// many ids. No id stands in two groups, so the order of the groups does not matter.
constexpr TLanguageGroup KGroups[] = {{KEnglish, 5}, {KFrench, 2}, {KSpanish, 7}, {KDutch, 2}, {KPortuguese, 2},
                                      {KChinese, 7}};

// Gives the position in KGroups, or -1 for a language in no group: 2073 gives 2, 2076 gives -1.
int32_t GroupOf(int32_t aLanguage) {
    for (int32_t g = 0; g < int32_t(sizeof KGroups / sizeof KGroups[0]); ++g) {
        for (int32_t i = 0; i < KGroups[g].iCount; ++i) {
            if (KGroups[g].iLanguages[i] == aLanguage) return g;
        }
    }
    return -1;
}

int32_t CompareNames(const char* aA, const char* aB) {
    return CompareCaseless(Tptr(aA ? aA : ""), Tptr(aB ? aB : ""));
}

// Builds the list step by step: the entries so far and what the steps ask
// of a voice.
class TListBuilder {
public:
    // Copies what the steps need out of the manager, because GetVoiceInfo hands back one shared
    // record that the next call overwrites. The names are kept as pointers, so the rows are good
    // only until the manager frees or rereads its file state.
    TListBuilder(CVoiceManager& aManager, const TVoiceListFilter& aFilter, MVoiceLanguageNames& aNames,
                 TVoiceListEntry* aEntries, int32_t aCapacity)
        : iManager(aManager), iFilter(aFilter), iNames(aNames), iEntries(aEntries),
          iCapacity(std::min(aCapacity, KVoiceListCapacity)) {
        const int32_t size = std::min(GetVoiceTableSize(), KVoiceListCapacity);
        for (int32_t i = 0; i < size; ++i) {
            const TVoiceInfo& info = iManager.GetVoiceInfo(i);
            iLanguage[i] = info.iLanguage;
            iName[i] = info.iName;
            iAvailable[i] = iManager.IsVoiceAvailable(i);
            iUsableComputer[i] = iManager.CanUseComputerVoice(i);
        }
        iSize = size;
    }

    int32_t Size() const { return iSize; }
    int32_t Count() const { return iCount; }
    int32_t Language(int32_t aIndex) const { return iLanguage[aIndex]; }
    int32_t Available(int32_t aIndex) const { return iAvailable[aIndex]; }
    int32_t UsableComputer(int32_t aIndex) const { return iUsableComputer[aIndex]; }
    int32_t Listed(int32_t aIndex) const { return iListed[aIndex]; }

    // Not left out by the restricted or the computer-voices-only field.
    bool Passes(int32_t aIndex) const {
        if (iFilter.iRestricted && iUsableComputer[aIndex]) return false;
        if (iFilter.iComputerVoicesOnly && !iUsableComputer[aIndex]) return false;
        return true;
    }

    // Refuses an index outside the table, a voice that already has a row, and any voice once the
    // array is full. The steps can therefore offer voices without checking for duplicates or room.
    bool Add(int32_t aIndex) {
        if (aIndex < 0 || aIndex >= iSize || iListed[aIndex] || iCount >= iCapacity) return false;
        TVoiceListEntry& entry = iEntries[iCount++];
        // The row is zeroed first, so the copy of at most 63 bytes below always ends in a zero
        // byte.
        entry = TVoiceListEntry();
        entry.iIndex = aIndex;
        entry.iName = iName[aIndex];
        const char* language = iLanguage[aIndex] >= KFirstLanguage ? iNames.LanguageName(iLanguage[aIndex]) : nullptr;
        if (language) std::strncpy(entry.iLanguage, language, sizeof entry.iLanguage - 1);
        iListed[aIndex] = 1;
        return true;
    }

    // Sorts entries [aFrom, iCount) by display name.
    void SortByName(int32_t aFrom) {
        // The sort is stable, so voices with equal names stay in table order.
        std::stable_sort(iEntries + aFrom, iEntries + iCount, [](const TVoiceListEntry& a, const TVoiceListEntry& b) {
            return CompareNames(a.iName, b.iName) < 0;
        });
    }

    // Sorts entries [aFrom, iCount) by language name, then each run of
    // neighbours whose language name holds the next one's by display name.
    void SortByLanguage(int32_t aFrom) {
        std::stable_sort(iEntries + aFrom, iEntries + iCount, [](const TVoiceListEntry& a, const TVoiceListEntry& b) {
            return CompareNames(a.iLanguage, b.iLanguage) < 0;
        });
        int32_t start = aFrom;
        while (start < iCount) {
            // A run starts with one entry, so the loop moves on even when no neighbour joins.
            // Languages "Dutch", "Dutch", "French" give a run of two and a run of one.
            int32_t end = start + 1;
            while (end < iCount && std::strstr(iEntries[end - 1].iLanguage, iEntries[end].iLanguage)) ++end;
            std::stable_sort(iEntries + start, iEntries + end, [](const TVoiceListEntry& a, const TVoiceListEntry& b) {
                return CompareNames(a.iName, b.iName) < 0;
            });
            start = end;
        }
    }

private:
    CVoiceManager& iManager;
    const TVoiceListFilter& iFilter;
    MVoiceLanguageNames& iNames;
    TVoiceListEntry* iEntries;
    int32_t iCapacity;
    int32_t iCount = 0;
    int32_t iSize = 0;
    // These arrays are indexed by table index, not by row; only the first iSize elements are
    // filled.
    int32_t iLanguage[KVoiceListCapacity] = {};
    const char* iName[KVoiceListCapacity] = {};
    int32_t iAvailable[KVoiceListCapacity] = {};
    int32_t iUsableComputer[KVoiceListCapacity] = {};
    int32_t iListed[KVoiceListCapacity] = {};
};

} // namespace

// Two different languages outside all groups both get -1 from GroupOf, so the test for group >= 0
// keeps them apart: 2076 and 2077 give 0, while 2045 and 2087 give 1.
int32_t IsSameVoiceLanguage(int32_t aLanguage, int32_t aOther) {
    if (aLanguage == aOther) return 1;
    const int32_t group = GroupOf(aLanguage);
    return group >= 0 && group == GroupOf(aOther) ? 1 : 0;
}

int32_t BuildVoiceList(CVoiceManager& aManager, const TVoiceListFilter& aFilter, int32_t aUiLanguage,
                       MVoiceLanguageNames& aNames, TVoiceListEntry* aEntries, int32_t aCapacity,
                       int32_t& aSelectedFirst) {
    aSelectedFirst = 0;
    if (!aEntries || aCapacity <= 0) return 0;
    TListBuilder list(aManager, aFilter, aNames, aEntries, aCapacity);
    const int32_t c = aUiLanguage;
    int32_t a = aManager.GetSelectedVoice();
    int32_t b = -1;

    // 1. The selected voice.
    if (a >= 0) {
        // Only an index past the table is cleared. A selection that the filter rejects stays
        // selected and merely gets no first row.
        if (a >= list.Size()) {
            aManager.SetSelectedVoice(-1);
            a = -1;
        } else {
            b = list.Language(a);
            // Availability is not asked here, so the selected voice keeps its row even when its
            // pack is absent.
            if (list.Passes(a) && list.Add(a)) aSelectedFirst = 1;
        }
    }
    const bool selectedPasses = a >= 0 && list.Passes(a);
    // A recorded voice of another language than the user interface's is selected.
    const bool otherRecorded = a >= 0 && b != c && !list.UsableComputer(a);

    // 2. The computer voices of the selected voice's language.
    int32_t from = list.Count();
    if (a >= 0 && b != c && selectedPasses && (!aFilter.iSameLanguageOnly || IsSameVoiceLanguage(b, c)) &&
        !list.UsableComputer(a)) {
        for (int32_t i = 0; i < list.Size(); ++i) {
            if (list.Available(i) && list.Language(i) == b && list.UsableComputer(i)) list.Add(i);
        }
    }
    list.SortByName(from);

    // 3. The voices of the user interface's language; 4. two of it more,
    // present or not, when it has none.
    from = list.Count();
    for (int32_t i = 0; i < list.Size(); ++i) {
        if (list.Available(i) && list.Language(i) == c && list.Passes(i)) list.Add(i);
    }
    // Runs only when step 3 added nothing and the selected voice is of another language. The first
    // two fitting voices in table order are taken.
    if (list.Count() == from && b != c) {
        int32_t added = 0;
        for (int32_t i = 0; i < list.Size() && added < 2; ++i) {
            if (list.Listed(i) || list.Language(i) != c || !list.Passes(i)) continue;
            // A computer voice can be listed only where it can speak: a pack
            // installed later never makes it usable.
            if (aManager.IsComputerVoice(i) && !(list.UsableComputer(i) && aFilter.iTextToSpeechFeature)) continue;
            if (list.Add(i)) ++added;
        }
    }
    list.SortByName(from);

    // Steps 5 and 7 pass over usable computer voices in the language of a selected recorded voice,
    // since those belong to step 2.
    const auto leftOutHere = [&](int32_t i) { return otherRecorded && list.UsableComputer(i) && list.Language(i) == b; };

    // 5. The rest of the language group.
    from = list.Count();
    // Language c itself was handled in step 3, so only its relatives are left: with c = 2045 this
    // takes 2061 or 2087.
    for (int32_t i = 0; i < list.Size(); ++i) {
        const int32_t language = list.Language(i);
        if (list.Available(i) && language != c && language >= 0 && IsSameVoiceLanguage(language, c) &&
            list.Passes(i) && !leftOutHere(i))
            list.Add(i);
    }
    list.SortByLanguage(from);

    // 6. Voices whose info file named no language.
    from = list.Count();
    for (int32_t i = 0; i < list.Size(); ++i) {
        if (list.Available(i) && list.Language(i) < KFirstLanguage && list.Passes(i)) list.Add(i);
    }
    // These rows have an empty language text, so only the display name can order them.
    list.SortByName(from);

    // 7. Every other language.
    from = list.Count();
    if (!aFilter.iSameLanguageOnly) {
        for (int32_t i = 0; i < list.Size(); ++i) {
            const int32_t language = list.Language(i);
            if (list.Available(i) && language >= KFirstLanguage && !IsSameVoiceLanguage(language, c) &&
                list.Passes(i) && !leftOutHere(i))
                list.Add(i);
        }
    }
    list.SortByLanguage(from);
    return list.Count();
}
