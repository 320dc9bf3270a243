// The storage-card screens and the map update reminder. The card screens
// run as overlays of the gadget controller; each runs its steps one after
// another, opening the map list, the removal warning, the voice selection or
// the colour-scheme screen where a step needs the user, and going on when
// that screen closes.
#include "screens/mainmenu/CardNotices.h"

#include <sys/stat.h>

#include <cstdio>
#include <initializer_list>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapLister.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/TextUtil.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MapLists.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

enum : int32_t { KVoiceTask = 177, KColourScheme = 17, KRoutePreview = 133 };
enum : int32_t { KWordDayScheme = 395, KWordNightScheme = 396, KCustomScheme = 14 };
enum : int32_t { KWordGuarantee = 38849, KWordOffer6 = 38850, KWordOffer12 = 38851, KWordOffer18 = 38852 };
constexpr int32_t KWordReferenceDate = 38841;
constexpr int32_t KFileMapLines = 108;  // "cline.dat" of the open map
constexpr int32_t KBodyHotspot = 10;
constexpr int32_t KHotspots = 12;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

bool FileExists(const Tdes& aPath) {
    const TOsPath os(aPath);
    struct stat info;
    return !os.IsEmpty() && ::stat(os.Get(), &info) == 0;
}

// The same folder, case and accents folded.
bool SameFolderFolded(const Tdes& aA, const Tdes& aB) {
    if (aA.Length() != aB.Length()) return false;
    for (int32_t i = 0; i < aA.Length(); ++i)
        if (FoldAt(aA, i) != FoldAt(aB, i)) return false;
    return true;
}

// Countries whose maps the euro price is offered for.
bool IsEuropeanCode(const char* aCode) {
    static const char* const KCodes[] = {"AND", "AUT", "BEL", "BGR", "CHE", "CYP", "CZE", "DEU", "DNK", "ESP",
                                         "EST", "FIN", "FRA", "GBR", "GRC", "HRV", "HUN", "IRL", "ISL", "ITA",
                                         "LIE", "LTU", "LUX", "LVA", "MCO", "MLT", "NLD", "NOR", "POL", "PRT",
                                         "ROU", "SMR", "SVK", "SVN", "SWE", "VAT"};
    for (const char* code : KCodes)
        if (aCode[0] == code[0] && aCode[1] == code[1] && aCode[2] == code[2]) return true;
    return false;
}

CGadget* NewDriveAdded(CGameEnvironment& aEnvironment) { return new CDriveAddedGadget(&aEnvironment); }
CGadget* NewDriveRemoved(CGameEnvironment& aEnvironment) { return new CDriveRemovedGadget(&aEnvironment); }
CGadget* NewRemovalWarning(CGameEnvironment& aEnvironment) { return new CMapRemovalWarningGadget(&aEnvironment); }
CGadget* NewUpdateReminder(CGameEnvironment& aEnvironment) { return new CMapUpdateReminderGadget(&aEnvironment); }

}  // namespace

void AddCardNoticeScreenClasses() {
    AddScreenClass(CDriveAddedGadget::KGadgetNumber, &NewDriveAdded);
    AddScreenClass(CDriveRemovedGadget::KGadgetNumber, &NewDriveRemoved);
    AddScreenClass(CMapRemovalWarningGadget::KGadgetNumber, &NewRemovalWarning);
    AddScreenClass(CMapUpdateReminderGadget::KGadgetNumber, &NewUpdateReminder);
}

// ---- the card screens' frame ---------------------------------------------------------------------------------------

CCardEventGadget::CCardEventGadget(CGameEnvironment* aEnvironment, int32_t aOverlayBit)
    : CTitledGadget(aEnvironment, KHotspots), iOverlayBit(aOverlayBit) {}

void CCardEventGadget::Prepare() {
    SetTitleColourScheme(4);
    Layout();
}

void CCardEventGadget::Layout() {
    CTitledGadget::Layout();
    Tbuf<128> name;
    GetDeviceName(name);
    SetMessageText(name.PtrZ());
    iButtonText[0] = Text("StrFinished");
    const TRect body(0, 0, iCanvas ? iCanvas->Width() : 0, iCanvas ? iCanvas->Height() : 0);
    SetOrAddHotspot(KBodyHotspot, body, KHotspotPresent | KHotspotTouchable);
}

void CCardEventGadget::Draw() {
    if (const THotspot* body = Hotspot(KBodyHotspot))
        DrawThemedBox(TRect(body->iLeft, body->iTop, body->iRight, body->iBottom), 5);
    CTitledGadget::Draw();
}

