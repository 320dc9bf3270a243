/*
 * Checks two kinds of binary file against real files in a temporary folder: the package, a header
 * followed by the contents of its files, and the saved camera state. The package tests build
 * headers, parse them back, feed in damaged ones and read a package as a stream. The camera tests
 * save through one manager and store and load through fresh ones, so what is compared has passed
 * through the disk. A DataFolder must exist before the code under test touches a file, since it
 * sets the host's folders. The camera tests also share one free-space figure, which has to be set
 * before a save depends on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "services/cameras/CameraInformation.h"
#include "services/cameras/CameraStateStore.h"
#include "services/files/FileWrapper.h"
#include "services/files/PackageFileStream.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace package_files_test {

using namespace services_test;

namespace {

// A data folder of the test's own as the host's base and user folder.
class DataFolder {
public:
    // The store finds its files through the host values, so they are pointed at the temporary
    // folder for as long as this object lives.
    DataFolder() : iValues((iFolder.Os() + "/").c_str()) { SetHostValues(&iValues); }
    // A destructor's body runs before its members are destroyed, so the pointer to iValues is
    // withdrawn while iValues still exists.
    ~DataFolder() { SetHostValues(nullptr); }
    std::string Os(const std::string& aName = "") const { return iFolder.Os(aName); }
    std::string Sys(const std::string& aName = "") const { return iFolder.Sys(aName); }

private:
    // Must stay declared before iValues: members are built in the order of declaration, and
    // iValues is built from this folder's path.
    test::TTempFolder iFolder;
    TFolderHostValues iValues;
};

// Writes the header into a buffer of exactly the size the wrapper announces, and checks that the
// announced and the written size agree.
TBytes Header(const CFileWrapperInfo& aInfo) {
    TBytes bytes(size_t(aInfo.HeaderSize()));
    EXPECT_EQ(aInfo.WriteHeader(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    return bytes;
}

} // namespace

TEST(FileWrappers, CrcAndTheOneFileHeader) {
    EXPECT_EQ(Crc32Posix(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x765E7680u);
    // With no bytes the running value stays at its start, 0, and the final step turns it into
    // FFFFFFFF.
    EXPECT_EQ(Crc32Posix(nullptr, 0), 0xFFFFFFFFu);
    // In pieces, the same.
    uint32_t crc = Crc32PosixUpdate(0, reinterpret_cast<const uint8_t*>("1234"), 4);
    // Each piece continues from the value of the one before. The final step is taken once, after
    // the last piece.
    crc = Crc32PosixUpdate(crc, reinterpret_cast<const uint8_t*>("56789"), 5);
    EXPECT_EQ(Crc32PosixFinal(crc), 0x765E7680u);

    DataFolder folder;
    test::WriteBytes(folder.Os("hello"), "0123456789");
    CFileWrapperInfo info(7, 1);
    Tbuf<300> path(folder.Sys("hello").c_str());
    ASSERT_EQ(info.AddEntry(path, 0, -1), 1);
    EXPECT_EQ(info.AddEntry(path, 0, -1), 0);  // no empty entry left
    ASSERT_TRUE(info.Finalize());
    // 12 fixed bytes, 9 for the entry (size 4, CRC 4, name length 1), 5 for "hello" and 1 check
    // byte make 27. With the 10 bytes of content the total is 37.
    EXPECT_EQ(info.HeaderSize(), 12 + 9 + 5 + 1);
    EXPECT_EQ(info.TotalSize(), 37u);
    const TBytes header = Header(info);
    ASSERT_EQ(header.size(), 27u);
    const uint32_t fileCrc = Crc32Posix(reinterpret_cast<const uint8_t*>("0123456789"), 10);
    // Numbers are stored low byte first: the total 37 in four bytes, the header size 27 in two,
    // four bytes holding the 7 given to the constructor, the entry count 1 in two, and then the
    // entry's size 10 in four.
    TBytes expected = {37, 0, 0, 0, 27, 0, 7, 0, 0, 0, 1, 0, 10, 0, 0, 0};
    for (int32_t i = 0; i < 4; ++i) expected.push_back(uint8_t(fileCrc >> (8 * i)));
    expected.push_back(5);
    for (char c : std::string("hello")) expected.push_back(uint8_t(c));
    // The last byte is the XOR of all bytes before it, so it can only be worked out once the rest
    // is complete.
    uint8_t x = 0;
    for (uint8_t b : expected) x ^= b;
    expected.push_back(x);
    EXPECT_EQ(Hex(header), Hex(expected));
    EXPECT_EQ(info.Checksum(), x);
    // Too small a buffer: nothing written.
    uint8_t small[26] = {};
    EXPECT_EQ(info.WriteHeader(small, 26), -1);
    EXPECT_EQ(small[0], 0);
}

TEST(FileWrappers, EntryNamesFoldersAndParsing) {
    CFileWrapperInfo names(0, 2);
    // The last argument says where in the path the entry's name begins. -1 takes what follows the
    // last separator, and 1 skips only the leading backslash. Backslashes become "/" in the name.
    names.AddEntry(Tbuf<32>("\\a\\b\\c"), 0, -1);
    names.AddEntry(Tbuf<32>("\\a\\b\\c"), 0, 1);
    Tbuf<64> name;
    names.EntryName(name, 0);
    EXPECT_STREQ(name.PtrZ(), "c");
    names.EntryName(name, 1);
    EXPECT_STREQ(name.PtrZ(), "a/b/c");

    DataFolder folder;
    test::WriteBytes(folder.Os("f.bin"), "xyz");
    CFileWrapperInfo package(0, 2);
    package.AddEntry(Tbuf<300>((folder.Sys() + "\\sub\\").c_str()), 0, int32_t(folder.Sys().size()) + 1);
    package.AddEntry(Tbuf<300>(folder.Sys("f.bin").c_str()), 0, -1);
    // The first entry ends in a separator and so counts as a folder: "sub" need not exist on disk,
    // and it adds neither size nor CRC. The total is therefore the header plus the 3 bytes of
    // "xyz".
    ASSERT_TRUE(package.Finalize());
    EXPECT_EQ(package.Entry(0)->iSize, 0u);
    EXPECT_EQ(package.Entry(0)->iCrc, 0u);
    EXPECT_EQ(package.TotalSize(), uint32_t(package.HeaderSize() + 3));

    // A received header: one leading "/" goes, the base path comes in front.
    CFileWrapperInfo sent(0, 1);
    sent.AddEntry(Tbuf<32>("\\maps\\x.dat"), 0, 0);
    // Finalize is not called because there is no such file, so the size is set by hand.
    sent.Entry(0)->iSize = 4;
    const TBytes bytes = Header(sent);
    CFileWrapperInfo received;
    received.SetBasePath(Tbuf<32>("\\root\\in"));
    // The first argument becomes the directory kind of the parsed entries; it does not come from
    // the header.
    ASSERT_TRUE(received.ParseHeader(9, bytes.data(), int32_t(bytes.size())));
    EXPECT_STREQ(Tbuf<64>(received.Entry(0)->iPath).PtrZ(), "\\root\\in\\maps\\x.dat");
    EXPECT_EQ(received.Entry(0)->iDirectoryKind, 9);
    EXPECT_EQ(received.Entry(0)->iSize, 4u);
    // Truncated, damaged or empty-named headers leave the wrapper empty.
    EXPECT_FALSE(received.ParseHeader(0, bytes.data(), int32_t(bytes.size()) - 1));
    // The entry accepted before is gone too: a failed parse does not leave the old contents in
    // place.
    EXPECT_EQ(received.EntryCount(), 0);
    TBytes damaged = bytes;
    // Byte 14 lies in the entry's size, which begins after the 12 fixed bytes. One flipped bit no
    // longer fits the check byte.
    damaged[14] ^= 1;
    EXPECT_FALSE(received.ParseHeader(0, damaged.data(), int32_t(damaged.size())));
    EXPECT_FALSE(received.ParseHeader(0, bytes.data(), 5));
}

TEST(FileWrappers, NamesThatLeaveTheTargetFolderAreRefused) {
    // Builds a header that is correct in everything but the name, so that a refusal can only be
    // due to the name. For "../x" it has 12 + 8 + 1 + 4 bytes, and byte 4 gets 26 to count the
    // check byte. That size must be filled in before the XOR is taken.
    const auto header = [](const std::string& aName) {
        TBytes bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(aName.size())};
        bytes.insert(bytes.end(), aName.begin(), aName.end());
        bytes[4] = uint8_t(bytes.size() + 1);
        uint8_t x = 0;
        for (uint8_t b : bytes) x ^= b;
        bytes.push_back(x);
        return bytes;
    };
    // One leading "/" is dropped before the check, so "/a/b.txt" passes. "//etc/passwd" still
    // begins with a separator afterwards, and "/" has nothing left. A separator at the end is
    // allowed and names a folder.
    const struct { std::string name; bool taken; } cases[] = {
        {"a/b.txt", true},      {"/a/b.txt", true},     {"folder/", true},   {"../x", false},
        {"a/../../x", false},   {"./x", false},          {"a//b", false},     {"//etc/passwd", false},
        {"a\\..\\x", false},    {"c:x", false},          {"a/\x01", false},   {"..", false},
        {"/", false},           {"a/./b", false},
        // Two-byte text (">>", then a pair per character: "x!" is the
        // 8-bit "x"), checked as the path reads it: "../x", half a
        // character at the end, and "/" or "." spelt as another pair.
        {">>a!/!b!", true},     {">>.!.!/!x!", false},   {">>.O\xe7", false}, {">>a!/!b", false},
        {">>a!S#x!", false},    {">>.!.!S#x!", false},   {">>a!/!.!.!", false}, {">>/!.!.!/!x!", false},
    };
    for (const auto& c : cases) {
        const TBytes bytes = header(c.name);
        CFileWrapperInfo info;
        EXPECT_EQ(info.ParseHeader(0, bytes.data(), int32_t(bytes.size())), c.taken) << c.name;
    }
    {
        // A two-byte name below the base path: the path reads "\in\a\" and
        // the name's own character, the entry's name (after the last
        // separator) that character alone.
        std::string name = ">>a!/!";
        // The character goes into the name as a pair, low byte first, the same order as in "a!".
        const uint16_t wide = EncodeWideChar(0x4E2D);
        name += char(wide & 0xFF);
        name += char(wide >> 8);
        const TBytes bytes = header(name);
        CFileWrapperInfo info;
        info.SetBasePath(Tbuf<8>("\\in"));
        ASSERT_TRUE(info.ParseHeader(0, bytes.data(), int32_t(bytes.size())));
        const Tdes& path = info.Entry(0)->iPath;
        // "\in" is 3 characters, "\a\" 3 more and the wide character 1. A count of 8 would mean
        // the pair had been read as two characters.
        ASSERT_EQ(path.Length(), 7);
        std::u32string read;
        for (int32_t i = 0; i < path.Length(); ++i) read += char32_t(DecodeWideChar(path.CharAt(i)));
        EXPECT_EQ(read, U"\\in\\a\\\u4E2D");
        Tbuf<64> entryName;
        info.EntryName(entryName, 0);
        ASSERT_EQ(entryName.Length(), 1);
        EXPECT_EQ(DecodeWideChar(entryName.CharAt(0)), 0x4E2Du);
    }
    // A single announced file: a plain name of a known type only.
    CFileWrapperInfo single;
    ASSERT_TRUE(single.SetSingleFile(Tbuf<32>("x.ov2"), 1234));
    EXPECT_EQ(single.FileType(), 17);
    EXPECT_EQ(single.Entry(0)->iDirectoryKind, 12);
    EXPECT_EQ(single.Flags(), CFileWrapperInfo::KSingleFileFlags);
    EXPECT_EQ(single.EntryCount(), 1);
    // A single file has no package header around it, so the total is just the announced size.
    EXPECT_EQ(single.TotalSize(), 1234u);
    EXPECT_GT(single.Entry(0)->iDirectoryKind, 0);
    // The refused name also removes the entry set by the successful call above, as the count
    // shows.
    EXPECT_FALSE(single.SetSingleFile(Tbuf<32>("notes.unknownext"), 10));
    EXPECT_EQ(single.EntryCount(), 0);
    EXPECT_FALSE(single.SetSingleFile(Tbuf<32>("page.xml"), 10));  // a type without a folder
    EXPECT_EQ(single.EntryCount(), 0);
    // Either kind of separator is enough for a refusal, even without "..".
    EXPECT_FALSE(single.SetSingleFile(Tbuf<32>("..\\x.ov2"), 10));
    EXPECT_FALSE(single.SetSingleFile(Tbuf<32>("a/x.ov2"), 10));
}

TEST(PackageStream, HeaderThenContentsInPieces) {
    DataFolder folder;
    test::WriteBytes(folder.Os("ten"), "ABCDEFGHIJ");
    test::WriteBytes(folder.Os("none"), "");
    CPackageFileStream stream(nullptr, 0, 2);
    stream.AddFile(Tbuf<300>(folder.Sys("ten").c_str()), 0);
    stream.AddFile(Tbuf<300>(folder.Sys("none").c_str()), 0);
    ASSERT_EQ(stream.ComputeSizes(), 1);
    const int32_t header = stream.Package().HeaderSize();
    TBytes buffer(size_t(header + 100));
    // The header is delivered whole or not at all. The failed call uses nothing up: the next read
    // still begins with the complete header.
    EXPECT_EQ(stream.Read(buffer.data(), header - 1), -1);  // smaller than the header
    // One call goes on through the header and both files as long as there is room. The empty file
    // adds no bytes and does not end the stream.
    EXPECT_EQ(stream.Read(buffer.data(), int32_t(buffer.size())), header + 10);
    EXPECT_EQ(std::string(buffer.begin() + header, buffer.begin() + header + 10), "ABCDEFGHIJ");
    EXPECT_EQ(stream.Read(buffer.data(), int32_t(buffer.size())), 0);
    // Pieces of 3 bytes after the header give the same bytes.
    CPackageFileStream pieces(nullptr, 0, 2);
    pieces.AddFile(Tbuf<300>(folder.Sys("ten").c_str()), 0);
    pieces.AddFile(Tbuf<300>(folder.Sys("ten").c_str()), 0);
    ASSERT_EQ(pieces.ComputeSizes(), 1);
    const int32_t h2 = pieces.Package().HeaderSize();
    std::string all;
    TBytes piece(static_cast<size_t>(h2));
    // A buffer of exactly the header's size gets the header alone, so the reads after it start at
    // the first byte of content.
    ASSERT_EQ(pieces.Read(piece.data(), h2), h2);
    // Each file has 10 bytes, which 3 does not divide, so the pieces do not line up with the
    // border between the files. The text only matches if nothing is lost or repeated there.
    for (int32_t got; (got = pieces.Read(piece.data(), 3)) > 0;) all.append(piece.begin(), piece.begin() + got);
    EXPECT_EQ(all, "ABCDEFGHIJABCDEFGHIJ");
}

TEST(PackageStream, AVanishedOrChangedFileFailsTheRead) {
    DataFolder folder;
    test::WriteBytes(folder.Os("a"), "12345");
    test::WriteBytes(folder.Os("b"), "67890");
    for (int32_t change : {0, 1}) {
        CPackageFileStream stream(nullptr, 0, 2);
        stream.AddFile(Tbuf<300>(folder.Sys("a").c_str()), 0);
        stream.AddFile(Tbuf<300>(folder.Sys("b").c_str()), 0);
        ASSERT_EQ(stream.ComputeSizes(), 1);
        // The sizes were taken by ComputeSizes just before, so the stream already expects 5 bytes
        // from "b". It now finds 4 in one pass and no file in the other.
        if (change) test::WriteBytes(folder.Os("b"), "6789");
        else std::filesystem::remove(folder.Os("b"));
        TBytes buffer(size_t(stream.Package().HeaderSize() + 100));
        // The read fails as a whole, although the header and the first file were still good.
        EXPECT_EQ(stream.Read(buffer.data(), int32_t(buffer.size())), -1) << change;
        // Restores the file for the next pass, whose ComputeSizes needs it complete.
        test::WriteBytes(folder.Os("b"), "67890");
    }
    CPackageFileStream missing(nullptr, 0, 1);
    missing.AddFile(Tbuf<300>(folder.Sys("nothing-here").c_str()), 0);
    // A file missing from the start is noticed here, before anything is read.
    EXPECT_EQ(missing.ComputeSizes(), 0);
}

namespace {

// The free space in kilobytes that the store is told about. It keeps its value from one test to
// the next, so a test sets it before it saves.
uint32_t FreeKb = 10000;
uint32_t TestFreeSpace(const Tdes&) { return FreeKb; }

std::string CameraFile(const DataFolder& aFolder, const char* aName) { return aFolder.Os(std::string("statdata/") + aName); }
std::string CameraFile(const DataFolder& aFolder, const std::string& aName) { return CameraFile(aFolder, aName.c_str()); }

// The special cameras' file by the name the file catalogue gives it.
std::string SpecialCamerasName() {
    // The name is asked for rather than written out, so the tests follow the catalogue if it
    // changes. Only what follows the last separator, of either kind, is kept.
    const std::string path = CFileManager::GetFilePath(CCameraStateStore::KSpecialFile).PtrZ();
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Builds a camera file by hand: signature, version and count, high byte first, then 16 bytes for
// each camera. 1004 becomes 03 EC. The camera's number goes into the low byte of its first value,
// so neighbouring cameras differ.
std::string CameraImage(int32_t aCount, uint8_t aSignature = 0xAF, int32_t aVersion = 1004) {
    std::string image = {char(aSignature), char(aVersion >> 8), char(aVersion & 0xFF)};
    for (int32_t shift : {24, 16, 8, 0}) image += char(aCount >> shift);
    for (int32_t i = 0; i < aCount; ++i)
        for (int32_t k = 0; k < 16; ++k) image += char(k == 3 ? i : 0);
    return image;
}

} // namespace

TEST(CameraStateFiles, SaveAndLoadBackByteForByte) {
    DataFolder folder;
    FreeKb = 10000;
    CCameraInformationManager manager;
    TCameraGrid grid;
    // All four bytes of a member are equal and differ from those of the other members, so a dump
    // shows at a glance which member was written where.
    for (int32_t i = 0; i < 6; ++i) grid.iMember[i] = 0x01010101 * (i + 1);
    manager.SetGrid(grid);
    const int32_t cell = manager.AddCell(742000, 4373000, 7);
    manager.SetCellSecond(cell, -2);
    manager.AddFixedCamera(50, 742393, 4373252, 90);
    manager.AddSpecialCamera(30, 741901, 4375313, -1);
    CCameraStateStore store(manager);
    store.SetFreeSpaceQuery(TestFreeSpace);
    ASSERT_TRUE(store.SaveAll());
    const std::string cells = test::ReadBytes(CameraFile(folder, "cells.cam"));
    // 3 bytes of signature and version, 28 for six grid members and the cell count, and 16 for the
    // one cell.
    ASSERT_EQ(cells.size(), 3u + 28 + 16);
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(cells.data()), 11),
              "AF 03 EC 01 01 01 01 03 03 03 03");  // members 1 then 3
    // The first cell begins at 3 + 28 = 31. Its corner is stored y first: 0042BA08 is 4373000 and
    // 000B5270 is 742000.
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(cells.data()) + 31, 8), "00 42 BA 08 00 0B 52 70");  // y, x
    const std::string fixed = test::ReadBytes(CameraFile(folder, "fixed.cam"));
    // The file's order differs from the arguments of AddFixedCamera: y, x, then 50 and 90.
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(fixed.data()), fixed.size()),
              "AF 03 EC 00 00 00 01 00 42 BB 04 00 0B 53 F9 00 00 00 32 00 00 00 5A");

    // Loading into a new manager makes sure that the values below come from the files.
    CCameraInformationManager loaded;
    CCameraStateStore reader(loaded);
    ASSERT_TRUE(reader.LoadAll());
    ASSERT_EQ(loaded.CellCount(), 1);
    EXPECT_EQ(loaded.Cell(0).iCornerX, 742000);
    // The width comes from the grid's fourth member, so the grid has to be known when the cells
    // are loaded.
    EXPECT_EQ(loaded.Cell(0).iWidth, grid.iMember[3]);
    // A negative value checks that the sign survives the four stored bytes.
    EXPECT_EQ(loaded.Cell(0).iSecond, -2);
    ASSERT_EQ(loaded.FixedCount(), 1);
    EXPECT_EQ(loaded.Fixed(0).iX, 742393);
    ASSERT_EQ(loaded.SpecialCount(), 1);
    EXPECT_EQ(loaded.Special(0).iSecond, -1);
    // The special cameras went to their own file beside the other two.
    ASSERT_TRUE(test::Exists(CameraFile(folder, SpecialCamerasName())));
    EXPECT_NE(SpecialCamerasName(), "fixed.cam");
    EXPECT_EQ(loaded.Grid().iMember[2], grid.iMember[2]);

    // Without cells both files go.
    manager.ClearAll();
    ASSERT_TRUE(store.SaveAll());
    EXPECT_FALSE(test::Exists(CameraFile(folder, "cells.cam")));
    EXPECT_FALSE(test::Exists(CameraFile(folder, "fixed.cam")));
    EXPECT_FALSE(test::Exists(CameraFile(folder, SpecialCamerasName())));
}

TEST(CameraStateFiles, RoomDamageAndTooManyCameras) {
    DataFolder folder;
    CCameraInformationManager manager;
    CCameraStateStore store(manager);
    store.SetFreeSpaceQuery(TestFreeSpace);
    FreeKb = 90;
    EXPECT_TRUE(store.HasNoRoom(10));
    FreeKb = 200;
    // The argument is in bytes, the free space in kilobytes. Some room must remain after the save:
    // of 200 KB, a need of 50 leaves 150 and is accepted, while a need of 100 leaves 100 and is
    // refused.
    EXPECT_FALSE(store.HasNoRoom(50 * 1024));
    EXPECT_TRUE(store.HasNoRoom(100 * 1024));

    // With too little room the save fails and the old file stays whole.
    manager.AddCell(1, 2, 3);
    FreeKb = 10000;
    ASSERT_TRUE(store.SaveAll());
    const std::string before = test::ReadBytes(CameraFile(folder, "cells.cam"));
    manager.AddCell(4, 5, 6);
    FreeKb = 90;
    // The manager now holds two cells but the file only one, so the comparison below would notice
    // even a partial write.
    EXPECT_FALSE(store.SaveAll());
    EXPECT_EQ(test::ReadBytes(CameraFile(folder, "cells.cam")), before);
    EXPECT_EQ(manager.iCellsChanged, 1);  // tried again at the next save

    // 1,001 cameras: not loaded, and the file stays; 1,000 load.
    test::WriteBytes(CameraFile(folder, "fixed.cam"), CameraImage(1001));
    CCameraInformationManager tooMany;
    CCameraStateStore reader(tooMany);
    // The good cells file from the save above is still there, so the failure comes from the camera
    // count alone.
    EXPECT_FALSE(reader.LoadAll());
    EXPECT_EQ(tooMany.FixedCount(), 0);
    EXPECT_TRUE(test::Exists(CameraFile(folder, "fixed.cam")));
    test::WriteBytes(CameraFile(folder, "fixed.cam"), CameraImage(1000));
    CCameraInformationManager thousand;
    CCameraStateStore thousandReader(thousand);
    EXPECT_TRUE(thousandReader.LoadAll());
    EXPECT_EQ(thousand.FixedCount(), 1000);

    // A wrong signature or version deletes the file; a file shorter than its
    // count is not read past its end and goes too.
    for (const std::string& image : {CameraImage(1, 0xAE), CameraImage(1, 0xAF, 1003), CameraImage(2).substr(0, 30)}) {
        test::WriteBytes(CameraFile(folder, SpecialCamerasName()), image);
        CCameraInformationManager m;
        CCameraStateStore r(m);
        EXPECT_FALSE(r.LoadAll());
        EXPECT_FALSE(test::Exists(CameraFile(folder, SpecialCamerasName())));
        EXPECT_EQ(m.SpecialCount(), 0);
    }
    // A grid without cells, which the store never writes: the grid is
    // taken as any other, and the cameras beside it load; saving no cells
    // deletes the file, so the grid is not there after the next start.
    {
        // Starts from the 7 bytes of an image without cameras and inserts six 4-byte members after
        // the version, at 3, 7 and so on up to 23. The zero count moves to the end, where a cells
        // file has it.
        std::string cells = CameraImage(0);
        for (int32_t member = 0; member < 6; ++member)
            cells.insert(3 + 4 * member, std::string{0, 0, 0, char(member + 1)});
        ASSERT_EQ(cells.size(), 3u + 28);
        test::WriteBytes(CameraFile(folder, "cells.cam"), cells);
        test::WriteBytes(CameraFile(folder, "fixed.cam"), CameraImage(2));
        test::WriteBytes(CameraFile(folder, SpecialCamerasName()), CameraImage(1));
        CCameraInformationManager first;
        CCameraStateStore firstReader(first);
        firstReader.SetFreeSpaceQuery(TestFreeSpace);
        EXPECT_TRUE(firstReader.LoadAll());
        EXPECT_EQ(first.CellCount(), 0);
        EXPECT_EQ(first.FixedCount(), 2);
        EXPECT_EQ(first.SpecialCount(), 1);
        ASSERT_TRUE(firstReader.SaveAll());
        // Only the cells file goes. The cameras are still in the manager, so their files stay,
        // unlike after ClearAll.
        EXPECT_FALSE(test::Exists(CameraFile(folder, "cells.cam")));
        CCameraInformationManager again;
        CCameraStateStore againReader(again);
        EXPECT_TRUE(againReader.LoadAll());
        for (int32_t member = 0; member < 6; ++member) EXPECT_EQ(again.Grid().iMember[member], 0) << member;
        EXPECT_EQ(again.FixedCount(), 2);
        EXPECT_EQ(again.SpecialCount(), 1);
        // Clears the folder so that the next case starts without files from this one.
        againReader.DeleteAll();
    }
    // Damaged cells take the camera files with them.
    test::WriteBytes(CameraFile(folder, "cells.cam"), "\xAF\x03");
    test::WriteBytes(CameraFile(folder, SpecialCamerasName()), CameraImage(1));
    CCameraInformationManager m;
    CCameraStateStore r(m);
    EXPECT_FALSE(r.LoadAll());
    EXPECT_FALSE(test::Exists(CameraFile(folder, "cells.cam")));
    EXPECT_FALSE(test::Exists(CameraFile(folder, "fixed.cam")));
    EXPECT_FALSE(test::Exists(CameraFile(folder, SpecialCamerasName())));
}

}  // namespace package_files_test
