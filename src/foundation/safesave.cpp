#include "foundation/safesave.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

#include "foundation/fileutil.h"
#include "foundation/genutil.h"
#include "platform/dosdir.h"
#include "platform/filesteps.h"
#include "platform/hostfs.h"
#include "platform/ownfile.h"

namespace {

constexpr int max_temp_tries = 100;
constexpr const char* temp_prefix = ".morvane-"; // then the process, '-' and six digits
constexpr const char* temp_suffix = ".tmp";
constexpr const char* journal_suffix = ".morvane-journal";
constexpr std::string_view journal_magic = "MORVANE-JOURNAL 1";

// The system's words for errno, or the platform's for its own codes.
const char* reason_text(int error) {
    const char* own = platform::platform_error_text(error);
    return own != nullptr ? own : std::strerror(error);
}

void log_failure(const char* step, const std::string& path, int error) {
    write_log_entry("     Save of file %s failed: %s (%s)", path.c_str(), step, reason_text(error));
}

// Logs the text and tells the user through `notice` (when there is one).
void say(void (*notice)(const char*), const std::string& text) {
    write_log_entry("%s", text.c_str());
    if (notice != nullptr) {
        notice(text.c_str());
    }
}

void notice_on_stderr(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

// How writing one file ended.
struct OUTCOME {
    const char* failed = nullptr;   // the step that failed; null when done
    int error = 0;                  // errno of that step
    unsigned short code = 0;        // err_code to report
    const char* in_place = nullptr; // why it must be written in place instead; null otherwise
    bool mixed = false;             // a write in place failed and the old bytes are not back
};

OUTCOME failure(const char* step, const std::string& path, int error, unsigned short code) {
    log_failure(step, path, error);
    return {step, error, code, nullptr};
}

// Writes all `size` bytes at fd's position; false with errno.
bool write_all(const SAFESAVE_OPS& ops, int fd, const void* data, unsigned long size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Short writes are continued: of 10000 bytes, a first write of 4096 leaves 5904 to go from
    // offset 4096. A size of 0 succeeds without a call.
    for (unsigned long done = 0; done < size;) {
        const long written = ops.write(fd, bytes + done, size - done);
        if (written <= 0) {
            if (written == 0) {
                // A write of 0 bytes sets no errno, so a reason is supplied; going on instead
                // could loop forever.
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<unsigned long>(written);
    }
    return true;
}

// When both owner and mode are lost, mode_lost is the one reported.
enum class SETTLED { done, owner_lost, mode_lost };

// Gives the new file fd the owner and group of `keep` (when not null) and
// `mode`; says which could not be given, with errno.
SETTLED settle(const SAFESAVE_OPS& ops, int fd, const struct stat* keep, unsigned mode) {
    SETTLED settled = SETTLED::done;
    if (keep != nullptr) {
        struct stat made {};
        const bool differs = platform::stat_fd(fd, made) != 0 || made.st_uid != keep->st_uid ||
                             made.st_gid != keep->st_gid;
        if (differs && ops.chown(fd, keep->st_uid, keep->st_gid) != 0) {
            settled = SETTLED::owner_lost;
        }
    }
    const int error = errno;
    if (ops.chmod(fd, mode) != 0) {
        return SETTLED::mode_lost;
    }
    errno = error;
    return settled;
}

// Writes data to a new file beside target and renames it over target. With
// `keep` (the state of `source`, the file replaced) the new file gets its
// owner and group, its ACL and attributes. When the folder takes no new file,
// or `owner_needed` and the owner, mode or attributes cannot be given, nothing
// is left behind and the outcome says why the target must be written in place.
OUTCOME replace(const SAFESAVE_OPS& ops, const std::string& target, const std::string& dir,
                const void* data, unsigned long size, unsigned mode, const struct stat* keep,
                const std::string& source, bool owner_needed, bool flush_dir) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < max_temp_tries && fd < 0; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "%s%lu-%06u%s", temp_prefix, platform::process_id(),
                      static_cast<unsigned>(random() % 1000000), temp_suffix);
        temp = dir + platform::host_separator + name;
        fd = ops.create(temp.c_str(), 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        if (keep != nullptr && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            return {.in_place = "its folder takes no new file"};
        }
        return failure("create", target, errno, 1);
    }

    SETTLED settled = settle(ops, fd, keep, mode);
    int error = errno;
    const char* lost = settled == SETTLED::owner_lost  ? "its owner cannot be kept"
                       : settled == SETTLED::mode_lost ? "its mode cannot be kept"
                                                       : nullptr;
    if (settled != SETTLED::mode_lost && keep != nullptr &&
        ops.copy_attributes(source.c_str(), fd) != 0) {
        lost = lost != nullptr ? lost : "its ACL or attributes cannot be kept";
        errno = error;
    }
    if (lost != nullptr && keep != nullptr && owner_needed) {
        ops.close(fd);
        ops.remove(temp.c_str());
        return {.in_place = lost};
    }
    const char* failed = settled == SETTLED::mode_lost ? "chmod" : nullptr;
    if (failed == nullptr && !write_all(ops, fd, data, size)) {
        failed = "write";
        error = errno;
    }
    if (failed == nullptr && ops.flush(fd) != 0) {
        failed = "flush";
        error = errno;
    }
    if (ops.close(fd) != 0 && failed == nullptr) {
        failed = "close";
        error = errno;
    }
    if (failed == nullptr && ops.rename(temp.c_str(), target.c_str()) != 0) {
        failed = "rename";
        error = errno;
    }
    if (failed != nullptr) {
        ops.remove(temp.c_str());
        return failure(failed, target, error, 3);
    }
    if (flush_dir && ops.flush_dir(dir.c_str()) != 0) {
        // The new file is in place but may not survive a crash.
        return failure("directory flush", target, errno, 3);
    }
    return {};
}

// Puts data at the start of fd, cuts the file there and flushes it; the
// failed step, with errno, or null.
const char* put_bytes(const SAFESAVE_OPS& ops, int fd, const void* data, unsigned long size) {
    // The seek matters when old bytes are put back, as the failed write has left the position
    // somewhere in the file.
    if (ops.seek(fd, 0) != 0) {
        return "seek";
    }
    if (!write_all(ops, fd, data, size)) {
        return "write";
    }
    // Cuts off the tail of a longer old file: 500 bytes written over 900 leave 400 stale ones
    // after them.
    if (ops.truncate(fd, size) != 0) {
        return "truncate";
    }
    return ops.flush(fd) != 0 ? "flush" : nullptr;
}

// Writes data over the file at path through fd (owned, closed here). On
// failure the `old` bytes are put back; a file `made` by this save is
// emptied and removed instead.
OUTCOME write_in_place(const SAFESAVE_OPS& ops, const std::string& path, int fd, const void* data,
                       unsigned long size, const std::vector<unsigned char>& old, bool made) {
    const char* step = put_bytes(ops, fd, data, size);
    int error = errno;
    if (step == nullptr) {
        if (ops.close(fd) == 0) {
            return {};
        }
        step = "close";
        error = errno;
        fd = ops.open(path.c_str());
    }
    const OUTCOME failed = failure(step, path, error, 3);
    const bool restored = fd >= 0 && put_bytes(ops, fd, old.data(), old.size()) == nullptr;
    const int restore_error = errno;
    if (fd >= 0) {
        ops.close(fd);
    }
    if (!restored) {
        write_log_entry("     Could not restore the old contents of %s (%s)", path.c_str(),
                        reason_text(restore_error));
        OUTCOME mixed = failed;
        mixed.mixed = !made;
        return mixed;
    }
    if (!made) {
        write_log_entry("     Restored the old contents of %s", path.c_str());
    } else if (ops.remove(path.c_str()) != 0) {
        write_log_entry("     Could not remove the empty file %s (%s)", path.c_str(),
                        reason_text(errno));
    }
    return failed;
}

// Fills the file just made at path (fd owned, closed here) with data, giving
// it the owner of `keep` where allowed and `mode`; on failure it is removed.
OUTCOME fill_made(const SAFESAVE_OPS& ops, const std::string& path, int fd, const void* data,
                  unsigned long size, const struct stat* keep, unsigned mode) {
    // A lost owner is accepted here; only a lost mode gives the file up, before data goes into it.
    if (settle(ops, fd, keep, mode) == SETTLED::mode_lost) {
        const int error = errno;
        ops.close(fd);
        ops.remove(path.c_str());
        return failure("chmod", path, error, 3);
    }
    return write_in_place(ops, path, fd, data, size, {}, true);
}

// Keeps `old`, the bytes of target (whose state is `info`), as target.bak.
// Where no .bak can be made the log says so and the outcome is done.
OUTCOME keep_backup(const SAFESAVE_OPS& ops, const std::string& target, const std::string& dir,
                    const std::vector<unsigned char>& old, const struct stat& info,
                    bool append_only, void (*notice)(const char*)) {
    const std::string bak = target + ".bak";
    const unsigned mode = info.st_mode & 07777;
    struct stat bak_state {};
    if (platform::stat_path(bak, bak_state) == 0 && S_ISDIR(bak_state.st_mode)) {
        say(notice, "No backup made: " + bak + " is a directory");
        return OUTCOME{};
    }
    const auto skip = [&](int error) {
        write_log_entry("     Could not keep a copy of %s as %s (%s)", target.c_str(), bak.c_str(),
                        reason_text(error));
        return OUTCOME{};
    };
    const auto kept = [&](const OUTCOME& outcome) {
        if (outcome.failed == nullptr) {
            write_log_entry("Kept a copy of %s as %s", target.c_str(), bak.c_str());
        }
        return outcome;
    };
    if (!platform::name_fits(dir, bak)) {
        return skip(ENAMETOOLONG);
    }
    if (!append_only) {
        const OUTCOME replaced =
            replace(ops, bak, dir, old.data(), old.size(), mode, &info, target, false, true);
        if (replaced.in_place == nullptr) {
            return kept(replaced);
        }
    }
    // No new file can be renamed into place: write the copy straight into the .bak.
    int fd = ops.open(bak.c_str());
    if (fd < 0 && errno == ENOENT) {
        fd = ops.create(bak.c_str(), 0600);
        if (fd < 0) {
            return skip(errno);
        }
        return kept(fill_made(ops, bak, fd, old.data(), old.size(), &info, mode));
    }
    if (fd < 0) {
        return skip(errno);
    }
    struct stat bak_info {};
    std::vector<unsigned char> stale;
    int error = 0;
    if (platform::stat_fd(fd, bak_info) != 0) {
        error = errno;
    } else if (bak_info.st_nlink > 1) {
        error = EMLINK; // writing it would change the other names too
    } else if (ops.read(bak.c_str(), stale) != 0) {
        error = errno;
    }
    if (error != 0) {
        ops.close(fd);
        return skip(error);
    }
    return kept(write_in_place(ops, bak, fd, old.data(), old.size(), stale, false));
}

// A write in place as its journal holds it.
struct JOURNAL {
    std::string target; // the file's absolute path, as line_escaped
    std::string id;     // identity_of the file
    std::string data;   // the new bytes
    std::string old;    // the bytes they replace
};

std::string journal_head(const JOURNAL& journal) {
    return std::string(journal_magic) + "\ntarget " + journal.target + "\nid " + journal.id +
           "\nlength " + std::to_string(journal.data.size()) + "\nold " +
           std::to_string(journal.old.size()) + "\n";
}

// The head, a checksum of the head and the bytes, an empty line, the new
// bytes, then the old.
std::string journal_bytes(const JOURNAL& journal) {
    const std::string head = journal_head(journal);
    const std::string body = journal.data + journal.old;
    char sum[24];
    std::snprintf(sum, sizeof sum, "crc32 %08x\n\n", static_cast<unsigned>(crc32_of(head + body)));
    return head + sum + body;
}

// Whether bytes are a whole journal: its version, every line, the lengths
// and the checksum.
bool parse_journal(const std::vector<unsigned char>& bytes, JOURNAL& journal) {
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("\n\n");
    const std::size_t sum = text.rfind("\ncrc32 ", end);
    if (end == std::string::npos || sum == std::string::npos ||
        text.compare(0, journal_magic.size() + 1, std::string(journal_magic) + "\n") != 0) {
        return false;
    }
    const std::string head = text.substr(0, sum + 1);
    std::size_t length = SIZE_MAX;
    std::size_t old = SIZE_MAX;
    for (std::size_t at = journal_magic.size() + 1; at < head.size();) {
        const std::size_t next = head.find('\n', at);
        const std::string line = head.substr(at, next - at);
        at = next + 1;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "target") {
            journal.target = value;
        } else if (key == "id") {
            journal.id = value;
        } else if (key == "length" || key == "old") {
            char* stop = nullptr;
            const unsigned long long number = std::strtoull(value.c_str(), &stop, 10);
            if (value.empty() || *stop != '\0') {
                return false;
            }
            (key == "length" ? length : old) = static_cast<std::size_t>(number);
        }
    }
    const std::string body = text.substr(end + 2);
    unsigned stated = 0;
    if (std::sscanf(text.c_str() + sum + 1, "crc32 %8x\n", &stated) != 1 || length == SIZE_MAX ||
        old == SIZE_MAX || body.size() != length + old || journal.target.empty() ||
        journal.id.empty() || crc32_of(head + body) != stated) {
        return false;
    }
    journal.data = body.substr(0, length);
    journal.old = body.substr(length);
    return true;
}

// Where the journal of the file at `target` (absolute path `key`) goes:
// beside it, and in the state folder when the folder takes no new file.
std::string journal_beside(const std::string& target) {
    return platform::dir_of(target) + platform::host_separator + "." + platform::base_of(target) +
           journal_suffix;
}

std::string journal_in_state(const std::string& key) {
    const std::string state = platform::state_home();
    if (state.empty()) {
        return {};
    }
    char name[48];
    std::snprintf(name, sizeof name, "journal-%016llx%s",
                  static_cast<unsigned long long>(fnv1a64_of(key)), journal_suffix);
    return state + platform::host_separator + name;
}

// Whether the file's bytes `now` are what a write in place of `journal`
// leaves when it is cut short: each byte the new one or the old, the length
// one of theirs or the longer.
bool midway(const std::vector<unsigned char>& now, const JOURNAL& journal) {
    const std::size_t size = now.size();
    const std::size_t longer = std::max(journal.data.size(), journal.old.size());
    if (size != journal.data.size() && size != journal.old.size() && size != longer) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = static_cast<char>(now[i]);
        const bool is_new = i < journal.data.size() && journal.data[i] == byte;
        const bool is_old = i < journal.old.size() && journal.old[i] == byte;
        if (!is_new && !is_old) {
            return false;
        }
    }
    return true;
}

