// MORVANE: the recovery file of the spell file being edited, kept while the
// table holds unsaved changes and offered back when the file is opened again,
// and the spell file's stamp, which tells a change another program made.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/morvane.h"
#include "app/recovery.h"
#include "app/statusline.h"
#include "app/tracker.h"
#include "foundation/fileutil.h"
#include "gui/guivga_message.h"
#include "gui/guivga_question.h"
#include "platform/backend.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"
#include "platform/ownfile.h"
#include "spells/spells.h"

namespace {

namespace fs = std::filesystem;

// Bytes of a spell file read to compare it (a table is under 18 KB).
constexpr std::size_t compared_size = 1 << 20;
// A change within this time of the stamp may leave the modification time as
// it was (file systems keep times to a tick, FAT to 2 s): the bytes tell.
constexpr std::int64_t coarse_ns = 2'000'000'000;

// The spell file as it was loaded or last saved.
struct LOADED_FILE {
    bool known = false; // a load or save stamped it
    std::string host;   // its absolute host path
    platform::FILE_STAMP stamp;
    std::uint64_t hash = 0;       // of its bytes
    bool hashed = false;          // its bytes were read
    std::int64_t taken_ns = 0;    // when the stamp was taken
    platform::FILE_STAMP noticed; // the change last told on the status line
};
LOADED_FILE loaded;

// The recovery file this run owns (empty for none), the spell file it is of,
// whether it holds unsaved changes, and the history's version it holds.
std::string own_recovery;
std::string own_host;
bool own_unsaved = false;
constexpr unsigned long no_version = ~0UL;
unsigned long kept_version = no_version;
bool form_was_edited = false;

std::string absolute_host(const std::string& host) {
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::fs_path(host), error);
    return error ? host : platform::path_name(absolute.lexically_normal());
}

// The spell file's absolute host path; an unnamed table belongs to
// "spells.std" in the current directory, where the editor looks first.
std::string spell_host_path() {
    std::string host;
    if (editor_state.filename[0] == '\0' || !platform::host_path(editor_state.filename, host))
        host = "spells.std";
    return absolute_host(host);
}

std::string base_name(const std::string& host) {
    return platform::path_name(platform::fs_path(host).filename());
}

std::string when(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "an unknown time";
#if defined(_WIN32)
    if (localtime_s(&local, &t) == 0)
#else
    if (localtime_r(&t, &local) != nullptr)
#endif
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

RECOVERY_INFO current_info(bool unsaved) {
    RECOVERY_INFO info;
    info.spell_name = editor_state.filename;
    info.host_path = spell_host_path();
    if (loaded.known && loaded.host == info.host_path) {
        info.size = loaded.stamp.size;
        info.mtime_ns = loaded.stamp.mtime_ns;
    }
    info.current = editor_state.current_spell;
    info.written = static_cast<std::int64_t>(std::time(nullptr));
    info.unsaved = unsaved;
    return info;
}

// Writes this run's copy: the table (unsaved) or only the claim. A copy that
// is no longer this run's to write (another file's or editor's took its
// place) is left, and another is claimed.
void write_own(bool unsaved, const SPELLS_STD_TYPE& table = spells_std) {
    const RECOVERY_INFO info = current_info(unsaved);
    if (!own_recovery.empty() && own_host == info.host_path &&
        rewrite_recovery(own_recovery, info, table)) {
        own_unsaved = unsaved;
        return;
    }
    own_recovery = claim_recovery(info, table);
    own_host = info.host_path;
    own_unsaved = unsaved && !own_recovery.empty();
}

void release_own() {
    if (!own_recovery.empty())
        remove_recovery_file(own_recovery);
    own_recovery.clear();
    own_host.clear();
    own_unsaved = false;
}

// Tells on the status line, once for each change, that the file on disk is
// no longer the one loaded or saved.
void notice_disk_change() {
    if (!loaded.known)
        return;
    platform::FILE_STAMP now;
    if (file_on_disk(editor_state.filename, &now) != DISK_STATE::changed || now == loaded.noticed)
        return;
    loaded.noticed = now;
    show_warning("%s was changed by another program since it was loaded.",
                 base_name(loaded.host).c_str());
}

} // namespace

