/*
 * Builds a folder of random spell files for a soak run, confines the safe save's file operations
 * to chosen roots, and checks that what appears on disk matches the table in memory. The folder
 * check works by snapshots: take() records the identity and bytes of the files under the root, and
 * a later check() scans again, judges what changed, and adopts the new scan as the next baseline
 * when nothing is wrong. So take() has to come before the first check(). The write guard is
 * separate and keeps its roots and refusal count in file-level variables shared by the guarded
 * functions.
 */
#include "soak_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "file_bytes.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/safesave.h"
#include "soak_steps.h"

namespace fs = std::filesystem;

namespace {

// A record of the game's kind: named, with known effects and values.
SPELLS_STD_RECORD plain_record(SOAK_RANDOM& random, int number) {
    // Decoding a block of zeros gives every decoded field a defined start; the name copied in
    // below has no terminator of its own and relies on those zeros.
    unsigned char bytes[spell_record_size] = {};
    SPELLS_STD_RECORD record;
    decode_spell(bytes, record);
    for (int e = 0; e < 3; ++e) {
        // The row is drawn for the third slot too, although that slot is then marked -1, so each
        // slot uses up the same draws.
        const SPELL_LIST_TYPE& row = spells[random.below(num_effect_names)];
        record.effects[e].type = e == 2 ? -1 : row.type;
        record.effects[e].subtype = e == 2 ? -1 : static_cast<signed char>(row.subtype);
        for (unsigned char& v : record.effects[e].duration)
            v = static_cast<unsigned char>(random.below(256));
        for (unsigned char& v : record.effects[e].magnitude)
            v = static_cast<unsigned char>(random.below(256));
    }
    record.element = static_cast<short>(random.below(5));
    record.target = static_cast<short>(random.below(5));
    record.cost = random.between(-5, 400);
    record.extra_long[1] = 0xA5A5A5A5u;
    const std::string name = "Spell " + std::to_string(number);
    std::memcpy(record.name, name.c_str(), name.size());
    return record;
}

// Any 89 bytes: unknown effects, elements past 4, names without an end.
SPELLS_STD_RECORD wild_record(SOAK_RANDOM& random) {
    unsigned char bytes[spell_record_size];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random.below(256));
    SPELLS_STD_RECORD record;
    decode_spell(bytes, record);
    return record;
}

// Writes the given number of encoded records and then `tail` loose random bytes, replacing any
// existing file. Names are numbered from 1, and a wild record uses up its number, so the names in
// a file can have gaps.
void write_file(const fs::path& file, int records, SOAK_RANDOM& random, int tail = 0) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < records; ++i) {
        const SPELLS_STD_RECORD record =
            random.chance(70) ? plain_record(random, i + 1) : wild_record(random);
        unsigned char bytes[spell_record_size];
        encode_spell(record, bytes);
        out.write(reinterpret_cast<const char*>(bytes), spell_record_size);
    }
    for (int i = 0; i < tail; ++i)
        out.put(static_cast<char>(random.below(256)));
}

// Joins seconds and nanoseconds into one number that can be compared directly: 2 s and 5 ns become
// 2000000005.
std::int64_t mtime_ns(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool temporary(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    return name.starts_with(".morvane-") && name.ends_with(".tmp");
}

// The editor's recovery file of a spell file NAME, ".NAME.morvane-recover"
// (or ".NAME.morvane-recover.K" of the K-th editor on it), and the copy of
// one the user did not take back, its name and ".old" (".old.N" when one was
// kept before).
bool recovery(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    if (!name.starts_with("."))
        return false;
    const std::size_t at = name.rfind(".morvane-recover");
    if (at == std::string::npos)
        return false;
    // The marker is 16 characters long, so the slot is what follows it: empty for the first form,
    // ".2" for ".spells.std.morvane-recover.2". A lone "." or a slot such as ".old" is turned
    // down, which keeps this test apart from kept_recovery.
    const std::string slot = name.substr(at + 16);
    return slot.empty() || (slot.size() > 1 && slot[0] == '.' &&
                            slot.find_first_not_of("0123456789", 1) == std::string::npos);
}
// Cuts the name at its last ".old", accepts nothing or a dot and digits after it, and requires the
// part before it to be a recovery name. ".spells.std.morvane-recover.old.3" leaves the tail ".3"
// and passes.
bool kept_recovery(const std::string& relative) {
    const std::size_t at = relative.rfind(".old");
    if (at == std::string::npos)
        return false;
    const std::string tail = relative.substr(at + 4);
    const bool numbered = tail.size() > 1 && tail[0] == '.' &&
                          tail.find_first_not_of("0123456789", 1) == std::string::npos;
    return (tail.empty() || numbered) && recovery(relative.substr(0, at));
}
bool recovery_or_old(const std::string& relative) {
    return recovery(relative) || kept_recovery(relative);
}

// Whether a recovery file holds the table (a head of lines, an empty line,
// then the table's bytes), or is an editor's claim on its file while the
// table holds no unsaved changes (a head only).
bool holds_table(const std::string& bytes, const std::string& table) {
    // The first empty line ends the head; the table's own bytes may contain the same pair of
    // newlines, so a search from the back could split in the wrong place.
    const std::size_t end = bytes.find("\n\n");
    if (!bytes.starts_with("MORVANE-RECOVER ") || end == std::string::npos)
        return false;
    // The head keeps its last newline, so "unsaved 0" is found even when it is the final line of
    // the head. In that case nothing may follow the empty line.
    const std::string head = bytes.substr(0, end + 1);
    if (head.find("\nunsaved 0\n") != std::string::npos)
        return end + 2 == bytes.size();
    return bytes.compare(end + 2, std::string::npos, table) == 0;
}

// Whether the file loads as a spell file, with the editor's loader on a
// table of its own; the loader's traces stay out of the editor's state.
bool loads(const fs::path& file, std::string& reason) {
    // These globals are put back before returning, so a probe here cannot be mistaken for an error
    // of the editor's own. The reason has to be built before that, while they still hold the
    // loader's result; it is left untouched on success.
    const unsigned short saved_err = err_code;
    const unsigned short saved_ext = ext_err_code;
    const int saved_errno = errno;
    const short saved_log = log_file_open;
    log_file_open = 0;
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    const bool ok = table->load(file.c_str()) != 0;
    if (!ok)
        reason = "error code " + std::to_string(err_code) + " (" + std::strerror(errno) + ")";
    log_file_open = saved_log;
    err_code = saved_err;
    ext_err_code = saved_ext;
    errno = saved_errno;
    return ok;
}

// Where two byte strings first differ.
std::size_t first_difference(const std::string& a, const std::string& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ia - a.begin());
}

