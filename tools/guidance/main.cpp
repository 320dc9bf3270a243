// guidance MAP (--from X,Y --to X,Y | --nodes N1,...) [--arms K] [--pedestrian] [--mode M] [--speech] [--plain]
#include <iostream>

#include "tools/guidance/GuidanceTool.h"

int main(int argc, char** argv) {
    return guidancetool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
