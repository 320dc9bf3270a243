// Face layers written by the map writer into a small map folder, the map
// opened, and face scans collected as plain values for comparison with the
// writer's faces.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/FaceWriter.h"
#include "tools/mapwriter/HouseNumberWriter.h"

namespace test {

// A decoded or expected face.
struct TFaceValue {
    int32_t iKind = -1;
    int32_t iExtra = -1;
    std::vector<TPoint> iPoints;
    std::vector<uint16_t> iRings;
    bool operator==(const TFaceValue& aOther) const {
        return iKind == aOther.iKind && iExtra == aOther.iExtra && iPoints == aOther.iPoints && iRings == aOther.iRings;
    }
    bool operator<(const TFaceValue& aOther) const {
        if (iPoints.empty() || aOther.iPoints.empty()) return iPoints.size() < aOther.iPoints.size();
        const TPoint a = iPoints[0], b = aOther.iPoints[0];
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : iKind < aOther.iKind;
    }
};

inline void PrintTo(const TFaceValue& aFace, std::ostream* aOut) {
    *aOut << "kind " << aFace.iKind << " extra " << aFace.iExtra << " points";
    for (const TPoint& p : aFace.iPoints) *aOut << " (" << p.x << "," << p.y << ")";
    *aOut << " rings";
    for (uint16_t r : aFace.iRings) *aOut << " " << r;
}

// What a face of the writer reads back as on a map with these features.
inline TFaceValue ExpectedFace(const mapwriter::TFaceDesc& aFace, uint32_t aFeatures) {
    TFaceValue value;
    value.iKind = aFace.iKind;
    value.iExtra = (aFeatures & KFeatureFaceExtra) ? aFace.iExtra : -1;
    for (size_t r = 0; r < aFace.iRings.size(); ++r) {
        if (r > 0) value.iRings.push_back(uint16_t(value.iPoints.size()));
        for (const mapwriter::TFacePoint& p : aFace.iRings[r]) value.iPoints.push_back(TPoint(p.x, p.y));
    }
    const bool holes = (aFeatures & KFeatureFaceHoles) && (aFace.iRings.size() > 1 || aFace.iHoleBit);
    if (holes) value.iRings.insert(value.iRings.begin(), 0);
    if (holes && value.iPoints.size() == 2) value.iRings = {0, 1, 2, 3};
    return value;
}

inline TFaceValue ValueOf(const TFaceRec& aFace) {
    TFaceValue value;
    value.iKind = aFace.iKind;
    value.iExtra = aFace.iExtra;
    if (aFace.iPoints) value.iPoints.assign(aFace.iPoints, aFace.iPoints + aFace.iPointCount);
    value.iRings.assign(aFace.iRingStarts, aFace.iRingStarts + aFace.iRingCount);
    return value;
}

// A ring of aCount points on a circle-like path around a centre.
inline std::vector<mapwriter::TFacePoint> Ring(int32_t aX, int32_t aY, int32_t aRadius, int32_t aCount) {
    static const int32_t KDx[12] = {100, 87, 50, 0, -50, -87, -100, -87, -50, 0, 50, 87};
    static const int32_t KDy[12] = {0, 50, 87, 100, 87, 50, 0, -50, -87, -100, -87, -50};
    std::vector<mapwriter::TFacePoint> ring;
    for (int32_t i = 0; i < aCount; ++i)
        ring.push_back({aX + KDx[i * 12 / aCount] * aRadius / 100, aY + KDy[i * 12 / aCount] * aRadius / 100});
    return ring;
}

class TFaceMap {
public:
    TFaceMap() { EXPECT_EQ(iPool.Init(), 0); }
    ~TFaceMap() { iData.reset(); }

