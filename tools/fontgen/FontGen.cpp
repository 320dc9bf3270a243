/*
 * Renders the glyphs of each font slot with FreeType, encodes them as run-length sprites and turns
 * the result into width tables and a pack layout. Generate walks the slots and asks one TRenderer
 * for both the width and the sprite of a code, so the two agree. The renderer opens a face per
 * slot on first use and keeps it; a pinned width takes precedence over the outline font's own. The
 * resulting TFontSet is read by WidthTableSource, which writes C++ source, and by PackLayout,
 * which writes the layout text and fills a blob with sprite bytes. Errors travel as
 * std::runtime_error.
 */
#include "tools/fontgen/FontGen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "graphics/canvas/Palette.h"
#include "graphics/fonts/GlyphLists.h"

using namespace fontlists;

namespace fontgen {
namespace {

// How one font slot is rendered: the outline font, its pixel size (em
// height), and the row of the baseline in the line (-1: below the
// ascenders, leaving the descender's rows under it).
struct TSlotStyle {
    bool iBold;
    int32_t iPixelSize;
    int32_t iBaseline;
};

// Indexed by slot number, so the order has to match KFontSlots. An entry left out at the end would
// compile and be filled with pixel size 0 and baseline 0. As each baseline here is -1, Baseline
// works all of them out.
constexpr TSlotStyle KSlotStyles[KBuiltInFontCount] = {
    {false, 8, -1},  {false, 11, -1}, {false, 12, -1}, {false, 13, -1}, {true, 13, -1},  {false, 17, -1},
    {false, 18, -1}, {false, 19, -1}, {false, 21, -1}, {false, 33, -1}, {true, 21, -1},  {true, 23, -1},
    {true, 27, -1},  {true, 33, -1},  {true, 34, -1},  {true, 50, -1},  {true, 19, -1},
};

// Widths the fonts must have whatever the outline font says: the sample
// widths of the fonts (a digit's width is every digit's), the digit and
// compass tables in full.
struct TPin {
    int32_t iSlot;
    // Zero-terminated and matched byte by byte in Pin, so code 0 cannot be pinned.
    const char* iCodes;  // bytes; "\x80" is the euro sign
    // One width for each byte of iCodes, in the same order. In slot 1, 'M' is the fourth byte and
    // so 10 pixels wide. Nothing checks that the lengths agree.
    std::vector<int32_t> iWidths;
};

const std::vector<TPin>& Pins() {
    // Static because Pin hands out pointers into these vectors.
    static const std::vector<TPin> pins = {
        {0, "iaeMW0.-\x80", {2, 5, 5, 8, 8, 5, 3, 3, 5}},
        {1, "iaeMW0.-\x80", {3, 7, 7, 10, 14, 7, 3, 4, 8}},
        {5, "iaeMW0.-\x80", {5, 11, 10, 17, 18, 11, 5, 6, 10}},
        {9, "iaeMW0.-\x80", {10, 21, 21, 31, 35, 21, 10, 12, 21}},
        {10, "iaeMW0.-", {7, 14, 14, 21, 25, 15, 8, 10}},
        {11, "0:.,'/\xBA", {16, 7, 7, 9, 6, 12, 12}},
        {12, "0:.,'/\xBA", {19, 10, 8, 10, 8, 14, 15}},
        {13, "0:.,'/\xBA", {23, 10, 14, 20, 11, 10, 18}},
        {14, "0:.,'/\xBA", {24, 13, 11, 14, 11, 19, 21}},
        {15, "0:.,'/\xBA", {35, 18, 18, 18, 18, 23, 23}},
        {16, "0NESW\xBA.'mk:@-", {13, 13, 13, 13, 13, 9, 6, 5, 23, 23, 8, 23, 13}},
    };
    return pins;
}

// The character an outline font draws for a code of the program.
uint32_t SourceChar(int32_t aCode) {
    // Codes not listed are passed on as Unicode values, which is how the Cyrillic and Greek codes
    // get through unchanged.
    switch (aCode) {
        case KEuro: return 0x20AC;
        case KDotlessI: return 0x131;
        case KAccentCaron: return 0x2C7;
        case KAccentAcute: return 0xB4;
        case KAccentBelow: return 0xB8;
        case KAccentMacron: return 0xAF;
        case KAccentDot: return 0x2D9;
        case KDegree: return 0xB0;
        case KCapitalLStroke: return 0x141;
        case KSmallLStroke: return 0x142;
        default: return uint32_t(aCode);
    }
}

// Relies on the accent codes being one unbroken run with the caron first and the dot last.
bool IsAccent(int32_t aCode) { return aCode >= KAccentCaron && aCode <= KAccentDot; }

struct TFreeType {
    FT_Library iLibrary = nullptr;
    TFreeType() {
        if (FT_Init_FreeType(&iLibrary) != 0) throw std::runtime_error("FreeType cannot start");
    }
    ~TFreeType() { FT_Done_FreeType(iLibrary); }
};

class TFace {
public:
    TFace(FT_Library aLibrary, const std::string& aPath, int32_t aPixelSize) : iPath(aPath) {
        if (FT_New_Face(aLibrary, aPath.c_str(), 0, &iFace) != 0) throw std::runtime_error("cannot read " + aPath);
        // A width of 0 tells FreeType to use the height for both directions.
        if (FT_Set_Pixel_Sizes(iFace, 0, FT_UInt(aPixelSize)) != 0) {
            throw std::runtime_error("cannot size " + aPath);
        }
    }
    ~TFace() { FT_Done_Face(iFace); }
    TFace(const TFace&) = delete;
    TFace& operator=(const TFace&) = delete;

