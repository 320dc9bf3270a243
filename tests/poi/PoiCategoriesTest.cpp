// The categories: links, warnings and the user's own point files (made,
// filled, read again by a new start, damaged), and the point texts.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "DataCore/Database/streets/Location.h"
#include "poi/PoiDataSource.h"
#include "tests/poi/PoiTestSupport.h"

namespace {

using poitest::TLoaded;
using poitest::TScratch;

// A drawn map database: one point in each of a few categories.
std::string DrawnMap(const TScratch& aScratch) {
    std::vector<mapwriter::TPoiDesc> points;
    for (int32_t id : {7311, 7315, 9380, 9361, 9362, 9150}) {
        mapwriter::TPoiDesc p;
        p.iCategory = id;
        // The last two digits of the id set the longitude, so each point gets a place of its own:
        // 9150 lies at 742050, where the warning test looks for it.
        p.iX = 742000 + id % 100;
        p.iY = 4373500;
        p.iName = "P" + std::to_string(id);
        points.push_back(p);
    }
    const std::string folder = aScratch.Folder("map");
    // The whole standard category table is written, not just the six categories with a point, so
    // tests can also look up ids such as 9363 and 9376.
    poitest::WriteBytes(folder + "poi.dat", mapwriter::WritePoiDatabase(mapwriter::StandardPoiCategories(), points));
    return folder;
}

// Switching a parent carries over to its linked children, while switching a child leaves the
// parent as it was. Entry, SetEnabled and IsEnabled take an index, so the ids are turned into
// indexes first.
TEST(PoiCategories, AParentSwitchesItsChildren) {
    TScratch scratch;
    TLoaded loaded(DrawnMap(scratch), scratch.Folder("user"));
    CPoiCategories& c = loaded.iCategories;
    // The user folder is empty, so no user category adds to the count.
    ASSERT_EQ(c.Count(), int32_t(mapwriter::StandardPoiCategories().size()));
    const int32_t shop = loaded.Index(9361), supermarket = loaded.Index(9362), bakery = loaded.Index(9363);
    const int32_t restaurant = loaded.Index(7315), fastFood = loaded.Index(9380), cafe = loaded.Index(9376);
    EXPECT_EQ(c.Entry(shop).iHasChildren, 1);
    EXPECT_EQ(c.Entry(supermarket).iLinked, 1);
    // A linked child gives its parent's id as its group. The parent has no group (-1) but is its
    // own display group.
    EXPECT_EQ(c.GetGroupId(supermarket), 9361);
    EXPECT_EQ(c.GetDisplayGroup(supermarket), 9361);
    EXPECT_EQ(c.GetDisplayGroup(shop), 9361);
    EXPECT_EQ(c.GetGroupId(shop), -1);
    c.SetEnabled(shop, 0);
    // One sum covers the parent and both children: any of them still on would lift it above 0.
    EXPECT_EQ(c.IsEnabled(supermarket) + c.IsEnabled(bakery) + c.IsEnabled(shop), 0);
    c.SetEnabled(supermarket, 1);  // a child alone
    EXPECT_EQ(c.IsEnabled(supermarket), 1);
    EXPECT_EQ(c.IsEnabled(shop), 0);
    c.SetEnabled(restaurant, 0);
    EXPECT_EQ(c.IsEnabled(fastFood), 0);
    EXPECT_EQ(c.IsEnabled(cafe), 1);  // not linked
    c.SetEnabled(restaurant, 1);
    EXPECT_EQ(c.IsEnabled(fastFood), 1);
    // Names and ids.
    EXPECT_EQ(PoiUtf8(c.GetName(restaurant)), "Restaurant");
    EXPECT_EQ(c.GetNameTextId(restaurant), 1708 + 31);
    EXPECT_EQ(c.GetNameTextId(loaded.Index(9150)), KPoiOwnName);
    // The lookup ignores case: the category is stored as "Restaurant".
    EXPECT_EQ(c.FindByName(Tbuf<32>("RESTAURANT")), restaurant);
    // An unknown id gives -1. TLoaded::Index passes that on unchecked, so a mistyped id in a test
    // turns into a negative index.
    EXPECT_EQ(c.FindById(12345), -1);
    EXPECT_TRUE(c.Contains(7311));
    EXPECT_EQ(c.GetDisplayFlag(loaded.Index(9150)), 1);
    EXPECT_EQ(c.GetDisplayFlag(restaurant), 0);
    EXPECT_FALSE(c.IsUserCategory(restaurant));
}

TEST(PoiCategories, Warnings) {
    TScratch scratch;
    TLoaded loaded(DrawnMap(scratch), scratch.Folder("user"));
    CPoiCategories& c = loaded.iCategories;
    const int32_t camera = loaded.Index(9150), fuel = loaded.Index(7311);
    // Defaults: 5,000 m with a shared warning, else 2,500 m; in yards.
    EXPECT_EQ(PoiWarningDistance(c.Entry(camera), 0), 5000);
    EXPECT_EQ(PoiWarningDistance(c.Entry(fuel), 0), 2500);
    // 2,500 m / 0.9144 = 2,734.03, given in whole yards.
    EXPECT_EQ(PoiWarningDistance(c.Entry(fuel), 1), 2734);
    c.SetWarning(fuel, 1, 100, 1, 20, -7, 3, 2, Tbuf<16>("bell"));  // 100 yards
    EXPECT_EQ(c.Entry(fuel).iWarnDistance, 96);  // (100 + 5) x 9144 / 10000
    // The sound went in as -7 and is stored without its sign.
    EXPECT_EQ(c.Entry(fuel).iSoundObject, 7);
    EXPECT_EQ(c.Entry(fuel).iWarnOn, 1);
    c.SetWarning(-1, 1, 100, 0, 20, 1, 1, 2, Tbuf<4>());  // nothing
    TPoiWarning w;
    // These values are read after the call with index -1, so they also show that it left the fuel
    // category alone.
    ASSERT_TRUE(c.GetWarning(fuel, w));
    EXPECT_EQ(w.iCategoryId, 7311);
    EXPECT_EQ(w.iEffectiveDistance, 96);
    EXPECT_EQ(w.iValue, 20);
    EXPECT_EQ(w.iFlag, 3);
    EXPECT_EQ(PoiUtf8(w.iText), "bell");
    // Count() is one past the last index and must be refused.
    EXPECT_FALSE(c.GetWarning(c.Count(), w));
    c.SetWatched(fuel, 1);
    // The warning was filled before the switch, so it is fetched again to see the new iWatched.
    ASSERT_TRUE(c.GetWarning(fuel, w));
    EXPECT_EQ(w.iWatched, 1);
    c.SwitchWarningOff(fuel);
    EXPECT_EQ(c.Entry(fuel).iWarnOn, 0);

    // Which warnings differ from the default (and so are stored).
    struct TCase {
        // The fields stand in another order than SetWarning's parameters; the loop below matches
        // them up. The two rows with iDiffers 0 hold the defaults, and each other row changes one
        // thing: the distance, kind, sound, value, flag or text.
        int32_t iCategory, iDistance, iKind, iSound, iValue, iFlag;
        const char* iText;
        int32_t iDiffers;
    } cases[] = {
        {fuel, 0, 2, 14, 15, 1, "", 0},       {fuel, 300, 2, 14, 15, 1, "", 1},
        {camera, 5000, 2, 14, 15, 1, "", 0},  {camera, 5000, 1, 14, 15, 1, "", 1},
        {camera, 5000, 2, 13, 15, 1, "", 1},  {camera, 4000, 2, 14, 15, 1, "", 1},
        {camera, 5000, 2, 14, 16, 1, "", 1},  {camera, 5000, 2, 14, 15, 0, "", 1},
        {camera, 5000, 2, 14, 15, 1, "x", 1},
    };
    for (const TCase& k : cases) {
        // The listed settings are written anew on each pass, so no row leans on the one before it.
        c.SetWarning(k.iCategory, 1, k.iDistance, 0, k.iValue, k.iSound, k.iFlag, k.iKind, Tbuf<8>(k.iText));
        // The 14 passed here is the sound that counts as the default, which is why the row with 13
        // differs.
        EXPECT_EQ(PoiCategoryWarningDiffers(c.Entry(k.iCategory), 14), k.iDiffers)
            << k.iCategory << " " << k.iDistance << " " << k.iKind << " " << k.iSound;
    }
    // The warner's points around a place.
    TPoiWarningPoint points[4];
    // The last argument is the room in the array; the result is the number of points filled in.
    EXPECT_EQ(c.PointsNear(camera, TPoint(742050, 4373500), 100, points, 4), 1);
    EXPECT_EQ(points[0].iPosition, TPoint(742050, 4373500));
    EXPECT_EQ(PoiUtf8(points[0].iName), "P9150");
    // From 950 units further east the same range no longer reaches the camera.
    EXPECT_EQ(c.PointsNear(camera, TPoint(743000, 4373500), 100, points, 4), 0);
}

TEST(PoiCategories, UserFilesAcrossARestart) {
    TScratch scratch;
    // Folder makes just user/, not poi/ below it, so creating the first category has to cope with
    // a folder that does not exist yet.
    const std::string map = DrawnMap(scratch), user = scratch.Folder("user") + "poi/";
    int32_t id = 0;
    {
        // This set lives in a block of its own and is gone before the next start, so what that
        // start finds has come from the files.
        TLoaded loaded(map, user);
        const int32_t before = loaded.iCategories.Count();
        EXPECT_EQ(loaded.iSets.CreateUserCategory(Tbuf<32>("My Friends"), loaded.iCategories, 0), 0);
        // Names that differ only in case count as the same, and the second one is refused with
        // -11.
        EXPECT_EQ(loaded.iSets.CreateUserCategory(Tbuf<32>("my friends"), loaded.iCategories, 0), -11);
        EXPECT_EQ(loaded.iSets.CreateUserCategory(Tbuf<32>("a/b"), loaded.iCategories, 0), KErrBadInput);
        // One more category, not three: the two refused names left nothing behind.
        ASSERT_EQ(loaded.iCategories.Count(), before + 1);
        ASSERT_EQ(loaded.iSets.FindUserCategoryForFile(Tbuf<32>("MY FRIENDS"), id), 1);
        EXPECT_GE(id, KPoiFirstUserCategory);
        const int32_t index = loaded.Index(id);
        EXPECT_TRUE(loaded.iCategories.IsUserCategory(index));
        EXPECT_EQ(PoiUtf8(loaded.iCategories.GetName(index)), "My Friends");
        // The quotes in this name and the comma in the next one mean something in a CSV file, so
        // they test that writing and reading undo each other.
        EXPECT_EQ(loaded.iSets.AddUserPoi(id, TPoint(742100, 4373600), Tbuf<32>("Anna \"A\" B"), Tbuf<32>("+377 1234")), 0);
        TLocation place;
        place.iPoint = TPoint(742200, 4373700);
        place.iTitle.CopyZ("Bob's, at home");
        EXPECT_EQ(loaded.iSets.AddUserPoi(id, place), 0);
        // A point without a name is refused, just as a line without one is refused when a file is
        // read.
        EXPECT_EQ(loaded.iSets.AddUserPoi(id, TPoint(742300, 4373800), Tbuf<4>(), Tbuf<4>()), KErrBadInput);
        EXPECT_EQ(loaded.iSets.AddUserPoi(99, TPoint(742300, 4373800), Tbuf<4>("x"), Tbuf<4>()), KErrNotFound);
        loaded.iCategories.SetEnabled(index, 0);
    }
    // A new start reads the file again: the same id, both points.
    TLoaded again(map, user);
    // An empty report means that no line written by the first start was refused by this one.
    EXPECT_TRUE(again.iSets.Report().empty()) << again.iSets.Report();
    const int32_t index = again.Index(id);
    ASSERT_GE(index, 0);
    std::unique_ptr<CPOIDataSource> source(CreatePOIDataSource(0, index, again.iCategories, again.iSets, nullptr));
    // The centre is the first point itself, so it comes first at distance 0 and the other second.
    // The result indexes below rely on that order.
    source->SetCentre(742100, 4373600);
    ASSERT_EQ(source->Search(0), 0);
    ASSERT_EQ(source->ResultCount(), 2);
    // The mark after the separator works in reverse: a number given with "+" is kept without it,
    // and one given without "+" gets it.
    EXPECT_EQ(PoiUtf8(source->GetResult(0)->iText), "Anna \"A\" B>377 1234");
    EXPECT_EQ(poitest::Name(source->GetResult(1)->iText), "Bob's, at home");
    Tbuf<256> html;
    EXPECT_EQ(again.iSets.GetDescriptionHtml(source->GetResult(0)->iPlace, html, index, 0), 0);
    // The "+" is back for display. The position has the latitude first, with five decimals: y
    // 4373600 reads 43.73600.
    EXPECT_EQ(PoiUtf8(html), "Anna \"A\" B<BR>+377 1234<BR>43.73600, 7.42100");
    // Deleting the first point keeps the other, also for the next start.
    EXPECT_EQ(again.iSets.DeleteUserPoi(id, source->GetResult(0)->iPlace), 0);
    {
        // This start happens while the set that deleted the point is still alive, so the deletion
        // must already be in the file and cannot wait for a destructor.
        TLoaded third(map, user);
        std::unique_ptr<CPOIDataSource> s(CreatePOIDataSource(0, third.Index(id), third.iCategories, third.iSets, nullptr));
        s->SetCentre(742100, 4373600);
        ASSERT_EQ(s->Search(0), 0);
        ASSERT_EQ(s->ResultCount(), 1);
        EXPECT_EQ(poitest::Name(s->GetResult(0)->iText), "Bob's, at home");
    }
    EXPECT_TRUE(again.iSets.UserSetExists(Tbuf<32>("My Friends")));
    EXPECT_EQ(again.iSets.DeleteUserCategory(id, again.iCategories, 0), 0);
    EXPECT_FALSE(again.iSets.UserSetExists(Tbuf<32>("My Friends")));
    EXPECT_EQ(again.Index(id), -1);
    // A second deletion finds no such id and says so.
    EXPECT_EQ(again.iSets.DeleteUserCategory(id, again.iCategories, 0), KErrNotFound);
}

TEST(PoiCategories, BrokenUserFilesKeepTheirGoodLines) {
    TScratch scratch;
    const std::string map = DrawnMap(scratch), user = scratch.Folder("user");
    // Write makes no folders, so the call to Folder("user") has to come first, and the file must
    // be there before the sets are loaded.
    scratch.Write("user/Mixed.csv",
                  "\xEF\xBB\xBF# my places\n"
                  "7.42100,43.73600,Good one\n"
                  "7.42,43.73\n"                      // line 3: two fields
                  "abc,43.73600,Bad number\n"         // line 4
                  "7.42100,95,Bad latitude\n"         // line 5
                  "2.35,48.85,Paris is off the map\n"  // line 6
                  "7.42200,43.73700,\n"               // line 7: no name
                  "7.42300,43.73800,\"Quoted, with comma\",93 15 00 00\r\n"
                  "\n"
                  "7.42400,43.73900,Tab\there\x01 and > mark\n");
    TLoaded loaded(map, user);
    const std::string& report = loaded.iSets.Report();
    // Ten lines in all: 3 to 7 are refused, 2, 8 and 10 give points, and the comment and the blank
    // line count as neither.
    EXPECT_NE(report.find("Mixed.csv: 5 of 10 lines refused, 3 points read"), std::string::npos) << report;
    for (const char* line : {"line 3: fewer than three", "line 4: the longitude", "line 5: the latitude",
                             "line 6: the point lies off the map", "line 7: no name"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    int32_t id = 0;
    // The file is found in any case and with its extension; the junk test below finds its file
    // without one.
    ASSERT_EQ(loaded.iSets.FindUserCategoryForFile(Tbuf<16>("mixed.csv"), id), 1);
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSource(0, loaded.Index(id), loaded.iCategories, loaded.iSets, nullptr));
    // The centre is the place of "Good one", so the results come in file order: x 742100, 742300,
    // 742400.
    source->SetCentre(742100, 4373600);
    ASSERT_EQ(source->Search(0), 0);
    ASSERT_EQ(source->ResultCount(), 3);
    EXPECT_EQ(PoiUtf8(source->GetResult(1)->iText), "Quoted, with comma>+93 15 00 00");
    // The tab and the control character each become a space, hence the two spaces after "here".
    // The ">" becomes "-" because it would otherwise read as the separator before a phone number.
    EXPECT_EQ(PoiUtf8(source->GetResult(2)->iText), "Tab here  and - mark");
    // Deleting a good point keeps the refused lines as they were.
    ASSERT_EQ(loaded.iSets.DeleteUserPoi(id, source->GetResult(0)->iPlace), 0);
    const std::string after = scratch.Read("user/Mixed.csv");
    EXPECT_EQ(after.find("Good one"), std::string::npos);
    // The two refused lines must still stand next to each other, byte for byte, after the file was
    // rewritten.
    EXPECT_NE(after.find("abc,43.73600,Bad number\n7.42100,95,Bad latitude\n"), std::string::npos);
}

TEST(PoiCategories, AHundredMegabytesOfJunk) {
    TScratch scratch;
    const std::string map = DrawnMap(scratch), user = scratch.Folder("user");
    {
        // The stream is confined to this block so that it is flushed and closed before the file is
        // loaded.
        std::ofstream out(user + "Junk.csv", std::ios::binary);
        out << "7.42100,43.73600,First\n";
        // With a fixed seed the generator gives the same bytes on each run, so a failure can be
        // repeated.
        std::mt19937 random(67);
        // A megabyte of random bytes, a hundred times over.
        std::string block(1 << 20, '\0');
        for (char& c : block) c = char(random());
        for (int i = 0; i < 100; ++i) out << block;
        // The leading line break ends the last line of junk; without it "Last" would be part of
        // that line.
        out << "\n7.42200,43.73700,Last\n";
    }
    const auto start = std::chrono::steady_clock::now();
    TLoaded loaded(map, user);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0);
    int32_t id = 0;
    ASSERT_EQ(loaded.iSets.FindUserCategoryForFile(Tbuf<16>("Junk"), id), 1);
    // Just the file's name is looked for, as the number of refused lines depends on where the junk
    // has its line breaks.
    EXPECT_NE(loaded.iSets.Report().find("Junk.csv: "), std::string::npos);
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSource(0, loaded.Index(id), loaded.iCategories, loaded.iSets, nullptr));
    source->SetCentre(742100, 4373600);
    ASSERT_EQ(source->Search(0), 0);
    // The two good lines, and whatever the junk happened to make of itself
    // that reads as a point on the map: nothing.
    ASSERT_EQ(source->ResultCount(), 2);
    EXPECT_EQ(poitest::Name(source->GetResult(0)->iText), "First");
    EXPECT_EQ(poitest::Name(source->GetResult(1)->iText), "Last");
}

