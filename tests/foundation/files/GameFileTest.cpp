#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/files/GameFile.h"
#include "foundation/files/OpenFileRegistry.h"
#include "foundation/files/SafeFile.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace game_file_test {

namespace {

using test::TTempFolder;

const std::string KMark = "\xEF\xBB\xBF";

TEST(GameFile, ReadWriteLinesSizeAndClosedResults) {
    TTempFolder tmp;
    Tbuf<512> path(tmp.Sys("f.txt").c_str());
    RGameFile file;
    EXPECT_EQ(file.Open(path), -1);
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(file.Tell(), -9000);
    EXPECT_EQ(file.Size(), -9000);
    EXPECT_EQ(file.Write("x", 1), -23);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(file.Close(), 0);

    ASSERT_EQ(file.OpenWrite(path), 0);
    EXPECT_EQ(file.WriteLine("abc"), 0);
    EXPECT_EQ(file.Size(), 5);  // writing: measured at every call
    EXPECT_EQ(file.Write("line2", 5), 0);
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.Tell(), 10);  // asking for the size does not move
    EXPECT_EQ(file.Flush(), 1);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(test::ReadBytes(tmp.Os("f.txt")), "abc\r\nline2");

    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(file.Size(), 10);
    test::WriteBytes(tmp.Os("f.txt"), "abc\r\nline2 and more");
    EXPECT_EQ(file.Size(), 10);  // reading: measured once
    char line[64];
    EXPECT_EQ(file.ReadLine(line, sizeof(line)), 5);
    EXPECT_STREQ(line, "abc\r\n");
    EXPECT_EQ(file.ReadLine(line, 4), 3);  // size - 1 bytes
    EXPECT_STREQ(line, "lin");
    EXPECT_EQ(file.ReadLine(line, sizeof(line)), 11);
    EXPECT_EQ(file.ReadLine(line, sizeof(line)), -1);
    EXPECT_EQ(file.Seek(1), 0);
    EXPECT_EQ(file.Tell(), 1);
    char bytes[4] = {};
    EXPECT_EQ(file.Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "bc\r");
    EXPECT_NE(file.Seek(-5), 0);
    file.Close();

    // Update mode writes at the end.
    ASSERT_EQ(file.OpenWrite(path, nullptr, true), 0);
    EXPECT_EQ(file.Tell(), 19);
    EXPECT_EQ(file.Write("!", 1), 0);
    file.Close();
    EXPECT_EQ(test::ReadBytes(tmp.Os("f.txt")), "abc\r\nline2 and more!");
    // Opening again with a handle that is open closes the old stream first.
    ASSERT_EQ(file.Open(path), 0);
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(file.Size(), 20);
}

// Whole lines, however long: the line ends cut off, a long line's length
// with its start in the buffer, and the next call on the next line.
TEST(GameFile, WholeLinesOfAnyLength) {
    test::TTempFolder tmp;
    const std::string longLine(300, 'x');
    test::WriteBytes(tmp.Os("lines.txt"), "abc\r\n\n" + longLine + "\r\nnext\n1234567\r\n12345678\r\nend\r");
    RGameFile file;
    ASSERT_EQ(file.Open(Tbuf<520>(tmp.Sys("lines.txt").c_str())), 0);
    char line[9];
    const struct { int32_t iLength; const char* iText; } lines[] = {
        {3, "abc"}, {0, ""}, {300, "xxxxxxxx"}, {4, "next"}, {7, "1234567"}, {8, "12345678"}, {3, "end"},
    };
    for (const auto& l : lines) {
        EXPECT_EQ(file.ReadWholeLine(line, int32_t(sizeof line)), l.iLength) << l.iText;
        EXPECT_STREQ(line, l.iText);
    }
    EXPECT_EQ(file.ReadWholeLine(line, int32_t(sizeof line)), -1);
}

