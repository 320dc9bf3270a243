#include "DataCore/Database/roads/RoadQueries.h"

#include "DataCore/Database/Data.h"
#include "foundation/active/Errors.h"

int32_t IsShortConnector(CData& aData, const TLineRec& aLine) {
    const int32_t connector = aData.IsConnectorLine(aLine, 1);
    if (connector <= 0) return connector < 0 ? KErrMapRead : 0;
    const int32_t chain = aData.GetConnectorChainLength(aLine);
    if (chain < 0) return KErrMapRead;
    return chain < KShortConnectorLength ? 1 : 0;
}

int32_t ReadNodeAndLines(CData& aData, int32_t aNode, TNodeRec& aRec, TLineRec (&aLines)[KMaxNodeLines]) {
    if (aNode < 0 || !aData.ReadNode(aNode, &aRec)) return KErrMapRead;
    const int32_t n = aData.ReadNodeLines(aRec, ELineReadPlain, aLines, KMaxNodeLines);
    return n < 0 ? KErrMapRead : n;
}

TRect PolylineBounds(const TPoint* aPoints, int32_t aCount) {
    TRect rect = EmptyExtent();
    for (int32_t i = 0; i < aCount; ++i) ExtendRect(rect, aPoints[i].x, aPoints[i].y);
    WidenEmptyRect(rect);
    return rect;
}
