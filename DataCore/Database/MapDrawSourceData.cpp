#include "DataCore/Database/MapDrawSourceData.h"

#include "DataCore/Database/Data.h"

namespace {
// Maps from this version on carry the wider road levels; the map holds a
// single version number, so that number decides.
constexpr int32_t KLastOlderFormatVersion = 467;
}  // namespace

const CData& MDataDrawSource::Map() const { return static_cast<const CData&>(*this); }

TRect MDataDrawSource::MapBounds() const { return Map().Info().iMapRect; }

int32_t MDataDrawSource::IsNewerFormat() const { return Map().MapVersion() > KLastOlderFormatVersion ? 1 : 0; }

int32_t MDataDrawSource::IsMapOfEurope() const { return Map().IsEuropeMap(); }

int32_t MDataDrawSource::DefaultRoadDetail() const { return Map().MaxNodeLevel(); }

int32_t MDataDrawSource::MinimumNodeClass() const { return Map().MinCityClass(); }
