// The catalogue of well-known files: paths by storage kind, the map folder,
// device paths, file types, name suffixes, log trimming and the search folders.
#include <gtest/gtest.h>

#include <string>

#include "device/files/FileManager.h"
#include "tests/device/DeviceTestSupport.h"

namespace test {
// The file's own names, kept apart from those of the files it is compiled with.
namespace file_manager_test {
namespace {

std::string S(const Tdes& aText) { return Bytes(aText); }
// The system's form of an OS path below the temporary folder: "\" for "/"
// after the folder's own part.
class FileManagerTest : public DeviceTest {
protected:
    void TearDown() override {
        CFileManager::ClearMapFolder();
        DeviceTest::TearDown();
    }
    std::string Path(int32_t aNumber) { return S(CFileManager::GetFilePath(aNumber)); }
};

TEST_F(FileManagerTest, FilePathsByStorageKind) {
    // User data path.
    EXPECT_EQ(Path(1), User() + "data.chk");
    EXPECT_EQ(Path(114), User() + "data_ra.chk");
    // Base path, its sub-folders and the roots of their own.
    EXPECT_EQ(Path(91), Base() + "debug\\allowdump.dat");
    EXPECT_EQ(Path(132), Base() + "allowbfu.dat");
    EXPECT_EQ(Path(27), Base() + "art\\crowd.bmp");
    EXPECT_EQ(Path(120), Base() + "art\\cars\\ClassCar.bmp");
    EXPECT_EQ(Path(63), Base() + "statdata\\allowtrip.dat");
    EXPECT_EQ(Path(130), Base() + "privacy\\privacy_offline.cam");
    EXPECT_EQ(Path(4), Base() + "pxvanta.bif");
    EXPECT_EQ(Path(47), Base() + "SDKRegistry\\pelmar.mnu");  // not found: the default root
    MakeBaseFile("pelmar.mnu");  // a new file: its cached absence is forgotten, as creators do
    CFileExistsCache::Instance().Forget(Tptr((Base() + "pelmar.mnu").c_str()));
    EXPECT_EQ(Path(47), Base() + "pelmar.mnu");  // found in the search folder
    EXPECT_EQ(Path(88), User() + "eptsensors.cfg");
    EXPECT_EQ(Path(61), Base());  // no name: the folder of its kind
    EXPECT_EQ(Path(122), Base() + "debugsigusr.dat");
    // Empty answers: number 50, and numbers outside the catalogue.
    EXPECT_EQ(Path(50), "");
    EXPECT_EQ(Path(0), "");
    EXPECT_EQ(Path(134), "");
    EXPECT_EQ(Path(-5), "");

    // The map folder.
    EXPECT_EQ(Path(16), "mapsettings.cfg");
    const std::string map = Base() + "maps\\Monaco\\";
    EXPECT_EQ(CFileManager::SetMapFolder(Tptr(map.c_str())), -1);  // no "mapinfo.dat"
    EXPECT_EQ(CFileManager::HasMapFolder(), 0);
    MakeBaseFile("maps/Monaco/mapinfo.dat");
    CFileExistsCache::Instance().Forget(Tptr((map + "mapinfo.dat").c_str()));
    ASSERT_EQ(CFileManager::SetMapFolder(Tptr(map.c_str())), 0);
    EXPECT_EQ(Path(16), map + "mapsettings.cfg");
    EXPECT_EQ(Path(18), map + "mobile safety cameras.ov2");
    EXPECT_EQ(S(CFileManager::GetDirectoryPath(1)), map);
}

TEST_F(FileManagerTest, FoldersOfKinds) {
    Tbuf<512> out;
    EXPECT_EQ(S(CFileManager::GetDirectory(53, &out)), "helpme\\other\\travelinfo\\");
    EXPECT_EQ(S(CFileManager::GetDirectory(36, &out)), "");
    EXPECT_EQ(S(CFileManager::GetDirectoryPath(31, &out)), Base() + "SDKFileCalls\\");
    EXPECT_EQ(S(CFileManager::GetDirectoryPath(37, &out)), Base() + "movinand\\");
    EXPECT_EQ(S(CFileManager::GetDirectoryPath(44, &out)), User());
    // A fixed system folder of the unit stays below the data root.
    EXPECT_EQ(S(CFileManager::GetDirectory(73, &out)), "var\\tmp\\focus_resources\\");
    EXPECT_EQ(S(CFileManager::GetDirectoryPath(73, &out)), Base() + "var\\tmp\\focus_resources\\");

    EXPECT_EQ(CFileManager::CreateDirectoryOfKind(8, out), 0);
    EXPECT_TRUE(Exists(iTmp.Os("base/contacts")));
    EXPECT_EQ(CFileManager::CreateDirectoryOfKind(8, out), 0);  // existed
    CFileManager::CreateStandardDirectories();
    for (const char* folder : {"itn", "sounds"}) EXPECT_TRUE(Exists(iTmp.Os(std::string("base/") + folder))) << folder;
}

TEST_F(FileManagerTest, SecondPathAndPostcodeFiles) {
    std::filesystem::create_directories(iTmp.Os("card"));
    iHost.iSecond.CopyZ((iTmp.Os("card") + "/").c_str());
    MakeBaseFile("maps/X/mapinfo.dat");
    ASSERT_EQ(CFileManager::SetMapFolder(Tptr((Base() + "maps/X/").c_str())), 0);

    // Only in the second path's "zip" folder: the search finds it there.
    WriteBytes(iTmp.Os("card/zip/great_britain.postal"), "");
    EXPECT_EQ(Path(36), iTmp.Os("card") + "/zip\\great_britain.postal");
    // In the base path's "zip" folder too: that one comes first.
    MakeBaseFile("zip/nederland.postal");
    WriteBytes(iTmp.Os("card/zip/nederland.postal"), "");
    EXPECT_EQ(Path(37), Base() + "zip\\nederland.postal");
    // The other kinds search the second path first, then the base path.
    MakeBaseFile("voices/data07.chk");
    EXPECT_EQ(S(CFileManager::FindVoicePack(7)), Base() + "voices\\data07.chk");
    WriteBytes(iTmp.Os("card/voices/data07.chk"), "");
    WriteBytes(iTmp.Os("card/voices/data123.chk"), "");
    EXPECT_EQ(S(CFileManager::FindVoicePack(123)), iTmp.Os("card") + "/voices\\data123.chk");
    EXPECT_EQ(S(CFileManager::FindVoicePack(8)), "");
}

TEST_F(FileManagerTest, SpeechFilesByLanguage) {
    MakeBaseFile("maps/X/mapinfo.dat");
    const std::string map = Base() + "maps/X/";
    ASSERT_EQ(CFileManager::SetMapFolder(Tptr(map.c_str())), 0);
    EXPECT_EQ(S(CFileManager::GetSpeechFilePath(69, Tptr("ENG"))), map + "cphonemectx.dat");
    MakeBaseFile("maps/X/cspeech_en.dat");
    EXPECT_EQ(S(CFileManager::GetSpeechFilePath(69, Tptr("en UK"))), map + "cspeech_en.dat");
    EXPECT_EQ(S(CFileManager::GetSpeechFilePath(69, Tptr("en"))), map + "cphonemectx.dat");
    EXPECT_EQ(S(CFileManager::GetSpeechFilePath(72, Tptr("ENG"))), Base() + "asr\\yes_no_ENG.ctx");
    EXPECT_EQ(S(CFileManager::GetSpeechFilePath(77, Tptr("ENG"))), Base() + "asr\\recording.ctx");
    EXPECT_EQ(S(CFileManager::GetSpeechFilePath(76, Tptr("fr"))), Base() + "asr\\acmod3200_car_fr_f16_compact_lew2.dat");
}

TEST_F(FileManagerTest, DevicePathsRoundTrip) {
    Tbuf<512> path("/mnt/sdcard/maps/Europe/info.dat");
    CFileManager::ConvertDevicePath(path);
    EXPECT_EQ(S(path), Base() + "maps\\Europe\\info.dat");
    CFileManager::ConvertDevicePath(path);
    EXPECT_EQ(S(path), "/mnt/sdcard/maps/Europe/info.dat");

    path.CopyZ("/MNT/SDCARD/a.txt");  // the root compares without regard to case
    CFileManager::ConvertDevicePath(path);
    EXPECT_EQ(S(path), Base() + "a.txt");

    // Without a second path "/mnt/movinand/" stands for the base path too.
    path.CopyZ("/mnt/movinand/b/c");
    CFileManager::ConvertDevicePath(path);
    EXPECT_EQ(S(path), Base() + "b\\c");

    iHost.iSecond.CopyZ("/media/card/");
    path.CopyZ("/mnt/movinand/b/c");
    CFileManager::ConvertDevicePath(path);
    EXPECT_EQ(S(path), "/media/card/b\\c");
    CFileManager::ConvertDevicePath(path);
    EXPECT_EQ(S(path), "/mnt/movinand/b/c");
}

TEST_F(FileManagerTest, PathPartsAndTypes) {
    const struct {
        const char* iPath;
        const char* iParts[4];
    } rows[] = {
        {"C:\\dir\\name.tar.gz", {"C:\\dir\\", "name.tar", ".gz", "name.tar.gz"}},
        {"name", {"", "name", "", "name"}},
        {"dir\\", {"dir\\", "", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const auto& row : rows) {
        for (int32_t part = 1; part <= 4; ++part) {
            Tptr view;
            CFileManager::PathPart(view, Tptr(row.iPath), part);
            EXPECT_EQ(S(view), row.iParts[part - 1]) << row.iPath << " part " << part;
        }
        Tptr view;
        EXPECT_EQ(S(CFileManager::PathPart(view, Tptr(row.iPath), 5)), "");
    }

    const std::pair<const char*, int32_t> types[] = {{"PHOTO.JPG", 9}, {"a\\b.jpeg", 8}, {"x.Html", 29},
                                                     {"x.htm", 28}, {"x.doc", 0}, {"noext", 0}, {"x.", 0}};
    for (const auto& [name, type] : types) EXPECT_EQ(CFileManager::TypeOfPath(Tptr(name)), type) << name;
    EXPECT_EQ(S(CFileManager::ExtensionForType(2)), ".bif");
    EXPECT_EQ(S(CFileManager::ExtensionForType(35)), ".png");
    EXPECT_EQ(S(CFileManager::ExtensionForType(1)), "");
    EXPECT_EQ(CFileManager::DirectoryKindOfType(7), 11);
    EXPECT_EQ(CFileManager::DirectoryKindOfType(25), 0);
    EXPECT_EQ(CFileManager::HasFileType(Tptr("route.ITN"), 7), 1);
    EXPECT_EQ(CFileManager::HasFileType(Tptr("route.itn"), 1), 0);
    Tbuf<64> path("a.b\\route.itn");
    CFileManager::ReplaceExtension(path, 26);
    EXPECT_EQ(S(path), "a.b\\route.wav");
    CFileManager::SetExtension(path, Tptr(".ogg"));
    EXPECT_EQ(S(path), "a.b\\route.ogg");
    EXPECT_EQ(CFileManager::DirectoryKindOfFile(69), 1);
    EXPECT_EQ(CFileManager::DirectoryKindOfFile(77), 0);
    EXPECT_EQ(CFileManager::DirectoryKindOfFile(26), 36);
    EXPECT_EQ(CFileManager::DirectoryKindOfFile(134), 0);
}

TEST_F(FileManagerTest, NameSuffixAndSmallHelpers) {
    Tbuf<128> path("Trips\\My Route.ITN");
    CFileManager::InsertNameSuffix(path, Tptr("Home Town/2"));
    EXPECT_EQ(S(path), "trips\\my route_home_town_2.itn");
    Tbuf<32> plain("NoDot");
    CFileManager::InsertNameSuffix(plain, Tptr("x"));
    EXPECT_EQ(S(plain), "NoDot");

    EXPECT_EQ(EndsWithCaseless(Tptr("file.TXT"), Tptr(".txt")), 1);
    EXPECT_EQ(EndsWithCaseless(Tptr("txt"), Tptr(".txt")), 0);
    char text[] = "a-b c_9!";
    DotNonAlphanumerics(text);
    EXPECT_STREQ(text, "a.b.c.9.");
}

TEST_F(FileManagerTest, TrimmingKeepsTheTailBehindAMarker) {
    std::string content;
    for (int i = 0; i < 100; ++i) content += char('A' + i % 26);
    MakeBaseFile("log.txt", content);
    const std::string log = Base() + "log.txt";
    testing::internal::CaptureStdout();
    const int32_t size = CFileManager::TrimFileToTail(Tptr(log.c_str()), 40);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Removed temp files /"), std::string::npos) << said;  // paths of this system
    EXPECT_EQ(said.find('\\'), std::string::npos) << said;
    const std::string expected = std::string("<FILETRIMMED>\n\n>\r\n") + content.substr(60);
    EXPECT_EQ(ReadBytes(iTmp.Os("base/log.txt")), expected);
    EXPECT_EQ(size, int32_t(expected.size()));

    // Small enough, empty or missing: left alone.
    EXPECT_EQ(CFileManager::TrimFileToTail(Tptr(log.c_str()), 1000), int32_t(expected.size()));
    MakeBaseFile("empty.txt", "");
    EXPECT_EQ(CFileManager::TrimFileToTail(Tptr((Base() + "empty.txt").c_str()), 10), 0);
    EXPECT_EQ(ReadBytes(iTmp.Os("base/empty.txt")), "");
    EXPECT_EQ(CFileManager::TrimFileToTail(Tptr((Base() + "missing.txt").c_str()), 10), 0);
}

TEST_F(FileManagerTest, PatternsAndCacheKeepingOperations) {
    MakeBaseFile("itn/a.itn");
    MakeBaseFile("itn/b.ITN");
    MakeBaseFile("itn/c.txt");
    const std::string folder = Base() + "itn\\";
    Tbuf<64> name;
    EXPECT_EQ(CFileManager::FindFileWithSuffix(name, Tptr((folder + "*.txt").c_str()), Tptr(".TXT")), 1);
    EXPECT_EQ(S(name), "c.txt");
    EXPECT_EQ(CFileManager::FindFileWithSuffix(name, Tptr((folder + "?.*").c_str()), Tptr(".bmp")), 0);

    const std::string a = folder + "a.itn";
    EXPECT_EQ(FileExistsCached(Tptr(a.c_str())), 1);
    EXPECT_EQ(CFileManager::DeleteMatchingFiles(Tptr((folder + "*.itn").c_str())), 0);
    EXPECT_EQ(FileExistsCached(Tptr(a.c_str())), 0);  // forgotten before deleting
    EXPECT_FALSE(Exists(iTmp.Os("base/itn/b.ITN")));
    EXPECT_TRUE(Exists(iTmp.Os("base/itn/c.txt")));

    const std::string c = folder + "c.txt";
    const std::string d = folder + "d.txt";
    EXPECT_EQ(FileExistsCached(Tptr(d.c_str())), 0);
    EXPECT_EQ(CopyFileUncached(Tptr(c.c_str()), Tptr(d.c_str())), 0);
    EXPECT_EQ(FileExistsCached(Tptr(d.c_str())), 1);
    EXPECT_EQ(ReplaceFileUncached(Tptr(d.c_str()), Tptr(c.c_str())), 0);
    EXPECT_EQ(FileExistsCached(Tptr(d.c_str())), 0);
    EXPECT_EQ(MoveFileUncached(Tptr(c.c_str()), Tptr(d.c_str())), 0);
    EXPECT_EQ(FileExistsCached(Tptr(c.c_str())), 0);
    EXPECT_EQ(FileExistsCached(Tptr(d.c_str())), 1);

    MakeBaseFile("debug/allowdump.dat");
    EXPECT_EQ(WellKnownFileExists(91), 1);
    EXPECT_EQ(DeleteWellKnownFile(91), 0);
    EXPECT_EQ(WellKnownFileExists(91), 0);
    EXPECT_EQ(WellKnownFileExists(50), 0);
}

} // namespace
}  // namespace file_manager_test
} // namespace test