    FT_UInt Index(uint32_t aChar) const {
        const FT_UInt index = FT_Get_Char_Index(iFace, aChar);
        // FreeType answers 0 for a character the font lacks. Loading that index would draw the
        // font's "missing" box, so it ends the run instead.
        if (index == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "U+%04X", aChar);
            throw std::runtime_error(iPath + " has no glyph for " + text);
        }
        return index;
    }
    // The unhinted advance, rounded: it depends only on the font's metrics.
    int32_t Advance(uint32_t aChar) const {
        if (FT_Load_Glyph(iFace, Index(aChar), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            throw std::runtime_error("cannot load a glyph of " + iPath);
        }
        // linearHoriAdvance is in 16.16 pixels, and adding 0x8000 (one half) before the shift
        // rounds to nearest: 7.5 is 0x78000, becomes 0x80000 and gives 8.
        return int32_t((iFace->glyph->linearHoriAdvance + 0x8000) >> 16);
    }
    // Renders with light hinting (vertical only), which keeps the glyph's
    // horizontal position true to the unhinted advance.
    // aSqueeze (16.16) narrows the glyph, for ink wider than its cell.
    FT_GlyphSlot Render(uint32_t aChar, FT_Fixed aSqueeze = 0x10000) const {
        // Only the horizontal factor varies; the vertical one stays 1.0, so a squeezed glyph keeps
        // its height and baseline.
        FT_Matrix matrix = {aSqueeze, 0, 0, 0x10000};
        FT_Set_Transform(iFace, &matrix, nullptr);
        const FT_Error error = FT_Load_Glyph(iFace, Index(aChar), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
        // The transform stays with the face, which is shared by all glyphs of the slot, so it is
        // cleared before the error check can throw.
        FT_Set_Transform(iFace, nullptr, nullptr);
        if (error != 0 || iFace->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            throw std::runtime_error("cannot render a glyph of " + iPath);
        }
        // The slot belongs to the face and is overwritten by the next Advance or Render on it.
        // Callers must be done with one result before asking for another.
        return iFace->glyph;
    }
    FT_Face Face() const { return iFace; }

private:
    std::string iPath;
    FT_Face iFace = nullptr;
};

// Coverage below this is left out; the rest becomes the nearest grey,
// darkened a little (a gamma of 0.7) so that small text is not washed out.
constexpr int32_t KCoverageThreshold = 40;
constexpr double KInkGamma = 0.7;

// Maps coverage to a palette grey, where 255 gives 0 (black). Coverage 128 gives 255 - 157 = 98,
// darker than the 127 of a straight inversion, and the lowest coverage kept, 40, gives 185.
uint8_t InkIndex(int32_t aCoverage) {
    const int32_t v = 255 - int32_t(255 * std::pow(aCoverage / 255.0, KInkGamma) + 0.5);
    return uint8_t(NearestColourIndex(v, v, v));
}

// Encodes a cell of palette indexes (0 = background) as 8-bit run-length
// data: the box around the ink, then per row the runs, skips and the row end.
std::vector<uint8_t> EncodeRuns(const std::vector<uint8_t>& aCell, int32_t aWidth, int32_t aHeight) {
    // Starts as an inside-out box that the first ink pixel turns the right way round. right and
    // bottom are exclusive, hence the + 1 below.
    int32_t left = aWidth, top = aHeight, right = 0, bottom = 0;
    for (int32_t y = 0; y < aHeight; ++y) {
        for (int32_t x = 0; x < aWidth; ++x) {
            if (!aCell[size_t(y * aWidth + x)]) continue;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
    }
    // A blank such as the space still needs a valid box. It becomes 1 by 1 at the origin and
    // encodes as 1 1 0 0, then 0 1 for its single row.
    if (left >= right) left = top = 0, right = bottom = 1;  // no ink: one empty row
    const int32_t boxWidth = right - left, boxHeight = bottom - top;
    // A skip is stored in the low seven bits beside the 0x80 mark, so a wider box could need a
    // skip that does not fit.
    if (boxWidth > 127) throw std::runtime_error("a glyph is too wide for its row codes");
    std::vector<uint8_t> out = {uint8_t(boxWidth), uint8_t(boxHeight), uint8_t(left), uint8_t(top)};
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = &aCell[size_t(y * aWidth)];
        int32_t x = 0;  // in the box
        // True until the row's first run. A row that starts with a skip, or has no ink, must open
        // with a run count of 0; after a run, a skip follows directly.
        bool countDue = true;
        for (int32_t s = 0; s < boxWidth;) {
            if (!row[left + s]) {
                ++s;
                continue;
            }
            int32_t e = s;
            while (e < boxWidth && row[left + e]) ++e;
            // Example for a box 8 wide with 2 blanks, ink a b c, 1 blank, ink d e: 0, 0x82, 3, a,
            // b, c, 0x81, 2, d, e, 0. The last byte is the number of columns left after the final
            // run, here none.
            if (s > x) {
                if (countDue) out.push_back(0);
                out.push_back(uint8_t(0x80 | (s - x)));
                x = s;
            }
            out.push_back(uint8_t(e - s));
            for (int32_t i = s; i < e; ++i) out.push_back(row[left + i]);
            x = e;
            countDue = false;
            s = e;
        }
        if (countDue) out.push_back(0);
        out.push_back(uint8_t(boxWidth - x));
    }
    return out;
}

class TRenderer {
public:
    explicit TRenderer(const std::string& aFontDir) : iFontDir(aFontDir) {}

    // Faces are kept per slot and not per file, because the pixel size is set on the face itself.
    // The reference stays valid for the renderer's lifetime.
    const TFace& Face(int32_t aSlot) {
        auto& face = iFaces[aSlot];
        if (!face) {
            const TSlotStyle& style = KSlotStyles[aSlot];
            const std::string file = style.iBold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
            face = std::make_unique<TFace>(iFreeType.iLibrary, iFontDir + "/" + file, style.iPixelSize);
        }
        return *face;
    }

    int32_t Baseline(int32_t aSlot) {
        const TSlotStyle& style = KSlotStyles[aSlot];
        if (style.iBaseline >= 0) return style.iBaseline;
        const FT_Face face = Face(aSlot).Face();
        const int32_t height = KFontSlots[aSlot].iLineHeight;
        if (KFontSlots[aSlot].iList == EDigitList || KFontSlots[aSlot].iList == ECompassList) {
            // Digits and capitals centred in the line.
            const int32_t capital = int32_t((face->size->metrics.y_ppem * 73 + 50) / 100);
            // With a size of 50 the capital height is (50 * 73 + 50) / 100 = 37. In a line of 60
            // rows the baseline is then 49, which leaves 12 rows above the capitals and 11 below;
            // the + 1 puts an odd spare row on top.
            return (height + capital + 1) / 2;
        }
        // FreeType gives the descender as a negative number in 1/64 pixel: -256 becomes (256 + 32)
        // >> 6 = 4 rows. The maximum keeps the baseline inside the line however short it is.
        const int32_t descender = int32_t((-face->size->metrics.descender + 32) >> 6);
        return std::max(1, height - descender);
    }

    // The width of a code in a slot: its pin, else the unhinted advance.
    int32_t Width(int32_t aSlot, int32_t aCode) {
        // Tested before the pins and the font: in a Latin list an accent must not move the pen, so
        // that it lands over its letter.
        if (IsAccent(aCode) && KFontSlots[aSlot].iList == ELatinList) return 0;
        if (const int32_t* pin = Pin(aSlot, aCode)) return *pin;
        return Face(aSlot).Advance(SourceChar(aCode));
    }

    TGlyph Glyph(int32_t aSlot, int32_t aCode) {
        const int32_t height = KFontSlots[aSlot].iLineHeight;
        // For an accent of a Latin slot this is 0, which would leave no cell to draw in, so the
        // branch below borrows a letter's width. The width table keeps the 0.
        int32_t width = Width(aSlot, aCode);
        if (IsAccent(aCode)) {
            // An accent is centred over the previous letter by the width of
            // "a" (macron), "`" (acute) or "*" (the others).
            const int32_t by = aCode == KAccentMacron ? 'a' : aCode == KAccentAcute ? '`' : '*';
            width = Width(aSlot, by);
        }
        const TFace& face = Face(aSlot);
        const uint32_t source = SourceChar(aCode);
        // Has to be read before Render, since both load into the same glyph slot of the face.
        const int32_t natural = face.Advance(source);
        FT_GlyphSlot slot = face.Render(source);
        // Ink wider than its cell is rendered again, narrowed to fit. Ink of 12 pixels in a cell
        // of 10 gets the factor 10 * 0x10000 / 12 = 54613, about 0.83.
        if (!IsAccent(aCode) && int32_t(slot->bitmap.width) > width && width > 0) {
            slot = face.Render(source, FT_Fixed(int64_t(width) * 0x10000 / int32_t(slot->bitmap.width)));
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t inkWidth = int32_t(bitmap.width);
        // Splits the difference between the pinned and the natural advance over both sides: a pin
        // of 11 against a natural 9 moves the ink right by 1. The ink is then pushed back inside
        // the cell, or centred if it is still too wide.
        int32_t inkLeft = (width - natural) / 2 + slot->bitmap_left;
        if (IsAccent(aCode) || inkWidth > width) inkLeft = (width - inkWidth) / 2;
        else if (inkLeft < 0) inkLeft = 0;
        else if (inkLeft + inkWidth > width) inkLeft = width - inkWidth;
        // bitmap_top counts upwards from the baseline to the first ink row: baseline 13 and a top
        // of 9 start the ink in row 4.
        int32_t inkTop = Baseline(aSlot) - slot->bitmap_top;
        // Accents above sit a little higher than over small letters, so that
        // the small lift text drawing gives them over capitals clears these.
        if (IsAccent(aCode) && aCode != KAccentBelow) inkTop -= (KSlotStyles[aSlot].iPixelSize * 8 + 50) / 100;
        // A glyph that would start above the line is moved down whole, so its top rows are kept;
        // rows that then pass the bottom are dropped in the loop.
        inkTop = std::max(inkTop, 0);

        std::vector<uint8_t> cell(size_t(width * height), 0);
        for (int32_t r = 0; r < int32_t(bitmap.rows); ++r) {
            const int32_t y = inkTop + r;
            if (y < 0 || y >= height) continue;
            // Rows are pitch bytes apart, which may be more than the bitmap's width because of
            // padding.
            const uint8_t* row = bitmap.buffer + int64_t(r) * bitmap.pitch;
            for (int32_t c = 0; c < inkWidth; ++c) {
                const int32_t x = inkLeft + c;
                if (x < 0 || x >= width || row[c] < KCoverageThreshold) continue;
                cell[size_t(y * width + x)] = InkIndex(row[c]);
            }
        }
        return TGlyph{aCode, width, height, EncodeRuns(cell, width, height)};
    }

private:
    // Returns null when the slot has no pin for the code. A pin for "0" also serves 1 to 9, so in
    // slot 1 the code '7' gives 7.
    const int32_t* Pin(int32_t aSlot, int32_t aCode) {
        for (const TPin& pin : Pins()) {
            if (pin.iSlot != aSlot) continue;
            for (size_t i = 0; pin.iCodes[i]; ++i) {
                // Without the cast a byte such as 0x80 would be negative where char is signed and
                // would match no code.
                const int32_t code = uint8_t(pin.iCodes[i]);
                // The fonts' digits are all as wide as the "0".
                if (code == aCode || (code == '0' && aCode >= '1' && aCode <= '9')) return &pin.iWidths[i];
            }
        }
        return nullptr;
    }

    std::string iFontDir;
    // Must stay declared before iFaces: members are destroyed in reverse order, and the faces have
    // to be released while the library still exists.
    TFreeType iFreeType;
    std::map<int32_t, std::unique_ptr<TFace>> iFaces;
};

std::vector<int32_t> ListCodes(int32_t aList) {
    switch (aList) {
        // Two pointers in braces pick the vector's range constructor, so the whole list is copied,
        // not a vector of two elements.
        case ELatinList: return {KLatinList, KLatinList + KLatinCount};
        case ETitleList: return {KTitleList, KTitleList + KTitleCount};
        case EDigitList: return {KDigitList, KDigitList + KDigitCount};
        default: return {KCompassList, KCompassList + KCompassCount};
    }
}

// The bytes are offsets from aBase, so a base of 1024 and a byte of 16 give code 1040. The order
// is kept, as it sets both the item order and the table order.
std::vector<int32_t> RangeCodes(int32_t aBase, const uint8_t* aBytes, int32_t aCount) {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < aCount; ++i) codes.push_back(aBase + aBytes[i]);
    return codes;
}

void AppendTable(std::string& aOut, const std::vector<int32_t>& aWidths, const char* aIndent) {
    for (size_t i = 0; i < aWidths.size(); ++i) {
        // Starts a new line after every 20 widths, so 45 widths make lines of 20, 20 and 5. The
        // check below leaves no space at a line's end.
        if (i % 20 == 0) aOut += i ? "\n" : "", aOut += aIndent;
        aOut += std::to_string(aWidths[i]) + ",";
        if (i % 20 != 19 && i + 1 < aWidths.size()) aOut += " ";
    }
    aOut += "\n";
}

void AppendTables(std::string& aOut, const char* aDeclaration, const std::vector<std::vector<int32_t>>& aTables) {
    aOut += std::string(aDeclaration) + " = {\n";
    for (const auto& table : aTables) {
        aOut += "    {\n";
        AppendTable(aOut, table, "        ");
        aOut += "    },\n";
    }
    aOut += "};\n\n";
}

} // namespace

TFontSet Generate(const std::string& aFontDir) {
    TRenderer renderer(aFontDir);
    TFontSet set;
    std::map<int32_t, TGlyphGroup> groups;
    // Collects the widths for one slot and list, and fills the glyph group the first time it is
    // met. Slots may share a group: a later one adds its own width table but no second set of
    // sprites.
    auto render = [&](int32_t aSlot, int32_t aGroup, const std::vector<int32_t>& aCodes) {
        std::vector<int32_t> widths;
        TGlyphGroup& group = groups[aGroup];
        group.iGroup = aGroup;
        // Fixed before the loop, because the first glyph pushed would make the group look filled.
        const bool fill = group.iGlyphs.empty();
        for (int32_t code : aCodes) {
            widths.push_back(renderer.Width(aSlot, code));
            if (fill) group.iGlyphs.push_back(renderer.Glyph(aSlot, code));
        }
        return widths;
    };
    for (int32_t slot = 0; slot < KBuiltInFontCount; ++slot) {
        const TFontSlot& row = KFontSlots[slot];
        std::vector<int32_t> widths = render(slot, row.iGroup, ListCodes(row.iList));
        // The tables are pushed as the slots come, so a table's index follows the slot order that
        // the declarations in FontWidths.h count on.
        if (row.iList == ELatinList) set.iLatinWidths.push_back(widths);
        else if (row.iList == ETitleList) set.iTitleWidths = widths;
        else if (row.iList == EDigitList) set.iDigitWidths.push_back(widths);
        else set.iCompassWidths = widths;
        if (row.iCyrillicGroup < 0 || slot == KTitleSlot) continue;  // the title font shows slot 7's
        // The Cyrillic group number tested above decides for both scripts: a slot that has it must
        // name a Greek group too.
        set.iCyrillicWidths.push_back(render(slot, row.iCyrillicGroup, RangeCodes(KCyrillicBase, KCyrillicBytes, KCyrillicCount)));
        set.iGreekWidths.push_back(render(slot, row.iGreekGroup, RangeCodes(KGreekBase, KGreekBytes, KGreekCount)));
    }
    // The map iterates by ascending key, which gives iGroups its promised order. The groups are
    // moved out, so the map is of no use after this.
    for (auto& [number, group] : groups) set.iGroups.push_back(std::move(group));
    return set;
}

std::string WidthTableSource(const TFontSet& aSet) {
    std::string out =
        "// Generated by tools/fontgen (\"fontgen widths\") with the glyph groups of the\n"
        "// main pack: change the generator and run it again rather than editing this.\n"
        "#include \"graphics/fonts/FontWidths.h\"\n\n"
        "using namespace fontlists;\n\n";
    // Each declaration is written out by hand and must agree with FontWidths.h in name and
    // dimensions. The widths land in uint8_t arrays, so a value above 255 would not compile.
    AppendTables(out, "const uint8_t KLatinWidths[KLatinSlotCount][KLatinCount]", aSet.iLatinWidths);
    out += "const uint8_t KTitleWidths[KTitleCount] = {\n";
    AppendTable(out, aSet.iTitleWidths, "    ");
    out += "};\n\n";
    AppendTables(out, "const uint8_t KDigitWidths[5][KDigitCount]", aSet.iDigitWidths);
    out += "const uint8_t KCompassWidths[KCompassCount] = {\n";
    AppendTable(out, aSet.iCompassWidths, "    ");
    out += "};\n\n";
    AppendTables(out, "const uint8_t KCyrillicWidths[KLatinSlotCount][KCyrillicCount]", aSet.iCyrillicWidths);
    AppendTables(out, "const uint8_t KGreekWidths[KLatinSlotCount][KGreekCount]", aSet.iGreekWidths);
    out.pop_back();  // one newline at the end
    return out;
}

std::string PackLayout(const TFontSet& aSet, int32_t aFirstGroup, int32_t aLastGroup, const std::string& aBlobName,
                       std::vector<uint8_t>& aBlob) {
    std::string out = "# Generated by tools/fontgen: the glyph groups of the built-in fonts.\n";
    // The layout's "group" lines carry no number; a group is known by its position. Each number in
    // the range therefore needs a line, even one without glyphs.
    for (int32_t number = aFirstGroup; number <= aLastGroup; ++number) {
        const TGlyphGroup* group = nullptr;
        for (const TGlyphGroup& g : aSet.iGroups) {
            if (g.iGroup == number) group = &g;
        }
        if (!group) {
            out += "group\n";
            continue;
        }
        out += "group packed=4\n";
        for (const TGlyph& glyph : group->iGlyphs) {
            // The blob's size before the data is appended is the sprite's offset. From an empty
            // blob, a first sprite of 30 bytes gets offset 0 and the second 30.
            out += "sprite 3 " + std::to_string(glyph.iWidth) + " " + std::to_string(glyph.iHeight) + " " +
                   aBlobName + " " + std::to_string(aBlob.size()) + " " + std::to_string(glyph.iData.size()) + "\n";
            aBlob.insert(aBlob.end(), glyph.iData.begin(), glyph.iData.end());
        }
    }
    // A group outside the range would otherwise be dropped silently. The check runs last, so when
    // it throws aBlob has already been filled.
    for (const TGlyphGroup& g : aSet.iGroups) {
        if (g.iGroup < aFirstGroup || g.iGroup > aLastGroup) {
            throw std::runtime_error("glyph group " + std::to_string(g.iGroup) + " lies outside the layout's groups");
        }
    }
    return out;
}

} // namespace fontgen
