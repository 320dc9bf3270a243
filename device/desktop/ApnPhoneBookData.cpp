#include "device/desktop/ApnPhoneBookData.h"

#include <cstdlib>
#include <cstring>

#include "device/desktop/DesktopFolders.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KLineSize = 511;  // lines of at most 510 bytes

void ApnDataPath(Tdes& aOut) { desktop::ApnFilePath(aOut, "records.dat"); }
void ImportPath(Tdes& aOut) { desktop::ApnFilePath(aOut, "importdun.txt"); }

// Copies aText without its trailing CR and LF into a field of aSize bytes.
void StoreLine(char* aField, int32_t aSize, const char* aText) {
    int32_t n = int32_t(std::strlen(aText));
    while (n > 0 && (aText[n - 1] == '\r' || aText[n - 1] == '\n')) --n;
    if (n > aSize - 1) n = aSize - 1;
    std::memcpy(aField, aText, size_t(n));
    aField[n] = 0;
}
template <size_t N> void Store(char (&aField)[N], const char* aText) { StoreLine(aField, int32_t(N), aText); }

// Opens a data file for reading: 0; -1 when it is missing, or empty (an
// empty file is deleted).
int32_t OpenDataFile(RGameFile& aFile, const Tdes& aPath) {
    if (aFile.Open(aPath) != 0) return -1;
    if (aFile.Size() <= 0) {
        aFile.Close();
        desktop::DeleteUncached(aPath);
        return -1;
    }
    return 0;
}

void CloseAndDelete(RGameFile& aFile, const Tdes& aPath) {
    aFile.Close();
    desktop::DeleteUncached(aPath);
}

int32_t WriteLines(const Tdes& aPath, const char* const* aLines, int32_t aCount, bool aByteOrderMark) {
    desktop::DeleteUncached(aPath);
    RGameFile file;
    if (file.OpenWrite(aPath) != 0) return -1;
    int32_t result = 0;
    if (aByteOrderMark) result = file.Write("\xEF\xBB\xBF", 3);
    for (int32_t i = 0; i < aCount && result == 0; ++i) result = file.WriteLine(aLines[i]);
    if (file.Close() != 0) result = -1;
    return result == 0 ? 0 : -1;
}

const char* const KPhones[] = {
    "0,Aurel A100", "1,Aurel A220", "2, Brisk Mini", "3,Brisk Pro 5", "4,  Corvo C3",
    "5,Corvo C7 Slide", "6,Dalen D10", "7,   Dalen D20 Flip", "8,Eskil E1", "9,Eskil E2 Plus", "10,Farro F9",
};
const char* const KCountries[] = {
    "0,Austria", "1,Belgium", "2,Denmark", "3,France", "4,Germany",
    "5,Italy", "6,Netherlands", "7,Spain", "8,United Kingdom",
};
const char* const KNetworks[] = {"0,Northwave Mobile", "1,Telora", "2,Kestrel Net", "3,Veltro Wireless"};
// Two dial-up records: context command, dial command, four addresses,
// network, provider, account kind, flag, user, password, flag, country and
// an empty pair line.
const char* const KDialUp[] = {
    "AT+CGDCONT=10,\"IP\",\"INTERNET\"", "ATD*99***10#", "10.0.0.1", "10.0.0.2", "192.168.1.1", "Northwave Mobile",
    "Northwave", "192.168.1.2", "Private", "0", "guest", "guest", "1", "Germany", "",
    "AT+CGDCONT=10,\"IP\",\"INTERNET\"", "ATD*99***10#", "172.16.0.1", "172.16.0.2", "172.16.1.1", "Telora",
    "Telora Business", "172.16.1.2", "Business", "1", "fleet", "secret", "0", "Austria", "",
};

