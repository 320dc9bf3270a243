// postcodes IN.osm.pbf OUT.postal [--cut N]: the postcode file of an
// OpenStreetMap extract: every "addr:postcode" of its addresses (nodes and
// buildings), each code at the mean point of its addresses.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// 0, or 1 with a message on aErr.
int32_t MakePostcodes(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
