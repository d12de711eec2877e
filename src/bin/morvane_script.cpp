// morvane-script: the editor on the headless back end, driven by a script.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "app/editor.h"
#include "app/script.h"
#include "app/startup.h"
#include "foundation/fileutil.h"
#include "platform/backend.h"
#include "platform/dosdir.h"
#include "platform/headless/headless.h"
#include "platform/hostfs.h"

namespace {

// The runner's view of the headless machine.
class HEADLESS_SCRIPT_HOST final : public SCRIPT_HOST {
public:
    explicit HEADLESS_SCRIPT_HOST(platform::HeadlessBackend& host) : host_(host) {}

    bool post_key(std::string_view name) override { return host_.post_key(name); }
    void post_text(std::string_view text) override { host_.post_text(text); }
    void post_move(int x, int y) override { host_.post_mouse_move(x, y); }
    void post_button(int button, bool down) override { host_.post_mouse_button(button, down); }
    void post_wheel(int notches) override { host_.post_mouse_wheel(notches); }
    void advance_ticks(std::uint64_t ticks) override { host_.advance_ticks(ticks); }
    bool snapshot(const std::string& file, std::string& error) override {
        if (host_.save_png(file))
            return true;
        error = host_.last_error();
        return false;
    }
    void request_close() override { platform::request_close(); }
    // exit runs no destructors of main's locals, so the back end and the runner are not torn down;
    // the editor's loop is left from within this call.
    [[noreturn]] void stop(int status, const std::string& message) override {
        std::fprintf(stderr, "morvane-script: %s\n", message.c_str());
        std::exit(status);
    }

private:
    platform::HeadlessBackend& host_; // not owned
};

} // namespace

int main(int argc, char** argv) {
    platform::start_console();
    COMMAND_LINE line;
    if (const int status = read_command_line(FRONT_END::script, argc, argv, line); status >= 0)
        return status;
    // A script is a regular file of at most a few megabytes; a folder, a
    // pipe or an endless device is refused with the reason.
    constexpr std::size_t script_limit = 16 * 1024 * 1024;
    std::string text;
    std::FILE* file = platform::fopen_host(line.script.c_str(), "rb");
    // When the open failed, read_limited is not called and errno is still the one of the open.
    const bool read = file != nullptr && read_limited(file, script_limit, text) != 0;
    // Saved at once, since fclose may change errno before the message is made.
    const int read_error = errno;
    if (file != nullptr)
        std::fclose(file);
    if (!read) {
        std::fprintf(stderr, "morvane-script: cannot read '%s': %s\n", line.script.c_str(),
                     file_error_text(read_error));
        return SCRIPT_ERROR_STATUS;
    }
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    std::error_code cwd_error;
    // Taken before the editor runs, so that snapshot files stay relative to the folder the program
    // started in, whatever directory is current later.
    const std::string start_dir = platform::path_name(std::filesystem::current_path(cwd_error));
    // Parsing comes before morvane_startup, so a faulty script ends with status 2 before the
    // editor's modules are built.
    if (!parse_script(text, start_dir, steps, error)) {
        std::fprintf(stderr, "morvane-script: %s\n", error.c_str());
        return SCRIPT_ERROR_STATUS;
    }

    morvane_startup();
    platform::HeadlessBackend host;
    HEADLESS_SCRIPT_HOST script_host(host);
    SCRIPT_RUNNER runner(std::move(steps));
    // The hooks hold references to runner and script_host, which therefore have to live until
    // morvane_main has returned.
    host.set_idle_hook([&] { runner.on_idle(script_host); });
    host.set_stall_limit(SCRIPT_END_PASSES);
    // The stop in this handler exits the process with status 3, so morvane_main does not return
    // after a stall.
    host.set_stall_handler([&] {
        script_host.stop(SCRIPT_STUCK_STATUS, "the editor waits for input that never came");
    });
    platform::set_backend(&host);
    const int status = morvane_main(executable_dir(argv[0]), line.file);
    // Withdrawn while host still exists; the return below destroys it.
    platform::set_backend(nullptr);
    return status;
}