const char* const KPhoneBook[] = {
    "\"Anna Berg\",\"+4930111111\",\"DEFAULT\"",
    "\"Bruno Castell\",\"+3491222222\",\"DEFAULT\"",
    "\"Carla Dunn\",\"+4420333333\"",
    "\"Dieter Ehm\",\"+4989444444\"",
    "\"\",\"+3120555555\",\"DEFAULT\"",
    "\"Emil Faber\",\"\",\"DEFAULT\"",
    "Franz Gruber,+43166666666,DEFAULT",
    "",
    "\"Greta Holm\",\"+4670777777\",\"CELL\"",
    "\"Greta Holm\",\"+4670777778\",\"WORK\"",
    "\"Greta Holm\",\"+4670777779\",\"HOME\"",
    "\"Greta Holm\",\"+4670777780\",\"DEFAULT\"",
    "\"Hugo Ibsen\",\"+4722888881\",\"CELL\"",
    "\"Hugo Ibsen\",\"+4722888882\",\"WORK\"",
    "\"Hugo Ibsen\",\"+4722888883\",\"HOME\"",
    "\"Ines Jansen\",\"+3220999991\",\"CELL\"",
    "\"Ines Jansen\",\"+3220999992\",\"HOME\"",
    "\"Jan Karl Ludwig Maria von der Weide\",\"+4940121212\",\"DEFAULT\"",
    "\"Ole Per Lund\",\"+4522131313\",\"CELL\"",
    "\"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\",\"+74951414141\",\"CELL\"",
    "\"\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0 \xD0\xA1\xD0\xBC\xD0\xB8\xD1\x80\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0\",\"+74951515151\"",
    "\"Pia Quist\",\"+4631161616\",\"WORK\"",
    "\"Rene Sauer\",\"\"",
    "\"Sven Tor\",\"+4687171717\",\"HOME\"",
    "\"Ulla Vik\",\"+4755181818\",\"DEFAULT\"",
    "\"Wim Xander\",\"+3110191919\",\"CELL\"",
};
static_assert(sizeof(KPhoneBook) / sizeof(KPhoneBook[0]) == 26);

} // namespace

int32_t TextEquals(const char* aA, const char* aB) { return aA && aB && !std::strcmp(aA, aB) ? 1 : 0; }

void ClearColonPair(TColonPair& aPair) {
    aPair.iFirst[0] = 0;
    aPair.iSecond[0] = 0;
}

void SplitColonPair(char* aFirst, char* aSecond, const char* aText) {
    aFirst[0] = 0;
    aSecond[0] = 0;
    while (*aText == ' ') ++aText;
    const char* colon = std::strchr(aText, ':');
    auto copy = [](char* aOut, const char* aFrom, size_t aLength) {
        if (aLength > 63) aLength = 63;
        std::memcpy(aOut, aFrom, aLength);
        aOut[aLength] = 0;
    };
    if (!colon) {
        copy(aFirst, aText, std::strlen(aText));
        return;
    }
    if (colon > aText) copy(aFirst, aText, size_t(colon - aText));
    const char* value = colon + 1;
    while (*value == ' ') ++value;
    copy(aSecond, value, std::strlen(value));
}

int32_t SplitCsvField(int32_t aIndex, const char* aLine, char* aOut, int32_t aSize) {
    aOut[0] = 0;
    const char* p = aLine;
    for (int32_t i = 0; i < aIndex; ++i) {
        p = std::strchr(p, ',');
        if (!p) return int32_t(std::strlen(aLine));
        ++p;
    }
    while (*p == ' ') ++p;
    const char* end = std::strchr(p, ',');
    int32_t n = end ? int32_t(end - p) : int32_t(std::strlen(p));
    while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n')) --n;
    if (n > aSize - 1) n = aSize - 1;
    std::memcpy(aOut, p, size_t(n));
    aOut[n] = 0;
    return n;
}

