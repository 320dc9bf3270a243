// The map compiler on a generated extract (the routing benchmarks' grid
// written as OpenStreetMap PBF by bench/osmgrid) run as a user runs it, and
// its progress line: drawn on a terminal for a long compile, never into a
// log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapc/Progress.h"

namespace {

struct TRun {
    int iExit = -1;
    std::string iOut, iErr;
};

TRun Shell(const test::TTempFolder& aFolder, const std::string& aCommand) {
    const std::string out = aFolder.Os("out.txt"), err = aFolder.Os("err.txt");
    const int status = std::system((aCommand + " >'" + out + "' 2>'" + err + "'").c_str());
    TRun run;
    run.iExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.iOut = test::ReadBytes(out);
    run.iErr = test::ReadBytes(err);
    return run;
}

// mapc with its standard error stream on a terminal (a pseudo-terminal the
// test reads), its standard output into aOut.
TRun MapcOnTerminal(const std::string& aInput, const std::string& aMap, const std::string& aOut) {
    TRun run;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(aOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(slave, 2);
        close(master);
        execl(NAV_MAPC, NAV_MAPC, "--name", "Grid", aInput.c_str(), aMap.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n > 0) run.iErr.append(chunk, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO once the child has closed the terminal
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    run.iExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.iOut = test::ReadBytes(aOut);
    return run;
}

TEST(ProgressLine, DrawnInPlaceWithPassShareAndTimeOnlyWhenAsked) {
    test::TTempFolder folder;
    const std::string path = folder.Os("line.txt");
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        mapc::CProgressLine line(out, true, 0, 20);
        line.Pass("reading the longest pass name");
        line.Share(0.5);
        usleep(120 * 1000);
        line.Pass("writing");  // shorter: the rest of the longer line is cleared
        usleep(120 * 1000);
        line.Share(2.0);       // held to the whole
        usleep(120 * 1000);
        line.End();
        line.End();
        std::fclose(out);
    }
    const std::string drawn = test::ReadBytes(path);
    EXPECT_TRUE(std::regex_search(drawn, std::regex("\rmapc: reading the longest pass name: 50% \\([0-9]+\\.[0-9] s\\)")))
        << drawn;
    EXPECT_TRUE(std::regex_search(drawn, std::regex("\rmapc: writing \\([0-9]+\\.[0-9] s\\) {10,}"))) << drawn;
    EXPECT_TRUE(std::regex_search(drawn, std::regex("\rmapc: writing: 100% \\([0-9]+\\.[0-9] s\\)")));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), '\n');
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n'), 1);

    // Not asked for, or ended before its delay: nothing at all.
    for (const bool draw : {false, true}) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        {
            mapc::CProgressLine line(out, draw, draw ? 60000 : 0, 10);
            line.Pass("reading");
            line.Share(0.3);
            usleep(50 * 1000);
        }
        std::fclose(out);
        EXPECT_EQ(test::ReadBytes(path), "") << draw;
    }
}