TEST(PoiCategories, DamagedDatabasesAreRefused) {
    const std::vector<uint8_t> good = [] {
        // Seventy points take two blocks; the offset of the point table further down counts on
        // that number.
        std::vector<mapwriter::TPoiDesc> points(70);
        for (size_t i = 0; i < points.size(); ++i) {
            points[i].iCategory = 7315;
            points[i].iX = 742000 + int32_t(i) * 10;
            points[i].iY = 4373500;
            points[i].iName = "R" + std::to_string(i);
        }
        return mapwriter::WritePoiDatabase(mapwriter::StandardPoiCategories(), points);
    }();
    CPoiDatabase database;
    ASSERT_EQ(database.OpenBytes(good.data(), int32_t(good.size())), 0);
    EXPECT_EQ(database.PointCount(), 70);
    auto damaged = [&](size_t aAt, uint32_t aWord) {
        std::vector<uint8_t> bytes = good;
        // Words are stored lowest byte first: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i) bytes[aAt + size_t(i)] = uint8_t(aWord >> (8 * i));
        return bytes;
    };
    // The category records of 32 bytes follow a header of 40, and the block records come after
    // them.
    const size_t blocks = 40 + 32 * mapwriter::StandardPoiCategories().size();
    // Each case damages a fresh copy in one place. For example, 742005 in the first word of the
    // block table shuts out the first point, which lies at 742000.
    struct TCase {
        std::vector<uint8_t> iBytes;
        const char* iWhy;
    } cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 20), "shorter than its header"},
        {damaged(0, 0x12345678), "not a point-of-interest database (no \"NPOI\")"},
        {damaged(4, 2), "a version this reader does not know"},
        {damaged(8, 339), "more than 338 categories"},
        {damaged(12, 1000000), "its tables pass the end of the file"},
        {std::vector<uint8_t>(good.begin(), good.end() - 5), "its tables pass the end of the file"},
        {damaged(blocks + 20, 65), "a block whose points are not the points in order"},
        {damaged(blocks, 742005), "a point outside its block's rectangle"},
        {damaged(40 + 20, 1), "a category whose blocks are not the blocks in order"},
    };
    for (const TCase& c : cases) {
        Tbuf<128> why;
        EXPECT_EQ(database.OpenBytes(c.iBytes.data(), int32_t(c.iBytes.size()), &why), KErrCorrupt) << c.iWhy;
        EXPECT_EQ(PoiUtf8(why), c.iWhy);
        // The same object is used throughout and was open before the first case, so a refused file
        // must also close what was open.
        EXPECT_FALSE(database.IsOpen());
    }
    // A text offset beyond the texts reads as no text.
    std::vector<uint8_t> bytes = good;
    const size_t points = blocks + 24 * 2;
    // The first point's text offset lies 8 bytes into its record and becomes 0xEEEEEEEE.
    for (int i = 0; i < 4; ++i) bytes[points + 8 + size_t(i)] = 0xEE;
    // Opening still succeeds: a bad text offset costs one text, not the whole database.
    ASSERT_EQ(database.OpenBytes(bytes.data(), int32_t(bytes.size())), 0);
    EXPECT_STREQ(database.Text(database.Point(0).iText), "");
}

