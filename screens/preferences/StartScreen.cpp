/*
 * Drives the start-up sequence from the start screen's layout and shows the service error box.
 * Every layout of COffGadget tries to enter RunSequence, and a child that closes comes back
 * through ChildResult into Layout, so the sequence resumes wherever iFirstTime and the set-up word
 * say it stands. HandOver ends it for good by setting iHandedOver. CRuzevuErrorGadget keeps its
 * own heap copies of the message and detail, which its query parameters only point into, so both
 * are released and reset together in Close.
 */
#include "screens/preferences/StartScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/Services.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KWordSetUp = 4;
constexpr int32_t KSetUpCompleted = 2;
constexpr int32_t KWordStartNotice = 8;
constexpr int32_t KWordStartAction = 358;
constexpr int32_t KDrivingView = 0;
constexpr int32_t KTextWelcome = 1701;  // StrFmtWelcome
constexpr int32_t KTextFormat = 512;    // StrFmt
constexpr int32_t KTextConfirm = 982;   // StrCONFIRM
constexpr int32_t KFlashWelcome = 1500;
constexpr int32_t KBody = 10;
constexpr const char* KScriptQuestion = "Execute master.script?";

TTestScriptFactory gScriptFactory = nullptr;

// A number whose path is empty counts as a missing file, so the cache is never asked about an
// empty name.
int32_t FileExists(int32_t aNumber) {
    const Tdes& path = CFileManager::GetFilePath(aNumber);
    return path.Length() > 0 && CFileExistsCache::Instance().FileExists(path) ? 1 : 0;
}

}  // namespace

void SetTestScriptFactory(TTestScriptFactory aFactory) { gScriptFactory = aFactory; }

int32_t StartTestScript(CGameEnvironment& aEnvironment, const Tdes& aPath) {
    // The running engine stops before the file is checked, so a failed start leaves no script
    // running.
    aEnvironment.StopTestScript();
    if (!CFileExistsCache::Instance().FileExists(aPath)) return KErrNotFound;
    MTestScriptEngine* engine = gScriptFactory ? gScriptFactory(aEnvironment, aPath) : nullptr;
    if (!engine) {
        std::fprintf(stderr, "COffGadget: no test-script engine for %s\n", TOsPath(aPath).Get());
        return KErrNotSupported;
    }
    aEnvironment.AttachTestScript(engine);
    return KErrNone;
}

// ---- the start screen ------------------------------------------------------------------------------------

COffGadget::COffGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 11) {
    iClassName = "COffGadget";
    iButtonText[0] = -1;
}

int32_t COffGadget::FillColour() { return NearestColourIndex(0, 0, 102); }

void COffGadget::Layout() {
    CTitledGadget::Layout();
    if (iCanvas) AddHotspot(KBody, TRect(0, 0, iCanvas->Width(), iCanvas->Height()), 0);
    // Stands before the guard below, so the word is cleared on nested layouts and after the
    // hand-over too.
    if (CGameSettings* settings = GetSettings()) (*settings)[KWordStartNotice] = 0;
    // A screen the sequence opens may lay this one out from inside its
    // start: the sequence runs once at a time.
    if (iRunning || iHandedOver) return;
    iRunning = 1;
    RunSequence();
    iRunning = 0;
}

// Each step either returns, leaving a child open whose closing brings the sequence back here, or
// falls through to the next one.
void COffGadget::RunSequence() {
    if (iFirstTime && FileExists(KFileMasterScript)) {
        if (FileExists(KFileAutostart)) {
            // No return here: with the script started, the same pass goes on to the wizard or the
            // driving view.
            StartMasterScript();
        } else {
            iQuestion.Set(TParamsQueryGadget::KError, KTextFormat, KTextConfirm, KScriptQuestion, nullptr);
            iQuestion.iAffirmativeText = 4;  // StrYES
            iQuestion.iNegativeText = 5;     // StrNO
            // Cleared before the question opens, or the layout after the answer would ask again.
            iFirstTime = 0;
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KScriptQuestionCode);
            return;
        }
    }
    iFirstTime = 0;
    if (SettingsWord(KWordSetUp) != KSetUpCompleted) {
        // Whether the wizard opened is judged by the gadget count: 5 before and 6 after means it
        // did, 5 and 5 that it did not. A wizard that already existed need not raise the count,
        // hence the separate check.
        const int32_t count = iController ? iController->GadgetCount() : 0;
        const bool existed = iController && iController->GetGadget(KWizardGadget);
        OpenGadget(KWizardGadget, nullptr, KWizardCode);
        // Without a wizard to set the device up the run goes on to the
        // driving view rather than stopping on an empty screen.
        if (iController && (existed || iController->GadgetCount() > count)) return;
    }
    HandOver();
}

