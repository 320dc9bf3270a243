/*
 * Reads the text descriptions of user images into records and answers which of them matter for a
 * view. Scan walks the folders once, has ReadRasterDescription parse and check each ".sat" file,
 * and sorts the accepted records by resolution. The list owns the path text of its records until
 * Free, which also permits a new Scan. RasterZoomPasses and SubtractCovered are independent
 * helpers that test a record's scale range and trim a view rectangle by an image already known to
 * cover part of it.
 */
#include "render/renderer/RasterOverlays.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"

namespace {

constexpr int32_t KLineLength = 128;
constexpr int32_t KMaxImageSide = 2040;
constexpr int32_t KNoUpperLimit = 0xFFFF;

// The next line without its trailing blanks and controls; false at the end.
bool NextLine(RGameFile& aFile, char (&aLine)[KLineLength + 1]) {
    const int32_t length = aFile.ReadLine(aLine, KLineLength + 1);
    if (length < 0) return false;
    int32_t end = length;
    while (end > 0 && uint8_t(aLine[end - 1]) <= 32) --end;
    aLine[end] = 0;
    return true;
}

// Accepts blanks, one sign and digits up to the end of the text; anything after the digits makes
// it fail. The value stops growing at 2^40, so long digit strings cannot overflow and still fail
// the later range checks.
bool ParseInteger(const char* aText, int64_t& aValue) {
    const char* at = aText;
    while (*at == ' ' || *at == '\t') ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    if (*at < '0' || *at > '9') return false;
    int64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) value = std::min<int64_t>(value * 10 + (*at - '0'), int64_t(1) << 40);
    if (*at) return false;
    aValue = negative ? -value : value;
    return true;
}

// Squeezes a limit into 16 bits: -5 becomes 0 and 70000 becomes 65535, both of which
// RasterZoomPasses reads as no limit when they stand for the maximum.
uint16_t ScaleLimit(int64_t aValue) {
    if (aValue < 0) return 0;
    return aValue >= 65536 ? uint16_t(KNoUpperLimit) : uint16_t(aValue);
}

// The caller owns the copy; null when the allocation fails.
Tdes* NewText(const Tdes& aText) {
    Tdes* text = NewHeapDes(aText.Length() + 1);
    if (text) text->Copy(aText);
    return text;
}

// Lower-cases only the path's side, so aExtension has to be given in lower case; ".SAT" then
// matches ".sat".
bool ExtensionIs(const Tdes& aPath, const char* aExtension) {
    const int32_t length = aPath.ByteLength(), extension = int32_t(std::strlen(aExtension));
    if (length < extension) return false;
    const uint8_t* tail = aPath.Ptr() + length - extension;
    for (int32_t i = 0; i < extension; ++i) {
        uint8_t c = tail[i];
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        if (c != uint8_t(aExtension[i])) return false;
    }
    return true;
}

}  // namespace

// Builds a fixed-point number digit by digit without floating point. "12.5" gives 125 with one
// decimal, then four padding zeros make it 1250000. The sign goes on last, so negative values are
// cut towards zero: "-0.1234567" gives -12345.
int32_t ParseDegrees(const char* aText, int32_t& aValue) {
    const char* at = aText;
    while (*at == ' ' || *at == '\t') ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    int64_t value = 0;
    int32_t digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at, ++digits) value = std::min<int64_t>(value * 10 + (*at - '0'), int64_t(1) << 40);
    int32_t fraction = 0;
    if (*at == '.') {
        ++at;
        // Decimals past the fifth are consumed and counted as digits but not added, so long
        // fractions remain valid.
        for (; *at >= '0' && *at <= '9'; ++at, ++digits)
            if (fraction < 5) value = value * 10 + (*at - '0'), ++fraction;
    }
    if (!digits || *at) return -1;
    for (; fraction < 5; ++fraction) value *= 10;
    // Values too large for 32 bits become INT32_MAX, which the longitude and latitude checks then
    // refuse.
    value = std::min<int64_t>(value, INT32_MAX);
    aValue = int32_t(negative ? -value : value);
    return 0;
}

