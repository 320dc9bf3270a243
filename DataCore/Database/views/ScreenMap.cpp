// CData as the screens' view of the map: the rest of it is answered by the
// map's own region and language queries.
#include "DataCore/Database/Data.h"

int32_t CData::CountryLanguage() const {
    const TCountrySection* section = iCityTable.CurrentSection();
    return section ? section->iLanguage : -1;
}
