/*
 * Sets up a running navigator for the panel tests and checks what the panels draw or describe
 * against stored golden files. Construction fills the bridge's folder, starts the interface and
 * shows the test screen; its outcome is kept in iStarted, which a test must check before using the
 * rest. Drawing, pixel reads and picture comparison then work on the one canvas of the
 * environment.
 */
#include "tests/screens/panels/PanelTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "tools/pngwriter/PngWriter.h"

namespace paneltest {

namespace {
// Only the exact value "1" accepts; an unset variable or "true" leaves the goldens untouched.
bool Accepting() {
    const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
    return accept && std::string(accept) == "1";
}
}  // namespace

TPanelUi::TPanelUi(int32_t aWidth, int32_t aHeight, bool aMonaco) : iUi(aWidth, aHeight, 29) {
    const std::string folder = iUi.iBridge.iFolder.Os();
    // The icon packs of the demo data (the stepper buttons are icons).
    for (const auto& entry : std::filesystem::directory_iterator(NAV_DEMO_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "data_i7.chk" is copied, "my_data_i7.chk" is not.
        if (name.rfind("data_i", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".chk") {
            std::filesystem::copy_file(entry.path(), folder + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    if (aMonaco) {
        std::filesystem::create_directories(folder + "/maps/Monaco");
        std::filesystem::copy(NAV_DEMO_MAP_DIR, folder + "/maps/Monaco",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    iStarted = iUi.Start();
    if (!iStarted) return;
    if (aMonaco) {
        const std::string map = iUi.iBridge.iFolder.Sys("maps/Monaco") + "\\";
        // A LoadMap result other than 0 turns iStarted false again, though the test screen is
        // still shown.
        iStarted = Environment().LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
    }
    // The test screen is current: the panels draw through it.
    iUi.Controller().ShowAsRoot(CTestScreen::KRoot);
    iUi.Frames(1);
}

CAnyGadget& TPanelUi::Screen() { return *static_cast<CAnyGadget*>(iUi.Controller().CurrentGadget()); }

CCanvas& TPanelUi::Canvas() { return *Environment().Screen(); }

void TPanelUi::ClearScreen() {
    CCanvas& canvas = Canvas();
    // A clip left by earlier drawing would otherwise limit the fill.
    canvas.ResetClip();
    canvas.FillRectRgb(TRect(0, 0, canvas.Width(), canvas.Height()), 0xB8C8A8, 0);
    for (int32_t x = 0; x < canvas.Width(); x += 40) canvas.FillRectRgb(TRect(x, 0, x + 3, canvas.Height()), 0xF0F0E8, 0);
}

uint16_t TPanelUi::Pixel(int32_t aX, int32_t aY) {
    CCanvas& canvas = Canvas();
    // The stride counts bytes, so the row is found before the cast and aX then counts 16-bit
    // pixels. The point must lie on the canvas.
    return reinterpret_cast<const uint16_t*>(canvas.Pixels() + aY * canvas.Stride())[aX];
}

void TPanelUi::SetSettingsWord(int32_t aWord, int32_t aValue) {
    if (CGameSettings* settings = Environment().GetSettings()) (*settings)[aWord] = aValue;
}

int32_t TPanelUi::CompareWithGolden(const std::string& aName, std::string& aPath) {
    CCanvas& canvas = Canvas();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(canvas.Pixels());
    const int32_t w = canvas.Width(), h = canvas.Height();
    const std::string folder = std::string(NAV_SCREEN_PICTURES) + "/panels";
    std::filesystem::create_directories(folder);
    aPath = folder + "/" + aName + ".png";
    // Written before the golden is looked at, so the picture is there to inspect even when the
    // comparison gives -1.
    if (!WriteRgb565Png(aPath, pixels, canvas.Stride() / 2, w, h, 1)) return -1;
    const std::string golden = std::string(NAV_GOLDEN_DIR) + "screens/panels/" + aName + ".png";
    if (Accepting()) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        if (!WriteRgb565Png(golden, pixels, canvas.Stride() / 2, w, h, 1)) return -1;
    }
    std::vector<uint16_t> expected;
    int32_t gw = 0, gh = 0;
    // A golden of another size also gives -1, not a pixel count.
    if (!ReadRgb565Png(golden, expected, gw, gh) || gw != w || gh != h) return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(canvas.Pixels() + y * canvas.Stride());
        // The golden's rows are packed without padding: at width 320, pixel (5, 2) is element 645.
        // Each mismatch adds 1.
        for (int32_t x = 0; x < w; ++x) differing += expected[size_t(y) * w + x] != row[x];
    }
    return differing;
}

std::string PanelText(IPanel& aPanel, int32_t aId) {
    uitest::TScriptText text;
    WritePanelSection(text, aPanel, aId);
    return text.iText;
}

bool MatchesGoldenText(const std::string& aName, const std::string& aText) {
    const std::string golden = std::string(NAV_GOLDEN_DIR) + "screens/panels/" + aName + ".txt";
    if (Accepting()) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        // The temporary stream is closed at the end of this statement, so the read below sees the
        // whole text.
        std::ofstream(golden, std::ios::binary) << aText;
    }
    std::ifstream in(golden, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    // A golden that can't be opened has neither state set and gives false, even for an empty text.
    return in.good() || in.eof() ? stored.str() == aText : false;
}

}  // namespace paneltest
