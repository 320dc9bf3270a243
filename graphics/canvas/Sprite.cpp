/*
 * Builds, reads and validates sprite blocks, and walks run-length pixel data piece by piece. Sizes
 * and the start of the pixels are worked out from iFlags, so the header must be complete before
 * anything reads through it: New allocates, calls Init and only then hands the block out. For a
 * block from outside, CheckHeader first proves that header and box can be read, then Check drains
 * a TSpriteRunReader that has a byte limit. Without a limit the same reader trusts the data to be
 * long enough.
 */
#include "graphics/canvas/Sprite.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/SpriteRuns.h"

namespace {

// Joining single bytes makes the result independent of the machine's byte order and of the block's
// alignment. The unsigned casts keep a top byte of 0x80 or more from overflowing a signed shift.
int32_t LoadLe32(const uint8_t* aBytes) {
    return int32_t(uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24);
}

void StoreLe32(uint8_t* aBytes, int32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aBytes[i] = uint8_t(uint32_t(aValue) >> (8 * i));
}

} // namespace

int32_t CSprite::Width() const {
    if (iFlags & KSpriteLarge) return LoadLe32(iData);
    return (iFlags & KSpriteExactSize) ? iWidthByte : iWidthByte * 8;
}

int32_t CSprite::Height() const {
    if (iFlags & KSpriteLarge) return LoadLe32(iData + 4);
    return (iFlags & KSpriteExactSize) ? iHeightByte : iHeightByte * 8;
}

// For a run-length sprite this is the size its plain form would have, not the bytes its runs take.
int32_t CSprite::DataSize() const {
    return int32_t(HeaderSize() + int64_t(Width()) * Height() * BytesPerPixel());
}

uint16_t CSprite::Pixel16(int32_t aX, int32_t aY) const {
    return LoadPixel16(Pixels() + 2 * (int64_t(aY) * Width() + aX));
}

void CSprite::SetPixel16(int32_t aX, int32_t aY, uint16_t aValue) {
    std::memcpy(Pixels() + 2 * (int64_t(aY) * Width() + aX), &aValue, 2);
}

void CSprite::Init(const TPoint& aSize, int32_t aPlain, int32_t aBitsPerPixel) {
    const int32_t w = aSize.x, h = aSize.y;
    const bool aligned = w % 8 == 0 && h % 8 == 0;
    iKind = KSpriteKind;
    // One byte holds up to 255, which is 2040 pixels in units of 8 and 255 in exact form. So 304 x
    // 200 is stored as 38 and 25, 100 x 50 as it is, and 300 x 200 takes the large form because
    // 300 is neither a multiple of 8 nor below 256.
    if (w >= 2048 || h >= 2048 || (!aligned && (w >= 256 || h >= 256))) {
        iFlags = KSpriteLarge;
        iWidthByte = iHeightByte = 0;
        StoreLe32(iData, w);
        StoreLe32(iData + 4, h);
    } else if (!aligned) {
        iFlags = KSpriteExactSize;
        iWidthByte = uint8_t(w);
        iHeightByte = uint8_t(h);
    } else {
        iFlags = 0;
        iWidthByte = uint8_t(w / 8);
        iHeightByte = uint8_t(h / 8);
    }
    // Added after the branches because each of them assigns iFlags as a whole, which also clears
    // KSpriteRunLength.
    if (!aPlain) iFlags |= KSpriteFromFile;
    if (aBitsPerPixel == 16) iFlags |= KSprite16Bit;
}

CSprite* CSprite::New(const TPoint& aSize, int32_t aPlain, int32_t aBitsPerPixel) {
    if (aSize.x < 0 || aSize.y < 0 || aSize.x >= KSpriteMaxSide || aSize.y >= KSpriteMaxSide) return nullptr;
    if (aBitsPerPixel != 8 && aBitsPerPixel != 16) return nullptr;
    // The header room covers both forms, 4 and 12 bytes, since Init chooses the form only after
    // the allocation.
    const size_t bytes = KSpriteHeaderRoom + size_t(aSize.x) * size_t(aSize.y) * size_t(aBitsPerPixel / 8);
    void* block = SysAlloc(bytes);
    if (!block) return nullptr;
    CSprite* sprite = FromBytes(static_cast<uint8_t*>(block));
    sprite->Init(aSize, aPlain, aBitsPerPixel);
    return sprite;
}

void CSprite::Free(CSprite* aSprite) { SysFree(aSprite); }

void CSprite::Fill(int32_t aIndex) {
    // Run-length data must not be overwritten: its box and runs lie where plain pixels would be.
    if (IsRunLength()) return;
    const int64_t count = int64_t(Width()) * Height();
    if (count <= 0) return;
    if (!Is16Bit()) {
        std::memset(Pixels(), aIndex & 0xFF, size_t(count));
        return;
    }
    const uint16_t value = Rgb565(aIndex);
    uint8_t* out = Pixels();
    // Copied bytewise because the pixels need not be aligned for 16-bit access.
    for (int64_t i = 0; i < count; ++i) std::memcpy(out + 2 * i, &value, 2);
}

// Meaningful for run-length sprites only; in a plain sprite these bytes are pixels.
void CSprite::GetRleSize(TPoint& aSize) const {
    const uint8_t* box = Pixels();
    aSize = TPoint(box[0], box[1]);
}

TPoint CSprite::RleOffset() const {
    const uint8_t* box = Pixels();
    return TPoint(box[2], box[3]);
}

