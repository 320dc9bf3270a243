// The better-route question (gadget 292, CAskApplyNewRouteGadget): the
// query the environment's better-route warner shows as an overlay while a
// faster route, or one around a closed road, waits. Its text is the
// warner's question in the user's language; the affirmative answer takes the
// new route, the negative one (or closing without an answer) keeps the
// current one. The answer goes straight to the warner, and the overlay ends.
#pragma once
#include <cstdint>
#include <string>

#include "ui/generic/QueryDialog.h"

class CAskApplyNewRouteGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 292;
    static constexpr int32_t KOverlayBit = 0x100000;

    explicit CAskApplyNewRouteGadget(CGameEnvironment* aEnvironment);
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CAskApplyNewRouteGadget(&aEnvironment); }

    void Start(void* aParameters) override;
    void Close() override;

    const std::string& Question() const { return iQuestion; }

private:
    TParamsQueryGadget iOwnParams;
    std::string iQuestion;
    int32_t iClosed = 0;
};

void AddBetterRouteQuestionScreenClass();
