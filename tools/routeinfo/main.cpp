// routeinfo MAP --nodes N1,N2,... | routeinfo MAP --from X,Y --to X,Y
#include <iostream>

#include "tools/routeinfo/RouteInfo.h"

int main(int argc, char** argv) {
    return RouteInfo(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