int32_t CCardEventGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    EndOwnOverlay();
    return 1;
}

void CCardEventGadget::EndOwnOverlay() {
    if (iController && (iController->OverlayMask() & iOverlayBit)) iController->EndOverlay(iOverlayBit);
}

int32_t CCardEventGadget::IsMapUsable() {
    const Tdes& folder = CFileManager::MapFolder();
    if (folder.Length() == 0 || !iEnvironment) return 0;
    Tbuf<600> info(folder);
    info.Append(Tptr("mapinfo.dat"));
    if (!FileExists(info)) return 0;
    // The map list must know the folder too (a fresh scan).
    iEnvironment->ReleaseMapLister();
    CMapLister* lister = iEnvironment->GetMapLister();
    Tbuf<512> name(folder);
    return lister && iEnvironment->LoadMapByName(name.PtrZ(), 0) == 0 ? 1 : 0;
}

void CCardEventGadget::StartSwitchMap() {
    PrepareSwitchMap(iMaps, *this);
    OpenGadget(CBrowseMaps::KGadgetNumber, &iMaps, KSwitchMapDone);
}

void CCardEventGadget::LoadChosenMap() {
    if (iEnvironment) SwitchToChosenMap(iMaps, *this, *iEnvironment);
}

// ---- a card inserted ------------------------------------------------------------------------------------------------

CDriveAddedGadget::CDriveAddedGadget(CGameEnvironment* aEnvironment)
    : CCardEventGadget(aEnvironment, KOverlayBit) {
    iClassName = "CDriveAddedGadget";
}

void CDriveAddedGadget::Start(void*) {
    iStepCount = 0;
    Prepare();
    Step(88000);
}

void CDriveAddedGadget::Step(int32_t aCode) {
    Note(aCode);
    switch (aCode) {
        case 88000: Step(88100); return;
        case 88100:
            if (IsMapUsable()) {
                Step(88210);
                return;
            }
            if (iEnvironment) iEnvironment->CloseMap();
            Step(88101);
            return;
        case 88101: StartSwitchMap(); return;
        case 88210:
            // The voices on the card are looked at again on their next use.
            Step(88220);
            return;
        case 88220: Step(88998); return;
        case 88998:
        case 88999: EndOwnOverlay(); return;
        default: return;
    }
}

void CDriveAddedGadget::ChildResult(int32_t aCode) {
    if (aCode != KSwitchMapDone) return;
    LoadChosenMap();
    Step(88100);
}

// ---- a card removed -------------------------------------------------------------------------------------------------

CDriveRemovedGadget::CDriveRemovedGadget(CGameEnvironment* aEnvironment)
    : CCardEventGadget(aEnvironment, KOverlayBit) {
    iClassName = "CDriveRemovedGadget";
}

void CDriveRemovedGadget::Start(void*) {
    iStepCount = 0;
    iWarned = 0;
    iMapsFolder.Copy(CFileManager::MapFolder());
    iMapInfoPath.Copy(iMapsFolder);
    // The map information file as the map folders spell it (names are
    // case-sensitive here).
    iMapInfoPath.Append(Tptr("mapinfo.dat"));
    Prepare();
    Step(88100);
}

int32_t CDriveRemovedGadget::SchemeMissing(int32_t aWord, const Tdes& aFile) {
    if (SettingsWord(aWord) != KCustomScheme) return 0;
    if (aFile.Length() == 0) return 1;
    return FileExists(aFile) ? 0 : 1;
}

