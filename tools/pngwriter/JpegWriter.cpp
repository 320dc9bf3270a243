/*
 * Compresses a picture with libjpeg one row at a time, asking the caller's function for the pixels
 * just before their row is written, so only one row is held here.
 */
#include "tools/pngwriter/JpegWriter.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/FileSystem.h"

bool WriteRgbJpeg(const std::string& aPath, int32_t aWidth, int32_t aHeight,
                  const std::function<uint32_t(int32_t, int32_t)>& aPixel, int32_t aQuality) {
    std::FILE* file = platform::OpenFileStream(aPath.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler goes in first, because jpeg_create_compress already reports through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(aWidth);
    info.image_height = JDIMENSION(aHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and would overwrite a quality set earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, aQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(aWidth) * 3);
    for (int32_t y = 0; y < aHeight; ++y) {
        for (int32_t x = 0; x < aWidth; ++x) {
            const uint32_t rgb = aPixel(x, y);
            // The cast keeps the low 8 bits: 0x123456 gives 0x12, 0x34, 0x56.
            row[size_t(x) * 3] = JSAMPLE(rgb >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(rgb >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(rgb);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}
