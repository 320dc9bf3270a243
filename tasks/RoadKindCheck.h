// The road kinds a driver may want avoided (toll roads, car-pool lanes,
// ferries, unpaved roads) as the planning tasks check them at the ends and
// the vias of a plan: a place on such a road cannot be reached without it,
// so that avoidance is switched off for the plan and the driver is told.
//
// Each kind has three settings words: ask, avoid, and the effective word
// the next plan reads (0 allow, 1 avoid, 2 allow but ask after planning).
#pragma once
#include <cstdint>

class CGameEnvironment;
class TLocation;

namespace roadkinds {

enum ERoadKind : int32_t { EToll = 0, EHov = 1, EFerry = 2, EUnpaved = 3, EKindCount = 4 };
// Where a place stands in the plan (the map's tests distinguish them).
enum EPosition : int32_t { EDeparture = 0, EDestination = 1, EVia = 2 };

struct TRoadKindWords {
    int32_t iAsk, iAvoid, iEffective;
    // The warning texts for a place at the departure, destination, via.
    int32_t iWarning[3];
};
const TRoadKindWords& Words(int32_t aKind);

// The kind's gate: with route type 3 or 4 (no avoiding at all) 0, the
// effective word cleared; else the effective word 1 when the kind is
// avoided (0 otherwise) and whether it is avoided or asked about.
int32_t Gate(CGameEnvironment& aEnvironment, int32_t aKind);
// Whether the place lies on a road of the kind (an empty place never).
int32_t IsOnRoadKind(CGameEnvironment& aEnvironment, int32_t aKind, const TLocation& aPlace, int32_t aPosition);
// The ferry and unpaved effective words as a fresh plan starts: 1 when
// avoided, else 0, and 2 when asked about.
void ResetFerryAndUnpaved(CGameEnvironment& aEnvironment);
// The warning tone of an avoided road at an end of the plan: the
// congestion sound when sound and the congestion tone are on. 1 when
// played.
int32_t PlayAvoidanceWarning(CGameEnvironment& aEnvironment);

}  // namespace roadkinds
