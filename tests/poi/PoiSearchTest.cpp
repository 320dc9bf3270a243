// The search source on drawn sets: its sort modes, the result cap, the
// default radius, restarts, the name filter, the category supplier and the
// fuel prices' dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/geometry/MapDistance.h"
#include "poi/FuelPrices.h"
#include "poi/PoiDataSource.h"
#include "tests/poi/PoiTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace poi_search_test {

namespace {

using poitest::TLoaded;
using poitest::TScratch;

// Coordinates are degrees times 100,000, so this is 7 degrees east, 45 degrees north.
constexpr int32_t KCentreX = 700000, KCentreY = 4500000;

// A point aMetres north of the centre (a unit of latitude is 10/9 m).
TPoint North(int32_t aMetres) { return TPoint(KCentreX, KCentreY + aMetres * 9 / 10); }

mapwriter::TPoiDesc Poi(int32_t aCategory, const TPoint& aAt, const std::string& aName) {
    mapwriter::TPoiDesc poi;
    poi.iCategory = aCategory;
    poi.iX = aAt.x;
    poi.iY = aAt.y;
    poi.iName = aName;
    return poi;
}

// A fuel-price file: a price per point of category 7311, by the point's
// name (the writer numbers the records in file order).
std::vector<uint8_t> FuelFile(const CPoiDatabase& aDatabase, const std::map<std::string, std::pair<int, int>>& aPrices,
                              bool aDated, uint32_t aReference) {
    // The header is 40 bytes, and what is not set below stays zero.
    std::vector<uint8_t> out(40, 0);
    std::memcpy(out.data(), aDated ? "FPF1" : "FPF0", 4);
    auto put = [&](size_t aAt, uint32_t aWord) {
        for (int i = 0; i < 4; ++i) out[aAt + size_t(i)] = uint8_t(aWord >> (8 * i));
    };
    // This word is the product number: Product() gives it back, and an update asked for under
    // another number is refused.
    put(4, 1);
    put(32, aDated ? aReference : 0);
    uint32_t records = 0;
    for (int32_t c = 0; c < aDatabase.CategoryCount(); ++c) {
        const TPoiCategoryRecord& cat = aDatabase.Category(c);
        if (cat.iId != 7311) continue;
        // Prices carry no point id and are matched by position alone, so the points are walked in
        // the order of the category's blocks.
        for (int32_t b = cat.iFirstBlock; b < cat.iFirstBlock + cat.iBlockCount; ++b) {
            for (int32_t i = aDatabase.Block(b).iFirst; i < aDatabase.Block(b).iFirst + aDatabase.Block(b).iCount; ++i) {
                const TPoiPoint p = aDatabase.Point(i);
                // The record number in the point must equal the running count, or each later price
                // would belong to another point.
                EXPECT_EQ(PoiInfoRecord(p.iInfo), records);
                const auto it = aPrices.find(aDatabase.Text(p.iText));
                // A point not in the map still gets a record, with price 0 for none; leaving it
                // out would shift the records behind it.
                const int price = it == aPrices.end() ? 0 : it->second.first;
                // The price takes two bytes, lowest first, and a dated file adds the age in days:
                // 150 from one day ago is 96 00 01 in hexadecimal.
                out.push_back(uint8_t(price));
                out.push_back(uint8_t(price >> 8));
                if (aDated) out.push_back(uint8_t(it == aPrices.end() ? 0 : it->second.second));
                ++records;
            }
        }
    }
    // The count is known after the loop, so this header word is filled in last.
    put(36, records);
    return out;
}

// A map with fuel stations, cafes and restaurants around one centre, written to disk and loaded.
// The order in the constructor matters: the database first, then the price file made from it, then
// the load that reads both.
struct TScene {
    TScene() {
        std::vector<mapwriter::TPoiDesc> points = {
            Poi(7311, North(100), "A"), Poi(7311, North(200), "B"), Poi(7311, North(300), "C"),
            Poi(7311, North(400), "D"), Poi(7311, North(500), "E"), Poi(7315, North(4990), "Inside"),
            Poi(7315, North(5010), "Outside"), Poi(9376, North(150), "Cafe Central"), Poi(9376, North(250), "Bar Nord"),
        };
        // 250 restaurants on a ring of spokes 10 to 2,500 m out, in an order
        // of their own.
        for (int32_t k = 0; k < 250; ++k) {
            // 97 and 250 have no common factor, so k * 97 % 250 takes each value from 0 to 249
            // once and no two restaurants share a distance. For k = 1 this is 980 m, for k = 67 it
            // is 2,500 m.
            const int32_t metres = 10 + (k * 97) % 250 * 10;
            // The restaurants lie south of the centre and the other points north of it; x shifts
            // by at most 3 units.
            points.push_back(Poi(7315, TPoint(KCentreX + (k % 7) - 3, KCentreY - metres * 9 / 10), "R" + std::to_string(k)));
        }
        poitest::WriteBytes(iScratch.Folder("map") + "poi.dat",
                            mapwriter::WritePoiDatabase(mapwriter::StandardPoiCategories(), points));
        // The written file is opened again because the writer assigned the record numbers that the
        // price file must follow.
        CPoiDatabase database;
        EXPECT_EQ(database.Open(Tbuf<512>((iScratch.Folder("map") + "poi.dat").c_str())), 0);
        poitest::WriteBytes(iScratch.Folder("map") + "fuel7311.fpf",
                            FuelFile(database, {{"A", {150, 1}}, {"B", {120, 2}}, {"D", {110, 3}}, {"E", {120, 4}}}, true,
                                     1700000000u));
        iLoaded = std::make_unique<TLoaded>(iScratch.Folder("map"), iScratch.Folder("user"));
    }
    // Searches with a new source each time, so no setting carries over between runs. A negative
    // radius asks for the default one.
    std::vector<std::string> Run(int32_t aCategoryId, int32_t aSort, int32_t aMax, int32_t aRadius = -1) {
        std::unique_ptr<CPOIDataSource> source(CreatePOIDataSource(0, iLoaded->Index(aCategoryId), iLoaded->iCategories,
                                                                   iLoaded->iSets, nullptr));
        source->SetSortMode(aSort);
        source->SetMaxResults(aMax);
        source->SetRadius(aRadius, aRadius < 0);
        source->SetCentre(KCentreX, KCentreY);
        // A step argument of 0 runs the search to its end in one call; the restart test uses -1 to
        // go step by step.
        EXPECT_EQ(source->Search(0), 0);
        std::vector<std::string> names;
        for (int32_t i = 0; i < source->ResultCount(); ++i) names.push_back(poitest::Name(source->GetResult(i)->iText));
        return names;
    }
    // Declared before the loaded sets, the folder is destroyed after them and so outlives what was
    // loaded from it.
    TScratch iScratch;
    std::unique_ptr<TLoaded> iLoaded;
};

TEST(PoiSearch, SortModes) {
    TScene scene;
    using V = std::vector<std::string>;
    struct TCase {
        int32_t iSort, iMax;
        V iExpected;
    } cases[] = {
        {CPOIDataSource::ENearest, 10, V{"A", "B", "C", "D", "E"}},
        // Nearest first, re-sorted by price at the end: equal prices keep
        // their distance order, no price last.
        {CPOIDataSource::ENearestThenPrice, 10, V{"D", "B", "E", "A", "C"}},
        {CPOIDataSource::EPrice, 10, V{"D", "B", "E", "A", "C"}},
        // With room for two the modes part: the two nearest re-sorted, or
        // the two cheapest kept while searching.
        {CPOIDataSource::ENearest, 2, V{"A", "B"}},
        {CPOIDataSource::ENearestThenPrice, 2, V{"B", "A"}},
        {CPOIDataSource::EPrice, 2, V{"D", "B"}},
    };
    // With room for two by price, B and E both cost 120 and the nearer B is kept.
    for (const TCase& c : cases) EXPECT_EQ(scene.Run(7311, c.iSort, c.iMax), c.iExpected) << c.iSort << " " << c.iMax;
}

TEST(PoiSearch, CapsAtOneHundredNearest) {
    TScene scene;
    // 500 results are asked for, and the source still stops at 100.
    const std::vector<std::string> found = scene.Run(7315, CPOIDataSource::ENearest, 500);
    ASSERT_EQ(found.size(), 100u);
    // The brute force: every restaurant of the scene by distance.
    std::vector<std::pair<int32_t, std::string>> all;
    // This repeats the formula of TScene and has to change with it. The two restaurants near 5 km
    // can be left out, as the hundred nearest end at about 1,000 m.
    for (int32_t k = 0; k < 250; ++k) {
        const int32_t metres = 10 + (k * 97) % 250 * 10;
        all.push_back({MapDistance(KCentreX, KCentreY, KCentreX + (k % 7) - 3, KCentreY - metres * 9 / 10),
                       "R" + std::to_string(k)});
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], all[i].second) << i;
}

