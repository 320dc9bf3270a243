// testcard: draws every primitive, blit path, corner style, gradient and
// image kind of the canvas onto one 480 x 272 card for a person to look at.
//
//   testcard [--out FOLDER] [--scale N]
//
// Writes FOLDER/testcard.png (N times the card's size, default 1),
// FOLDER/testcard.bmp (saved as screens are saved) and, in
// FOLDER/testcard-images/, the small image files whose loading the card
// shows. FOLDER defaults to the working folder and is made when missing.
//
// The card is a grid of 8 x 6 cells, each labelled with what it shows:
//   shapes     FILL 0-4, RECT 0-4 (the five corner styles), STIPPLE, GREY,
//              TINT, RGB FILL, SPANS (lines, pixels), BLEND (alpha ramp)
//   gradients  FILLRECT (16-bit fill), DIAGONAL, HORIZ, RADIAL, MIRRORED,
//              SWAPPED, STYLE 4 (smoothed corners), MAP (table recolouring)
//   lines      LINES, PEN 2 3, CIRCLE, FILL CIRC, SMOOTH, MOVE AREA, MIRROR,
//              8-BIT (an 8-bit surface drawn into a sprite, then blitted)
//   blits      SPRITE, DIMMED, 8 ON 16, RLE 8, RLE 16, FADED, TRANSL,
//              COLOUR MAP
//   scaling    X2, X1.5, SHRINK, NEAREST, BILINEAR, IN RECT, TILED, PART
//   images     BMP 1, BMP 4, BMP 8, BMP 24, GIF, JPEG, ADJUSTED, RLE SCALE
// In the blit cells the left copy is opaque and the right one transparent
// where the cell shows both.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "platform/FileSystem.h"
#include "tools/cardkit/CardKit.h"
#include "tools/pngwriter/JpegWriter.h"
#include "tools/pngwriter/PngWriter.h"

using cardkit::DrawLabel;
using cardkit::EnsureFolder;

