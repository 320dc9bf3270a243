/*
 * Runs the main menu screen around the generic icon menu: it opens on the requested page, watches
 * time and route from frame to frame, and turns keys, presses and closing into page changes or
 * commands. Start fixes the start record, judges the safety lock and may run one command before
 * Prepare; Update then compares against the start time and route state noted there. Close and
 * ReturnFromCorrection read two shared fields, iCorrectionKind and iMapBrowseReturn, to decide
 * where a map correction leads back to. Debug settings read in the constructor can redirect, tour
 * or describe pages.
 */
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/CardNotices.h"
#include "screens/mainmenu/MapLists.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuList.h"
#include "screens/mainmenu/MenuOnlineClients.h"
#include "screens/mainmenu/MenuValues.h"
#include "ui/factory/GadgetFactory.h"
#include "device/language/StringNames.h"
#include "ui/framework/GadgetController.h"

namespace {

using menuvalues::Between;

// KWord numbers index the settings words and KFeature numbers go to IsFeatureEnabled. The tip box,
// privacy task, traffic menu and map error numbers below are gadget numbers for OpenGadget.
constexpr int32_t KWordShowAll = 686;
constexpr int32_t KWordSafetyLock = 658;
constexpr int32_t KWordTipsClock = 352;
constexpr int32_t KWordTipFlags = 351;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureAdvancedPrefs = 237;
constexpr int32_t KFeatureRuzevuOffline = 28;
constexpr int32_t KFeatureWendil = 61;
constexpr int32_t KFeatureDangerZonesCameras = 263;
constexpr int32_t KTipBox = 110;
constexpr int32_t KPrivacyTask = 324;
constexpr int32_t KTrafficMenu = 317;
constexpr int32_t KMapErrorReporting = 223;
constexpr int32_t KCarLinkCommand = -255;
constexpr int32_t KLiveRefreshMs = 1000;
// A live refresh is set only 1000 ms ahead, so a larger gap means the clock moved back. Set back
// by 5 minutes, the gap is about 300000 ms and the title refreshes at once; set back by 30 s, it
// stays below 60000 and the refresh waits until the clock catches up.
constexpr int64_t KClockSetBackMs = 60000;
constexpr int64_t KLockedCloseMs = 9500;


CGadget* NewMainMenu(CGameEnvironment& aEnvironment) { return new CMainMenuGadget(&aEnvironment); }

int32_t TextNumber(const char* aName) { return StringNumberOfName(aName); }

} // namespace

void AddMainMenuScreenClasses() {
    AddScreenClass(CMainMenuGadget::KGadgetNumber, &NewMainMenu);
    AddMapListScreenClasses();
    AddCardNoticeScreenClasses();
}

CMainMenuGadget::CMainMenuGadget(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment),
      iMapErrorReport(aEnvironment),
      iCorrectionTask(aEnvironment) {
    iClassName = "CMainMenuGadget";
    iQueryHandler = new CMainMenuQueryGadgetEventHandler;
    iCorrectionLocation.Reset();
    iSecondQuery.iColours[TParamsQueryGadget::KBackground] = 10;
    iSecondQuery.iColours[TParamsQueryGadget::KMessage] = 20;
    iSecondQuery.Set(0, -1, -1, nullptr, nullptr);
    iSmall.ResetLanguageChooser();
    iSmall.ResetClockSetter();
    iTrafficMenu.Reset(0, -1);
    iMusicMenu.Reset();
    iDescribePages = IsDebugSettingSet("MainMenu", "DescribePages");
    Tbuf<128> value;
    // Text that is not a number gives 0, and Start ignores an iOpenAt that is not above 0.
    if (CDebugSettings::GetString("MainMenu", "OpenAt", value)) iOpenAt = std::atoi(value.PtrZ());
    // Numbers joined by "_" (the settings file reads a value as a run of
    // letters, digits, "_" and "-").
    const auto numbers = [&value](const char* aKey, int32_t* aOut, int32_t aMax, int32_t& aCount) {
        // A missing key leaves the array and its count as they were, which is zero from the class
        // definition.
        if (!CDebugSettings::GetString("MainMenu", aKey, value)) return;
        for (const char* p = value.PtrZ(); *p && aCount < aMax;) {
            char* end = nullptr;
            const long number = std::strtol(p, &end, 10);
            // No number starts here, so one character is skipped; without this the loop would
            // stand still on a separator. For "10_20" strtol reads 10 and stops at "_", reads
            // nothing there, and after the skip reads 20. A "-" directly before digits is taken as
            // a sign, so "10-20" gives 10 and -20.
            if (end == p) {
                ++p;
                continue;
            }
            aOut[aCount++] = int32_t(number);
            p = end;
        }
    };
    // The limits 64 and 6 are the sizes of iTour and iTestPage; they must change together with the
    // arrays.
    numbers("Tour", iTour, 64, iTourCount);
    numbers("TestPage", iTestPage, 6, iTestPageCount);
    // The point-of-interest screens the menu leads to download fuel prices
    // and dial numbers through the online services.
    InstallPoiScreenClients(aEnvironment);
}

