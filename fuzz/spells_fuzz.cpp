/*
 * Puts a spell file's bytes through the loader and back out through the saver, and requires the
 * same bytes at the end. The input goes to a real scratch file, since load takes a path, while the
 * save is diverted by pointing safesave.ops at functions that work on two maps: file contents by
 * path, and open descriptors. Those functions get no context argument, so the maps are shared
 * state and only one check can run at a time. save_in_memory empties them before a save and
 * inspects them after it.
 */
#include "spells_fuzz.h"

#include "fuzz_scratch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "foundation/generr.h"
#include "foundation/safesave.h"
#include "spells/spells.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
    return fuzz_scratch("fuzz-spells");
}

// The files a save makes, kept in memory: the safe save's steps, without a
// disk or its flushes.
struct OPEN_FILE {
    std::string path;
    unsigned long at = 0;
};
// A descriptor refers to its file by path, so the contents are looked up here on each write and
// truncate.
std::map<std::string, std::vector<unsigned char>> files;
std::map<int, OPEN_FILE> open_files;
// Counts on across saves and is not reset, so a descriptor kept from an earlier save fails with
// EBADF instead of reaching a new file.
int next_fd = 1000;

int take_fd(const std::string& path) {
    open_files[next_fd] = {path, 0};
    return next_fd++;
}

// The pointer is into the map and holds until that descriptor is closed or the map cleared. A null
// return has already set errno, so callers just pass on -1.
OPEN_FILE* open_file(int fd) {
    const auto found = open_files.find(fd);
    if (found == open_files.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &found->second;
}

int memory_create(const char* path, unsigned) {
    // An existing file is refused, not emptied, as with O_EXCL.
    if (files.contains(path)) {
        errno = EEXIST;
        return -1;
    }
    files[path].clear();
    return take_fd(path);
}

int memory_open(const char* path) {
    if (!files.contains(path)) {
        errno = ENOENT;
        return -1;
    }
    return take_fd(path);
}

long memory_write(int fd, const void* data, unsigned long size) {
    OPEN_FILE* file = open_file(fd);
    if (file == nullptr)
        return -1;
    std::vector<unsigned char>& bytes = files[file->path];
    // Grows but does not shrink: 10 bytes at offset 85 of an 89-byte file make it 95 long, 10
    // bytes at offset 0 leave it at 89. A gap left by a seek past the end is filled with zeros.
    if (bytes.size() < file->at + size)
        bytes.resize(file->at + size);
    const auto* from = static_cast<const unsigned char*>(data);
    std::copy(from, from + size, bytes.begin() + static_cast<long>(file->at));
    file->at += size;
    return static_cast<long>(size);
}

int memory_seek(int fd, unsigned long offset) {
    OPEN_FILE* file = open_file(fd);
    if (file == nullptr)
        return -1;
    file->at = offset;
    return 0;
}

int memory_truncate(int fd, unsigned long size) {
    OPEN_FILE* file = open_file(fd);
    if (file == nullptr)
        return -1;
    files[file->path].resize(size);
    return 0;
}

int memory_chown(int fd, unsigned, unsigned) {
    return open_file(fd) != nullptr ? 0 : -1;
}

int memory_mode(int fd, unsigned) {
    return open_file(fd) != nullptr ? 0 : -1;
}

int memory_flush(int fd) {
    return open_file(fd) != nullptr ? 0 : -1;
}

int memory_close(int fd) {
    if (open_files.erase(fd) == 1)
        return 0;
    errno = EBADF;
    return -1;
}

int memory_rename(const char* from, const char* to) {
    const auto found = files.find(from);
    if (found == files.end()) {
        errno = ENOENT;
        return -1;
    }
    // The bytes leave the map before the target is touched, so an existing target is replaced
    // whole and renaming a path to itself loses nothing.
    std::vector<unsigned char> bytes = std::move(found->second);
    files.erase(found);
    files[to] = std::move(bytes);
    return 0;
}

int memory_flush_dir(const char*) {
    return 0;
}

int memory_remove(const char* path) {
    if (files.erase(path) == 1)
        return 0;
    errno = ENOENT;
    return -1;
}

int memory_read(const char* path, std::vector<unsigned char>& out) {
    const auto found = files.find(path);
    if (found == files.end()) {
        errno = ENOENT;
        return -1;
    }
    out = found->second;
    return 0;
}

int memory_writable(const char*) {
    return 0;
}

int memory_append_only(const char*) {
    return 0;
}

int memory_copy_attributes(const char*, int fd) {
    return open_file(fd) != nullptr ? 0 : -1;
}

const SAFESAVE_OPS memory_ops = {.create = memory_create,
                                 .open = memory_open,
                                 .write = memory_write,
                                 .seek = memory_seek,
                                 .truncate = memory_truncate,
                                 .chown = memory_chown,
                                 .chmod = memory_mode,
                                 .flush = memory_flush,
                                 .close = memory_close,
                                 .rename = memory_rename,
                                 .flush_dir = memory_flush_dir,
                                 .remove = memory_remove,
                                 .read = memory_read,
                                 .writable = memory_writable,
                                 .append_only = memory_append_only,
                                 .copy_attributes = memory_copy_attributes};

// Saves the table to `target` (a name in an existing folder, no file on disk)
// through the steps in memory; the files the save left, or false with why.
bool save_in_memory(const fs::path& target, std::string& why) {
    files.clear();
    open_files.clear();
    const SAFESAVE_OPS* const kept = safesave.ops;
    safesave.ops = &memory_ops;
    const boolean saved = spells_std.save(target.string().c_str());
    // Put back before the checks, so each return below leaves the usual steps in place.
    safesave.ops = kept;
    if (!saved) {
        why = "save failed with code " + std::to_string(err_code);
        return false;
    }
    if (!open_files.empty()) {
        why = "the save left " + std::to_string(open_files.size()) + " files open";
        return false;
    }
    // A temporary file neither renamed nor removed would show up here as a second entry.
    if (files.size() != 1 || !files.contains(target.string())) {
        why = "the save left " + std::to_string(files.size()) + " files, not the one it saved";
        return false;
    }
    return true;
}

} // namespace

bool check_spell_bytes(const std::uint8_t* data, std::size_t size, std::string& why) {
    start_generr();
    start_spells();
    const fs::path in = scratch() / "in.std";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) {
            why = "could not write the input file";
            return false;
        }
    }
    // The division drops a partial record: 183 bytes are 2 records of 89 and 5 bytes over, and
    // such a file must still load.
    const std::size_t records = size / spell_record_size;
    if (!spells_std.load(in.string().c_str())) {
        // Both conditions are needed: this code for a table that fits, or another code for one too
        // long, counts as a failure.
        if (records > max_spells && err_code == 112) {
            return true;
        }
        why = "load failed with code " + std::to_string(err_code) + " for " +
              std::to_string(records) + " records";
        return false;
    }
    // The limit is tested first, so the cast to short sees only counts that fit; the test also
    // catches a load that accepted too many records.
    if (records > max_spells || spells_std.num_spells != static_cast<short>(records)) {
        why = "loaded " + std::to_string(spells_std.num_spells) + " records of " +
              std::to_string(records);
        return false;
    }
    // Never on disk: the save goes to memory.
    const fs::path out = scratch() / "out.std";
    if (!save_in_memory(out, why)) {
        return false;
    }
    const std::vector<unsigned char>& bytes = files[out.string()];
    // Every byte comes back, a partial record after 200 whole ones too.
    if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) {
        why = "saved bytes differ from the input";
        return false;
    }
    return true;
}
