/*
 * Joins names to two folder macros set by the build, converts text through a fixed stack buffer,
 * and keeps the loaded fonts in a function-local static. The first BuiltInFonts call opens the
 * pack and fills the slots; later calls return the same array.
 */
#include "tests/graphics/FontTestSupport.h"

#include <stdexcept>

#include "foundation/active/Base.h"

namespace fonttest {

std::string DemoData(const std::string& aName) { return std::string(NAV_DEMO_DATA_DIR) + aName; }
std::string DejaVu(const std::string& aName) { return std::string(NAV_FONT_DIR) + aName; }

namespace {

struct TLoadedFonts {
    TLoadedFonts() {
        Tbuf<512> path;
        path.CopyZ(DemoData("data.chk").c_str());
        if (Trap([&] { iPack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) != 0 || !iPack) {
            throw std::runtime_error("the demo main pack cannot be opened");
        }
        LoadResourceFonts(*iPack, iFonts, fontlists::KFontSlotCount);
    }
    ~TLoadedFonts() { delete iPack; }
    CResourceHandler* iPack = nullptr;
    CResourcebasedFont iFonts[fontlists::KFontSlotCount];
};

} // namespace

CResourcebasedFont* BuiltInFonts() {
    // If the constructor throws, the static stays unconstructed and the next call tries again.
    static TLoadedFonts fonts;
    return fonts.iFonts;
}

std::string TwoByte(const char* aUtf8) {
    char buffer[4096];
    return Utf8ToTwoByteZ(buffer, sizeof buffer, aUtf8);
}

} // namespace fonttest
