/*
 * Reads a user's point file of "longitude,latitude,name[,phone]" lines into points, and writes
 * such a line. The bytes come from memory or from a file in pieces; both ways cut them into
 * numbered lines and hand each to one line parser, which appends a point, skips the line or
 * records a refusal in the report. A bad line therefore costs only itself, and reading goes on.
 * Reader and writer share the same text cleaning, so a written name or phone holds no control byte
 * or '>' that could break the line or the stored text.
 */
#include "poi/UserPoiFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/files/GameFile.h"

namespace {

constexpr int32_t KMaxReported = 8;
constexpr size_t KMaxName = 255;

// Counts each refusal but describes only the first eight, so a file full of junk cannot make the
// report grow without bound.
void Refuse(TUserPoiFileReport& aReport, int32_t aLine, const char* aWhy) {
    if (aReport.iRefused++ < KMaxReported)
        aReport.iFirstErrors += "line " + std::to_string(aLine) + ": " + aWhy + "\n";
}

// The fields of a line: quoted fields keep their commas.
std::vector<std::string> SplitFields(const std::string& aLine) {
    // Splits at commas outside quotes; a doubled quote inside quotes stands for one. For example
    // "Bar, ""Joe""",020 gives the fields Bar, "Joe" and 020. There is always at least one field,
    // empty for an empty text, and ParseLine relies on that. A quote left open runs to the end of
    // the line.
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < aLine.size(); ++i) {
        const char c = aLine[i];
        if (quoted) {
            if (c == '"' && i + 1 < aLine.size() && aLine[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"' && !wasQuoted && field.find_first_not_of(' ') == std::string::npos) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
            wasQuoted = false;
        } else {
            field.push_back(c);
        }
    }
    fields.push_back(field);
    return fields;
}

std::string Trimmed(const std::string& aText) {
    const size_t a = aText.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = aText.find_last_not_of(" \t");
    return aText.substr(a, b - a + 1);
}

// A decimal number of degrees: false when the text is not one.
bool Degrees(const std::string& aText, double aLimit, int32_t& aOut) {
    const std::string t = Trimmed(aText);
    if (t.empty() || t.size() > 24) return false;
    // strtod would also take exponents, hexadecimal, "inf" and "nan", so only digits, points and
    // signs reach it. Something like "1-2" passes here and fails below, where the number must end
    // with the text.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (!end || *end != 0 || !std::isfinite(v) || std::fabs(v) > aLimit) return false;
    // Positions are whole numbers of 1/100,000 degree, rounded rather than truncated: 52.37403
    // becomes 5237403.
    aOut = int32_t(std::lround(v * 100000.0));
    return true;
}

// The name as the sets keep it: control bytes blank, '>' a '-', cut at a
// character boundary within 255 bytes; bytes that are not UTF-8 read as
// Latin-1.
std::string CleanText(const std::string& aText) {
    std::string out;
    for (size_t i = 0; i < aText.size();) {
        const unsigned char c = static_cast<unsigned char>(aText[i]);
        size_t n = c < 0x80 ? 1 : c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        bool valid = n > 0 && i + n <= aText.size();
        for (size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(aText[i + k]) & 0xC0) == 0x80;
        std::string ch;
        if (!valid) {
            // The byte becomes the two-byte form of the same code: 0xE9 turns into 0xC3 0xA9. Only
            // this one byte is consumed, so reading resumes at the next.
            ch.push_back(char(0xC0 | (c >> 6)));
            ch.push_back(char(0x80 | (c & 0x3F)));
            n = 1;
        } else if (n == 1) {
            // '>' separates the name from the phone in the stored text, so one inside a name would
            // be taken for the start of the phone.
            ch.push_back(c < 0x20 || c == 0x7F ? ' ' : c == '>' ? '-' : char(c));
        } else {
            ch = aText.substr(i, n);
        }
        // The limit is tested for the whole character, so a multi-byte one is never split.
        if (out.size() + ch.size() > KMaxName) break;
        out += ch;
        i += n;
    }
    return Trimmed(out);
}

void ParseLine(const std::string& aRaw, int32_t aNumber, const TRect& aMapArea, std::vector<TUserPoi>& aOut,
               TUserPoiFileReport& aReport) {
    std::string line = aRaw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // A UTF-8 byte order mark would otherwise make the first longitude fail as a number.
    if (aNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const std::string trimmed = Trimmed(line);
    // Blank and comment lines leave before the length test, so a long comment is not reported as
    // refused.
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') return;
    if (aRaw.size() > size_t(KUserPoiMaxLine)) return Refuse(aReport, aNumber, "longer than 1,024 bytes");
    // The coordinates first: most junk fails there, before the line is split.
    const size_t first = line.find(','), second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second == std::string::npos) return Refuse(aReport, aNumber, "fewer than three fields (longitude,latitude,name)");
    TPoint at;
    if (!Degrees(line.substr(0, first), 180.0, at.x))
        return Refuse(aReport, aNumber, "the longitude is no number from -180 to 180");
    if (!Degrees(line.substr(first + 1, second - first - 1), 90.0, at.y))
        return Refuse(aReport, aNumber, "the latitude is no number from -90 to 90");
    const std::vector<std::string> rest = SplitFields(line.substr(second + 1));
    // Two empty places stand in for the coordinates already read, so that index 2 is the name and
    // index 3 the phone.
    std::vector<std::string> fields{std::string(), std::string()};
    fields.insert(fields.end(), rest.begin(), rest.end());
    // A rectangle with right below left or bottom below top means no known area and turns the test
    // off. The sums are 64-bit, so adding the margin cannot overflow.
    if (aMapArea.right >= aMapArea.left && aMapArea.bottom >= aMapArea.top &&  // an area to be on
        (int64_t(at.x) < int64_t(aMapArea.left) - KUserPoiMapMargin ||
         int64_t(at.x) > int64_t(aMapArea.right) + KUserPoiMapMargin ||
         int64_t(at.y) < int64_t(aMapArea.top) - KUserPoiMapMargin ||
         int64_t(at.y) > int64_t(aMapArea.bottom) + KUserPoiMapMargin))
        return Refuse(aReport, aNumber, "the point lies off the map");
    const std::string name = CleanText(fields[2]);
    if (name.empty()) return Refuse(aReport, aNumber, "no name");
    if (aOut.size() >= size_t(KUserPoiMaxPoints)) return Refuse(aReport, aNumber, "more than 65,536 points");
    TUserPoi poi;
    poi.iPosition = at;
    poi.iText = name;
    if (fields.size() > 3) {
        std::string phone = CleanText(fields[3]);
        // Stores the phone in the form AppendPoiPhone uses: +3120 is kept as ">3120", and 020 as
        // ">+020".
        if (!phone.empty()) poi.iText += phone[0] == '+' ? ">" + phone.substr(1) : ">+" + phone;
    }
    // The number counts from 1 and includes blank, comment and refused lines, so it names the
    // line's place in the file itself.
    poi.iLine = aNumber;
    aOut.push_back(std::move(poi));
}

} // namespace

void ParseUserPoiBytes(const uint8_t* aBytes, int64_t aCount, const TRect& aMapArea, std::vector<TUserPoi>& aOut,
                       TUserPoiFileReport& aReport) {
    int64_t start = 0;
    while (start < aCount) {
        int64_t end = start;
        while (end < aCount && aBytes[end] != '\n') ++end;
        ++aReport.iLines;
        // A very long line is judged on its first bytes: it is refused anyway.
        const int64_t keep = std::min<int64_t>(end - start, KUserPoiMaxLine + 1);
        ParseLine(std::string(reinterpret_cast<const char*>(aBytes + start), size_t(keep)), aReport.iLines, aMapArea,
                  aOut, aReport);
        start = end + 1;
    }
}

// Appends to aOut without clearing it, so points already there count towards the limit. A file
// that cannot be opened gives KErrNotFound; refused lines do not change the result and show only
// in aReport.
int32_t ReadUserPoiFile(const Tdes& aPath, const TRect& aMapArea, std::vector<TUserPoi>& aOut,
                        TUserPoiFileReport& aReport) {
    RGameFile file;
    if (file.Open(aPath) != 0) return KErrNotFound;
    // In pieces, so that a huge file is never held whole.
    std::vector<uint8_t> buffer(1 << 16);
    std::string pending;
    for (;;) {
        const int32_t got = file.Read(buffer.data(), int32_t(buffer.size()));
        if (got <= 0) break;
        size_t from = 0;
        for (size_t i = 0; i < size_t(got); ++i) {
            if (buffer[i] != '\n') continue;
            // A line may span several pieces, so its start waits in pending. Once pending exceeds
            // the limit the rest of the line is dropped, which keeps memory bounded and still
            // leaves it long enough to be refused.
            if (pending.size() <= size_t(KUserPoiMaxLine))
                pending.append(reinterpret_cast<const char*>(buffer.data() + from),
                               std::min(i - from, size_t(KUserPoiMaxLine) + 1));
            ++aReport.iLines;
            ParseLine(pending, aReport.iLines, aMapArea, aOut, aReport);
            pending.clear();
            from = i + 1;
        }
        if (pending.size() <= size_t(KUserPoiMaxLine))
            pending.append(reinterpret_cast<const char*>(buffer.data() + from),
                           std::min(size_t(got) - from, size_t(KUserPoiMaxLine) + 1));
    }
    // The last line may lack a line feed; after a final line feed nothing is pending and no extra
    // line is counted.
    if (!pending.empty()) {
        ++aReport.iLines;
        ParseLine(pending, aReport.iLines, aMapArea, aOut, aReport);
    }
    return KErrNone;
}

// Gives the line without a line end. Values are written as degrees, longitude first, so 5237403
// becomes 52.374030 and reads back as the same number. For positions within the degree limits the
// longest result is 791 bytes (23 for the numbers, 512 for a name of 255 quotes, 256 for the
// phone), below the reader's limit.
std::string UserPoiLine(const TPoint& aPosition, const std::string& aNameUtf8, const std::string& aPhoneUtf8) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%.6f,%.6f,", aPosition.x / 100000.0, aPosition.y / 100000.0);
    std::string line = numbers;
    line += '"';
    for (char c : CleanText(aNameUtf8)) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
    const std::string phone = CleanText(aPhoneUtf8);
    if (!phone.empty()) {
        line += ',';
        for (char c : phone)
            if (c != ',' && c != '"') line += c;
    }
    return line;
}
