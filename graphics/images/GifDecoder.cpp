// GIF files: the first image, decoded by the LZW decoder below into a
// 16-bit sprite of the screen size.
#include <cstring>

#include "foundation/active/Memory.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/ImageInternals.h"

namespace {

constexpr int32_t KMaxCodes = 4096;
constexpr int32_t KMaxColours = 512;  // literal codes of the largest code size (9)

uint16_t Le16(const uint8_t* aBytes) { return uint16_t(aBytes[0] | aBytes[1] << 8); }

// Reads the colour table of aEntries RGB entries into the colour list.
void ReadColourTable(const uint8_t* aTable, int32_t aEntries, uint16_t* aColours) {
    for (int32_t i = 0; i < aEntries; ++i) {
        uint16_t p = PackRgb565(aTable[3 * i], aTable[3 * i + 1], aTable[3 * i + 2]);
        // Only the transparent index may hold the key colour, and DecodeGif sets that one after
        // the tables are read.
        if (p == KKey565) p = KKey565 + 1;  // pure red stays visible
        aColours[i] = p;
    }
}

// Codes, least significant bit first, from the sub-blocks of the image
// data; the end of the data reads as -1.
class TCodeReader {
public:
    TCodeReader(const uint8_t* aBytes, int32_t aLength, int32_t aPos) : iBytes(aBytes), iLength(aLength), iPos(aPos) {}

    // Bytes are added above the bits still waiting. With width 3, the byte 0x8C gives code 4, then
    // 1, and leaves two bits for the next call. At most 11 + 8 bits are held for a 12-bit code, so
    // the buffer cannot overflow. An incomplete code at the end counts as the end.
    int32_t Read(int32_t aWidth) {
        while (iBits < aWidth) {
            const int32_t byte = NextByte();
            if (byte < 0) return -1;
            iBuffer |= uint32_t(byte) << iBits;
            iBits += 8;
        }
        const int32_t code = int32_t(iBuffer & ((1u << aWidth) - 1));
        iBuffer >>= aWidth;
        iBits -= aWidth;
        return code;
    }

private:
    int32_t NextByte() {
        while (iBlockLeft == 0) {  // empty sub-blocks are passed over
            if (iPos >= iLength) return -1;
            iBlockLeft = iBytes[iPos++];
        }
        // A sub-block may announce more bytes than are left, so the data byte needs its own check.
        if (iPos >= iLength) return -1;
        --iBlockLeft;
        return iBytes[iPos++];
    }

