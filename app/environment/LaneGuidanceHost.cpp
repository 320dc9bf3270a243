#include "app/environment/LaneGuidanceHost.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/CityTable.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionBuilder.h"
#include "guidance/InstructionList.h"
#include "guidance/JunctionViewFile.h"
#include "app/environment/RouteDrawSource.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "render/renderer/MapSourceViews.h"
#include "routing/route/Route.h"
#include "search/NameFinder.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KWordNightColours = 386;
// Map reads a reverse look-up may take to find the country of a place.
constexpr int32_t KLookupSteps = 64;
constexpr int32_t KLookupBudget = 400;

// Metres from a route node along its line to the point's place on it; 0
// when the shape cannot be read.
int32_t AlongLine(CGameEnvironment& aEnvironment, const CRouteBase& aRoute, int32_t aNode, const TPoint& aPoint) {
    MMapShapeReader* shapes = aEnvironment.MapShapes();
    if (!shapes || aNode < 0 || aNode + 1 >= aRoute.NodeCount()) return 0;
    std::vector<TPoint> shape;
    if (!shapes->LineShape(int32_t(aRoute.Node(aNode).iNodeId), int32_t(aRoute.Node(aNode + 1).iNodeId), shape))
        return 0;
    return std::max(0, DistanceAlongShape(shape, aPoint));
}

} // namespace

// ---- route progress

CGpsTracker* TEnvironmentRouteProgress::Tracker() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && iEnvironment.HasRouteWithInstructions() && RouteNode() >= 0 ? tracker : nullptr;
}

int32_t TEnvironmentRouteProgress::RouteNode() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    CRoute* route = iEnvironment.GetRoute();
    if (!tracker || !route || !route->IsValid() || !tracker->IsOnRoad()) return -1;
    // The route's line the tracker has matched the vehicle to: its first
    // route node, looked for from the one found last (a route may pass a
    // road twice).
    TLineRec line;
    if (tracker->GetMatchedRoad(line) != 0) return -1;
    const int32_t count = route->NodeCount();
    auto at = [&](int32_t aNode) {
        const uint32_t a = route->Node(aNode).iNodeId, b = route->Node(aNode + 1).iNodeId;
        return (a == uint32_t(line.iFrom) && b == uint32_t(line.iTo)) || (a == uint32_t(line.iTo) && b == uint32_t(line.iFrom));
    };
    if (iLastNode >= 0 && iLastNode + 1 < count && at(iLastNode)) return iLastNode;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t k = pass == 0 ? std::max(iLastNode, 0) : 0; k + 1 < count; ++k)
            if (at(k)) return iLastNode = k;
    return -1;
}

int32_t TEnvironmentRouteProgress::CurrentInstruction() {
    CInstructions* list = iEnvironment.GetInstructions();
    const int32_t node = Tracker() ? RouteNode() : -1;
    if (node < 0 || !list) return -1;
    for (int32_t i = 1; i < list->Count(); ++i)
        if (list->GetInstruction(i).iNodeIndex > node) return i;
    return -1;
}

int32_t TEnvironmentRouteProgress::DistanceToManoeuvre() {
    const int32_t i = CurrentInstruction();
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    CRoute* route = iEnvironment.GetRoute();
    CInstructions* list = iEnvironment.GetInstructions();
    const int32_t node = RouteNode();
    if (i < 0 || !tracker || !route || !list || node < 0) return -1;
    const int32_t target = std::clamp(list->GetInstruction(i).iNodeIndex, 0, route->NodeCount() - 1);
    const int32_t along = AlongLine(iEnvironment, *route, node, tracker->GetMatchedPosition());
    return std::max(0, route->Node(target).iLength - route->Node(node).iLength - along);
}

// ---- the lane guidance host

int32_t TEnvironmentLaneGuidanceHost::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

void TEnvironmentLaneGuidanceHost::SetSettingsWord(int32_t aWord, int32_t aValue) {
    if (MSettingsService* settings = iEnvironment.SettingsService()) settings->SetWord(aWord, aValue);
}

int32_t TEnvironmentLaneGuidanceHost::FeatureValue(int32_t aFeature) { return iEnvironment.Features().Value(aFeature); }

MGuidanceMap* TEnvironmentLaneGuidanceHost::Map() { return iEnvironment.GetMapData(); }

CRouteBase* TEnvironmentLaneGuidanceHost::Route() {
    CRoute* route = iEnvironment.GetRoute();
    return route && route->IsValid() ? route : nullptr;
}

CInstructionBase* TEnvironmentLaneGuidanceHost::Instructions() {
    return iEnvironment.HasRouteWithInstructions() ? iEnvironment.GetInstructions() : nullptr;
}

int32_t TEnvironmentLaneGuidanceHost::HasUsableRoute() { return iEnvironment.HasRouteWithInstructions() ? 1 : 0; }

int32_t TEnvironmentLaneGuidanceHost::IsMatchedToRoad() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && tracker->IsOnRoad() ? 1 : 0;
}

int32_t TEnvironmentLaneGuidanceHost::IsFollowingRoute() {
    // Following: what the tracker says, or matched to a line of the route.
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && (tracker->IsFollowingRoute() || iProgress.Tracker()) ? 1 : 0;
}

