// Face cells of a face index written by the cell index writer, selected by
// the area resolver and counted, with the kind tables of a stand-in faces
// reader.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/spatial/MapCaches.h"
#include "tests/DataCore/Database/GridMapFixture.h"
#include "tests/support/Harness.h"

namespace {

// Class c stands for kind 10 x c; kind 100 is never shown, and a kind is
// visible from detail kind / 10 on.
class TFaceIndex : public MFaceCellIndex {
public:
    explicit TFaceIndex(const mapwriter::TCellIndex& aIndex) {
        std::copy(aIndex.iHeader, aIndex.iHeader + 25, iHeader);
        iFile = std::make_unique<test::TDataFile>(aIndex.iCellData);
        EXPECT_EQ(iCache.Attach(iFile->File(), 10, 16, true, false), 1);
        iCache.iFileSize = int32_t(aIndex.iCellData.size());
    }
    const int32_t* FaceIndexHeader() override { return iHeader; }
    CGameFileCache* FaceIndexCache() override { return &iCache; }
    int32_t FaceIndexCellBase() override { return 0; }
    int32_t FaceClassWidth() override { return 4; }
    int32_t FaceIndexKind(int32_t aClass) override { return aClass <= 12 ? aClass * 10 : 255; }
    int32_t IsFaceKindVisible(int32_t aKind, int32_t aDetail) override { return aKind != 255 && aKind / 10 <= aDetail; }

    int32_t iHeader[25];
    std::unique_ptr<test::TDataFile> iFile;
    CGameFileCache iCache{100, 100, nullptr};
};

TEST(FaceCells, TheResolverSelectsVisibleFaceCellsInFileOrder) {
    test::TGridMap map(6, 10);
    ASSERT_EQ(map.Write(), 0);
    std::mt19937 rng(21);
    std::vector<mapwriter::TIndexItem> faces;
    for (int32_t i = 0; i < 900; ++i)
        faces.push_back({740000 + int32_t(rng() % 4000), 4372000 + int32_t(rng() % 4000), int32_t(rng() % 3),
                         int32_t(rng() % 11)});
    const int32_t rect[4] = {740000, 4372000, 744000, 4376000};
    const mapwriter::TCellIndex index = mapwriter::WriteCellIndex(faces, rect, 4, 30);
    TFaceIndex source(index);
    map.iData.SetFaceCellIndex(&source);

    auto* resolver = new CAreaResolver(&map.iData, 0);
    const TRect area(741000, 4373000, 742500, 4374000);
    // Every face cell meeting the area without a detail filter.
    resolver->SetFaceArea(area, 0, 255, 1000);
    ASSERT_EQ(resolver->Begin(1, EAreaFaceCells), 0);
    int32_t previous = -1, total = 0;
    while (resolver->NextFaceCell()) {
        EXPECT_GT(resolver->iFaceFirst, previous);
        previous = resolver->iFaceFirst;
        total += resolver->iFaceCount;
    }
    int32_t inside = 0;
    for (const auto& f : faces) inside += area.Contains(TPoint(f.iX, f.iY));
    EXPECT_GE(total, inside);
    EXPECT_LT(total, int32_t(faces.size()));

    // At detail 4 and a large scale, cells of kinds above 40 or of kind 100
    // are left out.
    resolver->SetFaceArea(area, 0, 4, 1000);
    EXPECT_EQ(resolver->iTopLayer, 4);
    ASSERT_EQ(resolver->Begin(1, EAreaFaceCells), 0);
    int32_t filtered = 0;
    while (resolver->NextFaceCell()) {
        const int32_t first = resolver->iFaceFirst;
        EXPECT_LE(faces[size_t(index.iOrder[size_t(first)])].iClass, 4);
        ++filtered;
    }
    EXPECT_GT(filtered, 0);
    // Counting level-0 cells stops at the limit.
    const int32_t all = resolver->CountFaceCells(TRect(740000, 4372000, 744000, 4376000), 20, 10000);
    EXPECT_GT(all, 3);
    EXPECT_EQ(resolver->CountFaceCells(TRect(740000, 4372000, 744000, 4376000), 20, 3), 3);
    delete resolver;

    // The face-kind raster from the map's own face index.
    CFaceKindCache cache;
    ASSERT_EQ(cache.Begin(&map.iData, 10), 0);
    {
        test::ScopedVirtualClock clock;
        while (cache.Step(50)) {
        }
    }
    EXPECT_TRUE(cache.Complete());
    map.iData.SetFaceCellIndex(nullptr);
}

} // namespace
