/*
 * Passes the arguments without the program name to routefind::Run and returns its exit code.
 */
#include <iostream>

#include "tools/routefind/RouteFind.h"

int main(int aArgc, char** aArgv) {
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    return routefind::Run(args, std::cout, std::cerr);
}
