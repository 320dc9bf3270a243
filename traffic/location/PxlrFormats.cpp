/*
 * Turns location references from two forms, a packed bit form and a line-based text form, into one
 * list of LR-points, and supplies the log hook and the derived rating figures of the decoding. On
 * the binary path a bit reader feeds the parser, which checks length and header and keeps raw
 * codes; a second step converts those codes to map units, degrees and metres. That step does no
 * checking of its own, so it relies on a parse that returned 0. The text path reads, checks and
 * converts in one pass, and its one sign of failure to the caller is an empty point list.
 */
#include "traffic/location/PxlrFormats.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <numeric>

#include "foundation/active/Errors.h"

namespace {

// Shared by the whole program; while it is null, PxlrLog returns before formatting anything.
TPxlrLogSink gSink = nullptr;

// Longest file name that Bitstream opens; the constructor cuts a longer path to this many
// characters.
constexpr int32_t KMaxPathLength = 259;

}  // namespace

void SetPxlrLogSink(TPxlrLogSink aSink) { gSink = aSink; }

// The sink gets a pointer to a buffer on this function's stack, so it must copy the text if it
// wants to keep it. Messages are cut at 511 characters.
void PxlrLog(int32_t aLevel, const char* aFormat, ...) {
    if (!gSink) return;
    char text[512];
    va_list args;
    va_start(args, aFormat);
    std::vsnprintf(text, sizeof text, aFormat, args);
    va_end(args);
    gSink(aLevel, text);
}

// Lowers only the amounts of work per step, for example from 100 to 5 nodes and from 30 to 10 area
// lines by default. Weights and thresholds stay as they are, so Derive need not run again because
// of it.
void TPXLRDecoderParams::SetSmallSteps() {
    iNodesPerStep = 5;
    iAreaLinesPerStep = 10;
    iNodeLinesPerStep = 5;
    iRouteElementsPerStep = 50;
}

// Must run again after any weight changes, since the factors and thresholds are not updated
// elsewhere here. The three attribute weights may not all be zero, because their sum becomes a
// divisor. With the default weights the results equal the defaults in the header.
void TPXLRDecoderParams::Derive() {
    constexpr int32_t KBestScore = 100;  // the first entry of the distance and score tables
    iMaxAttributePoints = KBestScore * iFowWeight + KBestScore * iBearingWeight + KBestScore * iFrcWeight;
    // The common multiple puts distance points and attribute points on one scale, so that the
    // weights alone set their balance. By default the attribute maximum is 100 * (2 + 6 + 2) =
    // 1000 and l is 1000, which gives a distance factor of 10 * 5 = 50 and an attribute factor of
    // 1 * 5 = 5. Both parts then reach at most 5000.
    const int32_t l = std::lcm(iMaxAttributePoints, KBestScore);
    iDistanceFactor = l / KBestScore * iDistanceWeight;
    iAttributeFactor = l / iMaxAttributePoints * iAttributeWeight;
    // Two fifths of the best attribute rating: 2 * 5 * 1000 * 1 / 5 = 2000 by default.
    iMinAttributeRating = 2 * iAttributeWeight * iMaxAttributePoints * (l / iMaxAttributePoints) / 5;
    // Three fifths of the best total, but at least the full attribute part. By default that is
    // max(3 * (5000 + 5000) / 5, 5000) = 6000, so perfect attributes alone do not reach it.
    iMinTotalRating = std::max(3 * (KBestScore * iDistanceFactor + iAttributeFactor * iMaxAttributePoints) / 5,
                               iAttributeFactor * iMaxAttributePoints);
    iSimilarityWindow = 15 * 10000 / 100;
}

// ---- Bitstream ----------------------------------------------------------------------------

Bitstream::Bitstream(const char* aPath, int32_t aType) {
    const char* path = aPath ? aPath : "";
    char name[KMaxPathLength + 1];
    std::snprintf(name, sizeof name, "%s", path);
    if (aType == 1) {
        iFile = std::fopen(name, "rb");
        if (!iFile) {
            std::fprintf(stderr, "Bitstream::Bitstream: cannot open file '%s'\n", name);
            iError = EOpen;
            return;
        }
        // Marks the whole buffer as consumed, so that Refill loads a full 1024 bytes and sets the
        // position back to 0.
        iBitPosition = KBufferBytes * 8;
        Refill();
    } else if (aType == 2) {
        iFile = std::fopen(name, "wb");
        if (!iFile) {
            std::fprintf(stderr, "Bitstream::Bitstream: cannot create file '%s'\n", name);
            iError = EOpen;
        }
    } else {
        std::fprintf(stderr, "Bitstream::Bitstream: unknown bitstream type %d\n", int(aType));
        iError = EType;
    }
}

