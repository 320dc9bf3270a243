// addrfind MAP CITY [STREET [NUMBER | CROSSING]]
#include <iostream>

#include "tools/addrfind/AddrFind.h"

int main(int argc, char** argv) {
    return AddrFind(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
