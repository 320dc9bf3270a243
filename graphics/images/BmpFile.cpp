// BMP files: reading 1-, 4-, 8- and 24-bit uncompressed files into sprites,
// and writing surfaces as 8-bit (default palette) or 24-bit files.
#include <algorithm>
#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/ImageInternals.h"

namespace {

// With the info header this makes the 54 bytes after which SaveBmpFile puts its palette or pixels.
constexpr int32_t KFileHeaderSize = 14;
constexpr int32_t KInfoHeaderSize = 40;
constexpr int32_t KPixelsPerMetre = 11811;

int32_t Le32(const uint8_t* aBytes) {
    // The bytes are widened to unsigned before shifting. A value with its top bit set comes out
    // negative, and the range checks in ReadBmpHeader then refuse it.
    return int32_t(uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24);
}
int32_t Le16(const uint8_t* aBytes) { return aBytes[0] | aBytes[1] << 8; }
void PutLe32(uint8_t* aOut, uint32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aOut[i] = uint8_t(aValue >> (8 * i));
}
void PutLe16(uint8_t* aOut, uint32_t aValue) {
    aOut[0] = uint8_t(aValue);
    aOut[1] = uint8_t(aValue >> 8);
}

const CPalette& DefaultPalette() {
    // Built on first use and then shared by loading without a palette and by saving.
    static const CPalette palette;
    return palette;
}

} // namespace

// Fills aHeader and checks it against the file size. Every refusal is KErrNotFound, which
// LoadBmpFile reports as KErrCorrupt. Without aWantColourTable the index map stays the identity
// and the file's own colours are not read.
int32_t ReadBmpHeader(RGameFile& aFile, const CPalette& aPalette, TBmpHeader& aHeader, int32_t aWantColourTable) {
    uint8_t signature[2];
    if (aFile.Seek(0) != 0 || aFile.Read(signature, 2) != 2 || signature[0] != 'B' || signature[1] != 'M') {
        return KErrNotFound;
    }
    uint8_t fields[20];
    // The 20 bytes from offset 10 run from the data offset to the bit depth at offset 28.
    if (aFile.Seek(10) != 0 || aFile.Read(fields, 20) != 20) return KErrNotFound;
    aHeader.iDataOffset = Le32(fields);
    aHeader.iHeaderSize = Le32(fields + 4);
    aHeader.iWidth = Le32(fields + 8);
    aHeader.iHeight = Le32(fields + 12);
    aHeader.iPlanes = Le16(fields + 16);
    aHeader.iBitsPerPixel = Le16(fields + 18);
    const int32_t bits = aHeader.iBitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return KErrNotFound;
    // Top-down files carry a negative height and are refused here, so LoadBmpFile can take the
    // rows as bottom-up.
    if (aHeader.iWidth <= 0 || aHeader.iHeight <= 0) return KErrNotFound;
    // Smaller headers lay out the sizes differently; the colour table follows
    // the header, the pixels follow the table.
    if (aHeader.iHeaderSize < KInfoHeaderSize) return KErrNotFound;
    const int64_t tableStart = int64_t(KFileHeaderSize) + aHeader.iHeaderSize;
    if (aHeader.iDataOffset < tableStart) return KErrNotFound;
    // Rows are padded to whole groups of four bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16, 33 pixels of 1 bit take 5 and are stored in 8.
    const int64_t rowLength = ((int64_t(bits) * aHeader.iWidth + 7) / 8 + 3) / 4 * 4;
    const int64_t fileSize = aFile.Size();
    if (int64_t(aHeader.iDataOffset) + rowLength * aHeader.iHeight > fileSize) return KErrNotFound;
    aHeader.iRowLength = int32_t(rowLength);

    aHeader.iColourCount = 0;
    aHeader.iIdentity = 1;
    // Start from the caller's palette, so an index beyond a short file table still has a colour
    // and maps to itself.
    for (int32_t i = 0; i < 256; ++i) {
        aHeader.iIndexMap[i] = uint8_t(i);
        aHeader.iColours[i] = aPalette.Colour(i);
    }
    if (bits > 8 || !aWantColourTable) return KErrNone;
    // The number of entries comes from the gap between header and pixels: a data offset of 118
    // after a 40-byte header leaves 64 bytes, so 16 colours. The cap matches the table buffer and
    // the arrays.
    const int64_t entries = std::min<int64_t>((aHeader.iDataOffset - tableStart) / 4, 256);
    uint8_t table[256 * 4];
    if (entries > 0 && (aFile.Seek(int32_t(tableStart)) != 0 || aFile.Read(table, int32_t(4 * entries)) != 4 * entries)) {
        return KErrNotFound;
    }
    for (int32_t i = 0; i < entries; ++i) {
        // Entries are stored blue, green, red and a fourth byte that is ignored; the result is
        // 0xRRGGBB.
        const uint32_t colour = uint32_t(table[4 * i + 2]) << 16 | uint32_t(table[4 * i + 1]) << 8 | table[4 * i];
        aHeader.iColours[i] = colour;
        // A colour equal to the palette's at the same index keeps that index. One difference is
        // enough to clear iIdentity and cause the remapping pass in LoadBmpFile.
        if (colour != aPalette.Colour(i)) {
            aHeader.iIndexMap[i] = uint8_t(aPalette.NearestColourRgb(colour));
            aHeader.iIdentity = 0;
        }
    }
    aHeader.iColourCount = int32_t(entries);
    return KErrNone;
}

