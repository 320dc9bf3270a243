// "CurrentMap.dat" written and read back, through the file catalogue too,
// and the host command channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CurrentMapFile.h"
#include "app/HostCommandChannel.h"
#include "app/HostPaths.h"
#include "device/files/FileManager.h"
#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }

class CurrentMapTest : public testing::Test {
protected:
    void SetUp() override {
        ResetHostValues();
        iBase = iTmp.Os("data") + "/";
        std::filesystem::create_directories(iTmp.Os("data"));
        SetBasePath(Tptr(iBase.c_str()));
    }
    void TearDown() override {
        CFileManager::ClearMapFolder();
        ResetHostValues();
    }
    std::string Marker() { return test::ReadBytes(iTmp.Os("data/CurrentMap.dat")); }
    std::string Read() {
        char* folder = ReadCurrentMapFile();
        if (!folder) return "(null)";
        std::string text = folder;
        SysFree(folder);
        return text;
    }
    // The text the system reads back: the base path with "\" separators.
    std::string Back(const std::string& aPath) {
        std::string text = aPath;
        for (char& c : text)
            if (c == '/') c = '\\';
        return text;
    }
    static std::string Record(const std::string& aText) {
        const uint32_t n = uint32_t(aText.size()) + 1;
        return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + aText + '\0';
    }
    test::TTempFolder iTmp;
    std::string iBase;
};

TEST_F(CurrentMapTest, MapBelowTheBaseFolder) {
    ASSERT_EQ(WriteCurrentMapFile(Tptr((iBase + "maps\\Europe").c_str())), 0);
    EXPECT_EQ(Marker(), Record("/mnt/sdcard/maps/Europe\\"));
    EXPECT_EQ(Marker()[0], 25);
    EXPECT_EQ(Read(), Back(iBase) + "maps\\Europe\\");

    // Through the file catalogue: the open map's folder is recorded at each load.
    test::WriteBytes(iTmp.Os("data/maps/Monaco/mapinfo.dat"), "");
    ASSERT_EQ(CFileManager::SetMapFolder(Tptr((iBase + "maps/Monaco/").c_str())), 0);
    ASSERT_EQ(CFileManager::WriteCurrentMapPath(), 0);
    EXPECT_EQ(Marker(), Record("/mnt/sdcard/maps/Monaco/"));
    Tbuf<512> folder;
    ASSERT_EQ(CFileManager::ReadCurrentMapPath(folder), 1);
    EXPECT_EQ(S(folder), Back(iBase) + "maps\\Monaco\\");
    // What was read back opens the same map again.
    EXPECT_EQ(CFileManager::SetMapFolder(folder), 0);
}

TEST_F(CurrentMapTest, MapBelowTheSecondFolder) {
    const std::string card = iTmp.Os("card") + "/";
    SetSecondPath(Tptr(card.c_str()));
    ASSERT_EQ(WriteCurrentMapFile(Tptr((card + "maps\\X\\").c_str())), 0);
    EXPECT_EQ(Marker(), Record("/mnt/movinand/maps/X/"));
    EXPECT_EQ(Read(), Back(card) + "maps\\X\\");
    // The base path matches without regard to case and to the separator.
    std::string upper = Back(iBase);
    for (char& c : upper) c = char(std::toupper(c));
    ASSERT_EQ(WriteCurrentMapFile(Tptr((upper + "m").c_str())), 0);
    EXPECT_EQ(Marker(), Record("/mnt/sdcard/m\\"));
}

TEST_F(CurrentMapTest, BadMarkersGiveNull) {
    EXPECT_EQ(Read(), "(null)");  // missing
    const std::string path = iTmp.Os("data/CurrentMap.dat");
    const struct {
        std::string iBytes;
        std::string iRead;
    } rows[] = {
        {Record("/MNT/SDCARD/maps/A/"), "maps\\A\\"},
        {Record("/mnt/movinand/B/"), "B\\"},  // no second path: the base path
        {Record("/mnt/other/B/"), "(null)"},
        {Record("mnt/sdcard/B/"), "(null)"},
        {std::string("\x0a\0\0\0/mnt/sd", 10), "(null)"},  // shorter than its count
        {std::string("\x04\x01\0\0", 4) + std::string(260, 'a'), "(null)"},  // count 260
        {std::string("\x02\0", 2), "(null)"},
        {Record("/mnt/sdcard/" + std::string(250, 'x')), "(null)"},  // too long for the answer
    };
    for (const auto& row : rows) {
        test::WriteBytes(path, row.iBytes);
        const std::string expected = row.iRead == "(null)" ? row.iRead : Back(iBase) + row.iRead;
        EXPECT_EQ(Read(), expected) << row.iBytes.substr(4);
    }
}

TEST_F(CurrentMapTest, UnwritableMarkerIsNotWritten) {
    SetBasePath(Tptr(iTmp.Os("missing/").c_str()));
    EXPECT_EQ(WriteCurrentMapFile(Tptr("/x/")), 0);
    EXPECT_FALSE(test::Exists(iTmp.Os("missing/CurrentMap.dat")));
}