int32_t CSprite::CheckHeader(const uint8_t* aBlock, int32_t aSpan) {
    if (!aBlock || aSpan < 4 || aBlock[0] != KSpriteKind) return KErrGeneral;
    const CSprite& sprite = *FromBytes(aBlock);
    const int32_t header = sprite.HeaderSize();
    // Must come before Width and Height, which read up to byte 11 of a large header.
    if (aSpan < header) return KErrGeneral;
    const int64_t width = sprite.Width(), height = sprite.Height();
    if (width < 0 || height < 0) return KErrGeneral;
    if (sprite.IsRunLength()) {
        if (aSpan - header < 4) return KErrGeneral;
        const uint8_t* box = aBlock + header;
        // Touching the edge is allowed: a box 10 wide at offset 22 fits a sprite 32 wide.
        if (box[2] + box[0] > width || box[3] + box[1] > height) return KErrGeneral;
        return KErrNone;
    }
    // In 64 bits the product cannot wrap, even for two sides of 2^31 - 1 at two bytes a pixel.
    return header + width * height * sprite.BytesPerPixel() <= aSpan ? KErrNone : KErrGeneral;
}

int32_t CSprite::Check(const uint8_t* aBlock, int32_t aSpan) {
    if (CheckHeader(aBlock, aSpan) != KErrNone) return KErrGeneral;
    const CSprite& sprite = *FromBytes(aBlock);
    if (!sprite.IsRunLength()) return KErrNone;
    TSpriteRunReader reader(sprite, aSpan - sprite.HeaderSize());
    TSpriteRun run;
    // The pieces themselves are not needed; walking to the end makes the reader test every run,
    // and Error stays 0 if none failed.
    while (reader.Next(run)) {
    }
    return reader.Error();
}

// ---- TSpriteRunReader

TSpriteRunReader::TSpriteRunReader(const CSprite& aSprite, int64_t aLimit)
    : iBox(aSprite.Pixels()), iLimit(aLimit), i16Bit(aSprite.Is16Bit()) {
    // The four box bytes are read before the limit is looked at, so the caller must know they
    // exist; Check has this from CheckHeader.
    iBoxWidth = iBox[0];
    iBoxHeight = iBox[1];
    iBoxX = iBox[2];
    iBoxY = iBox[3];
    if (iLimit >= 0 && iLimit < 4) Fail();
}

bool TSpriteRunReader::Fail() {
    iError = KErrGeneral;
    return false;
}

bool TSpriteRunReader::Take(int64_t aCount) {
    // iPos moves only when the bytes fit, and a negative iLimit skips the test.
    if (iLimit >= 0 && aCount > iLimit - iPos) return Fail();
    iPos += aCount;
    return true;
}

bool TSpriteRunReader::Next(TSpriteRun& aRun) {
    if (iError) return false;
    return i16Bit ? Next16(aRun) : Next8(aRun);
}

bool TSpriteRunReader::Next8(TSpriteRun& aRun) {
    while (iY < iBoxHeight) {
        if (iControlDue) {
            const int64_t at = iPos;
            if (!Take(1)) return false;
            const uint8_t control = iBox[at];
            iControlDue = false;
            if (control & 0x80) {
                iX += control & 0x7F;
            } else {
                // With iX at 7 in a box 10 wide, control 5 gives 7 + 5 - 10 = 2 on the next row.
                iX += control - iBoxWidth;
                ++iY;
            }
            continue;
        }
        const int64_t at = iPos;
        if (!Take(1)) return false;
        const int32_t count = iBox[at];
        const int64_t data = iPos;
        if (!Take(count)) return false;
        iControlDue = true;
        // An empty run still has a control byte after it, so iControlDue is set before this.
        if (count == 0) continue;
        // Controls may move iX outside the box; it is tested only here, when pixels are to be
        // placed.
        if (iX < 0 || iX + count > iBoxWidth) return Fail();
        aRun = {int32_t(iX), int32_t(iY), count, ERunIndexes, iBox + data, 0};
        iX += count;
        return true;
    }
    return false;
}

bool TSpriteRunReader::Next16(TSpriteRun& aRun) {
    const int64_t total = int64_t(iBoxWidth) * iBoxHeight;
    while (iRunLeft == 0) {
        // Also ends a box with a zero side before the divisions by iBoxWidth below.
        if (iPixel >= total) return false;
        const int64_t at = iPos;
        if (!Take(1)) return false;
        const int32_t op = iBox[at] >> 6, n = iBox[at] & 63;
        if (op == 1) {
            if (n > total - iPixel) return Fail();
            iPixel += n;
            continue;
        }
        const int64_t data = iPos;
        if (!Take(op == 0 ? 2 * n : 2)) return false;
        iRunKind = op == 0 ? ERunPixels : op == 2 ? ERunRepeat : ERunBlend;
        iRunData = iBox + data;
        iRunLeft = op == 3 ? 1 : n;
        if (iRunLeft > total - iPixel) return Fail();
        if (op == 3) {
            // One pixel with its level: not split.
            aRun = {int32_t(iPixel % iBoxWidth), int32_t(iPixel / iBoxWidth), 1, ERunBlend, iRunData, n};
            ++iPixel;
            iRunLeft = 0;
            return true;
        }
    }
    // A run is cut at the row's end: 5 repeats starting at pixel 2 of a box 4 wide give 2 pixels
    // on row 0, then 3 on row 1 at the next call.
    const int32_t x = int32_t(iPixel % iBoxWidth);
    const int32_t count = int32_t(iRunLeft < iBoxWidth - x ? iRunLeft : iBoxWidth - x);
    aRun = {x, int32_t(iPixel / iBoxWidth), count, iRunKind, iRunData, 0};
    iPixel += count;
    iRunLeft -= count;
    // Only literal pixels move on; a repeat keeps pointing at its single pixel.
    if (iRunKind == ERunPixels) iRunData += 2 * count;
    return true;
}
