#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/SafeFile.h"
#include "platform/FileSystem.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

using test::TTempFolder;

TEST(FileHelpers, FoldersAndPathsWithBackslashesAndCaseFallback) {
    TTempFolder tmp;
    Tbuf<512> folder(tmp.Sys("Maps").c_str());
    Tbuf<512> folderOtherCase(tmp.Sys("maps").c_str());
    Tbuf<512> deep(tmp.Sys("Maps/x/y").c_str());
    std::filesystem::path before = std::filesystem::current_path();

    EXPECT_EQ(MakeDirectory(folder), 0);
    EXPECT_EQ(MakeDirectory(folder), -1);   // exists already
    EXPECT_EQ(MakeDirectory(deep), -1);     // its parent is missing
    EXPECT_EQ(DirectoryExists(folder), 1);
    EXPECT_EQ(DirectoryExists(folderOtherCase), 1);  // the file system ignores case for the system
    EXPECT_EQ(DirectoryExists(deep), 0);
    test::WriteBytes(tmp.Os("Maps/Data.TXT"), "hello");
    Tbuf<512> file(tmp.Sys("maps/data.txt").c_str());
    EXPECT_EQ(DirectoryExists(file), 0);
    EXPECT_EQ(std::filesystem::current_path(), before);  // never changed, found or not

    struct TCase {
        const char* name;
        int32_t exists;
    } cases[] = {
        {"maps/data.txt", 1}, {"MAPS/DATA.TXT", 1}, {"Maps/*.txt", 1}, {"Maps/*.*", 1},
        {"Maps/D?ta.*", 1},   {"Maps/*.dat", 0},    {"Maps/none", 0},  {"Nothing/*.*", 0},
    };
    for (const TCase& c : cases) {
        Tbuf<512> path(tmp.Sys(c.name).c_str());
        EXPECT_EQ(PathExists(path), c.exists) << c.name;
    }
    EXPECT_EQ(FileSize(file), 5);

    EXPECT_EQ(RemoveDirectory(folder), -1);  // not empty
    EXPECT_EQ(FileDelete(folder), -1);       // folders are not files
    EXPECT_EQ(FileDelete(file), 0);
    EXPECT_EQ(FileDelete(file), -1);
    EXPECT_EQ(FileSize(file), -1);
    EXPECT_EQ(RemoveDirectory(folderOtherCase), 0);
    EXPECT_EQ(DirectoryExists(folder), 0);
}

TEST(FileHelpers, MoveNeverReplacesWhileCopyDoes) {
    TTempFolder tmp;
    test::WriteBytes(tmp.Os("a.txt"), "first");
    test::WriteBytes(tmp.Os("b.txt"), "second");
    Tbuf<512> a(tmp.Sys("a.txt").c_str());
    Tbuf<512> b(tmp.Sys("b.txt").c_str());
    Tbuf<512> c(tmp.Sys("c.txt").c_str());

    EXPECT_EQ(FileMove(a, b), EEXIST);  // the operating system's positive code
    EXPECT_EQ(test::ReadBytes(tmp.Os("a.txt")), "first");
    EXPECT_EQ(test::ReadBytes(tmp.Os("b.txt")), "second");
    EXPECT_GT(FileMove(c, a), 0);  // no source
    EXPECT_EQ(FileCopy(a, b), 0);
    EXPECT_EQ(test::ReadBytes(tmp.Os("b.txt")), "first");
    EXPECT_EQ(FileCopy(c, b), -1);
    EXPECT_EQ(FileMove(a, c), 0);
    EXPECT_FALSE(test::Exists(tmp.Os("a.txt")));
    EXPECT_EQ(test::ReadBytes(tmp.Os("c.txt")), "first");
}

