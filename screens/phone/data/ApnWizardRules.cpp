#include "screens/phone/data/ApnWizardRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/active/Active.h"
#include "services/request/RequestEncoding.h"

int32_t HasElapsedOrReset(int64_t& aStamp, int64_t aMs) {
    const int64_t now = TickCountMs();
    if (aStamp > now) {
        aStamp = now;
        return 0;
    }
    return now - aStamp >= aMs ? 1 : 0;
}

namespace apn_rules {

const TLanguageCountry KLanguageCountries[] = {
    {2041, "UK"},           {2044, "France"},      {2042, "Germany"},        {2043, "United States"},
    {2045, "Spain"},        {2046, "Italy"},       {2047, "Netherlands"},    {2048, "Belgium"},
    {2049, "Denmark"},      {2050, "Sweden"},      {2052, "Portugal"},       {2053, "Norway"},
    {2054, "Poland"},       {2055, "Czech Republic"}, {2056, "Turkey"},      {2057, "Hungary"},
    {2058, "Estonia"},      {2059, "Latvia"},      {2060, "Lithuania"},      {2064, "South Africa"},
    {2062, "Slovakia"},     {2069, "China"},       {2070, "China"},
};
const int32_t KLanguageCountryCount = int32_t(sizeof(KLanguageCountries) / sizeof(KLanguageCountries[0]));

int32_t IsValidIpAddress(const char* aText) {
    if (!aText || !aText[0]) return 1;
    std::string text(aText);
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text.resize(colon);
    int32_t parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty()) return 0;
        // The leading decimal number (blanks skipped, an optional sign; none
        // counts as 0); a negative or too large part fails, however long.
        const long long value = std::strtoll(part.c_str(), nullptr, 10);
        if (value < 0 || value > 255) return 0;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4 ? 1 : 0;
}

void SplitMakerModel(const char* aText, bluetooth_interface::TPhoneMakerModel& aOut) {
    aOut.iMaker[0] = aOut.iModel[0] = 0;
    if (!aText) return;
    while (*aText == ' ') ++aText;
    auto copy = [](char* aField, const char* aFrom, size_t aLength) {
        if (aLength > 63) aLength = 63;
        std::memcpy(aField, aFrom, aLength);
        aField[aLength] = 0;
    };
    const char* colon = std::strchr(aText, ':');
    if (!colon) {
        copy(aOut.iMaker, aText, std::strlen(aText));
        return;
    }
    copy(aOut.iMaker, aText, size_t(colon - aText));
    const char* model = colon + 1;
    while (*model == ' ') ++model;
    copy(aOut.iModel, model, std::strlen(model));
}

int32_t NextProbeAttempt(int32_t aAttempt, const char* aApn, const char* aInitString, std::string& aDial,
                         std::string& aContext) {
    static const char* const KDial[KDialAttempts] = {"*99#", "*99***1#", "*99*1*1*1#", "*99***5#", "*99***5#"};
    static const char* const KContext[KDialAttempts] = {"at+cgdcont=1,\"IP\",", "at+cgdcont=1,\"IP\",",
                                                         "at+cgdcont=1,\"IP\",", "at+cgdcont=5,\"IP\",",
                                                         "atz+cgdcont=5,\"IP\","};
    aDial.clear();
    aContext.clear();
    if (aAttempt < 0 || aAttempt >= KDialAttempts) return 0;
    std::string name = aApn ? aApn : "";
    if (name.empty()) {
        // The name quoted after the second comma of the context command.
        const char* p = aInitString ? std::strchr(aInitString, ',') : nullptr;
        p = p ? std::strchr(p + 1, ',') : nullptr;
        if (!p || p[1] != '"') return 0;
        const char* end = std::strchr(p + 2, '"');
        if (!end || end == p + 2 || end - (p + 2) > 127) return 0;
        name.assign(p + 2, size_t(end - (p + 2)));
    }
    aDial = KDial[aAttempt];
    aContext = std::string(KContext[aAttempt]) + "\"" + name + "\"";
    return 1;
}

