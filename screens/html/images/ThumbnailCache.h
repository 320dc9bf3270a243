// The image list's records and their cache file "thumbs.dat", one in every
// picture folder (docs/formats/thumbnail-cache.md): a 16-byte header (the
// record count, the record size plus 9,867,437, the thumbnail's width and
// height, 32-bit little-endian) and then the folder's records, each the
// picture's file name in a field of W bytes (W mod 4 = 3), a done flag and
// a 16-bit sprite of the thumbnail's size, padded to a multiple of 4.
//
// The file is outside input: a file of another size, a count above the
// pictures the folder holds, a short file, two records of one name, or a
// record whose name or sprite head is not what the layout says is refused
// (or that record dropped); a record is never read past its end.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class COpenFileRegistry;
class CSprite;

namespace thumbs {

constexpr int32_t KMagic = 9867437;
constexpr int32_t KHeaderSize = 16;
// A sprite head holds each side in 8 bits: thumbnails stay within 255.
constexpr int32_t KMaxSide = 255;
constexpr uint8_t KSpriteFlags = 10;  // 16-bit pixels, exact size

// The thumbnail of a grid cell's picture size, made 4:3 and kept within
// the sprite head's 255 pixels a side.
TPoint ThumbnailSize(const TPoint& aCellPicture);
// W for the longest name: (length + 1, at least 15, rounded down to a
// multiple of 4) + 3.
int32_t NameFieldWidth(int32_t aLongestName);
// R: W + 1 + the sprite part (4 + 2 w h rounded up to a multiple of 4).
int32_t RecordSize(int32_t aNameField, const TPoint& aThumbnail);

// One record in a block of records of one layout.
class TRecordLayout {
public:
    TRecordLayout() = default;
    TRecordLayout(int32_t aNameField, const TPoint& aThumbnail)
        : iNameField(aNameField), iThumbnail(aThumbnail), iSize(RecordSize(aNameField, aThumbnail)) {}
    int32_t NameField() const { return iNameField; }
    int32_t Size() const { return iSize; }
    const TPoint& Thumbnail() const { return iThumbnail; }

    // A fresh record: the name, pending, the sprite head.
    void Init(uint8_t* aRecord, const Tdes& aName) const;
    const char* Name(const uint8_t* aRecord) const { return reinterpret_cast<const char*>(aRecord); }
    int32_t IsDone(const uint8_t* aRecord) const { return aRecord[iNameField] == 1; }
    void SetDone(uint8_t* aRecord, int32_t aDone) const { aRecord[iNameField] = uint8_t(aDone ? 1 : 0); }
    CSprite* Sprite(uint8_t* aRecord) const;
    const CSprite* Sprite(const uint8_t* aRecord) const;
    // The name ends inside its field and the sprite head is this layout's.
    int32_t IsWellFormed(const uint8_t* aRecord) const;

private:
    int32_t iNameField = 15;
    TPoint iThumbnail;
    int32_t iSize = 0;
};

// Reads aFolder's "thumbs.dat" into aRecords (room for aExpectedCount
// records of aLayout): 0 with the count read and the file's time, -1 when
// it is refused, or the open error. Records whose thumbnail is pending, or
// whose file aExists says is gone, are dropped (aChanged is then set).
using TFileCheck = int32_t (*)(const Tdes& aPath);
int32_t ReadCacheFile(const Tdes& aFolder, const TRecordLayout& aLayout, int32_t aExpectedCount, uint8_t* aRecords,
                      int32_t& aCount, int32_t& aTime, int32_t& aChanged, TFileCheck aExists);
// Writes aCount records as aFolder's "thumbs.dat" (pieces of at most 64 KiB
// each), the file listed in the open-file registry while it is written: 0,
// or the file layer's error.
int32_t WriteCacheFile(const Tdes& aFolder, const TRecordLayout& aLayout, const uint8_t* aRecords, int32_t aCount,
                       COpenFileRegistry* aRegistry);
// Two picture names equal ignoring the case of ASCII letters (the same
// picture in a cache, or in two roots).
bool SameNameNoCase(const char* aA, const char* aB);
// The cache file's path in a folder.
void CachePath(const Tdes& aFolder, Tdes& aOut);

}  // namespace thumbs
