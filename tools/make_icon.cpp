// make_icon DIR: writes the program's icon as DIR/morvane.png (48 x 48),
// DIR/morvane.svg (the same pixels as squares, for any size) and
// DIR/morvane.ico (48, 96 and 192 pixels, each pixel a square, for Windows).
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics.h"
#include "platform/icon.h"

namespace {

// The icon's RGBA bytes with each pixel a square of scale.
std::string rgba_of(int scale) {
    const auto argb = platform::program_icon_argb();
    const int n = platform::icon_size * scale;
    std::string rgba;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t pixel =
                argb[static_cast<std::size_t>((y / scale) * platform::icon_size + x / scale)];
            for (const int shift : {16, 8, 0, 24})
                rgba += static_cast<char>((pixel >> shift) & 0xFFU);
        }
    return rgba;
}

png_image image_of(int scale) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(platform::icon_size * scale);
    image.height = image.width;
    image.format = PNG_FORMAT_RGBA;
    return image;
}

bool write_png(const std::string& file) {
    png_image image = image_of(1);
    const std::string rgba = rgba_of(1);
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

void put_le(std::string& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
}

// An icon file of PNG images, as Windows reads them since Vista.
bool write_ico(const std::string& file) {
    constexpr int scales[] = {1, 2, 4};
    std::string directory;
    std::string images;
    put_le(directory, 0, 2);
    put_le(directory, 1, 2); // an icon, not a cursor
    put_le(directory, std::size(scales), 2);
    const unsigned first = 6 + 16 * std::size(scales);
    for (const int scale : scales) {
        png_image image = image_of(scale);
        const std::string rgba = rgba_of(scale);
        png_alloc_size_t size = 0;
        if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0)
            return false;
        std::string png(size, '\0');
        if (png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) == 0)
            return false;
        png.resize(size);
        const unsigned side = image.width;
        put_le(directory, side >= 256 ? 0 : side, 1);
        put_le(directory, side >= 256 ? 0 : side, 1);
        put_le(directory, 0, 2); // no palette, reserved
        put_le(directory, 1, 2); // planes
        put_le(directory, 32, 2);
        put_le(directory, static_cast<unsigned>(png.size()), 4);
        put_le(directory, first + static_cast<unsigned>(images.size()), 4);
        images += png;
    }
    std::ofstream out(file, std::ios::binary);
    out << directory << images;
    return static_cast<bool>(out.flush());
}

// One rectangle per run of a colour along a row.
bool write_svg(const std::string& file) {
    const platform::icon_pixels icon = platform::program_icon();
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
           "viewBox=\"0 0 48 48\" shape-rendering=\"crispEdges\">\n"
        << "<title>Morvane</title>\n";
    constexpr int n = platform::icon_size;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n;) {
            const std::uint8_t colour = icon[static_cast<std::size_t>(y * n + x)];
            int end = x + 1;
            while (end < n && icon[static_cast<std::size_t>(y * n + end)] == colour)
                ++end;
            if (colour != platform::icon_clear) {
                char rgb[8];
                std::snprintf(rgb, sizeof rgb, "#%06X", platform::vga_palette[colour & 15U]);
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << rgb << "\"/>\n";
            }
            x = end;
        }
    out << "</svg>\n";
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const struct {
        const char* name;
        bool (*write)(const std::string& file);
    } files[] = {
        {"morvane.png", write_png}, {"morvane.svg", write_svg}, {"morvane.ico", write_ico}};
    for (const auto& file : files) {
        const std::string name = (dir / file.name).string();
        if (!file.write(name)) {
            std::fprintf(stderr, "make_icon: cannot write '%s'\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