CMainMenuGadget::~CMainMenuGadget() {
    // Only what the menu owns is released here. The parts set from outside (iServicesOverride,
    // iCameras, iFlows.iWeather) stay with their owners.
    ReleaseQueryPicture();
    UninstallPoiScreenClients(iEnvironment);
    delete iOwnWeather;
    delete iOwnCameras;
    delete iQueryHandler;
    delete iServices;
}

// The client set from outside wins. Otherwise the menu's own is made on first use and kept even
// while it is not present, so IsPresent is asked again on each call and the result can change from
// null to a client later.
MMenuWeather* CMainMenuGadget::Weather() {
    if (iFlows.iWeather) return iFlows.iWeather;
    if (!iOwnWeather && iEnvironment) iOwnWeather = new CMenuWeatherClient(iEnvironment);
    return iOwnWeather && iOwnWeather->IsPresent() ? iOwnWeather : nullptr;
}

// Chosen in the same order as the weather client: the one set, then the menu's own if it is
// present, else null.
MMenuCameraManager* CMainMenuGadget::Cameras() {
    if (iCameras) return iCameras;
    if (!iOwnCameras && iEnvironment) iOwnCameras = new CMenuCameraClient(iEnvironment);
    return iOwnCameras && iOwnCameras->IsPresent() ? iOwnCameras : nullptr;
}

// Returns a reference, so there is no "none" answer: unless an override is set, the first call
// needs an environment to build the services from.
MMainMenuServices& CMainMenuGadget::Services() {
    if (iServicesOverride) return *iServicesOverride;
    if (!iServices) iServices = NewEnvironmentMenuServices(*iEnvironment);
    return *iServices;
}

int32_t CMainMenuGadget::DeviceModel() const { return CPDDevice::Instance().ModelId(); }

int32_t CMainMenuGadget::IsRoutePresent() const { return iEnvironment && iEnvironment->HasRoute() ? 1 : 0; }

int32_t CMainMenuGadget::IsRouteReady() const {
    return iEnvironment && iEnvironment->HasRouteWithInstructions() ? 1 : 0;
}

CMenuFactory* CMainMenuGadget::Factory() { return iEnvironment ? GetMenuFactory(*iEnvironment) : nullptr; }

CMenuList* CMainMenuGadget::MainList() {
    CMenuFactory* factory = Factory();
    return factory ? factory->MainList(SettingsWord(KWordShowAll), -1) : nullptr;
}

CMenuList* CMainMenuGadget::PrefList() {
    CMenuFactory* factory = Factory();
    return factory ? factory->PrefList(SettingsWord(KWordShowAll), -1) : nullptr;
}

// Reads as 0 while the phone feature is off, even if the handler has already collected answer
// bits.
int32_t CMainMenuGadget::QueryAnswer() const {
    return iQueryHandler && IsFeatureEnabled(KFeaturePhone) ? iQueryHandler->Answer() : 0;
}

// ---- start -----------------------------------------------------------------------------------------

