// Every address of the OpenStreetMap extract typed into the desktop host as a
// driver types it on the Monaco demo data: the main menu, plan a route, the
// selector's address entry, street and house number; the town, Enter; the
// street as the extract writes it, Enter; the house number, Enter; then the
// route summary and Finished. The addresses (street, number, where they lie,
// the town) are read from the extract here with libosmium, not from the
// compiled map. A few host runs type them all, one after another, in
// parallel.
//
// Each address must end at a place the selector chose (its debug line)
// within 30 m of an object of the extract that carries that address (several
// do for some: "25 Avenue Albert II" is six shops of one block), for at least
// 98 % of them; the chosen title must write the street as the street list
// showed it (the extract's name of the way, not capitalised anew), and the
// route summary that follows must name the chosen street and number. Every
// address that fails is listed with the screens' last word on it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/NameKey.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/search/OsmAddresses.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the demo data a run may write to; the packs and fonts, large and
// only read, linked.
void CopyDemoData(const std::string& aTo) {
    fs::create_directories(aTo);
    for (const fs::directory_entry& entry : fs::directory_iterator(NAV_DEMO_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        const fs::path target = fs::path(aTo) / name;
        const std::string ext = entry.path().extension().string();
        if (ext == ".chk" || ext == ".ttf") fs::create_symlink(fs::canonical(entry.path()), target);
        else fs::copy(entry.path(), target, fs::copy_options::recursive);
    }
}

// Characters of a UTF-8 text, as the host's "char" events take them.
std::vector<uint32_t> CodePoints(const std::string& aUtf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < aUtf8.size();) {
        const unsigned char c = static_cast<unsigned char>(aUtf8[i]);
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t code = n == 1 ? c : c & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < aUtf8.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(aUtf8[i + k]) & 0x3F);
        out.push_back(code);
        i += n;
    }
    return out;
}

// The input of one address from frame aFrame on; returns the frame after it.
// A "command" line marks where the address starts in the host's output (its
// reply line); Escape, pressed enough times, leaves whatever screen the
// previous address ended on for the driving view.
int32_t TypeAddress(std::ostream& aOut, int32_t aFrame, const test::TOsmAddress& aAddress) {
    int32_t f = aFrame;
    aOut << f << " command next address\n";
    for (int32_t k = 0; k < 10; ++k) aOut << f + 2 + 4 * k << " key 27\n";
    f += 45;
    aOut << f << " mainmenu\n";
    // Plan route, go to address, street and house number.
    for (const auto& [at, x] : {std::pair{20, 392}, {40, 392}, {60, 352}})
        aOut << f + at << " down " << x << " 72\n" << f + at + 1 << " up " << x << " 72\n";
    int32_t g = f + 80;
    auto type = [&](const std::string& aText) {
        for (uint32_t c : CodePoints(aText)) aOut << g++ << " char " << c << "\n";
    };
    type(aAddress.iTown);
    g += 20;
    aOut << g << " key 13\n";
    g += 20;
    type(aAddress.iStreet);
    g += 20;
    aOut << g << " key 13\n";
    g += 20;
    type(aAddress.iNumber);
    g += 10;
    aOut << g << " key 13\n";
    // The route is planned and summed up; Finished.
    g += 90;
    aOut << g << " down 396 250\n" << g + 1 << " up 396 250\n";
    return g + 20;
}

struct TOutcome {
    bool iChosen = false;
    std::string iTitle;
    int32_t iX = 0, iY = 0, iEnteredX = 0, iEnteredY = 0;
    std::string iSummaryStreet;
    std::string iSummaryDistance;  // the route's length as the summary writes it
    std::string iWhy;  // the fullest list and the last message the driver saw
    std::string iStreetRow;  // the first row of the street list as far as it was typed
};

// The typed text of a list's debug line ("CAddressStreetBrowser: "Rue": 3 rows: ...").
size_t TypedLength(const std::string& aLine) {
    const size_t open = aLine.find('"'), close = aLine.find("\": ", open + 1);
    return open == std::string::npos || close == std::string::npos ? 0 : close - open;
}

