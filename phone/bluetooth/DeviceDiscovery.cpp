/*
 * Keeps the search settings and the list of found devices that the back-ends share, and chooses
 * the back-end the system gets. A back-end adds what it finds through AppendResult, and callers
 * then count, sort, filter and read the list. The list exists only between its creation and
 * deletion; a missing one counts as empty. Sorting and removing change the positions of records,
 * so an index or reference taken earlier must not be used afterwards.
 */
#include "phone/bluetooth/DeviceDiscovery.h"

#include <cstring>
#include <strings.h>

#include "foundation/files/DebugSettings.h"
#include "foundation/text/Tdes.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/BluezDiscovery.h"
#include "phone/bluetooth/ScriptedDiscovery.h"

namespace bluetooth_interface {

// The terminator is copied too, so Pin() is a complete text even when SetPin is not called or
// refuses its argument.
CDeviceDiscovery::CDeviceDiscovery() { std::memcpy(iPin, KDefaultPin, std::strlen(KDefaultPin) + 1); }

CDeviceDiscovery::~CDeviceDiscovery() { DeleteResultList(); }

// The four search words exclude each other: one is set, the others cleared.
int32_t CDeviceDiscovery::SelectSearch(int32_t& aWord, int32_t aValue) {
    // Clearing has to come first: aWord refers to one of these four words, and the new value would
    // otherwise be wiped. A value of 0 leaves no search selected.
    iPhoneSearch = iHeadsetSearch = iThirdSearch = iAllDevicesSearch = 0;
    aWord = aValue;
    return 0;
}

int32_t CDeviceDiscovery::SetPhoneSearch(int32_t aValue) { return SelectSearch(iPhoneSearch, aValue); }
int32_t CDeviceDiscovery::SetHeadsetSearch(int32_t aValue) { return SelectSearch(iHeadsetSearch, aValue); }
int32_t CDeviceDiscovery::SetThirdSearch(int32_t aValue) { return SelectSearch(iThirdSearch, aValue); }
int32_t CDeviceDiscovery::SetAllDevicesSearch(int32_t aValue) { return SelectSearch(iAllDevicesSearch, aValue); }

// Returns 1 when the PIN is taken. A null text or one of 32 or more characters returns 0 and keeps
// the old PIN; 31 characters are the longest that fit with the terminator.
int32_t CDeviceDiscovery::SetPin(const char* aPin) {
    if (!aPin || ::strnlen(aPin, sizeof(iPin)) >= sizeof(iPin)) return 0;
    std::memcpy(iPin, aPin, std::strlen(aPin) + 1);
    return 1;
}

void CDeviceDiscovery::CreateResultList() {
    DeleteResultList();
    iResults = new CArrayFix<TPhoneDiscoveryRec>(KResultGranularity);
}

void CDeviceDiscovery::DeleteResultList() {
    delete iResults;
    // The null lets ResultCount answer 0 and AppendResult start a new list, and makes a second
    // call harmless.
    iResults = nullptr;
}

// Does not look for duplicates; HasResult is the separate test for them.
int32_t CDeviceDiscovery::AppendResult(const TPhoneDiscoveryRec& aRecord) {
    if (!iResults) iResults = new CArrayFix<TPhoneDiscoveryRec>(KResultGranularity);
    if (!iResults) return KErrNoMemory;
    TPhoneDiscoveryRec record;
    std::memset(&record, 0, sizeof(record));
    std::memcpy(&record, &aRecord, sizeof(record));
    // HasResult compares addresses up to their terminator, so a text that fills its whole array
    // loses its last character here.
    record.iName[sizeof(record.iName) - 1] = 0;
    record.iAddress[sizeof(record.iAddress) - 1] = 0;
    return iResults->Append(record);
}

int32_t CDeviceDiscovery::HasResult(const char* aAddress) const {
    for (int32_t i = 0; i < ResultCount(); ++i) {
        if (::strcasecmp((*iResults)[i].iAddress, aAddress) == 0) return 1;
    }
    return 0;
}

// An exchange sort, ignoring case, that returns the number of records. Records of equal names may
// change their order: B1, B2, A with equal B names becomes A, B2, B1.
int32_t CDeviceDiscovery::SortResultsByName() {
    const int32_t count = ResultCount();
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            TPhoneDiscoveryRec& a = (*iResults)[i];
            TPhoneDiscoveryRec& b = (*iResults)[j];
            if (::strncasecmp(a.iName, b.iName, sizeof(a.iName)) > 0) {
                const TPhoneDiscoveryRec swap = a;
                a = b;
                b = swap;
            }
        }
    }
    return count;
}

