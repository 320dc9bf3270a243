// The choice of loader and the helpers the loaders share.
#include "graphics/images/ImageFiles.h"

#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageInternals.h"

namespace {

// File types of the file manager's catalogue.
constexpr int32_t KTypeJpeg = 8;
constexpr int32_t KTypeJpg = 9;
constexpr int32_t KTypeGif = 31;

} // namespace

// A ".gif" asked for at 8 bits matches neither test and goes to the BMP loader.
CSprite* LoadImageFile(const Tdes& aPath, const TPoint& aMaxSize, CPalette* aPalette, int32_t aBitsPerPixel,
                       TPoint* aOutSize, int32_t* aError) {
    if (aBitsPerPixel == 16 && CFileManager::HasFileType(aPath, KTypeGif)) {
        return LoadGifFile(aPath, aMaxSize, aPalette, aBitsPerPixel, aOutSize, aError);
    }
    if (CFileManager::HasFileType(aPath, KTypeJpeg) || CFileManager::HasFileType(aPath, KTypeJpg)) {
        return LoadJpegFile(aPath, nullptr, 0, aMaxSize, aPalette, aBitsPerPixel, aOutSize, aError);
    }
    return LoadBmpFile(aPath, aMaxSize, aPalette, aBitsPerPixel, aOutSize, aError);
}

CSprite* DecodeImageData(const uint8_t* aBytes, int32_t aLength, const TPoint& aMaxSize, CPalette* aPalette,
                         int32_t aBitsPerPixel, int32_t* aError) {
    // The length is tested before the bytes are read, so a null or too short block falls through
    // to the refusal at the end. Both kinds are recognised by their first bytes alone; the rest is
    // checked by the decoder.
    if (aBytes && aLength >= 3 && aBytes[0] == 0xFF && aBytes[1] == 0xD8 && aBytes[2] == 0xFF) {
        // NewJob opens the path only when it gets no block, so the path passed here is not used.
        return LoadJpegFile(Tptr(""), aBytes, aLength, aMaxSize, aPalette, aBitsPerPixel, nullptr, aError);
    }
    if (aBitsPerPixel == 16 && aBytes && aLength >= 4 && std::memcmp(aBytes, "GIF8", 4) == 0) {
        return DecodeGif(aBytes, aLength, aMaxSize, nullptr, aError);
    }
    return image::Refuse(aError, KErrCorrupt);
}

namespace image {

int32_t ReadFileBytes(const Tdes& aPath, int32_t aLimit, uint8_t*& aBytes, int32_t& aLength) {
    aBytes = nullptr;
    aLength = 0;
    RGameFile file;
    if (file.Open(aPath) != 0) return KErrNotFound;
    int32_t size = file.Size();
    if (size < 0) return KErrNotFound;
    if (aLimit >= 0 && size > aLimit) size = aLimit;
    // An empty file still gets a one-byte block. Null can then only mean that memory is short, and
    // the caller receives a block to free together with length 0.
    uint8_t* bytes = static_cast<uint8_t*>(SysAlloc(size_t(size > 0 ? size : 1)));
    if (!bytes) return KErrNoMemory;
    const int32_t read = size > 0 ? file.Read(bytes, size) : 0;
    // A short read counts as a failure. The outputs are still null and 0 from the top of the
    // function, so the caller has nothing to free.
    if (read != size) {
        SysFree(bytes);
        return KErrNotFound;
    }
    aBytes = bytes;
    aLength = size;
    return KErrNone;
}

CSprite* ConvertTo8Bit(CSprite* aSprite) {
    if (!aSprite) return nullptr;
    CSprite* out = CSprite::New(aSprite->Size(), 0, 8);
    if (out) {
        const int32_t w = aSprite->Width(), h = aSprite->Height();
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint16_t p = aSprite->Pixel16(x, y);
                // The key colour is mapped before the nearest search, which would otherwise turn
                // it into an ordinary palette colour and lose the transparency.
                out->Pixels()[int64_t(y) * w + x] = uint8_t(p == KKey565 ? KIndexKey : NearestIndexOf565(p));
            }
        }
    }
    // The source is freed even when the new sprite could not be made, so callers must not touch it
    // after the call.
    CSprite::Free(aSprite);
    return out;
}

} // namespace image
