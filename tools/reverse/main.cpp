// reverse MAP X,Y
#include <iostream>

#include "tools/addrfind/AddrFind.h"

// Drops the program name; ReverseLookup's result becomes the exit code.
int main(int argc, char** argv) {
    return ReverseLookup(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
