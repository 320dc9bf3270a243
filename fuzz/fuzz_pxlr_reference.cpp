// The PXLR decoder on a drawn map: a reference of two LR-points over one of
// its roads (written here in the binary form) must decode to that road;
// each input is then decoded as a reference of its own, laid over the good
// reference as damage, and read as an LDF text file, and every path the
// decoder gives back must be a connected path of the map.
// fuzz-runs: 400
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/Headings.h"
#include "fuzz/FuzzMaps.h"
#include "traffic/location/PxlrDecoder.h"

namespace {

const char KGrid[] = R"(
    a-------b-------c
    |        \
    d         e-----f
    |               |
    g-------h-------i
)";

const char KWays[] =
    "abc primary name=High Street\n"
    "adg residential name=Mill Lane\n"
    "bef secondary oneway name=Station Road\n"
    "ghi residential name=Low Road\n"
    "fi tertiary\n";

class TBits {
public:
    void Put(uint32_t aValue, int32_t aBits) {
        for (int32_t b = aBits - 1; b >= 0; --b) {
            if (iCount % 8 == 0) iBytes.push_back(0);
            if ((aValue >> b) & 1) iBytes.back() |= uint8_t(0x80 >> (iCount % 8));
            ++iCount;
        }
    }
    std::vector<uint8_t> iBytes;
    int32_t iCount = 0;
};

// The 24-bit code the decoder turns back nearest to aValue.
int32_t CoordinateCode(int32_t aValue) {
    const int32_t guess = int32_t(std::lround(aValue * double(1 << 24) / 36000000.0));
    int32_t best = guess;
    for (int32_t c = guess - 3; c <= guess + 3; ++c)
        if (std::abs(PxlrCoordinate(c) - aValue) < std::abs(PxlrCoordinate(best) - aValue)) best = c;
    return best;
}

// Two LR-points: node aFrom with its line to aTo, and aTo.
std::vector<uint8_t> Reference(CData& aMap, const TNodeRec& aFrom, const TNodeRec& aTo, const TLineRec& aLine) {
    TBits out;
    out.Put(0x09, 8);
    const int32_t cx = CoordinateCode(aFrom.iX), cy = CoordinateCode(aFrom.iY);
    out.Put(uint32_t(cx) & 0xFFFFFF, 24);
    out.Put(uint32_t(cy) & 0xFFFFFF, 24);
    const int32_t frc = std::min(aLine.iClass & 0xF, 7);
    static const int32_t KFow[7] = {1, 2, 3, 4, 6, 0, 6};
    const int32_t form = aLine.iClass >> 4, fow = form < 7 ? KFow[form] : 0;
    const int32_t there = MapBearing(TPoint(aFrom.iX, aFrom.iY), TPoint(aTo.iX, aTo.iY));
    const int32_t back = MapBearing(TPoint(aTo.iX, aTo.iY), TPoint(aFrom.iX, aFrom.iY));
    out.Put(0, 2);
    out.Put(uint32_t(frc), 3);
    out.Put(uint32_t(fow), 3);
    out.Put(uint32_t(frc), 3);
    out.Put(uint32_t(there * 100 / 1125), 5);
    out.Put(uint32_t(std::clamp(int32_t(std::lround(aLine.iLength / 58.6)) - 1, 0, 255)), 8);
    out.Put(uint32_t(aTo.iX - PxlrCoordinate(cx)) & 0xFFFF, 16);
    out.Put(uint32_t(aTo.iY - PxlrCoordinate(cy)) & 0xFFFF, 16);
    out.Put(0, 2);
    out.Put(uint32_t(frc), 3);
    out.Put(uint32_t(fow), 3);
    out.Put(0, 3);
    out.Put(uint32_t(back * 100 / 1125), 5);
    return out.iBytes;
}

constexpr int32_t KMaxPathNodes = 8192;

// Decodes to the end: the state, with the path checked to be connected.
int32_t Decode(CData& aMap, const void* aData, int32_t aLength, int32_t aKind, std::vector<int32_t>* aPath) {
    CPXLRDecoder decoder(aMap);
    std::vector<int32_t> nodes(KMaxPathNodes);
    TPxlrOutput output;
    output.iNodes = nodes.data();
    output.iCapacity = int32_t(nodes.size());
    if (decoder.SetData(&output, aData, aLength, aKind) != 0) return -1;
    decoder.SetBudget(20);
    for (int32_t slices = 0; slices < 500; ++slices) {
        decoder.Run();
        if (decoder.State() == CPXLRDecoder::EDone || decoder.State() == CPXLRDecoder::EFailed) break;
    }
    if (decoder.State() == CPXLRDecoder::EDone) {
        if (output.iCount < 0 || output.iCount > output.iCapacity) __builtin_trap();
        for (int32_t k = 0; k + 1 < output.iCount; ++k)
            if (aMap.FindLineIndexAtNode(nodes[size_t(k)], nodes[size_t(k + 1)]) < 0) __builtin_trap();
        if (aPath) aPath->assign(nodes.begin(), nodes.begin() + output.iCount);
    } else if (decoder.Error() == EPxlrNone) {
        __builtin_trap();  // a failure must say why
    }
    return decoder.State();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static fuzz::TCompiledMap compiled = fuzz::CompileDrawnMap(KGrid, KWays, {});
    static fuzz::TOpenedMap map(compiled.iFolder);
    static std::vector<uint8_t> good;
    static const bool base = [] {
        fuzz::ExpectBase(map.IsOpen(), "the drawn map opens");
        CData& data = map.Data();
        // The first two-way line of the map whose far node has lines too.
        for (int32_t id = 0; id < int32_t(data.NodeCount()) && good.empty(); ++id) {
            TNodeRec a, b;
            if (!data.ReadNode(id, &a)) continue;
            TLineRec lines[KMaxNodeLines];
            const int32_t n = data.ReadNodeLines(a, ELineReadPlain, lines, KMaxNodeLines);
            for (int32_t k = 0; k < n && good.empty(); ++k) {
                if (data.GetLineFlags(lines[k]) & (KLineNoAwayFrom | KLineNoTowardsFrom)) continue;
                if (!data.ReadNode(lines[k].iTo, &b)) continue;
                good = Reference(data, a, b, lines[k]);
                std::vector<int32_t> path;
                fuzz::ExpectBase(Decode(data, good.data(), int32_t(good.size()), CPXLRDecoder::EBytes, &path) ==
                                         CPXLRDecoder::EDone &&
                                     path.size() == 2 && path[0] == a.iId && path[1] == b.iId,
                                 "the good reference decodes to its line");
            }
        }
        fuzz::ExpectBase(!good.empty(), "a line to encode");
        return true;
    }();
    (void)base;
    CData& data = map.Data();
    // As a reference of its own.
    Decode(data, aData, int32_t(std::min<size_t>(aSize, 4096)), CPXLRDecoder::EBytes, nullptr);
    // As damage over the good one (the first byte picks where it starts).
    if (aSize > 1) {
        std::vector<uint8_t> damaged = good;
        const size_t at = aData[0] % damaged.size();
        for (size_t k = 1; k < aSize && at + k - 1 < damaged.size(); ++k) damaged[at + k - 1] ^= aData[k];
        Decode(data, damaged.data(), int32_t(damaged.size()), CPXLRDecoder::EBytes, nullptr);
    }
    // As an LDF text file.
    static const std::string path = fuzz::ScratchPath("reference.ldf");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(aData), std::streamsize(aSize));
    }
    Decode(data, path.c_str(), 0, CPXLRDecoder::ELdfFile, nullptr);
    return 0;
}
