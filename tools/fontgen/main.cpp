// fontgen: renders the built-in bitmap fonts.
//
//   fontgen [--fonts DIR] pack <output folder>
//       writes "fonts.layout" (pack groups 2 to 40, for the packwriter
//       tool's "include") and the sprite data it names, "glyphs.bin"
//   fontgen [--fonts DIR] widths <output .cpp>
//       writes the width tables compiled into the program
//       (graphics/fonts/FontWidthTables.cpp)
//
// DIR holds DejaVuSans.ttf and DejaVuSans-Bold.ttf (Debian's
// fonts-dejavu-core; /usr/share/fonts/truetype/dejavu by default).
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fontgen/FontGen.h"

namespace {

constexpr int32_t KFirstFontGroup = 2;
constexpr int32_t KLastFontGroup = 40;

void WriteText(const std::string& aPath, const std::string& aText) {
    std::ofstream out(aPath, std::ios::binary);
    out << aText;
    if (!out.flush()) throw std::runtime_error("cannot write " + aPath);
}

int Usage() {
    std::fprintf(stderr, "usage: fontgen [--fonts DIR] pack <output folder>\n"
                         "       fontgen [--fonts DIR] widths <output .cpp>\n");
    return 2;
}

} // namespace

int main(int aArgc, char** aArgv) {
    std::string fonts = "/usr/share/fonts/truetype/dejavu";
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    if (args.size() >= 2 && args[0] == "--fonts") {
        fonts = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2 || (args[0] != "pack" && args[0] != "widths")) return Usage();
    try {
        const fontgen::TFontSet set = fontgen::Generate(fonts);
        if (args[0] == "widths") {
            WriteText(args[1], fontgen::WidthTableSource(set));
            return 0;
        }
        std::vector<uint8_t> blob;
        const std::string layout = fontgen::PackLayout(set, KFirstFontGroup, KLastFontGroup, "glyphs.bin", blob);
        WriteText(args[1] + "/glyphs.bin", std::string(blob.begin(), blob.end()));
        WriteText(args[1] + "/fonts.layout", layout);
        return 0;
    } catch (const std::exception& aError) {
        std::fprintf(stderr, "fontgen: %s\n", aError.what());
        return 1;
    }
}