    const uint8_t* iBytes;
    int32_t iLength;
    int32_t iPos;
    int32_t iBlockLeft = 0;
    uint32_t iBuffer = 0;
    int32_t iBits = 0;
};

// The strings of the code table: a code stands for the string of its prefix plus one suffix
// colour, and iFirst holds the colour the string begins with. Codes below the clear code are
// literals and have no prefix. The whole takes about 32 KB, which DecodeGif allocates and frees.
struct TLzwTables {
    uint16_t iPrefix[KMaxCodes];
    uint16_t iSuffix[KMaxCodes];
    uint16_t iFirst[KMaxCodes];
    uint16_t iStack[KMaxCodes + 1];
};

// Writes the decoded indexes into the image rectangle of the sprite.
class TGifOutput {
public:
    TGifOutput(CSprite& aSprite, const uint16_t* aColours, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight)
        : iSprite(aSprite), iColours(aColours), iLeft(aLeft), iTop(aTop), iWidth(aWidth),
          iTotal(int64_t(aWidth) * aHeight) {}
    // An empty rectangle is full from the start, so Put never divides by a zero width.
    bool Full() const { return iDone >= iTotal; }
    // Turns the running count into a position: at width 10, pixel 23 goes to column 3 of row 2.
    // What a string holds beyond the rectangle is dropped.
    void Put(int32_t aIndex) {
        if (Full()) return;
        iSprite.SetPixel16(iLeft + int32_t(iDone % iWidth), iTop + int32_t(iDone / iWidth), iColours[aIndex]);
        ++iDone;
    }

private:
    CSprite& iSprite;
    const uint16_t* iColours;
    int32_t iLeft, iTop, iWidth;
    int64_t iTotal;
    int64_t iDone = 0;
};

// 0, or -20 for a code that cannot occur.
int32_t DecodeLzw(TLzwTables& aTables, TCodeReader& aReader, int32_t aMinCodeSize, TGifOutput& aOut) {
    // With a minimum size of 8, clear is 256, end is 257, the first free entry is 258 and codes
    // start at 9 bits. A previous of -1 means that no string has been written yet.
    const int32_t clear = 1 << aMinCodeSize, end = clear + 1;
    int32_t width = aMinCodeSize + 1, next = clear + 2, previous = -1;
    for (int32_t c = 0; c < clear; ++c) {
        aTables.iSuffix[c] = uint16_t(c);
        aTables.iFirst[c] = uint16_t(c);
    }
    auto emit = [&](int32_t aCode) {
        // Table entries chain back through their prefixes to a literal code.
        int32_t depth = 0, c = aCode;
        // Each prefix is a lower code than its entry, so the walk ends. It meets the last colour
        // first, which is why the string goes through the stack.
        for (; c >= clear; c = aTables.iPrefix[c]) aTables.iStack[depth++] = aTables.iSuffix[c];
        aTables.iStack[depth++] = uint16_t(c);
        while (depth > 0) aOut.Put(aTables.iStack[--depth]);
    };
    while (!aOut.Full()) {
        int32_t code = aReader.Read(width);
        // Data that ends early is no error: the pixels decoded so far are kept.
        if (code < 0 || code == end) break;
        // The first code after a clear, or at the very start, has no predecessor and therefore
        // adds no table entry.
        if (code == clear || previous < 0) {
            if (code == clear) {
                width = aMinCodeSize + 1;
                next = clear + 2;
                // Several clear codes in a row count as one.
                do {
                    code = aReader.Read(width);
                } while (code == clear);
                if (code < 0 || code == end) break;
            }
            if (code >= clear) code = 0;  // beyond the table
            emit(code);
            previous = code;
            continue;
        }
        if (code < next) {
            emit(code);
            // A full table takes no more entries; decoding goes on with 12-bit codes until a clear
            // code arrives.
            if (next < KMaxCodes) {
                aTables.iPrefix[next] = uint16_t(previous);
                // The new entry is the previous string plus the first colour of the current one.
                aTables.iSuffix[next] = aTables.iFirst[code];
                aTables.iFirst[next] = aTables.iFirst[previous];
                ++next;
            }
        } else if (code == next && next < KMaxCodes) {
            // The code names the entry about to be made, so its string must be the previous one
            // plus that string's own first colour, and it has to be added before emit. With a
            // minimum size of 2, codes 1 and 6 after a clear give 1, then 1 1.
            aTables.iPrefix[next] = uint16_t(previous);
            aTables.iSuffix[next] = aTables.iFirst[previous];
            aTables.iFirst[next] = aTables.iFirst[previous];
            ++next;
            emit(code);
        } else {
            return KErrCorrupt;
        }
        // Tested after adding, so that the next read already uses the wider code: when next
        // reaches 512, codes grow from 9 to 10 bits.
        if (next == (1 << width) && width < 12) ++width;
        previous = code;
    }
    return KErrNone;
}

} // namespace

