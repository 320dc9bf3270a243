#include "screens/phone/data/ApnDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/HostPaths.h"
#include "foundation/active/Errors.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KMaxProblemsKept = 20;
constexpr int32_t KMaxNameBytes = 127;

template <size_t N> void CopyField(char (&aField)[N], const std::string& aText) {
    const size_t n = aText.size() < N - 1 ? aText.size() : N - 1;
    std::memcpy(aField, aText.data(), n);
    aField[n] = 0;
}

bool EqualNoCase(const std::string& aA, const char* aB) {
    const size_t n = std::strlen(aB);
    if (aA.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = aA[i], b = aB[i];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return true;
}

// A whole decimal number (an optional minus sign, then digits): true and its value.
bool ParseNumber(const std::string& aText, int32_t& aOut) {
    if (aText.empty() || aText.size() > 9) return false;
    size_t i = aText[0] == '-' ? 1 : 0;
    if (i == aText.size()) return false;
    for (size_t j = i; j < aText.size(); ++j)
        if (aText[j] < '0' || aText[j] > '9') return false;
    aOut = int32_t(std::strtol(aText.c_str(), nullptr, 10));
    return true;
}

std::vector<std::string> SplitBars(const std::string& aLine) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t bar = aLine.find('|', start);
        out.push_back(aLine.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

class TParser {
public:
    explicit TParser(TApnTables& aOut) : iOut(aOut) {}

    void Problem(int32_t aLine, const std::string& aText) {
        ++iOut.iSkipped;
        if (int32_t(iOut.iProblems.size()) < KMaxProblemsKept)
            iOut.iProblems.push_back("line " + std::to_string(aLine) + ": " + aText);
    }

    bool Name(int32_t aLine, const std::string& aText, const char* aWhat) {
        if (aText.empty()) {
            Problem(aLine, std::string("the ") + aWhat + " has no name");
            return false;
        }
        if (aText.size() > size_t(KMaxNameBytes)) {
            Problem(aLine, std::string("the ") + aWhat + " name is longer than 127 bytes");
            return false;
        }
        if (!IsSafeApnText(aText.c_str())) {
            Problem(aLine, std::string("the ") + aWhat + " name holds a double quote or a control character");
            return false;
        }
        return true;
    }

    // One line without its line end; true when it was taken as an entry.
    bool Line(int32_t aNumber, const std::string& aLine) {
        if (aLine.empty() || aLine[0] == '#') return false;
        const std::vector<std::string> f = SplitBars(aLine);
        const std::string& kind = f[0];
        int32_t id = 0, parent = 0;
        if (kind == "maker" || kind == "country") {
            if (f.size() != 3) return Problem(aNumber, kind + " needs 3 fields, it has " + std::to_string(f.size())), false;
            if (!ParseNumber(f[1], id)) return Problem(aNumber, "the id \"" + f[1] + "\" is no number"), false;
            if (!Name(aNumber, f[2], kind.c_str())) return false;
            (kind == "maker" ? iOut.iMakers : iOut.iCountries).push_back({id, -1, f[2]});
            return true;
        }
        if (kind == "network") {
            if (f.size() != 4) return Problem(aNumber, "network needs 4 fields, it has " + std::to_string(f.size())), false;
            if (!ParseNumber(f[1], id)) return Problem(aNumber, "the id \"" + f[1] + "\" is no number"), false;
            if (!ParseNumber(f[2], parent)) return Problem(aNumber, "the country \"" + f[2] + "\" is no number"), false;
            if (!Name(aNumber, f[3], "network")) return false;
            iOut.iNetworks.push_back({id, parent, f[3]});
            return true;
        }
        if (kind == "settings") return Settings(aNumber, f);
        if (kind == "auto") {
            if (f.size() != 5) return Problem(aNumber, "auto needs 5 fields, it has " + std::to_string(f.size())), false;
            if (!ParseNumber(f[4], id)) return Problem(aNumber, "the network \"" + f[4] + "\" is no number"), false;
            if (!Name(aNumber, f[1], "phone") || !Name(aNumber, f[2], "maker")) return false;
            if (f[2].size() > 63 || f[3].size() > 63 || !IsSafeApnText(f[3].c_str()))
                return Problem(aNumber, "the maker or model is longer than 63 bytes or unsafe"), false;
            TApnAutoRow row;
            row.iPhoneName = f[1];
            row.iMakerModel = {};
            CopyField(row.iMakerModel.iMaker, f[2]);
            CopyField(row.iMakerModel.iModel, f[3]);
            row.iNetwork = id;
            iOut.iAuto.push_back(row);
            return true;
        }
        Problem(aNumber, "unknown entry \"" + kind.substr(0, 32) + "\"");
        return false;
    }

    bool Settings(int32_t aNumber, const std::vector<std::string>& f) {
        // settings|network|maker or *|apn|dial|user|password|dns1|dns2|ip|credentials
        if (f.size() != 11) return Problem(aNumber, "settings needs 11 fields, it has " + std::to_string(f.size())), false;
        TApnSettingsRow row;
        if (!ParseNumber(f[1], row.iNetwork)) return Problem(aNumber, "the network \"" + f[1] + "\" is no number"), false;
        if (f[2] == "*") row.iMaker = -1;
        else if (!ParseNumber(f[2], row.iMaker)) return Problem(aNumber, "the maker \"" + f[2] + "\" is no number"), false;
        const std::string& apn = f[3];
        if (apn.empty() || apn.size() > size_t(KMaxNameBytes))
            return Problem(aNumber, "the access point name is empty or longer than 127 bytes"), false;
        if (!IsSafeApnText(apn.c_str()))
            return Problem(aNumber, "the access point name holds a double quote or a control character"), false;
        if (!IsSafeDialString(f[4].c_str()) || f[4].size() > 40)
            return Problem(aNumber, "the dial string may hold only digits, *, # and +"), false;
        for (int32_t i = 5; i <= 9; ++i) {
            if (f[size_t(i)].size() > 63 || !IsSafeApnText(f[size_t(i)].c_str()))
                return Problem(aNumber, "field " + std::to_string(i + 1) +
                                            " is longer than 63 bytes or holds a double quote or a control character"),
                       false;
        }
        if (f[10] != "0" && f[10] != "1") return Problem(aNumber, "the credentials flag is neither 0 nor 1"), false;
        TDUNSettings& s = row.iSettings;
        s.Clear();
        CopyField(s.iApn, apn);
        CopyField(s.iDialString, f[4]);
        CopyField(s.iUserName, f[5]);
        CopyField(s.iPassword, f[6]);
        CopyField(s.iDns1, f[7]);
        CopyField(s.iDns2, f[8]);
        CopyField(s.iIpAddress, f[9]);
        s.iProviderFlag1 = f[10] == "1" ? 1 : 0;
        // The context command names the access point; nothing of the file
        // goes into a command but the checked name.
        const std::string init = "AT+CGDCONT=1,\"IP\",\"" + apn + "\"";
        CopyField(s.iInitString, init);
        iOut.iSettings.push_back(row);
        return true;
    }

    // Names the settings by their network and its country; drops those
    // whose network is missing.
    void Resolve() {
        std::vector<TApnSettingsRow> kept;
        for (TApnSettingsRow& row : iOut.iSettings) {
            const TApnRow* network = nullptr;
            for (const TApnRow& n : iOut.iNetworks)
                if (n.iId == row.iNetwork) { network = &n; break; }
            if (!network) {
                Problem(0, "settings for the network " + std::to_string(row.iNetwork) + " that is not listed");
                continue;
            }
            CopyField(row.iSettings.iProviderName, network->iName);
            for (const TApnRow& c : iOut.iCountries)
                if (c.iId == network->iParent) { CopyField(row.iSettings.iCountry, c.iName); break; }
            kept.push_back(row);
        }
        iOut.iSettings.swap(kept);
    }

private:
    TApnTables& iOut;
};

} // namespace

int32_t IsSafeApnText(const char* aText) {
    if (!aText) return 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(aText); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '"') return 0;
    return 1;
}

