/*
 * Asks the driver whether the connected services may run, stores the answer and brings the
 * device's data in line with it. Start compares the stored answer with the present language,
 * program version and clock, and either closes or opens a page; Step builds that page as HTML and
 * ChildResult turns its close into an answer. StoreAnswer records that an answer was given, while
 * SetAllowed changes the setting and calls ApplyPrivacy, which moves camera data, switches
 * recording and deletes trip data. ApplyPrivacy reads the allowed word from the settings, so a new
 * value has to be written before the call.
 */
#include "tasks/PrivacyTask.h"

#include <cstring>

#include <cstdio>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentLook.h"
#include "app/environment/TripLogging.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "ui/framework/GadgetController.h"
#include "poi/corrections/MapCorrections.h"
#include "tracking/trips/LocationTracker.h"

namespace {

enum : int32_t {
    KTextBackButton = 10, KTextDecline = 39, KTextAccept = 723, KTextYes = 31, KTextNo = 32, KTextOk = 3, KTextMoreInfo = 1080,
    KTextSettingsTitle = 1081, KTextMoreInfoTitle = 1082, KTextQuoret = 1083, KTextRuzevu = 1084,
    KTextServicesEnabled = 1085, KTextServicesDisabled = 1086, KTextFirstTime = 1095, KTextFirstTimeAsk = 1096,
    KTextFirstTimeQuoret2 = 1097, KTextFirstTimeQuoretAsk = 1098, KTextSecondThought = 1099,
    KTextSecondThought2 = 1100, KTextSecondThought3 = 1101, KTextEnabled = 1103, KTextEnabledAsk = 1104,
    KTextMoreInfoFirst = 1105, KTextMoreInfoLast = 1112, KTextMoreInfoQuoretFirst = 1113,
    KTextMoreInfoQuoret2 = 1114, KTextRaveShort = 788, KTextTraffic = 785
};
constexpr int32_t KFeatureQuoretServices = 229;
constexpr int32_t KFeatureRuzevuTraffic = 11;
constexpr int32_t KPlainModel = 22;
constexpr int32_t KSwitchedDisplayCode = 2500;
constexpr int32_t KLastYearBeforeClock = 2006;
constexpr int32_t KVersionMajor = 9, KVersionMinor = 510, KVersionBuild = 1234792;

std::string Format(const char* aFormat, const char* aFirst, const char* aSecond) {
    Tbuf<1024> out;
    FillText(Tptr(aFormat ? aFormat : ""), {Tptr(aFirst ? aFirst : ""), Tptr(aSecond ? aSecond : "")}, out);
    return std::string(reinterpret_cast<const char*>(out.Ptr()), size_t(out.ByteLength()));
}

std::string HtmlColour(int32_t aRgb) {
    Tbuf<16> text;
    CAnyGadget::AppendHtmlColour(aRgb, text);
    return text.PtrZ();
}

}  // namespace

CTask_PrivacyMenus::CTask_PrivacyMenus(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_PrivacyMenus";
    // Creating the task already acts: mode 0 takes the setting from the allow file and may move
    // the camera data or delete the trip logs before a page is shown.
    ApplyPrivacy(0);
}

// Reads the limit in minutes from the start of the expiry file. If the file cannot be opened the
// default applies; if it is empty or has no digit after leading spaces and tabs, the result is
// KUnreadableExpiryMinutes. A text of " 90 min" gives 90, as strtol stops at the first character
// that is no digit, while "-5" counts as unreadable.
int32_t CTask_PrivacyMenus::ExpiryMinutes() {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(KFileExpiry));
    RGameFile file;
    if (file.Open(path) != 0) return KDefaultExpiryMinutes;
    char text[33] = {};
    const int32_t read = file.Read(text, 32);
    file.Close();
    if (read <= 0) return KUnreadableExpiryMinutes;
    text[read] = 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return KUnreadableExpiryMinutes;
    return int32_t(std::strtol(p, nullptr, 10));
}

// Gives "9.510.1234792"; the middle part is padded to three digits, so 7 would become 007. Start
// compares this string with the stored one, so a change of format alone counts as a new version.
void CTask_PrivacyMenus::ProgramVersion(std::string& aOut) {
    char text[33];
    std::snprintf(text, sizeof text, "%d.%03d.%d", KVersionMajor, KVersionMinor, KVersionBuild);
    aOut = text;
}