void CDriveRemovedGadget::Step(int32_t aCode) {
    Note(aCode);
    CGameSettings* settings = GetSettings();
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    switch (aCode) {
        case 88100:
            if (IsMapUsable()) {
                Step(88210);
                return;
            }
            if (iEnvironment) iEnvironment->CloseMap();
            CFileManager::ClearMapFolder();
            if (!iWarned) {
                iWarned = 1;
                OpenGadget(CMapRemovalWarningGadget::KGadgetNumber, nullptr, 88102);
                return;
            }
            Step(88101);
            return;
        case 88101: {
            // The card back with the same folder: its map loads again.
            Tbuf<600> info;
            info.Copy(iMapInfoPath);
            if (iEnvironment && iMapsFolder.Length() && FileExists(info) &&
                iEnvironment->LoadMap(iMapsFolder, -1) == 0) {
                Step(88210);
                return;
            }
            StartSwitchMap();
            return;
        }
        case 88210:
            if (voices && voices->IsVoiceOutputAvailable() && voices->HasSelectedVoice() &&
                !voices->IsVoiceAvailable(voices->GetSelectedVoice())) {
                Step(19495);
                return;
            }
            Step(88220);
            return;
        case 19495: OpenGadget(KVoiceTask, nullptr, 19495); return;
        case 88220:
            if (settings && SchemeMissing(KWordDayScheme, settings->iDayCustomScheme)) {
                iSchemeValue = 2;
                OpenGadget(KColourScheme, &iSchemeValue, 19499);
                return;
            }
            Step(88230);
            return;
        case 88230:
            if (settings && SchemeMissing(KWordNightScheme, settings->iNightCustomScheme)) {
                iSchemeValue = 3;
                OpenGadget(KColourScheme, &iSchemeValue, 19500);
                return;
            }
            Step(88900);
            return;
        case 88900: Step(88998); return;
        case 88901: Step(88999); return;
        case 88998: {
            EndOwnOverlay();
            if (SameFolderFolded(CFileManager::MapFolder(), iMapsFolder) || !iController) return;
            // Another card: what was open belonged to the other maps.
            std::printf("Gadgets on stack:\n");
            for (int32_t i = iController->StackDepth() - 1, n = 0; i >= 0; --i, ++n) {
                const int32_t id = iController->StackEntry(i).iOpenedGadget;
                CGadget* gadget = iController->GetGadget(id);
                std::printf("%2.2d: %3.3d - %s\n", n, id, gadget && gadget->ClassName() ? gadget->ClassName() : "");
            }
            if (iController->IsInHistory(KRoutePreview)) iController->CloseAll();
            return;
        }
        case 88999: EndOwnOverlay(); return;
        default: return;
    }
}

void CDriveRemovedGadget::ChildResult(int32_t aCode) {
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    switch (aCode) {
        case 88102: Step(88101); return;
        case KSwitchMapDone:
            LoadChosenMap();
            Step(IsMapUsable() ? 88100 : 88101);
            return;
        case 19495:
            if (GetLastResult() != -1) {
                Step(88210);
                return;
            }
            if (voices && !voices->IsVoiceAvailable(voices->GetSelectedVoice())) voices->SetSelectedVoice(-1);
            Step(88220);
            return;
        case 19499: Step(88230); return;
        case 19500: Step(88998); return;
        default: return;
    }
}

// ---- the removal warning ------------------------------------------------------------------------------------------------

CMapRemovalWarningGadget::CMapRemovalWarningGadget(CGameEnvironment* aEnvironment)
    : CGenericQueryGadget(aEnvironment) {
    iClassName = "CMapRemovalWarningGadget";
}

int32_t CMapRemovalWarningGadget::CountMaps() {
    if (!iEnvironment) return 0;
    iEnvironment->ReleaseMapLister();
    CMapLister* lister = iEnvironment->GetMapLister();
    return lister ? lister->Count() : 0;
}

void CMapRemovalWarningGadget::Start(void*) {
    iStage = 0;
    if (iEnvironment) {
        iEnvironment->CloseMap();
        iEnvironment->ReleaseMapLister();
    }
    ClearFlashMessage();
    iOwn = TParamsQueryGadget();
    iOwn.Set(5, Text("StrWarningSDCardRemoval"), -1, nullptr, nullptr);
    iOwn.iAffirmativeText = Text("StrContinue");
    iOwn.iNegativeText = iOwn.iThirdText = -1;
    CGenericQueryGadget::Start(&iOwn);
}

void CMapRemovalWarningGadget::Close() {
    if (iStage != 0 || !iOwn.iAnswerAffirmative) {
        CGenericQueryGadget::Close();
        return;
    }
    iOwn.iAnswerAffirmative = 0;
    if (CountMaps() > 0) {
        // Maps elsewhere: the user may go on with one of them.
        iStage = 1;
        iOwn.Set(2, Text("StrPromptReinsertSDCard2"), -1, nullptr, nullptr);
        iOwn.iAffirmativeText = Text("StrContinue");
        iOwn.iNegativeText = iOwn.iThirdText = -1;
    } else {
        // Nothing to go on with: wait for the card, without buttons.
        iStage = 2;
        iPollTime = Now();
        iOwn.Set(1, Text("StrPromptReinsertSDCard1"), -1, nullptr, nullptr);
        iOwn.iAffirmativeText = iOwn.iNegativeText = iOwn.iThirdText = -1;
    }
    Layout();
    Invalidate();
}