int32_t IsSafeDialString(const char* aText) {
    if (!aText) return 1;
    for (const char* p = aText; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '*' || *p == '#' || *p == '+')) return 0;
    return 1;
}

int32_t ParseApnDatabase(const char* aText, size_t aLength, TApnTables& aOut) {
    aOut = TApnTables();
    TParser parser(aOut);
    int32_t taken = 0, number = 0;
    size_t pos = 0;
    if (aLength >= 3 && !std::memcmp(aText, "\xEF\xBB\xBF", 3)) pos = 3;
    while (pos < aLength) {
        size_t end = pos;
        while (end < aLength && aText[end] != '\n') ++end;
        ++number;
        size_t stop = end;
        if (stop > pos && aText[stop - 1] == '\r') --stop;
        if (stop - pos > size_t(TApnTables::KMaxLine)) {
            parser.Problem(number, "longer than 1024 bytes");
        } else if (std::memchr(aText + pos, 0, stop - pos)) {
            parser.Problem(number, "holds a NUL byte");
        } else if (taken >= TApnTables::KMaxEntries) {
            const std::string line(aText + pos, stop - pos);
            if (!line.empty() && line[0] != '#') {
                parser.Problem(number, "more than 20000 entries: the rest of the file is left out");
                break;
            }
        } else if (parser.Line(number, std::string(aText + pos, stop - pos))) {
            ++taken;
        }
        pos = end + 1;
    }
    parser.Resolve();
    return taken;
}

// ---- the desktop database

