/*
 * Holds the single local search service: its country, provider choice and state, the list of
 * country numbers, and the history of search texts. The constructor reads the country file and the
 * stored history but leaves the state unknown; UpdateState later takes the country from the open
 * map and makes the service ready. History changes are copied into the settings records first, and
 * then a settings save is scheduled. LocalSearchService creates the instance on first use.
 */
#include "screens/destination/localsearch/LocalSearchService.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <cstring>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/files/OsPath.h"
#include "platform/FileSystem.h"

namespace localsearch {

namespace {

constexpr int32_t KCountryFile = 57;  // pxplaces_countries.dat
constexpr int32_t KMaxCountryFileBytes = 64 * 1024;

// The country table: ISO 3166 alpha-3 codes and their numbers.
struct TCountry {
    const char* iIso;
    int32_t iNumber;
};
// Codes must be upper case, since CountryNumberOfIso raises its input before comparing. The search
// is linear, so the order is free.
constexpr TCountry KCountries[] = {
    {"AND", 20},  {"ARG", 32},  {"AUS", 36},  {"AUT", 40},  {"BEL", 56},  {"BGR", 100}, {"BRA", 76},
    {"BRN", 96},  {"CAN", 124}, {"CHE", 756}, {"CZE", 203}, {"DEU", 276}, {"DNK", 208}, {"ESP", 724},
    {"EST", 233}, {"FIN", 246}, {"FRA", 250}, {"GBR", 826}, {"GRC", 300}, {"HKG", 344}, {"HRV", 191},
    {"HUN", 348}, {"IDN", 360}, {"IRL", 372}, {"ISL", 352}, {"ITA", 380}, {"LIE", 438}, {"LTU", 440},
    {"LUX", 442}, {"LVA", 428}, {"MAC", 446}, {"MCO", 492}, {"MEX", 484}, {"MLT", 470}, {"MYS", 458},
    {"NLD", 528}, {"NOR", 578}, {"NZL", 554}, {"POL", 616}, {"PRT", 620}, {"ROU", 642}, {"SGP", 702},
    {"SMR", 674}, {"SVK", 703}, {"SVN", 705}, {"SWE", 752}, {"THA", 764}, {"TWN", 158}, {"URY", 858},
    {"USA", 840}, {"VAT", 336}, {"ZAF", 710},
};
// Each code here needs an entry in KCountries, because LoadCountries stores these numbers without
// testing for 0.
constexpr const char* KBuiltInCountries[] = {"NLD", "BEL", "DNK", "DEU", "PRT", "SWE", "NOR", "IRL", "ESP"};

// Image indexes of the content providers 2 to 17 in image group 435.
constexpr int32_t KContentImages[16] = {9, 9, 9, 3, -1, -1, 7, -1, 1, 6, 2, 8, 0, 4, 10, 5};

CLocalSearchService* gService = nullptr;

}  // namespace

// Reads just the first three characters, in either case: "deu" gives 276, "de" gives 0. Characters
// above 127 are refused before toupper, which is undefined for values outside unsigned char.
int32_t CountryNumberOfIso(const Tdes& aCode) {
    if (aCode.Length() < 3) return 0;
    char iso[4] = {};
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t c = aCode.CharAt(i);
        if (c > 127) return 0;
        iso[i] = char(std::toupper(int(c)));
    }
    for (const TCountry& country : KCountries)
        if (std::strcmp(country.iIso, iso) == 0) return country.iNumber;
    return 0;
}

int32_t CPXPlacesSearchProvider::ContentProviderImage(int32_t aId) const {
    // Ids start at 2, so id 5 reads index 3 and gives image 3, while id 6 reads index 4 and gives
    // -1.
    return IsContentProvider(aId) ? KContentImages[aId - 2] : -1;
}

CLocalSearchService::CLocalSearchService(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    // Needed because LoadHistory returns without touching the list when there are no settings.
    iHistory.Clear();
    iSpare.SetLength(0);
    LoadCountryFile();
    // The reset's state, with the history the settings kept.
    iCountry.SetLength(0);
    iProviderChoice = EChoiceNone;
    iState = EStateUnknown;
    LoadHistory();
}

void CLocalSearchService::Reset() {
    iCountry.SetLength(0);
    iProviderChoice = EChoiceNone;
    iState = EStateUnknown;
    iHistory.Clear();
    // Sets the stored count to 0, so that a service created later does not load the old texts
    // again.
    SaveHistory();
}

void CLocalSearchService::ScheduleSave() {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
}