int32_t CTask_PrivacyMenus::ServiceFlag() const {
    return IsFeatureEnabled(KFeatureQuoretServices) || IsFeatureEnabled(KFeatureRuzevuTraffic) ? 1 : 0;
}

int32_t CTask_PrivacyMenus::IsChinaMapOpen() const {
    return iEnvironment && iEnvironment->GetMapData() && iEnvironment->IsChinaMap() ? 1 : 0;
}

// Returns 24 bits, or -1 when there is no such colour: the mask turns 0xFF102030 into 0x102030.
// Without a look only 71, the page background in BuildPage, has a fallback.
int32_t CTask_PrivacyMenus::ThemeRgb(int32_t aNumber) const {
    CEnvironmentLook* look = iEnvironment ? iEnvironment->Look() : nullptr;
    if (!look) return aNumber == 71 ? GetThemeColourRgb() : -1;
    return look->Theme().HasColour(aNumber) ? int32_t(look->Theme().GetColourRgb(aNumber) & 0xFFFFFF) : -1;
}

void CTask_PrivacyMenus::SaveNow() {
    if (iEnvironment) iEnvironment->SaveSettingsNow(0);
}

// ---- switching the services' data ---------------------------------------------------------

void CTask_PrivacyMenus::ApplyPrivacy(int32_t aMode) {
    // aMode tells why the call is made: 0 from the constructor, where the allow file overrules the
    // stored word; 2 after a new program version, to bring files and recording in line again
    // without touching the parked words; 3 after the word itself was changed.
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    CGameSettings& words = *settings;
    int32_t changed = 0;
    if (aMode == 0) {
        const int32_t present = WellKnownFileExists(KFileAllowTrip) ? 1 : 0;
        if (present != words[KWordAllowed]) {
            words[KWordAllowed] = present;
            changed = 1;
        }
    }
    CConnectionControlManager* connections = iEnvironment ? iEnvironment->GetConnectionControlManager() : nullptr;
    (void)connections;  // the device has no connection manager of its own to park or wake
    if (words[KWordAllowed] == 1) {
        // The offline camera data kept aside while the services were off comes back.
        if (WellKnownFileExists(KFilePrivacyCams)) {
            Tbuf<512> from, to;
            from.Copy(CFileManager::GetFilePath(KFilePrivacyCams));
            to.Copy(CFileManager::GetFilePath(KFileOfflineCams));
            Tbuf<512> folder;
            CFileManager::CreateDirectoryOfKind(CFileManager::DirectoryKindOfFile(KFileOfflineCams), folder);
            MoveFileUncached(from, to);
        }
        CLocationTracker::AllowRecording(nullptr, 0);
        if (iEnvironment) iEnvironment->StartTripServices();
        if (aMode == 3 || changed) {
            words[KWordParkedA] = words[KWordParkedB];
            SaveNow();
        }
    } else {
        // The camera data is moved aside before the deletion below, which is told to keep that
        // copy.
        if (WellKnownFileExists(KFileOfflineCams)) {
            Tbuf<512> folder;
            CFileManager::CreateDirectoryOfKind(CFileManager::DirectoryKindOfFile(KFilePrivacyCams), folder);
            Tbuf<512> from, to;
            from.Copy(CFileManager::GetFilePath(KFileOfflineCams));
            to.Copy(CFileManager::GetFilePath(KFilePrivacyCams));
            MoveFileUncached(from, to);
        }
        // The connected services go and their data with them: the tracker
        // stops and the service files and trip logs are deleted. The camera
        // data just put aside stays, so that allowing the services again
        // brings it back.
        if (iEnvironment) iEnvironment->DeleteTripLogs(KKeepPrivacyCopy);
        else DeleteTripLogFiles(KKeepPrivacyCopy);
        CLocationTracker::DisallowRecording();
        // Switching off parks a value: with KWordParkedA at 5, KWordParkedB becomes 5 and A
        // becomes 1, and switching on again copies the 5 back. The test matters because this
        // branch also runs when nothing changed: a second pass would copy the 1 over the parked 5
        // and lose it.
        if (aMode == 3 || changed) {
            words[KWordParkedB] = words[KWordParkedA];
            words[KWordParkedA] = 1;
            SaveNow();
        }
    }
    if (iEnvironment) {
        if (CMapCorrections* corrections = iEnvironment->MapCorrections())
            corrections->SetSharingAllowed(words[KWordAllowed]);
    }
}