// Writes and flushes the journal of a write in place; its path, or empty
// (logged) when none could be made, and the write goes on without one.
std::string make_journal(const SAFESAVE_OPS& ops, const std::string& target, const std::string& key,
                         bool append_only, const JOURNAL& journal) {
    const std::string bytes = journal_bytes(journal);
    std::vector<std::string> places;
    const std::string beside = journal_beside(target);
    if (!append_only && platform::name_fits(platform::dir_of(beside), beside)) {
        places.push_back(beside);
    }
    if (const std::string state = journal_in_state(key); !state.empty()) {
        places.push_back(state);
    }
    int error = ENOENT;
    for (const std::string& place : places) {
        const std::string folder = platform::dir_of(place);
        if (place != beside) {
            std::error_code made;
            std::filesystem::create_directories(platform::fs_path(folder), made);
            platform::make_private_folder(folder.c_str());
        }
        const int fd = ops.create(place.c_str(), 0600);
        if (fd < 0) {
            error = errno;
            if (error == EACCES || error == EPERM || error == EROFS || error == ENOENT) {
                continue; // the folder takes no new file: the next place
            }
            break;
        }
        bool done = write_all(ops, fd, bytes.data(), bytes.size()) && ops.flush(fd) == 0;
        error = errno;
        done = ops.close(fd) == 0 && done;
        error = done ? 0 : error;
        if (done) {
            ops.flush_dir(folder.c_str()); // its name, for a crash of the machine
            return place;
        }
        ops.remove(place.c_str());
        break;
    }
    write_log_entry("     No journal for the write in place of %s (%s)", target.c_str(),
                    reason_text(error));
    return {};
}

