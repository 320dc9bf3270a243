// The home and work traffic screen (gadget 316): the regular commute. It
// keeps a home and a work location in the settings (the regular route's
// begin and end), lets the user choose them through the location selector,
// and plans the route from home to work or back after fetching fresh
// traffic information around the start of the commute. The traffic menu
// opens it with a 32-bit result word: 0 nothing done or cancelled, 1 the
// locations were not completed, 2 the user declined to enable traffic.
//
// The screen reaches traffic through MCommuteTraffic, which the traffic
// screens name when traffic exists; without one the screen behaves as with
// traffic that receives nothing. The waiting screen's record comes from
// there too.
#pragma once
#include <cstdint>

#include "screens/destination/places/CommuteTrafficServices.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"

// The environment's words of the commute: the direction (1 home to work, 0
// work to home) and the flag set while a commute route is prepared or
// planned; read by the planning and traffic parts.
struct TCommuteState {
    int32_t iDirection = 1;
    int32_t iPlanning = 0;
};
TCommuteState& CommuteState();

class CHomeWorkTrafficGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 316;
    static constexpr int32_t KPage = 64;
    enum : int32_t {
        KCommandStart = 1000, KReturnCreate = 1001, KCommandSelect = 1002, KCommandShow = 1003,
        KCommandPlan = 1004, KCommandFetch = 1005, KCommandWait = 1006, KCommandRoute = 1007,
        KHomeToWork = 1008, KWorkToHome = 1009, KChangeRoute = 1010, KCommandEnable = 1011
    };

    explicit CHomeWorkTrafficGadget(CGameEnvironment* aEnvironment);
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CHomeWorkTrafficGadget(&aEnvironment); }

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void ChildResult(int32_t aCode) override;
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override { Dispatch(aCommand); }
    int32_t ItemState(int32_t) override { return 0; }

    void Dispatch(int32_t aCommand);
    // The settings' commute locations (kind 15: unset).
    TLocation* Home() const;
    TLocation* Work() const;
    int32_t AskingSecond() const { return iSecond; }
    TParamsLocationSelector& Selector() { return iSelector; }
    TParamsQueryGadget& Question() { return iQuestion; }
    const char* TitleText() const { return iTitle; }

private:
    void Finish(int32_t aResult);
    void ShowPage();
    void ResetRoadKinds(const TLocation& aDeparture, const TLocation& aDestination);

    int32_t* iResult = nullptr;
    TParamsMenuGadget iPageState;
    TParamsQueryGadget iQuestion;
    TParamsLocationSelector iSelector;
    int32_t iSecond = 0;
    char iTitle[1100] = {};
};
