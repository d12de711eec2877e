#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes a width x height image of palette indices (row after row) as an RGB PNG
// in the VGA palette; false with a reason in error when the file cannot be written.
bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
               std::string& error);

} // namespace platform