TEST(PoiSearch, DefaultRadiusIsFiveKilometres) {
    TScene scene;
    auto has = [](const std::vector<std::string>& aNames, const char* aName) {
        return std::find(aNames.begin(), aNames.end(), aName) != aNames.end();
    };
    const std::vector<std::string> byDefault = scene.Run(7315, CPOIDataSource::ENearest, 100);
    EXPECT_FALSE(has(byDefault, "Inside"));  // 100 nearer restaurants fill the list
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSource(0, scene.iLoaded->Index(7315), scene.iLoaded->iCategories, scene.iLoaded->iSets, nullptr));
    // The second argument makes the default win over the radius given with it.
    source->SetRadius(1000, 1);
    EXPECT_EQ(source->Radius(), CPOIDataSource::KDefaultRadius);
    source->SetRadius(1000, 0);
    EXPECT_EQ(source->Radius(), 1000);
    source->SetRadius(0, 1);
    // The filter matches inside a name and lets both "Inside" and "Outside" through, so the radius
    // alone parts them: 4,990 m is within 5,000 m and 5,010 m is not. It also keeps the nearer
    // restaurants from filling the list.
    source->SetNameFilter(Tbuf<16>("side"));
    source->SetCentre(KCentreX, KCentreY);
    ASSERT_EQ(source->Search(0), 0);
    ASSERT_EQ(source->ResultCount(), 1);
    EXPECT_EQ(poitest::Name(source->GetResult(0)->iText), "Inside");
    EXPECT_EQ(source->GetResult(0)->iDistance, 4990);
}