// The host's output of one address: from its command reply to the next.
TOutcome ReadOutcome(const std::string& aPart) {
    TOutcome out;
    std::istringstream in(aPart);
    // The street list as far as it was typed, else the city list: where
    // the driver's way ended.
    std::string line, cities, streets, lastFlash;
    // The pattern is tried only on the selector's own lines: the host writes
    // thousands of others, and the pattern is anchored at their start.
    const char KChoice[] = "CLocationSelectorGadget: cancelled 0, ";
    const std::regex choice("^CLocationSelectorGadget: cancelled 0, \"(.*)\" at (-?\\d+),(-?\\d+), entered (-?\\d+),(-?\\d+)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind(KChoice, 0) == 0 && std::regex_search(line, m, choice)) {
            out.iChosen = true;
            out.iTitle = m[1];
            out.iX = std::stoi(m[2]);
            out.iY = std::stoi(m[3]);
            out.iEnteredX = std::stoi(m[4]);
            out.iEnteredY = std::stoi(m[5]);
        } else if (line.rfind("summary_address_street=S=", 0) == 0) {
            if (out.iChosen) out.iSummaryStreet = line.substr(25);
        } else if (line.rfind("summary_distance=S=", 0) == 0) {
            if (out.iChosen) out.iSummaryDistance = line.substr(19);
        } else if (line.rfind("CAddressStreetBrowser: ", 0) == 0) {
            if (TypedLength(line) >= TypedLength(streets)) streets = line;
        } else if (line.rfind("CAddressBrowseCities: ", 0) == 0) {
            if (TypedLength(line) >= TypedLength(cities)) cities = line;
        } else if (line.rfind("flash_msg=S=", 0) == 0) {
            lastFlash = line.substr(12);
        }
    }
    const size_t rows = streets.find(" rows: ");
    if (rows != std::string::npos) out.iStreetRow = streets.substr(rows + 7, streets.find(" | ", rows) - rows - 7);
    out.iWhy = (streets.empty() ? cities : streets) + (lastFlash.empty() ? "" : " (message \"" + lastFlash + "\")");
    return out;
}

// A copy of the demo data for runs of the host, tips off (as a driver may
// switch them: a tip box takes the keys while it is up, at times an input
// file cannot know), with its working folder's debug settings.
bool PrepareHost(const std::string& aFolder, const std::string& aDebugSettings, std::string& aError) {
    CopyDemoData(aFolder + "/data");
    fs::create_directories(aFolder + "/work");
    const std::string settings = std::string("\"") + NAV_DEMOSETTINGS + "\" \"" + aFolder + "/data\" 354=0 >\"" +
                                 aFolder + "/settings.txt\" 2>&1";
    if (std::system(settings.c_str()) != 0) {
        aError = "demosettings failed: " + ReadText(aFolder + "/settings.txt");
        return false;
    }
    std::ofstream(aFolder + "/work/DebugSettings.ini") << aDebugSettings;
    return true;
}

// One run of the host on the prepared folder: its standard error, empty
// with aError set when it failed.
std::string RunHost(const std::string& aFolder, const std::string& aName, const std::string& aInput, int32_t aFrames,
                    const char* aStart, std::string& aError) {
    const std::string input = aFolder + "/" + aName + ".input", err = aFolder + "/" + aName + ".err";
    std::ofstream(input) << aInput;
    const std::string command = std::string("\"") + NAV_NAVHOST + "\" --headless --virtual-time --data \"" + aFolder +
                                "/data\" --workdir \"" + aFolder + "/work\" --start " + aStart + " --frames " +
                                std::to_string(aFrames) + " --input \"" + input + "\" >\"" + aFolder + "/" + aName +
                                ".out\" 2>\"" + err + "\"";
    if (const int status = std::system(command.c_str()); status != 0) {
        // How it ended and the end of its log: a sanitizer's report or the
        // host's own complaint comes last, after thousands of lines of trace.
        const std::string log = ReadText(err);
        aError = aName + ": navhost failed (" +
                 (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : -1)) +
                 "), the last of its log: " + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        return std::string();
    }
    return ReadText(err);
}

const char KAddressDebugSettings[] =
    "[LocationSelector]\nDescribeChoice=true\n[AddressEntry]\nDescribeRows=true\n[UserInterface]\nDescribeScreens=true\n";
const char KStart[] = "742000,4373500";  // Rue Princesse Antoinette