// Checks the header, reads the colour tables, walks the extensions to the first image and decodes
// it. Null means failure except for a size query, which leaves the error at KErrNone.
CSprite* DecodeGif(const uint8_t* aBytes, int32_t aLength, const TPoint& aMaxSize, TPoint* aOutSize, int32_t* aError) {
    using image::Refuse;
    if (aError) *aError = KErrNone;
    // The fixed header takes 13 bytes, and a size query needs no more than these.
    if (!aBytes || aLength <= 12) return Refuse(aError, KErrCorrupt);
    if (std::memcmp(aBytes, "GIF8", 4) != 0) return Refuse(aError, KErrCorrupt);
    const int32_t screenWidth = Le16(aBytes + 6), screenHeight = Le16(aBytes + 8);
    const int32_t flags = aBytes[10];
    // Tested before the size query is answered, so unlike LoadBmpFile it refuses to tell the size
    // of a picture over the limit.
    if (screenWidth > aMaxSize.x || screenHeight > aMaxSize.y) return Refuse(aError, KErrBadInput);
    if (aOutSize) {
        *aOutSize = TPoint(screenWidth, screenHeight);
        return nullptr;
    }
    if (screenWidth == 0 || screenHeight == 0) return Refuse(aError, KErrCorrupt);
    if (screenWidth >= KSpriteMaxSide || screenHeight >= KSpriteMaxSide) return Refuse(aError, KErrBadInput);

    // Zeroed because literal codes can exceed the colour table; such pixels come out black.
    uint16_t colours[KMaxColours] = {};
    int32_t pos = 13;
    if (flags & 0x80) {
        // The low three bits give 2 to 256 entries: 0 means 2, 7 means 256.
        const int32_t entries = 2 << (flags & 7);
        if (aLength - pos < 3 * entries) return Refuse(aError, KErrCorrupt);
        ReadColourTable(aBytes + pos, entries, colours);
        pos += 3 * entries;
    }

    // Extension blocks up to the image descriptor.
    int32_t transparent = -1;
    for (;;) {
        if (pos >= aLength) return Refuse(aError, KErrCorrupt);
        const uint8_t introducer = aBytes[pos++];
        if (introducer == 0x2C) break;
        // Anything other than an extension is refused here, the trailer of a file without an image
        // included.
        if (introducer != 0x21 || pos >= aLength) return Refuse(aError, KErrCorrupt);
        const uint8_t label = aBytes[pos++];
        for (bool firstBlock = true;; firstBlock = false) {
            if (pos >= aLength) return Refuse(aError, KErrCorrupt);
            const int32_t size = aBytes[pos++];
            if (size == 0) break;
            if (aLength - pos < size) return Refuse(aError, KErrCorrupt);
            // Graphic control extension: bit 0 of the first byte says that the fourth byte is a
            // transparent index. If several set it, the last one counts.
            if (label == 0xF9 && firstBlock && size == 4 && (aBytes[pos] & 1)) transparent = aBytes[pos + 3];
            pos += size;
        }
    }

    if (aLength - pos < 9) return Refuse(aError, KErrCorrupt);
    const int32_t left = Le16(aBytes + pos), top = Le16(aBytes + pos + 2);
    const int32_t width = Le16(aBytes + pos + 4), height = Le16(aBytes + pos + 6);
    const int32_t imageFlags = aBytes[pos + 8];
    pos += 9;
    // Keeps each position that TGifOutput computes inside the sprite.
    if (left + width > screenWidth || top + height > screenHeight) return Refuse(aError, KErrCorrupt);
    if (imageFlags & 0x40) return Refuse(aError, KErrBadInput);  // interlaced
    if (imageFlags & 0x80) {
        const int32_t entries = 2 << (imageFlags & 7);
        if (aLength - pos < 3 * entries) return Refuse(aError, KErrCorrupt);
        ReadColourTable(aBytes + pos, entries, colours);
        pos += 3 * entries;
    }
    // Has to follow both tables, since reading a table would overwrite the key colour.
    if (transparent >= 0) colours[transparent] = KKey565;
    if (pos >= aLength) return Refuse(aError, KErrCorrupt);
    const int32_t minCodeSize = aBytes[pos++];
    // The upper limit keeps every literal code within KMaxColours.
    if (minCodeSize < 2 || minCodeSize > 9) return Refuse(aError, KErrCorrupt);

    CSprite* sprite = CSprite::New(TPoint(screenWidth, screenHeight), 0, 16);
    TLzwTables* tables = static_cast<TLzwTables*>(SysAlloc(sizeof(TLzwTables)));
    if (!sprite || !tables) {
        CSprite::Free(sprite);
        SysFree(tables);
        return Refuse(aError, KErrNoMemory);
    }
    // White around a smaller image, and where the data ends early.
    for (int32_t y = 0; y < screenHeight; ++y) {
        for (int32_t x = 0; x < screenWidth; ++x) sprite->SetPixel16(x, y, 0xFFFF);
    }
    TCodeReader reader(aBytes, aLength, pos);
    TGifOutput output(*sprite, colours, left, top, width, height);
    const int32_t error = DecodeLzw(*tables, reader, minCodeSize, output);
    SysFree(tables);
    // An impossible code discards the whole picture, unlike data that merely stops.
    if (error != KErrNone) {
        CSprite::Free(sprite);
        return Refuse(aError, error);
    }
    return sprite;
}

CSprite* LoadGifFile(const Tdes& aPath, const TPoint& aMaxSize, CPalette* aPalette, int32_t aBitsPerPixel,
                     TPoint* aOutSize, int32_t* aError) {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    // A size query reads just the 13 header bytes, the least that DecodeGif accepts.
    const int32_t error = image::ReadFileBytes(aPath, aOutSize ? 13 : -1, bytes, length);
    if (error != KErrNone) return image::Refuse(aError, error);
    CSprite* sprite = DecodeGif(bytes, length, aMaxSize, aOutSize, aError);
    SysFree(bytes);
    // Decoding always yields 16 bits, so an 8-bit sprite takes this second step; a null from it is
    // reported as lack of memory.
    if (sprite && aBitsPerPixel == 8) {
        sprite = image::ConvertTo8Bit(sprite);
        if (!sprite) return image::Refuse(aError, KErrNoMemory);
    }
    return sprite;
}