namespace {

constexpr int32_t KCardWidth = 480;
constexpr int32_t KCardHeight = 272;
constexpr int32_t KColumns = 8;
constexpr int32_t KRows = 6;
constexpr int32_t KCellWidth = KCardWidth / KColumns;   // 60
// Rounded down from 45.33: the six rows take 270 of the 272 lines, and the bottom two keep the
// card's background.
constexpr int32_t KCellHeight = KCardHeight / KRows;    // 45

int32_t Index(int32_t aR, int32_t aG, int32_t aB) { return NearestColourIndex(aR, aG, aB); }

// ---- sprites

struct TSpriteOwner {
    // Owned, and null when the sprite could not be made; users test it through the conversion to a
    // pointer below.
    CSprite* iSprite = nullptr;
    explicit TSpriteOwner(CSprite* aSprite = nullptr) : iSprite(aSprite) {}
    ~TSpriteOwner() { CSprite::Free(iSprite); }
    // Copying is off because two owners of one pointer would both free it.
    TSpriteOwner(const TSpriteOwner&) = delete;
    TSpriteOwner& operator=(const TSpriteOwner&) = delete;
    operator CSprite*() const { return iSprite; }
    CSprite* operator->() const { return iSprite; }
};

// A picture as a function of the position: 0x00RRGGBB, or -1 where it is
// transparent.
using TPicture = std::function<int32_t(int32_t aX, int32_t aY)>;

// aR2 is the square of the radius, which spares a root: 25 is a disc of radius 5, and 60 one of
// about 7.7.
bool InDisc(int32_t aX, int32_t aY, int32_t aCx, int32_t aCy, int32_t aR2) {
    return (aX - aCx) * (aX - aCx) + (aY - aCy) * (aY - aCy) <= aR2;
}

// The card's icon, 16 x 16: a yellow face on a blue tile with cut-away
// corners (transparent), so that opaque and keyed blits look different.
int32_t Icon(int32_t aX, int32_t aY) {
    // The tests run from front to back and the first match wins. Only the outer three rows and
    // columns of a corner can be cut: (0, 0) has a squared distance of 98, above 60, and is
    // transparent, while (2, 2) has 50 and stays.
    if ((aX < 3 || aX > 12) && (aY < 3 || aY > 12) && !InDisc(aX, aY, 7, 7, 60)) return -1;
    if ((aX == 5 || aX == 10) && (aY == 5 || aY == 6)) return 0x000000;
    if (aY == 10 && aX >= 5 && aX <= 10) return 0x000000;
    if (aY == 9 && (aX == 4 || aX == 11)) return 0x000000;
    if (InDisc(aX, aY, 7, 7, 36)) return 0xFFD800;
    // The product is shifted into the green byte. At row 15 it adds 120 to 0x40, giving 0xB8, so
    // nothing carries over into red.
    return 0x2040C0 + (aY * 8 << 8);  // blue to cyan downwards
}

// A larger picture for shrinking and cutting: rings of colour.
int32_t Rings(int32_t aX, int32_t aY) {
    const int32_t d2 = (aX - 24) * (aX - 24) + (aY - 24) * (aY - 24);
    static const int32_t KColours[] = {0xE02020, 0xF0A000, 0xF0F000, 0x20C040, 0x2080F0, 0x8040C0};
    // Equal steps of the squared distance give rings of equal area, thinner towards the outside.
    // The six colours reach to a distance of about 23 pixels.
    const int32_t ring = d2 / 90;
    // This test guards the table: the corner (0, 0) has d2 = 1152 and ring 12, far past the six
    // entries, and takes the checkerboard instead.
    if (ring >= 6) return (aX / 6 + aY / 6) % 2 ? 0xFFFFFF : 0x404040;
    return KColours[ring];
}

// The scene the image files hold, 48 x 32: sky, sun, hills, a red roof.
int32_t Scene(int32_t aX, int32_t aY) {
    // The ground line climbs and falls in steps four pixels wide: 20, 21, 22, 23, 22, 21, then
    // again from column 24.
    const int32_t hill = 20 + ((aX / 4) % 6 < 3 ? (aX / 4) % 6 : 6 - (aX / 4) % 6);
    // The ground is tested before the house, so the wall ends where the hill begins.
    if (aY >= hill) return aY > 28 ? 0x106010 : 0x30A030;
    if (aX >= 31 && aX <= 39 && aY >= 18) return 0xF0F0E0;  // the wall
    const int32_t dx = aX > 35 ? aX - 35 : 35 - aX;
    // The roof has its tip at column 35, row 13, and widens by one pixel to each side per row. At
    // row 17 it spans columns 31 to 39, exactly the wall's width.
    if (dx <= 5 && aY >= 13 + dx && aY < 18) return 0xC02020;  // the roof
    if (InDisc(aX, aY, 10, 8, 25)) return 0xFFE040;
    // The sky is seen down to row 22 at the lowest, where red is 148 and green 186, so each sum
    // stays within its byte.
    return ((60 + aY * 4) << 16) | ((120 + aY * 3) << 8) | 0xF0;
}

// Takes a real colour only. The -1 of a transparent pixel has to be caught by the caller, as it
// would otherwise pack as white.
uint16_t To565(int32_t aRgb) { return PackRgb565((aRgb >> 16) & 0xFF, (aRgb >> 8) & 0xFF, aRgb & 0xFF); }

int32_t IndexOfRgb(int32_t aRgb) { return Index((aRgb >> 16) & 0xFF, (aRgb >> 8) & 0xFF, aRgb & 0xFF); }

// A plain sprite of RGB565 pixels or palette indexes; the key where the
// picture is transparent.
CSprite* PlainSprite(int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel, const TPicture& aPicture) {
    // The caller owns the result and gets null when no sprite could be made; the card hands it
    // straight to a TSpriteOwner.
    CSprite* sprite = CSprite::New(TPoint(aWidth, aHeight), 1, aBitsPerPixel);
    if (!sprite) return nullptr;
    for (int32_t y = 0; y < aHeight; ++y)
        for (int32_t x = 0; x < aWidth; ++x) {
            const int32_t rgb = aPicture(x, y);
            // The key replaces the -1 before any conversion. The 8-bit branch writes indexes
            // straight into the pixel memory, counting on rows that lie aWidth bytes apart.
            if (aBitsPerPixel == 16) sprite->SetPixel16(x, y, rgb < 0 ? KKey565 : To565(rgb));
            else sprite->Pixels()[y * aWidth + x] = uint8_t(rgb < 0 ? KIndexKey : IndexOfRgb(rgb));
        }
    return sprite;
}

// A run-length block (exact size, the box covering the whole sprite).
std::vector<uint8_t> RunLengthHeader(bool a16Bit, int32_t aWidth, int32_t aHeight) {
    // After the four header bytes come the box's width, height, left and top. Each side is stored
    // in one byte, so neither may pass 255.
    return {uint8_t(KSpriteKind), uint8_t(KSpriteRunLength | KSpriteExactSize | (a16Bit ? KSprite16Bit : 0)),
            uint8_t(aWidth), uint8_t(aHeight), uint8_t(aWidth), uint8_t(aHeight), 0, 0};
}

// 8-bit runs: per row, runs of indexes and skips over transparent pixels.
std::vector<uint8_t> RunLength8(int32_t aWidth, int32_t aHeight, const TPicture& aPicture) {
    // Row 0 of the icon has three clear pixels at each end. It becomes 0 (an empty first run),
    // 0x83, 10 with its ten indexes, and 3 to close the row. Runs and skips are not split here, so
    // a run has to stay below 256 and a skip below 128, which 16 columns ensure.
    std::vector<uint8_t> bytes = RunLengthHeader(false, aWidth, aHeight);
    for (int32_t y = 0; y < aHeight; ++y) {
        int32_t x = 0;
        for (;;) {
            std::vector<uint8_t> run;
            for (; x < aWidth && aPicture(x, y) >= 0; ++x) {
                run.push_back(uint8_t(IndexOfRgb(aPicture(x, y))));
            }
            bytes.push_back(uint8_t(run.size()));
            bytes.insert(bytes.end(), run.begin(), run.end());
            int32_t skip = 0;
            while (x + skip < aWidth && aPicture(x + skip, y) < 0) ++skip;
            // Reaching the right edge closes the row with a byte whose top bit is clear. A row
            // drawn to its last pixel closes with 0, so the byte is present even without a gap.
            if (x + skip >= aWidth) {
                bytes.push_back(uint8_t(skip));  // the row ends
                break;
            }
            bytes.push_back(uint8_t(0x80 | skip));
            x += skip;
        }
    }
    return bytes;
}

// 16-bit runs over a picture with levels: aLevel gives -1 transparent, 0
// opaque or 1 to 31 blended; equal opaque pixels become op 2 runs.
std::vector<uint8_t> RunLength16(int32_t aWidth, int32_t aHeight, const TPicture& aPicture,
                                 const std::function<int32_t(int32_t, int32_t)>& aLevel) {
    // The top two bits of each op byte choose the kind and the low six hold a number: 0x00 a count
    // of literal pixels, 0x40 a count to skip, 0x80 a count for one repeated pixel, 0xC0 the level
    // of a single blended pixel.
    std::vector<uint8_t> bytes = RunLengthHeader(true, aWidth, aHeight);
    const int32_t count = aWidth * aHeight;
    auto pixel = [&](int32_t i) { return To565(aPicture(i % aWidth, i / aWidth)); };
    auto level = [&](int32_t i) { return aLevel(i % aWidth, i / aWidth); };
    auto put = [&](uint16_t aPixel) {
        // Pixels are stored low byte first.
        bytes.push_back(uint8_t(aPixel));
        bytes.push_back(uint8_t(aPixel >> 8));
    };
    // The picture is coded as one stream, so a run may continue from the end of one row into the
    // next. Each branch leaves in n how many pixels it used up, at least one, and the loop
    // therefore always moves on.
    for (int32_t i = 0; i < count;) {
        int32_t n = 1;
        if (level(i) < 0) {
            while (i + n < count && n < 63 && level(i + n) < 0) ++n;
            bytes.push_back(uint8_t(0x40 | n));
        } else if (level(i) > 0) {
            // A blended pixel stands alone because its level fills the bits a count would need; n
            // stays 1.
            bytes.push_back(uint8_t(0xC0 | level(i)));
            put(pixel(i));
        } else {
            while (i + n < count && n < 63 && level(i + n) == 0 && pixel(i + n) == pixel(i)) ++n;
            // From three equal pixels on, a repeat takes three bytes where literals would take
            // seven or more. Shorter runs go to the literal branch.
            if (n >= 3) {
                bytes.push_back(uint8_t(0x80 | n));
                put(pixel(i));
            } else {
                // The count starts again because literals need only be opaque, not equal. Equal
                // pixels further on in such a run stay literal until the level changes or 63 are
                // reached.
                n = 1;
                while (i + n < count && n < 63 && level(i + n) == 0) ++n;
                bytes.push_back(uint8_t(n));
                for (int32_t k = 0; k < n; ++k) put(pixel(i + k));
            }
        }
        i += n;
    }
    return bytes;
}

// A soft disc, 24 x 24: flat orange inside, a gradient band, an edge that
// fades into what lies below (op 3), transparent outside.
int32_t SoftDiscColour(int32_t aX, int32_t aY) { return aY < 12 ? 0xF08020 : 0xF08020 - ((aY - 12) * 6 << 8); }
// Gives the levels RunLength16 expects: 0 inside, 1 to 30 across the edge, -1 outside.
int32_t SoftDiscLevel(int32_t aX, int32_t aY) {
    // Doubling puts the centre between pixels 11 and 12, which become -1 and 1, so the disc is
    // symmetric on its even side of 24. The limits 18 and 24 are thus radii of 9 and 12 pixels.
    const int32_t d2 = (2 * aX - 23) * (2 * aX - 23) + (2 * aY - 23) * (2 * aY - 23);  // in half pixels
    if (d2 <= 18 * 18) return 0;
    if (d2 >= 24 * 24) return -1;
    // The band's squared distances are spread over 30 steps: 450 lies halfway and gives 1 + 126 *
    // 30 / 252 = 16. The 1 in front keeps the band from ever giving 0, which would mean opaque.
    return 1 + (d2 - 18 * 18) * 30 / (24 * 24 - 18 * 18);
}

// ---- image files

std::string ImagePath(const std::string& aFolder, const char* aName) { return aFolder + "/" + aName; }

// The platform call reports success as 0, turned here into true.
bool WriteBytes(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    return platform::WriteFileBytes(aPath.c_str(), aBytes.data(), int32_t(aBytes.size())) == 0;
}

void Le16(std::vector<uint8_t>& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue));
    aOut.push_back(uint8_t(aValue >> 8));
}
// Le16 drops the upper half of what it is given, so the value needs no masking for the low word.
void Le32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    Le16(aOut, aValue);
    Le16(aOut, aValue >> 16);
}