void CMainMenuGadget::Start(void* aParameters) {
    CGameSettings* settings = GetSettings();
    const int32_t model = DeviceModel();
    // The advanced menu is forced on the phone builds and on small portrait screens.
    if (settings && !Between(model, 2000, 2999) && model != 5000) {
        const bool handheld = model == 3100 || model == 3901 || model == 3902 || Between(model, 4001, 4005);
        // Only a canvas of exactly 240 by 320 counts as small portrait. The setting is switched on
        // here and not switched back, so it outlasts this opening of the menu.
        const bool portrait = iCanvas && iCanvas->Width() == 240 && iCanvas->Height() == 320;
        if (model == 2901 || (!handheld && portrait) || IsPhoneBuildDevice(model)) (*settings)[KWordShowAll] = 1;
    }
    iFlowWord = 0;
    if (aParameters) {
        // The opener's record is used directly, not copied: the page changes below are written
        // into it, so it must outlive the menu.
        iStartRecord = static_cast<TParamsMenuGadget*>(aParameters);
    } else {
        iOwnRecord.Reset();
        iOwnRecord.iPage = KFirstMainPage;
        iStartRecord = &iOwnRecord;
    }
    // Judged before the next line can replace page 8, so the debug redirection does not alter
    // whether a pending selection counts as a replay.
    iStartPageReplay = iStartRecord->iPage == 8 && iStartRecord->iPendingSelection >= 0 && !iStartRecord->iReplayed;
    if (iOpenAt > 0 && iStartRecord->iPage == 8) iStartRecord->iPage = iOpenAt;
    iTourNext = 0;
    iMenuState = iStartRecord;
    SetLayoutFlags(0);
    iStartTime = Now();
    iLockedStart = 0;
    if (iStartRecord->iPage == KFirstMainPage || iStartRecord->iPage == 64) {
        if ((model == 20 || model == 9) && settings) {
            // Judged as if the lock were switched on.
            const int32_t kept = (*settings)[KWordSafetyLock];
            (*settings)[KWordSafetyLock] = 1;
            // The lock word is 1 only for this call and is put back right after; leaving between
            // the two would change the user's own setting.
            iLockedStart = IsSafetyLocked();
            (*settings)[KWordSafetyLock] = kept;
        } else {
            iLockedStart = IsSafetyLocked();
        }
    }
    if (settings && (*settings)[KWordTipsClock] == 0) ResetTipsClock();
    // The starting point for the route watch in Update, which lays the page out again only when
    // one of these two values differs.
    iRoutePresentSeen = IsRoutePresent();
    iRouteReadySeen = IsRouteReady();
    const int32_t mode = iStartRecord->iWord11;
    if (mode != 0) {
        // A direct opening stands on page 98 in both the gadget and the record before its command
        // runs. A mode outside 3 to 7 still lands there, but starts nothing.
        iCurrentPage = KDirectCommandPage;
        iStartRecord->iPage = KDirectCommandPage;
        switch (mode) {
            case 3: Dispatch(43013); break;
            case 4: Dispatch(6000003); break;
            case 5: Dispatch(6000005); break;
            case 6: Dispatch(7305101); break;
            // Enters by the result path: OnChildClosed receives 20202 as if a screen opened with
            // that code had just closed.
            case 7: ChildResult(20202); break;
            default: break;
        }
    }
    Prepare();
}

// ---- the frame ---------------------------------------------------------------------------------------

void CMainMenuGadget::Update() {
    CGenericIconMenuGadget::Update();
    // Cleared after the base update, so the flag still holds during the first one.
    iStartPageReplay = 0;
    // The tour shows its next page every second frame, so that each page
    // is drawn before the next replaces it.
    if (iTourNext < iTourCount && (++iTourFrames & 1) == 0) SetPage(iTour[iTourNext++]);
    const int64_t now = Now();
    // Read after the tour step, so the checks below see the page the tour has just set.
    const int32_t page = iCurrentPage;
    const bool livePage = page == 36 || page == 37 || (page == KCameraPage && !IsFeatureEnabled(KFeatureRuzevuOffline));
    if (livePage && HotspotHasFlags(KBottomBar, KHotspotPresent)) {
        // A refresh time far ahead means the clock was set back.
        if (now >= iNextLiveRefresh || iNextLiveRefresh - now > KClockSetBackMs) {
            HighlightHotspot(KBottomBar);
            iNextLiveRefresh = now + KLiveRefreshMs;
        }
    }
    const int32_t model = DeviceModel();
    // Counts from Start: a start at 100000 ms closes at 109500 ms. Command 14 clears iLockedStart
    // and so ends the countdown. The return keeps the rest of the frame from working on a menu
    // that has been closed.
    if (iLockedStart && (model == 20 || model == 9) && now - iStartTime >= KLockedCloseMs) {
        Close();
        return;
    }
    if (page == 22 && SettingsWord(KWordShowAll) == 0 && iEnvironment) {
        const int32_t c = iPage22Count;
        // The tip is offered only at these counts. Showing it raises the count, so 2 becomes 3 and
        // the next frame does not open it again; if it is refused, the count stays and the
        // question is repeated next frame.
        if (c == 2 || c == 11 || c == 30 || c == 75) {
            // Clears one bit and keeps the others: 0x10000 is 1 << 16, and 16 is the tip asked for
            // next. It has to happen before CanShowTip is called.
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordTipFlags] &= ~0x10000;
            if (iEnvironment->Services().CanShowTip(16, 0)) {
                OpenGadget(KTipBox, TGadgetRecord::Value(16), KResultRelayout);
                ++iPage22Count;
            }
        }
    }
    if (IsRoutePresent() != iRoutePresentSeen || IsRouteReady() != iRouteReadySeen) {
        iRoutePresentSeen = IsRoutePresent();
        iRouteReadySeen = IsRouteReady();
        // Noted before Layout rebuilds the page, so that a finger already down keeps its hotspot
        // pressed. It is pressed again only if the new layout still has it.
        const int32_t pressed = iPressedHotspot;
        Layout();
        if (pressed >= 0 && IsHotspotPresent(pressed)) PressHotspot(pressed);
    }
}

