// The exchange folder's files on the started navigator: a request and its
// marker answered by the reply pair, the markers the navigator takes and
// the ones it leaves, bad requests (an empty file, 300 fields, 1 MB, binary
// garbage, a reply that cannot be written), the folder not looked at while
// the map is being drawn, and the channel of files between two layers.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapViewOptions.h"
#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/MapDrawSource.h"
#include "graphics/canvas/Canvas.h"
#include "sdk/commands/PelmarFileLayer.h"
#include "sdk/commands/SdkIdler.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/sdk/SdkTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace file_channel_test {

using namespace sdktest;

namespace {

const std::string KServer = "PelmarNavigationServer";

class FileChannel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.Start());
        iExchange = std::make_unique<TExchange>(iUi.iBridge.iFolder.Os());
    }
    // Frames until the file exists (a pass comes once a second).
    bool FramesUntil(const std::string& aName, int32_t aFrames = 60) {
        for (int32_t i = 0; i < aFrames; ++i) {
            if (iExchange->Exists(aName)) return true;
            iUi.Frames(1);
        }
        return iExchange->Exists(aName);
    }
    // A request, its reply record (without the NUL), and no request left.
    std::string Exchange(const std::string& aRecord, uint32_t aSequence) {
        iExchange->WriteRequest("App", KServer, 77, aSequence, aRecord);
        const std::string stem = KServer + ".App.77." + std::to_string(aSequence);
        EXPECT_TRUE(FramesUntil(stem + ".finished")) << aRecord.substr(0, 40);
        std::string reply = iExchange->Read(stem + ".message");
        EXPECT_FALSE(reply.empty());
        EXPECT_EQ(reply.back(), '\0');
        if (!reply.empty()) reply.pop_back();
        iExchange->Remove(stem + ".message");
        iExchange->Remove(stem + ".finished");
        const std::string request = "App." + KServer + ".77." + std::to_string(aSequence);
        EXPECT_FALSE(iExchange->Exists(request + ".message"));
        EXPECT_FALSE(iExchange->Exists(request + ".finished"));
        return reply;
    }

    TCommandInterface iInterface;
    uitest::TUiBridge iUi;
    std::unique_ptr<TExchange> iExchange;
};

TEST_F(FileChannel, ARequestIsAnsweredByTheReplyPairAndGoes) {
    iExchange->WriteRequest("App", KServer, 77, 5, "GetSdkVersionInfo|");
    ASSERT_TRUE(FramesUntil(KServer + ".App.77.5.finished"));
    EXPECT_EQ(iExchange->Read(KServer + ".App.77.5.message"), std::string("0|7.0|208|\0", 11));
    EXPECT_EQ(iExchange->Read(KServer + ".App.77.5.finished"), std::string("finish\n\0", 8));
    EXPECT_EQ(iExchange->Names(), (std::vector<std::string>{KServer + ".App.77.5.finished", KServer + ".App.77.5.message"}));
}

