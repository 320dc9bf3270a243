/*
 * Starts a navigator for the generic screen tests, supplies screens that a test can configure, and
 * compares what was drawn with a stored picture. TGenericUi installs the registration hook, starts
 * the bridge and pushes the opener, on top of which a test pushes its screen with a setup record.
 * The screen's Start casts that record from a bare pointer, so the record type must match the
 * screen number. What the screens are told afterwards collects in public members for the test to
 * read.
 */
#include "tests/ui/generic/GenericTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "tools/pngwriter/PngWriter.h"

namespace generictest {

namespace {

// Gives each class a plain function with the same signature, as the registration needs.
template <class T>
CGadget* New(CGameEnvironment& aEnvironment) {
    return new T(&aEnvironment);
}

} // namespace

void RegisterGenericScreens() {
    // Only stores the hook; the classes are registered when a bridge runs it, so this has to come
    // before Start.
    uitest::gExtraScreens = [](CGadgetController& aController) {
        aController.RegisterGadgetClass(KTestOptions, &New<CTestOptions>, "CTestOptions");
        aController.RegisterGadgetClass(KTestSlider, &New<CTestSlider>, "CTestSlider");
        aController.RegisterGadgetClass(KTestIconMenu, &New<CTestIconMenu>, "CTestIconMenu");
        aController.RegisterGadgetClass(KTestImgBrowser, &New<CTestImgBrowser>, "CTestImgBrowser");
        aController.RegisterGadgetClass(KTestImageChooser, &New<CTestImageChooser>, "CTestImageChooser");
    };
}

TGenericUi::TGenericUi(int32_t aWidth, int32_t aHeight, int32_t aModel) : iUi(aWidth, aHeight, aModel) {
    RegisterGenericScreens();
    iStarted = iUi.Start();
    // A constructor cannot return a failure, so tests check iStarted before they use the
    // controller.
    if (!iStarted) return;
    iUi.Controller().PushGadget(KOpener, nullptr, 7, 0);
    iUi.Controller().UiState().iReleaseHoldBackOff = 1;
}

int32_t CompareWithGolden(CGameEnvironment& aEnvironment, const std::string& aName, std::string& aPath) {
    CCanvas& canvas = *aEnvironment.Screen();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(canvas.Pixels());
    const int32_t w = canvas.Width(), h = canvas.Height();
    // The writer and the comparison treat the pixels as one unbroken run of 16-bit values. Padded
    // rows are therefore refused: a width of 480 needs a stride of exactly 960.
    if (!pixels || canvas.Stride() != w * 2) return -1;
    std::filesystem::create_directories(NAV_UI_PICTURES);
    aPath = std::string(NAV_UI_PICTURES) + "/" + aName + ".png";
    if (!WriteRgb565Png(aPath, pixels, w, w, h, 1)) return -1;
    const std::string golden = std::string(NAV_GOLDEN_DIR) + "ui/" + aName + ".png";
    const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
    // Only the value "1" accepts. The new golden is then read back below like any other, so the
    // comparison still runs.
    if (accept && std::string(accept) == "1" && !WriteRgb565Png(golden, pixels, w, w, h, 1)) return -1;
    std::vector<uint16_t> expected;
    int32_t gw = 0, gh = 0;
    if (!ReadRgb565Png(golden, expected, gw, gh) || gw != w || gh != h) return -1;
    int32_t differing = 0;
    // A pixel counts once however far its colour is off.
    for (size_t i = 0; i < expected.size(); ++i) differing += expected[i] != pixels[i];
    return differing;
}

// ---- the test subclasses ------------------------------------------------------------------------------

void CTestOptions::Start(void* aParameters) {
    const auto* setup = static_cast<const TOptionsSetup*>(aParameters);
    SetTitleColourScheme(0);
    SetMessageTextId(9);
    iButtonText[0] = 9;
    iButtonText[1] = setup ? setup->iButton2 : -1;
    Reset();
    if (setup) {
        SetOptionsMessage(setup->iMessage);
        for (size_t i = 0; i < setup->iTexts.size(); ++i) {
            AddOption(setup->iTexts[i]);
            // Bit i belongs to row i: a mask of 5 disables rows 0 and 2. The mask has room for
            // rows 0 to 31.
            if (setup->iDisabled & (1u << i)) DisableOption(int32_t(i));
        }
        SelectOption(setup->iSelected);
    }
    Prepare();
}

void CTestOptions::ApplyOption(int32_t aIndex) {
    iApplied.push_back(aIndex);
    Close();
}

void CTestSlider::Start(void* aParameters) {
    Reset(9);
    // The test's builder fills the slider between Reset and Prepare; without one the slider stays
    // as Reset left it.
    if (auto* builder = static_cast<TBuilder*>(aParameters)) (*builder)(*this);
    Prepare();
}

void CTestIconMenu::Start(void* aParameters) {
    // The setup is kept by pointer, so it must outlive the screen. The test can change pages
    // between builds and read the menu state back from it.
    iSetup = static_cast<TMenuSetup*>(aParameters);
    iMenuState = iSetup ? &iSetup->iState : nullptr;
    SetMessageTextId(9);
    Prepare();
}

void CTestIconMenu::BuildPage() {
    // Looked up with count first, because operator[] would add an empty page to the test's map. An
    // unknown page gets no items and the same targets as a default TMenuPage.
    if (!iSetup || !iSetup->iPages.count(iCurrentPage)) {
        BeginItems(-1, -2, -2);
        return;
    }
    const TMenuPage& page = iSetup->iPages[iCurrentPage];
    BeginItems(page.iBack, page.iPrevious, page.iNext);
    SetStripItemCount(page.iStrip);
    for (const TMenuPage::TEntry& entry : page.iItems) {
        const int32_t texts[5] = {entry.iText, -1, -1, -1, -1};
        const int32_t none[5] = {0, -1, -1, -1, -1};
        if (page.iWithAlternatives) AddItemEx(entry.iCommand, entry.iImage, texts, 0, none);
        else AddItem(entry.iCommand, entry.iImage, texts);
    }
    // Runs last, so the hook finds the items in place and can alter them.
    if (iSetup->iAfterBuild) iSetup->iAfterBuild(*this);
}

int32_t CTestIconMenu::ItemState(int32_t aCommand) {
    if (!iSetup) return 0;
    auto it = iSetup->iStates.find(aCommand);
    return it == iSetup->iStates.end() ? 0 : it->second;
}

void CTestImgBrowser::Start(void* aParameters) {
    CGenericImgBrowser::Start(aParameters);
    SetItemCount(aParameters ? *static_cast<int32_t*>(aParameters) : 0);
    Layout();
}

const char* CTestImgBrowser::GetItemName(Tdes& aOut, int32_t aIndex) {
    // The name table may be shorter than the item count; items past its end get the base class's
    // name.
    if (aIndex < int32_t(iNames.size())) {
        aOut.CopyZ(iNames[aIndex].c_str());
        return aOut.PtrZ();
    }
    return CGenericImgBrowser::GetItemName(aOut, aIndex);
}

CSprite* CTestImgBrowser::GetThumbnail(int32_t aIndex, int32_t& aOwned) {
    // Icons of the image packs stand in for pictures.
    aOwned = 0;
    // The sprite belongs to the image pack, hence the owned flag of 0. Four frames repeat, so item
    // 5 shows frame 1.
    return const_cast<CSprite*>(GetImage(134, aIndex % 4));
}

void CTestImageChooser::Start(void* aParameters) {
    // Emptied first, so that starting the same screen again does not add to the earlier items.
    iItemCount = 0;
    iApplied.clear();
    if (const auto* setup = static_cast<const TChooserSetup*>(aParameters)) {
        for (size_t i = 0; i < setup->iFrames.size(); ++i)
            AddItem(-1, setup->iFrames[i], i < setup->iLabels.size() ? setup->iLabels[i] : "");
        SetStartItem(setup->iStart);
        SetWrapAround(setup->iWrap);
        iUnavailable = setup->iUnavailable;
    }
    SetTitleTextId(4);
    // The base class starts last, when the items, start item and unavailable list are already set.
    CGenericImageChooser::Start(aParameters);
}

int32_t CTestImageChooser::IsItemUnavailable() {
    for (int32_t item : iUnavailable)
        if (item == iCurrent) return 1;
    return 0;
}

} // namespace generictest
