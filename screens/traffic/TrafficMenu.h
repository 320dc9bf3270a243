// The traffic menu (gadget 317): an icon menu of at most two pages of six
// items whose set follows the traffic source (high-detail online traffic,
// an attached RDS-TMC receiver or neither) and whether traffic can be
// spoken. Its title tells the traffic on the route, its title bar shows the
// traffic status. Items switch traffic on and off, ask for an update, show
// the route's traffic, re-plan to minimise delays, open the traffic
// preferences, the map, the home and work traffic screen and help, and tune
// the receiver. Before it shows, a short start sequence runs (the tutorial
// on first use, whether traffic can be shown).
//
// The opener's record is the main menu's traffic record: an answer word
// (0 nothing, 1 the home and work screen asks to stay, 2 a place was chosen
// on the map, 3 the traffic information screen was left), the page state
// (the current page, in word 10 the route value handed to route planning,
// in word 11 the keep-page flag) and the first command (-1 the start).
#pragma once
#include <cstdint>

#include "screens/destination/PlanRouteRecord.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "screens/traffic/TrafficInfoGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

struct TParamsTrafficMenu;
class CTrafficManager;

// The items' commands.
enum : int32_t {
    KTrafficEnable = 6000001, KTrafficUpdate = 6000002, KTrafficRouteInfo = 6000003, KTrafficSpeak = 6000004,
    KTrafficMinimiseDelays = 6000005, KTrafficPrefs = 6000006, KTrafficBrowseMap = 6000007,
    KTrafficGuidedTour = 6000008, KTrafficTuneStation = 6000009, KTrafficFindStation = 6000010,
    KTrafficHomeWork = 6000011, KTrafficHelp = 6000012
};
inline bool IsTrafficMenuCommand(int32_t aCommand) { return aCommand >= 6000001 && aCommand <= 6000012; }

// One item of the table: image ids (set << 16 | frame), language text
// numbers; -1 where there is none.
struct TTrafficMenuItem {
    int32_t iIcon = -1;
    int32_t iText = -1;
    int32_t iSecondIcon = -1;
    int32_t iSecondText = -1;
};
// The row of a command, icons by device feature 21 (high-detail traffic):
// 1 when the command has a text.
int32_t GetTrafficMenuItem(int32_t aCommand, int32_t aHighDetail, TTrafficMenuItem& aOut);

// The item lists A to F and the choice between them.
enum TTrafficMenuList : int32_t { ETrafficListA, ETrafficListB, ETrafficListC, ETrafficListD, ETrafficListE,
                                  ETrafficListF };
// The list's items with the page switches where they stand (34 the second
// page, 35 the first): their number.
int32_t TrafficMenuListItems(int32_t aList, const int32_t*& aOut);
// Feature 21 on: A when traffic can be spoken, else F; else with a receiver
// attached: word 834 set gives D (E without device feature 121), clear A or
// F; else (no receiver) B or C.
int32_t ChooseTrafficMenuList(int32_t aHighDetail, int32_t aSpeakable, int32_t aReceiver, int32_t aWord834,
                              int32_t aFeature121);

class CTrafficMenuGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 317;
    static constexpr int32_t KPageFirst = 35;
    static constexpr int32_t KPageSecond = 34;
    // The start sequence's steps, also the result codes of what it opens.
    enum : int32_t {
        KStepStart = 50000010, KStepStarted = 50000014, KStepShow = 50000015, KStepRebuild = 50000020,
        KStepTutorial = 50000030, KStepCanShow = 50000040, KStepPrefsClosed = 50000050, KStepSwitch = 50000060,
        KStepAskFrequency = 50000070, KStepFrequency = 50000080, KStepQuestionClosed = 50000090,
        KStepRouteTraffic = 50000100, KStepAroundTraffic = 50000110, KStepMinimise = 50000120,
        KStepHomeWorkClosed = 50000140, KStepEnable = 50000150, KStepEnableChecked = 50000151,
        KStepReplanner = 50000160
    };
    static constexpr int32_t KCloseCode = -916275;

    explicit CTrafficMenuGadget(CGameEnvironment* aEnvironment);
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CTrafficMenuGadget(&aEnvironment); }

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override;
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override { Dispatch(aCommand); }
    int32_t ItemState(int32_t aCommand) override;
    // The face of an item as other menus show it: icon, text number, second
    // icon, second text number (by the high-detail feature); 1 when the
    // command has a text.
    int32_t ItemFace(int32_t aCommand, int32_t aFace[4]);
    void DrawTitleBar(const TRect& aRect) override;

    // A command or a step of the menu.
    void Dispatch(int32_t aStep);
    // The traffic connection changed: back to the first page.
    void ReturnToFirstPage();
    // The list chosen at the last rebuild and the status title.
    int32_t List() const { return iList; }
    const Tdes& StatusTitle() const { return iStatusTitle; }
    // The items of the current page, their number.
    int32_t PageCommands(int32_t* aOut, int32_t aMax) const;
    TParamsTrafficMenu* Record() const { return iRecord; }
    const TParamsQueryGadget& Question() const { return iQuestion; }
    TParamsGenericInputGadget& NumberEntry() { return iNumber; }
    TParamsTrafficInfo& InfoRecord() { return iInfo; }
    int32_t& HomeWorkResult() { return iHomeWorkResult; }

private:
    CTrafficManager* Manager() const;
    int32_t IsStarted() const;
    int32_t HasUsableRoute() const;
    int32_t IsRouteModeExcluded() const;
    int32_t IsReceiverAttached() const;
    int32_t IsSpeakable() const;
    int32_t IsNorthAmerica() const;
    void ChooseList();
    void BuildStatusTitle();
    void Rebuild();
    void SetWord(int32_t aWord, int32_t aValue);
    void SaveSettingsSoon(int32_t aMinutes);
    void Flash(const char* aText, int32_t aDuration);
    void OpenQuestion(int32_t aFlags, int32_t aMessage, int32_t aTitle, const char* aText, int32_t aCode);
    void AskForUpdate();
    void CloseMenu();

    TParamsTrafficMenu* iRecord = nullptr;
    TParamsQueryGadget iQuestion;
    TParamsGenericInputGadget iNumber;
    TParamsTrafficInfo iInfo;
    int32_t iHomeWorkResult = 0;
    TParamsPlanRoute iPlan;
    TParamsMapBrowseGadget iMapBrowse;
    int32_t iPending = 0;
    int32_t iWord813 = 0;
    int32_t iList = ETrafficListC;
    Tbuf<512> iStatusTitle;
    char iStatusTitleUtf8[1024] = {};
    Tbuf<128> iQuestionText;
    const void* iConnection = nullptr;  // the traffic connection the pages were built with
};
