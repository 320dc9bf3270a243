// The location and route services of the inter-process interfaces on their
// own: the handle pool, the manoeuvre descriptor, the route options and node
// flags, the texts of the wire, the services' answers to a peer on an
// environment without a map, and the component brought up and down on a
// loopback port. The services on the Monaco map are tested through navhost
// (navhost_location_route.py).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "reflection/core/ReflectionEndpoint.h"
#include "reflection/core/SocketChannel.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/interfaces/Marshal.h"
#include "reflection/registry/ProxyFactory.h"
#include "reflection/services/LocationHandlePool.h"
#include "reflection/services/LocationServices.h"
#include "reflection/services/ManoeuvreDescriptor.h"
#include "reflection/services/RouteServices.h"
#include "reflection/services/component/ReflectionComponent.h"
#include "tests/reflection/ReflectionPeer.h"
#include "tests/reflection/ServicesMale.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace location_route_services_test {

using namespace reflection;
using servicestest::Call;
using servicestest::TMale;

namespace {

ILocationObject* At(int32_t aX, int32_t aY, int32_t aSource = ELocationSourcePlace) {
    TLocation location;
    location.iKind = ELocationPosition;
    location.iEntered = TPoint(aX, aY);
    location.iPoint = TPoint(aX + 1, aY + 1);
    return new ILocationObject(location, aSource);
}

TValue Position(int32_t aLatitude, int32_t aLongitude) {
    return TValue::Record({TValue::Int(uint32_t(aLatitude)), TValue::Int(uint32_t(aLongitude))});
}

// A bare environment on the virtual clock with the services' pool, as the
// component leaves it while it runs.
class ServicesOnBareEnvironment : public testing::Test {
protected:
    void SetUp() override {
        iEnvironment = new CGameEnvironment;
        iEnvironment->SetLocationHandlePool(&iPool);
    }
    void TearDown() override {
        iEnvironment->SetLocationHandlePool(nullptr);
        delete static_cast<CBase*>(iEnvironment);
    }
    test::ScopedVirtualClock iClock;
    CLocationHandlePool iPool;
    CGameEnvironment* iEnvironment = nullptr;
};

} // namespace

TEST(LocationHandlePool, HandlesLimitsAndOwners) {
    CLocationHandlePool pool;
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(pool.Allocate(1, At(1, 1), a, 0));
    ASSERT_TRUE(pool.Allocate(2, At(2, 2), b, 7));
    ASSERT_TRUE(pool.Allocate(1, At(3, 3), c, 0));
    EXPECT_EQ(std::vector<uint32_t>({a, b, c}), std::vector<uint32_t>({4096, 4098, 4100}));
    std::vector<uint32_t> owned;
    ASSERT_EQ(pool.GetOwnerHandles(1, owned), 1);
    EXPECT_EQ(owned, std::vector<uint32_t>({4096, 4100}));
    EXPECT_EQ(pool.GetOwnerHandles(99, owned), 0);
    // Any service and peer may release any handle; twice is 1 then 0.
    EXPECT_EQ(pool.Release(4098), 1);
    EXPECT_EQ(pool.Release(4098), 0);
    EXPECT_EQ(pool.Release(4097), 0);  // never given out
    ILocationObject* object = nullptr;
    EXPECT_EQ(pool.Lookup(4098, object), 0);
    ASSERT_EQ(pool.Lookup(4100, object), 1);
    EXPECT_EQ(object->iLocation.iEntered, TPoint(3, 3));
    // An owner whose handles went one by one: nothing left to release, and
    // the owner is forgotten.
    EXPECT_TRUE(pool.GetOwnerHandles(2, owned) == 1 && owned.empty());
    EXPECT_FALSE(pool.ReleaseAll(2));
    EXPECT_EQ(pool.GetOwnerHandles(2, owned), 0);
    EXPECT_TRUE(pool.ReleaseAll(1));
    EXPECT_EQ(pool.LiveCount(), 0);
}

