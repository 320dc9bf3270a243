// What a peer sends to the navigator's location and route services: each
// message goes through the proxy of a peer's Male of the Location,
// LocationStorage, LocationCategory, Route, RouteConstructor and
// RouteInstruction interfaces
// to the service, on an environment without a map, whose every answer must
// code within its method's limit. Handles, route numbers and texts come
// from the input. The input is a sequence of messages, each a 16-bit length
// (little-endian) and that many bytes, each offered to every proxy (the one
// of its interface takes it).
// fuzz-runs: 20000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/services/LocationHandlePool.h"
#include "reflection/services/LocationServices.h"
#include "reflection/services/RouteServices.h"

namespace {

using namespace reflection;

// The connection of the peer: every answer the services send must code.
class TSink : public IConnection {
public:
    int32_t SetCallback(IConnectionCallback*) override { return 0; }
    int32_t ClearCallback(IConnectionCallback*) override { return 0; }
    int32_t PeerAttached() override { return 0; }
    int32_t PeerDetached() override { return 0; }
    int32_t IsAuthenticated() override { return 1; }
    void SetAuthenticated(int32_t) override {}
    int32_t Send(const uint8_t*, uint32_t aLength) override {
        if (aLength < 3) std::abort();
        return 0;
    }
};

CGameEnvironment& Environment() {
    static CGameEnvironment* environment = new CGameEnvironment;
    return *environment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (aSize > (1u << 20)) return 0;
    CGameEnvironment& environment = Environment();
    CLocationHandlePool pool;
    environment.SetLocationHandlePool(&pool);
    {
        CLocationFemale location(environment);
        CLocationStorageFemale storage(environment);
        CLocationCategoryFemale categories(environment);
        CRouteFemale routes(environment);
        CRouteConstructorFemale constructor(environment, routes);
        CRouteInstructionFemale instructions(environment, routes);
        struct TEnd {
            uint16_t iInterface;
            IInterfaceSide* iService;
        } ends[] = {{KLocationInterface, static_cast<ILocationFemale*>(&location)},
                    {KLocationStorageInterface, static_cast<ILocationStorageFemale*>(&storage)},
                    {KLocationCategoryInterface, static_cast<ILocationCategoryFemale*>(&categories)},
                    {KRouteInterface, static_cast<IRouteFemale*>(&routes)},
                    {KRouteConstructorInterface, static_cast<IRouteConstructorFemale*>(&constructor)},
                    {KRouteInstructionInterface, static_cast<IRouteInstructionFemale*>(&instructions)}};
        TSink sink;
        std::vector<CInterfaceProxy*> proxies;
        for (const TEnd& end : ends) {
            CInterfaceProxy* proxy = NewProxy(end.iInterface, EMale);
            proxy->Attach(&sink);
            proxy->PairWithLocal(end.iService);
            proxies.push_back(proxy);
        }
        // A few handles to find, copy, store and route to.
        for (int32_t i = 0; i < 4; ++i) {
            TLocation place;
            place.iKind = i == 3 ? ELocationEmpty : ELocationPosition;
            place.iEntered = TPoint(742000 + i, 4373500 + i);
            uint32_t handle = 0;
            GiveHandle(&pool, OwnerOf(proxies[0]->AsSide()), place, i, handle);
        }
        for (size_t at = 0; at + 2 <= aSize;) {
            const size_t length = size_t(aData[at]) | size_t(aData[at + 1]) << 8;
            at += 2;
            const size_t n = aSize - at < length ? aSize - at : length;
            for (CInterfaceProxy* proxy : proxies) proxy->OnUnmarshall(aData + at, uint32_t(n));
            at += n;
        }
        // The planner's reports in any state.
        constructor.OnNavigateToStarted();
        constructor.OnBuilderEvent(EBuilderFinished, 0, 0, 0);
        constructor.OnBuilderEvent(EBuilderFailed, 0, 0, 0);
        for (size_t i = 0; i < proxies.size(); ++i) {
            proxies[i]->UnpairFromLocal(ends[i].iService);
            delete proxies[i];
        }
        if (pool.LiveCount() != 0) std::abort();  // every peer's handles went with it
    }
    environment.SetLocationHandlePool(nullptr);
    return 0;
}