void CMainMenuGadget::Layout() {
    CGenericIconMenuGadget::Layout();
    // Must follow the base layout, which sets up the buttons. PointerUp tests the same page and
    // override, so the two conditions have to stay alike.
    if (iCurrentPage == KFirstMainPage && FindOverride(KCarLinkCommand)) SetHotspotCommand(KButton2, KCarLinkCommand);
    if (iDescribePages) DescribePage();
}

void CMainMenuGadget::Draw() { CGenericIconMenuGadget::Draw(); }

int32_t CMainMenuGadget::PointerUp(const TPoint& aPoint) {
    if (iCurrentPage == KFirstMainPage && FindOverride(KCarLinkCommand) &&
        FindHotspotAt(aPoint, KHotspotTouchable) == KButton2) {
        // The car-link menu belongs to the Focus client: it hears the press.
        ReleasePressedHotspot();
        if (Controller()) Controller()->UIManager().RaiseMenuEvent(KCarLinkCommand);
        // Returns without the base handling, so the press is not also run as a command of this
        // menu.
        return KButton2;
    }
    return CGenericIconMenuGadget::PointerUp(aPoint);
}

int32_t CMainMenuGadget::HandleCommand(int32_t aCode) {
    const int32_t page = iCurrentPage;
    // The order of the tests matters. A locked start takes command 14 first, whatever the page,
    // and leads to the main page; the later tests give the same command a meaning by page.
    if (aCode == 14 && iLockedStart) {
        iLockedStart = 0;
        SetPage(KFirstMainPage);
        return 0;
    }
    if (aCode == 14 && page == KFirstPrefPage && IsFeatureEnabled(KFeatureAdvancedPrefs)) {
        SetPage(21);
        return 0;
    }
    if (aCode == 14 && page == 57) {
        iCameraSideFlag = 1;
        SetPage(61);
        return 0;
    }
    if ((aCode == 14 || aCode == 32) && (page == KServicesPage || page == KSecondServicesPage)) {
        Dispatch(44010);
        return 0;
    }
    const int32_t model = DeviceModel();
    if (aCode == 14 && page == 52 &&
        (model == 45 || model == 49 || model == 69 || model == 70 || model == 50 || model == 51)) {
        OnItemActivated(700031);
        return 0;
    }
    // Page 20 gets here only when the advanced preferences feature is off, since the test above
    // takes it otherwise. On a China map the command goes on to the base class; without an
    // environment the map counts as not Chinese.
    if (aCode == 14 && Between(page, 20, 28) && !(iEnvironment && iEnvironment->IsChinaMap())) {
        ClearPrivacyDate();
        OpenGadget(KPrivacyTask, nullptr, KResultRelayout);
        return 0;
    }
    return CGenericIconMenuGadget::HandleCommand(aCode);
}

