#include "device/services/AutoMapSwitchCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TMap { TRect rect; int32_t usable; const char* folder; const char* name; };

class TLister : public MMapLister {
public:
    int32_t MapCount() override { return int32_t(iMaps.size()); }
    TRect MapRect(int32_t aIndex) override { return iMaps[size_t(aIndex)].rect; }
    int32_t IsUsable(int32_t aIndex) override { return iMaps[size_t(aIndex)].usable; }
    void MapFolder(int32_t aIndex, Tdes& aOut) override { aOut.CopyZ(iMaps[size_t(aIndex)].folder); }
    void MapDisplayName(int32_t aIndex, Tdes& aOut) override { aOut.CopyZ(iMaps[size_t(aIndex)].name); }
    std::vector<TMap> iMaps;
};

class TEnvironment : public MMapSwitchEnvironment {
public:
    int32_t HasTracker() override { return 1; }
    int32_t HasValidFix() override { return iValidFix; }
    int32_t IsDeadReckoning() override { return 0; }
    int32_t IsReplayActive() override { return iReplay; }
    int32_t OverlayMask() override { return iOverlayMask; }
    TPoint DisplayPosition() override { return iPosition; }
    TRect OpenMapRect() override { return TRect(0, 0, 1000, 1000); }
    void ReleaseMapLister() override { ++iReleases; }
    MMapLister* GetMapLister() override { return &iLister; }
    void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) override {
        EXPECT_EQ(aGadget, 247);
        EXPECT_EQ(aMaskBit, 0x10000);
        EXPECT_EQ(aParameter, 0);
        iOverlayMask |= aMaskBit;
        ++iShown;
    }
    void RelayoutCurrentIfLocked() override { ++iRelayouts; }

    TLister iLister;
    TPoint iPosition;
    int32_t iValidFix = 1;
    int32_t iReplay = 0;
    int32_t iOverlayMask = 0;
    int32_t iReleases = 0;
    int32_t iShown = 0;
    int32_t iRelayouts = 0;
};

class AutoMapSwitchTest : public testing::Test {
protected:
    void SetUp() override {
        iEnv.iLister.iMaps = {{TRect(2000, 0, 3000, 1000), 1, "maps\\east\\", "East"},
                              {TRect(0, 2000, 1000, 3000), 1, "maps\\north\\", "North"},
                              {TRect(0, 2500, 1000, 3500), 0, "maps\\broken\\", "Broken"},
                              {TRect(2500, 500, 3500, 1500), 1, "maps\\overlap\\", "Overlap"}};
    }
    static std::string Str(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }
    TEnvironment iEnv;
    CAutoMapSwitchCheck iCheck{&iEnv};
};

TEST_F(AutoMapSwitchTest, AFixInsideTheOpenMapStopsTheCheckForGood) {
    iEnv.iPosition = TPoint(500, 500);
    iCheck.Check();
    EXPECT_EQ(iCheck.IsEnabled(), 0);
    iEnv.iPosition = TPoint(500, 2200);
    iCheck.Check();
    EXPECT_EQ(iEnv.iShown, 0);
    EXPECT_EQ(iEnv.iReleases, 0);
}

TEST_F(AutoMapSwitchTest, OneCoveringMapIsOffered) {
    iEnv.iPosition = TPoint(500, 2700);  // the unusable map covers it too
    iCheck.Check();
    EXPECT_EQ(iEnv.iReleases, 1);
    EXPECT_EQ(iEnv.iShown, 1);
    EXPECT_EQ(iEnv.iRelayouts, 1);
    EXPECT_EQ(iCheck.State(), CAutoMapSwitchCheck::EOneMap);
    EXPECT_EQ(Str(iCheck.DisplayName()), "North");
    EXPECT_EQ(Str(iCheck.Folder()), "maps\\north\\");
    EXPECT_EQ(iCheck.IsEnabled(), 1);
    // While the screen is shown, further fixes do nothing.
    iCheck.Check();
    EXPECT_EQ(iEnv.iShown, 1);
    EXPECT_EQ(iEnv.iReleases, 1);
}

TEST_F(AutoMapSwitchTest, SeveralCoveringMapsOfferAChoice) {
    iCheck.OfferMap(0);
    iEnv.iOverlayMask = 0;
    iEnv.iPosition = TPoint(2700, 700);
    iCheck.Check();
    EXPECT_EQ(iCheck.State(), CAutoMapSwitchCheck::ESeveralMaps);
    EXPECT_EQ(iCheck.DisplayName().ByteLength(), 0);
    EXPECT_EQ(iCheck.Folder().ByteLength(), 0);
}

TEST_F(AutoMapSwitchTest, NoCoveringMapOrNoUsableFixShowsNothing) {
    iEnv.iPosition = TPoint(9000, 9000);
    iCheck.Check();
    EXPECT_EQ(iEnv.iShown, 0);
    EXPECT_EQ(iCheck.IsEnabled(), 1);
    EXPECT_EQ(iEnv.iReleases, 1);
    iEnv.iPosition = TPoint(500, 500);
    iEnv.iReplay = 1;
    iCheck.Check();
    iEnv.iReplay = 0;
    iEnv.iValidFix = 0;
    iCheck.Check();
    EXPECT_EQ(iCheck.IsEnabled(), 1);
    int32_t index = -1;
    EXPECT_EQ(iCheck.FindCoveringMap(TPoint(2100, 100), index), 1);
    EXPECT_EQ(index, 0);
}

} // namespace
