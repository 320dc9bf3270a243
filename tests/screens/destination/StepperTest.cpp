// The map-preview screens and the steppers on the real navigator and the
// Monaco map: the canvas sizes, the zoom steps and their limits, the map
// drawn over frames by the shared renderer (and replaced when another map
// is loaded), the favourite stepper opened from the favourites list and
// paging with wrap-around while the list follows, its rename carrying the
// frequent-destination slot and its delete, the phone-number layout of the
// call area, the degrees-and-minutes conversion, and calling an item.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/FavouriteStepper.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "screens/destination/places/PlaceLists.h"
#include "screens/destination/steppers/LocationPreview.h"
#include "screens/destination/steppers/Steppers.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace stepper_test {

using namespace desttest;
using destination::Text;

namespace {

// The pixels of a canvas that differ from its first pixel.
int32_t Varied(const CCanvas& aConst, const TRect& aRect) {
    CCanvas& aCanvas = const_cast<CCanvas&>(aConst);
    const uint16_t* first = reinterpret_cast<const uint16_t*>(aCanvas.Pixels() + aRect.top * aCanvas.Stride()) + aRect.left;
    int32_t count = 0;
    for (int32_t y = aRect.top; y < aRect.bottom; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(aCanvas.Pixels() + y * aCanvas.Stride());
        for (int32_t x = aRect.left; x < aRect.right; ++x) count += row[x] != *first;
    }
    return count;
}

// A plain preview screen of a place: a map area of a given size in the
// body, the place at the centre.
class CPlacePreview : public CLocationPreviewBaseGadget {
public:
    explicit CPlacePreview(CGameEnvironment* aEnvironment) : CLocationPreviewBaseGadget(aEnvironment, 0) {}
    void Start(void*) override { Prepare(); }
    void Prepare() override {
        CLocationPreviewBaseGadget::Prepare();
        Layout();
    }
    void Layout() override {
        CTitledGadget::Layout();
        LayoutPreview(TRect(10, 40, 10 + iArea.x, 40 + iArea.y));
    }
    void Draw() override {
        DrawControls();
        CTitledGadget::Draw();
        ClearHotspotHighlights();
    }
    int32_t StartPreviewDraw() override {
        ++iStarts;
        ResetViewport();
        iBaseScale = 8;
        iOptions.iPerspective = iLarge;
        iViewport.SetSubpixelShift(iLarge ? 3 : 0);
        SetCentreAndScale(iPlace, iZoom ? iZoom * (iLarge ? 16 : 8) : iBaseScale * (iLarge ? 16 : 8));
        return BeginPreviewPass();
    }
    static inline TPoint iArea{101, 77};
    static inline TPoint iPlace{742000, 4373500};
    int32_t iStarts = 0;
};
constexpr int32_t KTestPreview = 299;  // a number with a row the tests borrow

CGadget* NewPlacePreview(CGameEnvironment& aEnvironment) { return new CPlacePreview(&aEnvironment); }

}  // namespace

TEST(MapPreview, CanvasSizesAndZoomSteps) {
    // Each side of the map area rounded up to a multiple of 8.
    EXPECT_EQ(CLocationPreviewBaseGadget::CanvasSizeFor(TPoint(101, 77)), TPoint(104, 80));
    EXPECT_EQ(CLocationPreviewBaseGadget::CanvasSizeFor(TPoint(104, 80)), TPoint(104, 80));
    EXPECT_EQ(CLocationPreviewBaseGadget::CanvasSizeFor(TPoint(1, 0)), TPoint(8, 0));
    const struct {
        int32_t iFrom, iIn, iOut;
    } steps[] = {{600, 400, 768}, {768, 512, 768}, {767, 511, 768}, {512, 341, 768}, {100, 66, 150},
                 {4, 2, 6},       {3, 3, 5},       {2, 2, 3},       {1, 1, 2}};
    for (const auto& s : steps) {
        EXPECT_EQ(CLocationPreviewBaseGadget::ZoomInStep(s.iFrom), s.iIn) << s.iFrom;
        EXPECT_EQ(CLocationPreviewBaseGadget::ZoomOutStep(s.iFrom), s.iOut) << s.iFrom;
    }
}