void CTask_PrivacyMenus::SetAllowed(int32_t aAllowed) {
    CGameSettings* settings = GetSettings();
    if (!settings || (*settings)[KWordAllowed] == aAllowed) return;
    (*settings)[KWordAllowed] = aAllowed;
    SaveNow();
    ApplyPrivacy(3);
}

// Stores the language and program version that Start compares on later runs, so the question rests
// until one of them differs. The allowed word is not touched here; that is left to SetAllowed.
void CTask_PrivacyMenus::StoreAnswer() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    iShowAgain = 0;
    (*settings)[KWordAnsweredLanguage] = (*settings)[KWordLanguage];
    std::string version;
    ProgramVersion(version);
    if (Tdes* text = settings->Text(KWordVersionText)) text->Copy(Tptr(version.c_str()));
    const TCalDateTime now = Now();
    TCalDateTime* answered = settings->Date(KDateAnswered);
    TCalDateTime* shown = settings->Date(KDateShown);
    // If the clock is not set and the last showing has no date either, the answer's date becomes
    // null and the next Start takes the question as unanswered.
    if (now.iYear > KLastYearBeforeClock) {
        if (answered) *answered = now;
        if (shown) *shown = now;
    } else {
        // Without a set clock the answer counts from the last showing.
        if (answered && shown) *answered = *shown;
        // Callback then repeats StoreAnswer instead of opening the page, and that call takes the
        // real date once the clock is set.
        iAnswerOnly = 1;
    }
    SaveNow();
}

void CTask_PrivacyMenus::Callback() {
    if (iAnswerOnly) {
        StoreAnswer();
        return;
    }
    CGadgetController* controller = Controller();
    if (controller && controller->CurrentGadget()) controller->PushGadget(KGadgetNumber, nullptr, KOpenerResult, 0);
}

// ---- the run --------------------------------------------------------------------------------

void CTask_PrivacyMenus::Start(void* aParameters) {
    BeginRun(aParameters);
    CGameSettings* settings = GetSettings();
    if (!settings) {
        Close();
        return;
    }
    CGameSettings& words = *settings;
    const TCalDateTime now = Now();
    const TCalDateTime* answered = settings->Date(KDateAnswered);
    const TCalDateTime* shown = settings->Date(KDateShown);
    const int32_t noAnswer = !answered || answered->IsNull();
    const int32_t languageChanged = words[KWordAnsweredLanguage] != words[KWordLanguage];
    std::string version;
    ProgramVersion(version);
    const Tdes* stored = settings->Text(KWordVersionText);
    const int32_t versionChanged = !stored || std::string(reinterpret_cast<const char*>(stored->Ptr()),
                                                          size_t(stored->ByteLength())) != version;
    // With an answer on record and the same language and version, the clock is needed only for the
    // expiry below, and an unset clock gives nothing to measure. Past this test, an answered and
    // unchanged run has a year above 2006.
    if (!noAnswer && !languageChanged && !versionChanged && now.iYear <= KLastYearBeforeClock) {
        Close();
        return;
    }
    // With a map of China open the driver is not asked: the answer is stored as given and the
    // services go off. The word is written before ApplyPrivacy, which reads it.
    if (IsChinaMapOpen()) {
        StoreAnswer();
        if (words[KWordAllowed]) {
            words[KWordAllowed] = 0;
            SaveNow();
            ApplyPrivacy(3);
        }
        Close();
        return;
    }
    if (noAnswer) {
        Step(words[KWordAllowed] ? KStepEnabled : KStepDisabled);
        return;
    }
    if (languageChanged || versionChanged) {
        if (versionChanged) ApplyPrivacy(2);
        // A change of language alone is no reason to ask when the services are allowed and neither
        // service feature is on.
        if (!versionChanged && !ServiceFlag() && words[KWordAllowed]) {
            Close();
            return;
        }
        Step(KStepFirstTime);
        return;
    }
    // The expiry only sets iShowAgain; no page opens here. Whole minutes are compared and the
    // limit itself is still within the time: with a limit of 120, 7259 seconds give 120 and change
    // nothing, 7260 give 121 and set the flag.
    if (ServiceFlag() && shown && shown->iYear > KLastYearBeforeClock && words[KWordAllowed]) {
        const int64_t minutes = (int64_t(now.Seconds()) - int64_t(shown->Seconds())) / 60;
        if (minutes > ExpiryMinutes()) iShowAgain = 1;
    }
    Close();
}

