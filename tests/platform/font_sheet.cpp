// Writes the character sheet of the screen font as a PNG file.
#include "font_sheet_image.h"

#include <png.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_sheet OUTPUT.png\n");
        return 2;
    }
    font_sheet_image sheet = render_font_sheet();
    // The simplified libpng calls need a zeroed structure with the version set.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(sheet.width);
    png.height = static_cast<png_uint_32>(sheet.height);
    png.format = PNG_FORMAT_RGB;
    // Row stride 0 means rows packed without gaps, as the sheet stores them. A result of 0 is
    // failure, explained in png.message.
    if (png_image_write_to_file(&png, argv[1], 0, sheet.rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "font_sheet: cannot write %s: %s\n", argv[1], png.message);
        return 1;
    }
    return 0;
}
