// The online traffic service's push variant inside a started environment,
// against the online stand-in's directory, service and push server: the
// provider subscribes to the push channel, asks at once, then at the
// polling interval only when pushed messages reported changed areas, and
// for a point the user gives ("gtmo").
#include <gtest/gtest.h>

#include "app/environment/EnvironmentOnline.h"
#include "app/environment/EnvironmentTraffic.h"
#include "services/push/PushChannel.h"
#include "tests/app/TrafficOnlineWorld.h"
#include "traffic/online/OnlineProviders.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficManager.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_traffic_push_test {

using namespace apptest;
using namespace onlinetest;

namespace {

// The arguments of the online traffic requests the stand-in answered, in
// order, as "command: arguments".
std::vector<std::string> Requests(services_test::TServiceStub& aStub) {
    std::vector<std::string> out;
    for (const std::string& line : aStub.Log()) {
        const std::string m = services_test::JsonField(line, "m");
        if (m != "gtuo" && m != "gstuo" && m != "gtmo") continue;
        const size_t at = line.find("\"args\": [");
        out.push_back(m + ": " + (at == std::string::npos ? "" : line.substr(at + 9, line.find(']', at) - at - 9)));
    }
    return out;
}

std::string Hex(const std::vector<uint8_t>& aBytes) {
    static const char* KDigits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : aBytes) out += {KDigits[b >> 4], KDigits[b & 15]};
    return out;
}

void PutLe(std::vector<uint8_t>& aOut, int32_t aValue) {
    for (int32_t k = 0; k < 4; ++k) aOut.push_back(uint8_t(uint32_t(aValue) >> (8 * k)));
}

// Sends a message of push type 10 once the stand-in holds the unit's push
// connection (the unit opens a new one when virtual time outran the old
// one's keep-alive).
bool Push(TTrafficOnlineWorld& aWorld, const std::string& aHex) {
    int32_t status = 0;
    return aWorld.RunUntil([&] {
        aWorld.Stub().Control("push/frame", R"({"code": 10, "hex": ")" + aHex + R"("})", &status);
        return status == 200;
    });
}

// Virtual time passes in steps of 30 s with the stand-in's keep-alive
// between them, so that the push channel stays up.
void Wait(TTrafficOnlineWorld& aWorld, int32_t aSeconds) {
    for (int32_t t = 0; t < aSeconds; t += 30) {
        aWorld.Stub().Control("push/keepalive", R"({"byte": 0})");
        aWorld.Advance(30000);
        aWorld.Frames(4);
    }
}

}  // namespace

TEST(EnvironmentTrafficPush, PushedChangesDecideWhatIsAskedFor) {
    TTrafficOnlineWorld world("[Features]\nAmbrosk=0\n", true);
    ASSERT_TRUE(world.Started());
    CTrafficManager* manager = world.Environment().GetTrafficManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(world.RunUntil([&] { return world.Asked("gtuo") >= 1; }));
    auto* provider = dynamic_cast<CTrafficProviderKeswithPush*>(manager->Provider());
    ASSERT_NE(provider, nullptr);
    // Subscribed to the channel while the preconditions hold.
    ASSERT_TRUE(world.RunUntil([&] { return provider->IsSubscribed() && provider->IsChannelUp(); }))
        << "subscribed " << provider->IsSubscribed() << " up " << provider->IsChannelUp();
    // The subscription makes a request due at once; the next one, a poll
    // interval later, still asks for everything (the channel has just come
    // up); after it, an interval without news asks nothing.
    const int32_t interval = manager->UpdateIntervalSeconds();
    ASSERT_GT(interval, 0);
    Wait(world, interval + 30);
    ASSERT_TRUE(world.RunUntil([&] { return provider->IsIdle() && Requests(world.Stub()).size() >= 2; }));
    EXPECT_EQ(Requests(world.Stub())[1].rfind("gtuo: ", 0), 0u) << Requests(world.Stub())[1];
    const size_t settled = Requests(world.Stub()).size();
    Wait(world, interval + 30);
    world.Frames(40);
    EXPECT_EQ(Requests(world.Stub()).size(), settled) << "asked without news";

    // A pushed message of 24 bytes (its push type, the box and one cell
    // covering the box's middle quarter) reports one area; at the next
    // interval the provider asks again. Monaco is small enough to be asked
    // for whole (its area is fixed), so the request names the whole area,
    // with the data versions it holds.
    std::vector<uint8_t> payload;
    PutLe(payload, 740000);
    PutLe(payload, 4372000);
    PutLe(payload, 744000);
    PutLe(payload, 4376000);
    payload.insert(payload.end(), {64, 64, 191, 191});
    ASSERT_TRUE(Push(world, Hex(payload)));
    ASSERT_TRUE(world.RunUntil([&] { return provider->ChangedAreas(0).iCount == 1; }));
    // (left + 64·dx, top + 64·dy, left + 191·dx, top + 191·dy), dx = dy = 4000/255.
    const TRect changed = provider->ChangedAreas(0).iRects[0];
    EXPECT_EQ(changed.left, 740000 + int32_t(64 * (4000.0 / 255)));
    EXPECT_EQ(changed.top, 4372000 + int32_t(64 * (4000.0 / 255)));
    EXPECT_EQ(changed.right, 740000 + int32_t(191 * (4000.0 / 255)));
    EXPECT_EQ(changed.bottom, 4372000 + int32_t(191 * (4000.0 / 255)));
    Wait(world, interval + 30);
    ASSERT_TRUE(world.RunUntil([&] { return Requests(world.Stub()).size() == settled + 1 && provider->IsIdle(); }));
    const std::string asked = Requests(world.Stub()).back();
    EXPECT_EQ(asked.rfind("gtuo: \"7\", \"8\", ", 0), 0u) << asked;
    // Delivered: the changes are forgotten.
    ASSERT_TRUE(world.RunUntil([&] { return provider->ChangedAreas(0).iCount == 0; }))
        << "incidents " << manager->IncidentCount() << " status " << provider->Status() << " state " << provider->iState;

    // A message of 22 bytes is none of the forms: the whole map changed.
    ASSERT_TRUE(Push(world, std::string(36, '0')));
    // (4 bytes of type and 18 more.)
    ASSERT_TRUE(world.RunUntil([&] { return provider->ChangedAreas(0).iCount == 1; }));
    const TRect map = world.Environment().Traffic()->MapRect();
    EXPECT_EQ(provider->ChangedAreas(0).iRects[0].left, map.left);
    EXPECT_EQ(provider->ChangedAreas(0).iRects[0].bottom, map.bottom);

    // The user asks for a point: "gtmo" around it, without the versions.
    ASSERT_EQ(provider->UpdateArea(742600, 4374100, 1), 1);
    ASSERT_TRUE(world.RunUntil([&] { return Requests(world.Stub()).back().rfind("gtmo: ", 0) == 0; }));
}

}  // namespace environment_traffic_push_test