// ---- command channel ---------------------------------------------------------------

// A plain argument list: "|"-terminated fields.
class TTestArguments : public MArguments {
public:
    void Clear() override { iText.assign(1, '\0'); iFields.clear(); }
    int32_t AppendField(const char* aField) override {
        std::string text = iText.c_str();
        const int32_t before = int32_t(text.size());
        text += std::string(aField) + "|";
        iText = text + '\0';
        return before;
    }
    char* Text() override { return iText.data(); }
    int32_t Parse() override {
        iFields.clear();
        std::string text = iText.c_str(), field;
        for (char c : text) {
            if (c == '|') { iFields.push_back(field); field.clear(); } else field += c;
        }
        return int32_t(iFields.size());
    }
    int32_t FieldCount() override { return int32_t(iFields.size()); }
    const char* Field(int32_t aIndex) override {
        return aIndex >= 0 && aIndex < FieldCount() ? iFields[size_t(aIndex)].c_str() : nullptr;
    }
    int32_t Reserve(int32_t aBytes) override {
        Clear();
        iText.assign(size_t(aBytes) * 2, '\0');
        return 1;
    }
    std::string iText = std::string(1, '\0');
    std::vector<std::string> iFields;
};

class TRecorder : public MHostCommandReply {
public:
    void OnReply(const char* aText, const char* aStatus, int32_t aValue) override {
        iReplies.push_back(std::string(aText ? aText : "(null)") + "/" + aStatus + "/" + std::to_string(aValue));
    }
    std::vector<std::string> iReplies;
};

class TEchoHandler : public MCommandHandlerInterface {
public:
    void HandleCommand(MPelmarCommunicationLayerInterface& aChannel, int32_t aTicket) override {
        MArguments& arguments = *aChannel.Arguments();
        iSeen.clear();
        for (int32_t i = 0; i < arguments.FieldCount(); ++i) iSeen.push_back(arguments.Field(i));
        iTicket = aTicket;
        aChannel.StartReply(nullptr);
        aChannel.AppendField("0");
        aChannel.AppendField(iSeen.empty() ? "" : iSeen[0].c_str());
        aChannel.Send();
    }
    std::vector<std::string> iSeen;
    int32_t iTicket = 0;
};

TEST(HostCommandChannel, OneCommandAtATimeDeliveredOnTheNextFrame) {
    CPelmarInternalLayer::SetArgumentsFactory([](int32_t aMaxFields) -> MArguments* {
        EXPECT_EQ(aMaxFields, 124);
        return new TTestArguments;
    });
    CPelmarInternalLayer channel;
    TRecorder first;
    TRecorder second;
    TEchoHandler handler;
    EXPECT_FALSE(channel.HasPendingCommand());
    channel.DeliverPending(handler);  // nothing pending: nothing happens
    EXPECT_TRUE(first.iReplies.empty());

    EXPECT_EQ(channel.QueueCommand("NavigateToFavorite|3|", &first, 7), 1);
    EXPECT_EQ(channel.QueueCommand("Other|", &second, 9), 0);
    EXPECT_EQ(channel.QueueCommand("Other|", nullptr, 9), 0);  // no reply object: told nothing
    EXPECT_EQ(second.iReplies, std::vector<std::string>{"(null)/Busy/0"});
    EXPECT_TRUE(channel.HasPendingCommand());

    channel.DeliverPending(handler);
    EXPECT_EQ(handler.iSeen, (std::vector<std::string>{"NavigateToFavorite", "3"}));
    EXPECT_EQ(handler.iTicket, 1);
    EXPECT_FALSE(channel.HasPendingCommand());
    EXPECT_EQ(first.iReplies, std::vector<std::string>{"0|NavigateToFavorite|//7"});

    // The reply object stays until the next command replaces it.
    channel.SendReply();
    EXPECT_EQ(first.iReplies.size(), 2u);
    EXPECT_EQ(channel.IsFinished(nullptr), 1);

    // At most 511 bytes are kept.
    const std::string longText(600, 'L');
    EXPECT_EQ(channel.QueueCommand(longText.c_str(), &second, 1), 1);
    channel.DeliverPending(handler);
    EXPECT_EQ(handler.iSeen.size(), 0u);  // no separator: no field
    CPelmarInternalLayer::SetArgumentsFactory(nullptr);
}

TEST(HostCommandChannel, WithoutAnArgumentListCommandsAreAnsweredUnhandled) {
    CPelmarInternalLayer channel;
    TRecorder reply;
    TEchoHandler handler;
    channel.QueueCommand("Ping|", &reply, 4);
    channel.DeliverPending(handler);
    EXPECT_TRUE(handler.iSeen.empty());
    EXPECT_EQ(reply.iReplies, std::vector<std::string>{"//4"});
    EXPECT_FALSE(channel.HasPendingCommand());
}

} // namespace
