// The main menu on the started navigator, driven as the controller drives
// it: opened with a start record, its commands dispatched, the screens it
// opens either the factory's own or stand-ins that record the record and the
// resume code they were opened with and close when told; optionally on the
// compiled Monaco map with a planned route; the parts around the menu that
// are still to come stood in for by answers the test sets.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

namespace menutest {

// One screen a stand-in was opened as.
struct TOpened {
    int32_t iGadget;
    void* iRecord;
    int32_t iCode;  // the resume code its opener waits for
};
// Every start of a stand-in, oldest first.
extern std::vector<TOpened> gOpened;

// A screen standing in for one the menu opens: it records its start and
// closes with a result when the test says so.
class CStandIn : public CTitledGadget {
public:
    explicit CStandIn(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {}
    // A stand-in takes whatever record its opener passes: the test reads it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override;
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
};

// The parts around the menu: the environment's answers, each of which a
// test may replace.
class TServices final : public MMainMenuServices {
public:
    enum TAnswer {
        EOnRoute, EPositionOnMap, EChinaMap, ETaiwanMap, EMapInChina, ENorthAmerica, EHomeLeftHand, EUnsent,
        EPoiCategories, EPoiCategory, EBuddies, EBuddyStatus, ECameraInfo, ETouch, EDataModem, ESensors,
        ESensorAid, EGprs, ERecord, EAudioModel, EIdentity, EStereo, EDock, EVoice, ERecordingHandler,
        EJunctionView, ELanePictures, EAnswerCount
    };
    explicit TServices(CGameEnvironment& aEnvironment);
    ~TServices() override;
    void Set(TAnswer aAnswer, int32_t aValue) { iSet[aAnswer] = aValue; }
    void Clear() { iSet.clear(); }

    int32_t IsOnRoute() override { return Get(EOnRoute, &MMainMenuServices::IsOnRoute); }
    int32_t IsPositionOnMap() override { return Get(EPositionOnMap, &MMainMenuServices::IsPositionOnMap); }
    int32_t IsChinaMap() override { return Get(EChinaMap, &MMainMenuServices::IsChinaMap); }
    int32_t IsTaiwanMap() override { return Get(ETaiwanMap, &MMainMenuServices::IsTaiwanMap); }
    int32_t IsMapInChina() override { return Get(EMapInChina, &MMainMenuServices::IsMapInChina); }
    int32_t IsNorthAmericanMap() override { return Get(ENorthAmerica, &MMainMenuServices::IsNorthAmericanMap); }
    int32_t IsHomeInLeftHandTraffic() override {
        return Get(EHomeLeftHand, &MMainMenuServices::IsHomeInLeftHandTraffic);
    }
    int32_t UnsentCorrectionCount() override { return Get(EUnsent, &MMainMenuServices::UnsentCorrectionCount); }
    int32_t PoiCategoryCount() override { return Get(EPoiCategories, &MMainMenuServices::PoiCategoryCount); }
    int32_t HasPoiCategory(int32_t aId) override {
        return iSet.count(EPoiCategory) ? iSet[EPoiCategory] == aId : iReal->HasPoiCategory(aId);
    }
    int32_t BuddyCount() override { return Get(EBuddies, &MMainMenuServices::BuddyCount); }
    int32_t SelectedBuddyStatus() override { return Get(EBuddyStatus, &MMainMenuServices::SelectedBuddyStatus); }
    int32_t CameraInformationCount() override { return Get(ECameraInfo, &MMainMenuServices::CameraInformationCount); }
    int32_t HasTouchScreen() override { return Get(ETouch, &MMainMenuServices::HasTouchScreen); }
    int32_t HasDataModem() override { return Get(EDataModem, &MMainMenuServices::HasDataModem); }
    int32_t HasSensorsPart() override { return Get(ESensors, &MMainMenuServices::HasSensorsPart); }
    int32_t IsSensorAidActive() override { return Get(ESensorAid, &MMainMenuServices::IsSensorAidActive); }
    int32_t IsGprsAvailable() override { return Get(EGprs, &MMainMenuServices::IsGprsAvailable); }
    int32_t CanRecord() override { return Get(ERecord, &MMainMenuServices::CanRecord); }
    int32_t IsAudioModel() override { return Get(EAudioModel, &MMainMenuServices::IsAudioModel); }
    int32_t HasUniqueIdentity() override { return Get(EIdentity, &MMainMenuServices::HasUniqueIdentity); }
    int32_t IsCarStereoLinkUp() override { return Get(EStereo, &MMainMenuServices::IsCarStereoLinkUp); }
    int32_t DockState() override { return Get(EDock, &MMainMenuServices::DockState); }
    int32_t IsVoiceOutputAvailable() override { return Get(EVoice, &MMainMenuServices::IsVoiceOutputAvailable); }
    int32_t HasVoiceRecordingHandler() override {
        return Get(ERecordingHandler, &MMainMenuServices::HasVoiceRecordingHandler);
    }
    int32_t IsComplexJunctionViewAvailable() override {
        return Get(EJunctionView, &MMainMenuServices::IsComplexJunctionViewAvailable);
    }
    int32_t IsLanePictureOverlayEnabled() override {
        return Get(ELanePictures, &MMainMenuServices::IsLanePictureOverlayEnabled);
    }
    // The traffic menu screen's items: those the test lists.
    int32_t TrafficItemState(int32_t aCommand, int32_t& aState) override;
    int32_t TrafficItemFace(int32_t aCommand, int32_t aFace[4]) override;
    // The add-on applications: those the test registers.
    int32_t AddOnApplication(int32_t aCommand, TMenuAddOnApplication& aOut) override;
    void SendAddOnMessage(const TMenuAddOnApplication& aApplication) override;
    void RaiseFocusEvent(int32_t aCommand) override { iFocusEvents.push_back(aCommand); }