int32_t TEnvironmentLaneGuidanceHost::IsNearNextManoeuvre() {
    // Near: within the manoeuvre's final announcement.
    const int32_t i = iProgress.CurrentInstruction();
    CInstructions* list = iEnvironment.GetInstructions();
    if (i < 0 || !list) return 0;
    const int32_t distance = iProgress.DistanceToManoeuvre();
    return distance >= 0 && distance <= list->GetInstruction(i).iFinalDistance ? 1 : 0;
}

int32_t TEnvironmentLaneGuidanceHost::HasValidFix() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && tracker->HasValidFix() ? 1 : 0;
}

int32_t TEnvironmentLaneGuidanceHost::IsPositionUncertain() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (!tracker) return 1;
    if (!tracker->HasValidFix()) return tracker->IsDeadReckoningActive() && tracker->GetSecondsWithoutFix() > 3 ? 1 : 0;
    return tracker->HasPureGpsFix() ? 0 : 1;
}

int32_t TEnvironmentLaneGuidanceHost::CurrentPlace(TPoint& aOut) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (!tracker || !tracker->IsCurrentLocationNear()) return 0;
    aOut = tracker->GetMatchedPosition();
    return 1;
}

void TEnvironmentLaneGuidanceHost::CurrentPlaceName(Tdes& aOut) {
    aOut.SetLength(0);
    if (CGpsTracker* tracker = iEnvironment.GetGpsTracker()) aOut.Copy(tracker->GetCurrentLocationName());
}

int32_t TEnvironmentLaneGuidanceHost::CountryOfPoint(const TPoint& aPoint, Tdes& aOut) {
    aOut.SetLength(0);
    CData* map = iEnvironment.GetMapData();
    CNameFinder* finder = iEnvironment.GetNameFinder();
    if (!map) return 0;
    // The country of the city the reverse look-up finds for the place.
    if (finder) {
        auto* job = new (std::nothrow) TReverseLookupJob;
        if (job) {
            job->iLocation.iEntered = aPoint;
            job->iLocation.iPoint = aPoint;
            int32_t r = 1;
            for (int32_t step = 0; step < KLookupSteps && r == 1; ++step) r = finder->StepReverseLookup(*job, KLookupBudget);
            const int32_t city = r == 0 ? job->iCity : -1;
            int32_t section = -1;
            if (city >= 0) section = job->iCityRecord[ECitySection];
            delete job;
            if (const TCountrySection* country = section >= 0 ? map->CityTable().Section(section) : nullptr) {
                char code[4] = {};
                std::memcpy(code, country->iCode, 3);
                if (code[0]) {
                    aOut.CopyZ(code);
                    return 1;
                }
            }
        }
    }
    return 0;
}

int32_t TEnvironmentLaneGuidanceHost::IsNightColours() { return iEnvironment.SettingsWord(KWordNightColours) ? 1 : 0; }

TPoint TEnvironmentLaneGuidanceHost::ScreenSize() {
    CCanvas* screen = iEnvironment.Screen();
    return screen ? TPoint(screen->Width(), screen->Height()) : TPoint(0, 0);
}

int64_t TEnvironmentLaneGuidanceHost::NowMs() { return TickCountMs(); }

const CSpriteFont* TEnvironmentLaneGuidanceHost::Font(int32_t aSize) { return iEnvironment.GetFont(aSize); }

void TEnvironmentLaneGuidanceHost::FormatDistance(Tdes& aOut, int32_t aMetres) {
    iEnvironment.Units().FormatDistance(aOut, aMetres, 2, 0, nullptr, '.');
}

const CSprite* TEnvironmentLaneGuidanceHost::MainImage(int32_t aGroup, int32_t aItem) {
    int32_t group = aGroup;
    CResourceHandler* pack = iEnvironment.ResourcePackForItem(&group);
    if (!pack || aItem < 0 || aItem >= pack->ItemCount(group)) return nullptr;
    const uint8_t* item = pack->GetItem(group, aItem);
    return item && item[0] == EPackItemSprite ? CSprite::FromBytes(item) : nullptr;
}

CPalette& TEnvironmentLaneGuidanceHost::Palette() { return iEnvironment.Palette(); }

MResourceEnvironment* TEnvironmentLaneGuidanceHost::Resources() { return &iEnvironment; }

void TEnvironmentLaneGuidanceHost::Text(int32_t aId, Tdes& aOut) {
    const char* text = iEnvironment.GetLanguageHandler() ? iEnvironment.GetLanguageHandler()->String(aId) : nullptr;
    aOut.CopyZ(text ? text : "");
}

// ---- the drive for the picture overlay

bool TEnvironmentJunctionTracker::HasRoute() { return iEnvironment.HasRouteWithInstructions(); }

int32_t TEnvironmentJunctionTracker::FollowingState() { return iProgress.Tracker() ? 2 : 0; }

bool TEnvironmentJunctionTracker::HasGuidanceData() { return iEnvironment.HasRouteWithInstructions(); }

