// The services the environment runs for the open map: their creation when
// a map opens, the grouped state resets, and the small map queries.
#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapLister.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/environment/CacheBuilder.h"
#include "app/environment/RouteDrawSource.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Errors.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "render/overlays/CacheBuilder.h"
#include "render/renderer/LocationHighlight.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapVectorOverlay.h"
#include "render/renderer/MapSourceViews.h"
#include "routing/Avoid.h"
#include "tracking/GpsTracker.h"
#include "view/TiltedProjection.h"

namespace {

constexpr int32_t KWordTravelMode = 786;
// The language texts of unnamed map items, in the map database's order:
// "ANYWHEREONROAD", the eight junction kinds, unnamed node, road and ferry.
constexpr int32_t KFirstUnnamedItemText = 528;
constexpr int32_t KUnnamedItemTexts = 12;
constexpr int32_t KUnnamedRoadText = 538;   // R_UNNAMEDROAD
constexpr int32_t KUnnamedFerryText = 539;  // R_UNNAMEDFERRY
// Sub-pixel bits of the map views the screens set up.
constexpr int32_t KMapSubpixelShift = 3;

// The renderer's cache-building steps run by the environment's cache
// builder: the steps' state lives in the builder (its work object) and
// goes with it when the map closes. Map corrections are applied when the
// map loads, so the steps never wait for them, and no screen asks for the
// areas they may warm yet.
class TRendererCacheSteps : public MCacheBuildSteps {
public:
    int32_t RunSlice(CCacheBuilder& aBuilder) override {
        auto* steps = static_cast<CCacheBuildSteps*>(aBuilder.iWork);
        if (!steps) {
            CData* map = aBuilder.Map();
            MMapCachePreparation* preparation = map ? static_cast<MMapDrawSource*>(map)->CachePreparation() : nullptr;
            if (!preparation) return CCacheBuilder::KStepFinished;
            steps = new CCacheBuildSteps;
            if (!steps) return CCacheBuilder::KStepFinished;
            steps->Init(preparation, nullptr, aBuilder.Flag());
            aBuilder.iWork = steps;
        }
        return steps->RunL() ? steps->Step() : CCacheBuilder::KStepFinished;
    }
};
TRendererCacheSteps gRendererCacheSteps;

// The house numbers of the open map's lines: the ranges are kept in the
// direction from a line's higher-numbered node, and turned round for a line
// taken the other way.
class TMapHouseNumbers : public MLocationHouseNumbers {
public:
    explicit TMapHouseNumbers(CData& aMap) : iMap(aMap) {}
    int32_t LineRanges(const TLineRec& aLine, THouseNumberRangeText* aOut, int32_t aMax) override {
        TNodeRec node;
        if (aLine.iFrom < 0 || aLine.iTo < 0 || !iMap.ReadNode(aLine.iFrom, &node)) return -1;
        const int32_t index = iMap.FindLineIndexAtNode(aLine.iFrom, aLine.iTo);
        if (index < 0) return -1;
        TLineHouseNumbers numbers;
        const int32_t read = iMap.ReadLineHouseNumbers(node, index, numbers);
        if (read < 0) return read;
        const bool reversed = aLine.iFrom < aLine.iTo;  // against the stored direction
        int32_t count = 0;
        for (int32_t r = 0; r < numbers.RangeCount() && count < aMax; ++r) {
            const THouseNumberRange& range = numbers.Range(r);
            THouseNumber first, last;
            if (!range.GetNumberText(0, first) || !range.GetNumberText(KLastHouseNumberIndex, last)) continue;
            THouseNumberRangeText& out = aOut[count++];
            const bool left = (range.iSide == 1) != reversed;
            out.iSide = left ? 0 : 1;
            out.iFirst.Copy(reversed ? last.iText : first.iText);
            out.iLast.Copy(reversed ? first.iText : last.iText);
        }
        return count;
    }
    // The map format keeps no choice of laying the numbers along the lines.
    int32_t LaysNumbersAlongLines() override { return 0; }

private:
    CData& iMap;
};

// The route the environment holds (the route stream's), whichever it is
// at the time of drawing; none while no route is planned.
class TEnvironmentRouteView : public CRouteDrawSource {
public:
    TEnvironmentRouteView(MMapShapeReader& aShapes, CGameEnvironment& aEnvironment)
        : CRouteDrawSource(aShapes), iEnvironment(aEnvironment) {}
    const CRoute* Route() const override {
        CRouteStream* stream = iEnvironment.RouteStream();
        return stream ? stream->iRoute : nullptr;
    }

private:
    CGameEnvironment& iEnvironment;
};

} // namespace