TEST(PoiSearch, RestartsWhenTheCentreMoves) {
    TScene scene;
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSource(0, scene.iLoaded->Index(7315), scene.iLoaded->iCategories, scene.iLoaded->iSets, nullptr));
    source->SetCentre(KCentreX, KCentreY);
    // One block a step: 252 restaurants take more than one.
    EXPECT_EQ(source->Search(-1), 1);
    EXPECT_TRUE(source->Searching());
    // The centre moves 2,250 units south, which is 2,500 m, while the search is under way. The
    // next step must report a restart instead of mixing distances from two centres.
    source->SetCentre(KCentreX, KCentreY - 2250);
    EXPECT_EQ(source->Search(-1), CPOIDataSource::KRestart);
    int32_t result = 0;
    // A result of 1 means there is more to do, so the loop ends on 0 or on an error, and the check
    // after it tells them apart.
    while ((result = source->Search(-1)) == 1) {
    }
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(source->Searching());
    ASSERT_GT(source->ResultCount(), 0);
    EXPECT_EQ(poitest::Name(source->GetResult(0)->iText), "R67");  // the one 2,500 m out
}

TEST(PoiSearch, SupplierAndAllCategories) {
    TScene scene;
    class TSupplier : public MPoiCategorySupplier {
    public:
        explicit TSupplier(std::vector<int32_t> aIndexes) : iIndexes(std::move(aIndexes)) {}
        // Gives the indexes one by one, then -1 as the end mark. It rewinds at that point, so the
        // same supplier can be gone through again.
        int32_t NextCategory() override {
            if (iAt >= iIndexes.size()) {
                iAt = 0;
                return -1;
            }
            return iIndexes[iAt++];
        }
        std::vector<int32_t> iIndexes;
        size_t iAt = 0;
    } supplier({scene.iLoaded->Index(9376), scene.iLoaded->Index(7311)});
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSourceForSupplier(supplier, scene.iLoaded->iCategories, scene.iLoaded->iSets, nullptr));
    source->SetMaxResults(4);
    source->SetCentre(KCentreX, KCentreY);
    ASSERT_EQ(source->Search(0), 0);
    std::vector<std::string> names;
    for (int32_t i = 0; i < source->ResultCount(); ++i) names.push_back(poitest::Name(source->GetResult(i)->iText));
    // The two categories are merged by distance, not listed one after the other: 100, 150, 200 and
    // 250 m. Station C at 300 m no longer fits into four.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Cafe Central", "B", "Bar Nord"}));
    // Every category switched on: the restaurants too, nearest at 10 m.
    scene.iLoaded->iCategories.SetEnabled(scene.iLoaded->Index(7311), 0);
    // Mode 2 with index -1 stands for the categories that are switched on, so fuel is switched off
    // before the source is made.
    std::unique_ptr<CPOIDataSource> all(
        CreatePOIDataSource(2, -1, scene.iLoaded->iCategories, scene.iLoaded->iSets, nullptr));
    all->SetMaxResults(3);
    all->SetCentre(KCentreX, KCentreY);
    ASSERT_EQ(all->Search(0), 0);
    ASSERT_EQ(all->ResultCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(all->GetResult(i)->iCategory, scene.iLoaded->Index(7311));
}