namespace {

const char* const KMakerWords[] = {"Enfora",  "HP",      "i-mate",  "LG Electronics", "Motorola",      "Nokia",
                                   "O2",      "Orange",  "PalmOne", "Panasonic",      "Qtek",          "Sagem",
                                   "Samsung", "Sharp",   "Siemens", "Sony Ericsson",  "T-Mobile",      "Vodafone"};

bool EqualNoCase(const char* aA, const char* aB) {
    for (; *aA && *aB; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return *aA == *aB;
}

// Containment is case-sensitive.
bool Contains(const char* aText, const char* aPart) { return std::strstr(aText, aPart) != nullptr; }

} // namespace

int32_t MatchMakerRows(const std::vector<std::string>& aRows, const bluetooth_interface::TPhoneMakerModel& aStored,
                       const char* aPhoneName, int32_t& aSuggestion) {
    aSuggestion = -1;
    const char* name = aPhoneName ? aPhoneName : "";
    const int32_t rows = int32_t(aRows.size());
    for (int32_t pass = 0; pass < 3; ++pass) {
        bluetooth_interface::TPhoneMakerModel wanted = {};
        if (pass == 0) {
            wanted = aStored;
        } else if (pass == 1) {
            SplitMakerModel(name, wanted);
        } else {
            for (const char* word : KMakerWords)
                if (Contains(name, word)) {
                    std::snprintf(wanted.iMaker, sizeof wanted.iMaker, "%s", word);
                    break;
                }
        }
        if (!wanted.iMaker[0] && !wanted.iModel[0]) continue;
        int32_t mark = 0;  // 1 the makers are equal, 2 the wanted maker holds the row's
        for (int32_t row = 0; row < rows; ++row) {
            bluetooth_interface::TPhoneMakerModel have = {};
            if (pass == 1) {
                // The row's ":" goes: its whole name is its maker.
                std::string whole;
                for (const char c : aRows[size_t(row)])
                    if (c != ':') whole += c;
                SplitMakerModel(whole.c_str(), have);
            } else {
                SplitMakerModel(aRows[size_t(row)].c_str(), have);
            }
            bool accept = false;
            if (wanted.iMaker[0] && have.iMaker[0]) {
                if (EqualNoCase(wanted.iMaker, have.iMaker)) {
                    aSuggestion = row;
                    mark = 1;
                } else if (pass == 1 && Contains(wanted.iMaker, have.iMaker)) {
                    aSuggestion = row;
                    mark = 2;
                } else if (Contains(have.iMaker, wanted.iMaker) && aSuggestion < 0) {
                    aSuggestion = row;
                }
            }
            if (wanted.iModel[0] && have.iModel[0]) {
                if (EqualNoCase(wanted.iModel, have.iModel)) {
                    aSuggestion = row;
                    if (mark == 1) accept = true;
                } else if (Contains(have.iModel, wanted.iModel)) {
                    aSuggestion = row;
                }
            }
            if (mark == 1 && !wanted.iModel[0] && !have.iModel[0]) accept = true;
            if (mark == 2 && row == rows - 1) accept = true;
            if (accept && aSuggestion >= 0) return 1;
        }
    }
    return 0;
}

namespace {

// Appends the field escaped and a separator when the whole fits below the
// bound; false (nothing appended) when it does not.
bool AppendField(std::string& aOut, const char* aText) {
    std::string field;
    for (const char* p = aText; *p; ++p) {
        if (*p == '\\' || *p == '|') field += '\\';
        field += *p;
    }
    field += '|';
    if (aOut.size() + field.size() > size_t(KReportBuffer - 1)) return false;
    aOut += field;
    return true;
}

} // namespace

std::string BuildReportText(const bluetooth_interface::TDUNSettings& s,
                            const bluetooth_interface::TPhoneMakerModel& aPhone, int32_t aCredentialsTyped) {
    std::string out;
    const char* const fields[] = {s.iInitString, s.iDialString, s.iDns1,         s.iDns2,    s.iExtraAddress,
                                  s.iApn,        s.iProviderName, s.iIpAddress,  s.iCategory};
    bool fits = true;
    for (const char* f : fields) fits = fits && AppendField(out, f);
    fits = fits && AppendField(out, s.iProviderFlag1 ? "1" : "0");
    fits = fits && AppendField(out, aCredentialsTyped ? "*" : s.iUserName);
    fits = fits && AppendField(out, aCredentialsTyped ? "*" : s.iPassword);
    fits = fits && AppendField(out, s.iProviderFlag2 ? "1" : "0");
    fits = fits && AppendField(out, s.iCountry);
    fits = fits && AppendField(out, s.iLoginScript);
    fits = fits && AppendField(out, aPhone.iMaker);
    fits = fits && AppendField(out, aPhone.iModel);
    if (!out.empty()) out.pop_back();
    return out;
}

void ScrambleReport(std::string& aText) {
    for (size_t i = 1; i < aText.size(); ++i)
        aText[i] = char(uint8_t(aText[i]) ^ uint8_t(KReportKey[i % 8]) ^ uint8_t(aText[i - 1]));
}

void UnscrambleReport(std::string& aText) {
    for (size_t i = aText.size(); i-- > 1;)
        aText[i] = char(uint8_t(aText[i]) ^ uint8_t(KReportKey[i % 8]) ^ uint8_t(aText[i - 1]));
}

std::string ReportBody(const std::string& aScrambled) {
    // Byte by byte, so that a cut never splits the code of one byte.
    std::string body = "data=";
    size_t encoded = 0;
    for (const char c : aScrambled) {
        TByteBuffer code;
        const uint8_t byte = uint8_t(c);
        if (!UrlEncodeBytes(&byte, 1, code)) return std::string();
        const size_t n = size_t(code.Length());
        if (encoded + n > size_t(KEncodedMax) || body.size() + n > size_t(KBodyMax)) break;
        body.append(reinterpret_cast<const char*>(code.Data()), n);
        encoded += n;
    }
    return body;
}

} // namespace apn_rules