CApnTextDatabase::CApnTextDatabase(std::string aPath) : iPath(std::move(aPath)) {}

int32_t CApnTextDatabase::Init() {
    if (iPath.empty()) {
        const Tdes& base = GetBasePath();
        iPath.assign(reinterpret_cast<const char*>(base.Ptr()), size_t(base.ByteLength()));
        if (!iPath.empty() && iPath.back() != '\\' && iPath.back() != '/') iPath += '/';
        iPath += "apn/apndb.txt";
        // The base path may use the unit's separator.
        for (char& c : iPath)
            if (c == '\\') c = '/';
    }
    std::ifstream file(iPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "apn database: %s cannot be read\n", iPath.c_str());
        return KErrNotFound;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int32_t taken = ParseApnDatabase(text.data(), text.size(), iTables);
    for (const std::string& problem : iTables.iProblems)
        std::fprintf(stderr, "apn database: %s: %s (left out)\n", iPath.c_str(), problem.c_str());
    if (iTables.iSkipped > int32_t(iTables.iProblems.size()))
        std::fprintf(stderr, "apn database: %s: %d more lines left out\n", iPath.c_str(),
                     int(iTables.iSkipped - int32_t(iTables.iProblems.size())));
    std::fprintf(stderr, "apn database: %d entries: %d makers, %d countries, %d networks, %d settings\n", int(taken),
                 int(iTables.iMakers.size()), int(iTables.iCountries.size()), int(iTables.iNetworks.size()),
                 int(iTables.iSettings.size()));
    return KErrNone;
}

int32_t CApnTextDatabase::Load(const std::vector<TApnRow>& aRows, int32_t aParent) {
    iRecords.clear();
    for (const TApnRow& row : aRows)
        if (aParent < 0 || row.iParent == aParent) iRecords.push_back(row);
    iRecordsState = 1;
    return KErrNone;
}

int32_t CApnTextDatabase::PollRecords() { return iRecordsState == 1 ? 0 : iRecordsState == 0 ? KErrNotReady : -1; }

int32_t CApnTextDatabase::RecordName(int32_t aIndex, char* aBuffer, int32_t aSize) {
    if (!aBuffer || aSize <= 0) return -1;
    aBuffer[0] = 0;
    if (aIndex < 0 || aIndex >= RecordCount()) return -1;
    const std::string& name = iRecords[size_t(aIndex)].iName;
    const size_t n = name.size() < size_t(aSize - 1) ? name.size() : size_t(aSize - 1);
    std::memcpy(aBuffer, name.data(), n);
    aBuffer[n] = 0;
    return iRecords[size_t(aIndex)].iId;
}

int32_t CApnTextDatabase::RecordId(int32_t aIndex) {
    return aIndex >= 0 && aIndex < RecordCount() ? iRecords[size_t(aIndex)].iId : -1;
}

void CApnTextDatabase::CollectSettings(int32_t aMaker, int32_t aNetwork) {
    iFound.clear();
    // The maker's own settings first, then those for any maker.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (const TApnSettingsRow& row : iTables.iSettings)
            if (row.iNetwork == aNetwork && (pass == 0 ? row.iMaker >= 0 && row.iMaker == aMaker : row.iMaker < 0))
                iFound.push_back(row.iSettings);
}

int32_t CApnTextDatabase::StartAutomatic(const TPhoneDiscoveryRec& aDevice, int32_t, int32_t) {
    iFound.clear();
    iDetected = {};
    iSettingsState = -1;
    for (const TApnAutoRow& row : iTables.iAuto) {
        if (!EqualNoCase(row.iPhoneName, aDevice.iName)) continue;
        iDetected = row.iMakerModel;
        int32_t maker = -1;
        for (const TApnRow& m : iTables.iMakers)
            if (EqualNoCase(m.iName, row.iMakerModel.iMaker)) { maker = m.iId; break; }
        CollectSettings(maker, row.iNetwork);
        iSettingsState = 1;
        break;
    }
    return KErrNone;
}

int32_t CApnTextDatabase::StartSemiAutomatic(int32_t aMakerId, int32_t aNetworkId) {
    CollectSettings(aMakerId, aNetworkId);
    iSettingsState = 1;
    return KErrNone;
}

int32_t CApnTextDatabase::PollSettings() { return iSettingsState == 1 ? 0 : -1; }

int32_t CApnTextDatabase::GetSettings(int32_t aIndex, TDUNSettings& aOut) {
    if (aIndex < 0 || aIndex >= SettingsCount()) return KErrNotFound;
    aOut = iFound[size_t(aIndex)];
    return KErrNone;
}

int32_t CApnTextDatabase::GetDetectedMakerModel(TPhoneMakerModel& aOut) {
    aOut = iDetected;
    return KErrNone;
}

} // namespace bluetooth_interface
