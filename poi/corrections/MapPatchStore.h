// A store of map corrections (docs/formats/map-corrections.md): the user's
// own ("userpatch.dat") or the shared ones a server sent
// ("mapserverpatch.dat"), as records of typed fields.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

enum TPatchRecordType : uint8_t {
    EPatchLine = 0,
    EPatchStreetName = 1,
    EPatchPoi = 2,
    EPatchTurnRestriction = 3,
    EPatchSpeed = 4,
    EPatchRoundabout = 5,
    EPatchReport = 6,
    EPatchMarkedLocation = 7,
};
enum TPatchShareState : uint8_t {
    EShareNever = 0,
    EShareIfAllowed = 1,
    EShareToSend = 2,
    EShareSent = 3,
    EShareReport = 4,
    EShareServer = 254,
};
enum TPatchField : uint8_t {
    EFieldComment = 0,
    EFieldLines = 1,
    EFieldName = 7,
    EFieldHouseNumbers = 8,
    EFieldPosition = 9,
    EFieldCategory = 10,
    EFieldPoiName = 11,
    EFieldPhone = 12,
    EFieldByte = 13,
    EFieldStreetType = 14,
    EFieldLanguage = 16,
    EFieldPostalCode = 17,
    EFieldLanes = 18,
    EFieldToll = 19,
    EFieldSecondPosition = 20,
    EFieldExtra = 21,
    EFieldChanged = 22,
    EFieldTitle = 23,
    EFieldRestriction = 24,
    EFieldCities = 25,
};

struct TPatchRecord {
    uint8_t iType = EPatchLine;
    uint8_t iShare = EShareNever;
    uint8_t iOperation = 0;  // 1 add, 2 delete, 3 fix
    uint32_t iFlags = 0;
    uint32_t iTime = 0;
    int32_t iValue = 0;
    std::vector<std::pair<uint8_t, std::string>> iFields;

    void AddText(uint8_t aField, const std::string& aUtf8) { iFields.emplace_back(aField, aUtf8); }
    void AddWord(uint8_t aField, int32_t aWord);
    void AddByte(uint8_t aField, uint8_t aByte) { iFields.emplace_back(aField, std::string(1, char(aByte))); }
    void AddPoint(uint8_t aField, const TPoint& aPoint);
    void AddLines(const std::vector<std::pair<int32_t, int32_t>>& aLines);
    // The aNth field of that number, null when none.
    const std::string* Field(uint8_t aField, int32_t aNth = 0) const;
    std::string Text(uint8_t aField, int32_t aNth = 0) const;
    bool Word(uint8_t aField, int32_t& aOut) const;
    bool Point(uint8_t aField, TPoint& aOut) const;
    std::vector<std::pair<int32_t, int32_t>> Lines() const;
    std::vector<int32_t> Words(uint8_t aField) const;
};

class CMapPatchStore : public CBase {
public:
    static constexpr int32_t KPreferenceCount = 11;
    static constexpr int32_t KHeaderBytes = 56;
    static constexpr int32_t KMaxFieldBytes = 65535;

    explicit CMapPatchStore(const Tdes& aPath);
    // 0; -1 when there is no file (the store is empty); -20 when the format
    // refuses it (Error says why; the store is then empty and read-only).
    int32_t Load();
    // The same for a file's bytes.
    int32_t Parse(const uint8_t* aBytes, int64_t aCount);
    // 0, -20 for a store that was refused (its file is left as it was), -23.
    int32_t Save();
    std::vector<uint8_t> Serialise() const;

    bool Refused() const { return iRefused; }
    const std::string& Error() const { return iError; }
    const Tdes& Path() const { return iPath; }
    std::vector<TPatchRecord>& Records() { return iRecords; }
    const std::vector<TPatchRecord>& Records() const { return iRecords; }
    int32_t* Preferences() { return iPreferences; }
    // Records of a type; of the share states 2 (to send).
    int32_t CountOfType(uint8_t aType) const;
    int32_t UnsentCount() const;

private:
    Tbuf<512> iPath;
    std::vector<TPatchRecord> iRecords;
    int32_t iPreferences[KPreferenceCount] = {};
    bool iRefused = false;
    std::string iError;
};