// Closing is often a step back rather than an end: correction pages return to where the correction
// was started, and only the remaining cases reach the base class.
void CMainMenuGadget::Close() {
    if (iProgressAttached) {
        ClearFlashMessage();
        iProgressAttached = 0;
    }
    const int32_t page = iCurrentPage;
    // Page 80 with no correction running and nothing to return to goes back one level, to page 46.
    if (iCorrectionKind == -1 && iMapBrowseReturn == 0 && page == 80) {
        SetPage(46);
        return;
    }
    // The return command is copied and both fields are cleared before it is used, so the return
    // happens once and whatever the steps below set is not wiped afterwards.
    const int32_t remembered = iMapBrowseReturn;
    iCorrectionKind = -1;
    iMapBrowseReturn = 0;
    if ((page == 45 || page == 46 || page == 48 || page == 49 || page == 80) && remembered != 0) {
        if (remembered == 700005) {
            SetPage(7);
            // The character code of '3', 51, is passed as the command on page 7.
            HandleCommand('3');
        } else if (remembered == 20202) {
            iTrafficMenu.Reset(iStartRecord ? iStartRecord->iWord10 : 0, -1);
            OpenGadget(KTrafficMenu, &iTrafficMenu, 20201);
        } else {
            Dispatch(700000);
        }
        return;
    }
    CGenericIconMenuGadget::Close();
}

// ---- the title bar of the safety-camera page ------------------------------------------------------------

void CMainMenuGadget::DrawTitleBar(const TRect& aRect) {
    if (iCurrentPage != KCameraPage) {
        CGenericIconMenuGadget::DrawTitleBar(aRect);
        return;
    }
    // No camera updater runs in this build: the state is that of a database
    // never updated, whose age counts from time zero.
    const bool dangerZones = IsFeatureEnabled(KFeatureDangerZonesCameras);
    const int64_t age = Now() / 1000;
    const int32_t leftHanded = SettingsWord(675);
    TRect icon = aRect, rest = aRect;
    // The icon takes a strip 28 wide on the side the setting asks for, and the title gets the
    // rest. On a bar from 0 to 320 the left-handed icon lies at 292 to 320 and the text at 0 to
    // 292.
    if (leftHanded) icon.left = aRect.right - 28, rest.right = icon.left;
    else icon.right = aRect.left + 28, rest.left = icon.right;
    Tbuf<256> title;
    // Age is in seconds: 419 still shows as up to date, 420 (seven minutes) shows the age.
    const bool old = age > 419;
    // Even frames mean old and odd ones up to date; 0 and 1 are for danger zones, 2 and 3 for
    // cameras.
    const int32_t frame = old ? (dangerZones ? 0 : 2) : (dangerZones ? 1 : 3);
    DrawSpriteCentred(icon, GetImage(442, frame));
    if (old) {
        title.CopyZ(GetText(TextNumber("StrCamStatusLastUpdated")));
        title.AppendChar(' ');
        Tbuf<64> duration;
        FormatTimeValue(duration, int32_t(age), 0);
        title.Append(duration);
    } else {
        title.CopyZ(GetText(TextNumber(dangerZones ? "StrRenStatusUpToDate" : "StrCamStatusUpToDate")));
    }
    rest.Shrink(2, 0);
    if (leftHanded) rest.Move(-2, 0);
    DrawTextFitted(rest, title, TitleFontSize(), TitleColour());
}

// ---- what the commands share ------------------------------------------------------------------------------

int32_t CMainMenuGadget::CanUseWendil() {
    if (iLockedStart) {
        // Asking is not free of effects: during a locked start the question also writes this
        // setting before answering no.
        if (CGameSettings* settings = GetSettings()) (*settings)[869] = 86401;
        return 0;
    }
    return IsFeatureEnabled(KFeatureWendil);
}

int32_t CMainMenuGadget::ReturnFromCorrection() {
    // Answers 1 when it has moved the user on and 0 when no correction is under way, leaving the
    // caller to go on.
    if (iCorrectionKind == -1) {
        if (iMapBrowseReturn == 0) return 0;
        // Calls the base class directly. The menu's own Close would act on iMapBrowseReturn and
        // clear it; this way the value survives.
        CGenericIconMenuGadget::Close();
        return 1;
    }
    iQuery.iAnswerCancelled = 0;  // the second-button answer
    Dispatch(26000);
    return 1;
}

void CMainMenuGadget::OpenMapErrorReport(int32_t aKind) {
    // The record is a member used again for each report, so the last report's values are cleared
    // first.
    iMapErrorReport.Reset(0);
    iMapErrorReport.iReportKind = aKind;
    // The place of the correction is passed along when a correction runs, when a return is
    // remembered, or for kinds 10 and 11. Only a running correction also marks the report as
    // coming from one.
    if (iCorrectionKind != -1 || iMapBrowseReturn != 0 || aKind == 10 || aKind == 11) {
        iMapErrorReport.iLocation = iCorrectionLocation.iLocation;
        iMapErrorReport.iLocationGiven = 1;
        if (iCorrectionKind != -1) iMapErrorReport.iFromCorrection = 1;
    }
    OpenGadget(KMapErrorReporting, &iMapErrorReport, 26077);
}

