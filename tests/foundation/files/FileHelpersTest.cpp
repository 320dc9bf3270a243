#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/SafeFile.h"
#include "platform/FileSystem.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

using test::TTempFolder;

// aCount paths below the folder (aPrefix and a number), each asked of the
// cache while missing.
std::vector<Tbuf<512>> AskedWhileMissing(const TTempFolder& aFolder, const std::string& aPrefix, int32_t aCount) {
    std::vector<Tbuf<512>> paths;
    for (int32_t i = 0; i < aCount; ++i) paths.emplace_back(aFolder.Sys(aPrefix + std::to_string(i)).c_str());
    for (auto& path : paths) EXPECT_EQ(CFileExistsCache::Instance().FileExists(path), 0);
    return paths;
}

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

// A name looked for in another letter case in a folder that has not
// changed for a while is answered from the last scan of that folder; every
// change of the folder (a file added, renamed or removed, in this process
// or another) makes the next question read it again.
TEST(FileHelpers, ALetterCaseAnswerHoldsOnlyWhileItsFolderIsUnchanged) {
    TTempFolder tmp;
    test::WriteBytes(tmp.Os("Old.dat"), "x");
    // The folder must be quiet for longer than a file system's time step
    // before its answers are kept at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(4100));
    int64_t seconds = 0;
    const std::string missing = tmp.Os("settings.ini"), kept = tmp.Os("OLD.DAT");
    EXPECT_NE(platform::FileModifiedSeconds(missing.c_str(), &seconds), 0);
    EXPECT_NE(platform::FileModifiedSeconds(missing.c_str(), &seconds), 0);  // the kept miss
    EXPECT_EQ(platform::FileModifiedSeconds(kept.c_str(), &seconds), 0);
    EXPECT_EQ(platform::FileModifiedSeconds(kept.c_str(), &seconds), 0);  // the kept find

    test::WriteBytes(tmp.Os("SETTINGS.INI"), "y");  // as another program would
    EXPECT_EQ(platform::FileModifiedSeconds(missing.c_str(), &seconds), 0);
    EXPECT_EQ(platform::FileSizeAt(missing.c_str()), 1);
    std::filesystem::rename(tmp.Os("Old.dat"), tmp.Os("Older.dat"));
    EXPECT_NE(platform::FileModifiedSeconds(kept.c_str(), &seconds), 0);
    std::filesystem::rename(tmp.Os("Older.dat"), tmp.Os("old.Dat"));
    EXPECT_EQ(platform::FileSizeAt(kept.c_str()), 1);
    std::filesystem::remove(tmp.Os("SETTINGS.INI"));
    EXPECT_NE(platform::FileModifiedSeconds(missing.c_str(), &seconds), 0);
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

// Whatever the system writes, renames or deletes, by whichever helper, the
// next question about the path gets the new answer: every writer goes
// through the file layer, which drops the answer.
TEST(FileExistsCache, EveryWriterKeepsTheAnswersTrue) {
    TTempFolder tmp;
    CFileExistsCache& cache = CFileExistsCache::Instance();
    test::WriteBytes(tmp.Os("source.dat"), "abc");
    Tbuf<512> source(tmp.Sys("source.dat").c_str());
    auto sys = [&](const char* aName) { return Tbuf<512>(tmp.Sys(aName).c_str()); };

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<const char*, int32_t>> after;  // name below the folder, exists
    };
    const Step steps[] = {
        {"RGameFile::OpenWrite", [&] { RGameFile f; ASSERT_EQ(f.OpenWrite(sys("game.dat")), 0); f.Close(); },
         {{"game.dat", 1}}},
        {"FileCopy", [&] { ASSERT_EQ(FileCopy(source, sys("copy.dat")), 0); }, {{"copy.dat", 1}}},
        {"FileMove", [&] { ASSERT_EQ(FileMove(sys("copy.dat"), sys("moved.dat")), 0); },
         {{"copy.dat", 0}, {"moved.dat", 1}}},
        {"FileDelete", [&] { ASSERT_EQ(FileDelete(sys("moved.dat")), 0); }, {{"moved.dat", 0}}},
        {"MakeDirectory", [&] { ASSERT_EQ(MakeDirectory(sys("Sub")), 0); }, {{"Sub", 1}, {"sub", 1}}},
        {"stream", [&] {
             std::FILE* f = platform::OpenFileStream(tmp.Os("Sub/stream.txt").c_str(), "a");
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         }, {{"Sub/stream.txt", 1}}},
        {"WriteFileBytes", [&] { ASSERT_EQ(platform::WriteFileBytes(tmp.Os("SUB/bytes.bin").c_str(), "x", 1), 0); },
         {{"Sub/bytes.bin", 1}, {"Sub/bytes.bin.tmp", 0}}},
        // A renamed folder takes what lies below it along.
        {"folder FileMove", [&] { ASSERT_EQ(FileMove(sys("Sub"), sys("Renamed")), 0); },
         {{"Sub", 0}, {"Sub/stream.txt", 0}, {"Renamed/bytes.bin", 1}}},
        {"RemoveDirectory", [&] {
             ASSERT_EQ(FileDelete(sys("Renamed/stream.txt")), 0);
             ASSERT_EQ(FileDelete(sys("Renamed/bytes.bin")), 0);
             ASSERT_EQ(RemoveDirectory(sys("Renamed")), 0);
         }, {{"Renamed", 0}, {"Renamed/bytes.bin", 0}}},
    };
    const char* asked[] = {"game.dat", "copy.dat", "moved.dat", "Sub", "sub", "Sub/stream.txt", "Sub/bytes.bin",
                           "Sub/bytes.bin.tmp", "Renamed", "Renamed/bytes.bin"};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const char* name : asked) cache.FileExists(sys(name));  // every answer is kept before the change
        step.change();
        for (const auto& [name, exists] : step.after) EXPECT_EQ(cache.FileExists(sys(name)), exists) << name;
    }

    // The same path in another spelling shares the answer: "/" or "\",
    // 8-bit or two-byte text, another letter case.
    Tbuf<512> wide(tmp.Os("spelt.dat").c_str());
    wide.ToWide();
    EXPECT_EQ(cache.FileExists(wide), 0);
    ASSERT_EQ(platform::WriteFileBytes(tmp.Os("SPELT.dat").c_str(), "x", 1), 0);
    EXPECT_EQ(cache.FileExists(wide), 1);
    EXPECT_EQ(cache.FileExists(sys("spelt.dat")), 1);

    // A question with wildcards is asked afresh each time.
    Tbuf<512> pattern(tmp.Sys("*.log").c_str());
    EXPECT_EQ(cache.FileExists(pattern), 0);
    test::WriteBytes(tmp.Os("a.log"), "x");
    EXPECT_EQ(cache.FileExists(pattern), 1);

    // A change made by another program is seen once its answer is dropped.
    Tbuf<512> outside(sys("outside.dat"));
    EXPECT_EQ(cache.FileExists(outside), 0);
    test::WriteBytes(tmp.Os("outside.dat"), "x");
    EXPECT_EQ(cache.FileExists(outside), 0);  // the kept answer
    int32_t was = -1;
    EXPECT_EQ(cache.Forget(outside, &was), 1);
    EXPECT_EQ(was, 0);
    EXPECT_EQ(cache.FileExists(outside), 1);
    Tbuf<512> never(sys("never-asked.dat"));
    Tbuf<4> empty;
    was = -1;
    EXPECT_EQ(cache.Forget(never, &was), 0);
    EXPECT_EQ(was, -1);
    EXPECT_EQ(cache.Forget(empty, &was), 0);
    EXPECT_EQ(was, 0);
    EXPECT_EQ(cache.FileExists(empty), 0);

    // The safe rewrite: the backup appears and goes, the file stays.
    Tbuf<512> path(sys("game.dat"));
    Tbuf<512> backup(sys("game.dat.bak"));
    EXPECT_EQ(cache.FileExists(backup), 0);
    {
        CSafeFile safe(path);
        EXPECT_EQ(cache.FileExists(backup), 1);
        EXPECT_EQ(cache.FileExists(path), 0);
        RGameFile file;
        ASSERT_EQ(file.OpenWrite(path), 0);
        file.Close();
        EXPECT_EQ(safe.Finish(false), 1);
    }
    EXPECT_EQ(cache.FileExists(backup), 0);
    EXPECT_EQ(cache.FileExists(path), 1);
}

