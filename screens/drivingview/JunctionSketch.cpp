#include "screens/drivingview/JunctionSketch.h"

#include <algorithm>
#include <new>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/geometry/Headings.h"
#include "graphics/canvas/Canvas.h"
#include "guidance/InstructionList.h"
#include "render/renderer/JunctionView.h"

// The environment's instruction list as the junction view reads it: the
// stretch of route nodes each manoeuvre spans, its kind, the kind of the
// manoeuvre after it, the heading the route comes in on, and whether it
// follows the one before at once.
class CJunctionSketch::TInstructionView : public MMapInstructionSource {
public:
    TInstructionView(CGameEnvironment& aEnvironment, MMapRouteSource& aRoute, MMapShapeReader& aShapes)
        : iEnvironment(aEnvironment), iRoute(aRoute), iShapes(aShapes) {}

    int32_t InstructionCount() const override {
        CInstructions* list = iEnvironment.GetInstructions();
        return list ? list->Count() : 0;
    }

    bool Instruction(int32_t aIndex, TMapInstruction& aOut) const override {
        CInstructions* list = iEnvironment.GetInstructions();
        const int32_t count = list ? list->Count() : 0;
        if (!list || aIndex < -1 || aIndex >= count) return false;
        const TInstruction& one = list->GetInstruction(aIndex);
        const int32_t nodes = iRoute.NodeCount();
        if (nodes <= 0 || one.iNodeIndex < 0 || one.iNodeIndex >= nodes) return false;
        aOut = TMapInstruction();
        aOut.iFirstNode = one.iNodeIndex;
        aOut.iLastNode = std::min(std::max(one.iEndNodeIndex, one.iNodeIndex), nodes - 1);
        aOut.iKind = one.iType;
        aOut.iSecondKind = aIndex + 1 < count ? list->GetInstruction(aIndex + 1).iType : 0;
        aOut.iBox = one.iArea;
        if (aIndex > 0 && list->GetInstruction(aIndex - 1).iThenPhrase != KPhraseNone)
            aOut.iFlags |= TMapInstruction::KMergedWithPrevious;
        aOut.iHeading = Approach(one.iNodeIndex);
        return true;
    }

private:
    // The heading of the route's last step into route node aNode (the
    // first step out of it for the first node).
    int32_t Approach(int32_t aNode) const {
        std::vector<TPoint> shape;
        if (aNode > 0) {
            const TRouteNodeView from = iRoute.Node(aNode - 1), at = iRoute.Node(aNode);
            if (iShapes.LineShape(from.iMapNode, at.iMapNode, shape))
                for (size_t k = shape.size(); k >= 2; --k)
                    if (!(shape[k - 2] == shape[k - 1])) return MapBearing(shape[k - 2], shape[k - 1]);
        }
        const TRouteNodeView at = iRoute.Node(aNode);
        if (at.iNextNode >= 0 && iShapes.LineShape(at.iMapNode, at.iNextNode, shape))
            for (size_t k = 1; k < shape.size(); ++k)
                if (!(shape[k - 1] == shape[k])) return MapBearing(shape[k - 1], shape[k]);
        return 0;
    }

    CGameEnvironment& iEnvironment;
    MMapRouteSource& iRoute;
    MMapShapeReader& iShapes;
};

CJunctionSketch::~CJunctionSketch() { Reset(); }

void CJunctionSketch::Reset() {
    delete iView;
    delete iInstructions;
    iView = nullptr;
    iInstructions = nullptr;
    iRoute = nullptr;
}

bool CJunctionSketch::Make(CCanvas& aCanvas) {
    MMapShapeReader* shapes = iEnvironment.MapShapes();
    if (!shapes) return false;
    iRoute = iEnvironment.MapRouteView();
    iInstructions = iRoute ? new (std::nothrow) TInstructionView(iEnvironment, *iRoute, *shapes) : nullptr;
    iView = iInstructions ? new CJunctionView : nullptr;
    CPalette* palette = aCanvas.Palette() ? aCanvas.Palette() : &iEnvironment.Palette();
    iMapGeneration = iEnvironment.MapGeneration();
    if (!iView || iView->Init(iRoute, iInstructions, shapes, palette) != 0) {
        Reset();
        return false;
    }
    return true;
}

int32_t CJunctionSketch::Draw(const TRect& aBox, CCanvas& aCanvas, int32_t aInstruction, int32_t aBackground,
                              int32_t aPerspective) {
    if (!iEnvironment.HasMap()) return 0;
    // The map's route view and lines go with the map that was open.
    if (iView && iMapGeneration != iEnvironment.MapGeneration()) Reset();
    if (!iView && !Make(aCanvas)) return 0;
    if (!iRoute->IsValid() || aBox.right <= aBox.left || aBox.bottom <= aBox.top) return 0;
    return iView->Draw(aBox, aCanvas, aInstruction, aBackground, 0, aPerspective) == 0 ? 1 : 0;
}