void COffGadget::HandOver() {
    if (!iController) return;
    // Set before the driving view is shown, because that may lay this screen out again. Without a
    // controller the flag stays 0 and a later layout tries again.
    iHandedOver = 1;
    if (iCanvas) iCanvas->FillRect(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), FillColour(), KFlatFill);
    iController->ShowAsRoot(KDrivingView);
    Tbuf<64> device;
    GetDeviceName(device);
    const char* format = GetText(KTextWelcome);
    Tbuf<256> welcome;
    FillText(Tptr(format ? format : ""), device, welcome);
    ShowFlashMessage(welcome.PtrZ(), KFlashWelcome);
    iController->ShowStartScreens(SettingsWord(KWordStartAction));
}

// A script that cannot start is only logged; the start-up carries on either way.
void COffGadget::StartMasterScript() {
    iFirstTime = 0;
    if (!iEnvironment) return;
    const Tdes& path = CFileManager::GetFilePath(KFileMasterScript);
    const int32_t result = StartTestScript(*iEnvironment, path);
    if (result != KErrNone) std::fprintf(stderr, "COffGadget: master.script not started (%d)\n", int(result));
}

void COffGadget::ChildResult(int32_t aCode) {
    if (aCode == KScriptQuestionCode) {
        if (iQuestion.iAnswerAffirmative) StartMasterScript();
        iFirstTime = 0;
    }
    // Also the way back from the wizard: if the set-up word is still not 2, it opens again.
    Layout();
}

void COffGadget::Draw() {
    if (iCanvas) iCanvas->FillRect(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), FillColour(), KFlatFill);
    CTitledGadget::Draw();
}

// ---- the service error box ------------------------------------------------------------------------------------

CRuzevuErrorGadget::CRuzevuErrorGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CRuzevuErrorGadget";
}

CRuzevuErrorGadget::~CRuzevuErrorGadget() { FreeTexts(); }

void CRuzevuErrorGadget::FreeTexts() {
    SysFree(iMessage);
    SysFree(iDetail);
    // Nulling the pointers keeps the destructor from freeing the texts a second time after Close.
    iMessage = iDetail = nullptr;
}

// Passing the pointer already held in the same place keeps that text instead of freeing it.
void CRuzevuErrorGadget::SetError(int32_t aTitleText, char* aMessage, char* aDetail) {
    if (aMessage != iMessage) SysFree(iMessage);
    if (aDetail != iDetail) SysFree(iDetail);
    iMessage = aMessage;
    iDetail = aDetail;
    // The parameters borrow the heap texts, so they must be set anew whenever the texts change.
    iOwnParams.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, KTextFormat, aTitleText,
                   iMessage ? iMessage : "", iDetail ? iDetail : "");
    // The detail stands under the message.
    iOwnParams.iFootnoteLiteral = iDetail && iDetail[0] ? iDetail : nullptr;
}

void CRuzevuErrorGadget::SetErrorTexts(int32_t aTitleText, const char* aMessage, const char* aDetail) {
    auto copy = [](const char* aText) -> char* {
        if (!aText) return nullptr;
        const size_t length = std::strlen(aText);
        char* text = static_cast<char*>(SysAlloc(length + 1));
        if (text) std::memcpy(text, aText, length + 1);
        return text;
    };
    // The copies are made before SetError frees the old texts, so the box's own Message() and
    // Detail() may be passed in.
    SetError(aTitleText, copy(aMessage), copy(aDetail));
}

void CRuzevuErrorGadget::Prepare() {
    // Without texts of its own the box shows the failure the online
    // services last reported.
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    if (!iMessage && online && online->ErrorStringNumber() >= 0) {
        Tbuf<256> primary(online->ErrorPrimary()), secondary(online->ErrorSecondary());
        SetErrorTexts(online->ErrorStringNumber(), primary.PtrZ(), secondary.PtrZ());
    }
    CGenericQueryGadget::Start(&iOwnParams);
    // Prepare alone means the box is shown as an overlay; Start runs the same steps and then
    // clears the flag. Close depends on it to choose how to leave.
    iOverlay = 1;
}

void CRuzevuErrorGadget::Start(void*) {
    Prepare();
    iOverlay = 0;
}

void CRuzevuErrorGadget::Close() {
    FreeTexts();
    // The parameters still point at the texts just freed, so they are emptied before the box goes
    // away.
    iOwnParams.iText[0] = iOwnParams.iText[1] = "";
    iOwnParams.iFootnoteLiteral = nullptr;
    if (iOverlay && iController) {
        iController->EndOverlay(KOverlayBit);
        return;
    }
    CGenericQueryGadget::Close();
}