TEST(PoiText, TheSeparatedTexts) {
    struct TCase {
        // The cut is made at the first separator, the strip takes off the last part. A phone part
        // as short as "+123" gives no number, and letters come out in capitals.
        const char* iText;
        const char* iCut;     // CutPoiTextAtSeparator
        const char* iStrip;   // StripPoiPhone
        const char* iPhone;   // FormatPoiPhoneNumber
        const char* iDetail;  // FormatPoiNameDetail
    } cases[] = {
        {"Station Avia", "Station Avia", "Station Avia", "", "Station Avia"},
        {"Cafe>377 93 30 20 57", "Cafe", "Cafe", "+377 93 30 20 57", "Cafe (377 93 30 20 57)"},
        {"Cafe>+93 30 20 57", "Cafe", "Cafe", "93 30 20 57", "Cafe (+93 30 20 57)"},
        {"Shop>Main street>+123", "Shop", "Shop>Main street", "", "Shop (Main street)"},
        {"Shop>Main street>0800flowers", "Shop", "Shop>Main street", "+0800FLOWERS", "Shop (Main street)"},
        {"Odd>", "Odd", "Odd", "", "Odd"},
    };
    for (const TCase& c : cases) {
        Tbuf<256> text, out;
        text.CopyZ(c.iText);
        CutPoiTextAtSeparator(text);
        EXPECT_EQ(PoiUtf8(text), c.iCut) << c.iText;
        // The cut changed the text in place, so each of the next calls starts from a new copy.
        text.CopyZ(c.iText);
        StripPoiPhone(text);
        EXPECT_EQ(PoiUtf8(text), c.iStrip) << c.iText;
        text.CopyZ(c.iText);
        FormatPoiPhoneNumber(out, text);
        EXPECT_EQ(PoiUtf8(out), c.iPhone) << c.iText;
        // No new copy is needed here, because formatting the phone number writes to its own output
        // and leaves the text whole.
        FormatPoiNameDetail(text);
        EXPECT_EQ(PoiUtf8(text), c.iDetail) << c.iText;
    }
    Tbuf<32> name("Name"), phone("+377 1");
    AppendPoiPhone(name, phone);
    EXPECT_EQ(PoiUtf8(name), "Name>377 1");
    Tbuf<16> small("A long name!");
    // Separator, mark and five digits need 7 of the 16 places, so the name of 12 characters keeps
    // 9.
    AppendPoiPhone(small, Tbuf<8>("12345"));
    EXPECT_EQ(PoiUtf8(small), "A long na>+12345");  // the name cut to make room
    Tbuf<32> number("+(212) 555-0100");
    StripPhonePrefixMark(number);
    EXPECT_EQ(PoiUtf8(number), "(212) 555-0100");
    Tbuf<32> digits("2125550100");
    AddNorthAmericanPrefix(digits);
    EXPECT_EQ(PoiUtf8(digits), "12125550100");
    // The eleven digits already start with 1, so a second call must add nothing.
    AddNorthAmericanPrefix(digits);
    EXPECT_EQ(PoiUtf8(digits), "12125550100");
    // The upper bits count too: 0x05 and 0x45 share their low four bits but give 250/500 and
    // 50/50.
    struct TClass {
        uint8_t iClass;
        int32_t iFirst, iSecond;
    } classes[] = {{0x00, 500, 1000}, {0x01, 500, 1000}, {0x11, 100, 250}, {0x22, 100, 250}, {0x13, 100, 100},
                   {0x04, 500, 1000}, {0x05, 250, 500}, {0x45, 50, 50},   {0x06, 25, 25},   {0x3F, 25, 25}};
    for (const TClass& k : classes) {
        const TDetourAllowance a = DetourAllowanceByRoadClass(k.iClass);
        // The class is cast because a uint8_t would be printed as a character.
        EXPECT_EQ(a.iFirst, k.iFirst) << int(k.iClass);
        EXPECT_EQ(a.iSecond, k.iSecond) << int(k.iClass);
    }
    EXPECT_EQ(CPoiScanDistanceToRect(TRect(0, 0, 100, 100), 4096, TPoint(50, 50)), 0);
    // The point is 90 units above the rectangle, and 90 x 10/9 = 100 m.
    EXPECT_EQ(CPoiScanDistanceToRect(TRect(0, 0, 100, 100), 4096, TPoint(50, 190)), 100);
    // The second argument scales the x direction, with 4096 for one: 180 units to the right x
    // 2048/4096 = 90, again 100 m.
    EXPECT_EQ(CPoiScanDistanceToRect(TRect(0, 0, 100, 100), 2048, TPoint(280, 50)), 100);
}

}  // namespace
