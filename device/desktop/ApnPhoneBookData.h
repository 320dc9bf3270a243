// The desktop stand-ins for the phone stack's access-point (APN) and
// phone-book tools. On the unit the stack runs separate tools that write data
// files and then reads those files; here the text commands are answered
// directly: "PROCESS" writes fixed sample data, the fill commands read it
// back with the same parsing rules and delete it, so each "PROCESS" is read
// once.
//
// Files: the APN data file "records.dat" and the import file "importdun.txt"
// in the APN folder; "phonebook.dat" in the phone-book folder (both
// configurable, see DesktopFolders.h). Results: 0 success, -1 file missing or
// unreadable, -20 no usable record, -5 a command of another kind.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

struct CApnRecord {
    int32_t iId;
    char iName[128];
};

struct TDUNSettings {
    int32_t iInts[3];  // int 1 to 3
    char iText1[128], iText2[128], iText3[128], iText4[64], iText5[64], iText6[64], iText7[64];
    char iText8[64], iText9[128], iText10[128], iText11[512], iText12[64], iText13[64], iText14[64];
};

struct TPhoneBookRec {
    char iName[40];
    char iNumber[20];
    char iType[10];
};

// A key and a value, as "key: value" in the dial-up records.
struct TColonPair {
    char iFirst[64];
    char iSecond[64];
};

// The phone stack's access-point data; the stack sends its requests as
// text commands to RunApnCommand.
class CApnData {
public:
    virtual ~CApnData() = default;
    virtual int32_t RunApnCommand(const char* aCommand, const char* const* aArguments) = 0;

    std::vector<CApnRecord> iRecords;
    std::vector<TDUNSettings> iDunSettings;
    char iVersion1[64] = {};
    char iVersion2[64] = {};
    TColonPair iPair = {};
};

class CPhoneBookData {
public:
    virtual ~CPhoneBookData() = default;
    virtual int32_t RunCommand(const char* aCommand, const char* const* aArguments) = 0;

    std::vector<TPhoneBookRec> iRecords;
};

class CWindowsApnData : public CApnData {
public:
    int32_t RunApnCommand(const char* aCommand, const char* const* aArguments) override;

private:
    int32_t FillRecords();
    int32_t FillDialUp(bool aImport);
    int32_t FillVersions();
};

class CWindowsPhoneBookData : public CPhoneBookData {
public:
    int32_t RunCommand(const char* aCommand, const char* const* aArguments) override;

private:
    int32_t FillRecords();
    int64_t iProcessStart = 0;
};

// Writes the sample APN data for the kind the first argument names
// ("phones", "countries", "network", "auto" or "semi"): 0, or -1.
int32_t WriteApnTestData(const char* const* aArguments);
int32_t WritePhoneBookTestData();  // 0, or -1

// The aIndex-th comma-separated field (from 0) of aLine into aOut: leading
// spaces skipped, at most aSize - 1 bytes, trailing CR and LF removed; its
// length. With fewer fields aOut is empty and the result is the line's length.
int32_t SplitCsvField(int32_t aIndex, const char* aLine, char* aOut, int32_t aSize);
// As SplitCsvField, with double quotes protecting commas, a byte-order mark
// at the line start skipped, leading spaces and quotes skipped and trailing
// quotes removed; the field is then decoded from UTF-8 (into at most 40 bytes).
int32_t SplitQuotedCsvField(int32_t aIndex, const char* aLine, char* aOut, int32_t aSize);
void SplitColonPair(char* aFirst, char* aSecond, const char* aText);
void ClearColonPair(TColonPair& aPair);
int32_t TextEquals(const char* aA, const char* aB);

} // namespace bluetooth_interface
