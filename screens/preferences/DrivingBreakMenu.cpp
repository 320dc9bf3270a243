/*
 * Offers two answers to the driving-break reminder, whose state lives in the trips' warning object
 * and is looked up afresh on each use. BuildPage turns the minutes to the break into the title and
 * lays out both items; ItemState decides from the warning which of them can be chosen.
 * OnItemActivated passes the choice to the warning and closes the menu, while Update compares the
 * current minutes with those in the title.
 */
#include "screens/preferences/DrivingBreakMenu.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "tracking/reminders/DrivingBreakWarning.h"

namespace {

constexpr int32_t KTextComing = 3895;      // StrDrivingBreakTitleComing
constexpr int32_t KTextPassed = 3896;      // StrDrivingBreakTitlePassed
constexpr int32_t KTextSuggestion = 3900;  // StrDrivingBreakSuggestion
constexpr int32_t KTextTaken = 3897;       // StrDrivingBreakTaken
constexpr int32_t KTextSnooze = 3898;      // StrDrivingBreakSnooze
constexpr int32_t KTextFinished = 9;

}  // namespace

CMenuDrivingBreak::CMenuDrivingBreak(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CMenuDrivingBreak";
}

// Null without an environment or its trips; the callers test for that, so without a reminder the
// menu still lays out, with both items disabled.
CDrivingBreakWarning* CMenuDrivingBreak::Warning() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    return trips ? &trips->BreakWarning() : nullptr;
}

int32_t CMenuDrivingBreak::Minutes() {
    CDrivingBreakWarning* warning = Warning();
    int32_t minutes = 0;
    return warning && warning->GetMinutesToBreak(minutes) ? minutes : KNoMinutes;
}

void CMenuDrivingBreak::Start(void*) {
    iParams.Reset();
    iMenuState = &iParams;
    Prepare();
}

void CMenuDrivingBreak::BuildPage() {
    BeginItems(-1, -2, -2);
    iShownMinutes = Minutes();
    int32_t text = KTextSuggestion, value = 0;
    // Negative minutes mean the break is overdue: -5 picks KTextPassed with the value 5, while 5
    // or 0 picks KTextComing. Without a minutes value the suggestion text shows.
    if (iShownMinutes != KNoMinutes) {
        text = iShownMinutes < 0 ? KTextPassed : KTextComing;
        value = iShownMinutes < 0 ? -iShownMinutes : iShownMinutes;
    }
    FillText(Tptr(GetText(text)), {value}, iTitle);
    SetMessageText(iTitle.PtrZ());
    SetTitle(-1, KTextFinished, 1);
    SetExtraButtons(-1, -1);
    SetTitleColourScheme(4);
    const int32_t taken[5] = {KTextTaken, -1, -1, -1, -1};
    AddItem(KBreakTaken, MakeImageId(476, 11), taken);
    const int32_t snooze[5] = {KTextSnooze, -1, -1, -1, -1};
    AddItem(KSnooze, MakeImageId(477, 7), snooze);
}

int32_t CMenuDrivingBreak::ItemState(int32_t aCommand) {
    CDrivingBreakOSALActive* active = Warning() ? Warning()->Active() : nullptr;
    // The break can be taken while the reminder runs, snoozed once it
    // suggests the break.
    if (aCommand == KBreakTaken) return active && active->State() != 0 ? 0 : KItemDisabled;
    if (aCommand == KSnooze) return Warning() && Warning()->IsBreakSuggested() ? 0 : KItemDisabled;
    return 0;
}

void CMenuDrivingBreak::OnItemActivated(int32_t aCommand) {
    CDrivingBreakWarning* warning = Warning();
    // Asks for the state again, so a disabled item's command does nothing and leaves the menu
    // open.
    if (warning && aCommand == KBreakTaken && ItemState(aCommand) == 0) warning->Restart();
    else if (warning && aCommand == KSnooze && ItemState(aCommand) == 0) warning->SkipToSuggestion();
    else return;
    Close();
}

void CMenuDrivingBreak::Update() {
    CGenericIconMenuGadget::Update();
    // The title counts: a new minute lays the menu out again.
    if (Minutes() != iShownMinutes) Prepare();
}