int32_t SplitQuotedCsvField(int32_t aIndex, const char* aLine, char* aOut, int32_t aSize) {
    aOut[0] = 0;
    const char* p = aLine;
    if (!std::strncmp(p, "\xEF\xBB\xBF", 3)) p += 3;
    // Find the field's start: commas inside double quotes do not count.
    bool quoted = false;
    for (int32_t i = 0; i < aIndex; ++i) {
        while (*p && (quoted || *p != ',')) {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        if (!*p) return int32_t(std::strlen(aLine));
        ++p;
    }
    quoted = false;
    while (*p == ' ' || *p == '"') {
        if (*p == '"') quoted = !quoted;  // an opening quote protects the field's commas
        ++p;
    }
    const char* end = p;
    while (*end && (quoted || *end != ',')) {
        if (*end == '"') quoted = !quoted;
        ++end;
    }
    int32_t n = int32_t(end - p);
    while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n' || p[n - 1] == '"')) --n;
    if (n > aSize - 1) n = aSize - 1;
    std::memcpy(aOut, p, size_t(n));
    aOut[n] = 0;
    // Decoded from UTF-8; text that is not UTF-8 comes back unchanged.
    Tbuf<40> decoded;
    Tptr view;
    decoded.CopyFromUtf8(view, aOut, n);
    int32_t length = decoded.ByteLength();
    if (length > aSize - 1) length = aSize - 1;
    if (decoded.IsWide()) length &= ~1;
    std::memcpy(aOut, decoded.Ptr(), size_t(length));
    aOut[length] = 0;
    return length;
}

int32_t WriteApnTestData(const char* const* aArguments) {
    const char* kind = aArguments ? aArguments[0] : nullptr;
    if (!kind) return -1;
    Tbuf<512> path;
    ApnDataPath(path);
    if (std::strstr(kind, "phones")) return WriteLines(path, KPhones, 11, false);
    if (std::strstr(kind, "countries")) return WriteLines(path, KCountries, 9, false);
    if (std::strstr(kind, "network")) return WriteLines(path, KNetworks, 4, false);
    if (std::strstr(kind, "auto") || std::strstr(kind, "semi")) return WriteLines(path, KDialUp, 30, false);
    return -1;
}

int32_t WritePhoneBookTestData() {
    Tbuf<512> path;
    desktop::PhoneBookFilePath(path);
    return WriteLines(path, KPhoneBook, 26, true);
}

// ---- CWindowsApnData

int32_t CWindowsApnData::RunApnCommand(const char* aCommand, const char* const* aArguments) {
    if (TextEquals(aCommand, "PROCESSEND")) {
        Tbuf<512> path;
        ApnDataPath(path);
        return PathExists(path) ? 0 : -1;
    }
    if (TextEquals(aCommand, "PROCESSKILL")) return 0;
    if (TextEquals(aCommand, "PROCESS")) return WriteApnTestData(aArguments);
    if (TextEquals(aCommand, "FILLREC")) return FillRecords();
    if (TextEquals(aCommand, "FILLDUN")) return FillDialUp(false);
    if (TextEquals(aCommand, "IMPORTDUN")) return FillDialUp(true);
    if (TextEquals(aCommand, "FILLVER")) return FillVersions();
    return KErrNotSupported;
}

int32_t CWindowsApnData::FillRecords() {
    iRecords.clear();
    Tbuf<512> path;
    ApnDataPath(path);
    RGameFile file;
    if (OpenDataFile(file, path) != 0) return -1;
    char line[KLineSize];
    while (file.ReadLine(line, KLineSize) >= 0) {
        char id[32];
        CApnRecord record{};
        SplitCsvField(0, line, id, 32);
        SplitCsvField(1, line, record.iName, 128);
        if (!record.iName[0]) {
            iRecords.clear();
            CloseAndDelete(file, path);
            return KErrCorrupt;
        }
        record.iId = int32_t(std::strtol(id, nullptr, 10));
        iRecords.push_back(record);
    }
    CloseAndDelete(file, path);
    return iRecords.empty() ? KErrCorrupt : 0;
}

int32_t CWindowsApnData::FillDialUp(bool aImport) {
    iDunSettings.clear();
    Tbuf<512> path;
    if (aImport) ImportPath(path);
    else ApnDataPath(path);
    RGameFile file;
    if (OpenDataFile(file, path) != 0) return -1;
    char line[KLineSize];
    TDUNSettings record{};
    int32_t lineNumber = 0;
    const int32_t lastLine = aImport ? 15 : 14;
    while (file.ReadLine(line, KLineSize) >= 0) {
        if (lineNumber == 0) {
            record = TDUNSettings{};
            ClearColonPair(iPair);
        }
        const bool flag = std::strtol(line, nullptr, 10) != 0;
        switch (lineNumber) {
        case 0: Store(record.iText6, line); Store(record.iText9, line); break;
        case 1: Store(record.iText10, line); break;
        case 2: Store(record.iText2, line); break;
        case 3: Store(record.iText3, line); break;
        case 4: Store(record.iText5, line); break;
        case 5: Store(record.iText1, line); break;
        case 6: Store(record.iText13, line); break;
        case 7: Store(record.iText4, line); break;
        case 8: Store(record.iText12, line); break;
        case 9: record.iInts[1] = flag; break;
        case 10: Store(record.iText7, line); break;
        case 11: Store(record.iText8, line); break;
        case 12: record.iInts[2] = flag; break;
        case 13: Store(record.iText14, line); break;
        case 14: {
            char text[KLineSize];
            StoreLine(text, KLineSize, line);
            SplitColonPair(iPair.iFirst, iPair.iSecond, text);
            break;
        }
        case 15: Store(record.iText11, line); break;
        }
        if (lineNumber < lastLine) {
            ++lineNumber;
            continue;
        }
        lineNumber = 0;
        if (aImport) {
            record.iInts[0] = record.iText1[0] ? 1 : 0;
            iDunSettings.push_back(record);
            break;
        }
        record.iInts[0] = 1;
        iDunSettings.push_back(record);
    }
    CloseAndDelete(file, path);
    return 0;
}

int32_t CWindowsApnData::FillVersions() {
    iVersion1[0] = 0;
    iVersion2[0] = 0;
    Tbuf<512> path;
    ApnDataPath(path);
    RGameFile file;
    if (OpenDataFile(file, path) != 0) return -1;
    char line[KLineSize];
    for (int32_t n = 0; file.ReadLine(line, KLineSize) >= 0; ++n) {
        if (n == 0) Store(iVersion1, line);
        else if (n == 1) Store(iVersion2, line);
    }
    CloseAndDelete(file, path);
    return 0;
}

// ---- CWindowsPhoneBookData

int32_t CWindowsPhoneBookData::RunCommand(const char* aCommand, const char* const*) {
    if (TextEquals(aCommand, "PROCESS")) {
        iProcessStart = TickCountMs();
        return WritePhoneBookTestData();
    }
    if (TextEquals(aCommand, "PROCESSEND")) {
        if (TickCountMs() - iProcessStart <= 4999) return -1;
        Tbuf<512> path;
        desktop::PhoneBookFilePath(path);
        return PathExists(path) ? 0 : -1;
    }
    if (TextEquals(aCommand, "PROCESSKILL")) return 0;
    if (TextEquals(aCommand, "FILLREC")) return FillRecords();
    return KErrNotSupported;
}

int32_t CWindowsPhoneBookData::FillRecords() {
    iRecords.clear();
    Tbuf<512> path;
    desktop::PhoneBookFilePath(path);
    RGameFile file;
    if (OpenDataFile(file, path) != 0) return -1;
    char line[KLineSize];
    while (file.ReadLine(line, KLineSize) >= 0) {
        TPhoneBookRec record{};
        SplitQuotedCsvField(0, line, record.iName, 40);
        SplitQuotedCsvField(1, line, record.iNumber, 20);
        SplitQuotedCsvField(2, line, record.iType, 10);
        if (record.iNumber[0]) iRecords.push_back(record);
    }
    CloseAndDelete(file, path);
    return iRecords.empty() ? KErrCorrupt : 0;
}

} // namespace bluetooth_interface
