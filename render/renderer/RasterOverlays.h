// Geo-referenced images (aerial photos, scanned maps) the user puts in the
// raster folders, drawn under the vector map in flat views. Each image is
// described by a ".sat" text file, one value a line:
//   1 image file name relative to the description's folder, or "-" for the
//     description's own name with ".jpg" (or, when there is none, ".bmp")
//   2-5 west longitude, north latitude, east longitude, south latitude in
//     degrees (decimal text)
//   6, 7 minimum and maximum scale (negative counts as 0, 65536 and above
//     as no upper limit)
//   8, 9 image width and height in pixels (0: read from the image)
// The folders are scanned once; up to 500 descriptions are kept, finest
// resolution first.
#pragma once
#include <cstdint>

#include "foundation/files/FileScanner.h"
#include "foundation/geometry/Geometry.h"

class Tdes;

struct TRasterOverlay {
    Tdes* iPath = nullptr;  // the image (heap text)
    // left west, top north, right east, bottom south; 1/100,000 degree.
    TRect iWorld;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iResolution = 0;  // latitude span x 111 / height
    uint16_t iMinScale = 0;   // 0 no limit
    uint16_t iMaxScale = 0;   // 0 and 0xFFFF no limit
};

// Reads one description: 0 and the record (its path to be freed with
// DeleteHeapDes), -1 when the file or its image cannot be read, -2 when a
// value is out of range.
int32_t ReadRasterDescription(const Tdes& aDescription, TRasterOverlay& aRecord);

// Degrees as decimal text to 1/100,000 degree, truncated: 0, or -1 for
// text that is no number.
int32_t ParseDegrees(const char* aText, int32_t& aValue);

// Whether a record is drawn at the effective scale.
bool RasterZoomPasses(const TRasterOverlay& aRecord, uint32_t aScale);

// 1 when aImage covers aView. When it spans the view's full height on its
// left or right edge, or its full width on its top or bottom edge, the
// covered band is cut off aView. Images 8 pixels wide or less, 8 or less or
// 1,000,000 or more high, or not meeting the view count for nothing.
int32_t SubtractCovered(TRect& aView, const TRect& aImage);

class CRasterOverlayList {
public:
    static constexpr int32_t KMaxOverlays = 500;

    CRasterOverlayList() = default;
    ~CRasterOverlayList();
    CRasterOverlayList(const CRasterOverlayList&) = delete;
    CRasterOverlayList& operator=(const CRasterOverlayList&) = delete;

    // Reads the descriptions in the adder's folders, in the scanner's order;
    // once, until Free.
    void Scan(CFileScanner::MDirectoryAdder& aFolders);
    void Free();

    int32_t IsScanned() const { return iScanned; }
    int32_t Count() const { return iCount; }
    const TRasterOverlay& At(int32_t aIndex) const { return iRecords[aIndex]; }
    const TRect& FinestRect() const { return iFinest; }

private:
    TRasterOverlay iRecords[KMaxOverlays];
    int32_t iCount = 0;
    int32_t iScanned = 0;
    TRect iFinest;
};
