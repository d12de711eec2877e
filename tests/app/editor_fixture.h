#pragma once

// Runs morvane-script in a scratch directory and reads what it left behind:
// the exit status, standard error, files, and text on its PNG snapshots.

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "host_process.h"
#include "platform/font8x8.h"
#include "spells/spells.h"

namespace editor_test {

namespace fs = std::filesystem;

// An RGB screen read from a PNG snapshot.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Whether the pixel has the colour 0xRRGGBB.
    bool ink(int x, int y, unsigned colour) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return rgb[i] == ((colour >> 16) & 0xFF) && rgb[i + 1] == ((colour >> 8) & 0xFF) &&
               rgb[i + 2] == (colour & 0xFF);
    }
    bool operator==(const Screen&) const = default;
};

inline Screen read_png(const fs::path& file) {
    Screen screen;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.string().c_str()) == 0)
        return screen;
    image.format = PNG_FORMAT_RGB;
    screen.width = static_cast<int>(image.width);
    screen.height = static_cast<int>(image.height);
    screen.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, screen.rgb.data(), 0, nullptr) == 0)
        screen = {};
    return screen;
}

constexpr unsigned black = 0x000000; // text of the form
constexpr unsigned white = 0xFFFFFF; // text of title bars

// Whether text is printed in the 8 x 8 font anywhere on the screen in the
// colour, its cells back to back; the cells of blanks hold none of it.
inline bool shows(const Screen& screen, const std::string& text, unsigned colour = black) {
    const int w = static_cast<int>(text.size()) * 8;
    for (int y = 0; y + 8 <= screen.height; ++y)
        for (int x = 0; x + w <= screen.width; ++x) {
            bool match = true;
            for (std::size_t c = 0; match && c < text.size(); ++c) {
                const auto code = static_cast<unsigned char>(text[c]);
                for (int gy = 0; match && gy < 8; ++gy)
                    for (int gx = 0; match && gx < 8; ++gx)
                        match = screen.ink(x + static_cast<int>(c) * 8 + gx, y + gy, colour) ==
                                platform::font_pixel(code, gx, gy);
            }
            if (match)
                return true;
        }
    return false;
}

// The DOS form of a host path as the editor shows it, e.g. C:\tmp\x.std.
inline std::string dos_name(const fs::path& file) {
#if defined(_WIN32)
    std::string name = file.string(); // the drive is the real one
#else
    std::string name = "C:" + file.string();
#endif
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

struct RunResult {
    int status = -1;
    std::string errors;
    std::string output; // standard output: the fatal report
};

// A scratch directory, removed afterwards. It holds no layout file, so the
// editor takes the one beside the executable, as in a game's directory.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvane-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }

    // A spell file of one record per name; the records differ in their values.
    void write_spells(const fs::path& file, const std::vector<std::string>& names) {
        std::ofstream out(file, std::ios::binary);
        for (std::size_t i = 0; i < names.size(); ++i) {
            SPELLS_STD_RECORD record;
            std::memset(static_cast<void*>(&record), 0, sizeof record);
            for (SPELL_TYPE& effect : record.effects) {
                effect.type = -1;
                effect.subtype = -1;
            }
            record.effects[0].type = 4;
            record.effects[0].subtype = 0;
            record.effects[0].duration[0] = static_cast<unsigned char>(i + 1);
            record.element = static_cast<short>(i % 5);
            record.target = static_cast<short>(i % 5);
            record.cost = static_cast<std::int32_t>(10 + i);
            record.extra_long[1] = 0xA5A5A5A5u; // kept through load and save
            std::memcpy(record.name, names[i].data(),
                        std::min(names[i].size(), sizeof record.name));
            unsigned char bytes[spell_record_size];
            encode_spell(record, bytes);
            out.write(reinterpret_cast<const char*>(bytes), spell_record_size);
        }
    }

    void write_records(const fs::path& file, const std::vector<SPELLS_STD_RECORD>& records) {
        std::ofstream out(file, std::ios::binary);
        for (const SPELLS_STD_RECORD& record : records) {
            unsigned char bytes[spell_record_size];
            encode_spell(record, bytes);
            out.write(reinterpret_cast<const char*>(bytes), spell_record_size);
        }
    }

    std::vector<SPELLS_STD_RECORD> read_spells(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<SPELLS_STD_RECORD> records;
        unsigned char bytes[spell_record_size];
        while (in.read(reinterpret_cast<char*>(bytes), spell_record_size)) {
            records.emplace_back();
            decode_spell(bytes, records.back());
        }
        return records;
    }

    std::string read_file(const fs::path& file) { return test_support::file_bytes(file); }

    // Runs the script in dir (or in `where`) with the editor beside the build's
    // layout copy (or the editor `exe`).
    RunResult run(const std::string& script, const fs::path& exe = default_editor(),
                  const fs::path& where = {}) {
        {
            std::ofstream out(dir / "script.txt");
            out << script;
        }
        return run_args({(dir / "script.txt").string()}, exe, where);
    }

    // Runs exe with these arguments in dir (or in `where`).
    RunResult run_args(const std::vector<std::string>& args, const fs::path& exe = default_editor(),
                       const fs::path& where = {}) {
        const fs::path err = dir / "stderr.txt";
        const fs::path out = dir / "stdout.txt";
        const fs::path cwd = where.empty() ? dir : where;
        RunResult result;
        result.status = host_test::run_process(exe, args, cwd, out, err);
        result.errors = read_file(err);
        result.output = read_file(out);
        return result;
    }

    static fs::path default_editor() {
        return host_test::program(MORVANE_BINARY_DIR, "morvane-script");
    }

    Screen shot(const std::string& name) { return read_png(dir / name); }

    fs::path dir;
};

} // namespace editor_test