TEST(MapPreview, DrawsOverFramesZoomsAndFollowsAMapChange) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    AddScreenClass(KTestPreview, &NewPlacePreview);
    ui.Open(KTestPreview, nullptr, 5);
    auto* preview = ui.Screen<CPlacePreview>(KTestPreview);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->PreviewCanvas(), nullptr);
    EXPECT_EQ(preview->PreviewCanvas()->Width(), 104);
    EXPECT_EQ(preview->PreviewCanvas()->Height(), 80);
    // The map is drawn by the renderer over the next frames.
    for (int32_t i = 0; i < 20 && (preview->IsDrawing() || preview->IsRedrawPending()); ++i) ui.Frames(1);
    EXPECT_FALSE(preview->IsDrawing());
    EXPECT_FALSE(preview->IsRedrawPending());
    EXPECT_GT(Varied(*preview->PreviewCanvas(), TRect(0, 0, 101, 77)), 500);
    // The screen shows it in the map area.
    ui.Frames(2);
    EXPECT_GT(Varied(*ui.Environment().Screen(), TRect(10, 40, 111, 117)), 500);
    // Zoom: from the base scale (8, in eighths: 1) out and in; the limits.
    preview->SetZoom(600);
    preview->ZoomOut();
    EXPECT_EQ(preview->Zoom(), 768);
    const int32_t starts = preview->iStarts;
    preview->ZoomOut();
    EXPECT_EQ(preview->Zoom(), 768);
    EXPECT_EQ(preview->iStarts, starts);  // nothing restarted
    EXPECT_EQ(preview->Viewport().ScaleY(), 768 * 8);
    preview->SetZoom(4);
    preview->ZoomIn();
    EXPECT_EQ(preview->Zoom(), 2);
    preview->ZoomIn();
    EXPECT_EQ(preview->Zoom(), 2);
    // The large map: a perspective pass.
    preview->ToggleSize();
    EXPECT_TRUE(preview->IsLarge());
    for (int32_t i = 0; i < 20 && preview->IsDrawing(); ++i) ui.Frames(1);
    EXPECT_FALSE(preview->IsDrawing());
    preview->ToggleSize();
    for (int32_t i = 0; i < 20 && preview->IsDrawing(); ++i) ui.Frames(1);
    // Another map loaded: the next layout makes a new canvas (at the
    // place's own scale again).
    preview->SetZoom(0);
    const CCanvas* before = preview->PreviewCanvas();
    ASSERT_EQ(ui.Environment().LoadMapByName("Monaco", 1), 0);
    preview->Layout();
    EXPECT_NE(preview->PreviewCanvas(), nullptr);
    EXPECT_TRUE(preview->IsRedrawPending() || preview->IsDrawing());
    (void)before;
    for (int32_t i = 0; i < 20 && (preview->IsDrawing() || preview->IsRedrawPending()); ++i) ui.Frames(1);
    EXPECT_EQ(ui.Current(), KTestPreview);
    EXPECT_FALSE(preview->IsDrawing());
    EXPECT_FALSE(preview->IsRedrawPending());
    EXPECT_GT(preview->iStarts, starts);
    EXPECT_GT(Varied(*preview->PreviewCanvas(), TRect(0, 0, 101, 77)), 500);
    preview->Close();
    AddScreenClass(KTestPreview, nullptr);
}

TEST(MapPreview, PhoneBuildsHaveNoZoomButtonsButTheTouchPhoneHas) {
    for (const int32_t model : {3500, 4001}) {
        TOptions options;
        options.iModel = model;
        options.iWidth = 240;
        options.iHeight = 320;
        TDestinationUi ui(options);
        ASSERT_TRUE(ui.Started()) << ui.Error();
        AddScreenClass(KTestPreview, &NewPlacePreview);
        ui.Open(KTestPreview, nullptr, 5);
        auto* preview = ui.Screen<CPlacePreview>(KTestPreview);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->IsHotspotPresent(CLocationPreviewBaseGadget::KZoomIn) != 0, model == 4001) << model;
        EXPECT_EQ(preview->IsHotspotPresent(CLocationPreviewBaseGadget::KZoomOut) != 0, model == 4001) << model;
        preview->Close();
        AddScreenClass(KTestPreview, nullptr);
    }
}

