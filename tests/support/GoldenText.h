// A text compared with its expected file in the sources: this run's text is
// also written beside the tests under aLocalName for diffing, and
// NAV_ACCEPT_GOLDEN=1 makes it the expected one.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

inline void ExpectGoldenText(const std::string& aText, const std::string& aExpectedPath, const std::string& aLocalName) {
    std::ofstream(aLocalName, std::ios::binary) << aText;
    const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
    if (accept && std::string(accept) == "1") {
        std::ofstream(aExpectedPath, std::ios::binary) << aText;
        return;
    }
    std::ifstream in(aExpectedPath, std::ios::binary);
    ASSERT_TRUE(in) << "no expected file " << aExpectedPath;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(aText, expected.str()) << "the text differs from " << aExpectedPath << "; this run's is " << aLocalName
                                     << " beside the tests (diff them)";
}

} // namespace test
