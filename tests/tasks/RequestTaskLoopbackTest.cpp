// The server request task on the request core the tasks install, against
// the local stand-in of the online services on loopback: the service
// directory asked for behind the real wait dialog arrives as the record's
// reply; a failing answer is shown on the real service error box with the
// texts the online services reported, and the record holds the failure.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/environment/EnvironmentOnline.h"
#include "foundation/files/FileHelpers.h"
#include "screens/preferences/StartScreen.h"
#include "services/common/OnlineCodes.h"
#include "services/request/Request.h"
#include "services/xmsg/XMsgReply.h"
#include "tasks/HandleRequestTask.h"
#include "tasks/OnlineRequests.h"
#include "tests/services/ServiceStub.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace request_task_loopback_test {

using namespace tasktest;

namespace {

class RequestTaskLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
        ASSERT_NE(iHarness->Environment().Online(), nullptr);
        iStub = std::make_unique<services_test::TServiceStub>(std::vector<std::string>{});
        ASSERT_GT(iStub->Port(), 0);
        // Where the directory is: the stand-in.
        test::WriteBytes(iHarness->iUi.iBridge.iFolder.Os("servicediscovery.txt"),
                         iStub->HostAndPort() + "\n/proxy/directory.php\n");
        CFileExistsCache::Instance().Clear();
        iStub->Reset();
    }
    // The directory request, as its opener fills the task's record.
    void PrepareDirectoryRequest(int32_t aShowErrors) {
        iRecord.iRequest = &iRequest;
        iRecord.Set(0, nullptr, -1, 0);
        CEnvironmentOnline& online = *iHarness->Environment().Online();
        online.Identity()->Directory().BuildRequest(iCore, &online.Connection());
        iRecord.iShowErrors = aShowErrors;
    }
    // Frames on the virtual clock, with real time for the transfer's
    // thread, until aGadget is no longer current.
    bool RunWhileCurrent(int32_t aGadget) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (iHarness->Current() == aGadget) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            iHarness->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::unique_ptr<THarness> iHarness;
    std::unique_ptr<services_test::TServiceStub> iStub;
    CRequest iCore;
    TOnlineRequest iRequest{iCore};
    TParamsTaskHandleRequest iRecord;
};

TEST_F(RequestTaskLoopbackTest, TheDirectoryArrivesBehindTheWaitDialog) {
    THarness& h = *iHarness;
    PrepareDirectoryRequest(0);
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 61);
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    ASSERT_TRUE(RunWhileCurrent(COSALActiveViewer::KGadgetNumber));
    EXPECT_EQ(h.Events(), "result 61");
    EXPECT_EQ(iRecord.iStatus, ERequestRunning) << iRecord.iDetail;
    auto* reply = dynamic_cast<CXMsgReply*>(iRecord.iReply);
    ASSERT_NE(reply, nullptr);
    // The directory's text names the services the stand-in serves.
    const Tptr text = reply->GetArgument(0)->String();
    EXPECT_GT(text.ByteLength(), 0);
    const std::vector<std::string> log = iStub->Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("directory.php"), std::string::npos) << log[0];
}

TEST_F(RequestTaskLoopbackTest, AFailureIsShownOnTheServiceErrorBox) {
    THarness& h = *iHarness;
    iStub->Answers("[{\"http_status\": 503}]");
    PrepareDirectoryRequest(1);
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 62);
    ASSERT_TRUE(RunWhileCurrent(COSALActiveViewer::KGadgetNumber));
    // The handler left the texts for the box, which the task opens.
    ASSERT_EQ(h.Current(), CRuzevuErrorGadget::KGadgetNumber);
    auto& box = h.Screen<CRuzevuErrorGadget>(CRuzevuErrorGadget::KGadgetNumber);
    EXPECT_FALSE(box.IsOverlay());
    ASSERT_NE(box.Message(), nullptr);
    EXPECT_EQ(std::string(box.Message()), std::string(Tbuf<256>(h.Environment().Online()->ErrorPrimary()).PtrZ()));
    EXPECT_GT(std::string(box.Message()).size(), 0u);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Events(), "result 62");
    EXPECT_NE(iRecord.iStatus, ERequestRunning);
    EXPECT_EQ(iRecord.iReply, nullptr);
}

}  // namespace

}  // namespace request_task_loopback_test
