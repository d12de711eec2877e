// MORVANE: the recovery file of the spell file being edited, kept while the
// table holds unsaved changes and offered back when the file is opened again.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/history.h"
#include "app/morvane.h"
#include "app/recovery.h"
#include "app/statusline.h"
#include "app/tracker.h"
#include "foundation/fileutil.h"
#include "gui/guivga_question.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"
#include "spells/spells.h"

namespace {

namespace fs = std::filesystem;

// The spell file as it was loaded or last saved: its size and time.
std::int64_t file_size = -1;
std::int64_t file_mtime = 0;

// The recovery file this run wrote or took over (empty for none), and the
// history's version it holds.
std::string own_recovery;
constexpr unsigned long no_version = ~0UL;
unsigned long kept_version = no_version;

// The spell file's absolute host path; an unnamed table belongs to
// "spells.std" in the current directory, where the editor looks first.
std::string spell_host_path() {
    std::string host;
    if (filename[0] == '\0' || !platform::host_path(filename, host))
        host = "spells.std";
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::fs_path(host), error);
    return error ? host : platform::path_name(absolute.lexically_normal());
}

std::string base_name(const std::string& host) {
    return platform::path_name(platform::fs_path(host).filename());
}

std::string when(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "an unknown time";
    if (localtime_r(&t, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

} // namespace

void note_file_stamp() {
    if (!file_stamp(spell_host_path(), file_size, file_mtime)) {
        file_size = -1;
        file_mtime = 0;
    }
}

namespace {

// Writes the table as this run's recovery file.
void write_own_recovery(const SPELLS_STD_TYPE& table) {
    RECOVERY_INFO info;
    info.spell_name = filename;
    info.host_path = spell_host_path();
    info.size = file_size;
    info.mtime_ns = file_mtime;
    info.current = current_spell;
    info.written = static_cast<std::int64_t>(std::time(nullptr));
    // A recovery file of another run that could not be read is kept once
    // as ".old" before this run's takes its place.
    const std::string beside = recovery_beside(info.host_path);
    std::error_code error;
    if (own_recovery.empty() && fs::exists(platform::fs_path(beside), error))
        retire_recovery(info.host_path);
    own_recovery = write_recovery(info, table);
}

} // namespace

void keep_recovery() {
    if (history.version() == kept_version)
        return;
    kept_version = history.version();
    if (!tracker.differs(spells_std)) {
        drop_recovery();
        kept_version = history.version();
        return;
    }
    write_own_recovery(spells_std);
}

void keep_form_recovery() {
    auto table = std::make_unique<SPELLS_STD_TYPE>(spells_std);
    form_table(*table);
    if (!tracker.differs(*table)) {
        drop_recovery();
        return;
    }
    write_own_recovery(*table);
}

void drop_recovery() {
    if (!own_recovery.empty()) {
        std::error_code error;
        if (fs::remove(platform::fs_path(own_recovery), error))
            write_log_entry("Removed the recovery file %s", own_recovery.c_str());
        own_recovery.clear();
    }
    // Changes still held are written again at the next pass.
    kept_version = no_version;
}

void offer_recovery() {
    const std::string host = spell_host_path();
    auto recovered = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO info;
    std::string where;
    if (read_recovery(host, info, *recovered, where) != RECOVERY_STATE::found)
        return;
    std::int64_t size = -1;
    std::int64_t mtime = 0;
    const bool exists = file_stamp(host, size, mtime);
    const bool changed =
        exists != (info.size >= 0) || (exists && (size != info.size || mtime != info.mtime_ns));
    const std::string name = base_name(host);
    const std::string date = when(info.written);
    std::string question =
        "Unsaved changes to " + name + " from " + date + " were found. Recover them?";
    if (question.size() > 64) // wider than the screen holds
        question = "Unsaved changes to " + name + " from " + date + "\nwere found. Recover them?";
    if (changed)
        question += "\nThe file has changed on disk since then.";
    // The question is asked over the file's spells as they are.
    post_spell();
    redraw = 0;
    redraw_form();
    const short answer =
        questionbox.open(-1, -1, "Morvane", "Yes", "No", nullptr, "%s", question.c_str());
    if (answer != 0) {
        retire_recovery(host);
        show_status("The unsaved changes from %s are kept as %s.old", date.c_str(),
                    base_name(where).c_str());
        return;
    }
    // The recovered table, marked modified; the file itself is untouched.
    spells_std = *recovered;
    current_spell =
        std::clamp<short>(info.current, 0, std::max<short>(0, spells_std.num_spells - 1));
    history.clear();
    own_recovery = where;
    kept_version = history.version();
    post_spell();
    show_status("Recovered %d spells from %s - Save keeps them", spells_std.num_spells,
                date.c_str());
}