Bitstream::~Bitstream() {
    if (iFile) std::fclose(iFile);
}

// Keeps the pointer without copying the bytes, so the caller's block must outlive the reading.
// Null data counts as length 0. Mode 1 loads the first bytes at once.
void Bitstream::AttachMemory(const uint8_t* aData, int32_t aLength, int32_t aMode) {
    iMemory = aData;
    iMemoryLength = aData ? std::max(aLength, 0) : 0;
    iMemoryPosition = 0;
    std::memset(iBuffer, 0, sizeof iBuffer);
    iValid = KBufferBytes;
    iBitPosition = 0;
    iTotalBits = 0;
    iEnd = 0;
    if (aMode == 1) {
        iBitPosition = KBufferBytes * 8;
        Refill();
    }
}

// Drops the consumed whole bytes, moves the unread rest to the front and tops the buffer up from
// the file or memory block. The part without data is zeroed, so reading past the end yields zero
// bits and no failure; callers have to track the length themselves.
void Bitstream::Refill() {
    const int32_t p = iBitPosition / 8;
    if (p <= 0) return;
    const int32_t unread = std::max(iValid - p, 0);
    std::memmove(iBuffer, iBuffer + p, size_t(unread));
    std::memset(iBuffer + unread, 0, size_t(KBufferBytes - unread));
    iValid = unread;
    if (iFile) {
        const size_t got = std::fread(iBuffer + unread, 1, size_t(p), iFile);
        if (got == 0) {
            iEnd = 1;
            iError = std::ferror(iFile) ? ERead : EEndOfFile;
        } else if (got < size_t(p)) {
            iEnd = 1;
        }
        iValid = unread + int32_t(got);
    } else if (iMemory) {
        const int32_t n = std::min(p, iMemoryLength - iMemoryPosition);
        if (n > 0) {
            std::memcpy(iBuffer + unread, iMemory + iMemoryPosition, size_t(n));
            iMemoryPosition += n;
            iValid = unread + n;
        }
        if (iMemoryPosition >= iMemoryLength) iEnd = 1;
    }
    // Only whole bytes were dropped, so the bits already used in the first remaining byte must
    // still be skipped. Position 8021, for example, drops 1002 bytes and becomes 5.
    iBitPosition %= 8;
}

// Returns the next bits without consuming them, though it may move the buffer. Five bytes are
// enough for any field: at most 7 skipped bits plus 32 wanted bits make 39 of the 40.
uint32_t Bitstream::Peek(int32_t aBits) {
    if (aBits <= 0) return 0;
    if (aBits > 32) aBits = 32;
    if (KBufferBytes * 8 - iBitPosition < aBits + 8) Refill();
    const int32_t byte = iBitPosition / 8, shift = iBitPosition % 8;
    uint64_t word = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t at = byte + i;
        // The window may reach beyond the buffer even when the field itself does not; those bytes
        // count as zero and are shifted out.
        word = word << 8 | (at < KBufferBytes ? iBuffer[at] : 0u);
    }
    // 40 bits from the byte at the bit position: the field follows the
    // skipped bits of that byte.
    return uint32_t((word >> (40 - shift - aBits)) & ((uint64_t(1) << aBits) - 1));
}

uint32_t Bitstream::ReadUnsigned(int32_t aBits) {
    const uint32_t value = Peek(aBits);
    iBitPosition += aBits;
    iTotalBits += aBits;
    return value;
}

int32_t Bitstream::ReadSigned(int32_t aBits) {
    uint32_t value = ReadUnsigned(aBits);
    // Extends the sign by setting all bits above the field: the 16-bit value 0xFFFE becomes -2. A
    // 32-bit field already has its sign in place, and a 1-bit field stays 0 or 1.
    if (aBits > 1 && aBits < 32 && (value >> (aBits - 1)) & 1) value |= ~((uint32_t(1) << aBits) - 1);
    return int32_t(value);
}