// A BMP of 1 or 4 bits with the given colour table; each pixel is the index
// aIndexOf gives for the scene's colour.
bool WriteSmallBmp(const std::string& aPath, int32_t aBits, const std::vector<int32_t>& aTable,
                   const std::function<int32_t(int32_t)>& aIndexOf) {
    const int32_t width = 48, height = 32;
    // BMP rows are padded to a multiple of four bytes: 48 pixels of 1 bit take 6 bytes and are
    // stored as 8, while 48 of 4 bits take 24 and need no padding.
    const uint32_t rowLength = ((uint32_t(aBits * width) + 7) / 8 + 3) / 4 * 4;
    // The file header of 14 bytes and the info header of 40 come first, then four bytes per
    // colour. The pixels start at 62 with two colours and at 118 with sixteen.
    const uint32_t dataOffset = 54 + 4 * uint32_t(aTable.size());
    std::vector<uint8_t> b{'B', 'M'};
    Le32(b, dataOffset + rowLength * height);
    Le32(b, 0);
    Le32(b, dataOffset);
    Le32(b, 40);
    Le32(b, width);
    Le32(b, height);
    Le16(b, 1);
    Le16(b, uint32_t(aBits));
    // Thirty bytes are written so far; the zeros fill the rest of the info header. They mean no
    // compression and a full colour table, so aTable must hold 2 entries for 1 bit and 16 for 4
    // bits.
    b.resize(54, 0);
    for (int32_t rgb : aTable) {
        // BMP stores table colours as blue, green, red and an unused zero.
        b.push_back(uint8_t(rgb));
        b.push_back(uint8_t(rgb >> 8));
        b.push_back(uint8_t(rgb >> 16));
        b.push_back(0);
    }
    // A positive height in the header means the bottom row comes first.
    for (int32_t y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowLength, 0);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t index = aIndexOf(Scene(x, y));
            const int32_t bit = x * aBits;
            // The leftmost pixel goes into the highest bits. With 4 bits, pixel 0 is shifted by 4
            // and pixel 1 by 0, and both share byte 0. The or needs a zeroed row and an index that
            // fits into aBits.
            row[size_t(bit / 8)] |= uint8_t(index << (8 - aBits - bit % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return WriteBytes(aPath, b);
}

// The nearest entry of a small colour table.
int32_t NearestOf(const std::vector<int32_t>& aTable, int32_t aRgb) {
    // The start value is above any possible distance, whose maximum is 3 * 255 * 255 = 195075, so
    // the first entry is always taken.
    int32_t best = 0, bestDistance = 1 << 30;
    for (size_t i = 0; i < aTable.size(); ++i) {
        int32_t d = 0;
        for (int32_t shift = 0; shift <= 16; shift += 8) {
            const int32_t c = ((aTable[i] >> shift) & 0xFF) - ((aRgb >> shift) & 0xFF);
            d += c * c;
        }
        // Only a strictly smaller distance replaces the best, so of two equally near colours the
        // earlier one wins.
        if (d < bestDistance) bestDistance = d, best = int32_t(i);
    }
    return best;
}

// Shared by the 4-bit BMP and the GIF, both of which declare a table of sixteen. The last place
// matters as well: the GIF names entry 15 as its transparent index.
const std::vector<int32_t> KSixteen = {0x000000, 0xFFFFFF, 0x3C78F0, 0x7098F0, 0xA8BCF0, 0xFFE040, 0x30A030,
                                       0x106010, 0xC02020, 0xF0F0E0, 0x808080, 0x4C6EF0, 0x5880F0, 0x90B0F0,
                                       0x80A8F0, 0xFF0000};

// A GIF of the scene in the sixteen colours, the sun's disc transparent.
// Every code is written literally (a clear code before the table would make
// the codes wider), which any GIF decoder reads.
bool WriteGif(const std::string& aPath) {
    const int32_t width = 48, height = 32, transparent = 15;
    std::vector<uint8_t> b{'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, width);
    Le16(b, height);
    // In 0xF3 the top bit announces a global table and the low three bits, 3, give its size as 2
    // to the power of 4, or 16 entries.
    b.insert(b.end(), {0xF3, 0, 0});  // global table of 16 entries
    for (int32_t rgb : KSixteen) b.insert(b.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    // The graphic control block comes before the image it applies to. Its flag byte of 1 makes the
    // transparent index valid.
    b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
    b.push_back(0x2C);
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, width);
    Le16(b, height);
    b.push_back(0);
    // Colours use codes 0 to 15, the clear code is 16 and the end code 17, so the codes start out
    // five bits wide.
    const int32_t codeSize = 4, clear = 1 << codeSize, end = clear + 1, bits = codeSize + 1;
    std::vector<uint8_t> data;
    uint32_t accumulator = 0;
    int32_t held = 0;
    auto code = [&](int32_t aCode) {
        // GIF packs codes from the lowest bit up. At most 7 bits wait from before, and with 5 new
        // ones the accumulator holds 12 at most.
        accumulator |= uint32_t(aCode) << held;
        for (held += bits; held >= 8; held -= 8, accumulator >>= 8) data.push_back(uint8_t(accumulator));
    };
    for (int32_t i = 0; i < width * height; ++i) {
        // A decoder adds a table entry for each code after the first that follows a clear. Twelve
        // pixels add eleven, 18 to 28, which stays below 32, where codes would grow to six bits. A
        // much longer stretch between clears would make the stream unreadable.
        if (i % 12 == 0) code(clear);
        const int32_t x = i % width, y = i / width;
        // The disc repeats the sun's test in Scene and has to change with it, or a rim of sun
        // would remain or sky be cut out.
        code(InDisc(x, y, 10, 8, 25) ? transparent : NearestOf(KSixteen, Scene(x, y)));
    }
    code(end);
    // The last code seldom ends on a byte boundary, so the bits left over are written as one more
    // byte.
    if (held > 0) data.push_back(uint8_t(accumulator));
    b.push_back(uint8_t(codeSize));
    // The data goes out in blocks of at most 255 bytes, each behind its length. The 1536 pixels,
    // 128 clears and the end code make 1665 codes or 1041 bytes: four full blocks and one of 21. A
    // zero length closes the list.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return WriteBytes(aPath, b);
}

// Writes the six image files; false when one could not be written.
bool WriteImages(const std::string& aFolder) {
    std::vector<uint16_t> scene16(48 * 32);
    std::vector<uint8_t> scene8(48 * 32);
    for (int32_t i = 0; i < 48 * 32; ++i) {
        const int32_t rgb = Scene(i % 48, i / 48);
        scene16[size_t(i)] = To565(rgb);
        scene8[size_t(i)] = uint8_t(IndexOfRgb(rgb));
    }
    // The 1-bit picture is split by red plus green. The sun (479) and the wall (480) pass 360 and
    // become light; the sky reaches only 334 at its lowest row, and roof and ground stay lower
    // still.
    const std::vector<int32_t> two = {0x102050, 0xF0E060};
    // The chain stops at the first file that fails, so those after it are not written. SaveBmpFile
    // returns 0 for success, unlike the other writers, hence the comparisons.
    return WriteSmallBmp(ImagePath(aFolder, "scene1.bmp"), 1, two,
                         [](int32_t aRgb) { return ((aRgb >> 16) & 0xFF) + ((aRgb >> 8) & 0xFF) > 360 ? 1 : 0; }) &&
           WriteSmallBmp(ImagePath(aFolder, "scene4.bmp"), 4, KSixteen,
                         [](int32_t aRgb) { return NearestOf(KSixteen, aRgb); }) &&
           SaveBmpFile(Tptr(ImagePath(aFolder, "scene8.bmp").c_str()), scene8.data(), 48, 32, 8) == 0 &&
           SaveBmpFile(Tptr(ImagePath(aFolder, "scene24.bmp").c_str()), scene16.data(), 48, 32, 16) == 0 &&
           WriteGif(ImagePath(aFolder, "scene.gif")) &&
           WriteRgbJpeg(ImagePath(aFolder, "scene.jpg"), 48, 32,
                        [](int32_t aX, int32_t aY) { return uint32_t(Scene(aX, aY)); });
}

// ---- the card

class TCard {
public:
    TCard() : iPalette(new CPalette), iCanvas(new CCanvas(iPalette)) {}
    ~TCard() {
        // The canvas was built on the palette and goes first.
        delete iCanvas;
        delete iPalette;
    }
    TCard(const TCard&) = delete;
    TCard& operator=(const TCard&) = delete;

    // Declared before the canvas because members are initialised in the order of declaration, and
    // the canvas's constructor is given this pointer.
    CPalette* iPalette;
    CCanvas* iCanvas;
    // The folder of the image files. The main function sets it before drawing, and DrawImage reads
    // from it.
    std::string iImages;
    // The sizes must match the pictures: Icon is laid out for 16 x 16 and Rings for 48 x 48.
    // Creation can fail here, so the main function tests the three sprites before use.
    TSpriteOwner iIcon16{PlainSprite(16, 16, 16, Icon)};
    TSpriteOwner iIcon8{PlainSprite(16, 16, 8, Icon)};
    TSpriteOwner iRings{PlainSprite(48, 48, 16, Rings)};
    std::vector<uint8_t> iRle8 = RunLength8(16, 16, Icon);
    std::vector<uint8_t> iRle16 = RunLength16(24, 24, SoftDiscColour, SoftDiscLevel);

    // A view into the vector's bytes, not a sprite of its own. It must not go to a TSpriteOwner,
    // and it is valid only while the vector is left unchanged.
    const CSprite* Rle8() const { return CSprite::FromBytes(iRle8.data()); }
    const CSprite* Rle16() const { return CSprite::FromBytes(iRle16.data()); }
};

// Vertical bars of six colours: something for the recolouring cells to act on.
void Bars(CCanvas& aCanvas, const TRect& aArea) {
    static const int32_t KBars[] = {0xE02020, 0xF0A000, 0xF0F000, 0x20C040, 0x2080F0, 0x8040C0};
    // The width is rounded down: the 54 columns the cells pass give bars of 9, while a width not
    // divisible by six would leave a strip unpainted at the right.
    const int32_t width = (aArea.right - aArea.left) / 6;
    for (int32_t i = 0; i < 6; ++i)
        aCanvas.FillRectRgb(TRect(aArea.left + i * width, aArea.top, aArea.left + (i + 1) * width, aArea.bottom),
                            uint32_t(KBars[i]), 0);
}

// A checkerboard: shows what transparent and blended pixels let through.
void Checker(CCanvas& aCanvas, const TRect& aArea) {
    // Squares are always 4 x 4 and may reach past the area. In a cell 34 lines high the last row
    // sticks out by two lines, and the clip set in DrawCard cuts them off.
    for (int32_t y = aArea.top; y < aArea.bottom; y += 4)
        for (int32_t x = aArea.left; x < aArea.right; x += 4)
            aCanvas.FillRect(TRect(x, y, x + 4, y + 4), ((x + y) / 4) % 2 ? Index(255, 255, 255) : Index(153, 153, 153),
                             KFlatFill);
}

TPoint At(const TRect& aArea, int32_t aX, int32_t aY) { return TPoint(aArea.left + aX, aArea.top + aY); }

// A 16 x 16 sprite twice on the checkerboard: opaque left, keyed right.
void OpaqueAndKeyed(CCanvas& aCanvas, const TRect& aArea, const CSprite* aSprite) {
    Checker(aCanvas, aArea);
    // Each copy is centred in its half of the 56 x 34 cell, with 6 columns at the sides and 9 rows
    // above and below.
    aCanvas.DrawSprite(At(aArea, 6, 9), aSprite, 0);
    aCanvas.DrawSprite(At(aArea, 34, 9), aSprite, 1);
}
TRect Box(const TRect& aArea, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight) {
    return TRect(aArea.left + aX, aArea.top + aY, aArea.left + aX + aWidth, aArea.top + aY + aHeight);
}

struct TCell {
    const char* iLabel;
    // Empty for the cells that show an image file; DrawCard then calls DrawImage.
    std::function<void(TCard&, CCanvas&, const TRect&)> iDraw;
};

constexpr int32_t KBlack = KIndexBlack;
int32_t Blue() { return Index(0, 51, 204); }

// The order is the grid order, eight entries to a row, and DrawCard relies on it: the six image
// entries must be numbers 40 to 45. Adding or moving a cell before them shifts those numbers. Each
// function draws within a clip of 56 x 34 pixels.
std::vector<TCell> Cells() {
    return {
        // ---- shapes
        {"FILL 0-4", [](TCard&, CCanvas& c, const TRect& a) {
             // The corner style is a small number combined with the flat flag. Five boxes of 10 at
             // steps of 11 end at column 54, just inside the cell.
             for (int32_t s = 0; s <= 4; ++s) c.FillRect(Box(a, s * 11, 2, 10, 30), Blue(), s | KFlatFill);
         }},
        {"RECT 0-4", [](TCard&, CCanvas& c, const TRect& a) {
             for (int32_t s = 0; s <= 4; ++s) c.DrawRect(Box(a, s * 11, 2, 10, 30), KBlack, s);
         }},
        {"STIPPLE", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRect(Box(a, 4, 2, 48, 30), Index(255, 255, 255), KFlatFill);
             c.FillRectStippled(Box(a, 4, 2, 48, 30), Index(0, 102, 0));
         }},
        {"GREY", [](TCard&, CCanvas& c, const TRect& a) {
             Bars(c, Box(a, 2, 2, 54, 30));
             // Only the lower half, from row 17, is changed, so the untouched bars above serve as
             // a comparison. The tint cell does the same.
             c.GreyRect(Box(a, 2, 17, 54, 15), 0, 100);
         }},
        {"TINT", [](TCard&, CCanvas& c, const TRect& a) {
             Bars(c, Box(a, 2, 2, 54, 30));
             c.TintRect(Box(a, 2, 17, 54, 15), 0, 0, 255, 3);
         }},
        {"RGB FILL", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRectRgb(Box(a, 0, 2, 17, 30), 0x8040C0, 0);
             c.FillRectRgb(Box(a, 19, 2, 17, 30), 0x40A0A0, 2);
             c.FillRectRgb(Box(a, 38, 2, 17, 30), 0xC06030, 4);
         }},
        {"SPANS", [](TCard&, CCanvas& c, const TRect& a) {
             for (int32_t i = 0; i < 6; ++i)
                 c.DrawHLine(a.left + 2 + i * 2, a.top + 2 + i * 5, 30 - i * 4, Index(204, 0, 0));
             for (int32_t i = 0; i < 6; ++i)
                 c.DrawVLine(a.left + 36 + i * 3, a.top + 2 + i * 2, 28 - i * 4, Index(0, 102, 204));
             for (int32_t y = 0; y < 30; y += 3)
                 for (int32_t x = 0; x < 6; x += 3) c.PutPixel(a.left + 50 + x, a.top + 2 + y, KBlack);
         }},
        {"BLEND", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRect(Box(a, 2, 2, 52, 15), Index(255, 255, 255), KFlatFill);
             c.FillRect(Box(a, 2, 17, 52, 15), KBlack, KFlatFill);
             // The ramp covers the full range: x * 255 / 51 is x * 5, from 0 at the left to 255 in
             // the last column. Its rows 6 to 25 lie across the white and the black half, which
             // shows the blend over both.
             for (int32_t x = 0; x < 52; ++x)
                 for (int32_t y = 6; y < 26; ++y) c.BlendPixel(a.left + 2 + x, a.top + y, 255, 0, 0, x * 255 / 51);
         }},
        // ---- gradients
        {"FILLRECT", [](TCard&, CCanvas& c, const TRect& a) { c.FillRect(Box(a, 2, 2, 52, 30), Blue(), 2); }},
        {"DIAGONAL", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRectGradient(Box(a, 2, 2, 52, 30), 0xFFD000, 0, 0x0030A0);
         }},
        {"HORIZ", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRectGradient(Box(a, 2, 2, 52, 30), 0xFFD000, KGradientHorizontal, 0x0030A0);
         }},
        {"RADIAL", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRectGradient(Box(a, 2, 2, 52, 30), 0xFFD000, KGradientRadial, 0x0030A0);
         }},
        {"MIRRORED", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRectGradient(Box(a, 2, 2, 52, 30), 0xFFD000, KGradientMirrored, 0x0030A0);
         }},
        {"SWAPPED", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRectGradient(Box(a, 2, 2, 52, 30), 0xFFD000, KGradientSwap, 0x0030A0);
         }},
        {"STYLE 4", [](TCard&, CCanvas& c, const TRect& a) {
             // The dark ground leaves a margin around the fill, so that the smoothing of its
             // corners can be seen.
             c.FillRect(Box(a, 0, 0, 56, 34), KBlack, KFlatFill);
             c.FillRectGradient(Box(a, 4, 3, 48, 28), 0x40C060, 4, -1);
         }},
        {"MAP", [](TCard& t, CCanvas& c, const TRect& a) {
             Bars(c, Box(a, 2, 2, 54, 30));
             uint8_t swap[KPaletteSize];
             t.iPalette->GetChannelSwapTable(swap, 0);
             c.MapRect(Box(a, 2, 12, 54, 20), 2, swap);
             uint8_t other[KPaletteSize];
             t.iPalette->GetChannelSwapTable(other, 1);
             // These eight lines lie within the area MapRect has already recoloured, so they show
             // both tables applied one after the other.
             for (int32_t y = 24; y < 32; ++y) c.MapSpan(a.left + 2, a.top + y, 54, other);
         }},
        // ---- lines and circles
        {"LINES", [](TCard&, CCanvas& c, const TRect& a) {
             const TPoint centre = At(a, 28, 17);
             for (int32_t i = 0; i < 16; ++i) {
                 // The first eight lines end on the top edge from left to right, the other eight
                 // on the bottom edge from right to left, in steps of 8.
                 const int32_t x = i < 8 ? i * 8 : 56 - (i - 8) * 8;
                 // Column 56 is one past the cell's last, so that end is pulled back to 55.
                 const TPoint end = At(a, x == 56 ? 55 : x, i < 8 ? 0 : 33);
                 c.DrawLine(centre, end, i % 2 ? Index(204, 0, 0) : KBlack, 1);
             }
         }},
        {"PEN 2 3", [](TCard&, CCanvas& c, const TRect& a) {
             c.DrawLine(At(a, 4, 28), At(a, 24, 4), Index(0, 102, 204), 2);
             c.DrawLine(At(a, 20, 30), At(a, 50, 10), Index(204, 0, 0), 3);
             c.DrawPen(a.left + 44, a.top + 27, Index(0, 153, 0), 3);
             c.DrawPen(a.left + 52, a.top + 27, KBlack, 1);
         }},
        {"CIRCLE", [](TCard&, CCanvas& c, const TRect& a) {
             for (int32_t r = 5; r <= 15; r += 5) c.DrawCircle(At(a, 28, 17), r, r == 10 ? Index(204, 0, 0) : KBlack);
         }},
        {"FILL CIRC", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillCircle(At(a, 28, 17), 15, Blue());
             c.FillCircle(At(a, 28, 17), 7, Index(255, 204, 0));
         }},
        {"SMOOTH", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillCircleSmooth(At(a, 28, 17), 15, Blue());
             c.FillCircleSmooth(At(a, 28, 17), 7, Index(255, 204, 0));
         }},
        {"MOVE AREA", [](TCard&, CCanvas& c, const TRect& a) {
             c.FillRect(Box(a, 2, 10, 14, 14), Index(204, 0, 0), 2 | KFlatFill);
             c.DrawLine(At(a, 2, 10), At(a, 15, 23), KBlack, 1);
             // Both moves read the same box. Their targets, columns 21 to 34 and 40 to 53, do not
             // touch it, so the second copy matches the first.
             c.MoveArea(Box(a, 2, 10, 14, 14), TPoint(19, -8));
             c.MoveArea(Box(a, 2, 10, 14, 14), TPoint(38, 8));
         }},
        {"MIRROR", [](TCard&, CCanvas& c, const TRect& a) {
             // An arrow drawn on the card, copied into a sprite, mirrored there.
             c.FillRect(Box(a, 0, 2, 26, 30), Index(255, 255, 255), KFlatFill);
             c.FillRect(Box(a, 3, 13, 12, 8), Index(0, 102, 204), KFlatFill);
             for (int32_t i = 0; i < 9; ++i)
                 c.DrawVLine(a.left + 15 + i, a.top + 9 + i, 16 - 2 * i, Index(0, 102, 204));
             TSpriteOwner copy(CSprite::New(TPoint(26, 30), 1, 16));
             // Without a sprite the cell shows the unmirrored arrow alone.
             if (!copy) return;
             // The copy is taken before drawing is redirected, while the canvas still refers to
             // the card. Its origin and size match the white box, 26 x 30.
             c.CopyToSprite(copy, At(a, 0, 2));
             c.BeginDrawToSprite(copy);
             // Mirrors the current target, so it has to stand between the begin and end calls;
             // outside them it would act on the card.
             c.MirrorHorizontal();
             c.EndDrawToSprite();
             // The cell's clip is set again after the detour through the sprite, before anything
             // more is drawn on the card.
             c.SetClip(a);
             c.DrawSprite(At(a, 29, 2), copy, 0);
         }},
        {"8-BIT", [](TCard& t, CCanvas& c, const TRect& a) {
             // Drawn on an 8-bit surface (a sprite of indexes), then blitted.
             TSpriteOwner surface(CSprite::New(TPoint(56, 34), 1, 8));
             if (!surface) return;
             surface->Fill(Index(255, 255, 255));
             c.BeginDrawToSprite(surface);
             // While the surface is the target, positions count from its own corner, so plain
             // rectangles are used here instead of Box and At.
             c.FillRect(TRect(1, 1, 20, 16), Blue(), 3);
             c.FillRectStippled(TRect(1, 18, 20, 33), Index(0, 102, 0));
             c.DrawLine(TPoint(22, 2), TPoint(54, 14), Index(204, 0, 0), 2);
             c.FillCircle(TPoint(30, 25), 7, Index(255, 204, 0));
             c.DrawSprite(TPoint(40, 18), t.Rle16(), 1);  // stands in as an orange box
             c.EndDrawToSprite();
             c.SetClip(a);
             c.DrawSprite(At(a, 0, 0), surface, 0);
         }},
        // ---- blits
        {"SPRITE", [](TCard& t, CCanvas& c, const TRect& a) { OpaqueAndKeyed(c, a, t.iIcon16); }},
        {"DIMMED", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawSpriteDimmed(At(a, 2, 9), t.iIcon16, 1);
             // Dimming is a state of the canvas. It is switched off after this one drawing, or it
             // would reach into the cells that follow.
             c.SetDimmed(1);
             c.DrawRle(At(a, 26, 5), t.Rle16());
             c.SetDimmed(0);
         }},
        {"8 ON 16", [](TCard& t, CCanvas& c, const TRect& a) { OpaqueAndKeyed(c, a, t.iIcon8); }},
        {"RLE 8", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawRle(At(a, 6, 9), t.Rle8());
             // Set only after the left copy is drawn, so that copy keeps its own colours. The
             // clear afterwards keeps the colouring out of the next cells.
             c.SetColourise(Index(255, 255, 0), Index(102, 0, 0));
             c.DrawRle(At(a, 34, 9), t.Rle8());
             c.ClearColourMap();
         }},
        {"RLE 16", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawRle(At(a, 4, 5), t.Rle16());
             c.DrawRle(At(a, 28, 5), t.Rle16());
         }},
        {"FADED", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawRleFaded(At(a, 2, 5), t.Rle16(), 50);
             c.DrawRleFaded(At(a, 34, 9), t.Rle8(), 40);
         }},
        {"TRANSL", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawSpriteTranslucent(At(a, 6, 9), t.iIcon16, 25);
             c.DrawSpriteTranslucent(At(a, 34, 9), t.iIcon16, 60);
         }},
        {"COLOUR MAP", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             uint8_t swap[KPaletteSize];
             t.iPalette->GetChannelSwapTable(swap, 0);
             c.SetColourMap(swap);
             c.DrawSprite(At(a, 6, 9), t.iIcon16, 1);
             // The second mapping takes over from the table set above, so one clear at the end is
             // enough for both.
             c.SetColourise(Index(255, 255, 0), Index(102, 0, 0));
             c.DrawSprite(At(a, 34, 9), t.iIcon8, 1);
             c.ClearColourMap();
         }},
        // ---- scaling
        {"X2", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawSpriteStretched(Box(a, 12, 1, 32, 32), t.iIcon16, 1, 1);
         }},
        {"X1.5", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             // At 24 for 16, source pixels cannot all be given the same width, which makes uneven
             // scaling visible.
             c.DrawSpriteStretched(Box(a, 16, 5, 24, 24), t.iIcon16, 1, 1);
         }},
        {"SHRINK", [](TCard& t, CCanvas& c, const TRect& a) {
             c.DrawSpriteStretched(Box(a, 2, 3, 28, 28), t.iRings, 0, 1);
             c.DrawSpriteStretched(Box(a, 34, 8, 10, 10), t.iIcon16, 1, 1);
         }},
        {"NEAREST", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawSpriteStretched(Box(a, 4, 2, 20, 30), t.iIcon16, 1, 1);
             c.DrawSprite16Fast(Box(a, 30, 8, 22, 18), t.iIcon16, 0);
         }},
        {"BILINEAR", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawSprite16Stretched(Box(a, 2, 1, 40, 32), t.iIcon16, 1);
             c.DrawSpriteStretched(Box(a, 44, 10, 10, 14), t.iIcon16, 0, 0);
         }},
        {"IN RECT", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.DrawSpriteInRect(Box(a, 1, 2, 26, 30), t.Rle8(), Index(255, 255, 255), 1);
             c.DrawSpriteInRect(Box(a, 29, 4, 26, 26), t.Rle16(), 0, 0);
         }},
        {"TILED", [](TCard& t, CCanvas& c, const TRect& a) {
             c.DrawSpriteTiled(Box(a, 0, 0, 56, 34), t.iIcon16, 0, 3);
         }},
        {"PART", [](TCard& t, CCanvas& c, const TRect& a) {
             // The cut runs from 14 to 39 in both directions, inside the 48 x 48 picture and
             // around the centre of the rings at 24.
             c.DrawSpritePart(At(a, 2, 4), t.iRings, TPoint(14, 14), 26, 26);
             c.DrawSpriteCentred(Box(a, 30, 0, 26, 34), t.iIcon16);
         }},
        // ---- image kinds (all of the same scene) and the last blits
        {"BMP 1", nullptr}, {"BMP 4", nullptr}, {"BMP 8", nullptr}, {"BMP 24", nullptr}, {"GIF", nullptr},
        {"JPEG", nullptr},
        {"ADJUSTED", [](TCard& t, CCanvas& c, const TRect& a) {
             // The adjustment belongs to the palette that the canvas and the image loading share,
             // so it is reset before the cell ends.
             t.iPalette->SetAdjust(16, 60);
             c.DrawSpriteAdjusted(Box(a, 4, 9, 16, 16), t.iIcon16);
             c.DrawSpriteAdjusted(Box(a, 28, 5, 24, 24), t.Rle16());
             t.iPalette->ResetAdjust();
         }},
        {"RLE SCALE", [](TCard& t, CCanvas& c, const TRect& a) {
             Checker(c, a);
             c.StretchRle16(Box(a, 2, 1, 32, 32), t.Rle16(), 0);
             c.StretchRle16(Box(a, 38, 11, 14, 14), t.Rle16(), 0);
         }},
    };
}

