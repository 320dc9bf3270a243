/*
 * Turns postcodes and their points into the bytes of a postcode file. CPostcodeCollector sums
 * address points under each PostcodeKey and yields one mean point per key; WritePostcodeFile
 * checks, sorts and lays out entries. Both test codes with UsableCode, so the collector's entries
 * pass the writer's checks for unusable codes and repeated keys.
 */
#include "tools/mapwriter/PostcodeWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "search/PostcodeFile.h"

namespace mapwriter {

namespace {

// Low byte first: 0x01020304 goes out as 04 03 02 01.
void Word(TBytes& aOut, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}

bool UsableCode(const std::string& aCode) {
    if (aCode.empty() || aCode.size() > size_t(KPostcodeMaxLength) || PostcodeKey(aCode).empty()) return false;
    for (char c : aCode)
        if (c < 32 || c > 126) return false;
    return true;
}

}  // namespace

TBytes WritePostcodeFile(std::vector<TPostcodeEntry> aEntries, int32_t aCut) {
    for (const TPostcodeEntry& e : aEntries)
        if (!UsableCode(e.iCode)) throw std::invalid_argument("postcode \"" + e.iCode + "\" cannot be stored");
    // Puts equal keys side by side, which the comparison of neighbours below relies on.
    std::sort(aEntries.begin(), aEntries.end(), [](const TPostcodeEntry& a, const TPostcodeEntry& b) {
        return PostcodeKey(a.iCode) < PostcodeKey(b.iCode);
    });
    for (size_t i = 1; i < aEntries.size(); ++i)
        if (PostcodeKey(aEntries[i].iCode) == PostcodeKey(aEntries[i - 1].iCode))
            throw std::invalid_argument("postcode \"" + aEntries[i].iCode + "\" given twice");
    const uint32_t all = uint32_t(aEntries.size());
    // A cut beyond the list is capped: aCut 500 with 200 entries gives 200.
    const uint32_t cut = aCut > 0 ? std::min(all, uint32_t(aCut)) : all;
    TBytes texts, entries;
    for (const TPostcodeEntry& e : aEntries) {
        // Offsets count from the start of the text block: after "AB1" (a length byte and three
        // characters) the next entry gets 4.
        Word(entries, uint32_t(texts.size()));
        Word(entries, uint32_t(e.iX));
        Word(entries, uint32_t(e.iY));
        texts.push_back(uint8_t(e.iCode.size()));
        texts.insert(texts.end(), e.iCode.begin(), e.iCode.end());
    }
    TBytes out = {'N', 'A', 'V', 'P', 'O', 'S', 'T', '1'};
    Word(out, aCut > 0 ? KPostcodeFileCut : 0);
    Word(out, all);
    Word(out, cut);
    Word(out, uint32_t(texts.size()));
    // Two zero words fill the header to 32 bytes; the entries start there, 12 bytes each.
    Word(out, 0);
    Word(out, 0);
    out.insert(out.end(), entries.begin(), entries.end());
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}

bool CPostcodeCollector::Add(const std::string& aCode, int32_t aX, int32_t aY) {
    std::string code = aCode;
    while (!code.empty() && code.back() == ' ') code.pop_back();
    while (!code.empty() && code.front() == ' ') code.erase(code.begin());
    if (!UsableCode(code)) return false;
    TSum& sum = iSums[PostcodeKey(code)];
    // The first spelling given stands for all later ones of the same key.
    if (sum.iCount == 0) sum.iCode = code;
    sum.iX += aX;
    sum.iY += aY;
    ++sum.iCount;
    return true;
}

std::vector<TPostcodeEntry> CPostcodeCollector::Entries() const {
    std::vector<TPostcodeEntry> out;
    // Add creates a sum and counts it in one go, so iCount is at least 1 here.
    for (const auto& [key, sum] : iSums)
        out.push_back(TPostcodeEntry{sum.iCode, int32_t(std::lround(sum.iX / sum.iCount)),
                                     int32_t(std::lround(sum.iY / sum.iCount))});
    return out;
}

} // namespace mapwriter
