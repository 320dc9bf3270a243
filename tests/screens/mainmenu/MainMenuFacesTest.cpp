// The faces of the menu items: every command with one face for all devices
// shows its label and icon (two-state items the face their state picks, and
// they carry both); the faces chosen by the device, the features, the map
// and the settings; the add-on entries, the traffic menu's items and the
// translation of an add-on menu definition's identifiers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_faces_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;
using menutest::TServices;

// Command, label and icon (set/frame), and the second face of a two-state item.
const char* const KFaces = R"(
19492 StrMaintainFavourites 449/10
19495 StrVoice 447/5
19496 StrVolume 449/6
19497 StrBrightness 447/3
19498 StrLanguage 447/6
19499 StrDayScheme 449/5
19500 StrNightScheme 451/3
19501 StrColour 449/5
19502 StrLeftHanded 449/9 StrRightHanded 449/11
19503 StrScreenUpsideDown 447/12
19505 StrChangeHome 448/0
19507 StrPOI 447/10
19508 StrSwitchMap 446/12
19509 StrDistances 447/8
19510 StrClock 447/7
19512 StrBrowseInstr 452/11
19514 StrBrowseInstrMenu 452/14
19515 StrVoicesAndImages 447/2
19517 StrChangeStartupImage 449/1
19518 StrBrowseInstr 452/14
19519 StrDisableBT 452/0 StrDisableBT 452/0
19520 StrBacklightPreferences 447/3
19521 StrPromptPreferences 459/13
19522 StrCompassPreferences 459/12
19524 StrStatusBarPreferences 459/14
19525 StrShowCompass 459/1 StrHideCompass 459/0
19526 StrHomeAndFavourites 449/8
19532 StrKeyboardPreferences 450/7
19533 StrKeyboardPreferences 450/7
19537 StrSetStreetNamePreferences 450/5
19538 StrVersionInformation 450/0
19540 StrShowClock 451/6 StrHideClock 451/2
19543 StrTurnOffMap 446/10 StrShowMap 447/13
19544 StrResetSettings 459/15
19548 StrAutoZoom 476/0
19550 StrMusicPreferences 476/3
19600 StrPelmarServices 452/3
19611 StrDownloadMap 459/4
19621 StrDownloadPOI 452/5
19631 StrDownloadVoice 452/8
19641 StrDownloadScheme 452/6
19651 StrCheckUpdateApplication 452/7
19652 StrDownloadQuickLocate 451/8
19653 StrWembicService 452/4
19660 StrShowTips 450/10 StrHideTips 450/4
19663 StrPhoneReadMsgIn 455/9
19664 StrPhoneReadMsgOut 455/9
19665 StrBudSendMsg 466/2
19666 StrBudMessages 457/0
19668 StrIconASRCncMenu 493/3
19669 StrIconASRCncEnable 493/2
19670 StrIconASRCncDisable 493/1
19671 StrIconASRCncCommands 493/0
19703 StrRotateScreen 447/12
19711 StrImageLibrary 484/11
19777 StrJukebox 460/6
19778 StrImageLibrary 484/11
19781 StriPodIconTitle 460/5
19782 StrMaintainPOI 453/11
19783 StrPoiWarning 454/4
20105 StrBrowseSteps 451/10
20300 StrMoreMapsPindrel 454/1
23196 StrPhoneFindPhone 455/5
23199 StrPhoneUse 457/2
23200 StrHeadsetConnect 456/14
23204 StrPhoneReadMsgIn 455/9
23207 StrPhoneReadMsgIn 455/9
23205 StrPickPcLocation 448/5
23552 StrPlanningPreferences 451/4
23701 StrUseItinerary 458/2
23712 StrMenuOptions 459/8
23715 StrUseItinerary 459/7
23716 StrPlanningPreferences 459/9
23717 StrSafetyAlerts 474/8
23751 StrTollPreferences 451/7
25000 StrCreateNewVoice 484/14
26000 StrMapCorrections 461/2
26060 StrCorrectionPrefs 461/6
26063 StrMenuCorrectError 461/2
26064 StrMenuBlockUnblock 461/1
26065 StrMenuReverseDir 461/11
26066 StrMenuChangeStreetName 461/4
26067 StrMenuDownloadCorrections 461/5
26069 StrMapErrorReportOtherChange 461/8
26070 StrMenuExistingStreetOrRoad 461/7
26071 StrMenuMissingStreetOrRoad 462/7
26072 StrMenuPOI 461/9
26073 StrMenuHighwayEntExt 462/6
26074 StrMenuPostalCode 462/9
26075 StrMenuCity 462/5
26076 StrMenuOther 462/8
26079 StrMenuAddMissingPoi 461/0
26090 StrMenuFixPoiError 461/3
26095 StrMenuRoundabout 462/10
26100 StrMenuItemFreeMapCorrections 459/3
26105 StrMenuTurnRestrictions 461/10
42000 StrSendReceiveFiles 477/11
42001 StrSendToOther 477/10
42002 StrReceiveFromOther 477/2
43001 StrSendVoice 447/5
43002 StrSendColorScheme 449/5
43003 StrSendAudioFile 460/21
43004 StrSendDocument 486/2
43005 StrSendPhoto 484/11
43006 StrSendPOICategory 446/8
43007 StrSendItinerary 458/2
43008 StrSendCarSymbol 476/2
43009 StrSendStartupImage 484/15
43010 StrSendRingtone 457/2
43012 StrQuickMenuPrefs 462/3
43013 StrFuelPriceMenu 471/2
44000 StrEnableVoice 477/13 StrDisableVoice 477/12
44010 StrAccountsIcon 467/0
44021 StrConnectionStatus 467/3
44030 StrPelmarServices 467/1
194951 StrVoicePreferences 447/17
194952 StrDeleteVoice 485/4
194953 StrEnableCustomVoice 486/3
194954 StrDisableCustomVoice 486/1
194962 StrVolume 449/6
195171 StrChangeShutdownImage 449/0
195202 StrDrivingViewPrefs 459/14
195360 StrAdvancedPreferences 464/0
195363 StrAdvancedPreferences 464/0
196312 StrDownloadVoice 452/8
197782 StrDocumentBrowser 486/2
197791 StrStartupPrefs 484/15
237130 StrBrowseMap 459/5
237131 StrHowToZoomTitle 459/5
700002 StrAddFavourite 449/2
700003 StrExitApp 449/7
700005 StrBrowseOnMap 451/11
700008 StrTurnOffMap 446/10 StrShowMap 447/13
700009 StrShowePOI 448/14 StrHidePOI 448/3
700012 StrGPSstatus 450/3
700018 StrCalcAlternative 448/1
700019 StrCalcRoute 448/2
700031 StrClearRoute 446/0
700032 StrClearRoute 446/0
700106 StrAvoidRoute 450/1
700108 StrTravelVia 450/11
700112 StrTurnOnAdvanced 485/1 StrTurnOffAdvanced 485/0
700113 StrShowASN 451/5 StrHideASN 451/1
700115 StrMenuPlanNewRoute 446/7
704413 StrPrepareRoute 448/7
705513 StrRouteDemo 451/9 StrStopDemo 452/12
706614 StrPhonePOI 455/14
706616 StrAudioPreferences 485/2
706617 StrMikePreferences 485/9
706618 StrPhonePreferences 485/11
706655 StrWeather 459/16
708001 StrDownloadMore 452/3
708002 StrWendilOn 485/8 StrWendilOdd 485/7
708003 StrBatterySaving 476/1
710000 StrStatusAndInformation 464/2
760005 StrPlanRoute 446/7
760006 StrGoHome 448/6
760007 StrGoDestination 446/3
760008 IDS_POITYPENAME05 446/8
760009 StrUseItinerary 458/2
760010 StrAddFavourite 449/2
832010 StrShowLaneImages 472/0 StrHideLaneImages 472/1
840000 StrTripReportingPreferences 471/5
850025 StrPlanRoute 446/7
7000062 StrRouteSummary 452/13
7304000 StrBUDDIES 465/0
7304001 StrBuddyEnable 465/4 StrBuddyDisable 465/3
7304003 StrBuddyUpdate 465/8
7304004 StrBuddyAdd 465/1
7304006 StrGuidedTour 465/5
7304011 StrBudDelete 465/2
7304012 StrBudUpdate 465/9
7304013 StrBudOnMap 465/6
7304014 StrBudSendPos 465/7
7304015 StrBudSendLoc 466/1
7304016 StrBudSendMsg 466/2
7305102 StrCamUpdateNOW 474/14
7305104 StrCamUpdateEnableLong 473/0 StrCamUpdateDisableLong 473/1
7305105 StrCamAdd 474/6
7305108 StrCamIconEnable 473/6 StrCamIconDisable 473/7
7305110 StrCamReportFix 474/9
7305112 StrCamReportFix 474/9
7305116 StrCamReportFix 474/9
7305111 StrCamReportMobile 474/3
7305113 StrCamReportMobile 474/3
7305117 StrCamReportMobile 474/3
7305114 StrCamThisSide 474/10
7305115 StrCamOtherSide 474/4
7305121 StrCamSpeed 474/9
7305122 StrCamTrafficLight 474/5
7305123 StrCamTollRoad 474/11
7305124 StrCamAverageSpeed 474/12
7305125 StrCamVehicle 474/7
7305126 StrCamOther 474/13
7425521 StrSafetyLock 455/2
7425524 StrSafetyLock 477/9
17305107 StrCamPreferences 474/2
173051072 strRenCamPreferences 441/0
730510102 StrRenSafetyAlerts 477/9
730510302 StrCamWarnEnable 441/3 StrCamWarnDisable 441/1
730510502 StrRenCamAdd 441/5
730510802 StrCamIconEnable 441/4 StrCamIconDisable 441/2
)";

