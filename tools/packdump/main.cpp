// packdump FILE: lists a resource pack's groups and items (see PackDump.h).
// Exit code 1 when the file cannot be read as a pack, 2 on a wrong call.
#include <cstdio>

#include "tools/packdump/PackDump.h"

int main(int aArgc, char** aArgv) {
    if (aArgc == 2 && aArgv[1][0] == '-') {
        std::fprintf(stderr, "packdump: unknown option %s\nusage: packdump FILE\n", aArgv[1]);
        return 2;
    }
    if (aArgc != 2) {
        std::fprintf(stderr, "usage: packdump FILE\n");
        return 2;
    }
    int32_t error = 0;
    const std::string listing = packdump::DumpPack(aArgv[1], error);
    if (error != 0) {
        std::fprintf(stderr, "packdump: %s is not a readable pack (error %d)\n", aArgv[1], int(error));
        return 1;
    }
    std::fputs(listing.c_str(), stdout);
    return 0;
}