// Keeps a journal that is not applied as "<journal>.old", so nothing is lost.
void put_aside(const SAFESAVE_OPS& ops, void (*notice)(const char*), const std::string& place,
               const std::string& target, const char* why) {
    const std::string aside = place + ".old";
    const bool kept = ops.rename(place.c_str(), aside.c_str()) == 0;
    say(notice, "Journal " + place + " of " + target + " " + why + "; not applied" +
                    (kept ? ", kept as " + aside : ""));
}

enum class SETTLE { none, done, failed };

// Settles one journal that may be of the file `target` (absolute path `key`,
// identity `id`): applies it when it is, whole, and the file is as its write
// left it. `own` when the journal's place is the file's own: one that is no
// whole journal, or is of an earlier file there, is put aside; one found
// elsewhere that is not of this file is left alone.
SETTLE settle_journal(const SAFESAVE_OPS& ops, void (*notice)(const char*),
                      const std::string& place, const std::string& target, const std::string& key,
                      const std::string& id, bool own) {
    if (!platform::name_taken(place)) {
        return SETTLE::none;
    }
    if (!platform::plain_file(place)) {
        if (own) {
            put_aside(ops, notice, place, target, "is not a file of its own");
        }
        return SETTLE::none;
    }
    std::vector<unsigned char> bytes;
    if (ops.read(place.c_str(), bytes) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            return SETTLE::none;
        }
        write_log_entry("     Could not read the journal %s (%s)", place.c_str(),
                        reason_text(error));
        err_code = 1;
        errno = error;
        return SETTLE::failed;
    }
    JOURNAL journal;
    if (!parse_journal(bytes, journal)) {
        if (own) {
            put_aside(ops, notice, place, target, "fails its checksum");
        }
        return SETTLE::none;
    }
    if (journal.id != id) {
        if (own && journal.target == line_escaped(key)) {
            put_aside(ops, notice, place, target, "is of an earlier file of that name");
        }
        return SETTLE::none;
    }
    std::vector<unsigned char> now;
    if (ops.read(target.c_str(), now) != 0) {
        const int error = errno;
        log_failure("read", target, error);
        err_code = 1;
        errno = error;
        return SETTLE::failed;
    }
    const bool whole = now.size() == journal.data.size() &&
                       std::equal(now.begin(), now.end(), journal.data.begin());
    if (!whole && !midway(now, journal)) {
        put_aside(ops, notice, place, target, "is of a file changed since");
        return SETTLE::none;
    }
    if (!whole) {
        const int fd = ops.open(target.c_str());
        const char* step =
            fd < 0 ? "open" : put_bytes(ops, fd, journal.data.data(), journal.data.size());
        const int error = errno;
        if (fd >= 0 && ops.close(fd) != 0 && step == nullptr) {
            step = "close";
        }
        if (step != nullptr) {
            log_failure(step, target, error);
            err_code = fd < 0 ? 1 : 3;
            errno = error;
            return SETTLE::failed;
        }
    }
    ops.remove(place.c_str());
    if (whole) {
        write_log_entry("Removed the journal %s of a finished save of %s", place.c_str(),
                        target.c_str());
    } else {
        say(notice, "Finished an interrupted save of " + target + " from its journal " + place);
    }
    return SETTLE::done;
}

