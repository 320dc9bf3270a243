/*
 * Runs guidance over a fixture map described in environment variables and prints the outcome,
 * checking only that the map opens.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"

TEST(Scratch, Print) {
    const char* grid = getenv("SCRATCH_GRID");
    const char* ways = getenv("SCRATCH_WAYS");
    const char* route = getenv("SCRATCH_ROUTE");
    const char* metres = getenv("SCRATCH_METRES");
    const char* ox = getenv("SCRATCH_X");
    const char* oy = getenv("SCRATCH_Y");
    // With no grid set the test passes without doing anything.
    if (!grid) return;
    mapwriter::TFixtureOptions options;
    if (metres && *metres) options.iGridMetres = atoi(metres);
    if (ox && *ox) options.iOriginX = atoi(ox);
    if (oy && *oy) options.iOriginY = atoi(oy);
    std::string w = ways;
    // Semicolons stand for line ends: "ab service;bc track" becomes two lines, so no tag value can
    // hold one.
    for (auto& c : w) if (c == ';') c = '\n';
    test::TFixtureMapData map(grid, w, options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    std::vector<std::string> extra;
    // Split at whitespace alone; quotes do not group words.
    if (const char* e = getenv("SCRATCH_ARGS")) { std::istringstream s(e); std::string a; while (s >> a) extra.push_back(a); }
    auto r = test::RunGuidance(map, route, extra);
    std::cout << r.iOut << r.iErr;
}
