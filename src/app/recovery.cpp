/*
 * Keeps copies of the editor's spell table on disk, and finds, checks, loads, moves aside and
 * removes them. A copy is a text head, an empty line and then the encoded records with their tail;
 * recovery_bytes builds it and recovery_from_bytes takes it apart. Copies are found by name alone,
 * so the stem and slot suffix used for writing must stay in step with what slot_of accepts. Who
 * owns a copy is told from the pid, host and start in its head, which own_info fills in before a
 * write. An editor claims a slot first and later saves rewrite that same file.
 */
#include "app/recovery.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string_view>

#include "foundation/fileutil.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"
#include "platform/ownfile.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view magic = "MORVANE-RECOVER";
constexpr std::size_t max_recovery_size = 64 * 1024; // a whole table is under 18 KB

// True only when the whole text is one number that fits NUMBER: "12" passes, while "", "12x" and
// an overflowing value fail. After "12x" the value has already been set to 12, so callers must go
// by the result.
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

std::string folder_of(const std::string& file) {
    return platform::path_name(platform::fs_path(file).parent_path());
}

void log_ignored(const std::string& file, const std::string& why) {
    write_log_entry("Recovery file %s ignored: %s", file.c_str(), why.c_str());
}

// The state folder's name for a spell file: its path, the separators as %2F
// (and on Windows the other characters no name may hold as %XX); a path too
// long for one name keeps its end and a hash of the whole, in `sum` hex digits.
std::string state_folder_name(const std::string& host_path, bool old_sum) {
    std::string folder;
    for (const char c : host_path) {
        // '%' is escaped too, so a path that already holds the text %2F becomes %252F and cannot
        // share a folder with a path that has a real separator there.
        if (c == '%' || platform::name_unsafe_chars.find(c) != std::string_view::npos) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            folder += hex;
        } else {
            folder += c;
        }
    }
    // The limit applies to the escaped name, where an escaped character counts three. A longer one
    // becomes its last 180 characters, a dash and 16 digits, 197 in all, or 189 with the 8 digits
    // of the old sum. The hash is of the unescaped path and tells apart long paths that end alike.
    if (folder.size() > 200) {
        char sum[24];
        if (old_sum) // the checksum format 1 used
            std::snprintf(sum, sizeof sum, "-%08X", crc32_of(host_path));
        else
            std::snprintf(sum, sizeof sum, "-%016llX",
                          static_cast<unsigned long long>(fnv1a64_of(host_path)));
        folder = folder.substr(folder.size() - 180) + sum;
    }
    return folder;
}

// Slot 1 has no suffix and slot 3 gives ".3"; slot_of reads the same form back.
std::string slot_suffix(int slot) {
    return slot <= 1 ? std::string() : "." + std::to_string(slot);
}

// The slot of a name in a folder: 1 for ".NAME.morvane-recover", k for
// ".NAME.morvane-recover.k"; 0 for any other name.
int slot_of(const std::string& name, const std::string& stem) {
    // The number must be the whole rest of the name, so files moved aside, such as
    // ".NAME.morvane-recover.old" or ".2.old" after the stem, give 0 and are not offered again.
    if (!name.starts_with(stem))
        return 0;
    const std::string_view rest = std::string_view(name).substr(stem.size());
    if (rest.empty())
        return 1;
    int slot = 0;
    // The order of the tests matters: number_of fails on a lone ".", so rest[1] is read only when
    // it exists. ".1" and ".02" are refused, which leaves each slot exactly one name.
    if (rest[0] != '.' || !number_of(rest.substr(1), slot) || slot < 2 || rest[1] == '0' ||
        rest[1] == '+')
        return 0;
    return slot;
}

std::string recovery_stem(const std::string& host_path) {
    return "." + base_name(host_path) + ".morvane-recover";
}