// Whether the name is a temporary file of a save: ".morvane-PID-NNNNNN.tmp"
// (the pid in `pid`) or, from earlier versions, ".morvane-NNNNNN.tmp" (pid 0).
bool temp_name(const std::string& name, unsigned long& pid) {
    const std::string_view prefix = temp_prefix;
    const std::string_view suffix = temp_suffix;
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() < prefix.size() + suffix.size() + 6) {
        return false;
    }
    const std::string middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    const std::string digits = dash == std::string::npos ? middle : middle.substr(dash + 1);
    const std::string process = dash == std::string::npos ? "" : middle.substr(0, dash);
    const auto all_digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (digits.size() != 6 || !all_digits(digits) ||
        (dash != std::string::npos && (!all_digits(process) || process.size() > 10))) {
        return false;
    }
    pid = process.empty() ? 0 : std::stoul(process);
    return true;
}

// Removes the temporary files of saves killed in `dir`: of this name pattern,
// more than a minute old, their process gone.
void remove_stale_temps(const SAFESAVE_OPS& ops, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::directory_iterator entries(platform::fs_path(dir), failed);
    const auto now = fs::file_time_type::clock::now();
    for (; !failed && entries != fs::directory_iterator(); entries.increment(failed)) {
        unsigned long pid = 0;
        const std::string name = platform::path_name(entries->path().filename());
        if (!temp_name(name, pid) || !fs::is_regular_file(entries->symlink_status(failed))) {
            failed.clear();
            continue;
        }
        const auto written = fs::last_write_time(entries->path(), failed);
        if (failed || now - written < std::chrono::minutes(1) || pid == platform::process_id() ||
            (pid != 0 && platform::process_running(pid))) {
            failed.clear();
            continue;
        }
        const std::string path = dir + platform::host_separator + name;
        if (ops.remove(path.c_str()) == 0) {
            write_log_entry("Removed the temporary file %s of a save that was cut short",
                            path.c_str());
        }
    }
}

