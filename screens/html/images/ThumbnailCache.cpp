/*
 * Lays out, checks, reads and writes the fixed-size records that hold a folder's picture
 * thumbnails. The sizes are worked out first, and reading and writing then step through one block
 * of the caller's by the layout's record size. Reading checks the header before the records and
 * the records before it uses their names, then closes up the block so that only finished
 * thumbnails stay.
 */
#include "screens/html/images/ThumbnailCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "graphics/canvas/Sprite.h"

namespace thumbs {

namespace {

int32_t Word(const uint8_t* aAt) {
    return int32_t(uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24);
}
void PutWord(uint8_t* aAt, int32_t aValue) {
    for (int32_t k = 0; k < 4; ++k) aAt[k] = uint8_t(uint32_t(aValue) >> (8 * k));
}

}  // namespace

// A 160 x 100 cell is too wide, so its width becomes 4 * 100 / 3 = 133; a 100 x 100 cell keeps its
// width and gets height 75. A 400 x 300 cell is cut to 255 x 191. Sides below 1 count as 1.
TPoint ThumbnailSize(const TPoint& aCellPicture) {
    int32_t w = std::max(1, aCellPicture.x), h = std::max(1, aCellPicture.y);
    if (4 * h < 3 * w) w = 4 * h / 3;
    else h = 3 * w / 4;
    if (w > KMaxSide) {
        w = KMaxSide;
        h = 3 * w / 4;
    }
    if (h > KMaxSide) {
        h = KMaxSide;
        w = 4 * h / 3;
    }
    return TPoint(std::max(1, w), std::max(1, h));
}

// The width leaves room for the name's zero byte, and with the done flag after it the sprite
// starts at a multiple of 4. A longest name of 20 gives 20 + 3 = 23.
int32_t NameFieldWidth(int32_t aLongestName) { return (std::max(aLongestName + 1, 15) & ~3) + 3; }

int32_t RecordSize(int32_t aNameField, const TPoint& aThumbnail) {
    // With a 15-byte field and 5 x 3 pixels the sprite part is 4 + 30 = 34, rounded up to 36, and
    // the record takes 52 bytes.
    const int32_t sprite = 4 + 2 * aThumbnail.x * aThumbnail.y;
    return aNameField + 1 + (sprite + 3) / 4 * 4;
}

void TRecordLayout::Init(uint8_t* aRecord, const Tdes& aName) const {
    // Zeroing first ends the name, marks the record pending and clears the pixels.
    std::memset(aRecord, 0, size_t(iSize));
    std::memcpy(aRecord, aName.Ptr(), size_t(std::min(aName.ByteLength(), iNameField - 1)));
    uint8_t* head = aRecord + iNameField + 1;
    head[0] = uint8_t(KSpriteKind);
    head[1] = KSpriteFlags;
    head[2] = uint8_t(iThumbnail.x);
    head[3] = uint8_t(iThumbnail.y);
}

CSprite* TRecordLayout::Sprite(uint8_t* aRecord) const { return CSprite::FromBytes(aRecord + iNameField + 1); }
const CSprite* TRecordLayout::Sprite(const uint8_t* aRecord) const {
    return CSprite::FromBytes(aRecord + iNameField + 1);
}

int32_t TRecordLayout::IsWellFormed(const uint8_t* aRecord) const {
    if (!std::memchr(aRecord, 0, size_t(iNameField)) || aRecord[0] == 0) return 0;
    const uint8_t* head = aRecord + iNameField + 1;
    return head[0] == KSpriteKind && head[1] == KSpriteFlags && head[2] == uint8_t(iThumbnail.x) &&
           head[3] == uint8_t(iThumbnail.y);
}

void CachePath(const Tdes& aFolder, Tdes& aOut) {
    aOut.Copy(aFolder);
    aOut.Append(Tptr("thumbs.dat"));
}

bool SameNameNoCase(const char* aA, const char* aB) {
    for (;; ++aA, ++aB) {
        uint8_t a = uint8_t(*aA), b = uint8_t(*aB);
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
        if (!a) return true;
    }
}

// aChanged is set here but not cleared, so the caller clears it first. After a refusal aCount is
// 0, though aRecords may already be partly overwritten.
int32_t ReadCacheFile(const Tdes& aFolder, const TRecordLayout& aLayout, int32_t aExpectedCount, uint8_t* aRecords,
                      int32_t& aCount, int32_t& aTime, int32_t& aChanged, TFileCheck aExists) {
    aCount = 0;
    aTime = 0;
    Tbuf<1100> path;
    CachePath(aFolder, path);
    RGameFile file;
    const int32_t opened = file.Open(path);
    if (opened != 0) return opened;
    uint8_t header[KHeaderSize];
    if (file.Read(header, KHeaderSize) != KHeaderSize) return -1;
    const int32_t count = Word(header), magic = Word(header + 4);
    const int32_t r = aLayout.Size();
    // The sides are compared too, since 64 x 48 and 48 x 64 give the same record size. The count
    // is bounded before the records are read into the caller's block.
    if (magic != r + KMagic || Word(header + 8) != aLayout.Thumbnail().x || Word(header + 12) != aLayout.Thumbnail().y ||
        count < 0 || count > aExpectedCount)
        return -1;
    if (count > 0 && file.Read(aRecords, count * r) != count * r) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (!aLayout.IsWellFormed(aRecords + int64_t(i) * r)) return -1;
    // The comparison runs to each name's zero byte, which the loop above has made sure of.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (SameNameNoCase(aLayout.Name(aRecords + int64_t(i) * r), aLayout.Name(aRecords + int64_t(j) * r))) return -1;
    // Pending thumbnails and pictures that are gone leave the block.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record = aRecords + int64_t(i) * r;
        Tbuf<1100> picture(aFolder);
        picture.Append(Tptr(aLayout.Name(record)));
        if (!aLayout.IsDone(record) || (aExists && !aExists(picture))) {
            aChanged = 1;
            continue;
        }
        // kept is at most i, so moving a record down cannot overwrite one still to be examined.
        if (kept != i) std::memmove(aRecords + int64_t(kept) * r, record, size_t(r));
        ++kept;
    }
    aCount = kept;
    int32_t seconds = 0;
    file.Close();
    // If the time cannot be had, the read still succeeds with aTime 0.
    if (FileModifiedTime(path, &seconds) == 0) aTime = seconds;
    return 0;
}

int32_t WriteCacheFile(const Tdes& aFolder, const TRecordLayout& aLayout, const uint8_t* aRecords, int32_t aCount,
                       COpenFileRegistry* aRegistry) {
    Tbuf<1100> path;
    CachePath(aFolder, path);
    RGameFile file;
    const int32_t opened = file.OpenWrite(path, aRegistry);
    if (opened != 0) return opened;
    uint8_t header[KHeaderSize];
    PutWord(header, aCount);
    PutWord(header + 4, aLayout.Size() + KMagic);
    PutWord(header + 8, aLayout.Thumbnail().x);
    PutWord(header + 12, aLayout.Thumbnail().y);
    int32_t result = file.Write(header, KHeaderSize);
    const int64_t total = int64_t(aCount) * aLayout.Size();
    for (int64_t at = 0; result == 0 && at < total; at += 65536)
        result = file.Write(aRecords + at, int32_t(std::min<int64_t>(65536, total - at)));
    // The file is closed after a failed write too, and the write's error is the one reported.
    const int32_t closed = file.Close();
    return result ? result : closed;
}

}  // namespace thumbs
