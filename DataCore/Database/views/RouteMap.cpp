// CData as the map a planned route reads (RouteMap.h): thin adaptors over the
// record readers, the shape reader and the name tables.
#include "DataCore/Database/Data.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"

namespace {

std::string ToUtf8(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    char buffer[2048];
    return aText.ToUtf8(buffer, int32_t(sizeof buffer)) ? std::string(buffer) : std::string();
}

} // namespace

// A line keeps its names at one end: a record read at the other takes them
// from there. Only the names: the record's own direction and speeds stay (a
// one-way line may have no record at its far end; its names are its own).
int32_t CData::CompleteNames(TLineRec& aLine) {
    if (aLine.iFlags & KLineNamesComplete) return 0;
    TLineRec names = aLine;
    const int32_t completed = CompleteLineFromReverse(names);
    if (completed == KErrMapRead) return KErrMapRead;
    if (completed == 0) {
        aLine.iNameId = names.iNameId;
        aLine.iRoadNumberId = names.iRoadNumberId;
    }
    aLine.iFlags |= KLineNamesComplete;
    return 0;
}

int32_t CData::ReadLineTo(TLineRec& aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType) {
    aOut = TLineRec();
    const int32_t index = ReadLineToNode(&aOut, aNode, aOtherNode, aReadType);
    if (index < 0) return index;
    return CompleteNames(aOut) == KErrMapRead ? KErrMapRead : index;
}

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

int32_t CData::LinesRunTogether(const TLineRec& aA, const TLineRec& aB, int32_t aGap) {
    int32_t heading = 0;
    return AreLinesParallel(aA, aB, aGap, &heading);
}

int32_t CData::LineName(TLineRec& aLine, std::string& aOut) {
    aOut.clear();
    if (aLine.iFrom == -1) return 0;
    if (CompleteNames(aLine) != 0) return KErrMapRead;
    if (aLine.iNameId < 0) return 0;
    Tbuf<256> text;
    const int32_t r = GetLineStreetName(aLine, text, ENameStyleStreet | KLineNameNoRoadNumber, nullptr, 0);
    if (r < 0) return r;
    aOut = ToUtf8(text);
    return int32_t(aOut.size());
}

int32_t CData::RoadDisplayName(TLineRec& aLine, std::string& aOut) {
    aOut.clear();
    if (aLine.iFrom == -1) return 0;
    if (CompleteNames(aLine) != 0) return KErrMapRead;
    Tbuf<256> text;
    const int32_t r = GetLineStreetName(aLine, text, ENameStyleStreet, nullptr, 0);
    if (r < 0) return r;
    aOut = ToUtf8(text);
    return int32_t(aOut.size());
}

int32_t CData::LineRoadNumber(TLineRec& aLine, std::string& aOut) {
    aOut.clear();
    if (aLine.iFrom == -1) return 0;
    if (CompleteNames(aLine) != 0) return KErrMapRead;
    if (aLine.iRoadNumberId < 0) return 0;
    Tbuf<128> text;
    const int32_t r = AppendRoadNumber(aLine.iRoadNumberId, text);
    if (r < 0) return r;
    aOut = ToUtf8(text);
    return int32_t(aOut.size());
}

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

int32_t CData::HasRoadNumbers() const { return iReaders && iReaders->iRoadNumbersReady ? 1 : 0; }