// The guarded safe save's roots and count; set by soak_guard_writes.
std::vector<fs::path> guard_roots;
int refused = 0;

// A null path, or any path while there are no roots, is refused. A refusal is counted and sets
// errno to EACCES, so the caller sees an ordinary permission failure.
bool allowed(const char* path) {
    for (const fs::path& root : guard_roots)
        if (path != nullptr && soak_inside(root, path))
            return true;
    ++refused;
    errno = EACCES;
    return false;
}

int guarded_create(const char* path, unsigned mode) {
    return allowed(path) ? system_safesave_ops.create(path, mode) : -1;
}
int guarded_open(const char* path) {
    return allowed(path) ? system_safesave_ops.open(path) : -1;
}
int guarded_rename(const char* from, const char* to) {
    // Both ends must lie inside a root. The second is not tested once the first is refused, so one
    // rename adds at most one to the count.
    return allowed(from) && allowed(to) ? system_safesave_ops.rename(from, to) : -1;
}
int guarded_remove(const char* path) {
    return allowed(path) ? system_safesave_ops.remove(path) : -1;
}

// Starts from a copy of the system table, so an operation not replaced here keeps its system
// function.
SAFESAVE_OPS guarded_ops() {
    SAFESAVE_OPS ops = system_safesave_ops;
    ops.create = guarded_create;
    ops.open = guarded_open;
    ops.rename = guarded_rename;
    ops.remove = guarded_remove;
    return ops;
}

} // namespace

// The folder must already exist. All the files draw on one random sequence, so reordering these
// calls or changing a count alters the contents of the later files. The sizes sit around the
// edges: no records, one below and one above max_spells, and 3 records with a 40-byte tail, which
// is 3 * 89 + 40 = 307 bytes.
void soak_make_fixtures(const fs::path& folder) {
    SOAK_RANDOM random(20261222, 0);
    write_file(folder / "spells.std", 12, random);
    write_file(folder / "tail.std", 3, random, 40);
    write_file(folder / "empty.std", 0, random);
    write_file(folder / "many.std", max_spells - 1, random);
    write_file(folder / "toomany.std", max_spells + 1, random);
    fs::create_directory(folder / "sub");
    write_file(folder / "sub" / "deep.std", 2, random);
}

// Lays the table out as write_file does, records first and then the tail. Both counts are clamped
// to their arrays, so a damaged count cannot cause a read outside them.
std::vector<unsigned char> soak_table_bytes(const SPELLS_STD_TYPE& table) {
    const int count = std::clamp<int>(table.num_spells, 0, max_spells);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * spell_record_size);
    for (int i = 0; i < count; ++i)
        encode_spell(table.records[i],
                     bytes.data() + static_cast<std::size_t>(i) * spell_record_size);
    bytes.insert(bytes.end(), table.tail,
                 table.tail + std::clamp<int>(table.tail_size, 0, sizeof table.tail));
    return bytes;
}

// Compares whole path components, so "/tmp/soak2" is not inside "/tmp/soak", while the root itself
// counts as inside. Only `path` is resolved, so `root` must already be absolute, free of links and
// without a trailing slash. A path that cannot be resolved counts as outside.
bool soak_inside(const fs::path& root, const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return false;
    // The weak form accepts a file that does not exist yet, as when a save is about to create one,
    // and still follows links in the part that does exist.
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        return false;
    auto at = resolved.begin();
    for (const fs::path& part : root) {
        if (at == resolved.end() || *at != part)
            return false;
        ++at;
    }
    return true;
}

