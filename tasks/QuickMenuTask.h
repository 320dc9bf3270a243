// The quick menu: a small icon menu that the driving view opens for the
// handful of actions the user has chosen (sound on or off, day or night
// colours, the position to the favourites, a camera report ...), the task
// that lets the user choose those items on the multi-choice screen, and the
// one-question task of the route re-planner preference.
#pragma once
#include <cstdint>

#include "tasks/ProceduralGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/OptionsGadget.h"

// One item of the quick menu.
struct TQuickMenuItem {
    int32_t iItem;
    const char* iChoiceText;  // string name in the choice screen
    int32_t iIconSet, iIconFrame;
    const char* iIconText;    // null: the choice text
    int32_t iAltIconSet, iAltIconFrame;  // the second state; set -1 none
    const char* iAltIconText;
    int32_t iLockRefused;     // refused while the safety lock applies
    int32_t iChoiceIcon;      // frame of image set 492 in the choice screen, -1 none
};

// The item table and its conditions, shared by the menu and its preference.
class CQuickMenuItems {
public:
    static const TQuickMenuItem* Find(int32_t aItem);
    static int32_t Count();
    static const TQuickMenuItem& At(int32_t aIndex);
    // Whether the item is offered in the choice screen on this device.
    static int32_t IsOffered(CAnyGadget& aScreen, int32_t aItem);
    // The choice text of an item (its variants by feature).
    static int32_t ChoiceText(CAnyGadget& aScreen, const TQuickMenuItem& aItem);
};

// 227: the quick menu. The opener's menu record gets the chosen item number
// in its last-activated word (-1 for anything else).
class CQuickMenuGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 227;
    static constexpr int32_t KTextSafetyEnabled = 3010;
    explicit CQuickMenuGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    // Chooses an item as the user's touch would (1 when the menu closed).
    int32_t Choose(int32_t aItem);

private:
    TParamsMenuGadget* iRecord = nullptr;
    TParamsMenuGadget iOwnState;
};

// 226: the quick menu's items chosen on the multi-choice screen (224); the
// task is also the screen's filter, asked before a tick changes.
class CTask_QuickMenu : public CProceduralGadget, public MChoiceFilter {
public:
    static constexpr int32_t KGadgetNumber = 226;
    enum : int32_t { KStepChoose = 89000, KStepFriend = 89550 };
    explicit CTask_QuickMenu(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    // MChoiceFilter: 1 lets the choice screen change the tick, 0 refuses.
    bool MayToggle(int32_t aIndex) override { return CanToggle(aIndex) != 0; }
    bool ChildResult(int32_t aCode, int32_t& aIndex, int32_t& aValue) override;
    int32_t CanToggle(int32_t aIndex);

    const TParamsChoiceGadget& Choice() const { return iChoice; }

private:
    int32_t TickedCount(int32_t aExcept) const;
    int32_t EntryOf(int32_t aItem) const;
    void ApplyItemSetting(int32_t aItem, int32_t aTicked);

    TParamsChoiceGadget iChoice;
    int32_t iReopen = 0;
    int32_t iBreakSwapped = 0;
};

// 318: the route re-planner preference (settings word 32378).
class CTask_RouteReplannerSettings : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 318;
    enum : int32_t { KStepAsk = 20001 };
    explicit CTask_RouteReplannerSettings(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    const TParamsChoiceGadget& Choice() const { return iChoice; }

private:
    TParamsChoiceGadget iChoice;
};
