// sensorsim: see SensorSim.h.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sensorsim/SensorSim.h"

int main(int aArgc, char** aArgv) {
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    std::string out, err;
    const int code = sensorsim::RunSensorsim(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
