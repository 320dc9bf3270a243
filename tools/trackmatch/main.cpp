/*
 * Runs RunTrackmatch on the arguments after argv[0]; its result is the exit code.
 */
#include <iostream>

#include "tools/tracegen/TraceGen.h"

int main(int aArgc, char** aArgv) {
    return tracegen::RunTrackmatch(std::vector<std::string>(aArgv + 1, aArgv + aArgc), std::cout, std::cerr);
}