// Types addresses one after another in one run; their outcomes in order.
std::vector<TOutcome> TypeAddresses(const std::string& aFolder, const std::vector<const test::TOsmAddress*>& aBatch,
                                    std::string& aError) {
    if (!PrepareHost(aFolder, KAddressDebugSettings, aError)) return {};
    std::ostringstream input;
    int32_t frame = 0;
    for (const test::TOsmAddress* address : aBatch) frame = TypeAddress(input, frame, *address);
    const std::string err = RunHost(aFolder, "addresses", input.str(), frame, KStart, aError);
    if (!aError.empty()) return {};
    const std::string marker = "navhost: command reply";
    std::vector<TOutcome> outcomes;
    for (size_t at = err.find(marker); at != std::string::npos;) {
        const size_t next = err.find(marker, at + marker.size());
        outcomes.push_back(ReadOutcome(err.substr(at, next == std::string::npos ? std::string::npos : next - at)));
        at = next;
    }
    if (outcomes.size() != aBatch.size()) aError = "the host answered " + std::to_string(outcomes.size()) + " of " +
                                                   std::to_string(aBatch.size()) + " address markers";
    return outcomes;
}

// The street part of a chosen title ("Avenue des Papalins 8, Monaco"): all
// before its last ", ".
std::string StreetOfTitle(const std::string& aTitle) {
    const size_t comma = aTitle.rfind(", ");
    return comma == std::string::npos ? aTitle : aTitle.substr(0, comma);
}

TEST(AddressEntryHost, EveryAddressOfTheExtractIsReachedByTypingTownStreetAndNumber) {
    std::vector<test::TOsmAddress> addresses;
    std::string error;
    ASSERT_TRUE(test::ReadOsmAddresses(NAV_DEMO_OSM, addresses, error)) << error;
    ASSERT_GT(addresses.size(), 50u);

    constexpr size_t KRuns = 4;
    std::vector<std::vector<const test::TOsmAddress*>> batches(KRuns);
    for (size_t i = 0; i < addresses.size(); ++i) batches[i % KRuns].push_back(&addresses[i]);
    test::TTempFolder root;
    std::vector<std::vector<TOutcome>> outcomes(KRuns);
    std::vector<std::string> errors(KRuns);
    std::vector<std::thread> runs;
    for (size_t r = 0; r < KRuns; ++r)
        runs.emplace_back([&, r] { outcomes[r] = TypeAddresses(root.Os("run" + std::to_string(r)), batches[r], errors[r]); });
    for (std::thread& run : runs) run.join();
    for (size_t r = 0; r < KRuns; ++r) ASSERT_TRUE(errors[r].empty()) << "run " << r << ": " << errors[r];

    int32_t reached = 0, named = 0, chosen = 0, written = 0;
    std::string failures, summaries, rewritten;
    for (size_t r = 0; r < KRuns; ++r)
        for (size_t k = 0; k < batches[r].size(); ++k) {
            const test::TOsmAddress& address = *batches[r][k];
            const TOutcome& outcome = outcomes[r][k];
            const std::string what = address.iNumber + " " + address.iStreet + ", " + address.iTown + " (" +
                                     address.iObject + ")";
            if (!outcome.iChosen) {
                failures += "\n  " + what + ": nothing chosen; last seen: " + outcome.iWhy;
                continue;
            }
            ++chosen;
            // The nearest object of the extract with this address.
            const double lat = outcome.iEnteredY / 100000.0, lon = outcome.iEnteredX / 100000.0;
            double metres = 1e9;
            for (const test::TOsmAddress& same : addresses)
                if (same.iNumber == address.iNumber &&
                    namekey::FromUtf8(same.iStreet) == namekey::FromUtf8(address.iStreet))
                    metres = std::min(metres, same.MetresTo(lat, lon));
            if (metres <= 30) ++reached;
            else failures += "\n  " + what + ": \"" + outcome.iTitle + "\" chosen " + std::to_string(int(metres)) + " m away";
            // The title reads the street as the list showed it, which is
            // the extract's name of the way: not capitalised anew.
            if (StreetOfTitle(outcome.iTitle).rfind(outcome.iStreetRow + " ", 0) == 0) ++written;
            else rewritten += "\n  " + what + ": the list showed \"" + outcome.iStreetRow + "\", the title reads \"" +
                              outcome.iTitle + "\"";
            // The summary names the place chosen.
            if (namekey::FromUtf8(outcome.iSummaryStreet) == namekey::FromUtf8(StreetOfTitle(outcome.iTitle))) ++named;
            else summaries += "\n  " + what + ": chose \"" + outcome.iTitle + "\", the summary reads \"" +
                              outcome.iSummaryStreet + "\"";
        }
    const int32_t total = int32_t(addresses.size());
    RecordProperty("addresses", total);
    RecordProperty("reached", reached);
    std::printf("%d of %d addresses reached within 30 m\n", reached, total);
    EXPECT_GE(reached * 100, total * 98) << reached << " of " << total << " reached; the others:" << failures;
    EXPECT_EQ(named, chosen) << "summaries naming another place:" << summaries;
    EXPECT_EQ(written, chosen) << "titles that write the street otherwise:" << rewritten;
    if (!failures.empty() && reached * 100 >= total * 98) std::printf("not reached:%s\n", failures.c_str());
}