// aRecord is reset first and gets its path last, so a failed call leaves no heap text to free. The
// lines are read strictly in order; a missing or malformed number ends the read with -2.
int32_t ReadRasterDescription(const Tdes& aDescription, TRasterOverlay& aRecord) {
    aRecord = TRasterOverlay();
    RGameFile file;
    if (file.Open(aDescription) != 0) return -1;
    char line[KLineLength + 1];
    if (!NextLine(file, line) || !line[0]) return -1;

    // The image's path: beside the description.
    const Tdes* description = &aDescription;
    int32_t folderLength = description->ByteLength();
    const uint8_t* bytes = description->Ptr();
    while (folderLength > 0 && bytes[folderLength - 1] != '\\' && bytes[folderLength - 1] != '/') --folderLength;
    Tbuf<MaxPathLength + 1> path;
    if (std::strcmp(line, "-") == 0) {
        // stem ends up one past the last dot of the file name, so stem - 1 is the length without
        // extension: "a\map.sat" gives 6 and keeps the 5 bytes "a\map". The search stops at the
        // folder, so a dot in a folder name is not taken. With no dot, length + 1 makes the same
        // subtraction keep the whole name.
        int32_t stem = description->ByteLength();
        while (stem > folderLength && bytes[stem - 1] != '.') --stem;
        if (stem == folderLength) stem = description->ByteLength() + 1;
        if (stem - 1 + 4 > MaxPathLength) return -1;
        path.AppendBytes(bytes, stem - 1);
        path.AppendBytes(".jpg", 4);
        if (!CFileExistsCache::Instance().FileExists(path)) {
            path.Copy(Tptr(bytes, stem - 1));
            path.AppendBytes(".bmp", 4);
        }
    } else {
        const int32_t name = int32_t(std::strlen(line));
        if (folderLength + name > MaxPathLength) return -1;
        path.AppendBytes(bytes, folderLength);
        path.AppendBytes(line, name);
    }
    if (!CFileExistsCache::Instance().FileExists(path)) return -1;

    int32_t degrees[4];
    for (int32_t& d : degrees)
        if (!NextLine(file, line) || ParseDegrees(line, d) != 0) return -2;
    int64_t values[4];
    for (int64_t& v : values)
        if (!NextLine(file, line) || !ParseInteger(line, v)) return -2;
    file.Close();
    // Zero is let through here because it asks for the size to be read from the image.
    if (values[2] < 0 || values[2] > 65535 || values[3] < 0 || values[3] > 65535) return -2;
    aRecord.iWorld = TRect(degrees[0], degrees[1], degrees[2], degrees[3]);
    aRecord.iMinScale = ScaleLimit(values[0]);
    aRecord.iMaxScale = ScaleLimit(values[1]);
    aRecord.iWidth = int32_t(values[2]);
    aRecord.iHeight = int32_t(values[3]);
    // One zero is enough to replace both sides, including one that was given.
    if (!aRecord.iWidth || !aRecord.iHeight) {
        TPoint size;
        LoadImageFile(path, TPoint(KMaxImageSide, KMaxImageSide), nullptr, 16, &size);
        aRecord.iWidth = size.x;
        aRecord.iHeight = size.y;
    }
    const TRect& w = aRecord.iWorld;
    // Latitude grows northwards, so top must be greater than bottom, the reverse of a pixel
    // rectangle.
    if (w.left < -18000000 || w.left > 18000000 || w.right < -18000000 || w.right > 18000000 || w.top < -9000000 ||
        w.top > 9000000 || w.bottom < -9000000 || w.bottom > 9000000 || w.bottom >= w.top || w.left >= w.right ||
        aRecord.iWidth <= 0 || aRecord.iHeight <= 0)
        return -2;
    // A degree of latitude is about 111 km, which makes this roughly centimetres per pixel: 100000
    // units over 1000 rows give 11100, or 111 m. Smaller is finer, which Scan's sort relies on.
    aRecord.iResolution = int32_t(int64_t(w.top - w.bottom) * 111 / aRecord.iHeight);
    aRecord.iPath = NewText(path);
    return aRecord.iPath ? 0 : -1;
}

