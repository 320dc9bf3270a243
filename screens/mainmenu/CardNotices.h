// The screens around the storage card that holds the maps, and the notice of
// an old map:
// - CDriveAddedGadget (145, overlay bit 0x1000): a card went in; the map
//   folder is checked again (else a map is chosen in the map list) and what
//   lives on the card is looked at afresh.
// - CDriveRemovedGadget (146, overlay bit 0x2000): the card went out; the
//   map is unloaded, the user warned, the map reloaded when the card is back
//   (or another chosen), then the voice and the custom colour schemes, which
//   may have been on the card, are checked.
// - CMapRemovalWarningGadget (290): the warning 146 shows; without maps it
//   waits, looking for maps every 10 seconds, and closes when there are some.
// - CMapUpdateReminderGadget (289): at start-up, once per offer, tells the
//   user that a newer map is offered when the map is old.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"
#include "screens/mainmenu/MainMenuFlows.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"

class CGameSettings;

// The card screens' shared frame: the device name, "Finished", and a
// step function that runs one step and goes on.
class CCardEventGadget : public CTitledGadget {
public:
    CCardEventGadget(CGameEnvironment* aEnvironment, int32_t aOverlayBit);
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    virtual void Step(int32_t aCode) = 0;

    // The steps run, oldest first (for the test aids of the debug settings).
    int32_t StepCount() const { return iStepCount; }
    int32_t StepAt(int32_t aIndex) const { return iSteps[aIndex % KStepsKept]; }

protected:
    void Note(int32_t aCode) { iSteps[iStepCount++ % KStepsKept] = aCode; }
    void EndOwnOverlay();
    // The map folder holds the map information and the map list knows it.
    int32_t IsMapUsable();
    // The switch-map flow: the map list on the current maps folder (child
    // code KSwitchMapDone); LoadChosenMap loads its choice.
    void StartSwitchMap();
    void LoadChosenMap();

    static constexpr int32_t KSwitchMapDone = 88105;
    static constexpr int32_t KStepsKept = 64;
    int32_t iOverlayBit;
    int32_t iSteps[KStepsKept] = {};
    int32_t iStepCount = 0;
    TParamsBrowseMaps iMaps;
};

class CDriveAddedGadget : public CCardEventGadget {
public:
    static constexpr int32_t KGadgetNumber = 145;
    static constexpr int32_t KOverlayBit = 0x1000;
    explicit CDriveAddedGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void ChildResult(int32_t aCode) override;
    void Step(int32_t aCode) override;
};

class CDriveRemovedGadget : public CCardEventGadget {
public:
    static constexpr int32_t KGadgetNumber = 146;
    static constexpr int32_t KOverlayBit = 0x2000;
    explicit CDriveRemovedGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void ChildResult(int32_t aCode) override;
    void Step(int32_t aCode) override;

private:
    // A custom colour scheme (setting 14) whose file is gone.
    int32_t SchemeMissing(int32_t aWord, const Tdes& aFile);

    int32_t iWarned = 0;
    Tbuf<512> iMapsFolder;
    Tbuf<528> iMapInfoPath;
    int32_t iSchemeValue = 2;
};

class CMapRemovalWarningGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 290;
    static constexpr int32_t KPollMs = 10000;
    explicit CMapRemovalWarningGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Update() override;
    void Close() override;
    int32_t Stage() const { return iStage; }

private:
    int32_t CountMaps();

    TParamsQueryGadget iOwn;
    int32_t iStage = 0;
    int64_t iPollTime = 0;
};

class CMapUpdateReminderGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 289;
    explicit CMapUpdateReminderGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t Stage() const { return iStage; }
    int32_t AgeMonths() const { return iAge; }

private:
    TParamsQueryGadget iOwn;
    int32_t iStage = 0;
    int32_t iAge = 0;
    Tbuf<512> iText;
};

// What the reminder shows: 0 nothing, 1 the guarantee notice, 2 an update
// offer; the flag of the notice shown is set. aMapTime is the map file's
// time in seconds (negative: unknown).
int32_t MapUpdateReminderDue(CGameSettings& aSettings, const TCalDateTime& aNow, int64_t aMapTime, int32_t& aAge);
// Whole months from aFrom to aTo (negative when aTo is earlier).
int32_t WholeMonthsBetween(const TCalDateTime& aFrom, const TCalDateTime& aTo);

// Contributes the four screens to the factory.
void AddCardNoticeScreenClasses();
