// JPEG files through libjpeg. libjpeg reports fatal errors by calling back;
// the callback jumps back to the decoder (setjmp/longjmp), which frees what
// it holds and returns null, so that no failure crosses libjpeg's frames as
// an exception. Nothing between the jump's two ends owns a resource by RAII:
// everything the decoder holds lives in one TJpegJob.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/ImageInternals.h"

namespace {

constexpr int32_t KSourceBufferSize = 4096;

// iPublic must stay the first member: libjpeg knows only the address of the jpeg_error_mgr, and
// ErrorExit casts that address back to the whole structure.
struct TJpegErrorManager {
    jpeg_error_mgr iPublic;
    std::jmp_buf iJump;
};

// libjpeg requires that this callback does not return. The value 1 makes the setjmp in RunJob
// return non-zero, which leads to the clean-up.
void ErrorExit(j_common_ptr aInfo) { std::longjmp(reinterpret_cast<TJpegErrorManager*>(aInfo->err)->iJump, 1); }

void OutputMessage(j_common_ptr aInfo) {
    char text[JMSG_LENGTH_MAX];
    aInfo->err->format_message(aInfo, text);  // formatted and dropped: nothing is printed
}

// The source: a 4,096-byte buffer filled from the file or the memory block.
struct TJpegSource {
    // First member for the same reason as in TJpegErrorManager: FillInputBuffer casts the src
    // pointer back to TJpegSource.
    jpeg_source_mgr iPublic;
    RGameFile* iFile;
    const uint8_t* iBlock;
    int32_t iBlockLength;
    int32_t iBlockPos;
    JOCTET iBuffer[KSourceBufferSize];
};

// Copies at most aCount bytes and returns how many. A 10,000-byte block read in steps of 4,096
// gives 4,096, 4,096, 1,808 and then 0, which FillInputBuffer takes as the end.
int32_t ReadSource(TJpegSource& aSource, JOCTET* aOut, int32_t aCount) {
    if (aSource.iBlock) {
        const int32_t count = std::min(aCount, aSource.iBlockLength - aSource.iBlockPos);
        std::memcpy(aOut, aSource.iBlock + aSource.iBlockPos, size_t(count));
        aSource.iBlockPos += count;
        return count;
    }
    return aSource.iFile->Read(aOut, aCount);
}

// Nothing to do in either callback: StartHeader empties the buffer, NewJob opens the file and
// EndJob closes it.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Always returns TRUE with at least one byte in the buffer, so libjpeg never suspends and waits
// for more input.
boolean FillInputBuffer(j_decompress_ptr aInfo) {
    TJpegSource& source = *reinterpret_cast<TJpegSource*>(aInfo->src);
    int32_t count = ReadSource(source, source.iBuffer, KSourceBufferSize);
    if (count <= 0) {
        // The data ended early: an end marker lets libjpeg finish with a warning.
        source.iBuffer[0] = 0xFF;
        source.iBuffer[1] = JPEG_EOI;
        count = 2;
    }
    source.iPublic.next_input_byte = source.iBuffer;
    source.iPublic.bytes_in_buffer = size_t(count);
    return TRUE;
}

// Skips across as many buffers as needed. With 100 bytes buffered, a skip of 5,000 uses those 100,
// then a full buffer of 4,096, and moves 804 bytes into the next one. Past the end of the data
// each refill still supplies the two marker bytes, so the loop ends. A count of zero or less does
// nothing.
void SkipInputData(j_decompress_ptr aInfo, long aCount) {
    jpeg_source_mgr& source = *aInfo->src;
    while (aCount > long(source.bytes_in_buffer)) {
        aCount -= long(source.bytes_in_buffer);
        source.fill_input_buffer(aInfo);
    }
    if (aCount > 0) {
        source.next_input_byte += aCount;
        source.bytes_in_buffer -= size_t(aCount);
    }
}

// Everything one decoding run holds. It lives on the heap and not in a stack frame, so its
// contents are still valid after a longjmp, and EndJob can free it from any point of the run.
struct TJpegJob {
    jpeg_decompress_struct iInfo;
    TJpegErrorManager iError;
    TJpegSource iSource;
    RGameFile iFile;
    bool iCreated;
    CSprite* iSprite;
    uint8_t* iRow;
    int32_t iCode;
};

TJpegJob* NewJob(const Tdes& aPath, const uint8_t* aBlock, int32_t aBlockLength, int32_t& aError) {
    // The zeroed memory is needed: iCreated false and null iSprite and iRow tell EndJob that
    // nothing is held yet.
    TJpegJob* job = static_cast<TJpegJob*>(SysAllocZ(sizeof(TJpegJob)));
    if (!job) {
        aError = KErrNoMemory;
        return nullptr;
    }
    // The block comes from SysAllocZ, which runs no constructor, so the file object is built in
    // place. Each path that frees the job must call its destructor first.
    new (&job->iFile) RGameFile();
    if (!aBlock && job->iFile.Open(aPath) != 0) {
        job->iFile.~RGameFile();
        SysFree(job);
        aError = KErrNotFound;
        return nullptr;
    }
    job->iSource.iFile = &job->iFile;
    job->iSource.iBlock = aBlock;
    job->iSource.iBlockLength = aBlock ? aBlockLength : 0;
    job->iSource.iPublic.init_source = InitSource;
    job->iSource.iPublic.fill_input_buffer = FillInputBuffer;
    job->iSource.iPublic.skip_input_data = SkipInputData;
    job->iSource.iPublic.resync_to_restart = jpeg_resync_to_restart;
    job->iSource.iPublic.term_source = TermSource;
    // jpeg_std_error fills in all handlers, so the two replacements must be set after it.
    job->iInfo.err = jpeg_std_error(&job->iError.iPublic);
    job->iError.iPublic.error_exit = ErrorExit;
    job->iError.iPublic.output_message = OutputMessage;
    // The code for libjpeg's own fatal errors, which jump out without setting one. The decoding
    // steps overwrite it before they return false for another reason.
    job->iCode = KErrCorrupt;
    return job;
}

// Frees the job; returns the sprite it made when it succeeded, else null.
CSprite* EndJob(TJpegJob* aJob, bool aSucceeded, int32_t* aError) {
    // On success the sprite passes to the caller; on failure it is freed here, even when some of
    // its rows are already filled. The job is gone after this call in both cases.
    CSprite* sprite = aSucceeded ? aJob->iSprite : nullptr;
    if (!aSucceeded) {
        CSprite::Free(aJob->iSprite);
        if (aError) *aError = aJob->iCode;
    }
    if (aJob->iCreated) jpeg_destroy_decompress(&aJob->iInfo);
    SysFree(aJob->iRow);
    aJob->iFile.~RGameFile();
    SysFree(aJob);
    return sprite;
}

// Header read and the colour space set: false for component counts other
// than 1 and 3.
bool StartHeader(TJpegJob& aJob) {
    // The error manager must already be in place, because creation can itself report a fatal
    // error. Creation also clears the rest of the structure, so the source can only be attached
    // afterwards.
    jpeg_create_decompress(&aJob.iInfo);
    aJob.iCreated = true;
    aJob.iInfo.src = &aJob.iSource.iPublic;
    // An empty buffer makes libjpeg call FillInputBuffer for the very first byte.
    aJob.iSource.iPublic.bytes_in_buffer = 0;
    aJob.iSource.iPublic.next_input_byte = nullptr;
    jpeg_read_header(&aJob.iInfo, TRUE);
    // Grey images are asked for as RGB because StoreRow reads three bytes per pixel. This must
    // follow jpeg_read_header, which sets the default output colour space; for three components
    // that default is already RGB.
    if (aJob.iInfo.num_components == 1) aJob.iInfo.out_color_space = JCS_RGB;
    else if (aJob.iInfo.num_components != 3) return false;
    return true;
}

// Writes aCount pixels to the start of sprite row aY, beginning at pixel aFirst of the decoded
// row. With aFirst 10, sprite column 0 takes bytes 30 to 32.
void StoreRow(CSprite& aSprite, int32_t aY, const uint8_t* aRgb, int32_t aFirst, int32_t aCount) {
    for (int32_t x = 0; x < aCount; ++x) {
        const uint8_t* p = aRgb + 3 * (aFirst + x);
        aSprite.SetPixel16(x, aY, PackRgb565(p[0], p[1], p[2]));
    }
}

// A null sprite passes through untouched, so the error code already stored by EndJob stays.
// ConvertTo8Bit frees the 16-bit sprite itself.
CSprite* FinishDepth(CSprite* aSprite, int32_t aBitsPerPixel, int32_t* aError) {
    if (!aSprite || aBitsPerPixel != 8) return aSprite;
    CSprite* sprite = image::ConvertTo8Bit(aSprite);
    return sprite ? sprite : image::Refuse(aError, KErrNoMemory);
}

// Runs a decoding step with the jump target set: libjpeg's fatal errors
// land here. The step returns true with the sprite in the job, or false
// with the job's code; nothing in this frame changes after setjmp.
template <class F> CSprite* RunJob(TJpegJob* aJob, int32_t aBitsPerPixel, int32_t* aError, F&& aStep) {
    // setjmp has to be called in this frame, which is still live while the step runs; a jump into
    // a function that has returned is undefined.
    if (setjmp(aJob->iError.iJump)) return EndJob(aJob, false, aError);
    const bool done = aStep(*aJob);
    // EndJob runs before the conversion, so the decoder's memory is released before the 8-bit
    // sprite is allocated.
    return FinishDepth(EndJob(aJob, done, aError), aBitsPerPixel, aError);
}

bool DecodeWhole(TJpegJob& aJob, const TPoint& aMaxSize, TPoint* aOutSize) {
    if (!StartHeader(aJob)) {
        aJob.iCode = KErrBadInput;
        return false;
    }
    jpeg_decompress_struct& info = aJob.iInfo;
    const int64_t width = info.image_width, height = info.image_height;
    // Takes the smallest divisor that fits. For 1000 x 600 and a maximum of 300 x 300, 1 and 2
    // leave 1000 and 500 columns, and 4 gives 250 x 150. When none fits, 8 stays and the test
    // below refuses the image.
    int32_t scale = 8;
    for (int32_t d : {1, 2, 4, 8}) {
        if (width / d <= aMaxSize.x && height / d <= aMaxSize.y) {
            scale = d;
            break;
        }
    }
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    jpeg_calc_output_dimensions(&info);
    // Tests the size libjpeg will really deliver, since it rounds up where the divisions above
    // round down. It comes before the size query, so that too fails for an image that is too
    // large, leaving aOutSize unchanged.
    if (int64_t(info.output_width) > aMaxSize.x || int64_t(info.output_height) > aMaxSize.y) {
        aJob.iCode = KErrBadInput;
        return false;
    }
    if (aOutSize) {
        *aOutSize = TPoint(int32_t(width), int32_t(height));
        // A size query ends as a failed step with code 0: the caller gets null and no error, and
        // EndJob frees the job.
        aJob.iCode = KErrNone;
        return false;
    }
    if (info.output_width >= unsigned(KSpriteMaxSide) || info.output_height >= unsigned(KSpriteMaxSide)) {
        aJob.iCode = KErrBadInput;
        return false;
    }
    jpeg_start_decompress(&info);
    const int32_t outWidth = int32_t(info.output_width), outHeight = int32_t(info.output_height);
    aJob.iSprite = CSprite::New(TPoint(outWidth, outHeight), 0, 16);
    // Held in the job and not in a local, so that EndJob frees it after a longjmp as well.
    aJob.iRow = static_cast<uint8_t*>(SysAlloc(size_t(outWidth) * size_t(info.output_components)));
    if (!aJob.iSprite || !aJob.iRow) {
        aJob.iCode = KErrNoMemory;
        return false;
    }
    while (int32_t(info.output_scanline) < outHeight) {
        // The row number is taken before the call, because jpeg_read_scanlines advances
        // output_scanline.
        const int32_t y = int32_t(info.output_scanline);
        JSAMPROW row = aJob.iRow;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        StoreRow(*aJob.iSprite, y, aJob.iRow, 0, outWidth);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The rectangle must not be empty, as its width and height are divisors below; DecodeJpegToRect
// checks this before it makes the job.
bool DecodeCropped(TJpegJob& aJob, TRect& aRect, const TRect& aClip) {
    const int64_t destWidth = int64_t(aRect.right) - aRect.left, destHeight = int64_t(aRect.bottom) - aRect.top;
    if (!StartHeader(aJob)) {
        aJob.iCode = KErrBadInput;
        return false;
    }
    jpeg_decompress_struct& info = aJob.iInfo;
    // The fast transform and plain upsampling give up some quality for speed.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    const int64_t width = info.image_width, height = info.image_height;
    int32_t scale = 1;
    // Keeps the largest divisor that still covers the destination. For 1600 x 1200 into 300 x 200,
    // 4 gives 400 x 300 and is kept, while 8 would give 200 x 150 and is not.
    for (int32_t d : {2, 4, 8}) {
        if (width / d >= destWidth && height / d >= destHeight) scale = d;
    }
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    jpeg_start_decompress(&info);
    const int64_t outWidth = info.output_width, outHeight = info.output_height;

    // The parts of the rectangle outside 0 and the clip's right and bottom,
    // in decoded pixels.
    const int64_t cutLeft = std::max<int64_t>(0, -int64_t(aRect.left)) * outWidth / destWidth;
    // With 300 decoded rows for a rectangle 200 high whose top is -50, this cuts 50 * 300 / 200 =
    // 75 rows. Multiplying first keeps the precision, and 64 bits keep the product from
    // overflowing.
    const int64_t cutTop = std::max<int64_t>(0, -int64_t(aRect.top)) * outHeight / destHeight;
    const int64_t cutRight = std::max<int64_t>(0, int64_t(aRect.right) - aClip.right) * outWidth / destWidth;
    const int64_t cutBottom = std::max<int64_t>(0, int64_t(aRect.bottom) - aClip.bottom) * outHeight / destHeight;
    const int64_t spriteWidth = outWidth - cutLeft - cutRight, spriteHeight = outHeight - cutTop - cutBottom;
    // A rectangle wholly outside the visible part has cuts that use up the image, so the remaining
    // size is zero or negative and is refused.
    if (spriteWidth <= 0 || spriteHeight <= 0 || spriteWidth >= KSpriteMaxSide || spriteHeight >= KSpriteMaxSide) {
        aJob.iCode = KErrBadInput;
        return false;
    }
    // The rectangle is moved only now, since the cuts above are worked out from its original
    // edges.
    if (aRect.left < 0) aRect.left = 0;
    if (aRect.top < 0) aRect.top = 0;
    if (aRect.right > aClip.right) aRect.right = aClip.right;
    if (aRect.bottom > aClip.bottom) aRect.bottom = aClip.bottom;

    aJob.iSprite = CSprite::New(TPoint(int32_t(spriteWidth), int32_t(spriteHeight)), 0, 16);
    // As wide as the whole decoded row, not the sprite: libjpeg writes full rows, and StoreRow
    // picks out the visible columns.
    aJob.iRow = static_cast<uint8_t*>(SysAlloc(size_t(outWidth) * size_t(info.output_components)));
    if (!aJob.iSprite || !aJob.iRow) {
        aJob.iCode = KErrNoMemory;
        return false;
    }
    const int64_t lastRow = outHeight - cutBottom;
    while (int64_t(info.output_scanline) < lastRow) {
        const int64_t y = info.output_scanline;
        JSAMPROW row = aJob.iRow;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        // Rows above the cut still have to be decoded, because the data is read in sequence, but
        // they are not stored.
        if (y >= cutTop) StoreRow(*aJob.iSprite, int32_t(y - cutTop), aJob.iRow, int32_t(cutLeft), int32_t(spriteWidth));
    }
    // jpeg_finish_decompress reports a fatal error while rows are unread, which would throw away
    // the finished sprite; aborting does not.
    if (cutBottom > 0) jpeg_abort_decompress(&info);  // the rows below are not wanted
    else jpeg_finish_decompress(&info);
    return true;
}

} // namespace

CSprite* LoadJpegFile(const Tdes& aPath, const uint8_t* aBlock, int32_t aBlockLength, const TPoint& aMaxSize,
                      CPalette* aPalette, int32_t aBitsPerPixel, TPoint* aOutSize, int32_t* aError) {
    if (aError) *aError = KErrNone;
    int32_t error = KErrNone;
    TJpegJob* job = NewJob(aPath, aBlock, aBlockLength, error);
    if (!job) return image::Refuse(aError, error);
    // RunJob frees the job on every path, so it must not be used after this call. The step refers
    // to this function's parameters, which stay alive while it runs.
    return RunJob(job, aBitsPerPixel, aError, [&](TJpegJob& aJob) { return DecodeWhole(aJob, aMaxSize, aOutSize); });
}

CSprite* DecodeJpegToRect(const Tdes& aPath, const uint8_t* aBlock, int32_t aBlockLength, int32_t aBitsPerPixel,
                          TRect& aRect, const TRect& aClip, int32_t* aError) {
    if (aError) *aError = KErrNone;
    // The subtraction is done in 64 bits so that extreme edges cannot overflow.
    if (int64_t(aRect.right) - aRect.left <= 0 || int64_t(aRect.bottom) - aRect.top <= 0) {
        return image::Refuse(aError, KErrBadInput);
    }
    int32_t error = KErrNone;
    TJpegJob* job = NewJob(aPath, aBlock, aBlockLength, error);
    if (!job) return image::Refuse(aError, error);
    return RunJob(job, aBitsPerPixel, aError, [&](TJpegJob& aJob) { return DecodeCropped(aJob, aRect, aClip); });
}
