/*
 * Hands the command line to MapRenderMain, then prints the two texts it filled.
 */
#include <cstdio>
#include <string>

#include "tools/maprender/MapRenderSession.h"

int main(int argc, char** argv) {
    std::string out, err;
    const int32_t result = MapRenderMain(argc, argv, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return result;
}