void CMapRemovalWarningGadget::Update() {
    CGenericQueryGadget::Update();
    if (iStage != 2 || Now() - iPollTime <= KPollMs) return;
    iPollTime = Now();
    if (CountMaps() > 0) CGenericQueryGadget::Close();
}

// ---- the map update reminder ------------------------------------------------------------------------------------------------

int32_t WholeMonthsBetween(const TCalDateTime& aFrom, const TCalDateTime& aTo) {
    int32_t months = (aTo.iYear - aFrom.iYear) * 12 + (aTo.iMonth - aFrom.iMonth);
    // A month not yet full does not count.
    if (months > 0 && aTo.iDay < aFrom.iDay) --months;
    if (months < 0 && aTo.iDay > aFrom.iDay) ++months;
    return months;
}

int32_t MapUpdateReminderDue(CGameSettings& aSettings, const TCalDateTime& aNow, int64_t aMapTime, int32_t& aAge) {
    if (aNow.iYear < 2008 || aMapTime < 0) return 0;
    TCalDateTime mapDate;
    mapDate.SetSeconds(uint32_t(aMapTime));
    const int32_t a = WholeMonthsBetween(mapDate, aNow);
    const TCalDateTime* reference = aSettings.Date(KWordReferenceDate);
    if (!reference || reference->IsNull()) return 0;
    const int32_t b = WholeMonthsBetween(*reference, aNow);
    if (b == 0) {
        const int64_t days = (int64_t(aNow.DateSeconds()) - int64_t(reference->DateSeconds())) / 86400;
        if (a >= 3 && !aSettings[KWordGuarantee] && days >= 5) {
            aSettings[KWordGuarantee] = 1;
            return 1;
        }
        return 0;
    }
    if (b < 6 || a < 7) return 0;
    const int32_t flag = b >= 18 ? KWordOffer18 : b >= 12 ? KWordOffer12 : KWordOffer6;
    if (aSettings[flag]) return 0;
    aSettings[flag] = 1;
    aAge = a < 0 || a > 120 ? 120 : a;
    return 2;
}

CMapUpdateReminderGadget::CMapUpdateReminderGadget(CGameEnvironment* aEnvironment)
    : CGenericQueryGadget(aEnvironment) {
    iClassName = "CMapUpdateReminderGadget";
}

void CMapUpdateReminderGadget::Start(void*) {
    iStage = 0;
    iAge = 0;
    iOwn = TParamsQueryGadget();
    CGameSettings* settings = GetSettings();
    int64_t mapTime = -1;
    if (iEnvironment && iEnvironment->HasMap()) {
        Tbuf<600> path;
        path.Copy(CFileManager::GetFilePath(KFileMapLines));
        const TOsPath os(path);
        struct stat info;
        if (!os.IsEmpty() && ::stat(os.Get(), &info) == 0) mapTime = int64_t(info.st_mtime);
    }
    const TCalDateTime now(ESetNowLocal);
    iStage = settings ? MapUpdateReminderDue(*settings, now, mapTime, iAge) : 0;
    if (iStage == 1) {
        iOwn.Set(0, Text("StrLatestMapGuarantee"), Text("StrPLEASENOTE"), nullptr, nullptr);
    } else if (iStage == 2) {
        // The price by where the map lies: North America, Europe, else none.
        const char* price = nullptr;
        if (iEnvironment && iEnvironment->HasMap()) {
            MMainMenuServices* services = NewEnvironmentMenuServices(*iEnvironment);
            if (services && services->IsNorthAmericanMap()) price = "StrLatestMapOffersUSDPrice";
            delete services;
            for (int32_t i = 0; !price && i < iEnvironment->CountryCount(); ++i)
                if (IsEuropeanCode(iEnvironment->Country(i).iCode)) price = "StrLatestMapOffersEURPrice";
        }
        iText.SetLength(0);
        FillText(Tptr(GetText(Text(price ? "StrLatestMapOffersReminderPrice" : "StrLatestMapOffersReminderNoPrice"))),
                 {iAge, iAge * 10 / 12, Tptr(price ? GetText(Text(price)) : "")}, iText);
        iOwn.SetWithText(0, -1, -1, iText);
    }
    if (iStage != 0) {
        iOwn.iAffirmativeText = Text("StrOk");
        iOwn.iNegativeText = iOwn.iThirdText = -1;
    }
    // Nothing due: gone at once, unseen (no closing transition either).
    if (iStage == 0) {
        CGadget::Close();
        return;
    }
    CGenericQueryGadget::Start(&iOwn);
}
