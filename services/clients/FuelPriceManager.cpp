/*
 * Asks for fuel prices in an area, one query at a time, and passes the reply to the host's store.
 * RequestFuelPrices turns a position into a rectangle; RequestFuelPricesForArea checks it, sends
 * it and notes it in iCurrent. RunL then reschedules itself until the handler is idle. With a
 * receiver it collects the result and calls back; without one the owner polls IsFinished and calls
 * CollectResult, since new requests are refused until the old one is cleared. A stored answer
 * moves iCurrent to iLast, which decides whether a later query needs sending.
 */
#include "services/clients/FuelPriceManager.h"

#include <new>

#include "foundation/geometry/MapDistance.h"
#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

namespace {

// aOuter holds aInner, edges included.
bool Holds(const TRect& aOuter, const TRect& aInner) {
    return aInner.left >= aOuter.left && aInner.right <= aOuter.right && aInner.top >= aOuter.top &&
           aInner.bottom <= aOuter.bottom;
}

// Boxes that only share an edge count as overlapping, so a route box that just touches the limit
// still joins the area.
bool Overlaps(const TRect& aA, const TRect& aB) {
    return aA.left <= aB.right && aB.left <= aA.right && aA.top <= aB.bottom && aB.top <= aA.bottom;
}

TRect Grown(const TRect& aRect, int32_t aBy) {
    return TRect(aRect.left - aBy, aRect.top - aBy, aRect.right + aBy, aRect.bottom + aBy);
}

TRect Clipped(const TRect& aRect, const TRect& aTo) {
    return TRect(aRect.left > aTo.left ? aRect.left : aTo.left, aRect.top > aTo.top ? aRect.top : aTo.top,
                 aRect.right < aTo.right ? aRect.right : aTo.right,
                 aRect.bottom < aTo.bottom ? aRect.bottom : aTo.bottom);
}

// An inverted rectangle counts as empty too. Clipped returns one when its inputs lie apart, and
// this test keeps such an area from being sent.
bool IsEmptyArea(const TRect& aRect) { return aRect == TRect() || aRect.right <= aRect.left || aRect.bottom <= aRect.top; }

void UnionInto(TRect& aArea, const TRect& aBox) {
    if (aArea == TRect()) {
        aArea = aBox;
        return;
    }
    if (aBox.left < aArea.left) aArea.left = aBox.left;
    if (aBox.top < aArea.top) aArea.top = aBox.top;
    if (aBox.right > aArea.right) aArea.right = aBox.right;
    if (aBox.bottom > aArea.bottom) aArea.bottom = aBox.bottom;
}

} // namespace

CFuelPriceManager::CFuelPriceManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iHost(aHost) {
    if (aHost.Scheduler()) aHost.Scheduler()->Add(this);
}

CFuelPriceManager::~CFuelPriceManager() { Reset(); }

// Route boxes are taken in order: the first one near the position starts the area, and those after
// it join while they touch the limit around the position. Boxes listed before the start do not
// widen the query.
TRect CFuelPriceManager::RouteArea(const TPoint& aPosition) {
    TRect limit;
    BoundingBoxAround(limit, aPosition, KRouteBoxMetres);
    TRect* boxes = new (std::nothrow) TRect[KMaxRouteBoxes];
    TRect whole;
    const int32_t count = boxes ? iHost.RouteBoxes(boxes, KMaxRouteBoxes, whole) : 0;
    TRect area;
    bool hit = false;
    for (int32_t i = 0; i < count; ++i) {
        const TRect& box = boxes[i];
        if (!hit) {
            // With a box from 100,000 to 200,000 and the margin of 60,000, x counts as near from
            // 40,000 up to 259,999.
            if (aPosition.x + KRouteMargin >= box.left && aPosition.x - KRouteMargin < box.right &&
                aPosition.y + KRouteMargin >= box.top && aPosition.y - KRouteMargin < box.bottom) {
                area = box;
                hit = true;
            }
        } else if (Overlaps(box, limit)) {
            UnionInto(area, box);
        } else {
            // The first box outside the limit ends the run, so a route that comes back into the
            // limit later adds nothing more.
            break;
        }
    }
    delete[] boxes;
    if (!hit) area = whole;
    return Clipped(Grown(area, KRouteMargin), limit);
}

int32_t CFuelPriceManager::RequestFuelPrices(const TPoint& aPosition, int32_t aFuelType, int32_t aAreaKind,
                                             bool aQuiet, CFuelPriceManagerCallbackReceiver* aReceiver, bool aForce) {
    TRect area;
    switch (aAreaKind) {
    case EAround: BoundingBoxAround(area, aPosition, KAroundMetres); break;
    case EAlongRoute: area = RouteArea(aPosition); break;
    case EWholeMap: iHost.MapArea(area); break;
    // An unknown kind leaves the area at its default, which the call below refuses with EInvalid.
    default: break;
    }
    return RequestFuelPricesForArea(area, aFuelType, aAreaKind, aQuiet, aReceiver, aForce);
}

bool CFuelPriceManager::IsNew(const TQuery& aQuery) const {
    if (!iHaveLast || aQuery.iFuelType != iLast.iFuelType || aQuery.iQueryTime - iLast.iQueryTime > KRepeatMs)
        return true;
    // The last query was sent with KSendMargin around it, so its answer covers more than
    // iLast.iArea. A last left edge of 500,000 also serves a new one of 490,000, but not 489,999.
    return !Holds(Grown(iLast.iArea, KSendMargin), aQuery.iArea);
}

