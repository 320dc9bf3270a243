/*
 * Holds a buffer of packed overlay records and walks it for drawing, giving out the lines and
 * images that meet a view. LoadBuffer or Load replaces the records and drops the cached images,
 * BeginIteration sets the view and scale, and each successful Next leaves one result in the
 * members for the caller to read. A record starts with a little-endian word that has the type in
 * its low byte and the length, in 4-byte units, above it: 0x902 is type 2 with 36 bytes.
 */
#include "render/renderer/MapVectorOverlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"

namespace {

constexpr int32_t KSmallCapacity = 8192;
constexpr int32_t KSmallLimit = 7168;

uint32_t Word(const uint8_t* aAt) {
    return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24;
}
int32_t SignedWord(const uint8_t* aAt) { return int32_t(Word(aAt)); }

// The box of two corners from aAt, normalised.
TRect BoxAt(const uint8_t* aAt) {
    const int32_t x1 = SignedWord(aAt), y1 = SignedWord(aAt + 4);
    const int32_t x2 = SignedWord(aAt + 8), y2 = SignedWord(aAt + 12);
    return TRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Strict overlap of normalised ranges.
bool Meets(const TRect& aBox, const TRect& aView) {
    // Boxes that only touch do not meet: with a view from 0 to 100, a box starting at 100 is out.
    // The flat box of a horizontal line still meets when it lies inside.
    return aBox.left < aView.right && aBox.right > aView.left && aBox.top < aView.bottom && aBox.bottom > aView.top;
}

// Bytes each type reads, header included.
int32_t MinimumLength(uint32_t aType) {
    switch (aType) {
    case 1:
        return 32;
    case 2:
        return 36;  // the point count after the header
    case 3:
        return 40;
    case 5:
        return 16;
    case 6:
        return 28;
    default:
        return 8;
    }
}

}  // namespace

CMapVectorOverlay::CMapVectorOverlay(CPalette* aPalette) : iPalette(aPalette) {}

CMapVectorOverlay::~CMapVectorOverlay() {
    FreeImages();
    std::free(iBuffer);
}

void CMapVectorOverlay::FreeImages() {
    for (TImageSlot& slot : iImages) {
        if (slot.iSprite) CSprite::Free(slot.iSprite);
        slot = TImageSlot();
    }
    iImageSlot = -1;
}

int32_t CMapVectorOverlay::PenStyle(uint32_t aStyle) {
    // The style sits in bits 4 to 7, and values outside 1 to 4 fall back to 0: 0x35 gives 3, 0x70
    // gives 0.
    const int32_t style = int32_t(aStyle >> 4 & 0xF);
    return style >= 1 && style <= 4 ? style : 0;
}

uint8_t* CMapVectorOverlay::LoadBuffer(int32_t aSize) {
    // Cached images are found by record key, so they must go before new records can reuse those
    // keys.
    FreeImages();
    if (aSize < 0) aSize = 0;
    // Sizes below 7168 share one 8192-byte capacity; larger ones go to the next 1024 step, so
    // 10000 gives 9216 + 1024 = 10240.
    const int32_t capacity = aSize < KSmallLimit ? KSmallCapacity : (aSize / 1024) * 1024 + 1024;
    // A buffer much larger than needed is given back; a smaller one grows.
    if (!iBuffer || iCapacity < capacity || iCapacity >= capacity + KSmallCapacity) {
        uint8_t* buffer = static_cast<uint8_t*>(std::realloc(iBuffer, size_t(capacity)));
        if (!buffer) {
            // A failed realloc leaves the old block allocated, so it is freed here and the overlay
            // becomes empty.
            std::free(iBuffer);
            iBuffer = nullptr;
            iUsed = iCapacity = iEnd = iCurrent = 0;
            return nullptr;
        }
        iBuffer = buffer;
        iCapacity = capacity;
    }
    iUsed = aSize;
    iCurrent = iEnd = 0;
    // One type-0 record over everything until the caller fills the buffer.
    const uint32_t header = uint32_t(aSize / 4) << 8;
    std::memcpy(iBuffer, &header, 4);
    return iBuffer;
}

int32_t CMapVectorOverlay::Load(const uint8_t* aBytes, int32_t aSize) {
    uint8_t* buffer = LoadBuffer(aSize);
    if (!buffer) return KErrNoMemory;
    if (aSize > 0) std::memcpy(buffer, aBytes, size_t(aSize));
    return 0;
}

// Changes the first record with this key and stops. The bit is written into the buffer, so it
// lasts over later iterations until the next load.
void CMapVectorOverlay::SetVisible(uint32_t aKey, int32_t aVisible) {
    for (int32_t at = 0; at + 8 <= iUsed;) {
        uint8_t* record = iBuffer + at;
        const int32_t length = int32_t(Word(record) >> 8) * 4;
        if (length < 8 || length > iUsed - at) return;
        if (Word(record + 4) == aKey) {
            if (aVisible) record[0] &= uint8_t(~KHiddenBit);
            else record[0] |= uint8_t(KHiddenBit);
            return;
        }
        at += length;
    }
}

void CMapVectorOverlay::BeginIteration(const TRect& aView, int32_t aViewWord1, int32_t aViewWord2, uint32_t aScale) {
    iView = TRect(std::min(aView.left, aView.right), std::min(aView.top, aView.bottom),
                  std::max(aView.left, aView.right), std::max(aView.top, aView.bottom));
    iViewWord1 = aViewWord1;
    iViewWord2 = aViewWord2;
    iScale = aScale;
    iCurrent = 0;
    // Next stops at iEnd, which loading sets to 0, so nothing is given out until this call.
    iEnd = iBuffer ? iUsed : 0;
    // A negative gate means that no type-5 record has been met yet.
    iGate = -1;
    iKind = EKindNothing;
}

TPoint CMapVectorOverlay::Point(int32_t aIndex) const {
    const uint8_t* at = iBuffer + iFirstPoint + int64_t(aIndex) * 8;
    return TPoint(SignedWord(at), SignedWord(at + 4));
}

bool CMapVectorOverlay::TrimPolyline(const uint8_t* aRecord) {
    const int32_t length = int32_t(Word(aRecord) >> 8) * 4;
    if (length < 36) return false;
    // The points after the count, 8 bytes each, within the record.
    const uint32_t points = Word(aRecord + 32);
    // Dividing the room left, instead of multiplying the count, keeps a huge count from
    // overflowing past the check.
    if (points < 2 || points > uint32_t(length - 36) / 8) return false;
    auto segmentMeets = [&](int32_t aSegment) {
        const uint8_t* at = aRecord + 36 + aSegment * 8;
        return Meets(BoxAt(at), iView);
    };
    // Segments are trimmed from both ends only, so one outside the view between two visible ones
    // stays. With 5 points and only segments 1 and 2 in view, iFirstPoint is record offset 44 and
    // iCount is 2.
    int32_t first = 0, last = int32_t(points) - 2;
    while (first <= last && !segmentMeets(first)) ++first;
    while (last >= first && !segmentMeets(last)) --last;
    if (first > last) return false;
    iFirstPoint = int32_t(aRecord - iBuffer) + 36 + first * 8;
    // This counts segments; the caller needs one point more.
    iCount = last - first + 1;
    return true;
}

bool CMapVectorOverlay::Next() {
    iKind = EKindNothing;
    while (iCurrent + 8 <= iEnd) {
        const uint8_t* record = iBuffer + iCurrent;
        const int32_t length = int32_t(Word(record) >> 8) * 4;
        // A record of length 0 would never advance; one past the end is cut.
        if (length < 4 || length > iEnd - iCurrent) {
            iCurrent = iEnd;
            return false;
        }
        iCurrent += length;
        const uint32_t type = record[0];
        // While the scale is at or above the last gate, records are passed over until another
        // type-5 record sets a new gate.
        if (iGate >= 0 && iScale >= uint64_t(iGate) && type != 5) continue;
        if (type & KHiddenBit || length < MinimumLength(type)) continue;
        switch (type) {
        case 1: {
            const TRect box = BoxAt(record + 8);
            if (!Meets(box, iView)) break;
            iStyle = Word(record + 24);
            iColour = Word(record + 28);
            // The two box corners serve as the line's end points, read unnormalised so that its
            // direction is kept.
            iFirstPoint = int32_t(record - iBuffer) + 8;
            iCount = 1;
            iBox = box;
            iKind = EKindLines;
            return true;
        }
        case 2: {
            const TRect box = BoxAt(record + 8);
            if (!Meets(box, iView) || !TrimPolyline(record)) break;
            iStyle = Word(record + 24);
            iColour = Word(record + 28);
            iBox = box;
            iKind = EKindLines;
            return true;
        }
        case 3: {
            const TRect box = BoxAt(record + 8);
            if (!Meets(box, iView)) break;
            iBox = box;
            // An image in view that can't be loaded still returns true, with EKindNothing, so
            // callers must check the kind and not take it as the end.
            iKind = GetImage(record, length) ? EKindImage : EKindNothing;
            return true;
        }
        case 5: {
            iGate = Word(record + 8);
            if (iScale >= uint64_t(iGate)) {
                // The skip counts bytes after this record, rounded down to whole words and cut at
                // iEnd: 43 becomes 40.
                const uint32_t skip = Word(record + 12) & ~3u;
                iCurrent = skip > uint32_t(iEnd - iCurrent) ? iEnd : iCurrent + int32_t(skip);
            }
            break;
        }
        case 6: {
            // A type-6 record carries the box for the bytes after it; when that box misses the
            // view, they are jumped over unread.
            if (Meets(BoxAt(record + 8), iView)) break;
            const uint32_t skip = Word(record + 24) & ~3u;
            iCurrent = skip > uint32_t(iEnd - iCurrent) ? iEnd : iCurrent + int32_t(skip);
            break;
        }
        default:
            break;
        }
    }
    return false;
}

bool CMapVectorOverlay::GetImage(const uint8_t* aRecord, int32_t aLength) {
    iImageSlot = -1;
    const uint32_t key = Word(aRecord + 4);
    int32_t slot = -1;
    for (int32_t i = 0; i < KImageSlots && slot < 0; ++i)
        if (iImages[i].iTaken && iImages[i].iKey == key) slot = i;
    if (slot < 0) {
        for (int32_t i = 0; i < KImageSlots && slot < 0; ++i)
            if (!iImages[i].iTaken) slot = i;
        if (slot < 0) return false;
        TImageSlot& free = iImages[slot];
        // The slot is taken before loading, so a failed image keeps its key with no sprite and
        // isn't tried again at every pass. Slots are freed only together, by FreeImages.
        free.iTaken = 1;
        free.iKey = key;
        // The name follows the two texts and must end inside the record.
        const int32_t nameAt = 40 + aRecord[36] + aRecord[37];
        const uint8_t* end =
            nameAt < aLength ? static_cast<const uint8_t*>(std::memchr(aRecord + nameAt, 0, size_t(aLength - nameAt)))
                             : nullptr;
        // An empty or unterminated name loads nothing.
        if (end && end > aRecord + nameAt) {
            const Tptr name(aRecord + nameAt, int32_t(end - (aRecord + nameAt)));
            free.iSprite = LoadImageFile(name, TPoint(KImageSide, KImageSide), iPalette, 8, nullptr);
        }
    }
    if (!iImages[slot].iSprite) return false;
    iImageSlot = slot;
    return true;
}