// Collects the paragraphs of a page and its status text id, -1 for none. When both service
// features are on, the wording of KFeatureQuoretServices wins.
void CTask_PrivacyMenus::PageLines(int32_t aStep, std::vector<std::string>& aLines, int32_t& aStatus) const {
    aLines.clear();
    aStatus = -1;
    const int32_t service = ServiceFlag();
    const int32_t quoret = IsFeatureEnabled(KFeatureQuoretServices);
    const char* name = GetText(quoret ? KTextQuoret : KTextRuzevu);
    const char* what = GetText(quoret ? KTextRaveShort : KTextTraffic);
    auto line = [&](int32_t aText) { aLines.push_back(GetText(aText) ? GetText(aText) : ""); };
    auto named = [&](int32_t aText) { aLines.push_back(Format(GetText(aText), name, what)); };
    switch (aStep) {
        case KStepFirstTime:
            line(KTextFirstTime);
            if (service) named(KTextFirstTimeQuoret2);
            line(KTextFirstTimeQuoretAsk);
            break;
        case KStepEnabled:
            if (service) aStatus = KTextServicesEnabled;
            line(KTextEnabled);
            if (service) named(KTextFirstTimeQuoret2);
            line(KTextEnabledAsk);
            break;
        case KStepDisabled:
            if (service) aStatus = KTextServicesDisabled;
            line(KTextFirstTime);
            if (service) {
                named(KTextFirstTimeQuoret2);
                line(KTextFirstTimeQuoretAsk);
            } else {
                line(KTextFirstTimeAsk);
            }
            break;
        case KStepSecondThought:
            aStatus = KTextServicesDisabled;
            line(KTextSecondThought);
            named(KTextSecondThought2);
            line(KTextSecondThought3);
            break;
        case KStepMoreInfo:
            if (service) {
                line(KTextMoreInfoQuoretFirst);
                named(KTextMoreInfoQuoret2);
                line(1115);
                line(1116);
                line(quoret ? 1117 : 1118);
                for (int32_t t = 1119; t <= 1124; ++t) line(t);
            } else {
                for (int32_t t = KTextMoreInfoFirst; t <= KTextMoreInfoLast; ++t) line(t);
            }
            break;
        default: break;
    }
}

// Builds the page and fills the browser's record from it. iPage.iPage keeps the text without the
// link, while iRecordText is the copy that the browser is given.
void CTask_PrivacyMenus::BuildPage(int32_t aStep) {
    std::vector<std::string> lines;
    int32_t status = -1;
    PageLines(aStep, lines, status);
    const bool plain = CPDDevice::Instance().ModelId() == KPlainModel;
    const bool moreInfo = aStep == KStepMoreInfo;
    const std::string text = plain ? std::string() : HtmlColour(ThemeRgb(68));
    std::string page;
    if (plain) page = "<BODY><FONT>";
    else page = "<BODY BGCOLOR=" + HtmlColour(ThemeRgb(71)) + "><FONT COLOR=" + text + "><LEFT>";
    // Small means narrower than 320 or at most 160 high: 320 by 240 is not small, 320 by 160 is.
    // Only the more-information page takes the smaller font for it.
    const bool small = iCanvas && (iCanvas->Width() < 320 || iCanvas->Height() <= 160);
    page += moreInfo && small ? "<font size=3>" : "<font size=4>";
    const int32_t title = moreInfo ? KTextMoreInfoTitle : KTextSettingsTitle;
    page += "<FONT ";
    if (!plain) page += "COLOR=" + text;
    page += " SIZE=6><B>";
    page += GetText(title) ? GetText(title) : "";
    page += "</B></FONT> <BR>";
    for (const std::string& line : lines) page += "<BR>" + line + "<BR>";
    // The page has to end in exactly these two tags: the link is put in below by counting their
    // length back from the end.
    page += "</FONT>";
    page += "</BODY>";

    iPage = TPrivacyPage();
    iPage.iPage = page;
    iPage.iTitle = title;
    if (moreInfo) {
        iPage.iLayout = 2;
        iPage.iButtons[0] = KTextOk;
    } else if (aStep == KStepSecondThought) {
        iPage.iLayout = 1;
        iPage.iButtons[0] = KTextNo;   // keep the services on
        iPage.iButtons[1] = KTextYes;  // turn them off
        iPage.iButtons[2] = KTextMoreInfo;
    } else {
        iPage.iButtons[0] = KTextDecline;
        iPage.iButtons[1] = KTextAccept;
        iPage.iButtons[2] = KTextMoreInfo;
    }
    iPage.iStatus = status;

    // The browser's record: the first button closes without an answer, the
    // back and cancel buttons carry the two answers, more information is a
    // link that comes back as the returned link.
    TParamsHtmlBrowserGadget& record = iPage.iRecord;
    iPage.iRecordText = page;
    if (iPage.iButtons[2] >= 0) {
        const std::string link = std::string("<BR><A HREF=\"") + TPrivacyPage::KMoreInfoLink + "\">" +
                                 (GetText(iPage.iButtons[2]) ? GetText(iPage.iButtons[2]) : "") + "</A><BR>";
        iPage.iRecordText.insert(iPage.iRecordText.size() - std::strlen("</FONT></BODY>"), link);
    }
    record.SetText(Tptr(iPage.iRecordText.c_str()), 0);
    record.iReturnMissingLinks = 1;
    record.iViewerButtons = 0;
    record.iTitleText = nullptr;
    if (status >= 0 && GetText(status)) {
        iPage.iStatusText = GetText(status);
        // iTitleText points into iPage.iStatusText, so the page must not be rebuilt while the
        // browser is open.
        record.iTitleText = iPage.iStatusText.c_str();
    }
    record.iCancelled = record.iWentBack = 0;
    if (moreInfo) {
        record.iDoneTextId = KTextOk;
        record.iBackButton = record.iCancelButton = 0;
    } else {
        record.iDoneTextId = KTextBackButton;
        record.iBackButton = record.iCancelButton = 1;
        record.iBackTextId = iPage.iButtons[0];
        record.iCancelTextId = iPage.iButtons[1];
    }
}

