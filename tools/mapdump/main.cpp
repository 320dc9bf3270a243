// mapdump <map folder> [info | node N | name N | city N | snap X Y]
#include <iostream>

#include "tools/mapdump/MapDump.h"

int main(int argc, char** argv) {
    return MapDump(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