// ---- The binary form ------------------------------------------------------------------------

int32_t CPXLRIntermediate::Read(const void* aData, int32_t aLength, int32_t aKind, TPXLRDecoderParams& aParams) {
    Bitstream memory;
    Bitstream* stream = &memory;
    Bitstream* file = nullptr;
    int64_t bits = 0;
    if (aKind == 0) {
        memory.AttachMemory(static_cast<const uint8_t*>(aData), aLength, 1);
        bits = int64_t(std::max(aLength, 0)) * 8;
    } else if (aKind == 1) {
        const char* path = static_cast<const char*>(aData);
        file = new Bitstream(path, 1);
        // Only a failed open stops here, and it leaves aParams.iError unchanged. An empty file
        // passes on and fails the header length test below with EPxlrSource.
        if (file->Error() == Bitstream::EOpen) {
            delete file;
            return KErrGeneral;
        }
        // A second handle measures the size, so that the read position of the stream is not
        // disturbed.
        std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
        if (!f) {
            delete file;
            return KErrGeneral;
        }
        std::fseek(f, 0, SEEK_END);
        bits = int64_t(std::max(0L, std::ftell(f))) * 8;
        std::fclose(f);
        stream = file;
    } else {
        PxlrLog(1, "[CPXLRIntermediate::Read] Unsupported pxlr data source!");
        aParams.iError = EPxlrSource;
        return KErrGeneral;
    }
    const auto finish = [&](int32_t aResult) {
        delete file;
        return aResult;
    };
    using P = TPXLRDecoderParams;
    // Derives the point count from the length before any bit is read. 212 bytes are 1696 bits:
    // (1696 - 128) / 56 + 2 = 30 points, which is allowed; 219 bytes give 31 and are refused.
    if ((bits - P::KHeaderBits - P::KFirstBits - P::KLastBits) / P::KMiddleBits + 2 > P::KMaxPoints) {
        aParams.iError = EPxlrTooManyPoints;
        return finish(-9);
    }
    iMiddle.clear();
    int64_t left = bits;
    auto fail = [&](int32_t aCode) {
        aParams.iError = aCode;
        return finish(-1);
    };
    if (left < P::KHeaderBits) return fail(EPxlrSource);
    stream->ReadUnsigned(3);
    iAreaFlag = int32_t(stream->ReadUnsigned(1));
    iAttributeFlag = int32_t(stream->ReadUnsigned(1));
    iVersion = int32_t(stream->ReadUnsigned(3));
    left -= P::KHeaderBits;
    if (iAreaFlag != 0 || iAttributeFlag != 1 || iVersion != 1) return fail(EPxlrMalformed);
    const bool attributes = iAttributeFlag == 1;
    // The order of the reads is the bit layout, so the reserved bits must be read as well to keep
    // the following fields aligned. The last point has no lowest class and no distance; those two
    // fields are not written for it.
    auto readAttributes = [&](TAttributes& aOut, bool aLast) {
        stream->ReadUnsigned(2);
        aOut.iFrc = int32_t(stream->ReadUnsigned(3));
        aOut.iFow = int32_t(stream->ReadUnsigned(3));
        if (aLast) {
            stream->ReadUnsigned(3);
            aOut.iBearingCode = int32_t(stream->ReadUnsigned(5));
            return;
        }
        aOut.iLfrcnp = int32_t(stream->ReadUnsigned(3));
        aOut.iBearingCode = int32_t(stream->ReadUnsigned(5));
        aOut.iDnpCode = int32_t(stream->ReadUnsigned(8));
    };
    const int32_t first = attributes ? P::KFirstBits : P::KFirstBitsPlain;
    if (left < first) return fail(EPxlrMalformed);
    iFirst.iX = stream->ReadSigned(P::KCoordinateBits);
    iFirst.iY = stream->ReadSigned(P::KCoordinateBits);
    if (attributes) readAttributes(iFirst.iAttributes, false);
    left -= first;
    const int32_t middle = attributes ? P::KMiddleBits : P::KMiddleBitsPlain;
    // Stops by itself before the last point, since its 48 bits are fewer than the 56 of an
    // intermediate one. With 23 bytes, 104 bits are left after the first point: one pass leaves 48
    // for the last. With 24 bytes, two passes leave 0 and the reference is malformed, so only
    // lengths of 16 + 7n bytes get through.
    while (left >= middle) {
        TPoint24 point;
        point.iX = stream->ReadSigned(16);
        point.iY = stream->ReadSigned(16);
        if (attributes) readAttributes(point.iAttributes, false);
        iMiddle.push_back(point);
        left -= middle;
    }
    const int32_t last = attributes ? P::KLastBits : P::KLastBitsPlain;
    if (left < last) return fail(EPxlrMalformed);
    iLast.iX = stream->ReadSigned(16);
    iLast.iY = stream->ReadSigned(16);
    if (attributes) readAttributes(iLast.iAttributes, true);
    return finish(0);
}

