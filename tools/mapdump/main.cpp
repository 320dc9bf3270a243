// mapdump <map folder> [info | node N | name N | city N | snap X Y]
#include <iostream>

#include "tools/mapdump/MapDump.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: mapdump <map folder> [info | node N | name N | city N | snap X Y]\n";
        return 2;
    }
    return MapDump(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
