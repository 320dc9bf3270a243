// PXLR location references: a map-independent description of a path as a
// sequence of LR-points (position, road class and form, bearing, distance
// to the next point, lowest road class to it). This file holds the forms a
// reference arrives in and the parameter set of the decoding:
//
// - the binary form, read most significant bit first: an 8-bit header
//   (3 reserved bits, area flag 0, attribute flag 1, version 1); the first
//   point (24-bit signed absolute longitude and latitude, three attribute
//   bytes), intermediate points (16-bit signed differences to the previous
//   point, three attribute bytes) and the last point (differences, the
//   class byte and a bearing byte): 8 + 72 + 56 n + 48 bits;
// - the LDF text form: per point its longitude and latitude in degrees, the
//   class as "FRCn", the form as "UNDEFINED", the bearing in degrees and,
//   for every point but the last, the distance to the next point in metres
//   and the lowest class to it as "FRCn", each on a line of its own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Error codes the decoding leaves in its parameter set.
enum TPxlrError : int32_t {
    EPxlrNone = 0,
    EPxlrSource = 1,         // unsupported data source, or shorter than its header
    EPxlrMalformed = 4,      // header values or length
    EPxlrNoNode = 5,         // no map node near an LR-point
    EPxlrNoLine = 6,         // no candidate line for an LR-point
    EPxlrOutsideMap = 7,
    EPxlrNoRoute = 8,
    EPxlrRouteTooShort = 9,
    EPxlrManoeuvre = 10,     // a route through a prohibited manoeuvre
    EPxlrSliceEnded = 11,    // work left when the slice ended
    EPxlrTooManyPoints = 12, // more than 30 LR-points
    EPxlrNotConnected = 13,
    EPxlrPairsUsedUp = 14,
    EPxlrNoMemory = 15,
    EPxlrNoOutput = 16
};

// Where the decoding's diagnostics go (level 1 error, 2 warning, 3
// information); none is kept unless a sink is set.
using TPxlrLogSink = void (*)(int32_t aLevel, const char* aText);
void SetPxlrLogSink(TPxlrLogSink aSink);
void PxlrLog(int32_t aLevel, const char* aFormat, ...) __attribute__((format(printf, 2, 3)));

struct TPXLRDecoderParams {
    // Format constants.
    static constexpr int32_t KHeaderBits = 8;
    static constexpr int32_t KFirstBits = 72, KFirstBitsPlain = 48;
    static constexpr int32_t KMiddleBits = 56, KMiddleBitsPlain = 32;
    static constexpr int32_t KLastBits = 48, KLastBitsPlain = 32;
    static constexpr int32_t KMaxPoints = 30;
    static constexpr int32_t KCoordinateBits = 24;
    static constexpr int32_t KDnpStep = 58600;        // thousandths of a metre
    static constexpr int32_t KBearingSector = 5625;   // thousandths of a degree

    // Matching (candidate lines and their rating).
    int32_t iNodeRadius = 100;
    int32_t iAreaRadius = 100;
    int32_t iMinTotalRating = 6000;
    int32_t iSimilarityWindow = 1500;
    int32_t iMainCandidates = 1;
    int32_t iAlternativeCandidates = 1;
    int32_t iBearingDistance = 20;
    int32_t iNodesPerStep = 100;
    int32_t iAreaLinesPerStep = 30;
    int32_t iNodeLinesPerStep = 100;
    int32_t iDistanceWeight = 5, iAttributeWeight = 5;
    int32_t iBearingWeight = 6, iFrcWeight = 2, iFowWeight = 2;
    int32_t iDistanceFactor = 50;
    int32_t iAttributeFactor = 5;
    int32_t iMaxAttributePoints = 1000;
    int32_t iMinDistanceRating = 0;
    int32_t iMinAttributeRating = 2000;
    int32_t iRetryLimit = 2;
    // The route search between candidates.
    int32_t iRouteElementsPerStep = 100;
    int32_t iQueueGranularity = 500;
    int32_t iPoolBlockElements = 500;
    int32_t iElementMemoryLimit = 400000;
    // The road-class window of the current LR-point.
    int32_t iLowestClass = 0;
    int32_t iHighestClass = 10;