// In the order of the image cells, and under the names WriteImages gives the files; a change in
// either place has to be made here too.
const char* const KImageFiles[] = {"scene1.bmp", "scene4.bmp", "scene8.bmp", "scene24.bmp", "scene.gif", "scene.jpg"};

void DrawImage(TCard& aCard, CCanvas& aCanvas, const TRect& aArea, const char* aName) {
    Checker(aCanvas, aArea);
    int32_t error = 0;
    TSpriteOwner image(LoadImageFile(Tptr(ImagePath(aCard.iImages, aName).c_str()), TPoint(KCardWidth, KCardHeight),
                                     aCard.iPalette, 16, nullptr, &error));
    // A file that does not load turns its cell red and leaves a message, but the run goes on: the
    // card is still written and the exit code is not changed by it.
    if (!image) {
        std::fprintf(stderr, "testcard: %s could not be loaded (%d)\n", aName, int(error));
        aCanvas.FillRect(aArea, Index(255, 0, 0), KFlatFill);
        return;
    }
    // The picture of 48 x 32 sits centred in the cell of 56 x 34. It is drawn keyed, so that
    // transparent pixels show the checkerboard.
    aCanvas.DrawSprite(At(aArea, 4, 1), image, 1);
}

void DrawCard(TCard& aCard) {
    CCanvas& canvas = *aCard.iCanvas;
    canvas.FillRectRgb(TRect(0, 0, KCardWidth, KCardHeight), 0xE0E0E0, 0);
    const std::vector<TCell> cells = Cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t x = int32_t(i % KColumns) * KCellWidth, y = int32_t(i / KColumns) * KCellHeight;
        // The previous cell left the clip at its own area, which would cut off this cell's border
        // and label.
        canvas.ResetClip();
        canvas.DrawRect(TRect(x, y, x + KCellWidth, y + KCellHeight), Index(153, 153, 153), 0);
        DrawLabel(canvas, x + 2, y + 2, cells[i].iLabel, KBlack);
        // The area begins below the label and keeps clear of the border: 56 columns by 34 lines,
        // the size the cells' numbers are laid out for.
        const TRect area(x + 2, y + 9, x + KCellWidth - 2, y + KCellHeight - 2);
        canvas.SetClip(area);
        // An entry without a function takes the image file with its number less 40, so only
        // entries 40 to 45 may be without one.
        if (cells[i].iDraw) cells[i].iDraw(aCard, canvas, area);
        else DrawImage(aCard, canvas, area, KImageFiles[i - 40]);
    }
    canvas.ResetClip();
}

} // namespace

