/*
 * Hands the command line, without the program's name, to poifind::Run and returns its exit code.
 */
#include <iostream>

#include "tools/poifind/PoiFind.h"

int main(int aArgc, char** aArgv) {
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    return poifind::Run(args, std::cout, std::cerr);
}
