// The road-information pass, the second pass of a route build: the stretches
// of one road that the route follows (kind-1 records: from which node to
// which, which road, in which region, how important) and the places it
// passes (kind-0 records, with the radius within which the route counts as
// passing them). Like the instruction pass it runs in slices.
//
// Also the texts of a route node that the instruction list's text
// accessors give: its road name, its exit and road-number texts and its
// motorway-exit texts.
#pragma once
#include <cstdint>
#include <string>

#include "guidance/Instruction.h"

class CInstructionBuilder;
class CRouteBase;
class MGuidanceMap;

// What the pass keeps in the builder between slices.
struct TRoadInfoPassState {
    TRoadInfo iStretch;        // the open stretch (kind -1 when none): first node, end node
    std::string iStretchName;  // the road text of its first node
    std::string iStretchNumber;  // that text's road numbers
    TRoadInfo iPlace;          // the current place (kind -1 before the first)
    void Reset() {
        iStretch = TRoadInfo();
        iPlace = TRoadInfo();
        iStretchName.clear();
        iStretchNumber.clear();
    }
};

class TRoadInfoPass {
public:
    explicit TRoadInfoPass(CInstructionBuilder& aBuilder);
    // One slice: 0 call again, 1 complete.
    int32_t RoadInfoStep();
    void OpenStretch(int32_t aNode);
    void CloseStretch();
    void AddPlaceInfo(int32_t aNode);

private:
    bool Counts(int32_t aNode) const;
    bool IsMajor(int32_t aNode) const;
    bool Continues(int32_t aNode);
    // Appends the kept records from the first stretch that starts at aNode
    // or later.
    void AppendKept(int32_t aNode);

    CInstructionBuilder& iBuilder;
    CRouteBase& iRoute;
    MGuidanceMap& iMap;
    TRoadInfoPassState& iState;
};

// The texts an unnamed road and an unnamed ferry show.
struct TUnnamedTexts {
    const char* iRoad = nullptr;   // null reads "undefined"
    const char* iFerry = nullptr;
};

// The road number(s) of a road text normalised for the region, with the
// rest of its words.
void NormaliseRoadNumber(const std::string& aText, std::string* aNumber, std::string* aRest, int32_t aRegion);
// 1 when every '/'-separated number of one list is found in the other.
int32_t RoadNumberListsMatch(const std::string& aA, const std::string& aB);
// The exit number and the rest of a name, for the USA, Canada and Australia
// and for the other regions.
int32_t SplitExitNumberRegional(const std::string& aName, std::string& aNumber, std::string& aText, int32_t aRegion);
int32_t SplitExitNumber(std::string& aNumber, const std::string& aName, std::string& aText);

// The road name of route node aNode: its road numbers, a blank and the rest
// of its name; an unnamed road or ferry its text. 0.
int32_t ComposeRoadName(const CRouteBase& aRoute, MGuidanceMap& aMap, int32_t aNode, std::string& aOut,
                        const TUnnamedTexts& aTexts = TUnnamedTexts());
// The road numbers of node aNode's road into aNumber and, when aName is
// given, the rest into it: 1 when aNumber is not empty, else 0.
int32_t ComposeExitText(const CRouteBase& aRoute, MGuidanceMap& aMap, int32_t aNode, std::string& aNumber,
                        std::string* aName, const TUnnamedTexts& aTexts = TUnnamedTexts());
// A motorway exit's number and text: 1 when aNumber is not empty, else 0.
int32_t ComposeSpecialText(std::string& aNumber, std::string& aText, const CRouteBase& aRoute, MGuidanceMap& aMap,
                           int32_t aNode, const TUnnamedTexts& aTexts = TUnnamedTexts());