// The number a house number reads as: its leading digits ("4bis" and "4"
// are both 4), -1 without any.
int32_t NumberValue(const std::string& aNumber) {
    size_t n = 0;
    while (n < aNumber.size() && std::isdigit(static_cast<unsigned char>(aNumber[n]))) ++n;
    return n == 0 ? -1 : std::stoi(aNumber.substr(0, n));
}

// Every house of a street whose houses share a number value, "4" and
// "4bis" of Rue de la Colle as much as the five shops of 25 Avenue Albert
// II, typed as written: the selector chooses that very house (its title
// carries the number as typed, and it was entered nearer to an object of
// the extract with that number than to any other house of the street),
// not the first house of the value.
TEST(AddressEntryHost, EveryHouseOfAStreetWhoseHousesShareANumberIsReached) {
    std::vector<test::TOsmAddress> addresses;
    std::string error;
    ASSERT_TRUE(test::ReadOsmAddresses(NAV_DEMO_OSM, addresses, error)) << error;
    // The streets (as their names fold) whose houses share a value, and
    // whether two of those houses are written apart.
    std::map<std::string, std::vector<const test::TOsmAddress*>> streets;
    for (const test::TOsmAddress& a : addresses) streets[namekey::FromUtf8(a.iStreet)].push_back(&a);
    std::vector<const test::TOsmAddress*> typed;
    bool writtenApart = false;
    for (const auto& group : streets) {
        const std::string& street = group.first;
        const std::vector<const test::TOsmAddress*>& houses = group.second;
        bool shared = false;
        for (size_t i = 0; i < houses.size(); ++i)
            for (size_t j = i + 1; j < houses.size(); ++j)
                if (NumberValue(houses[i]->iNumber) >= 0 &&
                    NumberValue(houses[i]->iNumber) == NumberValue(houses[j]->iNumber)) {
                    shared = true;
                    if (houses[i]->iNumber != houses[j]->iNumber) writtenApart = true;
                }
        if (!shared) continue;
        // Each number as written once.
        for (const test::TOsmAddress* house : houses)
            if (std::none_of(typed.begin(), typed.end(), [&](const test::TOsmAddress* t) {
                    return namekey::FromUtf8(t->iStreet) == street && t->iNumber == house->iNumber;
                }))
                typed.push_back(house);
    }
    ASSERT_TRUE(writtenApart) << "the extract has no houses of one number written apart";
    ASSERT_GE(typed.size(), 4u);

    test::TTempFolder root;
    const std::vector<TOutcome> outcomes = TypeAddresses(root.Os("shared"), typed, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(outcomes.size(), typed.size());
    std::string reached;
    for (size_t k = 0; k < typed.size(); ++k) {
        const test::TOsmAddress& address = *typed[k];
        const TOutcome& outcome = outcomes[k];
        const std::string what = address.iNumber + " " + address.iStreet;
        reached += "\n  " + what + ": \"" + outcome.iTitle + "\"";
        ASSERT_TRUE(outcome.iChosen) << what << ": nothing chosen; last seen: " << outcome.iWhy;
        EXPECT_EQ(StreetOfTitle(outcome.iTitle), outcome.iStreetRow + " " + address.iNumber) << what;
        const double lat = outcome.iEnteredY / 100000.0, lon = outcome.iEnteredX / 100000.0;
        double same = 1e9, other = 1e9;
        for (const test::TOsmAddress* house : streets[namekey::FromUtf8(address.iStreet)]) {
            double& nearest = house->iNumber == address.iNumber ? same : other;
            nearest = std::min(nearest, house->MetresTo(lat, lon));
        }
        EXPECT_LE(same, 30) << what << ": entered " << int(same) << " m from it";
        EXPECT_LT(same, other) << what << ": entered " << int(same) << " m from it, " << int(other)
                               << " m from another house of the street";
    }
    std::printf("houses of streets whose houses share a number:%s\n", reached.c_str());
}

}  // namespace