// Reads the header, makes the sprite, fills it row by row and finally maps file indexes to palette
// indexes. A size query returns null without an error, so a null result alone does not mean
// failure.
CSprite* LoadBmpFile(const Tdes& aPath, const TPoint& aMaxSize, CPalette* aPalette, int32_t aBitsPerPixel,
                     TPoint* aOutSize, int32_t* aError) {
    using image::Refuse;
    if (aError) *aError = KErrNone;
    const CPalette& palette = aPalette ? *aPalette : DefaultPalette();
    RGameFile file;
    if (file.Open(aPath) != 0) return Refuse(aError, KErrNotFound);
    TBmpHeader headerData;
    TBmpHeader* header = &headerData;
    if (ReadBmpHeader(file, palette, *header, 1) != KErrNone) return Refuse(aError, KErrCorrupt);
    // Answered before the limit check, so the size of a picture larger than aMaxSize can still be
    // asked for.
    if (aOutSize) {
        *aOutSize = TPoint(header->iWidth, header->iHeight);
        return nullptr;
    }
    if (header->iWidth > aMaxSize.x || header->iHeight > aMaxSize.y) return Refuse(aError, KErrBadInput);

    const int32_t fileBits = header->iBitsPerPixel;
    // Files of 1 and 4 bits always give 8-bit sprites; those of 8 and 24 bits give 16-bit ones
    // unless 8 is asked for.
    const int32_t depth = fileBits <= 4 || aBitsPerPixel == 8 ? 8 : 16;
    int32_t width = header->iWidth, height = header->iHeight;
    // One long side cuts both: 300 x 100 becomes 296 x 96, while 255 x 37 stays whole.
    const bool cut = width >= 256 || height >= 256;
    if (cut) {
        // Large sprites keep sides in units of 8: the rest of each row and
        // the last file rows are dropped.
        width &= ~7;
        height &= ~7;
    }
    // Cutting can bring a short side to zero, as with 300 x 5, so this test has to follow it.
    if (width == 0 || height == 0 || width >= KSpriteMaxSide || height >= KSpriteMaxSide) {
        return Refuse(aError, KErrBadInput);
    }
    CSprite* sprite = CSprite::New(TPoint(width, height), 0, depth);
    uint8_t* row = static_cast<uint8_t*>(SysAlloc(size_t(header->iRowLength)));
    if (!sprite || !row) {
        CSprite::Free(sprite);
        SysFree(row);
        return Refuse(aError, KErrNoMemory);
    }
    if (cut) std::memset(sprite->Pixels(), 0, size_t(width) * size_t(height) * size_t(depth / 8));

    bool ok = file.Seek(header->iDataOffset) == 0;
    for (int32_t fileRow = 0; ok && fileRow < height; ++fileRow) {
        // The whole padded row is read even when the sprite is narrower, which leaves the file at
        // the start of the next row.
        if (file.Read(row, header->iRowLength) != header->iRowLength) {
            ok = false;
            break;
        }
        // The file starts with the bottom row. With 100 rows cut to 96, file rows 0 to 95 land on
        // y 95 to 0, and the top four rows of the picture are left unread.
        const int32_t y = height - 1 - fileRow;
        for (int32_t x = 0; x < width; ++x) {
            int32_t index = 0;
            switch (fileBits) {
                // The leftmost pixel is in the highest bit: x = 10 reads bit 5 of byte 1. In 4-bit
                // files the left pixel is likewise the high half of the byte.
                case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
                case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
                case 8: index = row[x]; break;
                default: {
                    const uint8_t* bgr = row + 3 * x;
                    if (depth == 16) sprite->SetPixel16(x, y, PackRgb565(bgr[2], bgr[1], bgr[0]));
                    else sprite->Pixels()[int64_t(y) * width + x] = uint8_t(palette.NearestColour(bgr[2], bgr[1], bgr[0]));
                    // Goes on to the next x, as the pixel is already written and there is no index
                    // to store.
                    continue;
                }
            }
            if (depth == 16) {
                // 16-bit sprites take the file's own colours, so they need no remapping
                // afterwards.
                const uint32_t colour = header->iColours[index];
                sprite->SetPixel16(x, y, PackRgb565(int32_t(colour >> 16) & 0xFF, int32_t(colour >> 8) & 0xFF, int32_t(colour) & 0xFF));
            } else {
                sprite->Pixels()[int64_t(y) * width + x] = uint8_t(index);
            }
        }
    }
    SysFree(row);
    if (!ok) {
        CSprite::Free(sprite);
        return Refuse(aError, KErrCorrupt);
    }
    // Only raw file indexes are mapped. Pixels of 24-bit files were matched to the palette while
    // reading and must not be mapped a second time.
    if (depth == 8 && fileBits <= 8 && !header->iIdentity) {
        uint8_t* pixels = sprite->Pixels();
        for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i) pixels[i] = header->iIndexMap[pixels[i]];
    }
    return sprite;
}

