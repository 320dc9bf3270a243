// The open map's face layers and outline tables: opening them with the map,
// switching layers, the face-kind rules of the current layer and the reads
// of outline data.
#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "foundation/active/Errors.h"

namespace {
constexpr int32_t KOutlineUnits = 64;
// Detail levels run from 0 to 5. This bound guards every index into iHighestFaceKind and
// iFaceLevelThreshold below, so it must not exceed the length of either array.
constexpr int32_t KDetailLevels = 6;
} // namespace

// Gathers by value what the face code needs from the map information, so the map information and
// iTables must be filled before a layer is opened. Words 11 and 13 are the same bases that
// InitNodeReader hands to the node reader.
TFaceMapValues CData::FaceMapValues() const {
    TFaceMapValues map;
    map.iVersion = iInfo.iMapVersion;
    map.iMapKind = iInfo.iMapKind;
    map.iFeatures = iInfo.iFeatures;
    map.iNodeBaseX = iInfo.iWord[11];
    map.iNodeXBits = iInfo.iWord[12];
    map.iNodeBaseY = iInfo.iWord[13];
    map.iNodeYBits = iInfo.iWord[14];
    map.iShapeDeltaTable = iTables[EShapeDeltaTable];
    return map;
}

int32_t CData::OpenFaceLayer(const Tdes& aFolder, int32_t aLayer, int32_t /*aOpenMode*/) {
    if (!iFaces) return KErrNoMemory;
    return iFaces->OpenFaceLayer(aFolder, aLayer, FaceMapValues());
}

int32_t CData::OpenFaces(const Tdes& aFolder, int32_t /*aOpenMode*/) {
    if (!iFaces) return KErrNoMemory;
    return iFaces->OpenFaces(aFolder, FaceMapValues());
}

void CData::SelectFaceLayer(int32_t aLayer) {
    if (iFaces) iFaces->SelectFaceLayer(aLayer);
}

void CData::CloseFaceLayers() {
    if (iFaces) iFaces->CloseFaceLayers();
}

void CData::ReleaseFaceLayerCaches() {
    if (iFaces) iFaces->ReleaseFaceLayerCaches();
}

// True only when a layer is selected and that layer itself reports faces; an open map with no
// current layer answers false.
bool CData::HasFaces() const { return iFaces && iFaces->iCurrent && iFaces->iCurrent->HasFaces(); }

int32_t CData::ReadOutlineTables(CGameFileCache& aStream) {
    if (!iFaces) return KErrNoMemory;
    return ::ReadOutlineTables(aStream, iFaces->iOutlines, true);
}

int32_t CData::ReadOutlineSet(CGameFileCache& aStream, int32_t aSet) {
    if (!iFaces) return KErrNoMemory;
    // The two sets are numbered 0 and 1. The range is checked before the index is used, and a bad
    // number is reported as a read error, not as lack of memory.
    if (aSet < 0 || aSet > 1) return KErrMapRead;
    return ::ReadOutlineTables(aStream, iFaces->iOutlineSet[aSet], false);
}

const TOutlineTables* CData::OutlineTables() const {
    // Hands out a pointer into iFaces, not a copy, so it is valid no longer than iFaces is. Tables
    // that were not read give null.
    return iFaces && iFaces->iOutlines.IsRead() ? &iFaces->iOutlines : nullptr;
}

const TOutlineTables* CData::OutlineSet(int32_t aSet) const {
    if (!iFaces || aSet < 0 || aSet > 1 || !iFaces->iOutlineSet[aSet].IsRead()) return nullptr;
    return &iFaces->iOutlineSet[aSet];
}

int32_t CData::ReadOverviewSection(int32_t aLevel, int32_t aOffset, void* aDest, int32_t aCount) {
    if (!iFaces) return KErrMapRead;
    return ReadOutlineSection(iFaces->iOutlineCache, iFaces->iOutlines, aLevel, aOffset, aDest, aCount);
}

int32_t CData::ReadMetSection(int32_t aLevel, int32_t aSet, int32_t aOffset, void* aDest, int32_t aCount) {
    if (!iFaces || aSet < 0 || aSet > 1) return KErrMapRead;
    return ReadOutlineSection(iFaces->iBorderCache[aSet], iFaces->iOutlineSet[aSet], aLevel, aOffset, aDest, aCount);
}

// ---- face kinds -----------------------------------------------------------------

namespace {
// The current layer's own rules win. Without one, the rules are built from the map's kind and its
// face-kind table feature, so the queries below still answer when no layer is selected. The result
// can therefore change after SelectFaceLayer.
TFaceKinds KindsOf(const CMapFaces* aFaces, int32_t aMapKind, uint32_t aFeatures) {
    if (aFaces && aFaces->iCurrent) return aFaces->iCurrent->Kinds();
    TFaceKinds kinds;
    kinds.iOwnTable = (aFeatures & KFeatureFaceKindTable) != 0;
    kinds.iMapKind = aMapKind;
    return kinds;
}
} // namespace

int32_t CData::FaceKindIndex(int32_t aKind) const {
    return ::FaceKindIndex(KindsOf(iFaces, iInfo.iMapKind, iInfo.iFeatures), aKind);
}

