// The fuel-price client: prices for an area from the fuel-price service
// (service 24, "fp"/"gfld", or "gfl2" without the dated form), handed to the
// fuel-price store of the fuel category. One query runs at a time; a query
// whose answer is still at hand (same fuel type, within 15 minutes, inside
// the area last asked for) is not sent again unless forced.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"
#include "services/connection/ConnectionObserver.h"
#include "services/request/Request.h"

class CHttpRequestHandler;
class MServicesHost;

class CFuelPriceManagerCallbackReceiver {
public:
    virtual ~CFuelPriceManagerCallbackReceiver() = default;
    virtual void OnFuelPricesDone(int32_t aHandlerStatus, bool aStored) = 0;
};

class CFuelPriceManager : public CConnectionObserver, public COSALActive {
public:
    static constexpr int32_t KServiceId = 24;
    static constexpr int32_t KFeatureDated = 20;
    static constexpr int32_t KAroundMetres = 60000;
    static constexpr int32_t KRouteBoxMetres = 1100000;
    static constexpr int32_t KRouteMargin = 60000;
    static constexpr int32_t KSendMargin = 10000;
    static constexpr int64_t KRepeatMs = 900000;
    static constexpr int32_t KMaxRouteBoxes = 512;

    enum TAreaKind : int32_t { EAround = 0, EAlongRoute = 1, EWholeMap = 2 };
    enum TResult : int32_t { ESent = 1, ERunning = 2, EAnswered = 3, ENoConnection = 4, EInvalid = 5 };

    struct TQuery {
        TRect iArea;
        int32_t iFuelType = 0;
        int32_t iAreaKind = EWholeMap;
        int64_t iQueryTime = 0;
        uint32_t iClockTime = 0;
        int32_t iErrorDisplayKind = 1;
    };

    CFuelPriceManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost);
    ~CFuelPriceManager() override;

    int32_t RequestFuelPrices(const TPoint& aPosition, int32_t aFuelType, int32_t aAreaKind, bool aQuiet,
                              CFuelPriceManagerCallbackReceiver* aReceiver, bool aForce);
    int32_t RequestFuelPricesForArea(const TRect& aArea, int32_t aFuelType, int32_t aAreaKind, bool aQuiet,
                                     CFuelPriceManagerCallbackReceiver* aReceiver, bool aForce);
    // Ends the query in progress and reports it (reply status 11 when there
    // was none or it was still running: it is then abandoned).
    void CollectResult(int32_t& aStatus, int32_t& aReplyStatus, bool& aStored);
    // The area along the route for a position (kind 1).
    TRect RouteArea(const TPoint& aPosition);
    // The query the last answer covers.
    const TQuery& LastAnswered() const { return iLast; }
    bool IsRunning() const { return iRunning; }
    // The query in progress has its answer (or failure), to be collected.
    bool IsFinished() const;
    const CRequest* Request() const { return iRequest; }
    void Reset();

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CFuelPriceManager"); }
    void DoCancel() override {}
    void RunL() override;

    // ---- CConnectionObserver: letting the link go ends the query
    void ReleaseConnection(CDataConnection* aLink) override;

protected:
    const char* ClassName() const override { return "CFuelPriceManager"; }

private:
    bool IsNew(const TQuery& aQuery) const;
    bool StoreReply();

    MServicesHost& iHost;
    bool iRunning = false;
    CRequest* iRequest = nullptr;
    CHttpRequestHandler* iHandler = nullptr;
    TQuery iCurrent;
    TQuery iLast;
    bool iHaveLast = false;
    CFuelPriceManagerCallbackReceiver* iReceiver = nullptr;
};