// Packs a "set/frame" text into the single number that items carry in iImage: the set in the upper
// 16 bits, the frame in the lower. "449/10" gives 449 * 65536 + 10 = 29425674. The frame must stay
// below 65536, or it would spill into the set. The text must hold digits on both sides of the
// slash, since std::stoi throws on an empty or non-numeric part and that would end the test.
int32_t Icon(const std::string& aText) {
    const size_t slash = aText.find('/');
    return std::stoi(aText.substr(0, slash)) * 65536 + std::stoi(aText.substr(slash + 1));
}

// The face the item of a command is added with: label name and icon, or "nothing".
std::string Face(CMainMenuGadget& aMenu, int32_t aCommand) {
    // The item list is begun afresh, so the command under test lands at index 0 whatever was added
    // before. Calling this helper therefore discards the items the menu held.
    aMenu.BeginItems(-1, -2, -2);
    aMenu.AddMenuItem(aCommand);
    // A command without a face adds no item at all, so this must be checked before Item(0) is
    // read. The word returned is what the tables expect for such commands, for example for 12345.
    if (aMenu.ItemCount() == 0) return "nothing";
    const CGenericIconMenuGadget::TItem& item = aMenu.Item(0);
    std::ostringstream out;
    // A negative text number means the item has no label. It is printed as "-" so that the lookup
    // by StringName sees only numbers from 0 up, and so that the result keeps its three fields.
    const int32_t text = item.iTexts[0];
    // The command is read back from the item instead of being taken from the argument, because the
    // two can differ: asking for -20 adds an item with command 20, and asking for 19599 adds one
    // with command 4.
    out << item.iCommand << " " << (text >= 0 ? StringName(text) : "-") << " ";
    // This is the reverse of Icon: 29425674 is printed as "449/10". A value of 0 or below is no
    // set and frame pair and is printed as it stands, which is how the blank item comes out as
    // "700111 - -1".
    if (item.iImage > 0) out << (item.iImage >> 16) << "/" << (item.iImage & 0xFFFF);
    else out << item.iImage;
    // A literal text is shown after the icon, in quotes, beside the label number and not in place
    // of it. An item without one ends at its icon, so an unexpected literal also makes the
    // comparison fail.
    if (item.iLiteral) out << " \"" << item.iLiteral << "\"";
    return out.str();
}

