// guidance: plans a route (or takes one through given map nodes), builds its
// instruction list slice by slice the way a planning run does, and prints
// the list field by field with the slices taken; or prints the arms of the
// junction at one route node.
//
//   guidance MAP --from X,Y --to X,Y [options]
//   guidance MAP --nodes N1,N2,... [options]
//
// Options: --arms K (the junction the route enters and leaves at route node
// K, 1 .. nodes - 2: its arms as gathered, then after the carriageway
// pairing), --pedestrian (the route is walked: travel mode 3), --travel T
// (the route settings' travel mode: 3 walking, 4 cycling), --mode M (the
// distance-unit mode 0..5 of the list), --speech (each announcement stage as
// the voice says it: phrase codes and sample numbers), --plain (the list in
// plain English). Each instruction is followed by the texts the list shows
// for it ("texts K: road_name ... exit_text ... special_text ..."): the
// start's and the destination's titles (the names of the roads the two
// points were put on) and the road names between.
// X,Y in 1/100,000 degree. Exit codes: 0 done; 1 no route, or a build or a
// junction that failed; 2 bad arguments, or a map that does not open or
// cannot be read (the damaged file is named).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace guidancetool {

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

}  // namespace guidancetool
