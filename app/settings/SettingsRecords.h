// The typed members of the settings object that are records of other
// components (the lists of stored places, the online services' records, the
// route stream); the Bluetooth device records are the phone stack's own.
// Places are map locations in their own serial form; until the other
// components exist, small records stand in for theirs: each is written and
// read in full through the same stream, so the settings files keep their
// block order and round-trip.
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/streets/Location.h"
#include "search/LocationLists.h"
#include "foundation/text/Tdes.h"
#include "services/backend/ClientParameters.h"

class CSerialStream;
class CServiceDiscovery;

// Favourites (48), recent destinations (24) and recent addresses (32): the
// lists of the name search, held here as the settings hold them.
using TLocationList = CLocationList;

// The online services' records kept with the global and per-map settings.
struct TServicesRecords {
    static constexpr int32_t KStates = 8;
    static constexpr int32_t KHistory = 11;
    // The service directory's text, kept whole (it runs to kilobytes), and
    // the running directory it is written from and restored into.
    std::string iServiceDirectory;
    CServiceDiscovery* iDirectory = nullptr;
    // The client parameters' flags (block 7491), and the running manager
    // they are written from and restored into.
    TClientParameterFlags iParameterFlags[CClientParameterManager::KSlots];
    CClientParameterManager* iClientParameters = nullptr;
    Tbuf<84> iIdentity;
    Tbuf<84> iSecondText;
    int32_t iServiceStates[KStates] = {};
    int32_t iOnline[4] = {};
    int32_t iConnection[4] = {};
    int32_t iServices[6] = {};
    int32_t iCountry[2] = {};
    int32_t iHistoryCount = 0;
    Tbuf<128> iHistory[KHistory];
    int32_t iDirectoryDropped = 0;  // set when a reader found another directory source

    void Reset();
    // The directory record (its length, then its bytes): written from the
    // running directory when it has a text; a text read is restored into it
    // when it has none. A length the stream does not hold is an overrun.
    void SerializeDirectory(CSerialStream& aStream);
    // Another directory source was found: the kept directory goes.
    void DropDirectory();
    // The client parameters' block (with the back end's feature).
    void SerializeClientParameters(CSerialStream& aStream, int32_t aMarker);
    void ResetServicesRecord();  // the record of block 7013 to its initial state
    void SerializeStates(CSerialStream& aStream, int32_t aBlockNumber);
    void SerializeOnline(CSerialStream& aStream);
    void SerializeConnection(CSerialStream& aStream, int32_t aOlderLayout);
    void SerializeServices(CSerialStream& aStream, int32_t aVariant);
    void AdoptIdentity(const Tdes& aIdentity);
};

// The environment's route-settings record and vehicle profiles, and the
// hardware monitor's used marks.
struct TPeerRecords {
    static constexpr int32_t KProfiles = 8;
    static constexpr int32_t KMarks = 16;
    int32_t iRouteSettings[7] = {};
    int32_t iProfileCount = 0;
    int32_t iProfiles[KProfiles][9] = {};
    int32_t iMarkCount = 0;
    int32_t iMarks[KMarks] = {};
    void SerializeMarks(CSerialStream& aStream);
};