TEST(GameFile, PathsReachTheSystemAsUnicode) {
    TTempFolder tmp;
    // 8-bit text (0xE9) and two-byte text (U+0416) both become UTF-8 names.
    Tbuf<512> latin((tmp.Sys() + "\\caf\xE9.txt").c_str());
    Tbuf<512> wide(tmp.Sys().c_str());
    wide.AppendChar('\\');
    wide.AppendChar(EncodeWideChar(0x0416));
    wide.AppendChar('b');
    ASSERT_EQ(wide.IsWide(), 1);
    for (Tdes* path : {static_cast<Tdes*>(&latin), static_cast<Tdes*>(&wide)}) {
        RGameFile file;
        ASSERT_EQ(file.OpenWrite(*path), 0);
        ASSERT_EQ(file.Write("x", 1), 0);
        file.Close();
        ASSERT_EQ(file.Open(*path), 0);
    }
    EXPECT_EQ(test::ReadBytes(tmp.Os("caf\xC3\xA9.txt")), "x");
    EXPECT_EQ(test::ReadBytes(tmp.Os("\xD0\x96" "b")), "x");

    // A file that only the escaped 8-bit form of the path names: it can be
    // read, not opened for writing in place.
    Tbuf<512> escapedOnly(tmp.Sys().c_str());
    escapedOnly.AppendChar('\\');
    escapedOnly.AppendChar(EncodeWideChar(0x0417));
    Tbuf<512> copy(escapedOnly);
    std::string escapedName = copy.EscapedPtrZ();
    escapedName = escapedName.substr(escapedName.rfind('\\') + 1);
    ASSERT_NE(escapedName.find('}'), std::string::npos);
    test::WriteBytes(tmp.Os(escapedName), "escaped");
    RGameFile file;
    ASSERT_EQ(file.Open(escapedOnly), 0);
    char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, 7), 7);
    EXPECT_EQ(std::string(bytes, 7), "escaped");
    file.Close();
    EXPECT_EQ(file.OpenWrite(escapedOnly, nullptr, true), -1);
}

TEST(TextFile, ByteOrderMarkIsHiddenFromPositionsAndSizes) {
    TTempFolder tmp;
    struct TCase {
        std::string content;
        int32_t size;
        int32_t endResult;  // ReadLine at the end of the file
    } cases[] = {
        {KMark + "hello\nwor\xC3\xA9", 11, 0},
        {KMark, 0, 0},
        {"hello\nworld", 11, -1},
    };
    for (const TCase& c : cases) {
        test::WriteBytes(tmp.Os("t.txt"), c.content);
        Tbuf<512> path(tmp.Sys("t.txt").c_str());
        RTextFile file;
        ASSERT_EQ(file.Open(path), 0);
        EXPECT_EQ(file.Tell(), 0);
        EXPECT_EQ(file.Size(), c.size);
        Tbuf<64> line;
        while (file.ReadLine(line) > 0) {}
        EXPECT_EQ(file.ReadLine(line), c.endResult);
        EXPECT_EQ(line.Length(), 0);
        EXPECT_EQ(file.Tell(), c.size);
    }

    test::WriteBytes(tmp.Os("t.txt"), KMark + "hello\ncaf\xC3\xA9\n");
    Tbuf<512> path(tmp.Sys("t.txt").c_str());
    RTextFile file;
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(file.IsUtf8(), 1);
    Tbuf<64> line;
    EXPECT_EQ(file.ReadLine(line), 6);
    EXPECT_EQ(test::Bytes(line), "hello\n");
    EXPECT_EQ(file.ReadLine(line), 6);  // the bytes read; the text is decoded
    EXPECT_EQ(test::Bytes(line), "caf\xE9\n");
    EXPECT_EQ(file.Seek(2), 0);
    EXPECT_EQ(file.Tell(), 2);
    char text[8] = {};
    EXPECT_EQ(file.ReadText(text, 3, false), 3);
    EXPECT_EQ(std::string(text, 3), "llo");
    EXPECT_EQ(file.Seek(1000), 0);  // beyond the end: at the end
    EXPECT_EQ(file.Tell(), file.Size());
    EXPECT_EQ(file.Read(text, 3), 0);
}