TEST(LocationHandlePool, FullPoolRefusesAndHandlesAreNeverReused) {
    CLocationHandlePool pool;
    uint32_t handle = 0, last = 0;
    for (int32_t i = 0; i < CLocationHandlePool::KMaxLive; ++i) {
        ASSERT_TRUE(pool.Allocate(uintptr_t(i % 3), At(i, i), handle, 0));
        EXPECT_EQ(handle, 4096u + 2u * uint32_t(i));
        last = handle;
    }
    ILocationObject* refused = At(0, 0);
    uint32_t untouched = 12345;
    EXPECT_FALSE(pool.Allocate(1, refused, untouched, 0));
    EXPECT_EQ(untouched, 12345u);
    delete refused;  // still the caller's
    EXPECT_EQ(pool.Release(4096 + 2 * 100), 1);
    ASSERT_TRUE(pool.Allocate(5, At(9, 9), handle, 0));
    EXPECT_EQ(handle, last + 2);  // a handle never used before
}

TEST(LocationHandlePool, ResetToPositionsKeepsTheEnteredPoint) {
    CLocationHandlePool pool;
    uint32_t handle = 0;
    ASSERT_TRUE(pool.Allocate(1, At(489943, 5237919, ELocationSourceFavourite), handle, 0));
    EXPECT_EQ(pool.ResetToPositions({handle, 9999}), 0);
    ILocationObject* object = nullptr;
    ASSERT_EQ(pool.Lookup(handle, object), 1);
    EXPECT_EQ(object->iLocation.iKind, ELocationEmpty);
    EXPECT_EQ(object->iLocation.iEntered, TPoint(489943, 5237919));
    EXPECT_EQ(object->iLocation.iPoint, TPoint(0, 0));
    EXPECT_EQ(object->iSource, ELocationSourceFavourite);
    ILocationObject* copy = object->Clone();
    EXPECT_EQ(copy->iSource, ELocationSourceFavourite);
    EXPECT_EQ(copy->iLocation.iEntered, object->iLocation.iEntered);
    delete copy;
}

TEST(ManoeuvreDescriptor, Table) {
    struct TCase {
        uint8_t iKind, iSector;
        std::vector<std::pair<uint8_t, uint8_t>> iPairs;
    };
    const TCase cases[] = {
        {0, 0, {{1, 2}, {2, 1}}},
        {1, 0, {{1, 2}, {2, 0}}},
        {52, 0, {{1, 2}, {2, 0}}},             // as kind 1
        {2, 0, {{1, 0}, {4, 0}, {6, 0}}},
        {3, 0, {{1, 0}, {4, 2}, {6, 1}, {5, 0}}},
        {53, 5, {{1, 0}, {4, 2}, {6, 1}, {5, 0}}},  // as kind 3
        {7, 0, {{1, 0}, {4, 2}, {6, 255}, {5, 0}}},
        {10, 0, {{1, 0}, {4, 0}, {6, 253}}},
        {11, 0, {{1, 0}, {4, 0}, {6, 3}}},
        {13, 0, {{1, 1}, {3, 1}}},
        {16, 3, {{1, 0}, {4, 0}, {6, 1}}},
        {16, 4, {{1, 0}, {4, 0}, {6, 255}}},
        {50, 7, {{1, 0}, {4, 0}, {6, 255}}},
        {20, 0, {{1, 0}, {4, 1}, {6, 0}}},
        {22, 5, {{1, 0}, {4, 1}, {6, 253}}},
        {26, 4, {{1, 0}, {4, 1}, {6, 252}}},
        {24, 9, {{1, 0}, {4, 1}, {6, 0}}},     // a sector outside the table
        {27, 0, {{1, 1}, {3, 4}}},
        {38, 0, {{1, 0}, {4, 0}, {6, 2}, {7, 2}}},
        {39, 0, {{1, 0}, {4, 0}, {6, 254}, {7, 1}}},
        {59, 0, {{1, 0}, {4, 2}, {6, 1}, {5, 1}}},
        {61, 0, {{1, 0}, {4, 2}, {6, 255}, {5, 1}}},
        {47, 0, {{1, 0}, {4, 0}, {6, 252}}},
        {89, 0, {{1, 1}, {3, 3}}},
        {90, 0, {{1, 1}, {3, 2}}},
    };
    for (const TCase& c : cases) {
        TManoeuvreDescriptor d;
        BuildManoeuvreDescriptor(c.iKind, c.iSector, d);
        std::vector<std::pair<uint8_t, uint8_t>> pairs;
        for (int32_t i = 0; i < d.iCount; ++i) pairs.emplace_back(d.iPairs[i][0], d.iPairs[i][1]);
        EXPECT_EQ(pairs, c.iPairs) << "kind " << int(c.iKind) << " sector " << int(c.iSector);
    }
    // Kinds without a description give nothing.
    for (const uint8_t kind : {28, 30, 36, 41, 44, 48, 49, 55, 57, 62, 88, 91, 255}) {
        TManoeuvreDescriptor d;
        d.iCount = 3;
        BuildManoeuvreDescriptor(kind, 0, d);
        EXPECT_EQ(d.iCount, 0) << int(kind);
    }
}