int32_t CTask_PrivacyMenus::PageAnswer() const {
    if (iPage.iAnswer) return iPage.iAnswer;  // set by the opener of a stand-in page
    const TParamsHtmlBrowserGadget& record = iPage.iRecord;
    if (record.iWentBack) return EAnswerFirst;
    // The cancel button is no abort here: it accepts on the question pages and says yes to turning
    // the services off in the second thought.
    if (record.iCancelled) return EAnswerSecond;
    if (!std::strcmp(Tbuf<160>(record.iLinkResult).CStr(), TPrivacyPage::KMoreInfoLink)) return EAnswerMoreInfo;
    return 0;
}

void CTask_PrivacyMenus::Step(int32_t aCode) {
    // This test and those in ChildResult rely on the order of the step numbers: the question pages
    // run from KStepFirstTime to KStepSecondThought, and KStepMoreInfo comes last.
    if (aCode < KStepFirstTime || aCode > KStepMoreInfo) return;
    // More information must not overwrite the remembered step, since ChildResult goes back to it
    // when that page closes.
    if (aCode != KStepMoreInfo) iReturnStep = aCode;
    BuildPage(aCode);
    OpenStep(KGadgetHtmlBrowser, &iPage.iRecord, aCode);
}

void CTask_PrivacyMenus::ChildResult(int32_t aCode) {
    if (aCode == KStepMoreInfo) {
        Step(iReturnStep);
        return;
    }
    if (aCode < KStepFirstTime || aCode > KStepSecondThought) return;
    const int32_t answer = PageAnswer();
    const int32_t service = ServiceFlag();
    if (answer == EAnswerMoreInfo) {
        Step(KStepMoreInfo);
        return;
    }
    if (answer == EAnswerSecond) {
        StoreAnswer();
        const int32_t allowed = aCode == KStepSecondThought ? 0 : 1;
        SetAllowed(allowed);
        FlashTextById(allowed ? KTextServicesEnabled : KTextServicesDisabled, KSwitchedDisplayCode);
        Close();
        return;
    }
    // A page closed without an answer leaves everything as it was.
    if (answer != EAnswerFirst) {
        Close();
        return;
    }
    // The first button declines on the question pages and keeps the services on in the second
    // thought. Without a service feature, declining switches off at once; with one, nothing is
    // switched until the second thought is answered. So decline on KStepEnabled followed by no
    // sets the word to 1 and shows KStepEnabled again.
    StoreAnswer();
    if (!service || aCode == KStepSecondThought) {
        SetAllowed(aCode == KStepSecondThought ? 1 : 0);
        if (aCode == KStepSecondThought) Step(KStepEnabled);
        else Close();
        return;
    }
    // Start opens this page when the services are already off, so declining needs no second
    // thought.
    if (aCode == KStepDisabled) Close();
    else Step(KStepSecondThought);
}