void soak_guard_writes(const std::vector<fs::path>& roots) {
    // The safe save keeps a pointer to this table, so it must outlive the call. Later calls change
    // only the roots and reset the count.
    static const SAFESAVE_OPS ops = guarded_ops();
    guard_roots = roots;
    refused = 0;
    safesave.ops = &ops;
}

int soak_writes_refused() {
    return refused;
}

SOAK_FOLDER::SOAK_FOLDER(fs::path root) : root_(std::move(root)) {}

// Lists everything but directories, keyed by path relative to the root, with `bytes` left empty
// for the caller to fill. An iteration error ends the walk with what was found so far, and a
// missing root gives an empty map.
std::map<std::string, SOAK_FOLDER::SEEN> SOAK_FOLDER::scan() const {
    std::map<std::string, SEEN> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root_, error), end; !error && it != end;
         it.increment(error)) {
        struct stat info {};
        // lstat describes a link itself, not its target. An entry that vanished since it was
        // listed is skipped.
        if (::lstat(it->path().c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        std::string relative = it->path().lexically_relative(root_).string();
        // Only the log directly under the root is left out, since the whole relative path is
        // compared.
        if (relative == "morvane.log")
            continue;
        SEEN seen{info.st_dev, info.st_ino, info.st_size, mtime_ns(info), {}};
        found.emplace(std::move(relative), std::move(seen));
    }
    return found;
}

void SOAK_FOLDER::take() {
    seen_ = scan();
    for (auto& [relative, seen] : seen_)
        seen.bytes = test_support::file_bytes(root_ / relative);
}

// Returns false with the reason in `why` at the first problem. `shown` is an optional second table
// that a recovery file may hold instead; other files get no such allowance.
bool SOAK_FOLDER::check(const std::vector<unsigned char>& table, std::string& why,
                        const std::vector<unsigned char>* shown) {
    std::map<std::string, SEEN> now = scan();
    const std::string expected(table.begin(), table.end());
    for (const auto& [relative, before] : seen_)
        if (!now.contains(relative) && !temporary(relative) && !recovery_or_old(relative)) {
            why = "'" + relative + "' went away";
            return false;
        }
    for (auto& [relative, seen] : now) {
        const auto old = seen_.find(relative);
        // The inode is part of the test because a file replaced by a rename can have the same size
        // and time as before. An unchanged file keeps its known bytes without being read again.
        if (old != seen_.end() && old->second.device == seen.device &&
            old->second.inode == seen.inode && old->second.size == seen.size &&
            old->second.mtime_ns == seen.mtime_ns) {
            seen.bytes = std::move(old->second.bytes);
            continue;
        }
        if (temporary(relative)) {
            why = "a save left its temporary file '" + relative + "'";
            return false;
        }
        seen.bytes = test_support::file_bytes(root_ / relative);
        if (old != seen_.end() && old->second.bytes == seen.bytes)
            continue; // touched, not changed
        ++written_;
        // A recovery file kept aside: the changes a reload of its spell file
        // set aside, in the form of a recovery file.
        if (kept_recovery(relative) && seen.bytes.starts_with("MORVANE-RECOVER "))
            continue;
        // Both suffixes have four characters, so "spells.std.bak" is looked up as "spells.std". A
        // copy that equals the current table skips this and must load like any saved file.
        if (seen.bytes != expected && (relative.ends_with(".bak") || relative.ends_with(".old"))) {
            // A copy: the bytes its file held, whether they loaded or not.
            const auto base = seen_.find(relative.substr(0, relative.size() - 4));
            if (base != seen_.end() && base->second.bytes == seen.bytes)
                continue;
        }
        if (recovery(relative)) {
            const bool of_shown =
                shown != nullptr &&
                holds_table(seen.bytes, std::string(shown->begin(), shown->end()));
            if (!holds_table(seen.bytes, expected) && !of_shown) {
                why = "the recovery file '" + relative + "' does not hold the table's " +
                      std::to_string(expected.size()) + " bytes";
                return false;
            }
            continue;
        }
        if (seen.bytes != expected) {
            why = "'" + relative + "' was written with " + std::to_string(seen.bytes.size()) +
                  " bytes that are not the table's " + std::to_string(expected.size()) +
                  " (first difference at byte " +
                  std::to_string(first_difference(seen.bytes, expected)) + ")";
            return false;
        }
        std::string reason;
        // Matching bytes are not enough: the editor's loader must also accept the file.
        if (!loads(root_ / relative, reason)) {
            why = "'" + relative + "' was written but does not load: " + reason;
            return false;
        }
    }
    // Only a passing check moves the baseline, so the next one judges changes made after this
    // point.
    seen_ = std::move(now);
    return true;
}
