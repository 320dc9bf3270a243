// CData as the map a planned route reads (RouteMap.h): thin adaptors over the
// record readers, the shape reader and the name tables.
#include "DataCore/Database/Data.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/LineShape.h"
#include "DataCore/Database/RouteMap.h"
#include "DataCore/Database/StreetNames.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"

namespace {

// A text that cannot be converted into the 2048-byte buffer gives an empty string, just like an
// empty text.
std::string ToUtf8(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    char buffer[2048];
    return aText.ToUtf8(buffer, int32_t(sizeof buffer)) ? std::string(buffer) : std::string();
}

} // namespace

int32_t CData::ReadLineTo(TLineRec& aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType) {
    // Resetting first keeps fields of an earlier line from surviving in a reused record.
    aOut = TLineRec();
    return ReadLineToNode(&aOut, aNode, aOtherNode, aReadType);
}

// Returns the number of points copied. A shape with more than aCapacity points is cut after the
// first aCapacity, so a result equal to aCapacity may mean that points were left out.
int32_t CData::ReadShape(const TNodeRec& aA, const TNodeRec& aB, TPoint* aOut, int32_t aCapacity) {
    TLineShape shape(*this);
    if (!shape.Read(aA, aB)) return KErrMapRead;
    const int32_t n = shape.iCount < aCapacity ? shape.iCount : aCapacity;
    for (int32_t i = 0; i < n; ++i) aOut[i] = shape.iPoints[i];
    return n;
}

TRoadID CData::LineEndHeadings(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAtA, int16_t* aAtB) {
    return GetLineEndAngles(aA, aB, aAtA, aAtB);
}

int32_t CData::IsLinkLine(const TLineRec& aLine) { return IsConnectorLine(aLine, 1); }

// The result is the length in UTF-8 bytes, not characters, so an accented letter counts as more
// than one. On a negative result aOut keeps its earlier text.
int32_t CData::LineName(TLineRec& aLine, std::string& aOut) {
    Tbuf<256> text;
    const int32_t r = GetLineStreetName(aLine, text, ENameStyleStreet, nullptr, 0);
    if (r < 0) return r;
    aOut = ToUtf8(text);
    return int32_t(aOut.size());
}

int32_t CData::LineRoadNumber(TLineRec& aLine, std::string& aOut) {
    aOut.clear();
    // A negative id means that the line has no road number, which is the normal result 0 and not
    // an error.
    if (aLine.iRoadNumberId < 0) return 0;
    Tbuf<128> text;
    const int32_t r = AppendRoadNumber(aLine.iRoadNumberId, text);
    if (r < 0) return r;
    aOut = ToUtf8(text);
    return int32_t(aOut.size());
}

// Clears aOut before anything can fail, so both a negative id and a failed lookup leave it empty.
int32_t CData::NameText(int32_t aNameId, std::string& aOut) {
    aOut.clear();
    if (aNameId < 0) return 0;
    Tbuf<256> text;
    const int32_t r = GetStreetName(aNameId, text, ENameStyleStreet, nullptr);
    if (r < 0) return r;
    aOut = ToUtf8(text);
    return int32_t(aOut.size());
}

int32_t CData::RegionOf(const TPoint& aPoint) const { return GetRegionOfPoint(aPoint); }

int32_t CData::ReferenceSpeed(TLineRec& aLine) { return GetLineSpeed(aLine, nullptr, 1, -1); }

// The map format keeps no switch of its own: every map's crossings are priced.
int32_t CData::CrossingDelaysOn() const { return 1; }

// The readers may not exist yet, hence the pointer test before the flag.
int32_t CData::HasRoadNumbers() const { return iReaders && iReaders->iRoadNumbersReady ? 1 : 0; }