// Scales a 24-bit angle code, where 2^24 steps make 360 degrees, to 1/100,000 degree. The half
// step moves towards zero to the middle of the code's interval, and truncation keeps both signs
// symmetric: 4194304 gives 8999998 and -4194304 gives -8999998.
int32_t PxlrCoordinate(int32_t aValue) {
    const double scale = 36000000.0 / double(1 << TPXLRDecoderParams::KCoordinateBits);
    const double shifted = aValue >= 0 ? aValue - 0.5 : aValue + 0.5;
    return int32_t(std::trunc(shifted * scale));
}

int32_t PxlrBearing(int32_t aCode) {
    // c x 11.25 rounded half up, in whole degrees, then the sector's middle.
    return (aCode * 1125 + 50) / 100 + 5;
}

// Counts one step more than the code, so the distance is never 0 for a code that was read: code 0
// gives 58 m and code 255 gives 15001 m.
int32_t PxlrDnp(int32_t aCode) {
    return int32_t(int64_t(aCode + 1) * TPXLRDecoderParams::KDnpStep / 1000);
}

CLocationReference::CLocationReference(const CPXLRIntermediate& aIntermediate) {
    iAreaFlag = aIntermediate.iAreaFlag;
    iAttributeFlag = aIntermediate.iAttributeFlag;
    auto point = [](const CPXLRIntermediate::TPoint24& aIn, int32_t aX, int32_t aY, bool aLast) {
        TLrPoint p;
        p.iLongitude = aX;
        p.iLatitude = aY;
        p.iFrc = aIn.iAttributes.iFrc;
        p.iFow = aIn.iAttributes.iFow;
        p.iBearing = PxlrBearing(aIn.iAttributes.iBearingCode);
        if (aLast) {
            p.iDnp = -1;
            p.iLfrcnp = 255;
        } else {
            p.iDnp = PxlrDnp(aIn.iAttributes.iDnpCode);
            p.iLfrcnp = aIn.iAttributes.iLfrcnp;
        }
        return p;
    };
    // Only the first point goes through PxlrCoordinate. The differences are already in 1/100,000
    // degree and are added to the running position unscaled, so the points must be handled in path
    // order.
    int32_t x = PxlrCoordinate(aIntermediate.iFirst.iX), y = PxlrCoordinate(aIntermediate.iFirst.iY);
    iPoints.push_back(point(aIntermediate.iFirst, x, y, false));
    for (const auto& m : aIntermediate.iMiddle) {
        x += m.iX;
        y += m.iY;
        iPoints.push_back(point(m, x, y, false));
    }
    x += aIntermediate.iLast.iX;
    y += aIntermediate.iLast.iY;
    iPoints.push_back(point(aIntermediate.iLast, x, y, true));
}

// ---- The LDF text form ----------------------------------------------------------------------

namespace {

// The number that starts at the fourth character of a word ("FRC3").
bool WordNumber(const char* aWord, int32_t& aOut) {
    if (std::strlen(aWord) < 4) return false;
    char* end = nullptr;
    const long v = std::strtol(aWord + 3, &end, 10);
    if (end == aWord + 3) return false;
    aOut = int32_t(v);
    return true;
}

}  // namespace