void CMainMenuGadget::OfferNavigateTips() {
    // Counted even without an environment, so the thresholds below refer to calls, not to tips
    // shown.
    ++iNavigateCount;
    if (!iEnvironment) return;
    auto tip = [this](int32_t aKind) {
        if (iEnvironment->Services().CanShowTip(aKind, 0))
            OpenGadget(KTipBox, TGadgetRecord::Value(aKind), KResultRelayout);
    };
    // From the 51st call on, tip 17 is offered every time and CanShowTip decides whether it
    // appears. Tip 23 joins from the 56th, while tip 24 has just two chances, at exactly 10 and
    // 40.
    if (iNavigateCount > 50) tip(17);
    if ((IsFeatureEnabled(26) || IsFeatureEnabled(18)) && iNavigateCount > 55) tip(23);
    iCameraTipCount = 0;  // no safety-camera manager reports cameras ahead
    if (iNavigateCount == 10 || iNavigateCount == 40) tip(24);
}

void CMainMenuGadget::AttachProgress() {
    // No planning handler takes a progress delegate in this build.
}

// ---- descriptions ----------------------------------------------------------------------------------------------

const char* CMainMenuGadget::CaptionText() {
    // A literal heading wins over a text number. With neither, the result is an empty string, not
    // null.
    if (iHeading && iHeading[0]) return iHeading;
    return iHeadingText >= 0 ? GetText(iHeadingText) : "";
}

void CMainMenuGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericIconMenuGadget::DescribeStateForScript(aWriter);
    aWriter.WriteString("caption", CaptionText());
    aWriter.WriteInt("back", iBackTarget);
    aWriter.WriteInt("previous", iPreviousPage);
    aWriter.WriteInt("next", iNextPage);
    aWriter.WriteInt("locked_start", iLockedStart);
}

void CMainMenuGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                               const int32_t* aIndex) {
    CGenericIconMenuGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // Only cells that hold an item get the extra entries: with 6 items these are the indices
    // KFirstCell to KFirstCell + 5. A null index is allowed and adds nothing.
    if (aIndex && *aIndex >= KFirstCell && *aIndex < KFirstCell + iItemCount) {
        const TItem& item = iItems[*aIndex - KFirstCell];
        aWriter.WriteInt("state", ItemState(item.iCommand));
        char icon[24];
        // The image number holds two halves: the upper 16 bits are written before the slash and
        // the lower 16 after it. 28966915 is 442 * 65536 + 3 and gives "442/3".
        std::snprintf(icon, sizeof icon, "%d/%d", int(item.iImage >> 16), int(item.iImage & 0xFFFF));
        aWriter.WriteString("icon", item.iImage > 0 ? icon : "-");
    }
}

namespace {
// The description as the test-script engine writes it, one entry a line.
class TDescriptionText : public CInfoForScript {
public:
    void WriteString(const char* aName, const char* aText) override {
        // A null text is written as empty, since adding a null pointer to a std::string is not
        // allowed.
        iText += std::string(aName) + "=S=" + (aText ? aText : "") + "\n";
    }
    void WriteInt(const char* aName, int32_t aValue) override {
        iText += std::string(aName) + "=I=" + std::to_string(aValue) + "\n";
    }
    void WriteBool(const char* aName, int32_t aValue) override {
        iText += std::string(aName) + "=B=" + (aValue ? "true" : "false") + "\n";
    }
    void WriteMarker(const char* aName) override { iText += std::string(aName) + "=T=\n"; }
    void NewLine() override { iText += "\n"; }
    std::string iText;
};
} // namespace

// Layout calls this after its own changes, so the description shows the buttons as finally set.
// Item cells without a hotspot are skipped.
void CMainMenuGadget::DescribePage() {
    // Outside a test script the hotspots are not marked for description:
    // the items are, for this one.
    for (int32_t i = 0; i < iItemCount; ++i)
        if (THotspot* cell = Hotspot(KFirstCell + i)) cell->iScriptType = 13;
    TDescriptionText text;
    DescribeForScript(text);
    std::fprintf(stderr, "CMainMenuGadget: page %d\n%s", int(iCurrentPage), text.iText.c_str());
}