    struct TTrafficItem {
        int32_t iState;
        int32_t iFace[4];
    };
    std::map<int32_t, TTrafficItem> iTraffic;
    std::vector<int32_t> iTrafficAsked;
    std::map<int32_t, std::pair<std::string, std::string>> iAddOns;  // name, message
    std::vector<std::string> iSent;
    std::vector<int32_t> iFocusEvents;

private:
    int32_t Get(TAnswer aAnswer, int32_t (MMainMenuServices::*aReal)()) {
        auto it = iSet.find(aAnswer);
        return it != iSet.end() ? it->second : (iReal->*aReal)();
    }
    MMainMenuServices* iReal;
    std::map<int32_t, int32_t> iSet;
};

// The screen classes the application contributes, as the library's entry
// point adds them (idempotent).
void AddApplicationScreenClasses();

struct TMenuOptions {
    int32_t iModel = 29;
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    bool iMonaco = false;
    bool iChinaMap = false;  // a small drawn map in Beijing loaded instead
    // Stand-ins for every numbered screen but these (the factory's own screens).
    bool iStandIns = true;
    std::set<int32_t> iReal;
    std::vector<std::pair<int32_t, int32_t>> iFeatures;
    std::vector<std::pair<int32_t, int32_t>> iWords;
    // Run on the data folder before the navigator starts (files it reads at start).
    std::function<void(const std::string&)> iBeforeStart;
};

class TMenu {
public:
    explicit TMenu(const TMenuOptions& aOptions = TMenuOptions());
    ~TMenu();
    bool Started() const { return iStarted; }
    // The menu opened on a page with the start record (after aPrepare has
    // set its words); two frames run.
    CMainMenuGadget* Open(int32_t aPage, int32_t aCode = KResultRelayout);
    CMainMenuGadget& Menu();
    CGameEnvironment& Environment() { return iUi.Environment(); }
    CGameSettings& Settings();
    CGadgetController& Controller() { return iUi.Controller(); }
    int32_t Current() { return Controller().CurrentGadgetId(); }
    int32_t IsMenuOpen() { return Current() == CMainMenuGadget::KGadgetNumber; }
    // The opened stand-in's last start; a gadget of -1 when none was opened.
    TOpened LastOpened() const;
    void ClearOpened() { gOpened.clear(); }
    // The current screen (a stand-in) closes with a result.
    void CloseCurrent(int32_t aResult = 0);
    // The flash message shown now ("" none); cleared.
    std::string TakeFlash();
    // Plans a route across Monaco (needs iMonaco): true when one was made.
    bool PlanRoute();
    void Frames(int32_t aCount) { iUi.Frames(aCount); }
    // The commands of the page shown, separated by blanks.
    std::string Commands();

    uitest::TUiBridge iUi;
    TParamsMenuGadget iRecord;
    TServices* iServices = nullptr;

private:
    bool iStarted = false;
};

// The language text of a string name.
std::string Text(CMainMenuGadget& aMenu, const char* aName);
// The settings file the environment wrote, read back into a fresh settings store.
int32_t SavedWord(const std::string& aFolder, int32_t aWord);

}  // namespace menutest