TEST(FileHelpers, SizesTimesFreeSpaceAndTemporaryFiles) {
    TTempFolder tmp;
    Tbuf<512> big(tmp.Sys("big.bin").c_str());
    test::WriteBytes(tmp.Os("big.bin"), "");
    // Sparse files: sizes from 2 GiB up come back negative, 4 GiB or more is -1.
    std::filesystem::resize_file(tmp.Os("big.bin"), 3ull << 30);
    EXPECT_EQ(FileSize(big), int32_t(uint32_t(3ull << 30)));
    std::filesystem::resize_file(tmp.Os("big.bin"), 5ull << 30);
    EXPECT_EQ(FileSize(big), -1);

    ASSERT_EQ(platform::SetFileModifiedSeconds(tmp.Os("big.bin").c_str(), 1500000000), 0);
    int32_t seconds = 0;
    EXPECT_EQ(FileModifiedTime(big, &seconds), 0);
    EXPECT_EQ(seconds, 1500000000);
    Tbuf<512> missing(tmp.Sys("missing").c_str());
    seconds = 7;
    EXPECT_EQ(FileModifiedTime(missing, &seconds), 1);
    EXPECT_EQ(seconds, 7);

    Tbuf<512> root(tmp.Sys().c_str());
    uint64_t expectedKb = std::filesystem::space(tmp.Os()).available >> 10;
    uint32_t freeKb = DiskFreeKb(root);
    if (expectedKb >> 32) {
        EXPECT_EQ(freeKb, 0xFFFFFFFFu);
    } else {
        EXPECT_NEAR(double(freeKb), double(expectedKb), 64.0 * 1024);  // other writers meanwhile
    }
    EXPECT_EQ(DiskFreeKb(missing), 0xFFFFFFFFu);

    const char* oldTmp = std::getenv("TMPDIR");
    std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.Os().c_str(), 1);
    Tbuf<128> small;
    EXPECT_EQ(CreateTempFile(small), 0);
    size_t filesBefore = std::distance(std::filesystem::directory_iterator(tmp.Os()), {});
    EXPECT_EQ(filesBefore, 1u);  // only big.bin: nothing was created
    Tbuf<512> out;
    EXPECT_EQ(CreateTempFile(out), 1);
    std::string made = test::Bytes(out);
    EXPECT_EQ(std::filesystem::path(made).parent_path(), std::filesystem::path(tmp.Os()));
    EXPECT_EQ(std::filesystem::path(made).filename().string().rfind("TMP", 0), 0u);
    EXPECT_TRUE(test::Exists(made));
    EXPECT_EQ(std::filesystem::file_size(made), 0u);
    if (oldTmp) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(FileExistsCache, AnswersStayUntilDroppedByTheWriters) {
    TTempFolder tmp;
    CFileExistsCache& cache = CFileExistsCache::Instance();
    Tbuf<512> path(tmp.Sys("new.dat").c_str());
    Tbuf<512> copied(tmp.Sys("copied.dat").c_str());
    Tbuf<512> never(tmp.Sys("never-asked.dat").c_str());
    Tbuf<4> empty;

    EXPECT_EQ(cache.FileExists(path), 0);
    RGameFile file;
    ASSERT_EQ(file.OpenWrite(path), 0);  // drops the answer
    file.Close();
    EXPECT_EQ(cache.FileExists(path), 1);

    // A copy alone does not drop the answer: it stays "missing" until dropped.
    EXPECT_EQ(cache.FileExists(copied), 0);
    ASSERT_EQ(FileCopy(path, copied), 0);
    EXPECT_EQ(cache.FileExists(copied), 0);
    int32_t was = -1;
    EXPECT_EQ(cache.Forget(copied, &was), 1);
    EXPECT_EQ(was, 0);
    EXPECT_EQ(cache.FileExists(copied), 1);

    was = -1;
    EXPECT_EQ(cache.Forget(never, &was), 0);
    EXPECT_EQ(was, -1);
    EXPECT_EQ(cache.Forget(empty, &was), 0);
    EXPECT_EQ(was, 0);
    EXPECT_EQ(cache.FileExists(empty), 0);

    // The safe rewrite drops the answers of both of its paths around the move.
    Tbuf<512> backup(tmp.Sys("new.dat.bak").c_str());
    EXPECT_EQ(cache.FileExists(backup), 0);
    {
        CSafeFile safe(path);
        EXPECT_EQ(cache.FileExists(backup), 1);
        EXPECT_EQ(cache.FileExists(path), 0);
        ASSERT_EQ(file.OpenWrite(path), 0);
        file.Close();
        EXPECT_EQ(safe.Finish(false), 1);
    }
    EXPECT_EQ(cache.FileExists(backup), 0);
    EXPECT_EQ(cache.FileExists(path), 1);

    // Deleting through the helpers leaves dropping the answer to the caller.
    ASSERT_EQ(FileDelete(copied), 0);
    EXPECT_EQ(cache.FileExists(copied), 1);
    EXPECT_EQ(cache.Forget(copied, &was), 1);
    EXPECT_EQ(was, 1);
    EXPECT_EQ(cache.FileExists(copied), 0);
}

} // namespace

TEST(FileExistsCache, ClearDropsEveryAnswer) {
    TTempFolder tmp;
    CFileExistsCache& cache = CFileExistsCache::Instance();
    std::vector<Tbuf<512>> paths;
    for (int32_t i = 0; i < 40; ++i) paths.emplace_back(tmp.Sys("f" + std::to_string(i)).c_str());
    for (auto& path : paths) EXPECT_EQ(cache.FileExists(path), 0);
    for (int32_t i = 0; i < 40; i += 3) test::WriteBytes(tmp.Os("f" + std::to_string(i)), "x");
    EXPECT_EQ(cache.FileExists(paths[0]), 0);  // still the old answer
    cache.Clear();
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(cache.FileExists(paths[i]), i % 3 == 0 ? 1 : 0) << i;
    cache.Clear();
    cache.Clear();  // clearing an empty cache is harmless
    EXPECT_EQ(cache.FileExists(paths[3]), 1);
}
