// make_icon DIR: writes the program's icon as DIR/morvane.png (48 x 48) and
// DIR/morvane.svg (the same pixels as squares, for any size).
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics.h"
#include "platform/icon.h"

namespace {

// Shifts of 16, 8, 0 and 24 take red, green, blue and then alpha out of each ARGB value, the byte
// order PNG_FORMAT_RGBA wants on any machine: 0xFF102030 becomes 10 20 30 FF.
bool write_png(const std::string& file) {
    const auto argb = platform::program_icon_argb();
    std::string rgba;
    for (const std::uint32_t pixel : argb)
        for (const int shift : {16, 8, 0, 24})
            rgba += static_cast<char>((pixel >> shift) & 0xFFU);
    // libpng needs the struct zeroed, with the version set, before the write call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = platform::icon_size;
    image.height = platform::icon_size;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows; libpng returns 0 on failure.
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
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
            // Starting at x + 1, the scan moves on by at least one pixel: a colour filling columns
            // 4 to 6 stops at end = 7, giving width 3, and the next run starts at 7.
            while (end < n && icon[static_cast<std::size_t>(y * n + end)] == colour)
                ++end;
            // Clear runs get no rectangle, so the background stays transparent.
            if (colour != platform::icon_clear) {
                char rgb[8];
                // '#', six digits and the terminator exactly fill the eight bytes.
                std::snprintf(rgb, sizeof rgb, "#%06X", platform::vga_palette[colour & 15U]);
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << rgb << "\"/>\n";
            }
            x = end;
        }
    out << "</svg>\n";
    // Stream errors stick, so this one check after the flush also covers a failed open and every
    // earlier write.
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
    // The error_code overload keeps filesystem errors from throwing; an unusable directory shows
    // up when the first file cannot be written.
    std::filesystem::create_directories(dir, error);
    const struct {
        const char* name;
        bool (*write)(const std::string& file);
    } files[] = {{"morvane.png", write_png}, {"morvane.svg", write_svg}};
    // The first failure ends the run, so a PNG may be left without its SVG.
    for (const auto& file : files) {
        const std::string name = (dir / file.name).string();
        if (!file.write(name)) {
            std::fprintf(stderr, "make_icon: cannot write '%s'\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
