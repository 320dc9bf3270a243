/*
 * Reads a point-of-interest file into one byte buffer and answers queries from it. Open and
 * OpenBytes first drop what was held, fill the buffer and hand it to Parse, which works out where
 * the tables lie, copies categories and blocks into vectors and leaves points and texts in the raw
 * bytes. Point and Text then decode on demand with the offsets Parse stored. Whenever Parse
 * refuses, its caller closes the database, so a half-filled table is not left behind.
 */
#include "poi/PoiDatabase.h"

#include <cstring>
#include <new>

#include "foundation/active/Errors.h"
#include "foundation/files/GameFile.h"

namespace {

constexpr int32_t KCategoryBytes = 32;
constexpr int32_t KBlockBytes = 24;
constexpr int32_t KPointBytes = 16;

// Puts the word together byte by byte, lowest first, so the result depends neither on the
// machine's byte order nor on alignment. The casts come before the shifts because shifting a high
// byte as a signed int could overflow.
uint32_t Word(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

int32_t Refuse(Tdes* aError, const char* aWhy) {
    if (aError) aError->CopyZ(aWhy);
    return KErrCorrupt;
}

} // namespace

int32_t CPoiDatabase::Open(const Tdes& aPath, Tdes* aError) {
    Close();
    RGameFile file;
    if (file.Open(aPath) != 0) {
        if (aError) aError->CopyZ("the file cannot be opened");
        return KErrNotFound;
    }
    // An empty file passes here with size 0, skips the read and is refused by Parse as shorter
    // than its header.
    const int32_t size = file.Size();
    if (size < 0) return Refuse(aError, "the file's size cannot be read");
    try {
        iBytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        iBytes.clear();
        if (aError) aError->CopyZ("out of memory");
        return KErrNoMemory;
    }
    if (size > 0 && file.Read(iBytes.data(), size) != size) {
        Close();
        return Refuse(aError, "the file cannot be read whole");
    }
    const int32_t result = Parse(aError);
    if (result != KErrNone) Close();
    return result;
}

// Close runs before the copy, so aBytes must not point into this object's own buffer. Null with a
// count of 0 is let through and ends in Parse's refusal.
int32_t CPoiDatabase::OpenBytes(const uint8_t* aBytes, int32_t aCount, Tdes* aError) {
    Close();
    if (aCount < 0 || (!aBytes && aCount > 0)) return Refuse(aError, "no bytes");
    try {
        iBytes.assign(aBytes, aBytes + aCount);
    } catch (const std::bad_alloc&) {
        iBytes.clear();
        return KErrNoMemory;
    }
    const int32_t result = Parse(aError);
    if (result != KErrNone) Close();
    return result;
}

void CPoiDatabase::Close() {
    // IsOpen looks at this buffer alone, so emptying it is what marks the database as closed.
    iBytes.clear();
    iBytes.shrink_to_fit();
    iCategories.clear();
    iBlocks.clear();
    iPointCount = 0;
    iPointsAt = iTextsAt = iTextBytes = 0;
    iArea = TRect();
}

int32_t CPoiDatabase::Parse(Tdes* aError) {
    const uint64_t size = iBytes.size();
    const uint8_t* b = iBytes.data();
    if (size < uint64_t(KHeaderBytes)) return Refuse(aError, "shorter than its header");
    if (Word(b) != KMagic) return Refuse(aError, "not a point-of-interest database (no \"NPOI\")");
    if (Word(b + 4) != KVersion) return Refuse(aError, "a version this reader does not know");
    const uint32_t categories = Word(b + 8), points = Word(b + 12), blocks = Word(b + 16), texts = Word(b + 20);
    if (categories > uint32_t(KPoiMaxCategories)) return Refuse(aError, "more than 338 categories");
    // The tables follow one another without gaps, and the sums are made in 64 bits so that huge
    // counts cannot wrap. With 2 categories, 3 blocks and 100 points: blocks at 40 + 64 = 104,
    // points at 104 + 72 = 176, texts at 176 + 1600 = 1776.
    const uint64_t blocksAt = uint64_t(KHeaderBytes) + uint64_t(categories) * KCategoryBytes;
    const uint64_t pointsAt = blocksAt + uint64_t(blocks) * KBlockBytes;
    const uint64_t textsAt = pointsAt + uint64_t(points) * KPointBytes;
    if (textsAt + texts > size) return Refuse(aError, "its tables pass the end of the file");
    iArea = TRect(int32_t(Word(b + 24)), int32_t(Word(b + 28)), int32_t(Word(b + 32)), int32_t(Word(b + 36)));
    // These must be set before the block loop, which already calls Point and so needs the table's
    // place and the count.
    iPointsAt = uint32_t(pointsAt);
    iTextsAt = uint32_t(textsAt);
    iTextBytes = texts;
    iPointCount = int32_t(points);

    iBlocks.resize(blocks);
    uint32_t nextPoint = 0;
    for (uint32_t k = 0; k < blocks; ++k) {
        const uint8_t* r = b + blocksAt + uint64_t(k) * KBlockBytes;
        TPoiBlock& block = iBlocks[k];
        block.iArea = TRect(int32_t(Word(r)), int32_t(Word(r + 4)), int32_t(Word(r + 8)), int32_t(Word(r + 12)));
        const uint32_t first = Word(r + 16), count = Word(r + 20);
        // Each block has to start where the one before ended. Together with the check after the
        // loop, this puts every point in exactly one block.
        if (first != nextPoint || count > uint32_t(KPoiMaxBlockPoints) || uint64_t(first) + count > points)
            return Refuse(aError, "a block whose points are not the points in order");
        block.iFirst = int32_t(first);
        block.iCount = int32_t(count);
        nextPoint = first + count;
        for (uint32_t i = first; i < first + count; ++i) {
            const TPoiPoint p = Point(int32_t(i));
            // The edges count as inside. Readers skip a whole block by its rectangle, so a point
            // beyond it would silently go missing from searches.
            if (p.iX < block.iArea.left || p.iX > block.iArea.right || p.iY < block.iArea.top ||
                p.iY > block.iArea.bottom)
                return Refuse(aError, "a point outside its block's rectangle");
        }
    }
    if (nextPoint != points) return Refuse(aError, "points that no block holds");

    iCategories.resize(categories);
    uint32_t nextBlock = 0;
    for (uint32_t c = 0; c < categories; ++c) {
        const uint8_t* r = b + KHeaderBytes + uint64_t(c) * KCategoryBytes;
        TPoiCategoryRecord& cat = iCategories[c];
        cat.iId = int32_t(Word(r));
        cat.iParent = int32_t(Word(r + 4));
        cat.iFlags = Word(r + 8);
        cat.iName = Word(r + 12);
        cat.iNameText = int32_t(Word(r + 16));
        const uint32_t first = Word(r + 20), count = Word(r + 24);
        cat.iDisplayLevel = int32_t(uint32_t(r[28]) | uint32_t(r[29]) << 8);
        // The same chaining as for blocks and points: a category owns one unbroken run of blocks,
        // and no block is shared or left over.
        if (first != nextBlock || uint64_t(first) + count > blocks)
            return Refuse(aError, "a category whose blocks are not the blocks in order");
        if (cat.iId <= 0) return Refuse(aError, "a category without an id");
        cat.iFirstBlock = int32_t(first);
        cat.iBlockCount = int32_t(count);
        nextBlock = first + count;
    }
    if (nextBlock != blocks) return Refuse(aError, "blocks that no category holds");
    return KErrNone;
}

TPoiPoint CPoiDatabase::Point(int32_t aIndex) const {
    TPoiPoint p;
    // An index out of range gives the default point: position 0, 0, no text and no record.
    if (aIndex < 0 || aIndex >= iPointCount) return p;
    const uint8_t* r = iBytes.data() + iPointsAt + size_t(aIndex) * KPointBytes;
    p.iX = int32_t(Word(r));
    p.iY = int32_t(Word(r + 4));
    p.iText = Word(r + 8);
    p.iInfo = Word(r + 12);
    return p;
}

const char* CPoiDatabase::Text(uint32_t aOffset, int32_t* aBytes) const {
    if (aBytes) *aBytes = 0;
    if (aOffset >= iTextBytes) return "";
    const char* start = reinterpret_cast<const char*>(iBytes.data() + iTextsAt + aOffset);
    // The search for the closing zero stops at the end of the text area, so an unterminated last
    // text yields an empty one. The pointer returned leads into the buffer and dies with Close or
    // the next Open.
    const void* end = std::memchr(start, 0, iTextBytes - aOffset);
    if (!end) return "";
    if (aBytes) *aBytes = int32_t(static_cast<const char*>(end) - start);
    return start;
}