TEST(TextFile, WritingAddsTheMarkAndConvertsTwoByteText) {
    TTempFolder tmp;
    Tbuf<512> path(tmp.Sys("w.txt").c_str());
    struct TCase {
        const char* before;  // null: no file
        bool update;
        std::string after;   // after writing "Z"
    } cases[] = {
        {nullptr, false, KMark + "Z"},
        {"old", false, KMark + "Z"},
        {"", true, KMark + "Z"},
        {"abc", true, KMark + "abcZ"},
        {"\xEF\xBB\xBF" "abc", true, KMark + "abcZ"},
    };
    for (const TCase& c : cases) {
        std::filesystem::remove(tmp.Os("w.txt"));
        if (c.before) test::WriteBytes(tmp.Os("w.txt"), c.before);
        RTextFile file;
        ASSERT_EQ(file.OpenWrite(path, nullptr, c.update), 0);
        EXPECT_EQ(file.Write("Z", 1), 0);
        file.Close();
        EXPECT_EQ(test::ReadBytes(tmp.Os("w.txt")), c.after) << (c.before ? c.before : "(none)");
    }

    Tbuf<64> wide("A");
    wide.AppendChar(EncodeWideChar(0x0410));  // CYRILLIC CAPITAL A: two-byte text
    ASSERT_EQ(wide.IsWide(), 1);
    RTextFile file;
    ASSERT_EQ(file.OpenWrite(path), 0);
    EXPECT_EQ(file.Write(wide.Ptr(), wide.ByteLength()), 0);
    EXPECT_EQ(file.WriteLine(wide.PtrZ()), 0);
    EXPECT_EQ(file.WriteLine("plain"), 0);
    file.Close();
    EXPECT_EQ(test::ReadBytes(tmp.Os("w.txt")), KMark + "A\xD0\x90" "A\xD0\x90\r\nplain\r\n");
}

TEST(SafeFile, FailedRewriteKeepsTheOldFile) {
    TTempFolder tmp;
    Tbuf<512> path(tmp.Sys("settings.dat").c_str());
    const std::string backup = tmp.Os("settings.dat.bak");
    const std::string old = "the old settings";

    for (bool injectFailure : {true, false}) {
        test::WriteBytes(tmp.Os("settings.dat"), old);
        test::WriteBytes(backup, "a stale backup");
        // The writer's order: construct, open, write, close, finish.
        CSafeFile* safe = new CSafeFile(path);
        ASSERT_NE(safe, nullptr);
        EXPECT_EQ(safe->BackupMade(), 1);
        // During the rewrite the old bytes live under ".bak" only.
        EXPECT_EQ(test::ReadBytes(backup), old);
        EXPECT_FALSE(test::Exists(tmp.Os("settings.dat")));
        RTextFile file;
        bool failed = file.OpenWrite(path) != 0;
        failed |= file.Write("NEW", 3) != 0;
        Tbuf<64> wide(" SETTINGS");
        wide.AppendChar(EncodeWideChar(0x0416));
        {
            // Converting two-byte text needs a block: without it the write fails midway.
            test::ScopedAllocFailure fail(injectFailure ? 1 : 0, true);
            int32_t written = file.Write(wide.Ptr(), wide.ByteLength());
            EXPECT_EQ(written, injectFailure ? -23 : 0);
            failed |= written != 0;
        }
        file.Close();
        EXPECT_EQ(failed, injectFailure);
        EXPECT_EQ(test::ReadBytes(backup), old);
        EXPECT_EQ(safe->Finish(failed), 1);
        delete safe;
        EXPECT_EQ(test::ReadBytes(tmp.Os("settings.dat")), injectFailure ? old : KMark + "NEW SETTINGS\xD0\x96");
        EXPECT_FALSE(test::Exists(backup));
    }

    // No old file: no backup; after a failure the incomplete file stays.
    Tbuf<512> fresh(tmp.Sys("fresh.dat").c_str());
    CSafeFile safe(fresh);
    EXPECT_EQ(safe.BackupMade(), 0);
    RGameFile file;
    ASSERT_EQ(file.OpenWrite(fresh), 0);
    ASSERT_EQ(file.Write("part", 4), 0);
    file.Close();
    EXPECT_EQ(safe.Finish(true), 1);
    EXPECT_EQ(test::ReadBytes(tmp.Os("fresh.dat")), "part");
    EXPECT_FALSE(test::Exists(tmp.Os("fresh.dat.bak")));
}

