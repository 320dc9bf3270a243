// What the tests of the generic screens share: a started navigator at a
// given size with the generic screens registered under their numbers (the
// test screens stay, so that screen 300 can open them and hear their
// results), and the comparison of a drawn screen with its golden picture.
#pragma once
#include <cstdint>
#include <string>

#include "tests/ui/UiTestSupport.h"

namespace generictest {

// Numbers of the test subclasses registered next to the generic screens.
constexpr int32_t KOpener = 300;
constexpr int32_t KTestOptions = 310;
constexpr int32_t KTestSlider = 311;
constexpr int32_t KTestIconMenu = 312;
constexpr int32_t KTestImgBrowser = 313;
constexpr int32_t KTestImageChooser = 314;

// Registers the query dialog (24), the single and multi choices (225, 224) and the test
// subclasses (see the test files) with the next bridge's controller.
void RegisterGenericScreens();

// A bridge started at the size with the generic screens, the opener (300)
// current.
struct TGenericUi {
    explicit TGenericUi(int32_t aWidth = 480, int32_t aHeight = 272, int32_t aModel = 29);
    uitest::TUiBridge iUi;
    bool iStarted = false;
};

// Writes the screen as "<name>.png" among the test pictures and compares
// it pixel for pixel with the golden of that name (NAV_ACCEPT_GOLDEN=1
// makes it the golden): the count of differing pixels, -1 when a picture
// could not be written or read.
int32_t CompareWithGolden(CGameEnvironment& aEnvironment, const std::string& aName, std::string& aPath);

} // namespace generictest

// ---- test subclasses of the generic screens --------------------------------------------------

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ui/generic/IconMenu.h"
#include "ui/generic/ImageScreens.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/SliderGadget.h"

namespace generictest {

// Options: the rows come from the start parameters (a TOptionsSetup);
// ApplyOption records the row and closes.
struct TOptionsSetup {
    std::vector<int32_t> iTexts;
    uint32_t iDisabled = 0;  // bit per row
    int32_t iMessage = -1;
    int32_t iSelected = 0;
    int32_t iButton2 = -1;
};

class CTestOptions : public CGenericOptionsGadget {
public:
    using CGenericOptionsGadget::CGenericOptionsGadget;
    const std::type_info& RecordType() const override { return typeid(TOptionsSetup); }
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
    std::vector<int32_t> iApplied;
};

// Slider: Start runs the builder handed as the start parameters (a
// std::function<void(CTestSlider&)>), then Prepare; every change and button
// is recorded.
class CTestSlider : public CGenericSliderGadget {
public:
    using TBuilder = std::function<void(CTestSlider&)>;
    using CGenericSliderGadget::CGenericSliderGadget;
    const std::type_info& RecordType() const override { return typeid(TBuilder); }
    void Start(void* aParameters) override;
    void OnSliderButton(int32_t aHotspot) override { iButtons.push_back(aHotspot); }
    void OnValueChanged(int32_t aRow, int32_t aValue) override { iChanges.emplace_back(aRow, aValue); }
    void OnCheckboxTapped(TSliderRow&) override { ++iCheckboxTaps; }
    // Open for the tests.
    using CGenericSliderGadget::iDragMode;
    using CGenericSliderGadget::iFootnoteText;
    std::vector<int32_t> iButtons;
    std::vector<std::pair<int32_t, int32_t>> iChanges;
    int32_t iCheckboxTaps = 0;
};

// Icon menu: pages of items as the setup gives them.
struct TMenuPage {
    int32_t iBack = -1, iPrevious = -2, iNext = -2;
    int32_t iStrip = 0;
    bool iWithAlternatives = false;  // items added by AddItemEx without an alternative image
    struct TEntry {
        int32_t iCommand;
        int32_t iImage;
        int32_t iText;
    };
    std::vector<TEntry> iItems;
};
struct TMenuSetup {
    TParamsMenuGadget iState;
    std::map<int32_t, TMenuPage> iPages;
    std::map<int32_t, int32_t> iStates;  // ItemState by command
    std::function<void(CGenericIconMenuGadget&)> iAfterBuild;  // runs at the end of each BuildPage
};

class CTestIconMenu : public CGenericIconMenuGadget {
public:
    using CGenericIconMenuGadget::CGenericIconMenuGadget;
    const std::type_info& RecordType() const override { return typeid(TMenuSetup); }
    void Start(void* aParameters) override;
    void BuildPage() override;
    void OnBack() override { ++iBacks; }
    void OnItemActivated(int32_t aCommand) override { iActivated.push_back(aCommand); }
    int32_t ItemState(int32_t aCommand) override;
    int32_t iBacks = 0;
    std::vector<int32_t> iActivated;
    TMenuSetup* iSetup = nullptr;
};

// Image browser: as many items as the start parameters' count (an
// int32_t), named "Img%05d" unless a name table is given; opened items
// are recorded.
class CTestImgBrowser : public CGenericImgBrowser {
public:
    using CGenericImgBrowser::CGenericImgBrowser;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Start(void* aParameters) override;
    void OpenItem(int32_t aIndex) override { iOpened.push_back(aIndex); }
    const char* GetItemName(Tdes& aOut, int32_t aIndex) override;
    CSprite* GetThumbnail(int32_t aIndex, int32_t& aOwned) override;
    std::vector<std::string> iNames;
    std::vector<int32_t> iOpened;
};

// Image chooser: items from the start parameters (a TChooserSetup); the
// applied item is recorded, and items in iUnavailable are skipped.
struct TChooserSetup {
    std::vector<int32_t> iFrames;
    std::vector<const char*> iLabels;
    int32_t iStart = 0;
    int32_t iWrap = 1;
    std::vector<int32_t> iUnavailable;
};

class CTestImageChooser : public CGenericImageChooser {
public:
    using CGenericImageChooser::CGenericImageChooser;
    const std::type_info& RecordType() const override { return typeid(TChooserSetup); }
    void Start(void* aParameters) override;
    int32_t ApplyChoice() override {
        iApplied.push_back(iCurrent);
        return 1;
    }
    int32_t IsItemUnavailable() override;
    std::vector<int32_t> iApplied;
    std::vector<int32_t> iUnavailable;
};

} // namespace generictest
