/*
 * Draws every catalogue entry in memory first and leaves writing to separate steps. Generate fills
 * iPacks with the main pack at index 0, then the six icon packs, then the junction packs if the
 * catalogue has any, and the writers rely on that order, so it must run before them. MakeItem does
 * the drawing or sound making for one entry and ties its errors to the catalogue line. The writers
 * only read iPacks: one emits layouts and a shared blob for the main groups, one builds whole pack
 * files for the rest, and two draw PNG sheets for checking by eye. Items keep pointers to their
 * catalogue entries, so the catalogue must outlive the generator and its packs.
 */
#include "tools/spritegen/Generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "tools/packwriter/PackWriter.h"
#include "tools/pngwriter/PngWriter.h"
#include "tools/spritegen/PixelFont.h"
#include "tools/spritegen/SoundArt.h"
#include "tools/spritegen/SpriteArt.h"

namespace spritegen {

namespace {

// Used both as the file name and inside every sprite line of the layouts, so the two cannot drift
// apart.
constexpr const char* KImagesBlob = "main-images.bin";
constexpr const char* KIconPackBase = "data_i.chk";
constexpr const char* KJunctionPackBase = "data_li.chk";
constexpr const char* KPackVersion = "1.00";

// aGroup is the number inside the pack, which for icons differs from the entry's own, and aWidth
// and aHeight are the size at the target screen class. Raw items and sounds ignore that size and
// read the entry, where iWidth is a byte count or a duration.
TGeneratedPack::TItem MakeItem(const TCatalogueItem& aEntry, int32_t aGroup, int32_t aWidth, int32_t aHeight) {
    TGeneratedPack::TItem item{aGroup, aEntry.iItem, aEntry.iKind != EKind::ESprite, {}, {}, &aEntry};
    try {
        // Sounds come before the raw branch because iRaw is true for them too; there their byte
        // count would be compared with a duration in milliseconds.
        if (aEntry.iKind == EKind::ESound) {
            std::string why;
            if (!CanDraw(aEntry, why)) throw std::runtime_error(why);
            item.iRawBytes = SoundWav(aEntry.iArgument, aEntry.iWidth);
            return item;
        }
        if (item.iRaw) {
            item.iRawBytes = MakeRawItem(aEntry);
            if (int32_t(item.iRawBytes.size()) != aEntry.iWidth) throw std::runtime_error("raw item of the wrong size");
            return item;
        }
        // Tested on the scaled size, so an entry that fits at its catalogue size can still be
        // refused for a larger screen class.
        if (aEntry.iLook == ELook::ERle && (aWidth > 255 || aHeight > 255)) {
            throw std::runtime_error("a run-length sprite grows past 255 pixels at a screen size");
        }
        const std::vector<uint16_t> pixels = DrawPicture(aEntry, aWidth, aHeight);
        item.iSprite = aEntry.iLook == ELook::ERle ? RunLengthSprite(pixels, aWidth, aHeight, aEntry.iDepth)
                                                    : PlainSprite(pixels, aWidth, aHeight, aEntry.iDepth);
    } catch (const std::exception& aError) {
        // Rethrown with the catalogue's own numbers, so an icon is reported under its addressed
        // group, such as 446, and not under group 1 of its pack.
        throw std::runtime_error("catalogue line " + std::to_string(aEntry.iLine) + " (" + PackName(aEntry.iPack) +
                                 " group " + std::to_string(aEntry.iGroup) + " item " + std::to_string(aEntry.iItem) +
                                 "): " + aError.what());
    }
    return item;
}

// Appends the items of one group in catalogue order; the caller opens the group first. The item
// number is not handed to the builder, so the order of the entries decides the order in the pack.
void AddItems(packwriter::TPackBuilder& aPack, const TGeneratedPack& aSource, int32_t aGroup) {
    for (const TGeneratedPack::TItem& item : aSource.iItems) {
        if (item.iGroup != aGroup) continue;
        if (item.iRaw) aPack.AddRaw(item.iRawBytes);
        else aPack.AddSprite(item.iSprite.iFlags, item.iSprite.iWidth, item.iSprite.iHeight, item.iSprite.iData);
    }
}

} // namespace

// Both ends are inclusive. MakeMainImages refuses entries outside these runs and WriteMainLayouts
// writes one layout per run, so changing a run also renames its file, now main-71-445.layout for
// the second.
std::vector<std::pair<int32_t, int32_t>> MainImageRuns() {
    // group 1: the map colour schemes; 71 on: the image sets (groups 2 to 40
    // hold the fonts' glyphs, 41 to 70 the language images)
    return {{1, 1}, {71, KMainPackGroups - 1}};
}

// The insert goes before the first dot, or at the end if there is none: "data_i.chk" with class 2
// and variant 1 gives "data_im1.chk", and "data_li.chk" with class 3 and variant 0 gives
// "data_lil.chk". A class other than 2 or 3 counts as small.
std::string SizedPackName(const std::string& aBase, int32_t aSizeClass, int32_t aVariant) {
    const size_t dot = aBase.find('.');
    std::string insert(1, aSizeClass == 3 ? 'l' : aSizeClass == 2 ? 'm' : 's');
    if (aVariant > 0) insert += std::to_string(aVariant);
    std::string name = aBase;
    name.insert(dot == std::string::npos ? name.size() : dot, insert);
    return name;
}

// Main images are drawn at their catalogue size, without scaling. An entry in a group outside the
// runs stops the generation, since no layout would carry it.
TGeneratedPack TGenerator::MakeMainImages() const {
    TGeneratedPack pack{"data.chk", {}};
    for (const TCatalogueItem& entry : iCatalogue.Items()) {
        if (entry.iPack != EPack::EMain) continue;
        bool owned = false;
        for (const auto& [first, last] : MainImageRuns()) owned = owned || (entry.iGroup >= first && entry.iGroup <= last);
        if (!owned) {
            throw std::runtime_error("catalogue line " + std::to_string(entry.iLine) + ": main-pack group " +
                                     std::to_string(entry.iGroup) + " lies among the fonts' or languages' groups");
        }
        pack.iItems.push_back(MakeItem(entry, entry.iGroup, entry.iWidth, entry.iHeight));
    }
    return pack;
}

// Junction packs keep their group numbers and get no variant digit in the name, though aVariant
// still takes part in their scaling.
TGeneratedPack TGenerator::MakeSizedPack(EPack aPack, int32_t aSizeClass, int32_t aVariant) const {
    const bool icons = aPack == EPack::EIcons;
    TGeneratedPack pack{SizedPackName(icons ? KIconPackBase : KJunctionPackBase, aSizeClass, icons ? aVariant : 0), {}};
    for (const TCatalogueItem& entry : iCatalogue.Items()) {
        if (entry.iPack != aPack) continue;
        // Addressed group 446 becomes group 1 of the icon pack, leaving group 0 for the
        // information item.
        const int32_t group = icons ? entry.iGroup - KIconGroupShift : entry.iGroup;
        // Only sprites scale; for raw items and sounds this number is no pixel size and passes
        // through unchanged.
        const int32_t width = entry.iKind != EKind::ESprite ? entry.iWidth : ScaleIconSide(entry.iWidth, aSizeClass, aVariant);
        const int32_t height = entry.iKind != EKind::ESprite ? 0 : ScaleIconSide(entry.iHeight, aSizeClass, aVariant);
        pack.iItems.push_back(MakeItem(entry, group, width, height));
    }
    return pack;
}

// Clearing first lets it run again without doubling the packs. An icon entry is drawn six times,
// once per class and variant, each time at its final size. If an entry throws, the packs made
// before it stay in iPacks.
void TGenerator::Generate() {
    iPacks.clear();
    iPacks.push_back(MakeMainImages());
    for (int32_t sizeClass = 1; sizeClass <= 3; ++sizeClass) {
        for (int32_t variant = 1; variant <= 2; ++variant) iPacks.push_back(MakeSizedPack(EPack::EIcons, sizeClass, variant));
    }
    if (!iCatalogue.Groups(EPack::ELi).empty()) {
        for (int32_t sizeClass = 1; sizeClass <= 3; ++sizeClass) iPacks.push_back(MakeSizedPack(EPack::ELi, sizeClass, 1));
    }
}

// Throws std::out_of_range if Generate has not run. All runs share one blob, so the offsets
// continue from the first layout into the second.
void TGenerator::WriteMainLayouts(const std::string& aFolder) const {
    const TGeneratedPack& main = iPacks.at(0);
    std::vector<uint8_t> blob;
    for (const auto& [first, last] : MainImageRuns()) {
        std::string text = "# Generated by spritegen from the image catalogue: main-pack groups " +
                           std::to_string(first) + " to " + std::to_string(last) + ".\n";
        for (int32_t group = first; group <= last; ++group) {
            // Written for groups without items too, because a group's place in the layout gives
            // its number.
            text += "group\n";
            for (const TGeneratedPack::TItem& item : main.iItems) {
                if (item.iGroup != group) continue;
                if (item.iRaw) {
                    const std::string name = "main-" + std::to_string(group) + "-" + std::to_string(item.iItem) + ".bin";
                    packwriter::WriteFileBytes(aFolder + "/" + name, item.iRawBytes);
                    text += "raw " + name + "\n";
                } else {
                    // The blob's size before the append is this sprite's offset, so the text must
                    // be built before the insert: after a first sprite of 100 bytes at offset 0,
                    // the next line says 100.
                    text += "sprite " + std::to_string(item.iSprite.iFlags) + " " + std::to_string(item.iSprite.iWidth) +
                            " " + std::to_string(item.iSprite.iHeight) + " " + KImagesBlob + " " +
                            std::to_string(blob.size()) + " " + std::to_string(item.iSprite.iData.size()) + "\n";
                    blob.insert(blob.end(), item.iSprite.iData.begin(), item.iSprite.iData.end());
                }
            }
        }
        std::ofstream out(aFolder + "/main-" + std::to_string(first) + "-" + std::to_string(last) + ".layout",
                          std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write the layouts in " + aFolder);
    }
    // Written last, when the sprites of every run are in it.
    packwriter::WriteFileBytes(aFolder + "/" + KImagesBlob, blob);
}

// Starts at index 1, since the main pack's groups go out through WriteMainLayouts.
void TGenerator::WritePacks(const std::string& aFolder) const {
    for (size_t i = 1; i < iPacks.size(); ++i) {
        const TGeneratedPack& source = iPacks[i];
        int32_t last = 0;
        for (const TGeneratedPack::TItem& item : source.iItems) last = std::max(last, item.iGroup);
        packwriter::TPackBuilder pack;
        // Group 0 holds just the information item, so the catalogue's items start at group 1.
        pack.AddGroup();
        pack.AddInfo(KPackVersion, {});
        // Empty groups are added as well to keep the numbering: with items in groups 1 and 3
        // alone, group 2 is still opened. A pack without items ends up with group 0 only.
        for (int32_t group = 1; group <= last; ++group) {
            pack.AddGroup();
            AddItems(pack, source, group);
        }
        pack.WriteFile(aFolder + "/" + source.iName);
    }
}

// Works in two passes: the first places every cell, the second draws, because the canvas needs the
// sheet's full height beforehand.
void TGenerator::WriteContactSheet(const std::string& aPngPath) const {
    // Flow layout: a heading per pack, then cells of sprite and label.
    constexpr int32_t KSheetWidth = 1600, KGap = 6, KLabelHeight = 10;
    // iItem points into iPacks, which stays unchanged during this const method. iBytes holds the
    // encoded sprite until it is drawn and stays empty for raw items and sounds.
    struct TCell {
        int32_t iX, iY;
        const TGeneratedPack::TItem* iItem;
        std::vector<uint8_t> iBytes;
        std::string iLabel;
    };
    std::vector<TCell> cells;
    std::vector<std::pair<int32_t, std::string>> headings;
    int32_t x = KGap, y = KGap, rowHeight = 0;
    for (const TGeneratedPack& pack : iPacks) {
        // Steps past the last row of the previous pack; x stands at KGap only if that pack placed
        // no cells.
        if (x > KGap) y += rowHeight + KGap;
        headings.emplace_back(y, pack.iName == "data.chk" ? "DATA.CHK IMAGE GROUPS" : pack.iName);
        y += 20;
        x = KGap;
        rowHeight = 0;
        for (const TGeneratedPack::TItem& item : pack.iItems) {
            const bool icons = pack.iName.rfind("data_i", 0) == 0 && pack.iName.rfind("data_li", 0) != 0;
            // Turns the pack's group back into the addressed one, so labels match the catalogue.
            const int32_t number = icons ? item.iGroup + KIconGroupShift : item.iGroup;
            TCell cell{0, 0, &item, {}, std::to_string(number) + "/" + std::to_string(item.iItem)};
            int32_t w = 48, h = 30;  // a raw colour scheme: 16 x 10 swatches of 3 pixels
            if (!item.iRaw) {
                cell.iBytes = SpriteBytes(item.iSprite);
                w = item.iSprite.iWidth;
                h = item.iSprite.iHeight;
            }
            const int32_t cellWidth = std::max(w, PixelTextWidth(cell.iLabel, 1)) + KGap;
            // The second test keeps a cell wider than the sheet on an empty row instead of leaving
            // a blank row above it.
            if (x + cellWidth > KSheetWidth && x > KGap) {
                x = KGap;
                y += rowHeight + KGap;
                rowHeight = 0;
            }
            cell.iX = x;
            cell.iY = y;
            x += cellWidth;
            rowHeight = std::max(rowHeight, h + KLabelHeight);
            cells.push_back(std::move(cell));
        }
    }
    const int32_t height = y + rowHeight + KGap;

    CPalette palette;
    CCanvas canvas(&palette);
    // The sheet is taller than an own buffer may be: the canvas draws into pixels held here.
    std::vector<uint16_t> sheet(size_t(KSheetWidth) * size_t(height));
    // The canvas draws straight into the vector, which the PNG writer reads afterwards, so the
    // vector must keep its size and place until then.
    if (!canvas.CreateWithBuffer(TPoint(KSheetWidth, height), sheet.data(), 16)) {
        throw std::runtime_error("no canvas for the contact sheet");
    }
    canvas.FillRectRgb(TRect(0, 0, KSheetWidth, height), 0xFFFFFF, 0);
    for (const auto& [top, name] : headings) {
        canvas.FillRectRgb(TRect(0, top, KSheetWidth, top + 16), 0x003366, 0);
        DrawPixelText(canvas, KGap, top + 1, name, 0xFFFFFF, 2);
    }
    for (const TCell& cell : cells) {
        const TGeneratedPack::TItem& item = *cell.iItem;
        // As in MakeItem, sounds are sorted out before the raw test, or their bytes would be
        // painted as colours.
        if (item.iEntry->iKind == EKind::ESound) {
            // the waveform's envelope, 48 columns across the sound
            canvas.FillRectRgb(TRect(cell.iX, cell.iY, cell.iX + 48, cell.iY + 30), 0xEEEEEE, 0);
            // A 44-byte WAV header is skipped and each sample takes two bytes: 9644 bytes give
            // 4800 samples, 100 to a column.
            const int32_t samples = (int32_t(item.iRawBytes.size()) - 44) / 2;
            for (int32_t c = 0; c < 48 && samples > 0; ++c) {
                int32_t peak = 0;
                for (int32_t i = c * samples / 48; i < (c + 1) * samples / 48; ++i) {
                    // The low byte comes first, and the cast to int16_t restores the sign: bytes
                    // 00 80 give -32768. The peak is taken in 32 bits, where its absolute value
                    // fits.
                    const int16_t v = int16_t(item.iRawBytes[44 + 2 * i] | item.iRawBytes[45 + 2 * i] << 8);
                    peak = std::max(peak, std::abs(int32_t(v)));
                }
                // A full peak of 32768 gives 14, a bar from row 1 to row 29 of the 30; 16384 gives
                // 7. Silence still draws a line one pixel high.
                const int32_t h = peak * 14 / 32768;
                canvas.FillRectRgb(TRect(cell.iX + c, cell.iY + 15 - h, cell.iX + c + 1, cell.iY + 16 + h), 0x003366, 0);
            }
            DrawPixelText(canvas, cell.iX, cell.iY + 31, cell.iLabel, 0x000000, 1);
            continue;
        }
        if (item.iRaw) {
            // Three bytes make a swatch, 16 to a row; swatch 17 lands in column 1 of row 1.
            // Shorter items stop at their last whole triple, longer ones after 160.
            for (int32_t i = 0; i < 160 && 3 * i + 2 < int32_t(item.iRawBytes.size()); ++i) {
                const uint32_t rgb = uint32_t(item.iRawBytes[3 * i]) << 16 | uint32_t(item.iRawBytes[3 * i + 1]) << 8 |
                                     item.iRawBytes[3 * i + 2];
                const int32_t sx = cell.iX + (i % 16) * 3, sy = cell.iY + (i / 16) * 3;
                canvas.FillRectRgb(TRect(sx, sy, sx + 3, sy + 3), rgb, 0);
            }
            DrawPixelText(canvas, cell.iX, cell.iY + 31, cell.iLabel, 0x000000, 1);
            continue;
        }
        const int32_t w = item.iSprite.iWidth, h = item.iSprite.iHeight;
        // a checkerboard behind shows what is transparent
        for (int32_t cy = 0; cy < h; cy += 4) {
            for (int32_t cx = 0; cx < w; cx += 4) {
                canvas.FillRectRgb(TRect(cell.iX + cx, cell.iY + cy, cell.iX + std::min(cx + 4, w), cell.iY + std::min(cy + 4, h)),
                                   ((cx + cy) / 4) % 2 ? 0xDDDDDD : 0xBBBBBB, 0);
            }
        }
        const CSprite* sprite = CSprite::FromBytes(cell.iBytes.data());
        // Comes before any drawing from the sprite; one bad sprite stops the whole sheet.
        if (CSprite::Check(cell.iBytes.data(), int32_t(cell.iBytes.size())) != 0) {
            throw std::runtime_error("generated sprite " + cell.iLabel + " does not pass the sprite check");
        }
        // Run-length data needs its own drawing call; plain sprites pass 1 only when the key
        // colour is to be left out.
        if (sprite->IsRunLength()) canvas.DrawRle(TPoint(cell.iX, cell.iY), sprite);
        else canvas.DrawSprite(TPoint(cell.iX, cell.iY), sprite, item.iEntry->iLook == ELook::EKey ? 1 : 0);
        DrawPixelText(canvas, cell.iX, cell.iY + h + 2, cell.iLabel, 0x000000, 1);
    }
    if (!WriteRgb565Png(aPngPath, sheet.data(), KSheetWidth, KSheetWidth, height, 1)) {
        throw std::runtime_error("cannot write " + aPngPath);
    }
}

// Lays the main pack's flags out in four columns, each cell showing the flag at its own size and
// then at every size in KSizes. Without flags the sheet is an empty strip 8 pixels high.
void TGenerator::WriteFlagSheet(const std::string& aPngPath, int32_t aScale) const {
    // The sizes the screens stretch a flag to: the country list (30 x 18,
    // 40 x 24 on wide screens), a voice list row of 26 pixels (36 x 24) and
    // the voice chooser's picture (80 x 48).
    static constexpr int32_t KSizes[][2] = {{30, 18}, {40, 24}, {36, 24}, {80, 48}};
    constexpr int32_t KColumns = 4, KGap = 8, KLabelHeight = 10;
    std::vector<const TGeneratedPack::TItem*> flags;
    for (const TGeneratedPack& pack : iPacks) {
        if (pack.iName != "data.chk") continue;
        for (const TGeneratedPack::TItem& item : pack.iItems) {
            if (!item.iRaw && item.iEntry->iMotif == "flag") flags.push_back(&item);
        }
    }
    int32_t cellWidth = KGap, cellHeight = 0;
    for (const auto& size : KSizes) cellHeight = std::max(cellHeight, size[1]);
    // Reserves a slot of 48 pixels for the flag at its own size; the drawing loop steps by the
    // same amount. With the present sizes a cell comes to 282 x 66.
    cellWidth += 48 + KGap;
    for (const auto& size : KSizes) cellWidth += size[0] + KGap;
    cellHeight = std::max(cellHeight, 32) + KLabelHeight + KGap;
    // Rounds up, so five flags take two rows.
    const int32_t rows = (int32_t(flags.size()) + KColumns - 1) / KColumns;
    const int32_t width = KColumns * cellWidth + KGap, height = rows * cellHeight + KGap;

    CPalette palette;
    CCanvas canvas(&palette);
    std::vector<uint16_t> sheet(size_t(width) * size_t(height));
    if (!canvas.CreateWithBuffer(TPoint(width, height), sheet.data(), 16)) {
        throw std::runtime_error("no canvas for the flag sheet");
    }
    // a mid grey, so that white flags and their frames show
    canvas.FillRectRgb(TRect(0, 0, width, height), 0xC8C8C8, 0);
    for (size_t i = 0; i < flags.size(); ++i) {
        const TGeneratedPack::TItem& item = *flags[i];
        int32_t x = KGap + int32_t(i % KColumns) * cellWidth;
        const int32_t y = KGap + int32_t(i / KColumns) * cellHeight;
        // Must live until the last stretched copy is drawn, as the sprite is read from these
        // bytes.
        const std::vector<uint8_t> bytes = SpriteBytes(item.iSprite);
        const CSprite* sprite = CSprite::FromBytes(bytes.data());
        canvas.DrawSprite(TPoint(x, y), sprite, 0);
        x += 48 + KGap;
        for (const auto& size : KSizes) {
            canvas.DrawSpriteInRect(TRect(x, y, x + size[0], y + size[1]), sprite, -1, 1);
            x += size[0] + KGap;
        }
        const std::string label = std::to_string(item.iGroup) + "/" + std::to_string(item.iItem) + " " + item.iEntry->iArgument;
        // x has moved past the pictures by now, so the cell's left edge is worked out again. The
        // offset of 50 clears the tallest picture, 48 pixels.
        DrawPixelText(canvas, KGap + int32_t(i % KColumns) * cellWidth, y + 50, label, 0x000000, 1);
    }
    if (!WriteRgb565Png(aPngPath, sheet.data(), width, width, height, aScale)) {
        throw std::runtime_error("cannot write " + aPngPath);
    }
}

} // namespace spritegen