// Reads KFaces row by row, adds the row's command to an emptied list and compares the item with
// the face that the command's current state calls for. A two-state command is thus checked on the
// one face its state picks in this setup, not on both in turn.
TEST(MainMenuFacesTest, EveryCommandOfOneFaceShowsItsLabelAndIcon) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    std::istringstream rows(KFaces);
    std::string line;
    int32_t count = 0;
    while (std::getline(rows, line)) {
        // The raw string starts with a line break right after its opening bracket, so the first
        // line read is empty. Without this skip it would be taken for a row with command 0.
        if (line.empty()) continue;
        std::istringstream fields(line);
        int32_t command = 0;
        std::string label, icon, label2, icon2;
        // A row of a one-face command has three fields. The last two reads then fail and leave
        // label2 and icon2 empty, and an empty label2 is what marks the row as having one face
        // further down. Labels must not contain blanks, since the fields are split at them.
        fields >> command >> label >> icon >> label2 >> icon2;
        ++count;
        SCOPED_TRACE(line);
        // The state decides three things below: which of the two faces is expected, whether the
        // label is left out, and whether the item is greyed.
        const int32_t state = m.ItemState(command);
        m.BeginItems(-1, -2, -2);
        m.AddMenuItem(command);
        // Item(0) is read next, so a count other than 1 has to stop the test here. The rows after
        // the failing one are then not checked, while the EXPECT lines below let the loop go on.
        ASSERT_EQ(m.ItemCount(), 1);
        const CGenericIconMenuGadget::TItem& item = m.Item(0);
        // Both conditions are needed: the alternative bit may only pick the second face where the
        // row has one. For 19502 the bit selects StrRightHanded 449/11, and without it
        // StrLeftHanded 449/9 is expected.
        const bool second = !label2.empty() && (state & CGenericIconMenuGadget::KStateAlternative);
        const std::string shown = second ? label2 : label;
        // A state with the no-text bit wins over the label in the row: the item must then carry -1
        // as its text, though its icon is still compared.
        if (state & CGenericIconMenuGadget::KStateNoText) EXPECT_EQ(item.iTexts[0], -1);
        else EXPECT_EQ(item.iTexts[0], StringNumberOfName(shown.c_str()));
        EXPECT_EQ(item.iImage, Icon(second ? icon2 : icon));
        // A two-state item is added with its second face beside the first.
        EXPECT_EQ(item.iOverlay, label2.empty() ? -1 : -2);
        // The greyed bit has the same value in the state and in the item's flags, so the masked
        // values can be compared directly. It must be carried over when set and must not appear
        // when clear.
        EXPECT_EQ(item.iFlags & CGenericIconMenuGadget::KItemDisabled, state & CGenericIconMenuGadget::KItemDisabled);
    }
    // The number of rows read, which catches a table that was cut short or not read to its end.
    // Adding or removing a row in KFaces means changing this number too.
    EXPECT_EQ(count, 202);
}