void note_file_stamp() {
    loaded = {};
    loaded.host = spell_host_path();
    std::string bytes;
    const int error =
        platform::stamp_file(loaded.host.c_str(), loaded.stamp, &bytes, compared_size);
    loaded.taken_ns = platform::wall_clock_ns();
    if (error == 0 || error == EFBIG) {
        loaded.known = true;
        loaded.hashed = error == 0;
        loaded.hash = fnv1a64_of(bytes);
    }
    // The editor's claim on the file; a table saved under another name
    // leaves the copy of the old one.
    if (own_recovery.empty() || own_host != loaded.host) {
        release_own();
        write_own(false);
    }
}

DISK_STATE file_on_disk(const char* name, platform::FILE_STAMP* seen) {
    if (!loaded.known || name == nullptr)
        return DISK_STATE::other;
    std::string host;
    if (!platform::host_path(name, host))
        return DISK_STATE::other;
    host = absolute_host(host);
    platform::FILE_STAMP now;
    std::string bytes;
    int error = platform::stamp_file(host.c_str(), now, nullptr);
    if (error == ENOENT)
        return host == loaded.host ? DISK_STATE::gone : DISK_STATE::other;
    if (error != 0)
        return DISK_STATE::other; // the save says why
    const bool same_identity = now.device == loaded.stamp.device && now.inode == loaded.stamp.inode;
    if (host != loaded.host && !same_identity)
        return DISK_STATE::other;
    if (seen != nullptr)
        *seen = now;
    if (!(now == loaded.stamp))
        return DISK_STATE::changed;
    const bool coarse = loaded.stamp.mtime_ns % 1'000'000'000 == 0 ||
                        loaded.taken_ns - loaded.stamp.mtime_ns < coarse_ns;
    if (!coarse || !loaded.hashed)
        return DISK_STATE::same;
    error = platform::stamp_file(host.c_str(), now, &bytes, compared_size);
    if (error != 0)
        return DISK_STATE::changed;
    return fnv1a64_of(bytes) == loaded.hash ? DISK_STATE::same : DISK_STATE::changed;
}

void keep_recovery() {
    const bool edited = form_edited();
    const bool started_edit = edited && !form_was_edited;
    form_was_edited = edited;
    if (platform::take_focus_gained() || started_edit ||
        (history.version() != kept_version && kept_version != no_version))
        notice_disk_change();
    if (history.version() == kept_version)
        return;
    kept_version = history.version();
    if (!tracker.differs(spells_std)) {
        if (own_unsaved)
            write_own(false);
        return;
    }
    write_own(true);
}

void keep_form_recovery() {
    auto table = std::make_unique<SPELLS_STD_TYPE>(spells_std);
    form_table(*table);
    if (!tracker.differs(*table)) {
        drop_recovery();
        return;
    }
    write_own(true, *table);
}

void drop_recovery() {
    if (own_unsaved)
        write_own(false);
    // Changes still held are written again at the next pass.
    kept_version = no_version;
}

void end_recovery() {
    if (!own_unsaved || !tracker.differs(spells_std))
        release_own();
}

std::string keep_changes_aside() {
    write_own(true);
    if (own_recovery.empty())
        return {};
    // Changes kept aside before (an earlier Reload) are not replaced.
    const std::string old = free_old_name(own_recovery);
    if (platform::rename_file(own_recovery.c_str(), old.c_str()) != 0)
        return {};
    write_log_entry("Kept the recovery file %s as %s", own_recovery.c_str(), old.c_str());
    own_recovery.clear();
    own_unsaved = false;
    kept_version = no_version;
    return old;
}

