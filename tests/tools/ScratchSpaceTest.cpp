// The map builder's scratch arrays: what goes to a file reads back the same
// after its pages are handed back, and the folder goes with the space.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/ScratchSpace.h"

namespace {

namespace fs = std::filesystem;

size_t Entries(const std::string& aFolder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(aFolder)) ++n;
    return n;
}

TEST(ScratchSpace, ArraysPastTheBudgetGoToFilesAndKeepTheirValues) {
    test::TTempFolder folder;
    std::string made;
    {
        mapwriter::CScratchSpace space(folder.Os(), size_t(4) << 20);
        mapwriter::CScratchVector<uint64_t> big(&space), small(&space);
        for (uint64_t i = 0; i < 100; ++i) small.push_back(i * 7);
        // Growing past half the budget moves it to a file; growing further
        // there remaps it, appending from its own values included.
        for (uint64_t i = 0; i < 1500000; ++i) big.push_back(i * 3 + 1);
        big.push_back(big[12]);
        EXPECT_EQ(space.Spills(), 1);
        made = space.Folder();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(fs::path(made).parent_path(), fs::path(folder.Os()));
        // The files are unlinked as soon as they are made.
        EXPECT_EQ(Entries(made), 0u);
        // Pages handed back keep their contents in the file.
        space.Release();
        bool same = true;
        for (uint64_t i = 0; i < 1500000; ++i) same &= big[i] == i * 3 + 1;
        EXPECT_TRUE(same);
        EXPECT_EQ(big.back(), 37u);
        for (uint64_t i = 0; i < 100; ++i) EXPECT_EQ(small[i], i * 7);
        // Moved and released arrays leave nothing mapped behind.
        mapwriter::CScratchVector<uint64_t> moved = std::move(big);
        EXPECT_EQ(moved.size(), 1500001u);
        EXPECT_EQ(big.size(), 0u);
        moved.Release();
        EXPECT_TRUE(moved.empty());
        moved.assign(10, 5);
        EXPECT_EQ(moved[9], 5u);

        // Sized for values written next, in any order: spilled, each one
        // written reads back after a hand-back.
        mapwriter::CScratchVector<uint32_t> scattered(&space);
        scattered.ResizeForOverwrite(1000000);
        EXPECT_EQ(scattered.size(), 1000000u);
        const auto at = [](uint32_t aI) { return size_t(uint64_t(aI) * 7919 % 1000000); };  // each place once
        for (uint32_t i = 0; i < 1000000; ++i) scattered[at(i)] = i;
        space.Release();
        bool placed = true;
        for (uint32_t i = 0; i < 1000000; ++i) placed &= scattered[at(i)] == i;
        EXPECT_TRUE(placed);
        EXPECT_EQ(space.Spills(), 2);
    }
    EXPECT_FALSE(fs::exists(made));

    // Without a budget nothing spills and no folder is made.
    mapwriter::CScratchSpace none(folder.Os(), 0);
    mapwriter::CScratchVector<int32_t> kept(&none, 3000000, -1);
    EXPECT_EQ(none.Spills(), 0);
    EXPECT_EQ(none.Folder(), "");
    EXPECT_EQ(kept[2999999], -1);
}

TEST(ScratchSpace, AFolderThatCannotBeMadeIsAClearError) {
    test::TTempFolder folder;
    const std::string file = folder.Os("plain");
    test::WriteBytes(file, "not a folder");
    mapwriter::CScratchSpace space(file, size_t(1) << 20);
    mapwriter::CScratchVector<uint64_t> big(&space);
    try {
        for (uint64_t i = 0; i < 200000; ++i) big.push_back(i);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot make a scratch folder in " + file + ": Not a directory");
    }
    // What the array held before is still there.
    for (uint64_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i], i);
}

} // namespace
