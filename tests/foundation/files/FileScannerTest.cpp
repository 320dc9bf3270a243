/*
 * Builds a small folder tree on disk, walks it with CFileScanner and compares the entries returned
 * with the paths expected. The fixture makes the tree anew for each test, and its walk helpers cut
 * every path down to the part below the scanned folder, checking each entry's fields on the way.
 * Later tests hand the scanner several folders through an adder object, which also records which
 * of them were accepted. The same adder serves the lookups of a single file or folder by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/FileScanner.h"
#include "tests/foundation/files/FileTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace file_scanner_test {

namespace {

using test::TTempFolder;

// root/a.txt, root/B.DAT, root/sub1/{c.txt, A.TXT, deep/d.txt}, root/sub2/e.txt,
// root/empty/
class FileScannerTest : public testing::Test {
protected:
    void SetUp() override {
        // WriteBytes creates the parent folders, so sub1, sub1/deep and sub2 come into being with
        // their files.
        for (const char* name : {"a.txt", "B.DAT", "sub1/c.txt", "sub1/A.TXT", "sub1/deep/d.txt", "sub2/e.txt"})
            test::WriteBytes(iTmp.Os(std::string("root/") + name), name);
        // No file lies in this folder, so it has to be made explicitly.
        std::filesystem::create_directories(iTmp.Os("root/empty"));
    }

    // Entry paths relative to the root, in the order returned ("\" separators).
    std::vector<std::string> Walk(CFileScanner& aScanner) {
        // Drains the scanner from First until Next gives null. A folder entry must end in "\" and
        // a file entry must not, and the text from iNameStart on must be the tail of the path.
        std::vector<std::string> out;
        for (CFileScanner::TEntry* e = aScanner.First(); e; e = aScanner.Next()) {
            std::string path = test::Bytes(*e->iPath);
            EXPECT_EQ(e->iIsFolder, path.back() == '\\' ? 1 : 0) << path;
            Tptr name;
            e->iPath->Mid(name, e->iNameStart);
            EXPECT_EQ(path.substr(path.size() - size_t(name.ByteLength())), test::Bytes(name));
            // With "root" scanned as written, without a separator, root\a.txt becomes "\a.txt";
            // had the folder been given as "root\", the result would be "a.txt".
            out.push_back(path.substr(size_t(e->iRootLength)));
        }
        return out;
    }

    std::vector<std::string> WalkFolder(const std::string& aFolder, int32_t aFlags) {
        Tbuf<512> folder(iTmp.Sys(aFolder).c_str());
        CFileScanner scanner(folder, aFlags);
        return Walk(scanner);
    }

    // For comparisons where order does not matter. A set also hides duplicates, so tests about
    // repeated entries count the list itself.
    static std::set<std::string> Set(const std::vector<std::string>& aList) { return {aList.begin(), aList.end()}; }

    TTempFolder iTmp;
};

TEST_F(FileScannerTest, TypeFiltersOnOneFolder) {
    EXPECT_TRUE(WalkFolder("root/empty", 0x10000).empty());
    EXPECT_TRUE(WalkFolder("root/empty", 0).empty());
    // A folder that does not exist gives an empty walk, just like an empty one.
    EXPECT_TRUE(WalkFolder("root/none", 0x30001).empty());
    // Relative paths begin with "\": the root length is that of the folder as written.
    EXPECT_EQ(Set(WalkFolder("root", 0x10000)), (std::set<std::string>{"\\a.txt", "\\B.DAT"}));
    EXPECT_EQ(Set(WalkFolder("root", 0x20000)), (std::set<std::string>{"\\sub1\\", "\\sub2\\", "\\empty\\"}));
    std::set<std::string> both{"\\a.txt", "\\B.DAT", "\\sub1\\", "\\sub2\\", "\\empty\\"};
    EXPECT_EQ(Set(WalkFolder("root", 0x30000)), both);
    // With neither type bit set, files and folders are both listed, as with 0x30000.
    EXPECT_EQ(Set(WalkFolder("root", 0)), both);
    // A folder given with its separator: the same entries, no doubled "\".
    Tbuf<512> folder((iTmp.Sys("root") + "\\").c_str());
    CFileScanner scanner(folder, 0x10000);
    CFileScanner::TEntry* e = scanner.First();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(test::Bytes(*e->iPath).find("\\\\"), std::string::npos);
}

TEST_F(FileScannerTest, RecursionIsDepthFirstLastFoundFirst) {
    EXPECT_EQ(Set(WalkFolder("root", 0x10001)),
              (std::set<std::string>{"\\a.txt", "\\B.DAT", "\\sub1\\c.txt", "\\sub1\\A.TXT", "\\sub1\\deep\\d.txt",
                                     "\\sub2\\e.txt"}));
    EXPECT_EQ(Set(WalkFolder("root", 0x20001)),
              (std::set<std::string>{"\\sub1\\", "\\sub2\\", "\\empty\\", "\\sub1\\deep\\"}));

    // The root's entries come first; then each subfolder's whole subtree, the
    // subfolder listed last first.
    std::vector<std::string> all = WalkFolder("root", 0x30001);
    // Five entries in root, three in sub1 (c.txt, A.TXT, deep), one in deep and one in sub2.
    ASSERT_EQ(all.size(), 10u);
    // Counts separators but leaves out the last character, so a folder's closing "\" does not add
    // a level: "\sub1\" gives 1, "\sub1\c.txt" gives 2.
    auto depth = [](const std::string& p) { return std::count(p.begin(), p.end() - 1, '\\'); };
    std::vector<std::string> rootFolders;
    size_t i = 0;
    for (; i < all.size() && depth(all[i]) == 1; ++i)
        if (all[i].back() == '\\') rootFolders.push_back(all[i]);
    // The loop stops at the first deeper entry, so 5 proves that nothing from a subfolder came
    // before the root's own entries.
    EXPECT_EQ(i, 5u);
    std::reverse(rootFolders.begin(), rootFolders.end());
    std::vector<std::string> groups;
    for (; i < all.size(); ++i) {
        // The first component with both separators: "\sub1\deep\d.txt" gives "\sub1\". A subtree
        // visited in two pieces would put its name into groups twice and fail the comparison.
        std::string top = all[i].substr(0, all[i].find('\\', 1) + 1);
        if (groups.empty() || groups.back() != top) groups.push_back(top);
    }
    // The empty folder contributes no deeper entry, so it can form no group.
    rootFolders.erase(std::remove(rootFolders.begin(), rootFolders.end(), "\\empty\\"), rootFolders.end());
    EXPECT_EQ(groups, rootFolders);  // each subtree walked in one piece, in reverse order
}

TEST_F(FileScannerTest, RepeatedNamesAndPathsAreSuppressed) {
    // a.txt and sub1\A.TXT differ only in case: the second one met is skipped.
    std::vector<std::string> files = WalkFolder("root", 0x10003);
    EXPECT_EQ(files.size(), 5u);
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& p) { return p == "\\a.txt" || p == "\\sub1\\A.TXT"; }),
              1);
    EXPECT_EQ(WalkFolder("root", 0x10005).size(), 6u);  // relative paths all differ
}

// Offers a fixed list of folders in order and keeps the result of each AddDirectory call: 1 for a
// folder that was added, 0 for a missing one. Results pile up in iAdded over repeated use, so a
// test that checks them again must clear it first.
class TAdder : public CFileScanner::MDirectoryAdder {
public:
    explicit TAdder(std::vector<std::string> aFolders) : iFolders(std::move(aFolders)) {}
    void AddDirectories(CFileScanner& aScanner) override {
        for (const std::string& folder : iFolders) {
            Tbuf<512> text(folder.c_str());
            iAdded.push_back(AddDirectory(aScanner, text));
        }
    }
    std::vector<std::string> iFolders;
    std::vector<int32_t> iAdded;
};

TEST_F(FileScannerTest, AddedFoldersLastAddedFirst) {
    test::WriteBytes(iTmp.Os("other/sub1/c.txt"), "other");
    test::WriteBytes(iTmp.Os("other/x.txt"), "x");
    std::string root = iTmp.Sys("root");
    // One folder ends in a separator and the other does not, so both spellings are covered in a
    // single scan.
    std::string other = iTmp.Sys("other") + "\\";
    TAdder adder({root, iTmp.Sys("missing"), other});
    {
        CFileScanner scanner(adder, 0x10000);
        // Checked before First is called: the scanner asks the adder for its folders while it is
        // being constructed.
        EXPECT_EQ(adder.iAdded, (std::vector<int32_t>{1, 0, 1}));
        std::vector<std::string> paths;
        for (CFileScanner::TEntry* e = scanner.First(); e; e = scanner.Next()) paths.push_back(test::Bytes(*e->iPath));
        // The folder added last is listed first; without 0x1 no subfolder is walked.
        ASSERT_EQ(paths.size(), 3u);
        EXPECT_EQ(paths[0], other + "x.txt");
        EXPECT_EQ(Set({paths[1], paths[2]}), (std::set<std::string>{root + "\\a.txt", root + "\\B.DAT"}));
    }
    {
        // 0x40000: the added folders themselves first, then (folders only) below them.
        adder.iAdded.clear();
        CFileScanner scanner(adder, 0x60001);
        std::vector<std::string> paths;
        for (CFileScanner::TEntry* e = scanner.First(); e; e = scanner.Next()) paths.push_back(test::Bytes(*e->iPath));
        ASSERT_GE(paths.size(), 2u);
        EXPECT_EQ(paths[0], other);
        EXPECT_EQ(paths[1], root + "\\");
        EXPECT_EQ(Set(std::vector<std::string>(paths.begin() + 2, paths.end())),
                  (std::set<std::string>{other + "sub1\\", root + "\\sub1\\", root + "\\sub2\\", root + "\\empty\\",
                                         root + "\\sub1\\deep\\"}));
    }
    {
        // Relative paths repeat across added folders: sub1\c.txt is listed once.
        TAdder both({root + "\\", other});
        CFileScanner scanner(both, 0x10005);
        std::vector<std::string> rel;
        for (CFileScanner::TEntry* e = scanner.First(); e; e = scanner.Next())
            rel.push_back(test::Bytes(*e->iPath).substr(size_t(e->iRootLength)));
        // Both folders end in "\", so their relative paths start alike and can be equal.
        EXPECT_EQ(std::count(rel.begin(), rel.end(), "sub1\\c.txt"), 1) << rel.size();
        EXPECT_EQ(rel.size(), 7u);
    }
    TAdder none({iTmp.Sys("missing")});
    CFileScanner empty(none, 0x10001);
    EXPECT_EQ(empty.First(), nullptr);
}

TEST_F(FileScannerTest, FindInDirectories) {
    test::WriteBytes(iTmp.Os("first/same.txt"), "1");
    test::WriteBytes(iTmp.Os("second/same.txt"), "2");
    std::string first = iTmp.Sys("first") + "\\";
    std::string second = iTmp.Sys("second") + "\\";
    TAdder adder({first, second});
    Tbuf<512> out;
    Tbuf<64> same("same.txt");
    EXPECT_EQ(test::Bytes(FindFileInDirectories(out, adder, same, 0)), second + "same.txt");  // added last wins
    Tbuf<64> absent("absent.txt");
    // A miss gives empty text, although the call before it found a path using the same buffer.
    EXPECT_EQ(FindFileInDirectories(out, adder, absent, 0).Length(), 0);

    TAdder rootOnly({iTmp.Sys("root")});
    Tbuf<64> deepFile("d.txt");
    EXPECT_EQ(FindFileInDirectories(out, rootOnly, deepFile, 0).Length(), 0);
    // The last argument set to 1 lets the search go below the added folders; with 0 only their
    // direct entries count.
    EXPECT_EQ(test::Bytes(FindFileInDirectories(out, rootOnly, deepFile, 1)), iTmp.Sys("root") + "\\sub1\\deep\\d.txt");
    Tbuf<64> deep("deep");
    // The folder found comes back without a closing "\", unlike the folder entries of a scan.
    EXPECT_EQ(test::Bytes(FindDirInDirectories(out, rootOnly, deep, 1)), iTmp.Sys("root") + "\\sub1\\deep");
    EXPECT_EQ(FindDirInDirectories(out, rootOnly, deep, 0).Length(), 0);
}

} // namespace

}  // namespace file_scanner_test
