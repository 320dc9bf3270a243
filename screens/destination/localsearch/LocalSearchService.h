// Local search's long-lived objects: the search provider (names, texts and
// images of the places provider), the service that owns it with the
// history of search texts, the provider choice, the service state and the
// countries the provider serves, and the component that makes the service
// on first use. The history is the settings' own list of search texts, so
// that it is kept across restarts with the other settings.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/localsearch/LocalSearchMessages.h"

class CGameEnvironment;

namespace localsearch {

// The country table's number of an ISO 3166 alpha-3 code (the first three
// characters of aCode, any case); 0 for a code it does not hold.
int32_t CountryNumberOfIso(const Tdes& aCode);

class CSearchProvider {
public:
    virtual ~CSearchProvider() = default;
    virtual int32_t ProviderKind() const = 0;
    virtual int32_t ImageGroup() const = 0;
    virtual int32_t NameTextId() const = 0;
    virtual int32_t MenuIconId() const = 0;
    virtual int32_t SelectorIconId() const = 0;
    virtual int32_t ListIconId() const = 0;
    // -1 for every screen: no title icon.
    virtual int32_t TitleIconId(int32_t aScreen) const = 0;
    virtual int32_t CurrentMarkerId() const = 0;
    virtual int32_t OtherMarkerId() const = 0;
    virtual int32_t ServiceGroupTextId() const = 0;
    virtual int32_t WaitTextId() const = 0;
    virtual int32_t ResultListTitleId() const = 0;
    virtual int32_t StepperTitleId() const = 0;
    virtual int32_t RatingOffset() const = 0;
    // The content provider's text and its image index in image group 435
    // (-1 none); false for an id that is no content provider.
    virtual bool IsContentProvider(int32_t aId) const = 0;
    virtual int32_t ContentProviderImage(int32_t aId) const = 0;
    virtual int32_t ContentProviderTextEntry(int32_t aId) const = 0;
};

class CPXPlacesSearchProvider : public CSearchProvider {
public:
    int32_t ProviderKind() const override { return KProviderPlaces; }
    int32_t ImageGroup() const override { return 2; }
    int32_t NameTextId() const override { return 698; }  // StrSearchProviderPlacesName
    int32_t MenuIconId() const override { return 3; }
    int32_t SelectorIconId() const override { return 2; }
    int32_t ListIconId() const override { return 8; }
    int32_t TitleIconId(int32_t) const override { return -1; }
    int32_t CurrentMarkerId() const override { return 0; }
    int32_t OtherMarkerId() const override { return 1; }
    int32_t ServiceGroupTextId() const override { return 1156; }  // StrPelmarServices
    int32_t WaitTextId() const override { return 694; }           // StrPlimseySearchOneMomentPlaces
    int32_t ResultListTitleId() const override { return 672; }    // StrSearchResultGadgetTitlePlaces
    int32_t StepperTitleId() const override { return 699; }       // StrSearchResultStepperTitlePlaces
    int32_t RatingOffset() const override { return 0; }
    bool IsContentProvider(int32_t aId) const override { return aId >= 2 && aId <= 17; }
    int32_t ContentProviderImage(int32_t aId) const override;
    // The entry of the language's second additional text table.
    int32_t ContentProviderTextEntry(int32_t aId) const override { return IsContentProvider(aId) ? aId + 4 : 5; }
};

class CLocalSearchService {
public:
    enum : int32_t { EChoiceNone = 0, EChoiceOther = 1, EChoicePlaces = 2 };
    enum : int32_t { EStateUnknown = 0, EStateReady = 2 };
    static constexpr int32_t KMaxCountries = 64;

    // The environment may be null (tests of the history and the countries).
    explicit CLocalSearchService(CGameEnvironment* aEnvironment);

    CGameEnvironment* Environment() const { return iEnvironment; }
    CSearchProvider& GetProvider() { return iProvider; }
    CSearchHistory& GetHistory() { return iHistory; }
    int32_t GetState() const { return iState; }
    int32_t GetProviderChoice() const { return iProviderChoice; }
    void SetProviderChoice(int32_t aChoice) { iProviderChoice = aChoice; }
    // Empties the country text, the choice, the state and the history.
    void Reset();
    // Works the country out (the online services', else the open map's) and
    // makes the service ready for a country the table holds.
    void UpdateState(int32_t aForce);
    const Tdes& CountryText() const { return iCountry; }
    void SetCountryText(const Tdes& aCode) { iCountry.Copy(aCode); }

    // Adds a search text to the history and to the settings' copy of it.
    void AddToHistory(const Tdes& aText);
    // Reads the settings' copy into the history (at construction).
    void LoadHistory();

    // The supported countries from a text (tokens split at newlines, commas
    // and blanks); without a text the built-in list.
    void LoadCountries(const char* aText, int32_t aLength);
    void LoadCountryFile();
    int32_t CountryCount() const { return iCountryCount; }
    int32_t CountryAt(int32_t aIndex) const { return iCountries[aIndex]; }

private:
    void SaveHistory();
    void ScheduleSave();

    CGameEnvironment* iEnvironment;
    CPXPlacesSearchProvider iProvider;
    CSearchHistory iHistory;
    Tbuf<65> iSpare;
    int32_t iCountries[KMaxCountries] = {};
    int32_t iCountryCount = 0;
    int32_t iProviderChoice = EChoiceNone;
    int32_t iState = EStateUnknown;
    Tbuf<9> iCountry;  // ISO 3166 alpha-3
};

// The component: the service made on first use, kept until the
// environment ends; Release drops it (a new one is made on the next use).
CLocalSearchService* LocalSearchService(CGameEnvironment* aEnvironment);
void ReleaseLocalSearchService();

}  // namespace localsearch