// Covers the commands that do not fit the table above: those that add nothing, those whose item
// carries another command than the one asked for, and those whose face depends on the two features
// switched off here.
TEST(MainMenuFacesTest, PageLinksPlaceholdersAndCommandsWithoutAFace) {
    TMenuOptions options;
    options.iFeatures = {{116, 0}, {156, 0}};  // no car symbol, the older artwork
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    struct TCase {
        int32_t iCommand;
        const char* iFace;
    } cases[] = {
        {-1, "nothing"}, {12345, "nothing"}, {19504, "nothing"}, {6000001, "nothing"},
        // A page number is a themed link without label; the placeholders
        // link to their positive page with faces of their own.
        {5, "5 - -1"}, {-20, "20 StrChangeSettings 446/9"}, {-19, "19 StrChangeSettings 446/9"},
        {-6, "6 StrAvoidBlock 453/0"}, {-33, "33 StrGuidedTours 447/9"}, {19599, "4 StrSwitchMaps 459/11"},
        // The blank item: no label, no icon, greyed.
        {700111, "700111 - -1"},
        // Both faces of the Bluetooth switch are the same.
        {19519, "19519 StrDisableBT 452/0"},
        // Without the car-symbol feature there is no car-symbol item.
        {19712, "nothing"},
        {23711, "23711 StrPRODUCTVANTA 459/6"},
        {20200, "20200 StrTraffic 454/10"},
        {700014, "700014 StrAvoidBlock 453/2"},
    };
    // Face returns a std::string, so the comparison is by content and not by pointer. The command
    // is added to the message because several rows expect the same word "nothing".
    for (const TCase& c : cases) EXPECT_EQ(Face(m, c.iCommand), c.iFace) << c.iCommand;
    // Face prints neither flags nor a list of several items, so the blank item is added again by
    // hand to look at its greyed bit.
    m.BeginItems(-1, -2, -2);
    m.AddMenuItem(700111);
    EXPECT_TRUE(m.Item(0).iFlags & CGenericIconMenuGadget::KItemDisabled);
    // No BeginItems comes before this call, so the page link is appended behind the blank item and
    // is found at index 1. This also shows that the blank item takes up a place in the list.
    m.AddMenuItem(5);
    EXPECT_EQ(m.Item(1).iCommand, 5);
    EXPECT_EQ(m.Item(1).iTexts[0], -1);
}