TPoint TEnvironmentJunctionTracker::DisplayPosition() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker ? tracker->GetDisplayPosition() : TPoint();
}

int32_t TEnvironmentJunctionTracker::RouteIndex() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker ? tracker->GetRouteIndex() : 0;
}

// ---- the junction-view files for the picture overlay

TJunctionViewReader::~TJunctionViewReader() { delete iFile; }

int32_t TJunctionViewReader::HasPictures() { return iFile && iFile->HasJunctionViews(); }

int32_t TJunctionViewReader::HasSignData() { return iFile && iFile->HasRoadSigns(); }

const uint8_t* TJunctionViewReader::LayerImage(const TImageLayer& aLayer, int32_t& aLength) {
    const uint8_t* bytes = nullptr;
    aLength = 0;
    if (!iFile || aLayer.iReference[1] == 0 || !iFile->ReadImageBytes(aLayer.iReference[0], aLayer.iReference[1], bytes))
        return nullptr;
    aLength = int32_t(aLayer.iReference[1]);
    return bytes;
}

bool TJunctionViewReader::SignForNode(int32_t aNode, TJunctionSign& aOut) {
    TRoadSignEntry entry;
    if (!iFile || aNode < 0 || !iFile->LookupRoadSign(uint32_t(aNode), entry)) return false;
    aOut.iLine = aNode;
    aOut.iValue = int32_t(entry.iValue);
    aOut.iDirection = entry.iForward ? 0 : 1;
    aOut.iDistance = int32_t(entry.iKey);
    return true;
}

int32_t TJunctionViewReader::RowMask(const TJunctionSign& aSign, int32_t aDistance) {
    if (!iFile) return 0;
    const int32_t bits = iFile->UpdateSigns(uint32_t(aSign.iDistance), uint32_t(aSign.iValue), aSign.iDirection ? 0 : 1,
                                            aDistance);
    return bits < 0 ? 0 : bits;
}

void TJunctionViewReader::SignEntries(TJunctionSignEntry (&aOut)[3]) {
    for (int32_t slot = 0; slot < 3; ++slot) {
        aOut[slot] = TJunctionSignEntry();
        if (!iFile) continue;
        const TRoadSign& sign = iFile->Sign(slot + 1);
        aOut[slot].iDistance = sign.iDistance;
        for (char16_t c : sign.iText)
            if (aOut[slot].iName.Length() < aOut[slot].iName.MaxLength()) aOut[slot].iName.AppendChar(c);
    }
}

uint16_t TJunctionViewReader::Version() { return iFile ? uint16_t(iFile->Version() >> 16) : 0; }

int32_t TJunctionViewReader::Query(int32_t aNumber) {
    if (!iFile) return 0;
    switch (aNumber) {
        case 0: return iFile->Format();
        case 1: return iFile->ImagesPerPicture();
        case 2: return iFile->IndexCount();
        default: return 0;
    }
}

// ---- the route builder's stage of junction pictures

int32_t TEnvironmentJunctionImages::BeginImages(CRouteBase& aRoute) {
    CEnvironmentPlanning* planning = iEnvironment.Planning();
    CLanePictureOverlay* overlay = iEnvironment.LanePictures();
    if (!planning || !overlay || !planning->Guidance()) return -1;
    auto* reader = static_cast<TJunctionViewReader*>(overlay->Builder().Reader());
    if (!reader || !reader->File() || !reader->File()->HasJunctionViews()) return -1;
    if (iBuilder.File() != reader->File()) iBuilder.SetFile(reader->File());
    return iBuilder.Begin(planning->GuidanceForPlanning().Building(), aRoute);
}

int32_t TEnvironmentJunctionImages::StepImages(int32_t aBudgetMs, int32_t& aPercent) {
    const int64_t end = TickCountMs() + std::max(aBudgetMs, 1);
    int32_t r = 0;
    do {
        r = iBuilder.Step(aPercent);
    } while (r == 0 && TickCountMs() < end);
    if (r == 1) Publish();
    return r;
}

void TEnvironmentJunctionImages::Publish() {
    CLanePictureOverlay* overlay = iEnvironment.LanePictures();
    if (!overlay) return;
    CImageInstructionBuilder& records = overlay->Builder();
    records.Reset();
    for (int32_t k = 0; k < iBuilder.Count(); ++k) {
        const TImageInfoInstruction& record = iBuilder.Record(k);
        const int32_t perSet = record.iHasPicture ? std::clamp(record.iImagesPerSet, 1, 2) : 0;
        TImageLayer layers[4];
        for (int32_t l = 0; l < 2 * perSet; ++l) {
            const TJunctionViewImage& image = record.iImages[l];
            layers[l].iImageId = image.iKind;
            layers[l].iReference[0] = image.iOffset;
            layers[l].iReference[1] = image.iLength;
            layers[l].iX = image.iX;
            layers[l].iY = image.iY;
            layers[l].iWords[0] = image.iP;
            layers[l].iWords[1] = image.iQ;
        }
        records.Add(k + 1, record.iHasPicture, record.iShowDistance, layers, perSet);
    }
    records.MarkBuilt();
    iBuilder.ClearNewData();
}