int32_t CData::FaceIndexKind(int32_t aIndex) const {
    return ::FaceIndexKind(KindsOf(iFaces, iInfo.iMapKind, iInfo.iFeatures), aIndex);
}

int32_t CData::FaceKindMinLevel(int32_t aKind) const {
    return ::FaceKindMinLevel(KindsOf(iFaces, iInfo.iMapKind, iInfo.iFeatures), aKind);
}

bool CData::IsFaceKindVisible(int32_t aKind, int32_t aDetail) const {
    return ::IsFaceKindVisible(KindsOf(iFaces, iInfo.iMapKind, iInfo.iFeatures), aKind, aDetail);
}

int32_t CData::HighestFaceKind(int32_t aDetail) const {
    // A level outside 0 to 5 gives 0, which is also the answer for a level where kind 0 is the
    // highest visible kind or none is visible.
    return aDetail >= 0 && aDetail < KDetailLevels ? iHighestFaceKind[aDetail] : 0;
}

int32_t CData::FaceLevelThreshold(int32_t aDetail) const {
    return aDetail >= 0 && aDetail < KDetailLevels ? iFaceLevelThreshold[aDetail] : 0;
}

void CData::SetFaceLevelThreshold(int32_t aDetail, int32_t aLevel) {
    // A level outside the range is dropped without a report.
    if (aDetail >= 0 && aDetail < KDetailLevels) iFaceLevelThreshold[aDetail] = aLevel;
}

// ---- opening with the map ---------------------------------------------------------

int32_t CData::OpenOutlineFiles(RGameFile& aTables) {
    if (!iFaces) return KErrNoMemory;
    if (iInfo.iMapVersion < 760) {
        // The tables were read with the map information; their data follow.
        if (!iFaces->iOutlineCache.Attach(aTables, 10, KOutlineUnits, false, false)) return KErrNoMemory;
        // The data start comes from the outline tables, so those must have been read before this
        // call. The cache is placed there so that the next read begins with the outline data.
        iFaces->iOutlineCache.iPosition = iFaces->iOutlines.iDataStart;
        return 0;
    }
    // From version 760 on, the outlines come from border files in the map folder, and only if the
    // map declares outline layers. A map without them is no error and returns 0.
    if (iInfo.iExtraFlags & KExtraOutlineLayers) return iFaces->OpenBorders(iMapFolder);
    return 0;
}

void CData::OpenFaceFiles() {
    if (!iFaces) return;
    const TFaceMapValues map = FaceMapValues();
    if (iInfo.iExtraFlags & KExtraOutlineLayers) {
        // Layers, single-file caches and the outline cache from an earlier state are let go before
        // the layered files are opened, since a layered map reads through iLayers and iBorderCache
        // instead.
        iFaces->CloseFaceLayers();
        iFaces->iSingle.ReleaseCaches();
        iFaces->iOutlineCache.Release();
        // Each layer is tried only if the one before it opened: overview, then faces, then city
        // map. The result of the city map is ignored, and no failure here reaches the caller. The
        // faces layer is selected in every case.
        const bool overview = iFaces->OpenFaceLayer(iMapFolder, EFaceLayerOverview, map) == 0;
        const bool faces = overview && iFaces->OpenFaceLayer(iMapFolder, EFaceLayerFaces, map) == 0;
        if (overview && faces) iFaces->OpenFaceLayer(iMapFolder, EFaceLayerCityMap, map);
        iFaces->iUseLayers = true;
        iFaces->SelectFaceLayer(EFaceLayerFaces);
    } else {
        iFaces->OpenFaces(iMapFolder, map);
    }
}

void CData::SetHighestFaceKinds() {
    for (int32_t level = 0; level < KDetailLevels; ++level) {
        iHighestFaceKind[level] = 0;
        // Searches downwards and stops at the first visible kind, which is thus the highest. If
        // kinds 3 and 40 are visible at a level, 40 is stored. The answers depend on the current
        // layer, so this belongs after the layers are opened and must be repeated if another
        // layer's rules should count.
        for (int32_t kind = 254; kind >= 0; --kind)
            if (IsFaceKindVisible(kind, level)) {
                iHighestFaceKind[level] = kind;
                break;
            }
    }
}

// Fills the caller's array and returns how many entries were written. There is no capacity
// argument: the array needs room for two caches per layer plus the two border caches, or three for
// a single-file map. The pointers remain owned by iFaces.
int32_t CData::FaceCaches(CGameFileCache** aOut) {
    if (!iFaces) return 0;
    int32_t n = 0;
    if (iInfo.iExtraFlags & KExtraOutlineLayers) {
        for (TFaceLayer& layer : iFaces->iLayers) {
            aOut[n++] = &layer.iDataCache;
            aOut[n++] = &layer.iCellCache;
        }
        aOut[n++] = &iFaces->iBorderCache[0];
        aOut[n++] = &iFaces->iBorderCache[1];
    } else {
        aOut[n++] = &iFaces->iSingle.iDataCache;
        aOut[n++] = &iFaces->iSingle.iCellCache;
        aOut[n++] = &iFaces->iOutlineCache;
    }
    return n;
}