// ---- the favourite stepper ---------------------------------------------------------------------------

namespace {

struct TStepperUi {
    // The plain form (the panel layout off, as on the devices without it),
    // or the panel form of model 29.
    explicit TStepperUi(bool aPanels = false) : iUi(Options(aPanels)) {}
    static TOptions Options(bool aPanels) {
        TOptions options;
        options.iFeatures = {{211, 1}, {212, aPanels ? 1 : 0}};
        return options;
    }
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    void Add(const char* aTitle, const TPoint& aPoint) {
        TLocation place;
        iUi.Environment().ResolveLocation(place, aPoint, 0, 0, nullptr, 0, 0);
        place.iTitle.CopyZ(aTitle);
        Settings().iFavourites.Add(place, 0);
    }
    // Opens the list and chooses its row.
    CFavouriteStepper* OpenAt(int32_t aRow) {
        iFavs.Reset();
        iFavs.iOpenStepper = 1;
        iUi.Open(CBrowseFavs::KGadgetNumber, &iFavs, 77);
        auto* list = iUi.Screen<CBrowseFavs>(CBrowseFavs::KGadgetNumber);
        if (!list) return nullptr;
        list->SelectItem(aRow);
        iUi.Settle();
        return iUi.Current() == CFavouriteStepper::KGadgetNumber ? iUi.Screen<CFavouriteStepper>(CFavouriteStepper::KGadgetNumber)
                                                                 : nullptr;
    }
    void Drawn(CFavouriteStepper& aStepper) {
        for (int32_t i = 0; i < 30 && (aStepper.IsDrawing() || aStepper.IsRedrawPending()); ++i) iUi.Frames(1);
        iUi.Frames(2);
    }
    TDestinationUi iUi;
    TParamsBrowseFavs iFavs;
};

}  // namespace

TEST(FavouriteStepper, PagesWithWrapAroundAndTheListFollows) {
    TStepperUi s;
    ASSERT_TRUE(s.iUi.Started()) << s.iUi.Error();
    // Five favourites across Monaco, stored out of order.
    s.Add("Echo", TPoint(742600, 4373900));
    s.Add("Alpha", TPoint(741800, 4373300));
    s.Add("Delta", TPoint(742400, 4374100));
    s.Add("Bravo", TPoint(742000, 4373500));
    s.Add("Charlie", TPoint(742200, 4373700));
    CFavouriteStepper* stepper = s.OpenAt(4);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->Count(), 5);
    EXPECT_EQ(stepper->Index(), 4);
    s.Drawn(*stepper);
    EXPECT_EQ(Utf8(Tptr(stepper->HeadingLiteral())), "Echo 5 of 5");
    s.iUi.Picture("places-favourite-stepper-echo");
    EXPECT_EQ(stepper->ButtonText(1), Text("StrRename"));
    EXPECT_EQ(stepper->ButtonText(2), Text("StrBack"));
    EXPECT_EQ(stepper->ButtonText(3), Text("StrDelete"));
    // Next from the last: the first; the list's result fields follow.
    s.iUi.Key(39);  // right
    EXPECT_EQ(stepper->Index(), 0);
    EXPECT_EQ(s.iFavs.iChosenRow, 0);
    EXPECT_EQ(Utf8(s.iFavs.iLocation.iTitle), "Alpha");
    EXPECT_EQ(s.iFavs.iChosenIndex, 1);
    // Previous from the first: the last.
    s.iUi.Key(37);  // left
    EXPECT_EQ(stepper->Index(), 4);
    EXPECT_EQ(Utf8(s.iFavs.iLocation.iTitle), "Echo");
    // Through the touch areas.
    s.iUi.Tap(stepper->GetHotspot(CGenericStepper::KRight).Centre());
    EXPECT_EQ(stepper->Index(), 0);
    s.iUi.Tap(stepper->GetHotspot(CGenericStepper::KRight).Centre());
    EXPECT_EQ(stepper->Index(), 1);
    s.Drawn(*stepper);
    EXPECT_EQ(Utf8(Tptr(stepper->HeadingLiteral())), "Bravo 2 of 5");
    EXPECT_NE(Utf8(stepper->Location().iName), "");
    s.iUi.Picture("places-favourite-stepper-bravo");
    // First and last do not wrap.
    stepper->ShowFirstItem();
    EXPECT_EQ(stepper->Index(), 0);
    stepper->ShowLastItem();
    EXPECT_EQ(stepper->Index(), 4);
    stepper->ShowLastItem();
    EXPECT_EQ(stepper->Index(), 4);
    // Back: the list again, which knows the favourite shown last.
    s.iUi.Key(27);
    EXPECT_EQ(s.iUi.Current(), CBrowseFavs::KGadgetNumber);
    EXPECT_EQ(Utf8(s.iFavs.iLocation.iTitle), "Echo");
}