TEST(PoiSearch, FuelPricesAndTheirDates) {
    TScene scene;
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSource(0, scene.iLoaded->Index(7311), scene.iLoaded->iCategories, scene.iLoaded->iSets, nullptr));
    source->SetCentre(KCentreX, KCentreY);
    ASSERT_EQ(source->Search(0), 0);
    ASSERT_EQ(source->ResultCount(), 5);
    const CPOIDataSource::TPOIData& a = *source->GetResult(0);
    EXPECT_LT(a.iInfo, 0);  // a fuel-price record
    EXPECT_EQ(a.iFuelPrice, 150);
    // Station A's price is one day old, so its time is the file's reference time less 86,400
    // seconds.
    EXPECT_EQ(a.FuelPriceTime(scene.iLoaded->iCategories), 1700000000u - 86400u);
    // Result 3 is D, whose price is three days old.
    EXPECT_EQ(source->GetResult(3)->FuelPriceTime(scene.iLoaded->iCategories), 1700000000u - 3u * 86400u);
    EXPECT_EQ(source->GetResult(2)->iFuelPrice, 0);  // C has none
    CPoiCategories& categories = scene.iLoaded->iCategories;
    const int32_t fuel = scene.iLoaded->Index(7311);
    EXPECT_EQ(categories.HasFuelPrices(fuel), 1);
    ASSERT_NE(categories.GetFuelPrices(fuel), nullptr);
    EXPECT_EQ(categories.GetFuelPrices(fuel)->Product(), 1);
    EXPECT_EQ(categories.FindByFuelKey(1), fuel);
    EXPECT_EQ(categories.FindByFuelKey(3), -1);
    EXPECT_EQ(categories.HasFuelPrices(scene.iLoaded->Index(7315)), 0);

    // An undated update replaces the file: prices without dates.
    CFuelPriceStore* store = categories.FuelPriceStore(fuel);
    ASSERT_NE(store, nullptr);
    CPoiDatabase database;
    ASSERT_EQ(database.Open(Tbuf<512>((scene.iScratch.Folder("map") + "poi.dat").c_str())), 0);
    // Station C alone has a price now; the other four records hold 0.
    std::vector<uint8_t> update = FuelFile(database, {{"C", {99, 0}}}, false, 0);
    EXPECT_EQ(store->ApplyUpdate(update.data(), int32_t(update.size()), 3, CFuelPriceStore::EWholeMap, TRect(), 1700001000, 1),
              KErrBadInput);  // not the fuel type asked for
    // Five records of two bytes after the header make 50 bytes, and one byte less must be noticed.
    std::vector<uint8_t> shortened(update.begin(), update.end() - 1);
    EXPECT_EQ(store->ApplyUpdate(shortened.data(), int32_t(shortened.size()), 1, 0, TRect(), 1700001000, 1), KErrBadInput);
    // Version 1 belongs to the dated form, so neither refused update has touched the prices in
    // use.
    EXPECT_EQ(categories.GetFuelPrices(fuel)->Version(), 1);  // the old file is kept
    ASSERT_EQ(store->ApplyUpdate(update.data(), int32_t(update.size()), 1, CFuelPriceStore::EWholeMap, TRect(), 1700001000, 1),
              0);
    EXPECT_EQ(categories.GetFuelPrices(fuel)->MapUpdateTime(), 1700001000u);
    source->SetSortMode(CPOIDataSource::EPrice);
    source->SetCentre(KCentreX, KCentreY);
    // The source was made before the update and must still find the new prices when it searches
    // again.
    ASSERT_EQ(source->Search(0), 0);
    EXPECT_EQ(poitest::Name(source->GetResult(0)->iText), "C");
    // A price without a date gives time 0.
    EXPECT_EQ(source->GetResult(0)->FuelPriceTime(categories), 0u);
    // And what was stored is what a new start reads.
    TLoaded again(scene.iScratch.Folder("map"), scene.iScratch.Folder("user"));
    ASSERT_NE(again.iCategories.GetFuelPrices(again.Index(7311)), nullptr);
    // Version 0 is the undated form, so the update has replaced the file on disk as well as the
    // prices in memory.
    EXPECT_EQ(again.iCategories.GetFuelPrices(again.Index(7311))->Version(), 0);
}

}  // namespace

}  // namespace poi_search_test