namespace {

// The route summary after choosing a place names the place chosen, not the
// map's address of the point where the route ends: a house that lies nearer
// to another number of its street (8 Avenue des Papalins, whose point is
// nearest to 6), a house of a square beside another street (5 Place du
// Campanin, beside Rue du Campanin), and a favourite by its own name where
// the map would name the tunnel under the quay.
TEST(RouteSummaryHost, NamesThePlaceChosen) {
    test::TTempFolder root;
    std::string error;
    test::TOsmAddress papalins, campanin;
    papalins.iTown = campanin.iTown = "Monaco";
    papalins.iStreet = "Avenue des Papalins";
    papalins.iNumber = "8";
    campanin.iStreet = "Place du Campanin";
    campanin.iNumber = "5";
    const std::vector<TOutcome> outcomes = TypeAddresses(root.Os("addresses"), {&papalins, &campanin}, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& [outcome, street] : {std::pair{outcomes[0], "Avenue des Papalins 8"}, {outcomes[1], "Place du Campanin 5"}}) {
        ASSERT_TRUE(outcome.iChosen) << street << ": " << outcome.iWhy;
        EXPECT_EQ(namekey::FromUtf8(outcome.iSummaryStreet), namekey::FromUtf8(street)) << outcome.iSummaryStreet;
        // The demo data gives the units of the map's country: Monaco's
        // kilometres and metres, not miles and yards.
        EXPECT_TRUE(std::regex_match(outcome.iSummaryDistance, std::regex("[0-9.,]+ (km|m)")))
            << outcome.iSummaryDistance;
    }

    // A favourite added at the quay of the harbour, "Port Hercule", then
    // navigated to from Rue Princesse Antoinette. The menu opens on its
    // third main page ([MainMenu] OpenAt=12), where the host's opening
    // takes Add favourite; My location on the selector's next page.
    const std::string folder = root.Os("favourite");
    ASSERT_TRUE(PrepareHost(folder,
                            "[MainMenu]\nOpenAt=12\n[LocationSelector]\nDescribeChoice=true\n[MapBrowse]\nWord5=0\n"
                            "[UserInterface]\nDescribeScreens=true\n",
                            error))
        << error;
    fs::remove(folder + "/data/Monaco/favourites.dat");
    std::ostringstream add;
    add << "0 mainmenu\n20 down 392 170\n21 up 392 170\n40 down 88 72\n41 up 88 72\n";
    int32_t frame = 60;
    for (uint32_t c : CodePoints("Port Hercule")) add << frame++ << " char " << c << "\n";
    add << frame + 10 << " key 13\n" << frame + 30 << " down 125 218\n" << frame + 31 << " up 125 218\n";
    RunHost(folder, "add", add.str(), frame + 60, "742330,4373420", error);
    ASSERT_TRUE(error.empty()) << error;
    // Back out of Add favourite's selector to the first main page, Navigate
    // to, Go to favourite, its row; the summary.
    const std::string navigate =
        "0 mainmenu\n20 down 395 250\n21 up 395 250\n40 down 392 170\n41 up 392 170\n60 down 88 72\n"
        "61 up 88 72\n80 down 240 72\n81 up 240 72\n100 down 240 43\n101 up 240 43\n";
    const std::string err = RunHost(folder, "navigate", navigate, 250, KStart, error);
    ASSERT_TRUE(error.empty()) << error;
    const TOutcome favourite = ReadOutcome(err);
    ASSERT_TRUE(favourite.iChosen) << err.substr(0, 3000);
    // Typed capitals are kept: "Port Hercule", not "Port hercule".
    EXPECT_EQ(favourite.iTitle, "Port Hercule");
    EXPECT_EQ(favourite.iSummaryStreet, "Port Hercule");
}

}  // namespace