// The minimum is exclusive and the maximum inclusive: limits 100 and 200 pass scales 101 to 200,
// so an image ending at 100 and one starting there never both show.
bool RasterZoomPasses(const TRasterOverlay& aRecord, uint32_t aScale) {
    const bool above = aRecord.iMinScale == 0 || aRecord.iMinScale < aScale;
    const bool below = aRecord.iMaxScale == 0 || aRecord.iMaxScale == KNoUpperLimit || aRecord.iMaxScale >= aScale;
    return above && below;
}

// Expects rectangles with top less than bottom; a record's iWorld runs the other way and would
// count for nothing because its height is negative.
int32_t SubtractCovered(TRect& aView, const TRect& aImage) {
    const int64_t width = int64_t(aImage.right) - aImage.left, height = int64_t(aImage.bottom) - aImage.top;
    if (width <= 8 || height <= 8 || height >= 1000000) return 0;
    if (aImage.left >= aView.right || aImage.right <= aView.left || aImage.top >= aView.bottom ||
        aImage.bottom <= aView.top)
        return 0;
    const bool spansWidth = aImage.left <= aView.left && aImage.right >= aView.right;
    const bool spansHeight = aImage.top <= aView.top && aImage.bottom >= aView.bottom;
    if (spansWidth && spansHeight) return 1;
    // With a view of 0 to 100 both ways, an image over columns 0 to 40 at full height moves the
    // left edge to 40. A full-height image touching neither side leaves the view alone, since the
    // rest would be two rectangles.
    if (spansHeight) {
        if (aImage.left <= aView.left) aView.left = aImage.right;
        else if (aImage.right >= aView.right) aView.right = aImage.left;
    } else if (spansWidth) {
        if (aImage.top <= aView.top) aView.top = aImage.bottom;
        else if (aImage.bottom >= aView.bottom) aView.bottom = aImage.top;
    }
    return 0;
}

CRasterOverlayList::~CRasterOverlayList() { Free(); }

// Clearing the records after deleting their paths keeps a second call, such as the destructor's,
// from freeing them again.
void CRasterOverlayList::Free() {
    for (int32_t i = 0; i < iCount; ++i) DeleteHeapDes(iRecords[i].iPath);
    for (TRasterOverlay& r : iRecords) r = TRasterOverlay();
    iCount = 0;
    iScanned = 0;
    iFinest = TRect();
}

void CRasterOverlayList::Scan(CFileScanner::MDirectoryAdder& aFolders) {
    if (iScanned) return;
    // Set before the work, so folders without any usable description are not scanned again either.
    iScanned = 1;
    CFileScanner scanner(aFolders, CFileScanner::KFilesOnly);
    // The limit counts accepted records before sorting, so with more than 500 the scanner's order
    // decides which are kept, not their resolution.
    for (CFileScanner::TEntry* entry = scanner.First(); entry && iCount < KMaxOverlays; entry = scanner.Next()) {
        if (!ExtensionIs(*entry->iPath, ".sat")) continue;
        TRasterOverlay record;
        // Copies the path pointer, not the text; ownership passes to the list here.
        if (ReadRasterDescription(*entry->iPath, record) == 0) iRecords[iCount++] = record;
    }
    // Stable, so images of equal resolution stay in the scanner's order.
    std::stable_sort(iRecords, iRecords + iCount,
                     [](const TRasterOverlay& a, const TRasterOverlay& b) { return a.iResolution < b.iResolution; });
    if (iCount) iFinest = iRecords[0].iWorld;
}
