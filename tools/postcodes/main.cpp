// postcodes IN.osm.pbf OUT.postal [--cut N]
#include <iostream>

#include "tools/postcodes/Postcodes.h"

int main(int argc, char** argv) {
    return MakePostcodes(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
