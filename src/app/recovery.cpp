#include "app/recovery.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "foundation/fileutil.h"
#include "foundation/safesave.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view magic = "MORVANE-RECOVER";
constexpr std::size_t max_recovery_size = 64 * 1024; // a whole table is under 18 KB

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char b : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFU;
}

// A value on one line: '%' and control characters as %XX.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == '%' || b == 127) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size())
            return false;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || end != text.data() + i + 3)
            return false;
        out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

template <typename NUMBER>
bool number_of(std::string_view text, NUMBER& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string state_folder() {
    return platform::state_home();
}

std::string base_name(const std::string& host_path) {
    return platform::path_name(platform::fs_path(host_path).filename());
}

void log_ignored(const std::string& file, const char* why) {
    write_log_entry("Recovery file %s ignored: %s", file.c_str(), why);
}

bool read_small_file(const std::string& file, std::string& bytes) {
    FILE* in = platform::fopen_host(file.c_str(), "rb");
    if (in == nullptr)
        return false;
    const bool read = read_limited(in, max_recovery_size, bytes);
    std::fclose(in);
    return read;
}

} // namespace

std::string recovery_beside(const std::string& host_path) {
    const fs::path spell = platform::fs_path(host_path);
    return platform::path_name(
        spell.parent_path() /
        platform::fs_path("." + platform::path_name(spell.filename()) + ".morvane-recover"));
}

std::string recovery_in_state(const std::string& host_path) {
    // The folder's name is the spell file's path, its separators as %2F (and
    // on Windows the other characters no name may hold as %XX); a path too
    // long for one name keeps its end and a checksum of the whole.
    std::string folder;
    for (const char c : host_path) {
        if (c == '%' || platform::name_unsafe_chars.find(c) != std::string_view::npos) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            folder += hex;
        } else {
            folder += c;
        }
    }
    if (folder.size() > 200) {
        char sum[16];
        std::snprintf(sum, sizeof sum, "-%08X", crc32(host_path));
        folder = folder.substr(folder.size() - 180) + sum;
    }
    return state_folder() + "/" + folder + "/." + base_name(host_path) + ".morvane-recover";
}

std::string recovery_bytes(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table) {
    std::string body;
    const int count = std::clamp<int>(table.num_spells, 0, max_spells);
    unsigned char record[spell_record_size];
    for (int i = 0; i < count; ++i) {
        encode_spell(table.records[i], record);
        body.append(reinterpret_cast<const char*>(record), spell_record_size);
    }
    const int tail = std::clamp<int>(table.tail_size, 0, spell_record_size - 1);
    body.append(reinterpret_cast<const char*>(table.tail), static_cast<std::size_t>(tail));
    std::ostringstream head;
    head << magic << ' ' << recovery_format << '\n'
         << "file " << escaped(info.spell_name) << '\n'
         << "path " << escaped(info.host_path) << '\n'
         << "size " << info.size << '\n'
         << "mtime " << info.mtime_ns << '\n'
         << "current " << info.current << '\n'
         << "written " << info.written << '\n'
         << "records " << count << '\n'
         << "tail " << tail << '\n';
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", crc32(body));
    head << "crc32 " << sum << "\n\n";
    return head.str() + body;
}