TEST(RouteOptions, FromTheRouteSettings) {
    EXPECT_EQ(RouteOptions(3, 0, true), std::vector<TRouteOptionValue>({{1, 1}, {13, 6}, {2, 0}}));
    EXPECT_EQ(RouteOptions(3, 90, true), std::vector<TRouteOptionValue>({{1, 1}, {13, 6}, {3, 25000}, {2, 0}}));
    EXPECT_EQ(RouteOptions(4, 0, false), std::vector<TRouteOptionValue>({{1, 1}, {13, 5}, {2, 1}}));
    EXPECT_EQ(RouteOptions(1, 130, false), std::vector<TRouteOptionValue>({{1, 1}, {3, 36111}, {2, 1}}));
    for (const int32_t type : {0, 2, 5, 6, 7, -1})
        EXPECT_EQ(RouteOptions(type, 0, false), std::vector<TRouteOptionValue>({{1, 0}, {2, 1}})) << type;
}

TEST(RouteOptions, NodeFlags) {
    EXPECT_EQ(RouteNodeFlags(0x30, 0), 0x01u);      // class 0 in the low four bits
    EXPECT_EQ(RouteNodeFlags(0x01, 0x4), 0x02u);
    EXPECT_EQ(RouteNodeFlags(0x02, 0x80), 0x04u);
    EXPECT_EQ(RouteNodeFlags(0x09, 0), 0x08u);
    EXPECT_EQ(RouteNodeFlags(0x0A, 0x400), 0x18u);
    EXPECT_EQ(RouteNodeFlags(0x03, 0x3 | 0x8 | 0x100), 0u);
}