CLocationReference::CLocationReference(const char* aLdfPath) {
    const char* path = aLdfPath ? aLdfPath : "";
    std::FILE* f = std::fopen(path, "r");
    if (!f) {
        PxlrLog(1, "Cannot read PXLR from text file (%s)!", path);
        return;
    }
    // The number of points from the number of lines.
    int32_t lines = 0;
    char piece[20];
    while (std::fgets(piece, sizeof piece, f))
        if (piece[0] != 0 && piece[0] != '\n') ++lines;
    // Each point takes 7 lines except the last, which takes 5, so 19 lines give (19 - 5) / 7 + 1 =
    // 3 points. Blank lines are not counted. An empty file gives 1 and is refused below.
    const int32_t n = int16_t((lines - 5) / 7 + 1);
    if (n < 2) {
        PxlrLog(1, "[CLocationReference::CLocationReference] LDF-file (%s) contains only %d LR-points!", path,
                int(n));
        std::fclose(f);
        return;
    }
    std::rewind(f);
    // Points are collected here and moved to iPoints only after the last one was read, so a
    // failure halfway never leaves a shortened path behind.
    std::vector<TLrPoint> points;
    const char* prefix = "[CLocationReference::CLocationReference] ";
    // One point: 0, or the diagnostic that ends the reading (empty: none).
    auto readPoint = [&](int32_t aIndex, TLrPoint& p, std::string& aWhy) {
        const int32_t number = aIndex + 1;
        char text[160];
        auto why = [&](const char* aWhat) {
            std::snprintf(text, sizeof text, "%s%s%d!", prefix, aWhat, int(number));
            aWhy = text;
            return false;
        };
        float longitude = 0, latitude = 0;
        char word[64];
        short bearing = 0;
        if (std::fscanf(f, "%f\n", &longitude) != 1) return why("Cannot determine longitude for LR-point nr. ");
        if (std::fscanf(f, "%f\n", &latitude) != 1) return why("Cannot determine latitude for LR-point nr. ");
        // Degrees on the earth only: a value beyond them (or inf, nan) has
        // no place in map units either.
        if (!(std::fabs(longitude) <= 180.0f)) return why("Longitude out of range for LR-point nr. ");
        // The comparison is negated because a comparison with nan is false; written as "> 90" it
        // would let nan through to the integer conversion.
        if (!(std::fabs(latitude) <= 90.0f)) return why("Latitude out of range for LR-point nr. ");
        p.iLongitude = int32_t(std::trunc(double(longitude) * 100000.0));
        p.iLatitude = int32_t(std::trunc(double(latitude) * 100000.0));
        if (std::fscanf(f, "%63s\n", word) != 1 || !WordNumber(word, p.iFrc))
            return why("Cannot determine FRC for LR-point nr. ");
        if (std::fscanf(f, "%63s\n", word) != 1) return why("Cannot determine FOW for LR-point nr. ");
        // Compares only the first nine characters. The accepted form is stored as 0.
        if (std::strncmp(word, "UNDEFINED", 9) != 0) {
            std::snprintf(text, sizeof text, "%sOther FOW types than UNDEFINED not yet supported (nr. lrp %d)!",
                          prefix, int(number));
            aWhy = text;
            return false;
        }
        p.iFow = 0;
        if (std::fscanf(f, "%hd\n", &bearing) != 1) return why("Cannot determine BEAR for LR-point nr. ");
        p.iBearing = bearing;
        // The last point has no distance or class lines in the file; trying to read them would
        // fail at the end of the file and lose the whole reference.
        if (aIndex + 1 < n) {
            if (std::fscanf(f, "%d\n", &p.iDnp) != 1) return why("Cannot determine DNP for LR-point nr. ");
            // An unreadable lowest class ends the reading without a word.
            if (std::fscanf(f, "%63s\n", word) != 1 || !WordNumber(word, p.iLfrcnp)) return false;
        } else {
            // The text form ends with distance 0 where the binary form ends with -1; the class 255
            // is the same in both.
            p.iDnp = 0;
            p.iLfrcnp = 255;
        }
        return true;
    };
    for (int32_t i = 0; i < n; ++i) {
        TLrPoint p;
        std::string why;
        if (!readPoint(i, p, why)) {
            if (!why.empty()) PxlrLog(1, "%s", why.c_str());
            std::fclose(f);
            return;
        }
        points.push_back(p);
    }
    std::fclose(f);
    iPoints = std::move(points);
    iAreaFlag = 0;
    iAttributeFlag = 1;
}