// aReceiver is kept only with ESent; after any other result the caller has to act on the return
// value. The repeat test comes before the connection test, so EAnswered is possible without a
// link.
int32_t CFuelPriceManager::RequestFuelPricesForArea(const TRect& aArea, int32_t aFuelType, int32_t aAreaKind,
                                                    bool aQuiet, CFuelPriceManagerCallbackReceiver* aReceiver,
                                                    bool aForce) {
    if (iRunning) return ERunning;
    if (iRequest || iHandler) return EInvalid;
    TQuery query;
    query.iArea = aArea;
    query.iFuelType = aFuelType;
    query.iAreaKind = aAreaKind;
    query.iQueryTime = TickCountMs();
    query.iClockTime = ClockNowSeconds(0);
    query.iErrorDisplayKind = aQuiet ? 2 : 1;
    if (IsEmptyArea(query.iArea) || aFuelType < 1 || aFuelType > 14 || aAreaKind < 0 || aAreaKind > 2 ||
        query.iQueryTime == 0 || query.iClockTime == 0)
        return EInvalid;
    if (!aForce && !IsNew(query)) return EAnswered;
    if (!iActive) return ENoConnection;
    // Only the sent rectangle is grown. iCurrent keeps the area asked for, and IsNew adds the
    // margin when it compares.
    const TRect sent = Grown(query.iArea, KSendMargin);
    const int32_t category = iHost.FuelCategoryId();
    if (category < 0) return EInvalid;
    iRequest = new CRequest();
    if (!iRequest) return EInvalid;
    iRequest->SetupFuelPrices(iActive, sent, aFuelType, category, iHost.IsFeatureEnabled(KFeatureDated) != 0,
                              query.iErrorDisplayKind);
    iHandler = CreateRequestHandler(iRequest->iRequestType);
    if (iHandler) iHandler->Register(iHost);
    if (!iHandler || iHandler->SendRequest(*iRequest) != 1) {
        // Drops both objects; if they stayed, the check at the top would refuse the next query.
        Reset();
        return EInvalid;
    }
    After(0);
    iRunning = true;
    iCurrent = query;
    iReceiver = aReceiver;
    return ESent;
}

bool CFuelPriceManager::StoreReply() {
    CXMsgReply* reply = iHandler ? iHandler->Reply() : nullptr;
    if (!iRunning || !reply || reply->GetArgumentCount() < 2) return false;
    TXMsgArgument* update = reply->GetArgument(1);
    if (update->GetType() != TXMsgArgument::EBuffer) return false;
    const int32_t type = iActive ? iActive->GetType() : 0;
    // 0 for a held link whose type is outside 7 to 10; 1 for types 7 to 10 and also when no link
    // is held.
    const int32_t link = iActive && !(type >= 7 && type <= 10) ? 0 : 1;
    return iHost.ApplyFuelPriceUpdate(update->Content(), update->ContentLength(), iCurrent.iFuelType,
                                      iCurrent.iAreaKind, iCurrent.iArea, iCurrent.iClockTime, link) == 0;
}

// When the handler is missing or busy, only aReplyStatus is written, so callers set the other two
// first, as RunL does.
void CFuelPriceManager::CollectResult(int32_t& aStatus, int32_t& aReplyStatus, bool& aStored) {
    if (iHandler && iHandler->IsIdle()) {
        aStatus = iHandler->Status();
        aReplyStatus = iHandler->Reply() ? iHandler->Reply()->GetStatus() : ERequestClientError;
        aStored = false;
        if (aStatus == ERequestRunning && aReplyStatus == 0 && StoreReply()) {
            aStored = true;
            // Has to come before the Reset below, which clears iCurrent.
            iLast = iCurrent;
            iHaveLast = true;
        }
    } else {
        aReplyStatus = ERequestClientError;
    }
    Reset();
}

bool CFuelPriceManager::IsFinished() const { return iHandler && iHandler->IsIdle(); }

// The handler goes before the request it was given by reference. iLast survives, so an earlier
// answer can still save a query.
void CFuelPriceManager::Reset() {
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
        iHandler = nullptr;
    }
    delete iRequest;
    iRequest = nullptr;
    iRunning = false;
    iCurrent = TQuery();
}

void CFuelPriceManager::RunL() {
    if (!iHandler) return;
    if (!iHandler->IsIdle()) {
        After(0);
        return;
    }
    // Without a receiver the finished handler stays in place for CollectResult, and RunL is not
    // scheduled again.
    if (!iReceiver) return;
    CFuelPriceManagerCallbackReceiver* receiver = iReceiver;
    // Cleared before the callback, and the query is reset by then too, so the callback can start a
    // new query without its receiver being lost.
    iReceiver = nullptr;
    int32_t status = 0, replyStatus = 0;
    bool stored = false;
    CollectResult(status, replyStatus, stored);
    receiver->OnFuelPricesDone(status, stored);
}

void CFuelPriceManager::ReleaseConnection(CDataConnection* aLink) {
    // Compared before the base class handles the release, so the result does not depend on what
    // that does to iActive. Releasing another link leaves the query running.
    const bool held = aLink && aLink == iActive;
    CConnectionObserver::ReleaseConnection(aLink);
    if (held) Reset();
}