// A peer takes the marker's existence for the whole reply: the marker must
// never be seen made and not yet written, so it only ever arrives by a
// rename (a created-then-written marker was read empty by a peer under load).
TEST_F(FileChannel, TheMarkerArrivesWholeByARename) {
    std::filesystem::create_directories(iExchange->Folder());
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, iExchange->Folder().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    iExchange->WriteRequest("App", KServer, 77, 6, "GetSdkVersionInfo|");
    ASSERT_TRUE(FramesUntil(KServer + ".App.77.6.finished"));
    std::vector<std::string> created, moved;
    alignas(inotify_event) char events[8192];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            if (name.rfind(KServer, 0) == 0) (event->mask & IN_MOVED_TO ? moved : created).push_back(name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(moved, std::vector<std::string>{KServer + ".App.77.6.finished"});
    EXPECT_EQ(created, (std::vector<std::string>{KServer + ".App.77.6.message", KServer + ".App.77.6.finished~"}));
    EXPECT_EQ(iExchange->Read(KServer + ".App.77.6.finished"), std::string("finish\n\0", 8));
    EXPECT_EQ(iExchange->Names(), (std::vector<std::string>{KServer + ".App.77.6.finished", KServer + ".App.77.6.message"}));
}

TEST_F(FileChannel, TheRecordsOfTheCasesAnswerAsThroughTheBridge) {
    struct TCase {
        std::string iRecord;
        const char* iReply;
    };
    std::string fields300 = "GetSdkVersionInfo|";
    for (int32_t i = 1; i < 300; ++i) fields300 += "x|";
    std::string unknown300 = "Nope|";
    for (int32_t i = 1; i < 300; ++i) unknown300 += "x|";
    const std::vector<TCase> cases = {
        {"getsdkversioninfo|", "0|7.0|208|"},
        {"\xEF\xBB\xBFGetNavigatorVersionInfo|", "0|9.510|1234792|"},
        {"GetSdkVersionInfo", "-3|"},
        {"", "-3|"},             // an empty file
        {"Nope|", "-3|"},
        {"NavigateToFavorite|", "-4|"},
        {fields300, "-4|"},      // 300 fields
        {unknown300, "-3|"},
        {std::string(5000, 'y') + "|", "-3|"},  // one long field, cut to 255 bytes
    };
    uint32_t sequence = 100;
    for (const TCase& c : cases) EXPECT_EQ(Exchange(c.iRecord, sequence++), c.iReply) << c.iRecord.substr(0, 40);
}

TEST_F(FileChannel, BadRequestsGetAClearAnswerAndTouchNothingElse) {
    std::ofstream(iExchange->Folder() + "/keep.txt") << "another application's file";
    // 1 MB: not read; answered as an empty request, both files gone.
    EXPECT_EQ(Exchange(std::string(1 << 20, 'A'), 1), "-3|");
    // Binary garbage, NUL bytes and separators among it.
    std::mt19937 random(7);
    std::string garbage;
    for (int32_t i = 0; i < 4000; ++i) garbage += char(random() & 0xFF);
    const std::string reply = Exchange(garbage, 2);
    EXPECT_TRUE(reply == "-3|" || reply == "-4|") << reply;
    // A marker whose message is missing: an empty request.
    iExchange->WriteRequest("App", KServer, 77, 3, "", false);
    ASSERT_TRUE(FramesUntil(KServer + ".App.77.3.finished"));
    EXPECT_EQ(iExchange->Read(KServer + ".App.77.3.message"), std::string("-3|\0", 4));
    EXPECT_EQ(iExchange->Read("keep.txt"), "another application's file");
}

TEST_F(FileChannel, MarkersOfAnotherFormOrReceiverStayUntouched) {
    // Another receiver, fewer than four parts, numbers that are not plain
    // decimal (they would name another request), a name with a backslash.
    const std::vector<std::string> left = {
        "App.OtherServer.77.1.finished", "App.77.1.finished",      "App." + KServer + ".077.1.finished",
        "App." + KServer + ".77.+1.finished", "App." + KServer + ".77.1.x.finished", "App." + KServer + "..1.finished",
        "A\\b." + KServer + ".77.1.finished", "." + KServer + ".77.1.finished",
    };
    for (const std::string& name : left) std::ofstream(iExchange->Folder() + "/" + name, std::ios::binary) << "finish\n";
    // The receiver compared without regard to case: taken, and the reply
    // named with the receiver as the marker wrote it.
    iExchange->WriteRequest("App", "pelmarnavigationserver", 78, 1, "GetSdkVersionInfo|");
    ASSERT_TRUE(FramesUntil("pelmarnavigationserver.App.78.1.finished"));
    iUi.Frames(40);
    for (const std::string& name : left) EXPECT_TRUE(iExchange->Exists(name)) << name;
    EXPECT_EQ(iExchange->Names().size(), left.size() + 2);
}

TEST_F(FileChannel, AReplyThatCannotBeWrittenIsReportedAndTheRequestStillGoes) {
    // A folder where the reply would go: the reply cannot be written (as
    // in a folder without write permission, which a test run as root
    // cannot make).
    std::filesystem::create_directory(iExchange->Folder() + "/" + KServer + ".App.77.9.message");
    iExchange->WriteRequest("App", KServer, 77, 9, "GetSdkVersionInfo|");
    testing::internal::CaptureStderr();
    for (int32_t i = 0; i < 40 && iExchange->Exists("App." + KServer + ".77.9.finished"); ++i) iUi.Frames(1);
    iUi.Frames(1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(iExchange->Exists("App." + KServer + ".77.9.finished"));
    EXPECT_FALSE(iExchange->Exists("App." + KServer + ".77.9.message"));
    EXPECT_FALSE(iExchange->Exists(KServer + ".App.77.9.finished"));
    // Named by its path on this system.
    EXPECT_NE(err.find("CSDKIdler: the reply " + iExchange->Folder() + "/" + KServer +
                       ".App.77.9.message could not be written\n"),
              std::string::npos)
        << err;
    // The next request is answered as ever.
    iExchange->Remove(KServer + ".App.77.9.message");
    EXPECT_EQ(Exchange("GetSdkVersionInfo|", 10), "0|7.0|208|");
    if (geteuid() != 0) {
        // Without root, a folder the navigator may not write: the request
        // can be neither deleted nor answered, and nothing breaks.
        iExchange->WriteRequest("App", KServer, 77, 11, "GetSdkVersionInfo|");
        std::filesystem::permissions(iExchange->Folder(), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
        iUi.Frames(40);
        std::filesystem::permissions(iExchange->Folder(), std::filesystem::perms::owner_all);
        EXPECT_FALSE(iExchange->Exists(KServer + ".App.77.11.finished"));
    }
}

TEST(FileChannelLayers, AMessageGoesFromOneLayerToTheOtherAndBack) {
    TCommandInterface commands;
    uitest::TUiBridge ui;
    ASSERT_TRUE(ui.Start());
    TExchange exchange(ui.iBridge.iFolder.Os());
    std::unique_ptr<CPelmarFileLayer> app(CPelmarFileLayer::New("App", KServer.c_str(), 4711));
    std::unique_ptr<CPelmarFileLayer> server(CPelmarFileLayer::New(KServer.c_str(), "App", 4711));
    ASSERT_TRUE(app && server);
    app->Clear();
    app->AppendField("NavigateToFavorite");
    app->AppendField("3");
    std::unique_ptr<MPelmarSession> ticket(app->Send());
    ASSERT_TRUE(ticket);
    EXPECT_EQ(static_cast<CPelmarFileLayer::CSession*>(ticket.get())->iSequence, 1u);
    EXPECT_EQ(exchange.Read("App." + KServer + ".4711.1.message"), std::string("NavigateToFavorite|3|\0", 22));
    // The server reads it (and deletes both files), then replies.
    CPelmarFileLayer::CSession first(1);
    EXPECT_TRUE(server->IsFinished(&first));
    server->Receive(new CPelmarFileLayer::CSession(1));
    ASSERT_EQ(server->Record().FieldCount(), 2);
    EXPECT_EQ(std::string(server->Record().Field(1)), "3");
    EXPECT_TRUE(exchange.Names().empty());
    CPelmarFileLayer::CSession reply(1);
    server->BeginReply(&reply);
    server->AppendField("0");
    EXPECT_EQ(server->Send(), nullptr);  // a reply gives no ticket
    EXPECT_TRUE(app->IsFinished(ticket.get()));
    app->Receive(ticket.release());
    ASSERT_EQ(app->Record().FieldCount(), 1);
    EXPECT_EQ(std::string(app->Record().Field(0)), "0");
    // A peer that never answers: the wait ends (on the virtual clock).
    const int64_t before = TickCountMs();
    app->Receive(new CPelmarFileLayer::CSession(42));
    EXPECT_EQ(app->Record().FieldCount(), 0);
    EXPECT_GE(TickCountMs() - before, CPelmarFileLayer::KReceiveTries * CPelmarFileLayer::KReceiveStepMs);
    // Names that could leave the folder make no layer.
    EXPECT_EQ(CPelmarFileLayer::New("a/b", KServer.c_str(), 1), nullptr);
    EXPECT_EQ(CPelmarFileLayer::New("a.b", KServer.c_str(), 1), nullptr);
    EXPECT_EQ(CPelmarFileLayer::New("a\\b", KServer.c_str(), 1), nullptr);
    EXPECT_EQ(CPelmarFileLayer::New("", KServer.c_str(), 1), nullptr);
}

// The folder is not looked at while a map image is being drawn; the first
// pass after the drawing takes the request.
TEST(FileChannelBusy, NoRequestIsTakenWhileTheMapIsDrawn) {
    TCommandInterface commands;
    drivetest::TRunOptions options;
    options.iMonaco = true;
    drivetest::TDrivingView view(options);
    ASSERT_TRUE(view.Started());
    CGameEnvironment& environment = view.Environment();
    CMapRenderer* renderer = environment.MapRenderer();
    ASSERT_NE(renderer, nullptr);
    auto* idler = static_cast<CSDKIdler*>(BridgeCommandIdler());
    ASSERT_NE(idler, nullptr);
    TExchange exchange(view.Ui().iBridge.iFolder.Os());

    // A drawing of the whole map, held after its first step.
    CCanvas target(&environment.Palette());
    ASSERT_TRUE(target.Create(TPoint(160, 120), 16));
    auto* map = static_cast<MMapDrawSource*>(environment.GetMapData());
    TMapViewport viewport;
    viewport.Setup(map->MapBounds(), TRect(0, 0, 160, 120));
    viewport.SetZoomLevel(6);
    viewport.SetScale(16 << 4, nullptr);
    TMapViewOptions mapOptions;
    mapOptions.iViewId = 1;
    mapOptions.SelectLayersForScale(viewport, *map);
    ASSERT_EQ(renderer->BeginDraw(mapOptions, viewport, target, nullptr, nullptr, 0), 0);
    int32_t phase = 0, progress = 0;
    renderer->Draw(&phase, &progress, 1);
    ASSERT_LE(renderer->Phase(), CMapRenderer::KPhaseCompleting);
    ASSERT_TRUE(IsBusyDrawingOrPlanning(environment));

    exchange.WriteRequest("App", KServer, 5, 1, "GetSdkVersionInfo|");
    const int32_t skipped = idler->PassesSkippedWhileBusy();
    idler->RunL();
    EXPECT_EQ(idler->PassesSkippedWhileBusy(), skipped + 1);
    EXPECT_TRUE(exchange.Exists("App." + KServer + ".5.1.finished"));
    EXPECT_FALSE(exchange.Exists(KServer + ".App.5.1.finished"));
    // The drawing ends: the next pass takes it.
    while (renderer->Draw(&phase, &progress, 0)) {
    }
    ASSERT_FALSE(IsBusyDrawingOrPlanning(environment));
    idler->RunL();
    EXPECT_EQ(idler->PassesSkippedWhileBusy(), skipped + 1);
    EXPECT_TRUE(exchange.Exists(KServer + ".App.5.1.finished"));
    EXPECT_FALSE(exchange.Exists("App." + KServer + ".5.1.finished"));
}

}  // namespace

}  // namespace file_channel_test