// Files written on another thread drop their answers too.
TEST(FileExistsCache, WritersOnOtherThreadsKeepTheAnswersTrue) {
    TTempFolder tmp;
    CFileExistsCache& cache = CFileExistsCache::Instance();
    std::vector<Tbuf<512>> paths = AskedWhileMissing(tmp, "t", 20);
    std::thread writer([&] {
        for (int32_t i = 0; i < 20; ++i) platform::WriteFileBytes(tmp.Os("t" + std::to_string(i)).c_str(), "x", 1);
    });
    for (int32_t round = 0; round < 50; ++round)
        for (auto& path : paths) cache.FileExists(path);
    writer.join();
    for (auto& path : paths) EXPECT_EQ(cache.FileExists(path), 1);
}

} // namespace

TEST(FileExistsCache, ClearDropsEveryAnswer) {
    TTempFolder tmp;
    CFileExistsCache& cache = CFileExistsCache::Instance();
    std::vector<Tbuf<512>> paths = AskedWhileMissing(tmp, "f", 40);
    for (int32_t i = 0; i < 40; i += 3) test::WriteBytes(tmp.Os("f" + std::to_string(i)), "x");
    EXPECT_EQ(cache.FileExists(paths[0]), 0);  // still the old answer
    cache.Clear();
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(cache.FileExists(paths[i]), i % 3 == 0 ? 1 : 0) << i;
    cache.Clear();
    cache.Clear();  // clearing an empty cache is harmless
    EXPECT_EQ(cache.FileExists(paths[3]), 1);
}
