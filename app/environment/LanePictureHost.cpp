#include "app/environment/LanePictureHost.h"

#include <new>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/LaneGuidanceHost.h"
#include "guidance/JunctionViewFile.h"
#include "app/environment/RouteDrawSource.h"
#include "render/renderer/MapSourceViews.h"
#include "routing/RouteStream.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KWordNightMode = 386;

} // namespace

TEnvironmentLanePictureHost::TEnvironmentLanePictureHost(CGameEnvironment& aEnvironment)
    : iEnvironment(aEnvironment), iTracker(new (std::nothrow) TEnvironmentJunctionTracker(aEnvironment)) {}

TEnvironmentLanePictureHost::~TEnvironmentLanePictureHost() { delete iTracker; }

MJunctionTracker* TEnvironmentLanePictureHost::Tracker() {
    return iTracker && iEnvironment.GetGpsTracker() ? iTracker : nullptr;
}

MJunctionViewReader* TEnvironmentLanePictureHost::CreateReader(const TJunctionViewArgs& aArgs) {
    CJunctionViewFile* file = CJunctionViewFile::Open(aArgs.iFolder);
    if (!file) return nullptr;
    auto* reader = new (std::nothrow) TJunctionViewReader(file);
    if (!reader) delete file;
    return reader;
}

bool TEnvironmentLanePictureHost::IsMapOpen() { return iEnvironment.HasMap(); }

bool TEnvironmentLanePictureHost::IsNight() { return iEnvironment.SettingsWord(KWordNightMode) != 0; }

bool TEnvironmentLanePictureHost::RouteLineToNext(int32_t aRouteIndex, TLaneLine& aOut) {
    CRouteStream* stream = iEnvironment.RouteStream();
    const CRoute* route = stream ? stream->iRoute : nullptr;
    if (!route || !route->IsValid() || aRouteIndex < 0 || aRouteIndex + 1 >= route->NodeCount()) return false;
    const TRouteNodeInfo& node = route->Node(aRouteIndex);
    aOut.iLine = int32_t(uint32_t(node.iLineIndex) << 28 | (node.iNodeId & 0x0FFFFFFFu));
    aOut.iFromNode = int32_t(node.iNodeId);
    aOut.iNextNode = int32_t(route->Node(aRouteIndex + 1).iNodeId);
    aOut.iPlain = !(node.iFlags & KRouteNodeLink);
    return true;
}

int32_t TEnvironmentLanePictureHost::DistanceAlongLine(const TLaneLine& aLine, const TPoint& aPoint) {
    MMapShapeReader* shapes = iEnvironment.MapShapes();
    std::vector<TPoint> shape;
    if (!shapes || !shapes->LineShape(aLine.iFromNode, aLine.iNextNode, shape)) return -1;
    return DistanceAlongShape(shape, aPoint);
}

const CSpriteFont* TEnvironmentLanePictureHost::Font(int32_t aSize) { return iEnvironment.GetFont(aSize); }

void TEnvironmentLanePictureHost::FormatDistance(Tdes& aOut, int32_t aMetres) {
    iEnvironment.Units().FormatDistance(aOut, aMetres, 2, 0, nullptr, '.');
}