    // The map information of a map of this version with these feature bits
    // (and the outline-layers extra flag when asked).
    mapwriter::TMapInfoDesc InfoDesc(int32_t aVersion, uint32_t aFeatures, bool aLayers = false) {
        mapwriter::TMapInfoDesc desc = SmallMapDesc(aVersion);
        desc.iFeatures = 0x80000001u | aFeatures;
        if (aLayers) desc.iExtraFlags = KExtraOutlineLayers;
        return desc;
    }
    // The single faces layer ("faces.met" from version 760, "faces.dat").
    mapwriter::TFaceLayerFiles PutFaces(mapwriter::TFaceLayerDesc aDesc, const std::string& aBase = "faces") {
        if (aDesc.iVersion < 760 && aBase == "faces") aDesc.iWriteMet = false;
        mapwriter::TFaceLayerFiles files = mapwriter::WriteFaceLayer(aDesc);
        if (!files.iMet.empty()) iFolder.Put(aBase + (aBase == "faces" ? ".met" : ".MET"), files.iMet);
        iFolder.Put(aBase + (aBase == "faces" ? ".dat" : ".DAT"), files.iData);
        return files;
    }
    // Writes the map information (for versions before 760 with the faces'
    // delta symbols in its shape delta table) and opens the map.
    int32_t Open(mapwriter::TMapInfoDesc aInfo) {
        iFolder.Write(aInfo);
        if (aInfo.iVersion >= 790) {  // such maps do not open without their house numbers
            const mapwriter::THuffmanCode code = mapwriter::THuffmanCode::FromCounts({{0, 1}, {1, 1}});
            const std::vector<const mapwriter::THuffmanCode*> tables(6, &code);
            iFolder.Put("housenrs.dat", mapwriter::WriteHouseNumberFile({U"1"}, false, tables, {}));
        }
        iData = std::make_unique<CData>(nullptr, &iPool, nullptr, 0);
        return iData->Open(iFolder.Path(), 300, 1, 0, Tbuf<8>(""));
    }
    // A layer description matching the map information.
    static mapwriter::TFaceLayerDesc LayerDesc(const mapwriter::TMapInfoDesc& aInfo) {
        mapwriter::TFaceLayerDesc desc;
        desc.iVersion = aInfo.iVersion;
        desc.iFeatures = aInfo.iFeatures;
        desc.iMapKind = int32_t(aInfo.iFeatures & 0xFF);
        if (aInfo.iVersion < 760) {
            desc.iBaseX = aInfo.iWord[11];
            desc.iXBits = aInfo.iWord[12];
            desc.iBaseY = aInfo.iWord[13];
            desc.iYBits = aInfo.iWord[14];
        }
        return desc;
    }
    // Before version 760 the faces take the map's shape delta table.
    void ShareDeltaTable(mapwriter::TMapInfoDesc& aInfo, mapwriter::TFaceLayerDesc& aLayer) {
        std::map<uint32_t, uint64_t> counts{{0, 1}, {1, 1}};
        for (uint32_t s : mapwriter::FaceDeltaSymbols(aLayer)) ++counts[s];
        iShapeDelta = std::make_unique<mapwriter::THuffmanCode>(mapwriter::THuffmanCode::FromCounts(counts));
        aInfo.iHuffmanTables[EShapeDeltaTable] = iShapeDelta->TableBytes();
        aLayer.iShapeDelta = iShapeDelta.get();
    }

    // Every face of a scan, sorted.
    std::vector<TFaceValue> Scan(const TRect& aArea, int32_t aDetail, int32_t aMinLevel = 0, int32_t aScale = 0) {
        std::vector<TFaceValue> out;
        std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(iData.get(), 0));
        iData->BeginFaceScan(aArea, aMinLevel, aDetail, aScale, *resolver);
        TFaceRec face;
        while (iData->NextFaceInArea(*resolver, face) >= 0) {
            out.push_back(ValueOf(face));
            iData->ReleaseFace(face);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    CData& Data() { return *iData; }
    TMapFolder& Folder() { return iFolder; }

    TTempFolder iRoot;
    TMapFolder iFolder{iRoot, "map"};
    ScopedFreeMemory iFree{64 << 20};
    CMemBlockPool iPool;
    std::unique_ptr<CData> iData;
    std::unique_ptr<mapwriter::THuffmanCode> iShapeDelta;
};

} // namespace test