// Runs one command per row on a device described by that row. Neighbouring rows often differ in a
// single value to pin down what decides the face: with feature 156 off, 700014 shows StrAvoid100m
// at width 176 but StrAvoidBlock at 177, and with the feature on, width 176 gives StrAvoidMeters.
TEST(MainMenuFacesTest, FacesChosenByFeatureModelScreenAndSetting) {
    struct TCase {
        int32_t iModel, iWidth;
        // Both lists hold pairs of a number and its value. They replace the lists in the options
        // as a whole, so a row states just what it needs and nothing carries over from the row
        // before.
        std::vector<std::pair<int32_t, int32_t>> iFeatures, iWords;
        int32_t iCommand;
        const char* iFace;
    } cases[] = {
        {29, 480, {{231, 1}}, {}, -20, "20 StrToolbarTextOptions 503/13"},
        {29, 480, {}, {}, 19516, "19516 StrRouteInformation 452/11"},
        {42, 480, {{181, 1}}, {}, 19516, "19516 StrRouteInformation 452/11"},
        {42, 480, {{181, 0}}, {}, 19516, "19516 StrViewRoute 452/11"},
        {29, 480, {{181, 1}}, {}, 19662, "19662 StrQuoretServices 452/3"},
        {29, 480, {{181, 0}}, {}, 19662, "19662 StrPelmarServices 452/9"},
        {29, 480, {{116, 1}}, {}, 19712, "19712 StrChangeCarSymbol 476/2"},
        {29, 480, {{45, 1}}, {}, 19780, "19780 StrMultimedia 485/10"},
        {29, 480, {{229, 1}}, {}, 19801, "19801 StrPrivacy 476/4"},
        {29, 480, {{229, 0}}, {}, 19801, "19801 StrSetOwnerInfo 476/4"},
        {29, 480, {}, {}, 23555, "23555 StrCarPreferences 454/0"},
        {10, 480, {}, {}, 23555, "23555 StrCradlePreferences 486/5"},
        // The product names by device family.
        {49, 480, {}, {}, 23711, "23711 StrMYPELMAR 459/6"},
        {40, 480, {}, {}, 23711, "23711 StrPRODUCTBRELT 459/6"},
        {44, 480, {}, {}, 23711, "23711 StrPRODUCTBRELTIX 459/6"},
        {3500, 480, {}, {}, 23711, "23711 StrPRODUCTDORVANE 459/6"},
        {20, 480, {}, {}, 23711, "23711 StrPRODUCTMATLOW 459/6"},
        // The avoid lengths: their own texts on narrow screens, the new artwork's words.
        {29, 176, {{156, 0}}, {}, 700014, "700014 StrAvoid100m 453/2"},
        {29, 177, {{156, 0}}, {}, 700014, "700014 StrAvoidBlock 453/2"},
        {29, 176, {{156, 1}}, {}, 700014, "700014 StrAvoidMeters 453/2"},
        {29, 176, {{156, 0}}, {}, 700104, "700104 StrAvoid3miles 453/6"},
        // The map's browse icon by family; the simple menu's own.
        {10, 480, {}, {}, 700000, "700000 StrBrowseMap 446/5"},
        {29, 480, {}, {}, 700000, "700000 StrBrowseMap 459/5"},
        {29, 480, {{231, 1}}, {}, 700000, "700000 StrBrowseMap 501/0"},
        {29, 480, {{233, 1}, {231, 1}}, {}, 700004, "700004 StrMenuPlanRoute 501/2"},
        {29, 480, {{233, 1}}, {}, 700021, "700021 StrMenuChangeRoute 446/6"},
        {29, 480, {{163, 1}, {231, 1}}, {}, 700007, "700007 - 446/13"},
        {29, 480, {{163, 1}}, {}, 700007, "700007 StrTitle2D3DPreferences 446/13"},
        {29, 480, {{181, 1}}, {}, 195201, "195201 StrFlightMode 470/0"},
        {29, 480, {{231, 1}}, {{332, 1}}, 7305103, "7305103 StrCamWarnEnableLong 474/0"},
    };
    // The options are handed over when the menu is constructed, so a row needs a menu of its own.
    // It is destroyed at the end of the pass, before the next device is set up.
    for (const TCase& c : cases) {
        TMenuOptions options;
        options.iModel = c.iModel;
        options.iWidth = c.iWidth;
        options.iFeatures = c.iFeatures;
        options.iWords = c.iWords;
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        EXPECT_EQ(Face(*menu.Open(10), c.iCommand), c.iFace) << c.iCommand << " on model " << c.iModel;
    }
}

