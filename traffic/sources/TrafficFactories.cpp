/*
 * Builds the object set of a traffic source in order of dependency: the generator, the store that
 * takes it, the provider that takes the store, and last the strategy that reads store and
 * provider. Each step runs only if the one before left a pointer, so a null strategy at the end
 * stands for a failure anywhere along the chain and is the one result tested. A failed build is
 * undone completely before 0 is returned. The registration at the end ties the source type numbers
 * to functions that make the factories.
 */
#include "traffic/sources/TrafficFactories.h"

#include <new>

#include "traffic/online/BackendProvider.h"
#include "traffic/online/OnlineProviders.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/sources/RdsProvider.h"
#include "traffic/sources/TrafficStrategies.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficServices.h"

namespace {

// Deletes in reverse order of building, because the strategy and the provider hold references to
// objects made before them. Deleting null does nothing, so a half-built set can be passed; the
// slots are then cleared so that the caller gets no dangling pointers.
void DeleteAll(TTrafficSourceObjects& aOut) {
    delete aOut.iStrategy;
    delete aOut.iProvider;
    delete aOut.iStore;
    delete aOut.iGenerator;
    aOut = TTrafficSourceObjects();
}

}  // namespace

int32_t CRDSTrafficFactory::Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager,
                                   TTrafficSourceObjects& aOut) {
    aOut = TTrafficSourceObjects();
    CRDSTMCTuner* tuner = aManager.GetTuner();
    // Tested before anything is allocated, so this return has nothing to free and leaves the slots
    // null.
    if (!tuner) return 0;
    aOut.iGenerator = new (std::nothrow) CRDSTMCTIGenerator(aEnvironment);
    if (aOut.iGenerator)
        aOut.iStore = new CTrafficInformationManager(aEnvironment, &aManager, aManager.TmcTables(), aOut.iGenerator);
    CTrafficProviderRDS* provider = nullptr;
    if (aOut.iStore) aOut.iProvider = provider = new CTrafficProviderRDS(aEnvironment, aManager, *aOut.iStore, *tuner);
    if (provider)
        aOut.iStrategy = new CTrafficUIStrategyRDS(aEnvironment, *aOut.iStore, *provider, *tuner);
    if (!aOut.iStrategy) {
        DeleteAll(aOut);
        return 0;
    }
    return 1;
}

int32_t CKeswithTrafficFactory::Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager,
                                       TTrafficSourceObjects& aOut) {
    aOut = TTrafficSourceObjects();
    // The tuner is only a condition here; none of the four objects is given it.
    if (!aManager.GetTuner()) return 0;
    aOut.iGenerator = new (std::nothrow) CGPRSTIGenerator(aEnvironment);
    if (aOut.iGenerator)
        aOut.iStore = new CTrafficInformationManager(aEnvironment, &aManager, aManager.TmcTables(), aOut.iGenerator);
    // Kept in its own type because the strategies take it twice, as the provider and as the
    // MOnlineProviderState, and the base pointer in the slot doesn't convert to the latter.
    CTrafficProviderKeswith* provider = nullptr;
    if (aOut.iStore)
        aOut.iProvider = provider =
            new CTrafficProviderKeswithPush(aEnvironment, aManager, *aOut.iStore, aEnvironment.PushChannels());
    if (provider) {
        if (iHighDetail)
            aOut.iStrategy = new CTrafficUIStrategyHD(aEnvironment, *aOut.iStore, *provider, &aManager, provider);
        else
            aOut.iStrategy = new CTrafficUIStrategyLD(aEnvironment, *aOut.iStore, *provider, provider);
    }
    if (!aOut.iStrategy) {
        DeleteAll(aOut);
        return 0;
    }
    return 1;
}

int32_t CAmbroskTrafficFactory::Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager,
                                       TTrafficSourceObjects& aOut) {
    aOut = TTrafficSourceObjects();
    CAmbroskServicesManager* services = aEnvironment.BackendServices();
    if (!aManager.GetTuner() || !services) return 0;
    // The generator is the only object that differs between the two variants; store, provider and
    // strategy are built alike.
    if (iPxlr) aOut.iGenerator = new (std::nothrow) CPXLRTIGenerator(aEnvironment);
    else aOut.iGenerator = new (std::nothrow) CGPRSTIGenerator(aEnvironment);
    if (aOut.iGenerator)
        aOut.iStore = new CTrafficInformationManager(aEnvironment, &aManager, aManager.TmcTables(), aOut.iGenerator);
    CTrafficProviderAmbrosk* provider = nullptr;
    if (aOut.iStore)
        aOut.iProvider = provider = new CTrafficProviderAmbrosk(aEnvironment, aManager, *aOut.iStore, *services);
    if (provider) aOut.iStrategy = new CTrafficUIStrategyHD(aEnvironment, *aOut.iStore, *provider, &aManager, provider);
    if (!aOut.iStrategy) {
        DeleteAll(aOut);
        return 0;
    }
    return 1;
}

// The functions capture nothing and make a new factory on each call, or null when memory runs out.
// The flags run in opposite directions: of types 1 and 2 the higher number sets the flag, of types
// 3 and 4 the lower one.
void RegisterTrafficFactories(CTrafficManager& aManager) {
    aManager.RegisterFactory(1, [] { return new (std::nothrow) CAmbroskTrafficFactory(0); });
    aManager.RegisterFactory(2, [] { return new (std::nothrow) CAmbroskTrafficFactory(1); });
    aManager.RegisterFactory(5, [] { return new (std::nothrow) CRDSTrafficFactory; });
    aManager.RegisterFactory(3, [] { return new (std::nothrow) CKeswithTrafficFactory(1); });
    aManager.RegisterFactory(4, [] { return new (std::nothrow) CKeswithTrafficFactory(0); });
}
