// The route type screens: which kind of route planning computes. The
// route about to be planned asks with an icon menu (gadget 70) or an option
// list (gadget 71); the planning preference (gadget 72) fixes one route type
// for all planning or asks every time. The truck route asks for the truck's
// maximum speed, the shortest route warns first; where the open map has
// historical speeds the screens show their logo and the preference offers
// a second button that switches historical-speed routes on or off.
//
// Route type values (settings words 786 and 788): 0 best, 6 green, 1
// quickest, 2 shortest, 3 walking, 4 bicycle, 5 truck.
#pragma once
#include <cstdint>

#include "screens/preferences/OptionScreen.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

// The settings words the route type screens write.
enum : int32_t {
    KWordNextRouteType = 786,
    KWordPreferredRouteType = 788,
    KWordAskRouteType = 789,
    KWordTruckSpeed = 790,
    KWordShortestWarnings = 38576,
    KWordHistoricalSpeeds = 39880,
};

// Whether historical-speed routes can be had: the device offers them
// (feature 221) and the open map carries time-dependent speeds.
int32_t IsZephRoutesAvailable(CGameEnvironment* aEnvironment);

// The truck's maximum speed, asked in the user's unit and stored in km/h
// (settings word 790, at least 40).
class TTruckSpeedEntry {
public:
    // Fills the number entry and opens it with aCode.
    void Open(CAnyGadget& aScreen, int32_t aCode);
    // After the entry closed: 1 stored, 0 cancelled (word 790 unchanged).
    int32_t Result(CAnyGadget& aScreen);
    TParamsGenericInputGadget& Entry() { return iEntry; }
    // km/h of a speed in the user's unit (x 1.609344 in miles, rounded).
    static int32_t KmhOfUserSpeed(int32_t aSpeed, int32_t aMetric);

private:
    TParamsGenericInputGadget iEntry;
};

// What gadgets 70 and 71 share: applying a route type value.
class TRouteTypeChoice {
public:
    enum : int32_t { KTruckCode = 1231231, KWarningCode = 1231233 };
    // Word 786 = aValue, then the warning (the shortest route, at most
    // three times), the truck speed, or 0 to close at once.
    int32_t Apply(CAnyGadget& aScreen, int32_t aValue);
    // A child's result: 1 when the screen closes.
    int32_t ChildResult(CAnyGadget& aScreen, int32_t aCode);
    TParamsQueryGadget& Warning() { return iWarning; }
    TTruckSpeedEntry& Truck() { return iTruck; }

private:
    TParamsQueryGadget iWarning;
    TTruckSpeedEntry iTruck;
};

// The historical-speed logo at the left of a bottom title's rectangle
// (image 210 of the main pack, variant 7 on screens wider than 320 pixels,
// else 6); the rectangle left for the title, which moves right by the
// logo's width and 4 pixels (3 on narrow screens).
TRect DrawZephLogo(CTitledGadget& aScreen, const TRect& aRect);

// 70: the route to plan, as an icon menu over two pages.
class CSetCurrentPlanning : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 70;
    static constexpr int32_t KFirstPage = 10;
    static constexpr int32_t KSecondPage = 11;
    static constexpr int32_t KItemCommand = 200000;
    explicit CSetCurrentPlanning(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Layout() override;
    void DrawTitleBar(const TRect& aRect) override;
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t) override { return 0; }
    void ChildResult(int32_t aCode) override;
    void ColourHook(int32_t aNumber, int32_t& aColour) override;

    // The route type value of the item at a position of the page shown.
    int32_t ItemValue(int32_t aPosition) const;
    TRouteTypeChoice& Choice() { return iChoice; }

private:
    TParamsMenuGadget iMenu;
    int32_t iItemValues[KMaxItems] = {};
    TRouteTypeChoice iChoice;
};

// 71: the route to plan, as an option list.
class CClassicSetCurrentPlanning : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 71;
    explicit CClassicSetCurrentPlanning(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Layout() override;
    void DrawTitleBar(const TRect& aRect) override;
    void ApplyOption(int32_t aIndex) override;
    void ChildResult(int32_t aCode) override;
    TRouteTypeChoice& Choice() { return iChoice; }

private:
    TRouteTypeChoice iChoice;
};

// 72: the planning preference: ask each time, or always one route type.
class CSetPlanningPreference : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 72;
    enum : int32_t {
        KTruckCode = 1231232,
        KWarningCode = 1231233,
        KZephChoiceCode = 1231234,
        KZephQuestionCode = 1231235,
        KZephWarningCode = 1231236,
    };
    explicit CSetPlanningPreference(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Layout() override;
    void DrawTitleBar(const TRect& aRect) override;
    void ApplyOption(int32_t aIndex) override;
    void ChildResult(int32_t aCode) override;

    TTruckSpeedEntry& Truck() { return iTruck; }
    TParamsQueryGadget& Question() { return iQuestion; }
    TParamsChoiceGadget& ZephChoice() { return iZephChoice; }

private:
    void OpenZephChoice();
    void RefreshMapProfiles();

    int32_t* iOut = nullptr;  // the opener's
    int32_t iScratchOut = 0;
    TTruckSpeedEntry iTruck;
    TParamsQueryGadget iQuestion;
    TParamsChoiceGadget iZephChoice;
};