RECOVERY_STATE recovery_from_bytes(const std::string& bytes, const std::string& host_path,
                                   RECOVERY_INFO& info, SPELLS_STD_TYPE& table, std::string& why) {
    std::string_view rest(bytes);
    const auto line = [&rest](std::string_view& out) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            return false;
        out = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };
    std::string_view first;
    if (!line(first) || first.substr(0, magic.size() + 1) != std::string(magic) + " ") {
        why = "not a recovery file";
        return RECOVERY_STATE::damaged;
    }
    int version = 0;
    if (!number_of(first.substr(magic.size() + 1), version) || version < 1) {
        why = "not a recovery file";
        return RECOVERY_STATE::damaged;
    }
    if (version > recovery_format) {
        why = "of a newer format (" + std::to_string(version) + ")";
        return RECOVERY_STATE::newer;
    }
    RECOVERY_INFO read;
    int records = -1;
    int tail = -1;
    std::string sum;
    for (std::string_view text; line(text) && !text.empty();) {
        const std::size_t space = text.find(' ');
        const std::string_view key = text.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        bool good = true;
        if (key == "file")
            good = unescaped(value, read.spell_name);
        else if (key == "path")
            good = unescaped(value, read.host_path);
        else if (key == "size")
            good = number_of(value, read.size);
        else if (key == "mtime")
            good = number_of(value, read.mtime_ns);
        else if (key == "current")
            good = number_of(value, read.current);
        else if (key == "written")
            good = number_of(value, read.written);
        else if (key == "records")
            good = number_of(value, records);
        else if (key == "tail")
            good = number_of(value, tail);
        else if (key == "crc32")
            sum = value;
        if (!good) {
            why = "its line '" + std::string(key) + "' is damaged";
            return RECOVERY_STATE::damaged;
        }
    }
    if (records < 0 || records > max_spells || tail < 0 || tail >= spell_record_size ||
        rest.size() != static_cast<std::size_t>(records) * spell_record_size +
                           static_cast<std::size_t>(tail)) {
        why = "it is cut short or too long";
        return RECOVERY_STATE::damaged;
    }
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x", crc32(rest));
    if (sum != expected) {
        why = "its checksum does not match";
        return RECOVERY_STATE::damaged;
    }
    if (read.host_path != host_path) {
        why = "it is of " + read.host_path;
        return RECOVERY_STATE::foreign;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(rest.data());
    for (int i = 0; i < records; ++i)
        decode_spell(data + static_cast<std::size_t>(i) * spell_record_size, table.records[i]);
    table.num_spells = static_cast<short>(records);
    table.tail_size = static_cast<short>(tail);
    std::memcpy(table.tail, data + static_cast<std::size_t>(records) * spell_record_size,
                static_cast<std::size_t>(tail));
    info = read;
    return RECOVERY_STATE::found;
}

std::string write_recovery(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table) {
    const std::string bytes = recovery_bytes(info, table);
    const std::string beside = recovery_beside(info.host_path);
    const std::string dir = platform::path_name(platform::fs_path(beside).parent_path());
    if (platform::folder_writable(dir.c_str()) == 0 &&
        safesave.save(beside.c_str(), bytes.data(), bytes.size(), 1)) {
        platform::hide_file(beside.c_str());
        return beside;
    }
    const std::string kept = recovery_in_state(info.host_path);
    std::error_code error;
    const fs::path kept_dir = platform::fs_path(kept).parent_path();
    fs::create_directories(kept_dir, error);
    if (!error)
        platform::make_private_folder(platform::path_name(kept_dir).c_str());
    if (safesave.save(kept.c_str(), bytes.data(), bytes.size(), 1)) {
        platform::hide_file(kept.c_str());
        return kept;
    }
    write_log_entry("Could not write the recovery file of %s", info.host_path.c_str());
    return {};
}

RECOVERY_STATE read_recovery(const std::string& host_path, RECOVERY_INFO& info,
                             SPELLS_STD_TYPE& table, std::string& where) {
    RECOVERY_STATE state = RECOVERY_STATE::none;
    for (const std::string& file : {recovery_beside(host_path), recovery_in_state(host_path)}) {
        std::string bytes;
        if (!read_small_file(file, bytes)) {
            if (errno != ENOENT) {
                log_ignored(file, file_error_text(errno));
                state = RECOVERY_STATE::damaged;
            }
            continue;
        }
        std::string why;
        const RECOVERY_STATE read = recovery_from_bytes(bytes, host_path, info, table, why);
        if (read == RECOVERY_STATE::found) {
            where = file;
            return read;
        }
        log_ignored(file, why.c_str());
        state = read;
    }
    return state;
}

void remove_recovery(const std::string& host_path) {
    for (const std::string& file : {recovery_beside(host_path), recovery_in_state(host_path)}) {
        if (platform::remove_file(file.c_str()) == 0)
            write_log_entry("Removed the recovery file %s", file.c_str());
    }
}

void retire_recovery(const std::string& host_path) {
    for (const std::string& file : {recovery_beside(host_path), recovery_in_state(host_path)}) {
        const std::string old = file + ".old";
        if (platform::rename_file(file.c_str(), old.c_str()) == 0)
            write_log_entry("Kept the recovery file %s as %s", file.c_str(), old.c_str());
    }
}

bool file_stamp(const std::string& host_path, std::int64_t& size, std::int64_t& mtime_ns) {
    return platform::file_times(host_path.c_str(), size, mtime_ns);
}