TEST(OpenFileRegistry, SixtyFourEntriesAndSuspension) {
    TTempFolder tmp;
    test::WriteBytes(tmp.Os("data.bin"), "0123456789");
    Tbuf<512> path(tmp.Sys("data.bin").c_str());
    Tbuf<512> written(tmp.Sys("out.bin").c_str());
    COpenFileRegistry* registry = new COpenFileRegistry;
    ASSERT_NE(registry, nullptr);
    {
        std::vector<std::unique_ptr<RGameFile>> files;
        for (int32_t i = 0; i < 65; ++i) {
            files.push_back(std::make_unique<RGameFile>());
            ASSERT_EQ(files.back()->Open(path, registry), 0);  // the 65th still opens
        }
        EXPECT_EQ(registry->Count(), 64);
        EXPECT_EQ(registry->IndexOf(files[64].get()), -1);
        EXPECT_EQ(files[64]->RegisteredPath().Length(), 0);
        EXPECT_EQ(test::Bytes(files[3]->RegisteredPath()), test::Bytes(path));
        EXPECT_EQ(registry->Entry(0).iSize, 10);
        EXPECT_EQ(registry->Entry(0).iWriteFlag, 0);

        // Closing removes the entry; the last one takes its place.
        files[0]->Close();
        EXPECT_EQ(registry->Count(), 63);
        EXPECT_EQ(registry->IndexOf(files[63].get()), 0);
        EXPECT_EQ(files[63]->AttachRegistry(registry), 0);
        files.resize(40);  // destroying an open file closes it too
        EXPECT_EQ(registry->Count(), 39);

        RGameFile writer;
        ASSERT_EQ(writer.OpenWrite(written, registry), 0);
        EXPECT_EQ(registry->Entry(registry->IndexOf(&writer)).iSize, -1);
        RGameFile closed;  // an entry whose file is not open at suspension
        ASSERT_GE(registry->Add(&closed, written, true), 0);

        char buffer[4];
        ASSERT_EQ(files[5]->Read(buffer, 4), 4);
        testing::internal::CaptureStdout();
        registry->SuspendAll();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "Skipping close of not open file " + test::Bytes(written) + ".\n");
        for (size_t i = 1; i < files.size(); ++i) EXPECT_EQ(files[i]->IsOpen(), 0) << i;
        EXPECT_EQ(writer.IsOpen(), 0);
        EXPECT_EQ(registry->Count(), 41);  // closing keeps the entries
        EXPECT_EQ(registry->Entry(registry->IndexOf(files[5].get())).iPosition, 4);
        EXPECT_EQ(registry->Entry(registry->IndexOf(files[6].get())).iPosition, 0);

        // Suspended: every add is refused, a file still opens unlisted.
        RGameFile late;
        ASSERT_EQ(late.Open(path, registry), 0);
        EXPECT_EQ(registry->IndexOf(&late), -1);
        EXPECT_EQ(registry->Add(&late, path, false), -1);
        ASSERT_EQ(files[5]->Open(path), 0);
        files[5]->Close();
        EXPECT_EQ(registry->Count(), 41);
        testing::internal::CaptureStdout();
        registry->SuspendAll();  // a second suspension does nothing
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(registry->SuspendCount(), 2);
    }
    delete registry;
}

} // namespace

}  // namespace game_file_test
