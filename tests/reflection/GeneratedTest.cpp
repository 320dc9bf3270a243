// The typed interface classes and the 28 proxies are written out from the
// method table: the files in the sources must be what the table makes now,
// so that a row changed without writing them out again fails here.
// NAV_ACCEPT_GOLDEN=1 writes them out.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GoldenText.h"
#include "InterfaceGenerator.h"

TEST(ReflectionGenerated, FilesMatchTheMethodTable) {
    const reflection_test::TGeneratedInterfaces generated = reflection_test::GenerateInterfaces();
    const std::string folder = std::string(NAV_SOURCE_DIR) + "/reflection/interfaces/";
    test::ExpectGoldenText(generated.iHeader, folder + "Generated.h", "reflection-Generated.h");
    test::ExpectGoldenText(generated.iSource, folder + "Generated.cpp", "reflection-Generated.cpp");
}
