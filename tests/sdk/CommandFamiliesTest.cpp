// The command families through the host bridge's send-command operation on
// the started navigator with the compiled Monaco map: routes planned,
// reported and cleared; addresses and points looked up; places shown,
// settings changed and the client overlay loaded; favourites and another
// application's own points of interest kept in their files; sound and
// music; the custom screen's calls and the traffic extension; and every
// argument at its limit and beyond.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/PoiCategories.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapVectorOverlay.h"
#include "routing/route/Route.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "search/LocationLists.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/sdk/SdkTestSupport.h"
#include "tracking/GpsTracker.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace command_families_test {

using namespace sdktest;

namespace {

const TPoint KFrom(743350, 4374450);
const TPoint KTo(743750, 4374750);

class CommandFamilies : public testing::Test {
protected:
    void SetUp() override {
        drivetest::TRunOptions options;
        options.iMonaco = true;
        options.iNmea = drivetest::MonacoDrive(KFrom, KTo, 30);
        iView = std::make_unique<drivetest::TDrivingView>(options);
        ASSERT_TRUE(iView->Started());
        CGpsTracker* tracker = Environment().GetGpsTracker();
        ASSERT_NE(tracker, nullptr);
        for (int32_t i = 0; i < 400 && !tracker->HasValidFix(); ++i) iView->Frames(1);
    }
    void TearDown() override { iView.reset(); }
    std::string Send(const std::string& aCommand) { return SendThroughBridge(*iView->Ui().operator->(), aCommand); }
    CGameEnvironment& Environment() { return iView->Environment(); }
    CGameSettings& Settings() { return *Environment().GetSettings(); }
    std::string Folder() { return iView->Ui().iBridge.iFolder.Os(); }
    bool WaitForRoute(int32_t aFrames = 600) {
        for (int32_t i = 0; i < aFrames && !Environment().HasRoute(); ++i) iView->Frames(1);
        return Environment().HasRoute();
    }

