/*
 * Converts between RGB565 pixels in memory and PNG files through libpng. Writing expands and
 * enlarges one row at a time into a temporary file, which takes the final name only after libpng
 * and the closing of the file have both succeeded. Reading uses libpng's simplified interface,
 * which decodes the whole picture at once before it is packed to 16 bits.
 */
#include "tools/pngwriter/PngWriter.h"

#include <png.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/canvas/Palette.h"
#include "platform/FileSystem.h"

bool WriteRgb565Png(const std::string& aPath, const uint16_t* aPixels, int32_t aStride, int32_t aWidth,
                    int32_t aHeight, int32_t aScale) {
    // The picture is written beside its place under a name of this process's
    // own and then renamed into place, so that a program reading it (two
    // test runs of one program write the same pictures) never meets half a
    // file, and a failed write leaves the old picture.
    static std::atomic<uint32_t> serial{0};
    // The serial keeps two writes of one process apart, as the process number does for two
    // programs: "a.png" becomes, say, "a.png.812.0.part", then "a.png.812.1.part".
    const std::string part = aPath + "." + std::to_string(long(getpid())) + "." + std::to_string(serial++) + ".part";
    std::FILE* file = platform::OpenFileStream(part.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so that a jump out of libpng skips no destructor and the buffer is still
    // freed on return.
    std::vector<png_byte> row(size_t(aWidth) * size_t(aScale) * 3);
    bool ok = png && info;
    // libpng reports an error by jumping back here with a non-zero value; the write is then marked
    // as failed and goes on to the common clean-up below.
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(aWidth * aScale), png_uint_32(aHeight * aScale), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < aHeight; ++y) {
            for (int32_t x = 0; x < aWidth * aScale; ++x) {
                // The stride counts pixels, not bytes. With aScale 3, x 0 to 2 read source pixel 0
                // and x 3 to 5 pixel 1; the finished row is then written three times.
                const uint16_t p = aPixels[size_t(y) * size_t(aStride) + size_t(x / aScale)];
                row[size_t(x) * 3] = png_byte(Red8(p));
                row[size_t(x) * 3 + 1] = png_byte(Green8(p));
                row[size_t(x) * 3 + 2] = png_byte(Blue8(p));
            }
            for (int32_t k = 0; k < aScale; ++k) png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed after a failure too; its result counts
    // because buffered data may only reach the disk here.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(part.c_str(), aPath.c_str()) == 0) return true;
    std::remove(part.c_str());
    return false;
}

bool ReadRgb565Png(const std::string& aPath, std::vector<uint16_t>& aPixels, int32_t& aWidth, int32_t& aHeight) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, aPath.c_str())) return false;
    // Set between the two calls: the header has been read, and libpng converts grey, palette or
    // 16-bit pictures to this format while decoding.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    // The caller's values are first touched here, so a failed read leaves them as they were.
    aWidth = int32_t(image.width);
    aHeight = int32_t(image.height);
    aPixels.resize(size_t(aWidth) * size_t(aHeight));
    for (size_t i = 0; i < aPixels.size(); ++i) aPixels[i] = PackRgb565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
}
