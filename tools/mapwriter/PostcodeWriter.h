// Writes a postcode file (docs/formats/postcode-files.md) from the codes and
// their points, and gathers them from addresses.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

struct TPostcodeEntry {
    std::string iCode;   // "SW1A 1AA", printable ASCII, at most 15 characters
    int32_t iX = 0, iY = 0;
};

// The file's bytes; entries sorted by their key (upper case, no blanks).
// aCut > 0 writes a file cut to its first aCut entries. Throws
// std::invalid_argument for a code that is empty, too long or not ASCII,
// and for two entries of one key.
TBytes WritePostcodeFile(std::vector<TPostcodeEntry> aEntries, int32_t aCut = 0);

// Postcodes of addresses: each code once, at the mean point of its addresses.
class CPostcodeCollector {
public:
    // A code as an address gives it; false when it is no usable postcode.
    bool Add(const std::string& aCode, int32_t aX, int32_t aY);
    std::vector<TPostcodeEntry> Entries() const;

private:
    struct TSum {
        std::string iCode;
        double iX = 0, iY = 0;
        int32_t iCount = 0;
    };
    std::map<std::string, TSum> iSums;
};

} // namespace mapwriter
