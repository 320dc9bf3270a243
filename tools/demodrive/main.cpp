#include <iostream>
#include <string>
#include <vector>

#include "tools/demodrive/DemoDrive.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return demodrive::Run(args, std::cout, std::cerr);
}