// With aForce 0 this does nothing more once state and provider are both set. With 1 it reads the
// country file again, but a service that is already ready keeps its state and no save is
// scheduled. An empty or unlisted country leaves the state as it was, so a later call tries again.
void CLocalSearchService::UpdateState(int32_t aForce) {
    if (iCountry.Length() == 0 && iEnvironment) {
        // The online services keep no country of their own on this unit: the
        // open map's current country stands for it.
        Tbuf<16> code;
        iEnvironment->CurrentCountryCode(code);
        if (code.Length() > 0) {
            iCountry.Copy(code);
            ScheduleSave();
        }
    }
    if (iCountry.Length() == 0) return;
    if (aForce != 1 && iState != EStateUnknown && iProviderChoice != EChoiceNone) return;
    if (CountryNumberOfIso(iCountry) == 0) return;
    LoadCountryFile();
    if (aForce == 0 || iState != EStateReady || iProviderChoice == EChoiceNone) {
        iProviderChoice = EChoicePlaces;
        iState = EStateReady;
        ScheduleSave();
    }
}

// A null text selects the built-in countries, whereas a text of length 0 leaves the list empty.
void CLocalSearchService::LoadCountries(const char* aText, int32_t aLength) {
    iCountryCount = 0;
    if (!aText) {
        for (const char* iso : KBuiltInCountries) iCountries[iCountryCount++] = CountryNumberOfIso(Tptr(iso));
        return;
    }
    int32_t i = 0;
    while (i < aLength) {
        // Lines of at most 1024 bytes: a longer one is taken in pieces.
        int32_t lineEnd = i;
        while (lineEnd < aLength && aText[lineEnd] != '\n' && lineEnd - i < 1024) ++lineEnd;
        int32_t t = i;
        while (t < lineEnd) {
            while (t < lineEnd && (aText[t] == ',' || aText[t] == ' ' || aText[t] == '\r' || aText[t] == '\t')) ++t;
            const int32_t start = t;
            while (t < lineEnd && aText[t] != ',' && aText[t] != ' ' && aText[t] != '\r' && aText[t] != '\t') ++t;
            if (t > start) {
                Tbuf<8> token;
                // Longer words count by their first three letters: "BELGIUM" becomes "BEL" and
                // adds 56.
                token.CopyBytes(aText + start, std::min(t - start, 3));
                const int32_t number = CountryNumberOfIso(token);
                if (number != 0 && iCountryCount < KMaxCountries) iCountries[iCountryCount++] = number;
            }
        }
        // Each round moves forward: an empty line steps over its newline, and a line cut at 1024
        // bytes goes on at the cut without losing a byte.
        i = lineEnd < aLength && aText[lineEnd] == '\n' ? lineEnd + 1 : lineEnd;
    }
}

void CLocalSearchService::LoadCountryFile() {
    const TOsPath path(CFileManager::GetFilePath(KCountryFile));
    std::vector<char> bytes(KMaxCountryFileBytes);
    const int32_t read = path.IsEmpty() ? -1 : platform::ReadFileBytes(path.Get(), bytes.data(), KMaxCountryFileBytes);
    if (read < 0) LoadCountries(nullptr, 0);
    else LoadCountries(bytes.data(), read);
}

void CLocalSearchService::LoadHistory() {
    CGameSettings* settings = iEnvironment ? iEnvironment->GetSettings() : nullptr;
    if (!settings) return;
    iHistory.Clear();
    const TServicesRecords& records = settings->iServices;
    // Keeps a stored count that is negative or too large from reading outside the records.
    const int32_t count = std::clamp(records.iHistoryCount, 0, TServicesRecords::KHistory);
    for (int32_t i = 0; i < count; ++i) iHistory.PushText(records.iHistory[i]);
}

void CLocalSearchService::SaveHistory() {
    CGameSettings* settings = iEnvironment ? iEnvironment->GetSettings() : nullptr;
    if (!settings) return;
    TServicesRecords& records = settings->iServices;
    // The count doubles as the write index. With c, b, a in the list, newest first, the records
    // become a, b, c; LoadHistory pushes them in that order and c is back at index 0.
    records.iHistoryCount = 0;
    // Oldest first, as the settings' block keeps them.
    for (int32_t i = iHistory.Count() - 1; i >= 0 && records.iHistoryCount < TServicesRecords::KHistory; --i)
        records.iHistory[records.iHistoryCount++].Copy(iHistory.Get(i));
}

void CLocalSearchService::AddToHistory(const Tdes& aText) {
    iHistory.Add(aText);
    SaveHistory();
    ScheduleSave();
}

// A different environment deletes the old service, so callers should fetch the pointer anew
// instead of keeping it. The result is null when allocation fails.
CLocalSearchService* LocalSearchService(CGameEnvironment* aEnvironment) {
    if (gService && gService->Environment() != aEnvironment) ReleaseLocalSearchService();
    if (!gService) gService = new (std::nothrow) CLocalSearchService(aEnvironment);
    return gService;
}

void ReleaseLocalSearchService() {
    delete gService;
    gService = nullptr;
}

}  // namespace localsearch