// The label names what choosing the item would do, so it is the opposite of the setting: with
// 39006 at 1 the text offers to turn guidance off. The setting is changed while the menu is open,
// which shows that state and face are worked out anew when asked for.
TEST(MainMenuFacesTest, VoiceGuidanceOffShowsTurnOnOnBothFaces) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    menu.iServices->Set(TServices::EVoice, 1);
    menu.Settings()[39006] = 1;
    EXPECT_EQ(m.ItemState(850010), 1);
    EXPECT_EQ(Face(m, 850010), "850010 StrMenuTurnVoiceGuidanceOff 447/0");
    // Off: the item is on its first face, and both faces say "turn on".
    menu.Settings()[39006] = 0;
    EXPECT_EQ(m.ItemState(850010), 0);
    EXPECT_EQ(Face(m, 850010), "850010 StrMenuTurnVoiceGuidanceOn 447/1");
    // The setting is still 0 here, yet the state goes from 0 to 2. The voice service is therefore
    // consulted as well as the setting.
    menu.iServices->Set(TServices::EVoice, 0);
    EXPECT_EQ(m.ItemState(850010), 2);
}

// Adds the same commands before and after their owner supplies something, on one open menu. The
// entries are thus looked up when the item is added, not when the page is opened.
TEST(MainMenuFacesTest, AddOnEntriesAndTrafficItemsComeFromTheirOwners) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    // No application registered: the entry keeps its first face.
    EXPECT_EQ(Face(m, 23400), "23400 StrPhoneUse 447/9");
    // The first string becomes the item's literal. The label number and the icon stay those of the
    // unregistered entry, so only the quoted part is new in the expected text.
    menu.iServices->iAddOns[23400] = {"Fleet log", "open"};
    EXPECT_EQ(Face(m, 23400), "23400 StrPhoneUse 447/9 \"Fleet log\"");
    // The traffic menu's items: nothing without the traffic screen, its
    // faces when it knows them.
    EXPECT_EQ(Face(m, 6000005), "nothing");
    // The entry holds a state and then four numbers: icon, label, second icon, second label. The
    // -1 pair at the end stands for no second face.
    menu.iServices->iTraffic[6000005] = {0, {454 * 65536 + 10, StringNumberOfName("StrTraffic"), -1, -1}};
    EXPECT_EQ(Face(m, 6000005), "6000005 StrTraffic 454/10");
    // State 1 with both pairs filled in makes a two-state item. Face does not print the overlay,
    // so this one is added by hand and its iOverlay is read directly.
    menu.iServices->iTraffic[6000006] = {1,
                                         {480 * 65536 + 1, StringNumberOfName("StrTraffic"), 480 * 65536 + 2,
                                          StringNumberOfName("StrBrovikTrafficShort")}};
    m.BeginItems(-1, -2, -2);
    m.AddMenuItem(6000006);
    ASSERT_EQ(m.ItemCount(), 1);
    EXPECT_EQ(m.Item(0).iOverlay, -2);  // two faces
}