constinit module_object<SAFESAVE_TYPE> safesave_object;
} // namespace
// Refers to storage that is empty until start_safesave() has run; using it earlier is an error.
constinit SAFESAVE_TYPE& safesave = safesave_object.object();

SAFESAVE_TYPE::SAFESAVE_TYPE() : ops(&system_safesave_ops), notice(notice_on_stderr) {}

// With the set empty, the next save of an existing file makes a fresh .bak, unless it is the
// program's own file.
void SAFESAVE_TYPE::new_run() {
    backed_up.clear();
}

boolean SAFESAVE_TYPE::save(const char* path, const void* data, unsigned long size,
                            boolean own_file) {
    // Logging may touch errno, so the reason is put back last.
    const auto refuse = [](const OUTCOME& outcome) -> boolean {
        err_code = outcome.code;
        errno = outcome.error;
        return 0;
    };
    if (path == nullptr || (data == nullptr && size > 0)) {
        return refuse({"null pointer", EINVAL, 8, nullptr});
    }
    std::string target = path;
    if (target.empty() || platform::last_separator(target) == target.size() - 1) {
        struct stat info {};
        const int error =
            target.empty() ? ENOENT : (platform::stat_path(target, info) == 0 ? EISDIR : errno);
        return refuse(failure("bad name", path, error, 1));
    }
    if (!platform::follow_links(target)) {
        return refuse(failure("bad name", path, errno, 1));
    }
    const std::string dir = platform::dir_of(target);
    const std::string real = platform::real_dir(dir);
    if (real.empty()) {
        return refuse(failure("no directory", target, errno, 1));
    }
    const std::string key = real + platform::host_separator + platform::base_of(target);
    // What a killed save left is settled first, so that the .bak is a whole file.
    if (own_file == 0) {
        if (finish_journal(target.c_str()) == 0) {
            return refuse({"journal", errno, err_code, nullptr});
        }
        remove_stale_temps(*ops, dir);
    }

    struct stat info {};
    const bool exists = platform::stat_path(target, info) == 0;
    if (!exists && errno != ENOENT) {
        return refuse(failure("stat", target, errno, 1));
    }
    if (exists && !S_ISREG(info.st_mode)) {
        return refuse(
            failure("not a regular file", target, S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP, 1));
    }
    if (exists && ops->writable(target.c_str()) != 0) {
        return refuse(failure("not writable", target, errno, 1));
    }
    const unsigned mode =
        exists ? static_cast<unsigned>(info.st_mode & 07777) : platform::default_mode();
    const bool append_only = ops->append_only(dir.c_str()) == 1;

    std::vector<unsigned char> old;
    bool have_old = false;
    const auto read_old = [&] {
        have_old = have_old || ops->read(target.c_str(), old) == 0;
        return have_old;
    };
    if (own_file == 0 && exists && !backed_up.contains(key)) {
        if (!read_old()) {
            return refuse(failure("read", target, errno, 1));
        }
        const OUTCOME kept = keep_backup(*ops, target, dir, old, info, append_only, notice);
        if (kept.failed != nullptr) {
            return refuse(kept);
        }
        backed_up.insert(key);
    }

    OUTCOME written;
    std::string why;
    if (exists && info.st_nlink > 1) {
        why = "it has " + std::to_string(info.st_nlink) + " links";
    } else if (append_only) {
        why = "its folder is append-only";
    } else {
        written = replace(*ops, target, dir, data, size, mode, exists ? &info : nullptr, target,
                          true, own_file == 0);
        why = written.in_place != nullptr ? written.in_place : "";
    }
    if (!why.empty()) {
        write_log_entry("Writing file %s in place (%s)", target.c_str(), why.c_str());
        if (!exists) {
            const int fd = ops->create(target.c_str(), 0600);
            if (fd < 0) {
                return refuse(failure("create", target, errno, 1));
            }
            written = fill_made(*ops, target, fd, data, size, nullptr, mode);
        } else {
            if (!read_old()) {
                return refuse(failure("read", target, errno, 1));
            }
            const int fd = ops->open(target.c_str());
            if (fd < 0) {
                return refuse(failure("open", target, errno, 1));
            }
            std::string journal;
            std::string id;
            unsigned long links = 0;
            if (own_file == 0 && platform::identity_of(target, id, links)) {
                const auto* bytes = static_cast<const char*>(data);
                journal = make_journal(*ops, target, key, append_only,
                                       {line_escaped(key), id, std::string(bytes, bytes + size),
                                        std::string(old.begin(), old.end())});
            }
            written = write_in_place(*ops, target, fd, data, size, old, false);
            if (!journal.empty() && written.mixed) {
                write_log_entry("     The journal %s finishes the save at the next open",
                                journal.c_str());
            } else if (!journal.empty() && ops->remove(journal.c_str()) != 0) {
                write_log_entry("     Could not remove the journal %s (%s)", journal.c_str(),
                                reason_text(errno));
            }
        }
    }
    if (written.failed != nullptr) {
        return refuse(written);
    }
    backed_up.insert(key);
    write_log_entry("Saved file %s (%lu bytes)", target.c_str(), size);
    err_code = 0;
    return 1;
}

