// What the panel tests share: a started navigator (the demo data's packs,
// a test screen current, through which the panels measure and draw), a
// cleared screen, the pictures written beside the tests and compared with
// the goldens a person accepted, and the "PANEL_<id>" text of a panel.
#pragma once
#include <cstdint>
#include <string>

#include "screens/panels/Panel.h"
#include "tests/ui/UiTestSupport.h"

namespace paneltest {

struct TPanelUi {
    // The navigator at the size; with aMonaco the compiled Monaco map loaded.
    explicit TPanelUi(int32_t aWidth = 320, int32_t aHeight = 240, bool aMonaco = false);
    CGameEnvironment& Environment() { return iUi.Environment(); }
    CAnyGadget& Screen();
    CCanvas& Canvas();
    // The screen filled with a map-like grey-green, as a panel's owner draws
    // its content first.
    void ClearScreen();
    // Writes the screen as tests/screens/panels/<aName>.png and compares it
    // with the golden of that name (NAV_ACCEPT_GOLDEN=1 makes it the golden):
    // the number of differing pixels, -1 when a picture is missing.
    int32_t CompareWithGolden(const std::string& aName, std::string& aPath);
    // A pixel of the screen as RGB565.
    uint16_t Pixel(int32_t aX, int32_t aY);
    void SetSettingsWord(int32_t aWord, int32_t aValue);

    uitest::TUiBridge iUi;
    bool iStarted = false;
};

// The panel's section of a test-script description.
std::string PanelText(IPanel& aPanel, int32_t aId);
// Compares a text with the golden text tests/golden/screens/panels/<aName>.txt
// (NAV_ACCEPT_GOLDEN=1 writes it): true when they are the same.
bool MatchesGoldenText(const std::string& aName, const std::string& aText);

}  // namespace paneltest