// The grid as OpenStreetMap, compiled: every junction a node, every block
// side a line, every restriction kept; on a terminal the compile, which
// takes longer than the line's delay here, shows each pass. (A grid of
// side 330 came within a few tenths of a second of the delay once the
// compile had got faster, and one of side 450 under the delay once the
// writer counted its symbols: this one takes about twice the delay. An
// optimised build without the sanitizers compiles that grid in about half
// the delay, and is given a larger one.)
TEST(MapcScale, GeneratedGridCompilesWithProgressOnATerminalOnly) {
    test::TTempFolder folder;
    const std::string pbf = folder.Os("grid.osm.pbf");
#if defined(__SANITIZE_ADDRESS__)
    const int32_t side = 640;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    const int32_t side = 640;
#else
    const int32_t side = 1300;
#endif
#else
    const int32_t side = 1300;
#endif
    const TRun made = Shell(folder, std::string("'") + NAV_OSMGRID + "' " + std::to_string(side) + " '" + pbf + "'");
    ASSERT_EQ(made.iExit, 0) << made.iErr;
    const int32_t nodes = side * side, streets = 2 * side * (side - 1), ferries = side / 2, restrictions = side * 4;
    EXPECT_EQ(made.iOut, "osmgrid: " + pbf + ": " + std::to_string(nodes) + " nodes, " +
                             std::to_string(streets + ferries) + " ways, " + std::to_string(restrictions) +
                             " restrictions\n");

    // Into a log: the report on the standard output, nothing on the error stream.
    const TRun logged =
        Shell(folder, std::string("'") + NAV_MAPC + "' --name Grid '" + pbf + "' '" + folder.Os("logged") + "'");
    ASSERT_EQ(logged.iExit, 0) << logged.iErr;
    EXPECT_EQ(logged.iErr, "");
    EXPECT_NE(logged.iOut.find(": " + std::to_string(nodes) + " nodes, " + std::to_string(streets + ferries) +
                               " lines (" + std::to_string(streets) + " roads, 0 of them carriageways of divided "
                               "roads, " + std::to_string(ferries) + " ferries, 0 split points)"),
              std::string::npos)
        << logged.iOut;
    EXPECT_NE(logged.iOut.find("turn restrictions: " + std::to_string(restrictions) + " kept, 0 left out"),
              std::string::npos)
        << logged.iOut;

    const TRun shown = MapcOnTerminal(pbf, folder.Os("shown"), folder.Os("shown.txt"));
    ASSERT_EQ(shown.iExit, 0) << shown.iErr;
    // The same report (but for the folder and the time taken), and the same
    // map, as without a terminal.
    const auto report = [](const std::string& aOut) {
        return std::regex_replace(aOut.substr(aOut.find(" nodes, ")), std::regex(" in [0-9]+ ms"), "");
    };
    EXPECT_EQ(report(shown.iOut), report(logged.iOut));
    for (const char* file : {"Grid.pna", "Grid.meta"})
        EXPECT_EQ(test::ReadBytes(folder.Os(std::string("shown/") + file)), test::ReadBytes(folder.Os(std::string("logged/") + file)))
            << file;
    // The line appears after 3 s, here while the map is written (the
    // reading, which gives its share done, may be over by then); the
    // terminal turns "\n" into "\r\n".
    EXPECT_TRUE(std::regex_search(shown.iErr, std::regex("^(\rmapc: reading: [0-9]+% \\([0-9]+\\.[0-9] s\\) *)*"
                                                         "(\rmapc: writing the map \\([0-9]+\\.[0-9] s\\) *)+\r\n$")))
        << shown.iErr;
    EXPECT_TRUE(std::regex_search(shown.iErr, std::regex("\rmapc: writing the map \\([0-9]+\\.[0-9] s\\)")))
        << shown.iErr;
    EXPECT_NE(shown.iErr.find("\r\n"), std::string::npos) << shown.iErr;
}

// Under a small working-set budget the compile's large tables go to scratch
// files: the same map, byte for byte, as with everything in memory, and no
// scratch folder left behind; a scratch folder that cannot be made is a
// clear error that leaves the map already there as it was.
TEST(MapcScale, ASmallBudgetSpillsToScratchFilesAndWritesTheSameMap) {
    test::TTempFolder folder;
    const std::string pbf = folder.Os("grid.osm.pbf");
    const TRun made = Shell(folder, std::string("'") + NAV_OSMGRID + "' 300 '" + pbf + "'");
    ASSERT_EQ(made.iExit, 0) << made.iErr;
    const auto mapc = [&](const std::string& aOptions, const std::string& aMap) {
        return Shell(folder, std::string("'") + NAV_MAPC + "' --name Grid " + aOptions + " '" + pbf + "' '" +
                                 folder.Os(aMap) + "'");
    };
    const TRun whole = mapc("--memory 0", "whole");
    ASSERT_EQ(whole.iExit, 0) << whole.iErr;
    EXPECT_EQ(whole.iOut.find("scratch"), std::string::npos) << whole.iOut;
    // (Named as a shell's completion leaves it, with a separator at the end.)
    const TRun spilled = mapc("--memory 4", "spilled/");
    ASSERT_EQ(spilled.iExit, 0) << spilled.iErr;
    EXPECT_NE(spilled.iOut.find("\nmapc: the tables beyond 4 MiB of memory went to scratch files\n"), std::string::npos)
        << spilled.iOut;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Os("whole"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(test::ReadBytes(folder.Os("spilled/" + name)), test::ReadBytes(entry.path().string())) << name;
        ++files;
    }
    EXPECT_GE(files, 8u);
    // Only the extract, the two maps and the test's own logs are left.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Os()))
        EXPECT_EQ(entry.path().filename().string().find("mapscratch"), std::string::npos) << entry.path();

    // The scratch folder's parent is a plain file: no map, the old one kept.
    test::WriteBytes(folder.Os("plain"), "not a folder");
    const TRun failed = mapc("--memory 4 --scratch '" + folder.Os("plain") + "'", "whole");
    EXPECT_EQ(failed.iExit, 1);
    EXPECT_NE(failed.iErr.find("mapc: " + pbf + ": cannot make a scratch folder in " + folder.Os("plain") +
                               ": Not a directory\n"),
              std::string::npos)
        << failed.iErr;
    EXPECT_EQ(test::ReadBytes(folder.Os("whole/cline.dat")), test::ReadBytes(folder.Os("spilled/cline.dat")));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Os())) ++entries;
    EXPECT_EQ(entries, 6u);  // grid, whole, spilled, plain, out.txt, err.txt and nothing else
}

} // namespace