// Returns how many records were removed. 0 can also mean that the new list could not be filled, in
// which case the old one stays as it was.
int32_t CDeviceDiscovery::RemoveResultsNamed(const char* aName) {
    const int32_t count = ResultCount();
    if (count == 0 || !aName || !aName[0]) return 0;
    int32_t matching = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (::strncasecmp((*iResults)[i].iName, aName, sizeof((*iResults)[i].iName)) == 0) ++matching;
    }
    if (matching == 0) return 0;
    // Handled apart, because the new list below would get a granularity of count - matching, which
    // is 0 here.
    if (matching == count) {
        iResults->Reset();
        return matching;
    }
    // The records to keep are gathered in a second list, and the old one is given up only once
    // that is complete. With 5 records and 2 matches, its granularity is 3.
    auto* kept = new CArrayFix<TPhoneDiscoveryRec>(count - matching);
    if (!kept) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const TPhoneDiscoveryRec& record = (*iResults)[i];
        if (::strncasecmp(record.iName, aName, sizeof(record.iName)) != 0 && kept->Append(record) != KErrNone) {
            delete kept;
            return 0;
        }
    }
    delete iResults;
    iResults = kept;
    return matching;
}

CWindowsPhoneDiscovery* CWindowsPhoneDiscovery::New() { return new CWindowsPhoneDiscovery; }

CWindowsPhoneDiscovery::~CWindowsPhoneDiscovery() = default;

CDeviceDiscovery* NewDeviceDiscovery() {
    Tbuf<512> script;
    // A script named in the settings wins over the other back-ends, and its result is returned
    // even when null, without trying them.
    if (CDebugSettings::GetString("Bluetooth", "DiscoveryScript", script) && script.ByteLength() > 0) {
        char path[512];
        script.CopyToBuffer(path, sizeof(path));
        return CScriptedDeviceDiscovery::New(path);
    }
    char bus[256];
    ConfiguredBusAddress(bus, sizeof(bus));
    // The address "none" skips the message bus; a bus back-end that cannot be made also leads on
    // to the desktop's.
    if (std::strcmp(bus, "none") != 0) {
        if (CBluezDeviceDiscovery* bluez = CBluezDeviceDiscovery::New(bus)) return bluez;
    }
    return CWindowsPhoneDiscovery::New();
}

// The numbers are the 16-bit service class identifiers of the Bluetooth standard. The texts are
// literals, so the caller must not free them.
const char* ServiceClassName(int32_t aServiceClass) {
    switch (aServiceClass) {
        case 0x1101: return "Serial port";
        case 0x1103: return "Dial-up networking";
        case 0x1104: return "IrMC synchronisation";
        case 0x1105: return "Object push";
        case 0x1106: return "File transfer";
        case 0x1108: return "Headset";
        case 0x110A: return "Audio source";
        case 0x110B: return "Audio sink";
        case 0x110C: return "Remote control target";
        case 0x110E: return "Remote control";
        case 0x1112: return "Headset gateway";
        case 0x111E: return "Hands-free";
        case 0x111F: return "Hands-free gateway";
        case 0x112F: return "Phone book server";
        case 0x1132: return "Message access server";
        default: return "";
    }
}

} // namespace bluetooth_interface