// Builds the complete file in memory and writes it in one call. The source rows must follow each
// other without padding, and 8-bit pixels are taken as indexes into the default palette.
int32_t SaveBmpFile(const Tdes& aPath, const void* aPixels, int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel) {
    if (!aPixels || aWidth <= 0 || aHeight <= 0 || (aBitsPerPixel != 8 && aBitsPerPixel != 16)) return KErrBadInput;
    const bool indexed = aBitsPerPixel == 8;
    const int64_t rowLength = indexed ? (int64_t(aWidth) + 3) / 4 * 4 : (3 * int64_t(aWidth) + 3) / 4 * 4;
    const int64_t pixelBytes = rowLength * aHeight;
    const int64_t dataOffset = 54 + (indexed ? 1024 : 0);
    const int64_t fileSize = dataOffset + pixelBytes;
    // The length is passed to Write as an int32_t, so larger files are refused.
    if (fileSize > 0x7FFFFFFF) return KErrBadInput;

    // The reserved and compression fields, the fourth palette bytes and the row padding are not
    // set below; they keep what SysAllocZ put there.
    uint8_t* file = static_cast<uint8_t*>(SysAllocZ(size_t(fileSize)));
    if (!file) return KErrNoMemory;
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file + 2, uint32_t(fileSize));
    PutLe32(file + 10, uint32_t(dataOffset));
    PutLe32(file + 14, KInfoHeaderSize);
    PutLe32(file + 18, uint32_t(aWidth));
    PutLe32(file + 22, uint32_t(aHeight));
    PutLe16(file + 26, 1);
    PutLe16(file + 28, indexed ? 8 : 24);
    PutLe32(file + 34, uint32_t(pixelBytes));
    PutLe32(file + 38, KPixelsPerMetre);
    PutLe32(file + 42, KPixelsPerMetre);
    PutLe32(file + 46, indexed ? 256 : 0);
    PutLe32(file + 50, indexed ? 256 : 0);
    if (indexed) {
        const CPalette& palette = DefaultPalette();
        for (int32_t i = 0; i < 256; ++i) {
            int32_t r, g, b;
            palette.GetRgb(i, r, g, b);
            uint8_t* entry = file + 54 + 4 * i;
            entry[0] = uint8_t(b);
            entry[1] = uint8_t(g);
            entry[2] = uint8_t(r);
        }
    }
    const uint8_t* source = static_cast<const uint8_t*>(aPixels);
    for (int32_t fileRow = 0; fileRow < aHeight; ++fileRow) {
        // Rows are written bottom first, the order LoadBmpFile expects.
        const int64_t y = aHeight - 1 - fileRow;
        uint8_t* out = file + dataOffset + fileRow * rowLength;
        if (indexed) {
            std::memcpy(out, source + y * aWidth, size_t(aWidth));
            continue;
        }
        for (int32_t x = 0; x < aWidth; ++x) {
            uint16_t p;
            // Copied bytewise because aPixels need not be aligned for 16-bit access.
            std::memcpy(&p, source + 2 * (y * aWidth + x), 2);
            out[3 * x] = uint8_t(Blue8(p));
            out[3 * x + 1] = uint8_t(Green8(p));
            out[3 * x + 2] = uint8_t(Red8(p));
        }
    }

    RGameFile out;
    int32_t error = out.OpenWrite(aPath);
    if (error == KErrNone) {
        error = out.Write(file, int32_t(fileSize));
        // Closed even after a failed write; an error from closing counts only if the write itself
        // went well.
        const int32_t closed = out.Close();
        if (error == KErrNone && closed != 0) error = KErrIncompleteWrite;
    }
    SysFree(file);
    if (error != KErrNone) {
        // Any failure, one from OpenWrite included, ends in deleting the path, so that no partial
        // picture is left behind.
        FileDelete(aPath);
    }
    return error;
}