// The folders a spell file's recovery files may be in: beside it, in the
// state folder, and in the state folder as format 1 named a long path.
std::vector<std::string> recovery_folders(const std::string& host_path) {
    std::vector<std::string> folders = {folder_of(recovery_beside(host_path))};
    folders.push_back(folder_of(recovery_in_state(host_path)));
    // The two names differ only for a path long enough to need a hash. For a shorter one they are
    // equal, and adding the folder twice would list its copies twice.
    const std::string old_named = state_folder() + "/" + state_folder_name(host_path, true);
    if (old_named != folders.back())
        folders.push_back(old_named);
    return folders;
}

// What a head says, however the rest reads: its path line and its
// editor. False when the bytes hold no head of a recovery file.
bool head_of(const std::string& bytes, std::string& path, unsigned long& pid, std::string& host) {
    // Neither the version nor the checksum is looked at, so the owner of a damaged or newer copy
    // can still be told. Fields whose line is missing keep what the caller put in them.
    if (!bytes.starts_with(magic))
        return false;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (line.empty())
            break;
        if (line.starts_with("path "))
            line_unescaped(line.substr(5), path);
        else if (line.starts_with("pid "))
            number_of(line.substr(4), pid);
        else if (line.starts_with("host "))
            line_unescaped(line.substr(5), host);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

std::string recovery_beside(const std::string& host_path, int slot) {
    const fs::path spell = platform::fs_path(host_path);
    return platform::path_name(spell.parent_path() /
                               platform::fs_path(recovery_stem(host_path) + slot_suffix(slot)));
}

std::string recovery_in_state(const std::string& host_path, int slot) {
    // The folder already stands for the full path, but the file keeps the same stem and suffix as
    // beside the spell file, so one name test serves both places.
    return state_folder() + "/" + state_folder_name(host_path, false) + "/" +
           recovery_stem(host_path) + slot_suffix(slot);
}

std::string recovery_bytes(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table) {
    std::string body;
    // A claim is written with zero records and no tail whatever the table holds. The clamps keep a
    // count out of range from reading past the table's arrays, and from writing a head the reader
    // would refuse.
    const int count = info.unsaved ? std::clamp<int>(table.num_spells, 0, max_spells) : 0;
    unsigned char record[spell_record_size];
    for (int i = 0; i < count; ++i) {
        encode_spell(table.records[i], record);
        body.append(reinterpret_cast<const char*>(record), spell_record_size);
    }
    const int tail = info.unsaved ? std::clamp<int>(table.tail_size, 0, spell_record_size - 1) : 0;
    body.append(reinterpret_cast<const char*>(table.tail), static_cast<std::size_t>(tail));
    std::ostringstream head;
    // The body is built before the head because the head states its counts and checksum. Texts go
    // through line_escaped since a line break inside a name would end its line early and upset the
    // lines after it.
    head << magic << ' ' << recovery_format << '\n'
         << "file " << line_escaped(info.spell_name) << '\n'
         << "path " << line_escaped(info.host_path) << '\n'
         << "size " << info.size << '\n'
         << "mtime " << info.mtime_ns << '\n'
         << "current " << info.current << '\n'
         << "written " << info.written << '\n'
         << "pid " << info.pid << '\n'
         << "host " << line_escaped(info.host) << '\n'
         << "started " << line_escaped(info.started) << '\n'
         << "unsaved " << (info.unsaved ? 1 : 0) << '\n'
         << "records " << count << '\n'
         << "tail " << tail << '\n';
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", crc32_of(body));
    head << "crc32 " << sum << "\n\n";
    return head.str() + body;
}

RECOVERY_STATE recovery_from_bytes(const std::string& bytes, const std::string& host_path,
                                   RECOVERY_INFO& info, SPELLS_STD_TYPE& table, std::string& why) {
    std::string_view rest(bytes);
    // Takes one line off the front of rest, without its line break. A last piece with no line
    // break is not a line: it stays in rest, where the length check below catches it.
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
    // Decided before the head is read, because a newer format may have lines with other meanings.
    // Such a file is reported as newer, not as damaged.
    if (version > recovery_format) {
        why = "of a newer format (" + std::to_string(version) + ")";
        return RECOVERY_STATE::newer;
    }
    RECOVERY_INFO read;
    // The -1 marks a missing line, which the range check below refuses. A head without an
    // "unsaved" line counts as holding changes.
    int records = -1;
    int tail = -1;
    int unsaved = 1;
    std::string sum;
    // Stops at the empty line, which leaves exactly the body in rest. Unknown keys are passed
    // over, and of a repeated key the last one holds.
    for (std::string_view text; line(text) && !text.empty();) {
        const std::size_t space = text.find(' ');
        const std::string_view key = text.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        bool good = true;
        if (key == "file")
            good = line_unescaped(value, read.spell_name);
        else if (key == "path")
            good = line_unescaped(value, read.host_path);
        else if (key == "size")
            good = number_of(value, read.size);
        else if (key == "mtime")
            good = number_of(value, read.mtime_ns);
        else if (key == "current")
            good = number_of(value, read.current);
        else if (key == "written")
            good = number_of(value, read.written);
        else if (key == "pid")
            good = number_of(value, read.pid);
        else if (key == "host")
            good = line_unescaped(value, read.host);
        else if (key == "started")
            good = line_unescaped(value, read.started);
        else if (key == "unsaved")
            good = number_of(value, unsaved) && (unsaved == 0 || unsaved == 1);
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
    read.unsaved = unsaved == 1;
    // The ranges are checked first, so the product cannot overflow and the copying below stays
    // inside the table. With 3 records and a tail of 5, the body must be 3 * spell_record_size + 5
    // bytes, neither more nor less.
    if (records < 0 || records > max_spells || tail < 0 || tail >= spell_record_size ||
        rest.size() != static_cast<std::size_t>(records) * spell_record_size +
                           static_cast<std::size_t>(tail)) {
        why = "it is cut short or too long";
        return RECOVERY_STATE::damaged;
    }
    char expected[16];
    // The sums are compared as text, so this must be the format recovery_bytes uses: eight
    // lower-case digits with leading zeros.
    std::snprintf(expected, sizeof expected, "%08x", crc32_of(rest));
    if (sum != expected) {
        why = "its checksum does not match";
        return RECOVERY_STATE::damaged;
    }
    // Compared only after the checksum, so a damaged body is reported as damage even when the path
    // differs too. Up to here neither info nor table has been touched, and a caller keeps its own
    // values on every result but found.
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

RECOVERY_STATE read_recovery_file(const std::string& file, const std::string& host_path,
                                  RECOVERY_INFO& info, SPELLS_STD_TYPE& table, std::string& why) {
    std::string bytes;
    const int error = platform::read_own_file(file.c_str(), max_recovery_size, bytes);
    // No file is a normal answer and leaves why alone; every other error counts as damaged, so
    // that the caller has something to report.
    if (error == ENOENT)
        return RECOVERY_STATE::none;
    if (error != 0) {
        why = error == ELOOP ? "it is a link" : file_error_text(error);
        return RECOVERY_STATE::damaged;
    }
    return recovery_from_bytes(bytes, host_path, info, table, why);
}

std::vector<RECOVERY_COPY> find_recoveries(const std::string& host_path) {
    std::vector<RECOVERY_COPY> copies;
    const std::string stem = recovery_stem(host_path);
    for (const std::string& folder : recovery_folders(host_path)) {
        std::error_code error;
        // A folder that does not exist sets error and ends the loop at once, which simply means no
        // copies there. The increment takes the error too, so a failure midway stops the listing
        // without an exception.
        for (fs::directory_iterator it(platform::fs_path(folder), error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = platform::path_name(it->path().filename());
            if (slot_of(name, stem) == 0)
                continue;
            RECOVERY_COPY copy;
            copy.file = platform::path_name(it->path());
            // The table is read only to check the copy and is dropped again; a caller that wants
            // it must read the file once more. A file that vanished since the listing comes back
            // as none and is left out.
            auto table = std::make_unique<SPELLS_STD_TYPE>();
            copy.state = read_recovery_file(copy.file, host_path, copy.info, *table, copy.why);
            if (copy.state != RECOVERY_STATE::none)
                copies.push_back(std::move(copy));
        }
    }
    // Copies that were not read keep written at 0 and so sort behind those with a later time.
    // Equal times keep the order of the folders, beside the spell file first.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const RECOVERY_COPY& a, const RECOVERY_COPY& b) {
                         return a.info.written > b.info.written;
                     });
    return copies;
}

bool recovery_in_use(const RECOVERY_INFO& info) {
    if (info.pid == 0 || info.pid == platform::process_id() || info.host != platform::host_name() ||
        !platform::process_running(info.pid))
        return false;
    // The id given again to another process, after a restart or since, is not it.
    const std::string started = platform::process_start(info.pid);
    // With either start unknown the process is taken to be the same editor, since treating a live
    // editor as gone would let its copy be taken over.
    return info.started.empty() || started.empty() || started == info.started;
}

bool recovery_editor_gone(const RECOVERY_INFO& info) {
    // A copy from another machine is neither in use nor gone by these two functions, because its
    // process cannot be looked up from here.
    return info.pid == 0 || (info.host == platform::host_name() && !recovery_in_use(info));
}

std::string free_old_name(const std::string& file) {
    std::string old = file + ".old";
    std::error_code ec;
    // With "x.old" and "x.old.2" there, the result is "x.old.3". The name is only looked up, not
    // reserved.
    for (int n = 2;
         std::filesystem::exists(std::filesystem::symlink_status(platform::fs_path(old), ec)); ++n)
        old = file + ".old." + std::to_string(n);
    return old;
}

std::string retire_recovery_file(const std::string& file) {
    const std::string old = free_old_name(file);
    if (platform::rename_file(file.c_str(), old.c_str()) != 0)
        return {};
    write_log_entry("Kept the recovery file %s as %s", file.c_str(), old.c_str());
    return old;
}

void remove_recovery_file(const std::string& file) {
    if (platform::remove_file(file.c_str()) == 0)
        write_log_entry("Removed the recovery file %s", file.c_str());
}

namespace {

// The info as this process writes it: its id, machine and start.
RECOVERY_INFO own_info(const RECOVERY_INFO& info) {
    // Asked once and kept, as the start of a running process does not change.
    static const std::string started = platform::process_start(platform::process_id());
    RECOVERY_INFO own = info;
    own.pid = platform::process_id();
    own.host = platform::host_name();
    own.started = started;
    return own;
}

// Whether the file is the bare claim of an editor that is gone.
bool stale_claim(const std::string& file, const std::string& host_path) {
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO info;
    std::string why;
    // A copy with unsaved changes is not stale even when its editor is gone: it may be the only
    // place those changes exist.
    return read_recovery_file(file, host_path, info, *table, why) == RECOVERY_STATE::found &&
           !info.unsaved && recovery_editor_gone(info);
}

} // namespace

std::string claim_recovery(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table) {
    const std::string bytes = recovery_bytes(own_info(info), table);
    const auto claim_in = [&](const auto& place) -> std::string {
        // Creating the file is what takes the slot, so two editors starting together cannot both
        // get it: the one told EEXIST goes on to the next. After 64 taken slots this place is
        // given up.
        for (int slot = 1; slot <= 64; ++slot) {
            const std::string file = place(info.host_path, slot);
            if (platform::is_link(file.c_str()) && retire_recovery_file(file).empty())
                continue; // a link is never written through
            int error = platform::create_own_file(file.c_str(), bytes);
            // After the removal another editor may be quicker to create the file. The second
            // attempt then gives EEXIST as well, and the search moves on.
            if (error == EEXIST && stale_claim(file, info.host_path)) {
                remove_recovery_file(file);
                error = platform::create_own_file(file.c_str(), bytes);
            }
            if (error == 0) {
                platform::hide_file(file.c_str());
                write_log_entry("Claimed the recovery file %s", file.c_str());
                return file;
            }
            // An error other than EEXIST would meet the other slots too, so the whole place is
            // given up and the caller can try the next one.
            if (error != EEXIST)
                return {};
        }
        return {};
    };
    const std::string beside = recovery_beside(info.host_path);
    // Zero means writable. Should claiming still fail here, control falls through to the state
    // folder.
    if (platform::folder_writable(folder_of(beside).c_str()) == 0)
        if (std::string file = claim_in(recovery_beside); !file.empty())
            return file;
    const std::string kept = recovery_in_state(info.host_path);
    std::error_code error;
    const fs::path kept_dir = platform::fs_path(kept).parent_path();
    // A failure is not reported here; the claim below is still tried, and its result decides.
    fs::create_directories(kept_dir, error);
    if (!error)
        platform::make_private_folder(platform::path_name(kept_dir).c_str());
    if (std::string file = claim_in(recovery_in_state); !file.empty())
        return file;
    write_log_entry("Could not write the recovery file of %s", info.host_path.c_str());
    return {};
}

bool rewrite_recovery(const std::string& file, const RECOVERY_INFO& info,
                      const SPELLS_STD_TYPE& table, bool take_over) {
    if (platform::is_link(file.c_str())) {
        write_log_entry("Recovery file %s is a link", file.c_str());
        if (retire_recovery_file(file).empty())
            return false;
    }
    std::string bytes;
    // The file is read again before each write because another editor may have put its own there
    // since. One that is missing or has no recovery head is simply written over.
    if (platform::read_own_file(file.c_str(), max_recovery_size, bytes) == 0) {
        std::string path;
        unsigned long pid = 0;
        std::string host;
        // Even with take_over the path must match; only the test of pid and machine is dropped. A
        // head without a pid leaves 0, which is not this process, so such a copy needs take_over.
        if (head_of(bytes, path, pid, host) &&
            (path != info.host_path ||
             (!take_over && (pid != platform::process_id() || host != platform::host_name())))) {
            log_ignored(file, "it is not this editor's copy of " + info.host_path);
            return false;
        }
    }
    const std::string written = recovery_bytes(own_info(info), table);
    const int error = platform::replace_own_file(file.c_str(), written);
    if (error != 0) {
        write_log_entry("Could not write the recovery file %s: %s", file.c_str(),
                        file_error_text(error));
        return false;
    }
    platform::hide_file(file.c_str());
    write_log_entry("Wrote the recovery file %s (%lu bytes)", file.c_str(),
                    static_cast<unsigned long>(written.size()));
    return true;
}

std::string write_recovery(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table) {
    // A copy this process already has is rewritten in place, so that repeated saves do not fill
    // slot after slot. A new slot is claimed only when there is none or the rewriting failed.
    for (const RECOVERY_COPY& copy : find_recoveries(info.host_path))
        if (copy.state == RECOVERY_STATE::found && copy.info.pid == platform::process_id() &&
            copy.info.host == platform::host_name() && rewrite_recovery(copy.file, info, table))
            return copy.file;
    return claim_recovery(info, table);
}

RECOVERY_STATE read_recovery(const std::string& host_path, RECOVERY_INFO& info,
                             SPELLS_STD_TYPE& table, std::string& where) {
    // When nothing can be loaded, this returns the state of the last copy that could not be read,
    // or none if there were only claims or no files.
    RECOVERY_STATE state = RECOVERY_STATE::none;
    for (const RECOVERY_COPY& copy : find_recoveries(host_path)) {
        if (copy.state != RECOVERY_STATE::found) {
            log_ignored(copy.file, copy.why);
            state = copy.state;
            continue;
        }
        if (!copy.info.unsaved)
            continue;
        std::string why;
        // Read a second time to fill the caller's table. If the file changed or went away since it
        // was listed, the next older copy is tried.
        if (read_recovery_file(copy.file, host_path, info, table, why) == RECOVERY_STATE::found) {
            where = copy.file;
            return RECOVERY_STATE::found;
        }
    }
    return state;
}

void remove_recovery(const std::string& host_path) {
    for (const RECOVERY_COPY& copy : find_recoveries(host_path))
        if (copy.state == RECOVERY_STATE::found && copy.info.pid == platform::process_id())
            remove_recovery_file(copy.file);
}

void retire_recovery(const std::string& host_path) {
    // Bare claims stay where they are, as they hold no table worth keeping.
    for (const RECOVERY_COPY& copy : find_recoveries(host_path))
        if (copy.state == RECOVERY_STATE::found && copy.info.unsaved)
            retire_recovery_file(copy.file);
}