void offer_recovery() {
    const std::string host = spell_host_path();
    if (!own_recovery.empty() && own_host != host)
        release_own();
    std::vector<unsigned long> running;
    std::vector<RECOVERY_COPY> offered;
    for (RECOVERY_COPY& copy : find_recoveries(host)) {
        if (copy.file == own_recovery)
            continue;
        if (copy.state == RECOVERY_STATE::damaged) {
            // Kept once as ".old" before this run's copy may take its place.
            write_log_entry("Recovery file %s ignored: %s", copy.file.c_str(), copy.why.c_str());
            retire_recovery_file(copy.file);
        } else if (copy.state != RECOVERY_STATE::found) {
            write_log_entry("Recovery file %s ignored: %s", copy.file.c_str(), copy.why.c_str());
        } else if (recovery_in_use(copy.info)) {
            if (std::find(running.begin(), running.end(), copy.info.pid) == running.end())
                running.push_back(copy.info.pid);
        } else if (!copy.info.unsaved) {
            if (recovery_editor_gone(copy.info))
                remove_recovery_file(copy.file); // the claim of an editor that is gone
        } else {
            offered.push_back(std::move(copy));
        }
    }
    std::int64_t size = -1;
    std::int64_t mtime = 0;
    platform::FILE_STAMP stamp;
    if (platform::stamp_file(host.c_str(), stamp) == 0) {
        size = stamp.size;
        mtime = stamp.mtime_ns;
    }
    const std::string name = base_name(host);
    bool asked = false;
    bool taken = false;
    for (const RECOVERY_COPY& copy : offered) {
        if (taken) {
            retire_recovery_file(copy.file); // older than the one taken back
            continue;
        }
        auto recovered = std::make_unique<SPELLS_STD_TYPE>();
        RECOVERY_INFO info;
        std::string why;
        if (read_recovery_file(copy.file, host, info, *recovered, why) != RECOVERY_STATE::found)
            continue;
        const bool changed = (size >= 0) != (info.size >= 0) ||
                             (size >= 0 && (size != info.size || mtime != info.mtime_ns));
        const std::string date = when(info.written);
        std::string question =
            "Unsaved changes to " + name + " from " + date + " were found. Recover them?";
        if (question.size() > 64) // wider than the screen holds
            question =
                "Unsaved changes to " + name + " from " + date + "\nwere found. Recover them?";
        if (changed)
            question += "\nThe file has changed on disk since then.";
        if (!asked) {
            // The question is asked over the file's spells as they are.
            post_spell();
            editor_state.redraw = 0;
            redraw_form();
            asked = true;
        }
        const short answer =
            questionbox.open(-1, -1, "Morvane", "Yes", "No", nullptr, "%s", question.c_str());
        if (answer != 0) {
            const std::string kept = retire_recovery_file(copy.file);
            show_status_path("The unsaved changes from " + date + " are kept as ",
                             base_name(kept.empty() ? copy.file : kept).c_str());
            continue;
        }
        // The recovered table, marked modified; the file itself is untouched.
        spells_std = *recovered;
        editor_state.current_spell =
            std::clamp<short>(info.current, 0, std::max<short>(0, spells_std.num_spells - 1));
        history.clear();
        release_own();
        if (rewrite_recovery(copy.file, current_info(true), spells_std, true)) {
            own_recovery = copy.file;
            own_host = host;
            own_unsaved = true;
        }
        kept_version = history.version();
        post_spell();
        show_status("Recovered %d spells from %s - Save keeps them", spells_std.num_spells,
                    date.c_str());
        taken = true;
    }
    if (own_recovery.empty())
        write_own(false);
    for (const unsigned long pid : running)
        msgbox.open(-1, -1, "Morvane",
                    "%s is open in another Morvane (process %lu).\nChanges made here are kept "
                    "apart from it.",
                    name.c_str(), pid);
}
