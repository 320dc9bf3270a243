#include "tasks/MapShareTask.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "poi/corrections/MapCorrections.h"
#include "search/LocationLists.h"

namespace {

enum : int32_t {
    KTextContinue = 6, KTextDecline = 39, KTextThanks = 1573, KTextJoinTitle = 4209, KTextJoinQuery1 = 4210,
    KTextJoinQuery2 = 4211, KTextJoinButton = 4212, KTextCongrats = 4213, KTextDeclined = 4214,
    KTextOutOfDateTitle = 4215, KTextOutOfDateQuery = 4216, KTextDisabledTitle = 4217, KTextDisabledQuery = 4218
};
constexpr int32_t KGadgetQuery = 24;
constexpr int32_t KJoined = 2;
constexpr int32_t KSavedChoiceMask = 0x5F;
constexpr int32_t KServerPatchFreshMonths = 2;
constexpr int32_t KRemindEveryMonths = 3;
constexpr int32_t KInviteEveryMonths = 4;
constexpr int32_t KInviteFromDestinations = 6;

}  // namespace

CTask_JoinQuillnote::CTask_JoinQuillnote(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_JoinQuillnote";
}

int32_t CTask_JoinQuillnote::MonthsBetween(const TCalDateTime& aFrom, const TCalDateTime& aTo) {
    int32_t months = (aTo.iYear - aFrom.iYear) * 12 + (aTo.iMonth - aFrom.iMonth);
    // A month is whole only once its day and time are reached again.
    const auto rest = [](const TCalDateTime& d) { return int64_t(d.iDay) * 86400 + d.SecondsOfDay(); };
    if (months > 0 && rest(aTo) < rest(aFrom)) --months;
    if (months < 0 && rest(aTo) > rest(aFrom)) ++months;
    return months;
}

int32_t CTask_JoinQuillnote::ServerPatchAgeMonths() const {
    Tbuf<512> path;
    CFileManager::GetDirectoryPath(1, &path);
    path.AppendZ(Tptr("mapserverpatch.dat"));
    int32_t seconds = 0;
    if (FileModifiedTime(path, &seconds) != 0) return -1;
    const TCalDateTime written{uint32_t(seconds)};
    return MonthsBetween(written, Now());
}

int32_t CTask_JoinQuillnote::MapTakesCorrections() const {
    return iEnvironment && iEnvironment->GetMapData() && iEnvironment->MapCorrections() ? 1 : 0;
}

int32_t CTask_JoinQuillnote::IsChina() const { return iEnvironment && iEnvironment->IsChinaMap() ? 1 : 0; }

void CTask_JoinQuillnote::Start(void* aParameters) {
    BeginRun(aParameters);
    const int32_t mode = aParameters ? *static_cast<const int32_t*>(aParameters) : 0;
    if (mode == 0) Step(KStepAsk);
    else if (mode == 1) Step(KStepReminder);
    else Close();
}

void CTask_JoinQuillnote::Step(int32_t aCode) {
    Tbuf<64> device;
    switch (aCode) {
        case KStepAsk:
            iQuery.Set(0, KTextJoinQuery1, KTextJoinTitle, nullptr, nullptr);
            iQuery.iAffirmativeText = KTextJoinButton;
            iQuery.iNegativeText = KTextContinue;
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepAskAgain:
            GetDeviceName(device);
            iQuery.SetWithText(0, KTextJoinQuery2, -1, device);
            iQuery.iAffirmativeText = KTextDecline;
            iQuery.iNegativeText = KTextJoinButton;
            iQuery.iBandImage[0] = 499;
            iQuery.iBandImage[1] = 0;
            iQuery.iBandSize = 64;
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepJoin:
            if (IsChina()) return Close();
            Join();
            iQuery.Set(TParamsQueryGadget::KSingleContinue, KTextCongrats, KTextThanks, nullptr, nullptr);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepDeclined:
            iQuery.Set(TParamsQueryGadget::KSingleContinue, KTextDeclined, -1, nullptr, nullptr);
            iQuery.iBandImage[0] = 461;
            iQuery.iBandImage[1] = 2;
            iQuery.iBandSize = 80;
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepReminder: Reminder(); return;
        case KStepInvite:
            if (IsChina()) return Close();
            iQuery.Set(0, KTextDisabledQuery, KTextDisabledTitle, nullptr, nullptr);
            iQuery.iAffirmativeText = KTextDecline;
            iQuery.iNegativeText = KTextJoinButton;
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepOutOfDate:
            if (IsChina()) return Close();
            GetDeviceName(device);
            iQuery.SetWithText(TParamsQueryGadget::KSingleContinue, KTextOutOfDateQuery, KTextOutOfDateTitle, device);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        default: Close(); return;
    }
}

void CTask_JoinQuillnote::ChildResult(int32_t aCode) {
    // Only the first button declines (or, in the first question, joins);
    // leaving the later questions with Back joins as their join button does.
    const bool first = iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled;
    switch (aCode) {
        case KStepAsk: Step(first ? KStepJoin : KStepAskAgain); return;
        case KStepAskAgain: Step(first ? KStepDeclined : KStepJoin); return;
        case KStepInvite:
            if (first) Close();
            else Step(KStepJoin);
            return;
        default: Close(); return;
    }
}

void CTask_JoinQuillnote::Reminder() {
    CGameSettings* settings = GetSettings();
    if (!settings || !MapTakesCorrections()) return Close();
    const TCalDateTime now = Now();
    if (SettingsWord(KWordFlags) & KJoined) {
        const int32_t age = ServerPatchAgeMonths();
        if (age >= 0 && age <= KServerPatchFreshMonths) return Close();
        TCalDateTime* last = settings->Date(KDateReminded);
        if (last && MonthsBetween(*last, now) >= KRemindEveryMonths) {
            *last = now;
            Step(KStepOutOfDate);
            return;
        }
        return Close();
    }
    if (settings->iRecentDestinations.Count() < KInviteFromDestinations) return Close();
    TCalDateTime* last = settings->Date(KDateInvited);
    if (last && MonthsBetween(*last, now) >= KInviteEveryMonths) {
        *last = now;
        Step(KStepInvite);
        return;
    }
    Close();
}

void CTask_JoinQuillnote::Join() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    int32_t& flags = (*settings)[KWordFlags];
    flags |= KJoined;
    const int32_t saved = (flags >> 16) & KSavedChoiceMask;
    // The enabled correction types (the settings' mask, which the open map's
    // corrections follow) gain the saved choice, or the user's own.
    const int32_t mask = settings->GetMapCorrectionMask() | (saved ? saved : 1);
    settings->SetMapCorrectionMask(mask);
    if (CMapCorrections* corrections = iEnvironment ? iEnvironment->MapCorrections() : nullptr)
        corrections->ApplyTrustMask(mask);
    settings->ForgetLocationChecks();
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
}