TEST(FavouriteStepper, ThePanelFormShowsTheFavouriteBesideTheMapWithItsButtons) {
    TStepperUi s(true);
    ASSERT_TRUE(s.iUi.Started()) << s.iUi.Error();
    s.Settings()[933] = 1;
    s.Add("Alpha", TPoint(741800, 4373300));
    s.Add("Bravo", TPoint(742000, 4373500));
    CFavouriteStepper* stepper = s.OpenAt(1);
    ASSERT_NE(stepper, nullptr);
    s.Drawn(*stepper);
    ASSERT_TRUE(stepper->PanelMode());
    ASSERT_NE(stepper->Panel(), nullptr);
    // The panel down the right of the body, the map to its left; its two
    // buttons are touch areas.
    const TRect panel = stepper->GetHotspot(CFavouriteStepper::KPanelHotspot).Rect();
    const TRect body = stepper->GetHotspot(CGenericStepper::KBody).Rect();
    EXPECT_EQ(panel.right, body.right);
    EXPECT_GT(panel.left, body.left);
    EXPECT_TRUE(stepper->IsHotspotPresent(CFavouriteStepper::KRenameButton));
    EXPECT_TRUE(stepper->IsHotspotPresent(CFavouriteStepper::KDeleteButton));
    EXPECT_EQ(Utf8(stepper->PanelSettings().iTitle), stepper->GetText(Text("StrGoFavourite")));
    EXPECT_EQ(Utf8(stepper->PanelValues().iFirstText), "Bravo");
    EXPECT_NE(Utf8(stepper->PanelValues().iSecondText), "");
    s.iUi.Picture("places-favourite-stepper-panel");
    // Paging shows the other favourite in the panel.
    s.iUi.Key(39);
    s.Drawn(*stepper);
    EXPECT_EQ(Utf8(stepper->PanelValues().iFirstText), "Alpha");
    // Delete asks first; Rename opens the name entry.
    s.iUi.Tap(stepper->GetHotspot(CFavouriteStepper::KDeleteButton).Centre());
    EXPECT_EQ(s.iUi.Current(), 24);
    s.iUi.Key(27);
    s.iUi.Settle();
    stepper = s.OpenAt(0);
    ASSERT_NE(stepper, nullptr);
    s.iUi.Tap(stepper->GetHotspot(CFavouriteStepper::KRenameButton).Centre());
    EXPECT_EQ(s.iUi.Current(), 35);
}

TEST(FavouriteStepper, OneFavouriteDoesNotPage) {
    TStepperUi s;
    ASSERT_TRUE(s.iUi.Started()) << s.iUi.Error();
    s.Add("Solo", TPoint(742000, 4373500));
    CFavouriteStepper* stepper = s.OpenAt(0);
    ASSERT_NE(stepper, nullptr);
    stepper->ShowNextItem();
    EXPECT_EQ(stepper->Index(), 0);
    stepper->ShowPreviousItem();
    EXPECT_EQ(stepper->Index(), 0);
}

