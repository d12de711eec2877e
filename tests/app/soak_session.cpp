#include "soak_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "app/editor.h"
#include "app/form_controls.h"
#include "app/script.h"
#include "app/startup.h"
#include "file_bytes.h"
#include "gui/gen_gui_filediag.h"
#include "gui/gen_gui_list.h"
#include "gui/gen_gui_menu.h"
#include "gui/guivga_filediag.h"
#include "platform/backend.h"
#include "platform/dosdir.h"
#include "platform/headless/headless.h"
#include "rc/gui_rc.h"
#include "soak_folder.h"
#include "soak_steps.h"
#include "spells/spells.h"

namespace fs = std::filesystem;

namespace {

// Idle passes a close may leave the editor running before it counts as asking.
constexpr int close_wait = 200;
// Esc steps in a row that may be needed to bring the file dialog back.
constexpr int most_resets = 20;

// Whether the headless host of this build can turn the wheel.
template <class HOST>
concept wheel_host = requires(HOST& host) {
    host.post_mouse_wheel(1);
};

template <class HOST>
void turn_wheel(HOST& host, int notches) {
    if constexpr (wheel_host<HOST>)
        host.post_mouse_wheel(notches);
}

void report(int fd, const std::string& line) {
    const std::string text = line + "\n";
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// What a script names a menu item by: its label where items have one (the
// text before a shortcut shown beside it), else its text.
template <class ITEM>
std::string item_name(const ITEM& item) {
    if constexpr (requires { item.label(); })
        return std::string(item.label());
    else
        return item.text != nullptr ? item.text : "";
}

// The names and menus of the running editor's layout.
SOAK_WORLD editor_world() {
    SOAK_WORLD world;
    for (short i = 0; i < rc_parser.num_records; ++i) {
        const RCDEF_RECORD& record = rc_parser.records[i];
        if (record.name == nullptr || record.name[0] == '\0')
            continue;
        world.controls.emplace_back(record.name);
        const auto* menu = dynamic_cast<const MENU_TYPE*>(record.control);
        if (menu == nullptr)
            continue;
        SOAK_MENU entry{record.name, {}};
        for (short item = 0; item < menu->count; ++item) {
            const std::string text = item_name(menu->items[item]);
            // Only what a script line can name, and no separator.
            if (!text.empty() && text.find('#') == std::string::npos && text.front() != ' ' &&
                text.back() != ' ' && text.front() != '-')
                entry.items.push_back(text);
        }
        if (!entry.items.empty())
            world.menus.push_back(std::move(entry));
    }
    soak_probe_commands(world, wheel_host<platform::HeadlessBackend>);
    return world;
}

class SOAK_DRIVER;

// The script runner's view of the machine. No member is marked override:
// post_wheel overrides only in builds whose runner has the wheel step.
class SOAK_SCRIPT_HOST final : public SCRIPT_HOST {
public:
    SOAK_SCRIPT_HOST(platform::HeadlessBackend& host, SOAK_DRIVER& driver)
        : host_(host), driver_(driver) {}

    bool post_key(std::string_view name) { return host_.post_key(name); }
    void post_text(std::string_view text) { host_.post_text(text); }
    void post_move(int x, int y) { host_.post_mouse_move(x, y); }
    void post_button(int button, bool down) { host_.post_mouse_button(button, down); }
    void post_wheel(int notches) { turn_wheel(host_, notches); }
    void advance_ticks(std::uint64_t ticks) { host_.advance_ticks(ticks); }
    bool snapshot(const std::string& file, std::string& error) {
        if (host_.save_png(file))
            return true;
        error = host_.last_error();
        return false;
    }
    void request_close() { platform::request_close(); }
    void stop(int status, const std::string& message);

private:
    platform::HeadlessBackend& host_; // not owned
    SOAK_DRIVER& driver_;             // not owned
};

// Feeds the steps and checks after each one.
class SOAK_DRIVER {
public:
    SOAK_DRIVER(const SOAK_SESSION_ARGS& args, platform::HeadlessBackend& host)
        : args_(args), root_(fs::canonical(args.folder)), folder_(root_),
          script_host_(host, *this) {
        folder_.take();
    }

    // At every idle pass of the editor with its input used up.
    void on_idle() {
        if (!script_editor_ready())
            return;
        if (!world_ready_) {
            world_ = editor_world();
            world_ready_ = true;
        }
        if (closing_) {
            if (++close_idles_ > close_wait)
                end_session("asked");
            return;
        }
        if (runner_ != nullptr) {
            runner_->on_idle(script_host_);
            if (!runner_->finished())
                return;
            runner_.reset();
            finish_step();
        }
        begin_step();
    }

    // After the editor's main loop ended.
    [[noreturn]] void editor_ended() {
        if (in_step_)
            finish_step();
        end_session("ended");
    }

    [[noreturn]] void fail(const std::string& reason) {
        report(args_.report_fd, "F " + std::to_string(step_) + " " + reason);
        std::fflush(nullptr);
        ::_exit(1);
    }

private:
    void begin_step() {
        if (step_ >= args_.to) {
            closing_ = true;
            platform::request_close();
            return;
        }
        SOAK_STEP step;
        if (dialog_outside()) {
            if (++resets_in_row_ > most_resets)
                fail("the file dialog stays outside the scratch folder, in '" +
                     std::string(filediag.get_path()) + "', after " + std::to_string(most_resets) +
                     " Esc keys");
            step = {"reset", {"key Esc"}};
            ++resets_;
        } else {
            resets_in_row_ = 0;
            world_.dialog_rows = dialog_rows();
            step = args_.replay.empty() ? soak_step(args_.seed, step_, world_)
                                        : SOAK_STEP{"replay", args_.replay[step_]};
        }
        report(args_.report_fd, "S " + std::to_string(step_) + " " + step.kind);
        for (const std::string& line : step.lines)
            report(args_.report_fd, "L " + line);
        in_step_ = true;
        passes_at_start_ = platform::poll_stats().passes;
        if (!step.lines.empty() && (step.lines[0].starts_with(soak_other_program) ||
                                    step.lines[0].starts_with(soak_second_editor))) {
            if (step.lines[0].starts_with(soak_other_program))
                other_program(step.lines[0].substr(std::strlen(soak_other_program)));
            else
                second_editor(step.lines[0].substr(std::strlen(soak_second_editor)));
            // What the other program wrote is the folder's from now on.
            in_step_ = false;
            folder_.take();
            report(args_.report_fd, "D " + std::to_string(step_) + " 0");
            ++step_;
            return;
        }
        if (args_.plant.step == step_)
            plant_in_step();
        if (step.lines.size() == 1 && step.lines[0] == "close") {
            closing_ = true;
            close_idles_ = 0;
            platform::request_close();
            return;
        }
        // A last "wait 0" marks the end of the step: the runner reaches it at
        // the first idle pass after the step's input, where morvane-script
        // would post the next step.
        std::vector<SCRIPT_STEP> parsed;
        std::string error;
        if (!parse_script(soak_script_text(step.lines) + "wait 0\n", "", parsed, error))
            fail("the soak made a step the script does not take: " + error);
        runner_ = std::make_unique<SCRIPT_RUNNER>(std::move(parsed));
        // Its first input goes now, in the pass where morvane-script would post it.
        runner_->on_idle(script_host_);
    }

    // The editor's file when it is one of the folder's, else spells.std.
    fs::path shared_file() const {
        std::string host;
        std::error_code error;
        if (editor_state.filename[0] != '\0' && platform::host_path(editor_state.filename, host) &&
            soak_inside(root_, host) && fs::is_regular_file(host, error))
            return host;
        return root_ / "spells.std";
    }

    // Another program changes the shared file while the editor has it open.
    void other_program(const std::string& how) {
        const bool focus = how.ends_with(soak_focus_back);
        const std::string way =
            focus ? how.substr(0, how.size() - std::strlen(soak_focus_back)) : how;
        const fs::path file = shared_file();
        std::string bytes = test_support::file_bytes(file);
        SOAK_RANDOM random(args_.seed, step_ + 0x5EED);
        const auto flip = [&] {
            if (bytes.empty())
                bytes.assign(spell_record_size, '\0');
            bytes[static_cast<std::size_t>(random.below(static_cast<int>(bytes.size())))] ^=
                static_cast<char>(random.between(1, 255));
        };
        std::error_code error;
        if (way == "delete") {
            fs::remove(file, error);
        } else if (way == "append") {
            std::ofstream(file, std::ios::binary | std::ios::app)
                << std::string(spell_record_size, static_cast<char>(random.below(256)));
        } else if (way == "in place" && !bytes.empty()) {
            // The same size and time: only the bytes tell.
            struct stat before {};
            const bool stamped = ::stat(file.c_str(), &before) == 0;
            flip();
            std::fstream(file, std::ios::binary | std::ios::in | std::ios::out)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            const timespec times[2] = {before.st_atim, before.st_mtim};
            if (stamped && ::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
                fail("the other program could not keep the time of '" + file.string() + "'");
        } else {
            flip();
            const fs::path made = file.string() + ".other";
            std::ofstream(made, std::ios::binary) << bytes;
            fs::rename(made, file, error);
        }
        if (focus)
            platform::note_focus_gained();
    }

    // This run's recovery files: the folder's whose head names this process.
    std::map<fs::path, std::string> own_copies() const {
        std::map<fs::path, std::string> copies;
        const std::string mark = "\npid " + std::to_string(::getpid()) + "\n";
        std::error_code error;
        for (fs::recursive_directory_iterator it(root_, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.find(".morvane-recover") == std::string::npos ||
                name.find(".old") != std::string::npos)
                continue;
            std::string bytes = test_support::file_bytes(it->path());
            if (bytes.find(mark) != std::string::npos)
                copies.emplace(it->path(), std::move(bytes));
        }
        return copies;
    }

    // A second editor runs on the folder, ends (or is left asking, as when
    // killed), and leaves this editor's recovery files as they were.
    void second_editor(const std::string& how) {
        const std::string edit = "key Enter\nclick cost\nkey End\ntype 3\nkey PgUp\n";
        const std::string script = how == "save"
                                       ? edit + "key Ctrl+S\nkey Enter\nclick exit_button\n"
                                   : how == "killed" ? edit + "click exit_button\n"
                                                     : "key Enter\nkey PgDn\nclick exit_button\n";
        const fs::path script_file = fs::temp_directory_path() /
                                     ("morvane-soak-second-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(script_file) << script;
        const std::map<fs::path, std::string> before = own_copies();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(root_.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
                std::freopen("/dev/null", "w", stderr) == nullptr)
                ::_exit(127);
            ::execl(MORVANE_SCRIPT_EXE, MORVANE_SCRIPT_EXE, script_file.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
        std::error_code error;
        fs::remove(script_file, error);
        if (!waited || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
            fail("the second editor ended with status " +
                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        if (own_copies() != before)
            fail("the second editor changed this editor's recovery file");
    }

    void plant_in_step() {
        switch (args_.plant.kind) {
            case SOAK_PLANT::Kind::crash:
                std::abort();
            case SOAK_PLANT::Kind::hang:
                for (;;)
                    ::pause();
            case SOAK_PLANT::Kind::at_exit:
                ran_plant_ = true;
                return;
            case SOAK_PLANT::Kind::none:
            case SOAK_PLANT::Kind::corrupt:
                return;
        }
    }

    void finish_step() {
        in_step_ = false;
        const std::uint64_t passes = platform::poll_stats().passes - passes_at_start_;
        if (passes > SOAK_STEP_PASSES)
            fail("the editor took " + std::to_string(passes) + " passes to answer");
        if (spells_std.num_spells < 0 || spells_std.num_spells > max_spells)
            fail("the table holds " + std::to_string(spells_std.num_spells) + " spells");
        if (args_.plant.step == step_ && args_.plant.kind == SOAK_PLANT::Kind::corrupt)
            std::ofstream(root_ / "spells.std", std::ios::binary | std::ios::app) << "junk";
        std::string why;
        // The recovery file may hold the shown spell's edits, a second after a key.
        auto shown = std::make_unique<SPELLS_STD_TYPE>(spells_std);
        form_table(*shown);
        const std::vector<unsigned char> shown_bytes = soak_table_bytes(*shown);
        if (!folder_.check(soak_table_bytes(spells_std), why, &shown_bytes))
            fail(why);
        report(args_.report_fd, "D " + std::to_string(step_) + " " + std::to_string(passes));
        ++step_;
    }

    [[noreturn]] void end_session(const char* how) {
        if (in_step_)
            finish_step();
        report(args_.report_fd, "N " + std::to_string(folder_.written()) + " " +
                                    std::to_string(soak_writes_refused()) + " " +
                                    std::to_string(resets_));
        report(args_.report_fd, "E " + std::to_string(step_) + " " + how);
        std::fflush(nullptr);
        const int status = ran_plant_ ? 3 : 0;
        // A close that asks leaves the editor in its question; it is not
        // answered, the next session starts afresh.
        std::exit(status);
    }

    // Whether the file dialog is open: it runs with accepted set until
    // finished is; both are clear before its first open.
    static bool dialog_open() { return filediag.finished == 0 && filediag.accepted != 0; }

    // Middles of the rows the open dialog's file and directory lists show.
    static std::vector<std::pair<int, int>> dialog_rows() {
        std::vector<std::pair<int, int>> rows;
        if (!dialog_open())
            return rows;
        for (LIST_TYPE* list : {static_cast<LIST_TYPE*>(filediag.file_list.get()),
                                static_cast<LIST_TYPE*>(filediag.path_list.get())}) {
            if (list == nullptr || list->visible == 0 || list->row_height <= 0)
                continue;
            const int shown = std::min<int>(list->visible_rows, list->count() - list->top_row);
            for (int row = 0; row < shown; ++row)
                rows.emplace_back(list->x + list->width / 3,
                                  list->y + 1 + row * list->row_height + list->row_height / 2);
        }
        return rows;
    }

    // Whether the file dialog is open on a directory outside the folder.
    bool dialog_outside() const {
        const char* shown = filediag.get_path();
        if (!dialog_open() || shown == nullptr)
            return false;
        std::string host;
        return !platform::host_path(shown, host) || !soak_inside(root_, host);
    }

    const SOAK_SESSION_ARGS& args_;
    fs::path root_;
    SOAK_FOLDER folder_;
    SOAK_SCRIPT_HOST script_host_;
    SOAK_WORLD world_;
    bool world_ready_ = false;
    std::unique_ptr<SCRIPT_RUNNER> runner_;
    std::uint64_t step_ = args_.from;
    bool in_step_ = false;
    std::uint64_t passes_at_start_ = 0;
    bool closing_ = false;
    int close_idles_ = 0;
    int resets_ = 0;
    int resets_in_row_ = 0;
    bool ran_plant_ = false;
};

void SOAK_SCRIPT_HOST::stop(int, const std::string& message) {
    driver_.fail("the script runner stopped: " + message);
}

bool read_count(const std::string& text, std::uint64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool soak_parse_plant(const std::string& text, SOAK_PLANT& plant) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || !read_count(text.substr(colon + 1), plant.step))
        return false;
    const std::string kind = text.substr(0, colon);
    if (kind == "corrupt")
        plant.kind = SOAK_PLANT::Kind::corrupt;
    else if (kind == "crash")
        plant.kind = SOAK_PLANT::Kind::crash;
    else if (kind == "exit")
        plant.kind = SOAK_PLANT::Kind::at_exit;
    else if (kind == "hang")
        plant.kind = SOAK_PLANT::Kind::hang;
    else
        return false;
    return true;
}

int soak_session(const SOAK_SESSION_ARGS& args) {
    morvane_startup();
    // The folder, and the state folder the editor falls back to for its
    // recovery file when it is given one.
    std::vector<fs::path> roots = {fs::canonical(args.folder)};
    std::error_code error;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0')
        if (const fs::path dir = fs::canonical(state, error); !error)
            roots.push_back(dir);
    soak_guard_writes(roots);
    platform::HeadlessBackend host;
    SOAK_DRIVER driver(args, host);
    host.set_idle_hook([&driver] { driver.on_idle(); });
    host.set_stall_limit(SOAK_STEP_PASSES / 2);
    host.set_stall_handler(
        [&driver, &host] { driver.fail("the editor did not answer: " + host.stall_reason()); });
    platform::set_backend(&host);
    morvane_main(args.layout_dir);
    platform::set_backend(nullptr);
    driver.editor_ended();
}
