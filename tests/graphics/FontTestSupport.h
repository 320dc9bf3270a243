// The font tests' material: the built-in fonts loaded from the demo data's
// main pack (the glyphs tools/fontgen rendered), the outline fonts of the
// demo data and of DejaVu, two-byte texts, and a host whose base folder the
// outline font is looked up in.
#pragma once
#include <cstdint>
#include <string>

#include "device/HostValues.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"

namespace fonttest {

std::string DemoData(const std::string& aName);  // in the build's demo data folder
std::string DejaVu(const std::string& aName);    // DejaVuSans.ttf ...

// The 19 font slots set up from the demo main pack, once for all tests.
CResourcebasedFont* BuiltInFonts();

// UTF-8 as the system's two-byte text.
std::string TwoByte(const char* aUtf8);

// A host whose base (and user) folder is the given folder, installed while
// it lives.
class TFontHost : public TFolderHostValues {
public:
    explicit TFontHost(const std::string& aFolder) : TFolderHostValues((aFolder + "/").c_str()) { SetHostValues(this); }
    ~TFontHost() override { SetHostValues(nullptr); }
};

} // namespace fonttest
