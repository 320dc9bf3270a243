// What the planning tests share: the places of a drawn map's letters, and a
// stand-in for the better-route question's screen and voice that records
// what it is asked to show and say.
#pragma once
#include <string>

#include "routing/RouteRePlanner.h"
#include "routing/route/Route.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace planningtest {

// Where a drawn letter stands (a node or a shape point).
inline TPoint LetterPoint(const test::TFixtureMapData& aMap, char aLetter) {
    const auto& p = aMap.Map().iPoints.at(aLetter);
    return TPoint(p.first, p.second);
}

// The node of a drawn letter as a route place.
inline TRoutePlace NodePlace(const test::TFixtureMapData& aMap, char aLetter) {
    TRoutePlace place;
    place.iKind = TRoutePlace::ENode;
    place.iNode = aMap.NodeId(aLetter);
    place.iPoint = place.iEntered = LetterPoint(aMap, aLetter);
    return place;
}

class TQuestion : public MBetterRouteQuestion {
public:
    int32_t IsBlockingOverlayShown() override { return 0; }
    void ShowQuestion(const std::string& aText, int32_t, int32_t) override {
        iShown = aText;
        ++iQuestions;
    }
    void CloseQuestion() override { ++iClosed; }
    int32_t QuestionEnded() override { return 1; }
    int32_t TextToSpeech() override { return 0; }
    int32_t IsSpeaking() override { return 0; }
    void Speak(const std::string& aText) override { iSpoken = aText; }
    void PlayQuestionSound() override {}
    std::string iShown, iSpoken;
    int32_t iQuestions = 0, iClosed = 0;
};

}  // namespace planningtest
