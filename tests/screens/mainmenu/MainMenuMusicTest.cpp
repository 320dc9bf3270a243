// The main menu's music questions answered by the environment's music
// server on the started navigator: the device's own songs are offered once
// more than three are counted (the demo data's four, or three of them); on a
// unit with the iPod player alone the iPod is offered while it is the
// active source or, with none active, while its engine reports it
// connected, and the safety-lock main page then shows the iPod's item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "device/Features.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MenuList.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

namespace {

// The first of aModels whose device has the feature (with the iPod's
// device present, for feature 43), or -1.
int32_t ModelWith(int32_t aFeature, std::initializer_list<int32_t> aModels) {
    for (int32_t model : aModels) {
        ResetHostValues();
        SetDeviceModelNumber(model);
        CPNDFeatures features;
        features.Init(nullptr);
        if (features.Value(aFeature)) return model;
    }
    return -1;
}

// Stands in for the iPod engine: reports the iPod connected or not, plays nothing.
class CIpodStandIn : public TMP3Engine {
public:
    static int32_t iConnected;
    static CMusicEngine* New(MMusicHost& aHost) { return new CIpodStandIn(aHost); }
    explicit CIpodStandIn(MMusicHost& aHost) : TMP3Engine(aHost) {}
    int32_t Start() override { return 0; }
    int32_t IsActive() override { return 0; }
    int32_t IsConnected() override { return iConnected; }
    int32_t IsAvailable() override { return iConnected; }
};
int32_t CIpodStandIn::iConnected = 0;

std::string Commands(const CMainMenuGadget& aMenu) {
    std::ostringstream out;
    for (int32_t i = 0; i < aMenu.ItemCount(); ++i) out << (i ? " " : "") << aMenu.Item(i).iCommand;
    return out.str();
}

TEST(MainMenuMusic, TheOwnSongsAreOfferedOnceMoreThanThreeAreCounted) {
    const int32_t model = ModelWith(CMusicServer::KFeatureMp3, {29, 30, 22, 13, 17, 12, 16});
    ASSERT_GT(model, 0);
    for (int32_t songs : {4, 3}) {
        SCOPED_TRACE(songs);
        uitest::TUiBridge ui(480, 272, model);
        const std::string folder = ui.iBridge.iFolder.Os("mp3/Demo");
        std::filesystem::create_directories(folder);
        int32_t copied = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(NAV_DEMO_DATA_DIR) + "mp3/Demo"))
            if (copied < songs) std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string()), ++copied;
        ASSERT_TRUE(ui.Start());
        ASSERT_NE(ui.Environment().MusicServer(), nullptr);
        std::unique_ptr<MMenuListEnvironment> lists(NewMenuListEnvironment(ui.Environment()));
        EXPECT_EQ(lists->IsMusicUsable(), songs > 3 ? 1 : 0);
    }
}

TEST(MainMenuMusic, TheIpodIsOfferedWhileItsEngineReportsItConnected) {
    // The iPod's device is there (any file will do) for the feature; its
    // engine is the stand-in.
    struct TIpodThere {
        TIpodThere() {
            setenv("NAV_IPOD_DEVICE", std::filesystem::temp_directory_path().string().c_str(), 1);
            CMusicServer::SetIpodEngineFactory(&CIpodStandIn::New);
        }
        ~TIpodThere() {
            CMusicServer::SetIpodEngineFactory(nullptr);
            unsetenv("NAV_IPOD_DEVICE");
        }
    } there;
    const int32_t model = ModelWith(CMusicServer::KFeatureIpod, {29, 30, 22, 13, 17});
    ASSERT_GT(model, 0);
    for (int32_t connected : {1, 0}) {
        SCOPED_TRACE(connected);
        CIpodStandIn::iConnected = connected;
        uitest::TUiBridge ui(480, 272, model);
        AddMainMenuScreenClasses();
        ASSERT_TRUE(ui.Start());
        ui.Environment().Features().SetFeature(CMusicServer::KFeatureMp3, 0);
        CMusicServer* music = ui.Environment().MusicServer();
        ASSERT_TRUE(music && music->GetEngine(CMusicServer::KSourceIpod));
        EXPECT_EQ(IsIpodTheMusicSource(ui.Environment()), connected == 1);
        std::unique_ptr<MMenuListEnvironment> lists(NewMenuListEnvironment(ui.Environment()));
        EXPECT_EQ(lists->IsMusicUsable(), connected);
        // The safety-lock main page: the iPod's item last, the map's
        // safety-lock item before the settings.
        TParamsMenuGadget record;
        record.Reset();
        record.iPage = 10;
        ui.Controller().PushGadget(CMainMenuGadget::KGadgetNumber, &record, KResultRelayout, 0);
        ui.Frames(2);
        auto* menu = static_cast<CMainMenuGadget*>(ui.Controller().GetGadget(CMainMenuGadget::KGadgetNumber));
        ASSERT_NE(menu, nullptr);
        menu->SetPage(18);
        EXPECT_EQ(Commands(*menu), connected ? "700004 700021 700011 700007 700010 19781"
                                             : "700004 700021 700011 19497 700010 700007");
    }
}

}  // namespace
