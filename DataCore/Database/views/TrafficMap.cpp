// CData as the map traffic information decodes incidents onto (TrafficMap.h).
#include "DataCore/Database/views/TrafficMap.h"

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapInfo.h"
#include "foundation/active/Errors.h"

namespace {
constexpr uint32_t KLastManoeuvreIndex = 13;  // nibbles 14 and 15 end a code, like 0
}  // namespace

std::string CData::FolderPath() {
    if (!iOpenFlag || iMapFolder.ByteLength() == 0) return std::string();
    std::string path(reinterpret_cast<const char*>(iMapFolder.Ptr()), size_t(iMapFolder.ByteLength()));
    if (path.back() != '\\' && path.back() != '/') path.push_back('\\');
    return path;
}

int32_t CData::HasTmcChainKeys() const { return (iInfo.iFeatures & KFeatureTmcChainKeys) ? 1 : 0; }

int32_t CData::LineTravelSpeed(TLineRec& aLine) { return GetLineSpeed(aLine, nullptr, 0, -1); }

int32_t CData::LineManoeuvres(const TLineRec& aLine, uint32_t* aOut, int32_t aCapacity) {
    TNodeRec node;
    if (!ReadNode(aLine.iFrom, &node)) return KErrMapRead;
    TLineRec line;
    const int32_t index = ReadLineToNode(&line, node, aLine.iTo, ELineReadSecondTurnCodes);
    if (index == -1) return 0;
    if (index < 0) return KErrMapRead;
    if (!line.iData || !(line.iFlags & KLineHasTurnCodes)) return 0;
    // The codes live in the reader's scratch words until its next read.
    const int32_t count = line.iCount < aCapacity ? line.iCount : aCapacity;
    const uint32_t* codes = static_cast<const uint32_t*>(line.iData);
    for (int32_t k = 0; k < count; ++k) aOut[k] = codes[k];
    return count;
}

int32_t CData::ExpandManoeuvre(const TLineRec& aLine, uint32_t aCode, int32_t* aNodes, int32_t aCapacity) {
    if (aCapacity < 2) return KErrArgument;
    int32_t n = 0;
    aNodes[n++] = aLine.iFrom;
    aNodes[n++] = aLine.iTo;
    for (int32_t shift = 0; shift < 32 && n < aCapacity; shift += 4) {
        const uint32_t v = (aCode >> shift) & 0xF;
        if (v == 0 || v > KLastManoeuvreIndex + 1) break;
        TNodeRec node;
        if (!ReadNode(aNodes[n - 1], &node)) return KErrMapRead;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadNodeLines(node, ELineReadPlain | ELineReadSkipSpeeds, lines, KMaxNodeLines);
        if (count < 0) return KErrMapRead;
        if (int32_t(v) > count) break;
        aNodes[n++] = lines[v - 1].iTo;
    }
    return n;
}