boolean SAFESAVE_TYPE::finish_journal(const char* path) {
    if (path == nullptr) {
        err_code = 8;
        errno = EINVAL;
        return 0;
    }
    std::string target = path;
    std::string id;
    unsigned long links = 0;
    struct stat info {};
    if (target.empty() || !platform::follow_links(target) ||
        platform::stat_path(target, info) != 0 || !S_ISREG(info.st_mode) ||
        !platform::identity_of(target, id, links)) {
        return 1; // no file, nothing to finish
    }
    const std::string dir = platform::dir_of(target);
    const std::string real = platform::real_dir(dir);
    if (real.empty()) {
        return 1;
    }
    const std::string key = real + platform::host_separator + platform::base_of(target);
    std::vector<std::pair<std::string, bool>> places{{journal_beside(target), true}};
    if (const std::string state = journal_in_state(key); !state.empty()) {
        places.emplace_back(state, true);
    }
    // The journals in the state folder (few, and only for a moment) may be of
    // this file by another name or an earlier path; so may those beside it
    // when it has other names.
    std::vector<std::string> folders;
    if (const std::string state = platform::state_home(); !state.empty()) {
        folders.push_back(state);
    }
    if (links > 1) {
        folders.push_back(dir);
    }
    for (const std::string& folder : folders) {
        namespace fs = std::filesystem;
        std::error_code failed;
        fs::directory_iterator entries(platform::fs_path(folder), failed);
        for (; !failed && entries != fs::directory_iterator(); entries.increment(failed)) {
            const std::string name = platform::path_name(entries->path().filename());
            const std::string place = folder + platform::host_separator + name;
            const bool known = std::any_of(places.begin(), places.end(), [&](const auto& listed) {
                return listed.first == place;
            });
            if (name.ends_with(journal_suffix) && !known) {
                places.emplace_back(place, false);
            }
        }
    }
    for (const auto& [place, own] : places) {
        if (settle_journal(*ops, notice, place, target, key, id, own) == SETTLE::failed) {
            return 0;
        }
    }
    return 1;
}

void start_safesave() {
    safesave_object.construct();
}