// Checks how identifiers from a menu file become commands. Three kinds of answer occur: a command
// or page link, 700111 for an entry that stays as a blank, and -1 for an identifier that is not
// known. The difference matters, because adding 700111 yields a greyed item while adding -1 yields
// none.
TEST(MainMenuFacesTest, MenuFileIdentifiers) {
    {
        // The inner block ends the life of the menu with the phone feature before the one without
        // it is built.
        TMenuOptions phone;
        phone.iFeatures = {{67, 1}};
        TMenu withPhone(phone);
        ASSERT_TRUE(withPhone.Started());
        EXPECT_EQ(withPhone.Open(10)->MapMenuFileId(1000190), 23199);
        EXPECT_EQ(withPhone.Menu().MapMenuFileId(1000191), 23196);
    }
    TMenuOptions noPhone;
    noPhone.iFeatures = {{67, 0}};
    TMenu menu(noPhone);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    struct TCase {
        // The first rows test the ends of two ranges that are shifted by a fixed amount: 501 to
        // 550 become 23365 to 23414 (plus 22864), and 1001 to 1020 become 71 to 90 (minus 930).
        // One past either end, 551 and 1021, gives -1.
        int32_t iId, iCommand;
    } cases[] = {
        {501, 23365}, {550, 23414}, {551, -1}, {1001, 71}, {1020, 90}, {1021, -1}, {1000000, 700111},
        {1000073, 700111}, {1000121, 700111}, {1000002, 24001}, {1000003, 24000}, {1000004, 24002},
        {1000005, 24004}, {1000020, -20}, {1000038, 19540}, {1000090, -6}, {1000163, -33}, {1000170, 19599},
        {1000247, 7000072}, {1000250, 19537}, {1000251, -1}, {1000001, -1},
        // Without the phone feature the phone entries are blanks.
        {1000190, 700111}, {1000191, 700111},
    };
    for (const TCase& c : cases) EXPECT_EQ(m.MapMenuFileId(c.iId), c.iCommand) << c.iId;
    // With GPRS the connection status, else a blank.
    menu.iServices->Set(TServices::EGprs, 1);
    // The service is switched after the menu was opened and the answer follows at once, so the
    // mapping asks for it on the call.
    EXPECT_EQ(m.MapMenuFileId(1000235), 44021);
    menu.iServices->Set(TServices::EGprs, 0);
    EXPECT_EQ(m.MapMenuFileId(1000235), 700111);
}

}  // namespace

}  // namespace main_menu_faces_test
