// The location lists of the name search (favourites, recent destinations,
// recent addresses, the itinerary) tied to the environment: their checks
// against the open map, and their own files beside the per-map settings.
#pragma once
#include <cstdint>

class CGameEnvironment;
class CGameSettings;
class Tdes;

// While a map is open the lists check their entries through the
// environment (CGameEnvironment::DropInvalidLocations).
void AttachLocationChecks(CGameEnvironment& aEnvironment);
void DetachLocationChecks(CGameEnvironment& aEnvironment);

// Each list is saved in its own file in aFolder beside the per-map settings
// that hold them all. The per-map settings are read first; when they cannot
// be read (aLists), each list is read from its own file, and one whose file
// is damaged is refused (the file is kept aside) without touching the
// others. With the itinerary feature the itinerary goes to and comes from
// its well-known file (14), and its stops are checked against the open map
// once read.
void SaveLocationListFiles(CGameSettings& aSettings, const Tdes& aFolder, bool aItinerary);
void ReadLocationListFiles(CGameSettings& aSettings, const Tdes& aFolder, bool aLists, bool aItinerary,
                           CGameEnvironment& aEnvironment);