TEST(ServiceTexts, WireAndNavigatorText) {
    EXPECT_EQ(FromWire("Caf\xC3\xA9", 255), "Caf\xE9");
    EXPECT_EQ(FromWire("\xE2\x82\xAC 5", 255), "? 5");  // beyond Latin-1
    EXPECT_EQ(FromWire(std::string(300, 'a'), 127), std::string(127, 'a'));
    EXPECT_EQ(FromWire(std::string("ab\0cd", 5), 255), "ab");
    EXPECT_EQ(ToWire("Caf\xE9"), "Caf\xC3\xA9");
    Tptr wide("");
    Utf8ToTdes(wide, "Monaco \xC3\xA9t\xC3\xA9 \xE2\x82\xAC");  // the two-byte form
    EXPECT_EQ(ToWire(wide), "Monaco \xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(ServicesOnBareEnvironment, PositionsHandlesAndCopies) {
    CLocationFemale service(*iEnvironment);
    TMale a, b;
    a.Pair<ILocationFemale>(service);
    b.Pair<ILocationFemale>(service);
    // Millionths of a degree to map units, rounded: 52,379,189 and
    // 4,899,431 are looked up at (489,943, 5,237,919); without a map the
    // handle holds the point alone and the distance is not measured.
    Call(a, 71, "QueryPosition", {TValue::Int(3), Position(52379189, 4899431), TValue::Int(0), TValue::Int(1)});
    ASSERT_EQ(a.Last().iName, "Locations");
    EXPECT_EQ(a.Last().iArguments[0].iInt, 3u);
    ASSERT_EQ(a.Last().iArguments[1].iItems.size(), 1u);
    const uint32_t handle = uint32_t(a.Last().iArguments[1].iItems[0].iItems[0].iInt);
    EXPECT_EQ(a.Last().iArguments[1].iItems[0].iItems[1].iInt, 65535u);
    ILocationObject* object = nullptr;
    ASSERT_EQ(iPool.Lookup(handle, object), 1);
    EXPECT_EQ(object->iLocation.iEntered, TPoint(489943, 5237919));
    // The entered point back, times ten; the map point is (0, 0): absent.
    Call(a, 71, "GetPosition", {TValue::Int(handle), TValue::Int(1)});
    EXPECT_EQ(a.Last().iArguments[2], TValue::Optional(Position(52379190, 4899430)));
    Call(a, 71, "GetPosition", {TValue::Int(handle), TValue::Int(2)});
    EXPECT_FALSE(a.Last().iArguments[2].iPresent);
    // A handle whose entered point is (0, 0) answers its map point and
    // keeps it as the entered point.
    object->iLocation.iPoint = object->iLocation.iEntered;
    object->iLocation.iEntered = TPoint(0, 0);
    Call(a, 71, "GetPosition", {TValue::Int(handle), TValue::Int(1)});
    EXPECT_EQ(a.Last().iArguments[2], TValue::Optional(Position(52379190, 4899430)));
    EXPECT_EQ(object->iLocation.iEntered, TPoint(489943, 5237919));
    // maxCount 0: an empty list.
    Call(a, 71, "QueryPosition", {TValue::Int(4), Position(1, 1), TValue::Int(0), TValue::Int(0)});
    EXPECT_TRUE(a.Last().iArguments[1].iItems.empty());
    // No fix: the current position has no location.
    Call(a, 71, "QueryCurrentLocation", {TValue::Int(5)});
    EXPECT_TRUE(a.Last().iArguments[1].iItems.empty());
    // A copy keeps the source and belongs to the asker.
    object->iSource = ELocationSourceFavourite;
    Call(b, 71, "CopyLocation", {TValue::Int(6), TValue::Int(handle)});
    ASSERT_EQ(b.Last().iName, "LocationCopied");
    ASSERT_TRUE(b.Last().iArguments[1].iPresent);
    const uint32_t copy = uint32_t(b.Last().iArguments[1].iItems[0].iInt);
    ILocationObject* copied = nullptr;
    ASSERT_EQ(iPool.Lookup(copy, copied), 1);
    EXPECT_EQ(copied->iSource, ELocationSourceFavourite);
    std::vector<uint32_t> owned;
    EXPECT_TRUE(iPool.GetOwnerHandles(OwnerOf(b.Side(71)), owned) == 1 && owned == std::vector<uint32_t>({copy}));
    // Handles never given out and released ones: absent answers.
    for (const uint32_t unknown : {0u, 4097u, 99999u}) {
        Call(a, 71, "CopyLocation", {TValue::Int(7), TValue::Int(unknown)});
        EXPECT_FALSE(a.Last().iArguments[1].iPresent) << unknown;
        Call(a, 71, "GetPosition", {TValue::Int(unknown), TValue::Int(1)});
        EXPECT_FALSE(a.Last().iArguments[2].iPresent) << unknown;
    }
    // b releases a's handle (any peer may), twice: the second finds nothing.
    Call(b, 71, "ReleaseLocations", {TValue::Of({TValue::Int(handle)})});
    Call(b, 71, "ReleaseLocations", {TValue::Of({TValue::Int(handle), TValue::Int(4097)})});
    EXPECT_EQ(iPool.Lookup(handle, object), 0);
    EXPECT_EQ(iPool.LiveCount(), 1);  // b's copy
    // A peer that goes takes its handles with it.
    b.Unpair<ILocationFemale>(service);
    EXPECT_EQ(iPool.Lookup(copy, copied), 0);
}

TEST_F(ServicesOnBareEnvironment, StorageOfAnEnvironmentWithoutPlaces) {
    CLocationStorageFemale storage(*iEnvironment);
    TMale a;
    a.Pair<ILocationStorageFemale>(storage);
    for (uint8_t store = 1; store <= 5; ++store) {
        Call(a, 73, "QueryLocations",
             {TValue::Int(store), TValue::Int(store), TValue::Absent(), TValue::Text(""), TValue::Absent(),
              TValue::Int(0), TValue::Int(10)});
        ASSERT_EQ(a.Last().iName, "Locations");
        EXPECT_EQ(a.Last().iArguments[0].iInt, store);
        EXPECT_TRUE(a.Last().iArguments[1].iItems.empty());
    }
    const size_t answers = a.iAnswers.size();
    Call(a, 73, "QueryLocations",
         {TValue::Int(9), TValue::Int(6), TValue::Absent(), TValue::Text(""), TValue::Absent(), TValue::Int(0),
          TValue::Int(10)});
    Call(a, 73, "StoreLocation",
         {TValue::Int(9), TValue::Int(4096), TValue::Int(0),
          TValue::Record({TValue::Absent(), TValue::Text("x"), TValue::Text("")})});
    EXPECT_EQ(a.iAnswers.size(), answers);  // no answer for a store that does not exist
    uint32_t handle = 0;
    TLocation home;
    home.iKind = ELocationPosition;
    home.iEntered = TPoint(10, 10);
    ASSERT_TRUE(GiveHandle(&iPool, OwnerOf(a.Side(73)), home, ELocationSourceHome, handle));
    Call(a, 73, "GetLocationDetails", {TValue::Int(handle)});
    ASSERT_TRUE(a.Last().iArguments[1].iPresent);
    EXPECT_EQ(a.Last().iArguments[1].iItems[0].iItems[0], TValue::Optional(TValue::Int(2147483647u)));
    Call(a, 73, "GetLocationDetails", {TValue::Int(handle + 2)});
    EXPECT_FALSE(a.Last().iArguments[1].iPresent);
    Call(a, 73, "GetLocationDescription", {TValue::Int(handle)});
    EXPECT_EQ(a.Last().iArguments[1].iBytes, "");
    // A favourite needs a name: the empty list, nothing stored.
    Call(a, 73, "StoreLocation",
         {TValue::Int(11), TValue::Int(handle), TValue::Int(2),
          TValue::Record({TValue::Absent(), TValue::Text(""), TValue::Text("")})});
    EXPECT_EQ(a.Last().iArguments[0].iInt, 11u);
    EXPECT_TRUE(a.Last().iArguments[1].iItems.empty());
}

// A peer's numbers at the ends of their ranges: positions at the largest
// and smallest 32-bit values round as any other (no overflow), and a list's
// first past every index lists nothing (it was taken for a negative index).
TEST_F(ServicesOnBareEnvironment, PeersNumbersAtTheEndsOfTheirRanges) {
    CLocationFemale service(*iEnvironment);
    TMale a;
    a.Pair<ILocationFemale>(service);
    struct TCase {
        uint32_t iWire;
        int32_t iMapUnits;
    } cases[] = {{0x7FFFFFFFu, 214748365}, {0x80000000u, -214748364}, {0xFFFFFFFBu, 0}, {0xFFFFFFF1u, -1}};
    for (const TCase& c : cases) {
        Call(a, 71, "QueryPosition", {TValue::Int(1), Position(int32_t(c.iWire), int32_t(c.iWire)), TValue::Int(0), TValue::Int(1)});
        ASSERT_EQ(a.Last().iArguments[1].iItems.size(), 1u) << c.iWire;
        ILocationObject* object = nullptr;
        ASSERT_EQ(iPool.Lookup(uint32_t(a.Last().iArguments[1].iItems[0].iItems[0].iInt), object), 1);
        EXPECT_EQ(object->iLocation.iEntered, TPoint(c.iMapUnits, c.iMapUnits)) << c.iWire;
    }
    CLocationCategoryFemale categories(*iEnvironment);
    TMale b;
    b.Pair<ILocationCategoryFemale>(categories);
    for (const uint32_t first : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        Call(b, 72, "FindCategories", {TValue::Int(2), TValue::Text(""), TValue::Int(first), TValue::Int(255)});
        ASSERT_EQ(b.Last().iName, "Categories") << first;
        EXPECT_TRUE(b.Last().iArguments[1].iItems.empty()) << first;
    }
}

TEST_F(ServicesOnBareEnvironment, RoutesWithoutARoute) {
    CRouteFemale routes(*iEnvironment);
    CRouteConstructorFemale constructor(*iEnvironment, routes);
    CRouteInstructionFemale instructions(*iEnvironment, routes);
    TMale a, b;
    for (TMale* peer : {&a, &b}) {
        peer->Pair<IRouteFemale>(routes);
        peer->Pair<IRouteConstructorFemale>(constructor);
        peer->Pair<IRouteInstructionFemale>(instructions);
    }
    EXPECT_EQ(iEnvironment->RouteWatcher(), &constructor);
    EXPECT_EQ(iEnvironment->RouteClearedObserver(), &constructor);
    EXPECT_EQ(iEnvironment->MapLoadListener(), &routes);  // progress after a map has loaded
    // Route 0 is the current one before any was built: following, told to
    // every peer, the asker with its request.
    Call(a, 74, "SelectRoute", {TValue::Int(5), TValue::Int(0)});
    EXPECT_TRUE(routes.IsFollowing());
    EXPECT_EQ(a.Last().iArguments, TArguments({TValue::Int(5), TValue::Optional(TValue::Int(0))}));
    EXPECT_EQ(b.Last().iArguments, TArguments({TValue::Int(0), TValue::Optional(TValue::Int(0))}));
    const size_t heard = b.iAnswers.size();
    Call(a, 74, "SelectRoute", {TValue::Int(6), TValue::Int(2)});
    EXPECT_EQ(a.Last().iArguments, TArguments({TValue::Int(6), TValue::Absent()}));
    EXPECT_EQ(b.iAnswers.size(), heard);  // only the asker
    Call(a, 74, "GetRouteInfo", {TValue::Int(7), TValue::Int(0), TValue::Int(2)});
    EXPECT_EQ(a.Last().iArguments, TArguments({TValue::Int(7), TValue::Absent(), TValue::Absent(), TValue::Absent()}));
    Call(a, 74, "GetRouteItems", {TValue::Int(8), TValue::Int(0), TValue::Int(0), TValue::Int(5)});
    EXPECT_EQ(a.Last().iName, "RouteItems");
    EXPECT_TRUE(a.Last().iArguments[1].iItems.empty());
    Call(a, 74, "QueryRouteValuePair", {TValue::Int(9), TValue::Int(0), TValue::Int(1)});
    EXPECT_EQ(a.Last().iArguments, TArguments({TValue::Int(9), TValue::Absent(), TValue::Absent()}));
    Call(a, 75, "GetInstructions", {TValue::Int(10), TValue::Int(0), TValue::Int(0), TValue::Int(5)});
    EXPECT_EQ(a.Last().iName, "Instructions");
    EXPECT_TRUE(a.Last().iArguments[1].iItems.empty());  // no instruction list without a map

    // A destination handle never given out: one construction number used
    // up, constructed and cleared at once, for every peer.
    Call(a, 78, "ConstructRoute",
         {TValue::Int(7), TValue::Absent(), TValue::Of({}), TValue::Int(4097), TValue::Of({})});
    ASSERT_GE(a.iAnswers.size(), 2u);
    EXPECT_EQ(a.iAnswers[a.iAnswers.size() - 2].iArguments, TArguments({TValue::Int(7), TValue::Int(1)}));
    EXPECT_EQ(a.Last().iName, "RouteCleared");
    EXPECT_EQ(b.iAnswers[b.iAnswers.size() - 2].iArguments, TArguments({TValue::Int(0), TValue::Int(1)}));
    EXPECT_EQ(b.Last().iArguments, TArguments({TValue::Int(1)}));
    EXPECT_FALSE(constructor.IsPending());
    // A plan that starts (as the planner reports it), a clear of another
    // number: that number is cleared for everyone, the construction stays.
    constructor.OnNavigateToStarted();
    EXPECT_TRUE(constructor.IsPending());
    EXPECT_EQ(constructor.Construction(), 2);
    EXPECT_FALSE(routes.IsFollowing());
    Call(a, 78, "ClearRoute", {TValue::Int(5)});
    EXPECT_EQ(b.Last().iArguments, TArguments({TValue::Int(5)}));
    EXPECT_TRUE(constructor.IsPending());
    // A failed build, then a built one (the peers' request: not followed
    // until selected), then a re-plan.
    constructor.OnBuilderEvent(EBuilderNoRoute, 0, 0, 0);
    ActiveScheduler()->RunPass();  // reported on the pass after the planner's
    EXPECT_EQ(b.Last().iArguments, TArguments({TValue::Int(2), TValue::Absent(), TValue::Int(1)}));
    const size_t before = b.iAnswers.size();
    constructor.OnBuilderEvent(EBuilderFinished, 0, 0, 0);
    EXPECT_EQ(b.iAnswers.size(), before);  // the environment takes the route first
    ActiveScheduler()->RunPass();
    // Started outside a peer's request, the first route is followed at once.
    ASSERT_GE(b.iAnswers.size(), 2u);
    EXPECT_EQ(b.iAnswers[b.iAnswers.size() - 2].iName, "RouteBuilt");
    EXPECT_EQ(b.iAnswers[b.iAnswers.size() - 2].iArguments,
              TArguments({TValue::Int(2), TValue::Optional(TValue::Int(1)), TValue::Int(1)}));
    EXPECT_EQ(b.Last().iArguments, TArguments({TValue::Int(0), TValue::Optional(TValue::Int(1))}));
    EXPECT_TRUE(routes.IsFollowing());
    EXPECT_EQ(routes.SelectedRoute(), 1);
    constructor.OnBuilderEvent(EBuilderFinishedNearGoal, 0, 0, 0);
    ActiveScheduler()->RunPass();
    EXPECT_EQ(a.Last().iName, "ActiveRoute");
    EXPECT_EQ(a.Last().iArguments, TArguments({TValue::Int(0), TValue::Optional(TValue::Int(2))}));
    // A newcomer learns of the pending construction and its route.
    TMale c;
    c.Pair<IRouteConstructorFemale>(constructor);
    ASSERT_EQ(c.iAnswers.size(), 2u);
    EXPECT_EQ(c.iAnswers[0].iArguments, TArguments({TValue::Int(0), TValue::Int(2)}));
    EXPECT_EQ(c.iAnswers[1].iArguments, TArguments({TValue::Int(2), TValue::Optional(TValue::Int(2)), TValue::Int(2)}));
    Call(a, 78, "ClearRoute", {TValue::Int(2)});
    EXPECT_FALSE(constructor.IsPending());
    EXPECT_FALSE(routes.IsFollowing());
    EXPECT_EQ(c.Last().iArguments, TArguments({TValue::Int(2)}));
    // A plan the driver starts and then clears on the screens: started and
    // ended for every peer.
    constructor.OnNavigateToStarted();
    EXPECT_EQ(c.Last().iArguments, TArguments({TValue::Int(0), TValue::Int(3)}));
    iEnvironment->TellRouteCleared();
    EXPECT_FALSE(constructor.IsPending());
    EXPECT_EQ(c.Last().iName, "RouteCleared");
    EXPECT_EQ(c.Last().iArguments, TArguments({TValue::Int(3)}));
    EXPECT_EQ(a.Last().iArguments, TArguments({TValue::Int(3)}));
    // The last peer of the route service gone: the slot is free again.
    a.Unpair<IRouteFemale>(routes);
    EXPECT_EQ(iEnvironment->MapLoadListener(), &routes);
    b.Unpair<IRouteFemale>(routes);
    EXPECT_EQ(iEnvironment->MapLoadListener(), nullptr);
}

// The component on a loopback port: one set of services however often it
// is started, fifteen ends registered, a peer served; stopping it ends the
// peer's connection and leaves nothing registered.
TEST(ReflectionComponent, StartTwiceAndStopWithAPeer) {
    test::ScopedVirtualClock clock;
    auto* environment = new CGameEnvironment;
    testing::internal::CaptureStdout();
    {
        CReflectionComponent component(*environment, 0);
        component.Start();
        CReflectionServices* first = component.Services();
        ASSERT_NE(first, nullptr);
        component.Start();
        EXPECT_EQ(component.Services(), first);
        EXPECT_EQ(component.Registered(), 1);
        EXPECT_EQ(environment->GetLocationHandlePool(), first->iPool);
        EXPECT_EQ(first->iEndpoint->Registered(), CReflectionEndpoint::KEndCount);
        EXPECT_EQ(first->iEndpoint->Registry().RegistrationCount(), CReflectionEndpoint::KEndCount);
        ASSERT_EQ(first->iEndpoint->Communicator().Listeners().Count(), 1);
        const int32_t port =
            static_cast<CPacketListener*>(first->iEndpoint->Communicator().Listeners().At(0))->ListeningPort();
        reflection_test::TPeer peer;
        ASSERT_TRUE(peer.Connect(port));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (peer.iFrames.empty() && std::chrono::steady_clock::now() < end) {
            ActiveScheduler()->RunPass();
            peer.Poll();
        }
        ASSERT_EQ(peer.iFrames.size(), 1u);  // the first publication
        component.Stop();
        EXPECT_EQ(component.Services(), nullptr);
        EXPECT_EQ(environment->GetLocationHandlePool(), nullptr);
        EXPECT_EQ(environment->RouteWatcher(), nullptr);
        for (int i = 0; i < 100 && !peer.iClosed; ++i) {
            peer.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(peer.iClosed);
        reflection_test::TPeer late;
        EXPECT_FALSE(late.Connect(port));
        // Started again after a stop: a new set.
        component.Start();
        EXPECT_NE(component.Services(), nullptr);
        EXPECT_EQ(component.Registered(), 1);
    }  // the destructor stops it
    testing::internal::GetCapturedStdout();
    delete static_cast<CBase*>(environment);
}

}  // namespace location_route_services_test
