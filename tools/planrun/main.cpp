/*
 * Hands the command line, without the program's name, to planrun::Run and returns its exit code.
 */
#include <iostream>

#include "tools/planrun/PlanRun.h"

int main(int aArgc, char** aArgv) {
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    return planrun::Run(args, std::cout, std::cerr);
}
