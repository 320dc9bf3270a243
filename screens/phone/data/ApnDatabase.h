// The access-point database the mobile-data set-up asks for candidate
// settings: the phone makers, the countries, the networks of a country, and
// the dial-up settings of a network (for a maker, or for any). The unit's
// own database runs a probing daemon; the desktop reads a text file of its
// own, docs/formats/apn-database.md, from "apn/apndb.txt" in the data
// folder. Requests start and are then polled, as the wizard drives them
// once every half second; the file's answers are ready at the first poll.
//
// Access point names and dial strings end up inside AT commands sent to the
// phone: the reader refuses any that could end the command or start another
// (double quotes, control characters; a dial string is digits, "*", "#" and
// "+" only), naming the line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "phone/bluetooth/DeviceInfo.h"

namespace bluetooth_interface {

class IApnData {
public:
    virtual ~IApnData() = default;
    // 0, or KErrNoMemory.
    virtual int32_t Init() = 0;
    // 0 when the request started.
    virtual int32_t LoadMakers() = 0;
    virtual int32_t LoadCountries() = 0;
    virtual int32_t LoadNetworks(int32_t aCountryId) = 0;
    // 1 busy, 0 the record list is filled, negative failure.
    virtual int32_t PollRecords() = 0;
    virtual int32_t StartAutomatic(const TPhoneDiscoveryRec& aDevice, int32_t aChannel, int32_t aServiceClass) = 0;
    virtual int32_t StartSemiAutomatic(int32_t aMakerId, int32_t aNetworkId) = 0;
    // 0 done, 1 busy, KProfileError, or another negative failure.
    virtual int32_t PollSettings() = 0;
    virtual void StopProcess() = 0;
    virtual int32_t RecordCount() = 0;
    // Copies the name (at most aSize - 1 bytes) and answers the record's id.
    virtual int32_t RecordName(int32_t aIndex, char* aBuffer, int32_t aSize) = 0;
    virtual int32_t RecordId(int32_t aIndex) = 0;
    virtual int32_t SettingsCount() = 0;
    virtual int32_t GetSettings(int32_t aIndex, TDUNSettings& aOut) = 0;
    virtual int32_t GetDetectedMakerModel(TPhoneMakerModel& aOut) = 0;

    static constexpr int32_t KProfileError = -2;
};

// Whether a text may stand inside a quoted AT-command argument: no double
// quote, no control character (CR, LF, the escape, DEL ...). An empty text
// is safe.
int32_t IsSafeApnText(const char* aText);
// Whether a dial string is digits, "*", "#" and "+" only (empty is safe).
int32_t IsSafeDialString(const char* aText);

// The database's contents.
struct TApnRow {
    int32_t iId;
    int32_t iParent;  // a network's country; -1 otherwise
    std::string iName;
};
struct TApnSettingsRow {
    int32_t iNetwork;
    int32_t iMaker;  // -1 for any maker
    TDUNSettings iSettings;
};
struct TApnAutoRow {
    std::string iPhoneName;  // the Bluetooth name it answers for, compared ignoring case
    TPhoneMakerModel iMakerModel;
    int32_t iNetwork;
};
struct TApnTables {
    static constexpr int32_t KMaxEntries = 20000;
    static constexpr int32_t KMaxLine = 1024;
    std::vector<TApnRow> iMakers, iCountries, iNetworks;
    std::vector<TApnSettingsRow> iSettings;
    std::vector<TApnAutoRow> iAuto;
    // One message per line that was left out ("line 12: ..."), at most 20
    // of them kept; iSkipped counts them all.
    std::vector<std::string> iProblems;
    int32_t iSkipped = 0;
};

// Reads the database text into aOut (emptied first): the count of entries
// taken. Lines that are broken are left out, each with its reason; the rest
// of the file still counts.
int32_t ParseApnDatabase(const char* aText, size_t aLength, TApnTables& aOut);

// The desktop database over a file.
class CApnTextDatabase : public IApnData {
public:
    // The data folder's "apn/apndb.txt" unless a path is given.
    explicit CApnTextDatabase(std::string aPath = std::string());
    static IApnData* New() { return new CApnTextDatabase(); }

    // Reads the file: 0, or KErrNotFound when it cannot be read (each
    // broken line is reported on the standard error stream, with the file).
    int32_t Init() override;
    int32_t LoadMakers() override { return Load(iTables.iMakers, -1); }
    int32_t LoadCountries() override { return Load(iTables.iCountries, -1); }
    int32_t LoadNetworks(int32_t aCountryId) override { return Load(iTables.iNetworks, aCountryId); }
    int32_t PollRecords() override;
    int32_t StartAutomatic(const TPhoneDiscoveryRec& aDevice, int32_t aChannel, int32_t aServiceClass) override;
    int32_t StartSemiAutomatic(int32_t aMakerId, int32_t aNetworkId) override;
    int32_t PollSettings() override;
    void StopProcess() override { iSettingsState = 0; iRecordsState = 0; }
    int32_t RecordCount() override { return int32_t(iRecords.size()); }
    int32_t RecordName(int32_t aIndex, char* aBuffer, int32_t aSize) override;
    int32_t RecordId(int32_t aIndex) override;
    int32_t SettingsCount() override { return int32_t(iFound.size()); }
    int32_t GetSettings(int32_t aIndex, TDUNSettings& aOut) override;
    int32_t GetDetectedMakerModel(TPhoneMakerModel& aOut) override;

    const TApnTables& Tables() const { return iTables; }

private:
    int32_t Load(const std::vector<TApnRow>& aRows, int32_t aParent);
    void CollectSettings(int32_t aMaker, int32_t aNetwork);

    std::string iPath;
    TApnTables iTables;
    std::vector<TApnRow> iRecords;
    std::vector<TDUNSettings> iFound;
    TPhoneMakerModel iDetected = {};
    int32_t iRecordsState = 0;   // 0 idle, 1 filled, -1 failed
    int32_t iSettingsState = 0;  // 0 idle, 1 done, -1 failed
};

} // namespace bluetooth_interface
