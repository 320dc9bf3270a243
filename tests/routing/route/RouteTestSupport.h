// Support of the route tests: the compiled Monaco map (the build's demo
// map, copied), and a view of a real map that adds the line data a
// compiled extract does not carry (traffic-control values, signpost items)
// for chosen lines, forwarding everything else to the map.
#pragma once
#include "routing/route/RouteSettings.h"
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RouteMap.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace test {

// The build's demo map copied into aFolder: the extract as mapc compiles
// it named Monaco, in French, for Monaco (its TMC table adds only the
// location files beside the map). Compiling the extract again took three
// seconds of every process under the sanitizers, and each route test run
// on its own is a process. Empty, or why the copy failed.
inline std::string CopyDemoMap(const std::string& aFolder) {
    std::error_code failed;
    std::filesystem::copy(NAV_DEMO_MAP_DIR, aFolder, std::filesystem::copy_options::recursive, failed);
    return failed ? "the demo map does not copy: " + failed.message() : std::string();
}

// Monaco, the build's demo map, copied into a temporary folder and opened.
class TMonacoMap {
public:
    TMonacoMap() {
        const std::string folder = iRoot.Os("monaco");
        if (iPool.Init() != 0) return;
        iError = CopyDemoMap(folder);
        if (!iError.empty()) return;
        iFolder = folder;
        const int32_t opened = iData.Open(Tbuf<512>((iFolder + "/").c_str()), 300, 1, 1, Tbuf<8>(""));
        if (opened != 0) iError = "the map does not open: " + std::to_string(opened);
        // Priced as on the device: the route settings made at start.
        if (opened == 0) CRouteSettings attached(&iData);
    }
    ~TMonacoMap() { iData.CloseMap(); }
    bool IsOpen() const { return iData.IsOpen(); }
    const std::string& Error() const { return iError; }
    const std::string& Folder() const { return iFolder; }
    CData& Data() { return iData; }

private:
    TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    std::string iError = "not compiled";
    std::string iFolder;
};

// A real map with added line data.
class TAddedLineData : public MRouteMap {
public:
    explicit TAddedLineData(CData& aMap) : iMap(aMap) {}

    // Traffic-control or turn values on the line a -> b (read at a).
    void AddValues(int32_t aFrom, int32_t aTo, std::vector<uint32_t> aValues) { iValues[{aFrom, aTo}] = aValues; }
    // A signpost or lane item on the line a -> b: its kind, its path (line
    // indexes) and its entries (kind, name id).
    void AddItem(int32_t aFrom, int32_t aTo, uint8_t aKind, std::vector<uint32_t> aPath,
                 std::vector<std::pair<uint32_t, uint32_t>> aEntries) {
        iItems[{aFrom, aTo}].push_back({aKind, std::move(aPath), std::move(aEntries)});
    }

    MRoadGraph& Graph() override { return iMap; }
    int32_t ReadLineTo(TLineRec& aOut, const TNodeRec& aNode, int32_t aOther, uint32_t aReadType) override {
        const int32_t r = iMap.ReadLineTo(aOut, aNode, aOther, aReadType);
        if (r < 0) return r;
        const std::pair<int32_t, int32_t> key{aNode.iId, aOther};
        if ((aReadType & 0xF) == ELineReadTurnCodes && iValues.count(key)) {
            iMap.ReleaseLine(aOut);
            iBlock.assign(iValues[key].begin(), iValues[key].end());
            aOut.iData = iBlock.data();
            aOut.iCount = uint8_t(iBlock.size());
        } else if ((aReadType & 0xF) == ELineReadJunctions) {
            iMap.ReleaseLine(aOut);
            aOut.iCount = 0;
            if (iItems.count(key)) Lay(iItems[key], aOut);
        }
        return r;
    }
    void ReleaseLine(TLineRec& aLine) override {
        const uint32_t* data = static_cast<const uint32_t*>(aLine.iData);
        if (data && !iBlock.empty() && data >= iBlock.data() && data < iBlock.data() + iBlock.size()) {
            aLine.iData = nullptr;
            return;
        }
        iMap.ReleaseLine(aLine);
    }
    int32_t ReadShape(const TNodeRec& a, const TNodeRec& b, TPoint* o, int32_t c) override { return iMap.ReadShape(a, b, o, c); }
    TRoadID LineEndHeadings(const TNodeRec& a, const TNodeRec& b, int16_t* x, int16_t* y) override {
        return iMap.LineEndHeadings(a, b, x, y);
    }
    int32_t IsLinkLine(const TLineRec& l) override { return iMap.IsLinkLine(l); }
    int32_t LinesRunTogether(const TLineRec& a, const TLineRec& b, int32_t g) override {
        return iMap.LinesRunTogether(a, b, g);
    }
    int32_t CarriagewayGap(int32_t c) const override { return iMap.CarriagewayGap(c); }
    int32_t LineName(TLineRec& l, std::string& o) override { return iMap.LineName(l, o); }
    int32_t LineRoadNumber(TLineRec& l, std::string& o) override { return iMap.LineRoadNumber(l, o); }
    int32_t NameText(int32_t id, std::string& o) override { return iMap.NameText(id, o); }
    int32_t RegionOf(const TPoint& p) const override { return iMap.RegionOf(p); }
    TPoint MapCentre() const override { return iMap.MapCentre(); }
    int32_t ReferenceSpeed(TLineRec& l) override { return iMap.ReferenceSpeed(l); }
    int32_t CrossingDelaysOn() const override { return iMap.CrossingDelaysOn(); }
    int32_t HasRoadNumbers() const override { return iMap.HasRoadNumbers(); }

private:
    struct TItem {
        uint8_t iKind;
        std::vector<uint32_t> iPath;
        std::vector<std::pair<uint32_t, uint32_t>> iEntries;
    };
    // The map's block layout: 12-byte headers, value words, name pairs.
    void Lay(const std::vector<TItem>& aItems, TLineRec& aOut) {
        const size_t headers = aItems.size() * 3;
        iBlock.assign(headers, 0);
        for (size_t g = 0; g < aItems.size(); ++g) {
            TJunctionGroup h{};
            h.iKind = aItems[g].iKind;
            h.iValueCount = uint8_t(aItems[g].iPath.size());
            h.iPairCount = uint8_t(aItems[g].iEntries.size());
            if (h.iValueCount <= 2) {
                for (size_t k = 0; k < aItems[g].iPath.size(); ++k) h.iInlineValues |= uint8_t(aItems[g].iPath[k] << (4 * k));
            } else {
                h.iValuesAt = uint32_t(iBlock.size());
                for (size_t k = 0; k < aItems[g].iPath.size(); ++k) {
                    if (k % 8 == 0) iBlock.push_back(0);
                    iBlock.back() |= aItems[g].iPath[k] << (4 * (k % 8));
                }
            }
            h.iPairsAt = uint32_t(iBlock.size());
            for (const auto& e : aItems[g].iEntries) {
                iBlock.push_back(e.first);
                iBlock.push_back(e.second);
            }
            std::memcpy(&iBlock[g * 3], &h, sizeof h);
        }
        aOut.iData = iBlock.data();
        aOut.iCount = uint8_t(aItems.size());
    }

    CData& iMap;
    std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>> iValues;
    std::map<std::pair<int32_t, int32_t>, std::vector<TItem>> iItems;
    std::vector<uint32_t> iBlock;
};

} // namespace test