    TCommandInterface iInterface;
    std::unique_ptr<drivetest::TDrivingView> iView;
};

TEST_F(CommandFamilies, ARoutePlannedReportedAndCleared) {
    // Without a route: the state 0 and twelve times -1; no coordinates.
    EXPECT_EQ(Send("GetRouteInfo|"), "0|0|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|");
    EXPECT_EQ(Send("GetRouteCoordinates|"), "0|-1|");
    EXPECT_EQ(Send("ClearRoute|"), "-5|");
    EXPECT_EQ(Send("NavigateToCoordinates|7.43|4374750|Dest|"), "-4|");
    EXPECT_EQ(Send("NavigateToCoordinatesV01|743750|4374750|Harbour|"), "0|");
    ASSERT_TRUE(WaitForRoute());
    const std::vector<std::string> info = Fields(Send("GetRouteInfo|"));
    ASSERT_EQ(info.size(), 14u);
    EXPECT_EQ(info[0], "0");
    EXPECT_TRUE(info[1] == "11" || info[1] == "27") << info[1];
    CRoute* route = Environment().GetRoute();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(std::stoi(info[10]), route->GetTotalLength());
    EXPECT_GT(std::stoi(info[10]), 100);
    const int32_t hundredths = route->Node(route->NodeCount() - 1).iTime;
    EXPECT_EQ(std::stoi(info[11]), hundredths >= 1 && hundredths <= 49 ? 1 : (hundredths + 50) / 100);
    // The destination lies at the road next to the point given.
    EXPECT_LT(std::abs(std::stoi(info[4]) - 743750) + std::abs(std::stoi(info[5]) - 4374750), 200);
    // Every node of the route inside the map's rectangle.
    const std::vector<std::string> nodes = Fields(Send("GetRouteCoordinates|"));
    ASSERT_GE(nodes.size(), 2u);
    const int32_t count = std::stoi(nodes[1]);
    ASSERT_EQ(count, route->NodeCount());
    ASSERT_EQ(nodes.size(), size_t(2 + 2 * count));
    const TRect bounds = Environment().GetMapData()->MapBounds();
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(bounds.Contains(TPoint(std::stoi(nodes[2 + 2 * i]), std::stoi(nodes[3 + 2 * i])))) << i;
    // Cleared once; a second time there is nothing to clear.
    EXPECT_EQ(Send("ClearRoute|"), "0|");
    EXPECT_FALSE(Environment().HasRoute());
    EXPECT_EQ(Send("ClearRoute|"), "-5|");
}

TEST_F(CommandFamilies, FavouritesSetReadPlannedToAndCleared) {
    Settings().iFavourites.Clear();
    EXPECT_EQ(Send("NavigateToFavorite|0|"), "-5|");
    EXPECT_EQ(Send("NavigateToFavorite|-1|"), "-5|");
    EXPECT_EQ(Send("SetFavorite|0|0|Harbour|743750|4374750|"), "0|");
    EXPECT_EQ(Send("SetFavorite|0|0|Palace|7.42|4373000|"), "-4|");
    const std::vector<std::string> got = Fields(Send("GetFavorite|0|"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "0");
    EXPECT_EQ(got[2], "Harbour");
    EXPECT_LT(std::abs(std::stoi(got[3]) - 743750) + std::abs(std::stoi(got[4]) - 4374750), 200);
    EXPECT_EQ(Send("GetFavorite|1|"), "-5|");
    EXPECT_EQ(Send("NavigateToFavorite|0|"), "0|");
    ASSERT_TRUE(WaitForRoute());
    // The 49th favourite when 48 exist: answered 0, the list stays at 48.
    Settings().iFavourites.Clear();
    for (int32_t i = 0; i < 48; ++i)
        ASSERT_EQ(Send("SetFavorite|0|0|F" + std::to_string(i) + "|" + std::to_string(743000 + i * 10) + "|4374400|"),
                  "0|");
    EXPECT_EQ(Settings().iFavourites.Count(), 48);
    EXPECT_EQ(Send("SetFavorite|0|0|One more|743500|4374500|"), "0|");
    EXPECT_EQ(Settings().iFavourites.Count(), 48);
    EXPECT_EQ(Send("ClearFavorite|48|"), "-5|");
    EXPECT_EQ(Send("ClearFavorite|0|"), "0|");
    EXPECT_EQ(Settings().iFavourites.Count(), 47);
    EXPECT_EQ(Send("ClearFavorite|x|"), "-4|");
    Settings().iFavourites.Clear();
}

TEST_F(CommandFamilies, AddressesPostcodesAndPointsLookedUp) {
    struct TCase {
        const char* iCommand;
        const char* iReply;
    };
    const TCase cases[] = {
        {"Geocode|Monaco||4|", "-5|"},                     // no street: no search
        {"Geocode|Monaco|Avenue Princesse Grace|10a|", "-4|"},
        {"Geocode|Nowhere City|Avenue Princesse Grace|10|", "-5|"},
        {"GeocodeByPostalCode|FR|75001||", "-8|"},        // not a postcode country
        {"GeocodeByPostalCode|uk|SW1A 1AA||", "-8|"},     // taken, but Monaco does not cover it
        {"GeocodeByPostalCode|UK|SW1A|x|", "-4|"},
        {"GeocodeEx|Monaco|Avenue Princesse Grace|10|Atlantis|", "-5|"},
        {"GetLocationInfo|100000|4374000|", "-5|"},       // outside the map
        {"GetLocationInfo|abc|4374000|", "-4|"},
        {"NavigateToAddress|Monaco|Avenue Princesse Grace|1O|", "-4|"},
        {"NavigateToPostalCode|FR|1||", "-8|"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Send(c.iCommand), c.iReply) << c.iCommand;
    const std::vector<std::string> found = Fields(Send("Geocode|Monaco|Avenue Princesse Grace|10|"));
    ASSERT_EQ(found.size(), 6u) << Send("Geocode|Monaco|Avenue Princesse Grace|10|");
    EXPECT_EQ(found[0], "0");
    EXPECT_EQ(found[5], "Avenue Princesse Grace");
    const std::vector<std::string> withCountry = Fields(Send("GeocodeEx|Monaco|Avenue Princesse Grace|10|Monaco|"));
    ASSERT_EQ(withCountry.size(), 7u);
    EXPECT_EQ(withCountry[1], found[1]);
    EXPECT_EQ(withCountry[6], "MCO");
    const std::vector<std::string> point = Fields(Send("GetLocationInfoEx|743172|4374338|"));
    ASSERT_EQ(point.size(), 8u) << Send("GetLocationInfoEx|743172|4374338|");
    EXPECT_EQ(point[0], "0");
    EXPECT_FALSE(point[4].empty());
}

TEST_F(CommandFamilies, SettingsChangedAndOutOfRangeValuesRefused) {
    struct TCase {
        const char* iCommand;
        const char* iReply;
    };
    const TCase cases[] = {
        {"SetNavigatorProperty|2|9|", "-5|"},   {"SetNavigatorProperty|2|101|", "-5|"},
        {"SetNavigatorProperty|2|10|", "0|"},   {"SetNavigatorProperty|0|1027|", "0|"},
        {"SetNavigatorProperty|0|1026|", "-3|"}, {"SetNavigatorProperty|1|1100|", "0|"},
        {"SetNavigatorProperty|3|501|", "-5|"}, {"SetNavigatorProperty|3|-1|", "-5|"},
        {"SetNavigatorProperty|3|120|", "0|"},  {"SetNavigatorProperty|4|0|", "0|"},
        {"SetNavigatorProperty|5|0|", "-5|"},   {"SetNavigatorProperty|2|1x|", "-4|"},
        {"ChangeSetting|6|", "-5|"},            {"ChangeSetting|-1|", "-5|"},
        {"ChangeSetting|5|", "0|"},             {"ChangeSetting|4|", "0|"},
        {"ChangeSetting|2|", "0|"},             {"ChangeSetting|3|", "0|"},
        {"SetRouteSummaryVisible|1|", "0|"},    {"SetRouteSummaryVisible|on|", "-4|"},
        {"FlashMessage|Hello|1500|", "0|"},     {"FlashMessage|Hello|soon|", "-4|"},
        {"BringNavigatorToForeground|", "0|"},  {"OpenIPODConnection|", "0|"},
        {"SwitchMap|No Such Map|", "-5|"},      {"ShowExactDestination|on|", "-4|"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Send(c.iCommand), c.iReply) << c.iCommand;
    EXPECT_EQ(Settings()[800], 10);
    EXPECT_EQ(Settings()[395], 0);
    EXPECT_EQ(Settings()[396], 14);
    EXPECT_EQ(Settings()[798], 120);
    EXPECT_EQ(Settings()[799], 1);
    EXPECT_EQ(Settings()[657], 0);  // 4 after 5: the safety lock off again
    EXPECT_EQ(Settings()[386], 0);  // night colours on, then day colours
    // The exact-destination option is the renderer's, on for any number
    // but 0.
    ASSERT_NE(Environment().MapRenderer(), nullptr);
    EXPECT_FALSE(Environment().MapRenderer()->ShowExactDestination());
    for (const auto& [command, on] : {std::pair{"ShowExactDestination|7|", true}, {"ShowExactDestination|0|", false},
                                      {"ShowExactDestination|-1|", true}}) {
        EXPECT_EQ(Send(command), "0|") << command;
        EXPECT_EQ(Environment().MapRenderer()->ShowExactDestination(), on) << command;
    }
    Environment().MapRenderer()->SetShowExactDestination(false);
}

TEST_F(CommandFamilies, TheClientOverlayLoadedFromTheDataFolderOnly) {
    // Two records: a line (key 7) and a line (key 9), each 12 words.
    std::vector<uint32_t> words;
    for (uint32_t key : {7u, 9u}) {
        words.push_back((12u << 8) | 1u);
        words.push_back(key);
        for (uint32_t w : {743000u, 4374000u, 743500u, 4374500u, 0x13u, 0xFF0000u}) words.push_back(w);
        words.resize(words.size() + 4);
    }
    std::ofstream(Folder() + "/overlay.gf", std::ios::binary)
        .write(reinterpret_cast<const char*>(words.data()), std::streamsize(words.size() * 4));
    std::ofstream(Folder() + "/../outside.gf") << "x";
    EXPECT_EQ(Send("UseGFFile|overlay.gf|"), "0|");
    EXPECT_EQ(Environment().ClientOverlay().UsedSize(), int32_t(words.size() * 4));
    EXPECT_EQ(Send("EnableGFRecord|9|0|"), "0|");
    EXPECT_EQ(Send("EnableGFRecord|12345|0|"), "0|");  // no such record: nothing changes
    EXPECT_EQ(Send("EnableGFRecord|9|x|"), "-4|");
    for (const char* refused : {"UseGFFile|../outside.gf|", "UseGFFile|/etc/passwd|", "UseGFFile|missing.gf|",
                                "UseGFFile|sub\\overlay.gf|"})
        EXPECT_EQ(Send(refused), "-5|") << refused;
    // A refused file leaves the overlay that was there.
    EXPECT_EQ(Environment().ClientOverlay().UsedSize(), int32_t(words.size() * 4));
    EXPECT_EQ(Send("UseGFFile||"), "0|");
    EXPECT_EQ(Environment().ClientOverlay().UsedSize(), 0);
}

TEST_F(CommandFamilies, AnApplicationsOwnPointsInASetOfItsOwn) {
    EXPECT_EQ(Send("MakePoiVisible|63|1|"), "-5|");
    EXPECT_EQ(Send("MakePoiVisible|-1|1|"), "-5|");
    EXPECT_EQ(Send("MakeUserPoiVisible|My_Set|1|"), "-5|");  // no such set yet
    EXPECT_EQ(Send("AddPoi|My Set|7.43|4374500|Cafe|0|"), "-4|");
    EXPECT_EQ(Send("AddPoi|My Set|100000|4374500|Cafe|0|"), "-5|");  // outside the map: the set stays, empty
    EXPECT_EQ(Send("DeleteClosestPoi|My Set|743500|4374500|"), "-5|");  // no points in it
    EXPECT_EQ(Send("AddPoi|My Set|743500|4374500|Cafe|0|"), "0|");
    EXPECT_EQ(Send("AddPoi|My Set|743700|4374700|Kiosk|0|"), "0|");
    // The set is named with a "." for the blank; its icon lies beside it.
    CPoiCategories* table = Environment().GetPoiCategories();
    ASSERT_NE(table, nullptr);
    int32_t index = -1;
    for (int32_t i = 0; i < table->Count(); ++i)
        if (table->IsUserCategory(i) && std::string(Tbuf<128>(table->GetName(i)).PtrZ()) == "My.Set") index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(table->IsEnabled(index), 1);
    EXPECT_EQ(Send("MakeUserPoiVisible|My.Set|0|"), "0|");
    EXPECT_EQ(table->IsEnabled(index), 0);
    EXPECT_EQ(Send("MakeUserPoiVisible|My.Set|x|"), "-4|");
    EXPECT_EQ(Send("MoveClosestPoi|My.Set|743690|4374690|100000|4374690|"), "-5|");  // outside: nothing moves
    EXPECT_EQ(Send("MoveClosestPoi|My.Set|743690|4374690|743600|4374600|"), "0|");
    EXPECT_EQ(Send("DeleteClosestPoi|My.Set|743510|4374510|"), "0|");
    EXPECT_EQ(Send("DeleteAllPoi|My.Set|"), "0|");
    EXPECT_EQ(Send("DeleteAllPoi|My.Set|"), "-5|");
}

TEST_F(CommandFamilies, SoundAndMusicWithoutTheMusicFeatures) {
    struct TCase {
        const char* iCommand;
        const char* iReply;
    };
    const TCase cases[] = {
        {"PlaySoundFile|x.wav|yes|", "-4|"},       {"PlaySoundFile|../x.wav|1|", "-5|"},
        {"PlaySoundFile|/etc/passwd|1|", "-5|"},   {"PlaySoundChunk|10|", "-5|"},
        {"PlaySoundChunk|x|", "-4|"},              {"SetExternalAudioSinkLineOut|", "-5|"},
        {"SetLinkVolumeToNoise|7|", "0|"},         {"GetLinkVolumeToNoise|", "0|1|"},
        {"SetDockingPreferences|1|2|3|4|5|", "0|"}, {"GetDockingPreferences|", "0|1|2|3|4|0|"},
        {"SetDockingPreferences|1|2|x|4|5|", "-4|"}, {"TTSSpeak|x|hello|", "-4|"},
        {"Mp3Supported|", "0|1|"},                 {"MP3ServerIsBusy|", "-5|"},
        {"MP3GoToNextSong|", "-5|"},               {"MP3GetSongInfo|", "-5|"},
        {"PlayAllMP3lists|", "-5|"},               {"PlayMP3listByIndex|0|", "-5|"},
        {"SetMP3Settings|1|1|1|2|3|x|", "-4|"},    {"MP3Pause|", "0|"},
        {"LoadMP3list|", "-5|"},
        // No phone connected: no call, and answering or hanging up changes nothing.
        {"CallingState|", "0|0|"},                 {"AnswerIncomingCall|", "0|"},
        {"HangUpCall|", "0|"},                     {"CallingState|", "0|0|"},
    };
    Environment().Features().SetFeature(42, 0);
    Environment().Features().SetFeature(43, 0);
    for (const TCase& c : cases) EXPECT_EQ(Send(c.iCommand), c.iReply) << c.iCommand;
    EXPECT_EQ(Send("GetMP3Settings|"), "0|");
    EXPECT_EQ(Send("GetCurrentSoundVolume|"), "0|" + std::to_string(Settings()[800]) + "|");
}

TEST_F(CommandFamilies, TheCustomScreensCallsAndTheTrafficExtension) {
    EXPECT_EQ(Send("SendCallToCustomUI|3|abc|"), "-1|");
    EXPECT_EQ(Send("SendCallToCustomUI|x|abc|"), "-4|");
    EXPECT_EQ(Send("GetResultFromCustomUI|"), "-9|");
    EXPECT_EQ(Send("StopCustomUI|"), "0|");
    EXPECT_EQ(Send("SDKExtension|WEATHER|x()|"), "-3|");
    EXPECT_EQ(Send("SDKExtension||Enable()|"), "-4|");
    const std::string traffic = Send("SDKExtension|traffic|Enable()|");
    if (Environment().GetTrafficManager()) {
        EXPECT_EQ(traffic, "0|1|");
        EXPECT_EQ(Send("SDKExtension|TRAFFIC|Enable(|"), "-4|1|");  // no closing parenthesis: no call
        EXPECT_EQ(Send("SDKExtension|Traffic|Explode()|"), "-4|1|");
    } else {
        EXPECT_EQ(traffic, "-3|");
    }
}

TEST(CallText, NameAndArgumentsOfACall) {
    struct TCase {
        const char* iText;
        bool iCall;
        const char* iName;
        std::vector<std::string> iArguments;
    };
    const TCase cases[] = {
        {"Enable()", true, "Enable", {}},
        {"Set(1, 2)", true, "Set", {"1", "2"}},
        {"Set( a ,\tb\t)", true, "Set", {"a", "b"}},
        {"Set(,)", true, "Set", {"", ""}},
        {"Set( )", true, "Set", {}},
        {"Enable(", false, "", {}},
        {"(1)", false, "", {}},
        {"Enable", false, "", {}},
        {"Set(1,2", false, "", {}},
        {"Set(1)x", false, "", {}},
        {"", false, "", {}},
    };
    for (const TCase& c : cases) {
        std::string_view name;
        std::vector<std::string_view> arguments;
        ASSERT_EQ(ParseCallText(c.iText, name, arguments), c.iCall) << c.iText;
        if (!c.iCall) continue;
        EXPECT_EQ(std::string(name), c.iName) << c.iText;
        EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end()), c.iArguments) << c.iText;
    }
}

// Every command with its arguments at the record's limits: fields of 255
// bytes (a longer one is cut), the largest and smallest numbers and beyond.
// A number written as a number (digits, at most a leading "-") is checked
// against what the command takes: a point off the map, an index past the
// list, a code or a value out of range answer -5, like any value read from
// a shorter text; -4 is for what is no number and for a wrong count. A
// number beyond 32 bits is not wrapped into range: 4294967296 is not
// index 0, 4295710468 (2^32 + 743172) not a point on the map.
TEST_F(CommandFamilies, HugeAndOutOfRangeNumbersAnswerFailedNotBadArgument) {
    Settings().iFavourites.Clear();
    ASSERT_EQ(Send("SetFavorite|0|0|Harbour|743750|4374750|"), "0|");
    const int32_t volume = Settings()[800], night = Settings()[386];
    struct TCase {
        const char* iCommand;
        const char* iReply;
    };
    const TCase cases[] = {
        {"GetLocationInfo|99999999999999999999|4374338|", "-5|"},
        {"GetLocationInfo|743172|-99999999999999999999|", "-5|"},
        {"GetLocationInfo|2147483647|-2147483648|", "-5|"},
        {"GetLocationInfo|4295710468|4374338|", "-5|"},
        {"GetLocationInfoEx|4295710468|4374338|", "-5|"},
        {"GetLocationInfoEx|743172|99999999999999999999|", "-5|"},
        {"GetLocationInfo|7.43172|43.74338|", "-4|"},  // degrees: no number here
        {"GetLocationInfo|+743172|4374338|", "-4|"},
        {"GetLocationInfo| 743172|4374338|", "-4|"},
        {"GetLocationInfo|743172|", "-4|"},
        {"GetLocationInfo|743172|4374338|0|", "-4|"},
        {"NavigateToCoordinates|4295710468|4374338|Far|", "-5|"},
        {"NavigateToFavorite|4294967296|", "-5|"},
        {"GetFavorite|4294967296|", "-5|"},
        {"GetFavorite|99999999999999999999|", "-5|"},
        {"ClearFavorite|4294967296|", "-5|"},
        {"ClearFavorite|-4294967296|", "-5|"},
        {"MakePoiVisible|4294967296|1|", "-5|"},
        {"ChangeSetting|4294967298|", "-5|"},
        {"SetNavigatorProperty|4294967298|50|", "-5|"},
        {"SetNavigatorProperty|2|4294967346|", "-5|"},
        {"SetNavigatorProperty|3|-4294967196|", "-5|"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Send(c.iCommand), c.iReply) << c.iCommand;
    // Nothing the wrapped numbers would have named was touched.
    EXPECT_EQ(Settings().iFavourites.Count(), 1);
    EXPECT_EQ(Settings()[800], volume);
    EXPECT_EQ(Settings()[386], night);
    EXPECT_FALSE(Environment().HasRoute());
    EXPECT_EQ(Fields(Send("GetLocationInfo|743172|4374338|"))[0], "0");
    Settings().iFavourites.Clear();
}

TEST_F(CommandFamilies, ArgumentsAtTheirLimitsAndBeyond) {
    const std::string longText(300, 'x');
    const std::string limits[] = {"2147483647", "-2147483648", "99999999999999999999", "-", "--1", "", longText};
    const CSDKRequestHandler::TEntry* table = CSDKRequestHandler::Table();
    for (int32_t i = 0; i < CSDKRequestHandler::KTableEntries; i += 2) {
        const std::string name = table[i].iName;
        // Those that end the run or open a screen that waits for the user.
        if (name == "StopApplication" || name == "ShowConfirmDialog" || name == "StartCustomUI" ||
            name == "SwitchMap" || name == "TTSSpeak")
            continue;
        for (const std::string& value : limits) {
            std::string command = name + "|";
            for (int32_t a = 0; a < table[i].iArgumentCount; ++a) command += value + "|";
            const std::string reply = Send(command);
            ASSERT_FALSE(reply.empty()) << command.substr(0, 80);
            const int32_t code = std::stoi(reply);
            EXPECT_TRUE(code <= 0 && code >= -9) << command.substr(0, 80) << " -> " << reply;
        }
    }
    // The navigator still answers.
    EXPECT_EQ(Send("GetSdkVersionInfo|"), "0|7.0|208|");
}

}  // namespace

}  // namespace command_families_test
