#include "search/NameFinder.h"

#include <utility>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/StreetNames.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {


bool SameName(const Tdes& aA, const Tdes& aB, int32_t aMode, int32_t aLanguage, const CData* aMap,
              const TCountrySection* aSection) {
    Tptr a, b;
    aA.Left(a, SignificantNameLength(aMode, aA, aLanguage, aMap, aSection));
    aB.Left(b, SignificantNameLength(aMode, aB, aLanguage, aMap, aSection));
    return EqualsFolded(a, b) != 0;
}

} // namespace

int32_t CNameFinder::CityHasName(int32_t aCity, const Tdes& aName, int32_t aLanguage, int32_t aMode, int32_t aFlags,
                                 int32_t aSection) {
    CCityTable& table = iMap->CityTable();
    int32_t record[ECityWords];
    const int32_t read = table.ReadCity(aCity, record);
    if (read == -1) return 0;
    if (read != 0) return KErrMapRead;
    if ((aFlags & KFindCitiesOnly) && !(record[ECityFlags] & KCityIsCity)) return 0;
    if (aSection >= 0 && table.SectionCount() > 1 && record[ECitySection] != aSection) return 0;
    const TCountrySection* section = table.Section(record[ECitySection]);

    TNameID members[KMaxGroupMembers];
    int32_t count = 1;
    members[0].iName = record[ECityName];
    members[0].iLanguage = aLanguage;
    if (iMap->IsNameGroup(record[ECityName])) {
        count = iMap->ListNameGroup(record[ECityName], members, KMaxGroupMembers);
        if (count < 0) return KErrMapRead;
        if (count > KMaxGroupMembers) count = KMaxGroupMembers;
        // The asked language first: its text decides when names differ only there.
        for (int32_t i = 1; i < count; ++i)
            if (members[i].iLanguage == aLanguage) std::swap(members[0], members[i]);
    }
    Tbuf<512> text;
    for (int32_t i = 0; i < count; ++i) {
        int32_t language = -1;
        if (iMap->GetStreetName(members[i].iName, text, ENameStyleStreet, &language) != 0) return KErrMapRead;
        if (SameName(text, aName, aMode, language, iMap, section)) return 1;
    }
    return 0;
}

int32_t CNameFinder::FindPlace(const Tdes& aName, int32_t aLanguage, int32_t aCity, int32_t aMode, int32_t aFlags,
                               TPoint* aOutPoint, int32_t* aOutNode, int32_t aSection) {
    iFoundCity = -1;
    if (aOutNode) *aOutNode = -1;
    if (!iMap || !iMap->IsOpen()) return 0;
    CCityTable& table = iMap->CityTable();
    int32_t found = -1;
    if (aCity >= 0) {
        const int32_t r = CityHasName(aCity, aName, aLanguage, aMode, aFlags, aSection);
        if (r < 0) return r;
        if (r == 1) found = aCity;
    }
    int32_t first = 0, end = table.CityCount();
    if (aSection >= 0 && table.SectionCount() > 1) {
        const TCountrySection* section = table.Section(aSection);
        if (!section) return 0;
        first = section->iFirstCity;
        end = section->iFirstCity + section->iCityCount;
    }
    for (int32_t city = first; found < 0 && city < end; ++city) {
        if (city == aCity) continue;
        const int32_t r = CityHasName(city, aName, aLanguage, aMode, aFlags, aSection);
        if (r < 0) return r;
        if (r == 1) found = city;
    }
    if (found < 0) return 0;
    int32_t record[ECityWords];
    if (table.ReadCity(found, record) != 0) return KErrMapRead;
    iFoundCity = found;
    if (aOutPoint) *aOutPoint = TPoint(record[ECityX], record[ECityY]);
    if (aOutNode) *aOutNode = table.ReadCityNode(found);
    return 1;
}

int32_t TNameFinderPlaces::FindPlace(CData& aMap, const Tdes& aName, int32_t aLanguage, int32_t aSection,
                                     int32_t aCity, int32_t* aOutNode) {
    CNameFinder finder(&aMap);
    int32_t node = -1;
    const int32_t found = finder.FindPlace(aName, aLanguage, aCity, 0, 0, nullptr, &node, aSection);
    if (aOutNode) *aOutNode = node;
    return found == 1 && node >= 0 ? 1 : 0;
}

void InstallNameSearchPlaces() {
    static TNameFinderPlaces places;
    SetDefaultPlaceFinder(&places);
}