TEST(FavouriteStepper, RenameCarriesTheSlotAndDeleteFreesIt) {
    TStepperUi s;
    ASSERT_TRUE(s.iUi.Started()) << s.iUi.Error();
    s.Settings()[933] = 1;
    s.Add("Alpha", TPoint(741800, 4373300));
    s.Add("Bravo", TPoint(742000, 4373500));
    s.Settings().ResetFrequentDestinations();
    TFrequentDestinations frequent(s.Settings());
    frequent.SetEntry(0, Tbuf<16>("Alpha"), 11);
    frequent.SetEntry(1, Tbuf<16>("Bravo"), 12);
    // Rename Bravo: the name entry, then the slot has the new name, its id kept.
    CFavouriteStepper* stepper = s.OpenAt(1);
    ASSERT_NE(stepper, nullptr);
    s.iUi.Tap(stepper->GetHotspot(CTitledGadget::KButton1).Centre());
    ASSERT_EQ(s.iUi.Current(), 35);
    s.iUi.Type("Casino");
    s.iUi.Key(13);
    EXPECT_EQ(Utf8(frequent.Name(1)), "Casino");
    EXPECT_EQ(frequent.Id(1), 12);
    EXPECT_EQ(s.Settings().iFavourites.Count(), 2);
    TLocation casino;
    casino.iTitle.CopyZ("Casino");
    EXPECT_GE(s.Settings().iFavourites.Find(casino), 0);
    // Renaming to the same name leaves the slots alone.
    stepper = s.OpenAt(0);
    ASSERT_NE(stepper, nullptr);
    stepper->ChooseItem();
    s.iUi.Settle();
    ASSERT_EQ(s.iUi.Current(), 35);
    s.iUi.Type("Alpha");
    s.iUi.Key(13);
    EXPECT_EQ(Utf8(frequent.Name(0)), "Alpha");
    EXPECT_EQ(Utf8(frequent.Name(1)), "Casino");
    // Delete Alpha after the question: the favourite and its slot go.
    stepper = s.OpenAt(0);
    ASSERT_NE(stepper, nullptr);
    s.iUi.Tap(stepper->GetHotspot(CTitledGadget::KButton3).Centre());
    ASSERT_EQ(s.iUi.Current(), 24);
    s.iUi.Screen<CGenericQueryGadget>(24)->AnswerAffirmative();
    s.iUi.Settle();
    EXPECT_EQ(s.Settings().iFavourites.Count(), 1);
    EXPECT_EQ(Utf8(s.Settings().iFavourites.Get(0)->iTitle), "Casino");
    EXPECT_EQ(Utf8(frequent.Name(0)), "Casino");
    EXPECT_EQ(frequent.Id(1), -1);
    EXPECT_EQ(s.iUi.Current(), CBrowseFavs::KGadgetNumber);
}

// ---- texts of the steppers ---------------------------------------------------------------------------

TEST(Steppers, PhoneNumberLineBreaks) {
    const struct {
        const char* iNumber;
        int32_t iUsa;
        const char* iShown;
    } cases[] = {
        {"5551234", 0, "555-|1234"},
        {"55512345", 0, "5551-|2345"},
        {"555-1234", 0, "555-|1234"},
        {"+33 4 93 12 34 56", 0, "+33493|123456"},
        {"+377-98-98-98-98", 0, "+37798|989898"},
        {"1-800-555-1234", 1, "1-800-|555-1234"},
        {"555-1234", 1, "555-|1234"},
        {"800 555 1234", 1, "8005551234"},
        {"800-5551234", 1, "800-5551234"},
        {"12", 0, "12"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        Tbuf<64> out;
        FormatPhoneNumber(Tbuf<64>(c.iNumber), out, c.iUsa);
        EXPECT_EQ(Utf8(out), c.iShown) << c.iNumber << (c.iUsa ? " (USA)" : "");
    }
}

TEST(Steppers, DegreesAndMinutes) {
    const struct {
        int32_t iValue, iDegrees;
    } cases[] = {
        {43000000, 4300000},   // 43 degrees 0 minutes
        {43300000, 4350000},   // 43 degrees 30 minutes: half a degree
        {7246500, 741083},     // 7 degrees 24.65 minutes
        {43599999, 4400000},   // 59.9999 minutes: the next degree
        {43600000, 4400000},   // 60 minutes count as one degree
        {-7246500, -741083},   // west: the same, negative
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertDegreesMinutes(c.iValue), c.iDegrees) << c.iValue;
}

}  // namespace stepper_test
