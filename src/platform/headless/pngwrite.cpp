/*
 * Converts palette indices to RGB one row at a time and streams them through libpng into a file.
 * Failures to open, set up, encode or flush return false with the path and a reason in error; a
 * failure after opening can leave a partial file behind.
 */
#include "platform/headless/pngwrite.h"

#include "platform/graphics.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
               std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = path + ": out of memory for the PNG writer";
        return false;
    }
    // Built before setjmp, so that a jump back from libpng does not skip its construction and its
    // destructor still runs.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by jumping back here, from any of the calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": the PNG could not be written";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mask keeps the index within the 16 palette entries. A colour 0xAA5500 becomes
            // the bytes AA, 55, 00.
            const std::uint32_t rgb =
                vga_palette[pixels[static_cast<std::size_t>(y * width + x)] & 15U];
            auto* px = &row[static_cast<std::size_t>(x) * 3];
            px[0] = static_cast<png_byte>(rgb >> 16);
            px[1] = static_cast<png_byte>(rgb >> 8);
            px[2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Forces buffered bytes out now, so that a full disk is reported instead of being lost in the
    // closing fclose.
    if (std::fflush(file.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace platform