int32_t LabelFontLayout(int32_t aWidth, int32_t aHeight, int32_t aSizes[9]) {
    static constexpr int32_t KSmall[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
    static constexpr int32_t KMedium[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr int32_t KLarge[9] = {4, 5, 6, 6, 7, 7, 8, 8, 9};
    const int32_t layout = aWidth <= 208 ? 0 : (aWidth >= 480 && aHeight >= 480 ? 2 : 1);
    const int32_t* sizes = layout == 0 ? KSmall : (layout == 2 ? KLarge : KMedium);
    for (int32_t i = 0; i < 9; ++i) aSizes[i] = sizes[i];
    return layout;
}

void CGameEnvironment::SetSettingsWord(int32_t aWord, int32_t aValue) {
    if (iSettingsService) iSettingsService->SetWord(aWord, aValue);
}

// The position tracker lives with the GPS idle object; a newly opened map
// is handed to its matcher here. The planning coordinator lives with the
// map's route objects and starts taking requests here.
void CGameEnvironment::CreateGpsTracker() {
    if (iGpsTracker) iGpsTracker->MapChanged();
}
void CGameEnvironment::CreatePlanningHandler() {
    if (iPlanning) iPlanning->StartCoordinator();
}

// ---- route planning of the open map

CRoute* CGameEnvironment::GetRoute() { return iPlanning ? &iPlanning->TheRoute() : nullptr; }
CRouteBuilder* CGameEnvironment::GetRouteBuilder() { return iPlanning ? &iPlanning->Builder() : nullptr; }
CRouteFinder* CGameEnvironment::GetRouteFinder() { return iPlanning ? iPlanning->Finder() : nullptr; }
CInstructions* CGameEnvironment::GetInstructions() { return iPlanning ? &iPlanning->Instructions() : nullptr; }
CRouteStream* CGameEnvironment::GetRouteStream() { return iPlanning ? &iPlanning->RouteStream() : nullptr; }
CStreamedRouteBuilderDelegate* CGameEnvironment::GetRouteBuilderDelegate() {
    return iPlanning ? &iPlanning->StreamDelegate() : nullptr;
}
CPlanningHandler* CGameEnvironment::GetPlanningHandler() { return iPlanning ? &iPlanning->Handler() : nullptr; }
CRouteRePlanner* CGameEnvironment::GetRouteRePlanner() { return iPlanning ? &iPlanning->RePlannerObject() : nullptr; }

int32_t CGameEnvironment::SerializeSavedRoute(CSerialStream& aStream) {
    if (iPlanning) return iPlanning->SerializeRoute(aStream);
    // Without a map the record is written empty and read past.
    CRouteStream none;
    none.Serialize(aStream, nullptr, iMapId, 0, 0, 0, 0);
    return -1;
}

int32_t CGameEnvironment::RestoreSavedRoute(int32_t aSpeedScale) {
    return iPlanning ? iPlanning->RestoreRoute(aSpeedScale) : 0;
}

// The one map renderer, which every map screen borrows for its passes, and
// its perspective camera; it installs its cache-building steps. Without
// memory for it the map is still open and the screens draw no map.
CMapVectorOverlay& CGameEnvironment::ClientOverlay() {
    if (!iClientOverlay) iClientOverlay = std::make_unique<CMapVectorOverlay>(&Palette());
    return *iClientOverlay;
}

void CGameEnvironment::CreateMapRenderer() {
    DestroyMapRenderer();
    if (!iMapData) return;
    iMapPerspective = new CPerspective;
    iMapRenderer = new CMapRenderer(&Palette(), iMapMemory);
    MMapDrawSource& map = *iMapData;
    iMapShapes = new CDataShapeReader(map);
    iMapBorders = new CDataBorderSource(map);
    if (iMapShapes) iRouteView = new TEnvironmentRouteView(*iMapShapes, *this);
    iMapHouseNumbers = new TMapHouseNumbers(*iMapData);
    TMapRenderResources resources;
    resources.iMap = &map;
    resources.iPerspective = iMapPerspective;
    if (!iMapPerspective || !iMapRenderer || !iMapShapes || !iMapBorders || !iRouteView || !iMapHouseNumbers ||
        !iMapPerspective->Init(KMapSubpixelShift) ||
        iMapRenderer->AttachResources(resources) != 0) {
        DestroyMapRenderer();
        return;
    }
    // The route, the location's roads and the border lines read the map
    // through these; the avoid list's roads and areas are drawn over it.
    CMapRenderer::TRouteSources routeSources;
    routeSources.iShapes = iMapShapes;
    routeSources.iRoute = iRouteView;
    iMapRenderer->SetRouteSources(routeSources);
    CMapRenderer::TMapOverlaySources overlays;
    overlays.iAvoid = iAvoid;
    overlays.iBorders = iMapBorders;
    overlays.iHouseNumbers = iMapHouseNumbers;
    overlays.iVectorOverlay = &ClientOverlay();
    iMapRenderer->SetMapOverlays(overlays);
    // The default colours until the environment applies its scheme again
    // (it forgets the applied one at every map load).
    iMapRenderer->SetDefaultColourScheme(8);
    RefreshLabelFonts();
    SetCacheBuildSteps(&gRendererCacheSteps);
}

void CGameEnvironment::DestroyMapRenderer() {
    SetCacheBuildSteps(nullptr);
    delete iMapRenderer;
    iMapRenderer = nullptr;
    delete iMapPerspective;
    iMapPerspective = nullptr;
    delete iMapShapes;
    iMapShapes = nullptr;
    delete iMapBorders;
    iMapBorders = nullptr;
    delete iRouteView;
    iRouteView = nullptr;
    delete iMapHouseNumbers;
    iMapHouseNumbers = nullptr;
}

MMapShapeReader* CGameEnvironment::MapShapes() { return iMapShapes; }
MMapRouteSource* CGameEnvironment::MapRouteView() { return iRouteView; }

void CGameEnvironment::ApplyLanguageToMapServices() {
    if (!iMapData) return;
    for (int32_t i = 0; i < KUnnamedItemTexts; ++i)
        if (const char* text = iLanguage.String(KFirstUnnamedItemText + i)) iMapData->SetCoreText(i, Tptr(text));
    iMapData->SetPreferredLanguage(LocaleIndexOfLanguageId(LanguageId()));
    // The instruction list shows texts 538 and 539 for an unnamed road and
    // ferry; the tracker's highway finder (text 183) takes its own once it
    // exists.
    if (iPlanning)
        iPlanning->Instructions().SetUnnamedTexts(iLanguage.String(KUnnamedRoadText), iLanguage.String(KUnnamedFerryText));
}

void CGameEnvironment::RefreshLabelFonts() {
    if (!iMapRenderer) return;
    // Nine map fonts by the screen's size class, and font 1 for the labels.
    int32_t sizes[KMapFontSlots];
    const CCanvas* screen = Screen();
    LabelFontLayout(screen ? screen->Width() : 0, screen ? screen->Height() : 0, sizes);
    for (int32_t i = 0; i < KMapFontSlots; ++i) iMapFonts[i] = GetFont(sizes[i]);
    iMapRenderer->SetFonts(iMapFonts, KMapFontSlots, GetFont(1));
    // The road-number shields: items 0 to 29 of the main pack's group 185,
    // which stays loaded from start-up.
    const CSprite* shields[CMapRenderer::KShieldSprites] = {};
    constexpr int32_t KShieldGroup = 185;
    CResourceHandler* pack = iMainPack;
    if (pack && pack->LoadGroup(KShieldGroup) == KErrNone) {
        for (int32_t i = 0; i < CMapRenderer::KShieldSprites && i < pack->ItemCount(KShieldGroup); ++i) {
            const uint8_t* item = pack->GetItem(KShieldGroup, i);
            if (item && item[0] == EPackItemSprite) shields[i] = CSprite::FromBytes(item);
        }
    }
    iMapRenderer->SetShieldSprites(shields, CMapRenderer::KShieldSprites);
}

void CGameEnvironment::InvalidateState(int32_t aFlags) {
    if (aFlags & 0x10) {
        for (int32_t i = 0; i < 4; ++i) iLastPlanSummary[i] = -1;
        iLastPlanSummary[4] = iLastPlanSummary[5] = 0;
    }
    if ((aFlags & 1) && iAvoid) {
        iAvoid->RemoveByKind(-1, -1);
        iAvoid->RemoveAreas(nullptr);
    }
    if (iPlanning) {
        CRouteBuilder& builder = iPlanning->Builder();
        if ((aFlags & 0x400) && (builder.IsActive() || builder.StepNumber() != 0)) builder.Cancel();
        iPlanning->RePlannerObject().Reset();
        if (aFlags & 0x20) {
            iPlanning->Instructions().Clear();
            iPlanning->TheRoute().Reset();
        }
        if (aFlags & 0x200) iPlanning->Handler().MutableRequest().ClearVias();
    }
    if (aFlags & 4) RefreshStatusPanel();
    // The tracker (8, 0x80, 2, 0x100), the speech engine (0x40) and the
    // traffic manager (0x800, 0x1000) are reset here once they exist.
}

void CGameEnvironment::ResetForMapChange(int32_t aKeepRoute) {
    InvalidateState(aKeepRoute ? ~(1 | 2) : ~2);
}

void CGameEnvironment::SetPositioningActive(int32_t) {}  // nothing without a tracker

int32_t CGameEnvironment::FindMapEntryIndex(int32_t aMapId) {
    CMapLister* lister = GetMapLister();
    if (!lister) return 0;
    for (int32_t i = 0; i < lister->Count(); ++i) {
        if (lister->Descriptor(i).iLineThree == aMapId) return i;
    }
    return 0;
}

bool CGameEnvironment::CheckRouteRoadKind(int32_t aWordA, int32_t aWordB, int32_t aCacheWord) {
    const int32_t mode = SettingsWord(KWordTravelMode);
    if (mode == 3 || mode == 4) {
        SetSettingsWord(aCacheWord, 0);
        return false;
    }
    const int32_t b = SettingsWord(aWordB);
    SetSettingsWord(aCacheWord, b != 0 ? 1 : 0);
    return SettingsWord(aWordA) != 0 || b != 0;
}

void CGameEnvironment::RefreshStatusPanel() {}  // the driving view's status screens come with their subsystem

void CGameEnvironment::ResetMapUserData() {
    SetSettingsWord(933, 0);
    if (CGameSettings* settings = GetSettings()) {
        settings->iPlace74.Reset();
        settings->iRecentDestinations.Reset();
        settings->iFavourites.Reset();
        settings->iItinerary.Reset();
    }
    SetSettingsWord(929, 0);
    SetSettingsWord(932, 1);
    SetSettingsWord(931, -1);
}

int32_t CGameEnvironment::IsChinaMap() { return iMapData ? iMapData->IsChinaMap() : 0; }