int main(int aArgc, char** aArgv) {
    std::string out = ".";
    int32_t scale = 1;
    for (int i = 1; i < aArgc; ++i) {
        const std::string option = aArgv[i];
        // An option at the end of the line with no value fails this test and ends in the usage
        // message, as unknown words do.
        if (option == "--out" && i + 1 < aArgc) {
            out = aArgv[++i];
        } else if (option == "--scale" && i + 1 < aArgc) {
            scale = std::atoi(aArgv[++i]);
        } else {
            std::fprintf(stderr, "usage: testcard [--out FOLDER] [--scale N]\n");
            return 2;
        }
    }
    // Text that is not a number comes out of atoi as 0 and is refused here as well. Wrong
    // arguments exit with 2, failures while working with 1.
    if (scale < 1 || scale > 8) {
        std::fprintf(stderr, "testcard: --scale takes 1 to 8\n");
        return 2;
    }
    TCard card;
    card.iImages = out + "/testcard-images";
    // The surface has to exist before anything is drawn. The two run-length blocks were built by
    // hand, so they are checked once here and then drawn without further tests.
    if (!card.iCanvas->Create(TPoint(KCardWidth, KCardHeight), 16) || !card.iIcon16 || !card.iIcon8 || !card.iRings ||
        CSprite::Check(card.iRle8.data(), int32_t(card.iRle8.size())) != 0 ||
        CSprite::Check(card.iRle16.data(), int32_t(card.iRle16.size())) != 0) {
        std::fprintf(stderr, "testcard: the card's surface or sprites could not be made\n");
        return 1;
    }
    // The order matters: the image folder lies inside the output folder, and the files must be
    // written before DrawCard loads them back.
    if (!EnsureFolder(out) || !EnsureFolder(card.iImages) || !WriteImages(card.iImages)) {
        std::fprintf(stderr, "testcard: cannot write into %s\n", out.c_str());
        return 1;
    }
    DrawCard(card);
    // The surface was created with 16 bits, so its memory is read as RGB565 pixels, with rows
    // KCardWidth pixels apart.
    const auto* pixels = reinterpret_cast<const uint16_t*>(card.iCanvas->Pixels());
    const std::string png = out + "/testcard.png", bmp = out + "/testcard.bmp";
    // The scale applies to the PNG alone; the BMP keeps 480 x 272.
    if (!WriteRgb565Png(png, pixels, KCardWidth, KCardWidth, KCardHeight, scale) ||
        SaveBmpFile(Tptr(bmp.c_str()), pixels, KCardWidth, KCardHeight, 16) != 0) {
        std::fprintf(stderr, "testcard: cannot write %s or %s\n", png.c_str(), bmp.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", png.c_str(), bmp.c_str());
    return 0;
}