    int32_t iError = EPxlrNone;

    // The figures device model 25 uses (smaller steps).
    void SetSmallSteps();
    // The derived figures, computed from the weights and tables.
    void Derive();
};

// One LR-point: position in 1/100,000 degree, class and form of the road
// there, bearing in degrees; the distance to the next point in metres (-1
// for the last) and the lowest class to it (255 for the last).
struct TLrPoint {
    int32_t iLongitude = 0;
    int32_t iLatitude = 0;
    int32_t iFrc = 0;
    int32_t iFow = 0;
    int32_t iBearing = 0;
    int32_t iDnp = -1;
    int32_t iLfrcnp = 255;
};

// A bit reader over a memory block or a file.
class Bitstream {
public:
    static constexpr int32_t KBufferBytes = 1024;
    enum TError : int32_t { ENone = 0, EEndOfFile = 1, ERead = 3, EOpen = 5, EType = 6 };
    Bitstream() = default;
    // Type 1 reads the file, type 2 creates it (empty) for writing.
    Bitstream(const char* aPath, int32_t aType);
    ~Bitstream();
    Bitstream(const Bitstream&) = delete;
    Bitstream& operator=(const Bitstream&) = delete;

    void AttachMemory(const uint8_t* aData, int32_t aLength, int32_t aMode);
    uint32_t Peek(int32_t aBits);
    uint32_t ReadUnsigned(int32_t aBits);
    int32_t ReadSigned(int32_t aBits);
    void Refill();

    int32_t Error() const { return iError; }
    int32_t AtEnd() const { return iEnd; }
    int64_t BitsRead() const { return iTotalBits; }

private:
    const uint8_t* iMemory = nullptr;
    int32_t iMemoryLength = 0;
    int32_t iMemoryPosition = 0;
    std::FILE* iFile = nullptr;
    uint8_t iBuffer[KBufferBytes] = {};
    int32_t iValid = KBufferBytes;
    int32_t iBitPosition = 0;
    int64_t iTotalBits = 0;
    int32_t iEnd = 0;
    int32_t iError = ENone;
};

// The binary form as read, before its values are converted.
class CPXLRIntermediate {
public:
    struct TAttributes {
        int32_t iFrc = 0, iFow = 0, iLfrcnp = 0, iBearingCode = 0, iDnpCode = 0;
    };
    struct TPoint24 {
        int32_t iX = 0, iY = 0;  // 24-bit absolute (first) or 16-bit differences
        TAttributes iAttributes;
    };
    // 0, -1 invalid (error code set), -9 more than 30 LR-points, KErrGeneral when
    // the source cannot be used. Kind 0 bytes in memory, 1 a byte-stream
    // file (aData its path).
    int32_t Read(const void* aData, int32_t aLength, int32_t aKind, TPXLRDecoderParams& aParams);

    int32_t iAreaFlag = 0;
    int32_t iAttributeFlag = 0;
    int32_t iVersion = 0;
    TPoint24 iFirst;
    std::vector<TPoint24> iMiddle;
    TPoint24 iLast;
};

class CLocationReference {
public:
    CLocationReference() = default;
    // From the binary form.
    explicit CLocationReference(const CPXLRIntermediate& aIntermediate);
    // From an LDF text file (no points when it cannot be read).
    explicit CLocationReference(const char* aLdfPath);

    int32_t Count() const { return int32_t(iPoints.size()); }
    const TLrPoint& Point(int32_t aIndex) const { return iPoints[size_t(aIndex)]; }
    std::vector<TLrPoint> iPoints;
    int32_t iAreaFlag = 0;
    int32_t iAttributeFlag = 1;
};

// The conversions of the binary form.
int32_t PxlrCoordinate(int32_t aValue);
int32_t PxlrBearing(int32_t aCode);
int32_t PxlrDnp(int32_t aCode);
