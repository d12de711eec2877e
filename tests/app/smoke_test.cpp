// The editor in a real window: morvane under a private X server, driven with
// xdotool as a person would drive it, its window read back through the X
// server, its files and its log read from disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/editor.h"
#include "app/form_controls.h"
#include "app/startup.h"
#include "app/statusline.h"
#include "editor_fixture.h"
#include "file_bytes.h"
#include "gui/gen_gui_menu.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/icon.h"
#include "spells/spells.h"

// Xlib's macros (None, Status, Bool, ...) come last, after every other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

extern char** environ;

// SDL's D-Bus library keeps a buffer until the process ends; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using editor_test::Screen;

// Every wait for the editor is bounded by this.
constexpr auto patience = std::chrono::seconds(60);

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// A child process of the test, waited for through a pidfd; killed if still
// running when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (pidfd_ >= 0)
            ::close(pidfd_);
    }

    // Takes over a started child; false when its pidfd cannot be had.
    bool adopt(pid_t pid) {
        if (pidfd_ >= 0) // the child before it has ended
            ::close(pidfd_);
        status_.reset();
        pid_ = pid;
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        return pidfd_ >= 0;
    }

    // The exit status once the child ended by the deadline; -1 when it was
    // killed by a signal; nothing when it still runs.
    std::optional<int> wait(Clock::time_point deadline) {
        if (status_)
            return status_;
        pollfd fd{pidfd_, POLLIN, 0};
        while (::poll(&fd, 1, remaining_ms(deadline)) < 0 && errno == EINTR) {
        }
        if ((fd.revents & POLLIN) == 0)
            return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return std::nullopt;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};

// Runs a program with fixed arguments, collecting its standard output; its exit
// status, or -1 when it could not start or did not end within the patience.
int run_tool(std::vector<std::string> args, std::string* output = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Child child;
    if (spawned != 0 || !child.adopt(pid)) {
        ::close(out[0]);
        return -1;
    }
    const auto deadline = Clock::now() + patience;
    std::string text;
    pollfd fd{out[0], POLLIN, 0};
    char buffer[256];
    while (::poll(&fd, 1, remaining_ms(deadline)) > 0) {
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    if (output != nullptr)
        *output = text;
    return child.wait(deadline).value_or(-1);
}

int xdotool(std::vector<std::string> args, std::string* output = nullptr) {
    std::vector<std::string> full = {"xdotool"};
    for (auto& a : args)
        full.push_back(std::move(a));
    return run_tool(std::move(full), output);
}

// Gives `symbol` a key of its own in the X server's keymap (a spare keycode)
// when it has none, so that xdotool types it without remapping a key for the
// moment of the press, which a loaded editor may read after it is undone.
bool give_keysym_a_key(KeySym symbol) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool mapped = XKeysymToKeycode(display, symbol) != 0;
    int low = 0, high = 0, per_code = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map =
        XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
    for (int code = high; !mapped && map != nullptr && code >= low; --code) {
        const KeySym* row = map + (code - low) * per_code;
        if (std::all_of(row, row + per_code, [](KeySym k) { return k == NoSymbol; })) {
            KeySym both[2] = {symbol, symbol};
            XChangeKeyboardMapping(display, code, 2, both, 1);
            XSync(display, False);
            mapped = XKeysymToKeycode(display, symbol) != 0;
        }
    }
    if (map != nullptr)
        XFree(map);
    XCloseDisplay(display);
    return mapped;
}

// A private X server for the whole test program, at a size that shows the
// editor at scale 2.
class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        if (!installed())
            return;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          "1280x1024x24",
                                         "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server ends with this test program, even when it crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execvp("Xvfb", argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
    }

    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    static bool installed() { return on_path("Xvfb") && on_path("xdotool"); }
    static const std::string& display() { return display_; }

private:
    pid_t pid_ = 0;
    static inline std::string display_;
};

const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new XServer);
    return true;
}();

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool holds(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// A place to click, and the area that changes as soon as the editor has seen
// the press there; for some, the area changes again once it has taken the release.
struct Target {
    Point at;
    Rect reacts;
    bool release_shows = false;
};

// Where the shipped layout puts what the tests click, in framebuffer pixels:
// read from the registered controls of the editor, run once headless.
struct Layout {
    Target next, save;
    Rect name;
    Rect status; // the status line's band
    Target file_menu, file_save, file_save_as;
    Target help_menu, help_about;
    Target target_arrow; // the target list's arrow button
    bool read = false;
};

Rect area(const BASE_GUI& control) {
    return {control.x, control.y, control.width, control.height};
}

// A button: pressed, its face changes inside the outline that hovering lights.
Target button(const BASE_GUI& control) {
    return {{control.x + control.width / 2, control.y + control.height / 2},
            {control.x + 1, control.y + 1, control.width - 2, control.height - 2}};
}

// A menu's title: pressed, the panel opens.
Target menu_title(const MENU_TYPE& menu) {
    return {{menu.x + menu.width / 2, menu.y + menu.height / 2},
            {menu.panel_x, menu.panel_y, menu.panel_width, menu.panel_height}};
}

// The item with that text on the open panel: pressed, its row lights up;
// released, the panel closes.
Target menu_item(const MENU_TYPE& menu, const char* text) {
    for (short i = 0; i < menu.count; ++i)
        if (menu.items[i].text != nullptr && menu.items[i].label() == text) {
            const int top = menu.panel_y + 3 + i * menu.item_height;
            return {{menu.panel_x + menu.panel_width / 2, top + menu.item_height / 2},
                    {menu.panel_x + 1, top, menu.panel_width - 2, menu.item_height},
                    true};
        }
    ADD_FAILURE() << "no menu item '" << text << "'";
    return {};
}

const Layout& shipped_layout() {
    static Layout layout;
    if (layout.read)
        return layout;
    std::string pattern = (fs::temp_directory_path() / "morvane-smoke-layout-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return layout;
    const fs::path dir = pattern;
    const fs::path start = fs::current_path();
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data" / "morvane.rc", dir / "morvane.rc");
    fs::current_path(dir);
    morvane_startup();
    platform::HeadlessBackend host;
    host.set_idle_hook([&] {
        if (layout.read)
            return;
        layout.next = button(next_button);
        layout.save = button(save_button);
        layout.name = area(spell_name);
        layout.status = {0, status_label.y - 1, 640, 10};
        layout.file_menu = menu_title(file_menu);
        layout.file_save = menu_item(file_menu, "Save");
        layout.file_save_as = menu_item(file_menu, "Save As");
        layout.help_menu = menu_title(help_menu);
        layout.help_about = menu_item(help_menu, "About");
        layout.target_arrow = button(*target_list.button);
        layout.read = true;
        platform::request_close();
    });
    platform::set_backend(&host);
    morvane_main("");
    platform::set_backend(nullptr);
    fs::current_path(start);
    std::error_code error;
    fs::remove_all(dir, error);
    return layout;
}

// The editor's window as seen through the X server: its image, read back and
// brought to framebuffer pixels, and a wait for it to change.
class EditorWindow {
public:
    ~EditorWindow() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    // Connects to the window; false with the reason in error.
    bool attach(unsigned long window, int width, int height, std::string& error) {
        if (display_ != nullptr) // a window of an editor before this one
            XCloseDisplay(display_);
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            error = "cannot open the display";
            return false;
        }
        int error_base = 0;
        if (!XDamageQueryExtension(display_, &damage_event_, &error_base)) {
            error = "the X server has no DAMAGE extension";
            return false;
        }
        window_ = window;
        width_ = width;
        height_ = height;
        // The image's place in the window, as the editor letterboxes it.
        scale_ = std::max(1, std::min(width / 640, height / 480));
        left_ = (width - 640 * scale_) / 2;
        top_ = (height - 480 * scale_) / 2;
        damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
        XSync(display_, False);
        return true;
    }

    int scale() const { return scale_; }

    // A framebuffer point as a point of the window, in the middle of its pixel.
    Point to_window(Point p) const {
        return {left_ + p.x * scale_ + scale_ / 2, top_ + p.y * scale_ + scale_ / 2};
    }

    // What the window shows, one pixel per framebuffer pixel; counts the
    // framebuffer pixels not shown as one solid block of scale x scale.
    Screen capture(int& ragged) {
        Screen screen;
        ragged = 0;
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_),
                                  static_cast<unsigned>(height_), AllPlanes, ZPixmap);
        if (image == nullptr)
            return screen;
        screen.width = 640;
        screen.height = 480;
        screen.rgb.resize(640 * 480 * 3);
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0)
                return 0u;
            while ((mask & 1) == 0) {
                mask >>= 1;
                pixel >>= 1;
            }
            return static_cast<unsigned>(pixel & mask);
        };
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const unsigned long pixel = XGetPixel(image, left_ + x * scale_, top_ + y * scale_);
                bool solid = true;
                for (int dy = 0; dy < scale_ && solid; ++dy)
                    for (int dx = 0; dx < scale_ && solid; ++dx)
                        solid = XGetPixel(image, left_ + x * scale_ + dx, top_ + y * scale_ + dy) ==
                                pixel;
                ragged += solid ? 0 : 1;
                unsigned char* rgb = &screen.rgb[static_cast<std::size_t>(y * 640 + x) * 3];
                rgb[0] = static_cast<unsigned char>(channel(pixel, image->red_mask));
                rgb[1] = static_cast<unsigned char>(channel(pixel, image->green_mask));
                rgb[2] = static_cast<unsigned char>(channel(pixel, image->blue_mask));
            }
        XDestroyImage(image);
        return screen;
    }

    // Waits until the window shows what shown() accepts, looking again each time
    // the editor draws; false when the patience ran out. last holds what was seen.
    bool wait_until(const std::function<bool(const Screen&)>& shown, Screen& last) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            XDamageSubtract(display_, damage_, 0, 0);
            XSync(display_, False);
            int ragged = 0;
            last = capture(ragged);
            EXPECT_EQ(ragged, 0) << "pixels not shown at a whole scale of " << scale_;
            if (shown(last))
                return true;
            if (!wait_for_damage(deadline))
                return false;
        }
    }

    // The window's _NET_WM_ICON: width, height, then the pixels as 0xAARRGGBB.
    std::vector<unsigned long> icon() const {
        std::vector<unsigned long> values;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, XInternAtom(display_, "_NET_WM_ICON", False), 0,
                               1 << 16, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
            XFree(data);
        }
        return values;
    }

    // The window's _NET_WM_NAME (UTF-8), empty without one.
    std::string title() const {
        std::string text;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), 0,
                               1024, False, XInternAtom(display_, "UTF8_STRING", False), &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            text.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return text;
    }

    // Waits until the title is `wanted`, looking again at each change of the
    // window's properties; `last` is the title seen last.
    bool wait_for_title(const std::string& wanted, std::string& last) {
        XSelectInput(display_, window_, PropertyChangeMask);
        XSync(display_, False);
        const auto deadline = Clock::now() + patience;
        for (;;) {
            last = title();
            if (last == wanted)
                return true;
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            if (::poll(&fd, 1, remaining_ms(deadline)) <= 0)
                return last == title();
        }
    }

    // The smallest size the window asks the window manager for, in host
    // pixels; 0, 0 when it asks for none.
    std::pair<long, long> minimum_size() const {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(display_, window_, &hints, &supplied) == 0 ||
            (hints.flags & PMinSize) == 0)
            return {0, 0};
        return {hints.min_width, hints.min_height};
    }

    // The window manager's close button: WM_DELETE_WINDOW through WM_PROTOCOLS.
    void request_close() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XSync(display_, False);
    }

private:
    bool wait_for_damage(Clock::time_point deadline) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == damage_event_ + XDamageNotify)
                    return true;
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            if (::poll(&fd, 1, remaining_ms(deadline)) <= 0)
                return false;
        }
    }

    Display* display_ = nullptr; // owned connection
    unsigned long window_ = 0;
    Damage damage_ = 0;
    int damage_event_ = 0;
    int width_ = 0, height_ = 0;
    int scale_ = 1, left_ = 0, top_ = 0;
};

void write_rgb_png(const fs::path& file, const Screen& screen) {
    std::error_code ignored; // a failure's first screenshot may come before the folder
    fs::create_directories(file.parent_path(), ignored);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.width);
    image.height = static_cast<png_uint_32>(screen.height);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, file.c_str(), 0, screen.rgb.data(), 0, nullptr);
}

fs::path test_out() {
    const char* out = std::getenv("MORVANE_TEST_OUT");
    return out != nullptr ? fs::path(out) : fs::current_path();
}

// The last lines of a text file.
std::vector<std::string> last_lines(const fs::path& file, std::size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

// Where the text is printed in the 8 x 8 font in the colour, its cells back
// to back, with its first cell inside the area.
std::optional<Point> find_text(const Screen& screen, const std::string& text, unsigned colour,
                               const Rect& within) {
    const int w = static_cast<int>(text.size()) * 8;
    for (int y = std::max(within.y, 0); y < within.y + within.height && y + 8 <= screen.height; ++y)
        for (int x = std::max(within.x, 0); x < within.x + within.width && x + w <= screen.width;
             ++x) {
            bool match = true;
            for (std::size_t c = 0; match && c < text.size(); ++c)
                for (int gy = 0; match && gy < 8; ++gy)
                    for (int gx = 0; match && gx < 8; ++gx)
                        match = screen.ink(x + static_cast<int>(c) * 8 + gx, y + gy, colour) ==
                                platform::font_pixel(static_cast<unsigned char>(text[c]), gx, gy);
            if (match)
                return Point{x, y};
        }
    return std::nullopt;
}

// The rows above y of two screens are the same, but for the rows of `skip`.
bool same_above(const Screen& a, const Screen& b, int y, const Rect& skip = {}) {
    if (a.width != b.width || a.rgb.size() != b.rgb.size())
        return false;
    const auto row = static_cast<std::ptrdiff_t>(a.width) * 3;
    for (int r = 0; r < y; ++r)
        if ((r < skip.y || r >= skip.y + skip.height) &&
            !std::equal(a.rgb.begin() + r * row, a.rgb.begin() + (r + 1) * row,
                        b.rgb.begin() + r * row))
            return false;
    return true;
}

const std::vector<std::string> fixture_names = {"Amber Lance", "Bramble Ward", "Cinder Veil"};

const char* const recovery_name = ".spells.std.morvane-recover";

// Whether the recovery copy is a file of its own holding unsaved changes.
bool holds_changes(const fs::path& copy) {
    return !fs::is_symlink(copy) &&
           test_support::file_bytes(copy).find("\nunsaved 1\n") != std::string::npos;
}

class SmokeTest : public editor_test::EditorTest {
protected:
    void SetUp() override {
        if (!XServer::installed())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps installs them)";
        ASSERT_FALSE(XServer::display().empty()) << "Xvfb did not start";
        layout_ = &shipped_layout();
        ASSERT_TRUE(layout_->read) << "the layout could not be read from the editor";
        EditorTest::SetUp();
        write_spells(dir / "spells.std", fixture_names);
        fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data" / "morvane.rc", dir / "morvane.rc");
        original_ = read_file(dir / "spells.std");
    }

    // A failed test keeps the editor's log and its output, the events SDL gave
    // it among them.
    void TearDown() override {
        if (HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const fs::path keep = test_out() / ("smoke-" + std::string(info->name()));
            std::error_code error;
            fs::create_directories(keep, error);
            for (const char* name : {"morvane.log", "output.txt"})
                fs::copy_file(dir / name, keep / name, fs::copy_options::overwrite_existing, error);
        }
        EditorTest::TearDown();
    }

    // Starts the editor in dir and waits for its window and its first frame.
    void start_editor() {
        const fs::path exe = fs::path(MORVANE_BINARY_DIR) / "morvane";
        // Under the sanitizers, SDL's D-Bus buffer is no leak of the editor's.
        const fs::path suppressions = dir / "lsan.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\n";
        const char* given = std::getenv("LSAN_OPTIONS");
        const std::string lsan = (given != nullptr ? std::string(given) + ":" : std::string()) +
                                 "suppressions=" + suppressions.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("LSAN_OPTIONS", lsan.c_str(), 1);
            ::setenv("SDL_EVENT_LOGGING", "1", 1); // all but motion, into output.txt
            const fs::path out = dir / "output.txt";
            if (::chdir(dir.c_str()) != 0 || std::freopen(out.c_str(), "w", stdout) == nullptr ||
                ::dup2(::fileno(stdout), 2) < 0)
                ::_exit(127);
            ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(editor_.adopt(pid));
        std::string found;
        ASSERT_EQ(xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(pid),
                           "--name", "^Morvane( - |$)"},
                          &found),
                  0)
            << "no window within the patience; the editor said: " << read_file(dir / "output.txt");
        window_id_ = std::stoul(found);
        std::string geometry;
        ASSERT_EQ(xdotool({"getwindowgeometry", "--shell", std::to_string(window_id_)}, &geometry),
                  0);
        int width = 0, height = 0;
        std::stringstream lines(geometry);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("WIDTH=", 0) == 0)
                width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0)
                height = std::stoi(line.substr(7));
        }
        std::string error;
        ASSERT_TRUE(window_.attach(window_id_, width, height, error)) << error;
        EXPECT_EQ(window_.scale(), 2) << "1280 x 1024 holds the screen twice";
        park_pointer();
        ASSERT_TRUE(shows("Spell   1 of   3")) << "the form never showed the first record";
    }

    // The file as it was, but for the name of `record`: 24 bytes, zero-filled.
    std::string renamed(int record, std::string_view name) const {
        std::string file = original_;
        auto* bytes = reinterpret_cast<unsigned char*>(file.data()) + record * spell_record_size;
        SPELLS_STD_RECORD spell;
        decode_spell(bytes, spell);
        std::memset(spell.name, 0, 24);
        std::memcpy(spell.name, name.data(), name.size());
        encode_spell(spell, bytes);
        return file;
    }

    // Stores "Z" after the first spell's name: PgUp shows the second spell,
    // and the recovery copy holds the change.
    void store_an_edit() {
        const Rect& name = layout_->name;
        click({{name.x + name.width - 4, name.y + name.height / 2}, name});
        ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
        ASSERT_EQ(xdotool({"key", "--delay", "20", "End", "Z", "Prior"}), 0);
        park_pointer();
        ASSERT_TRUE(shows("Spell   2 of   3"));
        ASSERT_TRUE(files_become([&] { return holds_changes(dir / recovery_name); }))
            << "no recovery copy of the edit";
    }

    // Moves the host pointer off the window, so that the window shows no arrow.
    void park_pointer() {
        ASSERT_EQ(xdotool({"mousemove", "0", "0"}), 0);
        pointer_ = {-100, -100};
    }

    // Whether the window shows our arrow with its tip at the point: the left
    // edge and the slope black, the white between them, in the top ten rows.
    static bool arrow_shown(const Screen& screen, Point tip) {
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c <= r; ++c) {
                const int x = tip.x + c, y = tip.y + r;
                if (x >= screen.width || y >= screen.height)
                    continue;
                const bool edge = c == 0 || c == r;
                if (!screen.ink(x, y, edge ? editor_test::black : editor_test::white))
                    return false;
            }
        return true;
    }

    // Moves the host pointer to the point and waits until the window shows our
    // arrow there. The editor draws the arrow in a present after it took the
    // move, and a present shows all that was drawn before it: from then on the
    // window shows no older state than the editor had when the move came.
    bool point_at(Point at) {
        if (at.x == pointer_.x && at.y == pointer_.y) {
            // No move, no sign: away first, until the arrow is gone.
            park_pointer();
            if (!window_.wait_until([&](const Screen& now) { return !arrow_shown(now, at); },
                                    last_))
                return false;
        }
        const Point p = window_.to_window(at);
        if (xdotool({"mousemove", "--window", std::to_string(window_id_), std::to_string(p.x),
                     std::to_string(p.y)}) != 0)
            return false;
        pointer_ = at;
        return window_.wait_until([&](const Screen& now) { return arrow_shown(now, at); }, last_);
    }

    // Clicks the left button on the target as a person would: the release
    // follows only once the window shows that the editor saw the press, so
    // that press and release never reach it in one poll. The press is told
    // from the window as it shows once the arrow is there: a change that the
    // editor drew before it but showed later is no sign of it, and a press
    // that draws again what the window still showed (a menu closed after its
    // command, then opened again) still is. Where the release shows, the click
    // ends once it does: a menu judges a release where the pointer is when it
    // looks, so the pointer stays until the editor has looked. Our arrow is no
    // sign of either.
    void click(const Target& target) {
        const bool pointed = point_at(target.at);
        if (!pointed)
            write_rgb_png(test_out() / "smoke_pointer_missing.png", last_);
        ASSERT_TRUE(pointed) << "the arrow never showed at (" << target.at.x << ", " << target.at.y
                             << ")";
        const Rect arrow{target.at.x, target.at.y, 12, 17};
        // Whether the target's area differs between the two screens.
        const auto changed = [&](const Screen& now, const Screen& from) {
            const Rect& r = target.reacts;
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, now.height); ++y)
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, now.width); ++x) {
                    if (arrow.holds(x, y))
                        continue;
                    const std::size_t i = (static_cast<std::size_t>(y) * now.width + x) * 3;
                    if (!std::equal(&now.rgb[i], &now.rgb[i] + 3, &from.rgb[i]))
                        return true;
                }
            return false;
        };
        const Screen before = last_;
        ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
        const bool pressed =
            window_.wait_until([&](const Screen& now) { return changed(now, before); }, last_);
        ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
        if (!pressed) {
            write_rgb_png(test_out() / "smoke_press_before.png", before);
            write_rgb_png(test_out() / "smoke_press_last.png", last_);
        }
        ASSERT_TRUE(pressed) << "the press at (" << target.at.x << ", " << target.at.y
                             << ") never showed";
        if (!target.release_shows)
            return;
        const Screen held = last_;
        const bool released =
            window_.wait_until([&](const Screen& now) { return changed(now, held); }, last_);
        if (!released)
            write_rgb_png(test_out() / "smoke_release_last.png", last_);
        ASSERT_TRUE(released) << "the release at (" << target.at.x << ", " << target.at.y
                              << ") never showed";
    }

    // Waits until the window shows the text in the form's colour.
    bool shows(const std::string& text, unsigned colour = editor_test::black) {
        const bool seen = window_.wait_until(
            [&](const Screen& screen) { return editor_test::shows(screen, text, colour); }, last_);
        if (!seen)
            write_rgb_png(test_out() / "smoke_missing.png", last_);
        return seen;
    }

    // Waits until the files in dir satisfy ready(), looking again at each change.
    bool files_become(const std::function<bool()>& ready) {
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch < 0)
            return ready();
        ::inotify_add_watch(watch, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
        const auto deadline = Clock::now() + patience;
        bool met = ready();
        while (!met) {
            pollfd fd{watch, POLLIN, 0};
            if (::poll(&fd, 1, remaining_ms(deadline)) <= 0)
                break;
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
            met = ready();
        }
        ::close(watch);
        return met;
    }

    // Closes the window as the window manager does and expects a clean end.
    void close_and_expect_clean_exit() {
        window_.request_close();
        const std::optional<int> status = editor_.wait(Clock::now() + patience);
        ASSERT_TRUE(status.has_value()) << "the editor did not end after its window was closed";
        const std::vector<std::string> tail = last_lines(dir / "morvane.log", 3);
        ASSERT_EQ(tail.size(), 3u);
        EXPECT_NE(tail[0].find(" - Heap is "), std::string::npos) << tail[0];
        EXPECT_NE(tail[1].find(" - Used/Free/Total Memory: "), std::string::npos) << tail[1];
        EXPECT_TRUE(tail[2].ends_with(" - Closing log file...")) << tail[2];
        const std::string output = read_file(dir / "output.txt");
        EXPECT_EQ(*status, 0) << output;
    }

    const Layout* layout_ = nullptr;
    std::string original_;
    Child editor_;
    unsigned long window_id_ = 0;
    EditorWindow window_;
    Screen last_;
    Point pointer_{-100, -100}; // where our arrow may show
};

TEST_F(SmokeTest, StepEditSaveAndCloseInARealWindow) {
    // What the headless editor shows after the same click.
    ASSERT_EQ(run("click next_button\nmove 0 0\nwait 1\nsnapshot next.png\n").status, 0);
    const Screen expected = shot("next.png");
    ASSERT_EQ(expected.width, 640);
    fs::remove(dir / "morvane.log");
    fs::remove(dir / "next.png");

    start_editor();
    if (HasFatalFailure())
        return;
    click(layout_->next);
    park_pointer();
    const bool same = window_.wait_until([&](const Screen& s) { return s == expected; }, last_);
    if (!same) {
        write_rgb_png(test_out() / "smoke_next_shown.png", last_);
        write_rgb_png(test_out() / "smoke_next_expected.png", expected);
    }
    ASSERT_TRUE(same) << "the window after Next differs from the headless editor's screen";
    EXPECT_TRUE(editor_test::shows(last_, "Spell   2 of   3"));
    EXPECT_TRUE(editor_test::shows(last_, "Bramble Ward"));

    // A new name for record 2: the edit position at the end, the old name
    // rubbed out, the new one typed.
    const Rect& name = layout_->name;
    click({{name.x + name.width - 4, name.y + name.height / 2}, name});
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    std::vector<std::string> keys = {"key", "--delay", "20"};
    keys.insert(keys.end(), fixture_names[1].size(), "BackSpace");
    ASSERT_EQ(xdotool(keys), 0);
    ASSERT_EQ(xdotool({"type", "--delay", "20", "Quill Storm"}), 0);
    park_pointer();
    ASSERT_TRUE(shows("Quill Storm"));
    EXPECT_FALSE(editor_test::shows(last_, "Bramble Ward"));

    // File, Save: under the current name, without a dialog.
    click(layout_->file_menu);
    ASSERT_TRUE(shows("Save As")) << "the File menu did not open";
    const std::string wanted_bytes = renamed(1, "Quill Storm");
    click(layout_->file_save);
    const fs::path backup = dir / "spells.std.bak";
    EXPECT_TRUE(files_become([&] {
        return fs::exists(backup) && read_file(dir / "spells.std") == wanted_bytes;
    })) << "the saved file does not hold the new name in record 2 and the rest unchanged";
    EXPECT_EQ(read_file(backup), original_) << "the backup does not hold the file as it was";

    // PgUp moves on to the next record in the window, too.
    park_pointer();
    ASSERT_EQ(xdotool({"key", "Prior"}), 0);
    EXPECT_TRUE(shows("Spell   3 of   3"));
    EXPECT_TRUE(shows("Cinder Veil"));

    close_and_expect_clean_exit();
}

TEST_F(SmokeTest, TheSaveButtonSavesThroughTheFileDialog) {
    // The form as the headless editor shows it at start.
    ASSERT_EQ(run("snapshot start.png\n").status, 0);
    const Screen form = shot("start.png");
    ASSERT_EQ(form.width, 640);
    fs::remove(dir / "morvane.log");
    fs::remove(dir / "start.png");

    start_editor();
    if (HasFatalFailure())
        return;
    click(layout_->save);
    park_pointer();
    ASSERT_TRUE(shows("Save Spells", editor_test::white)) << "the file dialog did not open";
    EXPECT_TRUE(shows("spells.std")) << "the dialog does not offer the current name";
    // The dialog's own Save button: its caption inside the dialog, above the form's buttons.
    const std::optional<Point> caption =
        find_text(last_, "Save", editor_test::black, {100, 50, 540, layout_->save.reacts.y - 60});
    ASSERT_TRUE(caption.has_value()) << "no Save button on the dialog";
    click({{caption->x + 16, caption->y + 4}, {caption->x - 4, caption->y - 3, 20, 14}});
    const fs::path backup = dir / "spells.std.bak";
    EXPECT_TRUE(files_become([&] { return fs::exists(backup); })) << "nothing was saved";
    EXPECT_EQ(read_file(dir / "spells.std"), original_) << "the records changed on the way";
    EXPECT_EQ(read_file(backup), original_);
    // The dialog gives back the form as it was; only the buttons' looks and
    // the status line, which tells of the save, may differ.
    park_pointer();
    const bool intact = window_.wait_until(
        [&](const Screen& now) {
            return same_above(now, form, layout_->save.reacts.y - 1, layout_->status);
        },
        last_);
    if (!intact) {
        write_rgb_png(test_out() / "smoke_form_before.png", form);
        write_rgb_png(test_out() / "smoke_form_after.png", last_);
    }
    EXPECT_TRUE(intact) << "the form is not intact after the dialog closed";

    close_and_expect_clean_exit();
}

TEST_F(SmokeTest, AQuickClickOnSaveAsOpensTheSaveDialog) {
    start_editor();
    if (HasFatalFailure())
        return;
    // File, Save: the menu keeps Save highlighted for its next opening.
    click(layout_->file_menu);
    ASSERT_TRUE(shows("Save As")) << "the File menu did not open";
    click(layout_->file_save);
    const fs::path backup = dir / "spells.std.bak";
    ASSERT_TRUE(files_become([&] { return fs::exists(backup); })) << "File, Save saved nothing";
    click(layout_->file_menu);
    ASSERT_TRUE(shows("Save As")) << "the File menu did not open again";
    // A quick click on Save As, as a tap or xdotool click gives it: the editor
    // is held still while the pointer moves there and the button goes down and
    // up, so that it reads press and release in one poll.
    const Point p = window_.to_window(layout_->file_save_as.at);
    ASSERT_EQ(::kill(editor_.pid(), SIGSTOP), 0);
    const int sent =
        xdotool({"mousemove", "--window", std::to_string(window_id_), std::to_string(p.x),
                 std::to_string(p.y), "mousedown", "1", "mouseup", "1"});
    ASSERT_EQ(::kill(editor_.pid(), SIGCONT), 0);
    ASSERT_EQ(sent, 0);
    // The pointer stays on Save As until the dialog shows: the menu judges the
    // press and the release where the pointer is when it reads them, and a move
    // away that came in the same poll would take the click off the panel.
    ASSERT_TRUE(shows("Save Spells", editor_test::white)) << "Save As did not open the file dialog";
    park_pointer();
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    ASSERT_TRUE(shows("Spell   1 of   3")) << "the dialog did not close";
    EXPECT_EQ(read_file(dir / "spells.std"), original_);

    close_and_expect_clean_exit();
}

TEST_F(SmokeTest, ClosingTheWindowOverTheAboutBoxEndsWithoutSaving) {
    start_editor();
    if (HasFatalFailure())
        return;
    click(layout_->help_menu);
    ASSERT_TRUE(shows("Debug")) << "the Help menu did not open";
    click(layout_->help_about);
    park_pointer();
    ASSERT_TRUE(shows("About Morvane", editor_test::white)) << "the About box did not open";

    close_and_expect_clean_exit();
    EXPECT_EQ(read_file(dir / "spells.std"), original_);
    EXPECT_FALSE(fs::exists(dir / "spells.std.bak"));
}

// The window shows the program's icon, the design the installed icons are made from.
TEST_F(SmokeTest, TheWindowCarriesTheProgramsIcon) {
    start_editor();
    if (HasFatalFailure())
        return;
    const std::vector<unsigned long> icon = window_.icon();
    const auto expected = platform::program_icon_argb();
    ASSERT_EQ(icon.size(), 2 + expected.size());
    EXPECT_EQ(icon[0], static_cast<unsigned long>(platform::icon_size));
    EXPECT_EQ(icon[1], static_cast<unsigned long>(platform::icon_size));
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        wrong += (icon[2 + i] & 0xFFFFFFFFUL) != expected[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "pixels of the window icon differ from the design";
    close_and_expect_clean_exit();
}

// Killed with edits stored but not saved, the editor gives them back at its
// next start: the recovery file beside the spell file is offered, taken, and
// saved byte for byte as typed.
TEST_F(SmokeTest, AKilledEditorGivesBackItsStoredEditsAtTheNextStart) {
    ASSERT_TRUE(give_keysym_a_key(XK_odiaeresis)) << "no key could be given to o-umlaut";
    start_editor();
    if (HasFatalFailure())
        return;
    const Rect& name = layout_->name;
    click({{name.x + name.width - 4, name.y + name.height / 2}, name});
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    std::vector<std::string> keys = {"key", "--delay", "20"};
    keys.insert(keys.end(), fixture_names[0].size(), "BackSpace");
    ASSERT_EQ(xdotool(keys), 0);
    ASSERT_EQ(xdotool({"type", "--delay", "20", "Fr\u00f6st Ward"}), 0);
    ASSERT_EQ(xdotool({"key", "Prior"}), 0); // stored: the next spell is shown
    park_pointer();
    ASSERT_TRUE(shows("Spell   2 of   3"));
    const fs::path recovery = dir / ".spells.std.morvane-recover";
    const auto holds_changes = [&] {
        return read_file(recovery).find("\nunsaved 1\n") != std::string::npos;
    };
    ASSERT_TRUE(files_become(holds_changes)) << "no recovery file";

    ASSERT_EQ(::kill(editor_.pid(), SIGKILL), 0);
    ASSERT_EQ(editor_.wait(Clock::now() + patience), std::optional<int>(-1));
    EXPECT_EQ(read_file(dir / "spells.std"), original_);

    start_editor();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(shows("were found. Recover them?")) << "the recovery was not offered";
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0); // Yes
    ASSERT_TRUE(shows("Spell   2 of   3")) << "not back at the spell of the last change";
    ASSERT_EQ(xdotool({"key", "Next"}), 0);
    ASSERT_TRUE(shows("Fr\x94st Ward")) << "the recovered name is not shown";
    EXPECT_EQ(read_file(dir / "spells.std"), original_); // nothing written before Save
    ASSERT_EQ(xdotool({"key", "ctrl+s"}), 0);
    std::string wanted = original_;
    const std::string typed = "Fr\x94st Ward";
    std::fill_n(wanted.begin() + 47, 24, '\0');
    std::copy(typed.begin(), typed.end(), wanted.begin() + 47);
    EXPECT_TRUE(files_become([&] { return read_file(dir / "spells.std") == wanted; }))
        << "the saved file does not hold the recovered name and the rest unchanged";
    EXPECT_TRUE(files_become([&] { return !holds_changes(); }))
        << "the save left the recovery file's changes";
    close_and_expect_clean_exit();
}

// The title names the file the next Save writes, by its real name, with " *"
// while the table differs from it: after a Load of a file with spaces and
// letters beyond ASCII in its name, after an edit, and after a save.
TEST_F(SmokeTest, TheTitleFollowsTheLoadedFileAndItsChanges) {
    ASSERT_TRUE(give_keysym_a_key(XK_odiaeresis)) << "no key could be given to o-umlaut";
    const std::string other = "Fr\u00f6st long name.std";
    write_spells(dir / other, {"Ice Bolt", "Snow Ward"});
    start_editor();
    if (HasFatalFailure())
        return;
    std::string title;
    EXPECT_TRUE(window_.wait_for_title("Morvane - spells.std", title)) << title;

    // Ctrl+O, then the name typed in place of the one the dialog proposes.
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    ASSERT_EQ(xdotool({"key", "ctrl+o"}), 0);
    ASSERT_TRUE(shows("Load Spells", editor_test::white)) << "the file dialog did not open";
    const Rect name_field{124, 74, 144, 10};
    click({{name_field.x + name_field.width - 4, name_field.y + 5}, name_field});
    park_pointer();
    std::vector<std::string> keys = {"key", "--delay", "20", "End"};
    keys.insert(keys.end(), 12, "BackSpace");
    ASSERT_EQ(xdotool(keys), 0);
    ASSERT_EQ(xdotool({"type", "--delay", "20", other}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(shows("Ice Bolt")) << "the other file was not loaded";
    EXPECT_TRUE(window_.wait_for_title("Morvane - " + other, title)) << title;

    // An edit marks it; Ctrl+S saves it under its name and the mark goes.
    const Rect& name = layout_->name;
    click({{name.x + name.width - 4, name.y + name.height / 2}, name});
    ASSERT_EQ(xdotool({"type", "--delay", "20", "s"}), 0);
    EXPECT_TRUE(window_.wait_for_title("Morvane - " + other + " *", title)) << title;
    ASSERT_EQ(xdotool({"key", "ctrl+s"}), 0);
    EXPECT_TRUE(window_.wait_for_title("Morvane - " + other, title)) << title;
    EXPECT_EQ(read_spells(dir / other).at(0).name, std::string("Ice Bolts"));
    close_and_expect_clean_exit();
}

// The window may be made smaller than the screen: the view scales down.
TEST_F(SmokeTest, TheWindowAsksForNoMinimumSize) {
    start_editor();
    if (HasFatalFailure())
        return;
    const auto [width, height] = window_.minimum_size();
    EXPECT_LT(width, 640);
    EXPECT_LT(height, 480);
    close_and_expect_clean_exit();
}

// Down and Esc in the open target list store nothing; the Load dialog takes
// the name typed at once.
TEST_F(SmokeTest, AClosedListStoresNothingAndTheLoadDialogTakesTheTypedName) {
    write_spells(dir / "other.std", {"Omega Ray", "Psi Knot"});
    start_editor();
    if (HasFatalFailure())
        return;
    click(layout_->target_arrow);
    park_pointer();
    ASSERT_TRUE(shows("Area: Range")) << "the target list did not open";
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    ASSERT_EQ(xdotool({"key", "--delay", "20", "Down", "Escape", "ctrl+s"}), 0);
    const fs::path backup = dir / "spells.std.bak";
    ASSERT_TRUE(files_become([&] { return fs::exists(backup); })) << "Ctrl+S saved nothing";
    EXPECT_EQ(read_file(dir / "spells.std"), original_) << "the cancelled choice was stored";
    EXPECT_TRUE(shows("aster"))
        << "the list does not show the target it had"; // the cursor may hide the C

    ASSERT_EQ(xdotool({"key", "ctrl+o"}), 0);
    ASSERT_TRUE(shows("Load Spells", editor_test::white)) << "the Load dialog did not open";
    ASSERT_TRUE(shows("spells.std", editor_test::white)) << "the name is not selected";
    ASSERT_EQ(xdotool({"type", "--delay", "20", "other.std"}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(shows("Omega Ray")) << "the typed name was not loaded";
    EXPECT_TRUE(shows("Spell   1 of   2"));

    close_and_expect_clean_exit();
}

// The X server's CLIPBOARD selection: who owns it, told as it changes.
class ClipboardWatch {
public:
    ClipboardWatch() {
        display_ = XOpenDisplay(nullptr);
        int error_base = 0;
        if (display_ == nullptr || !XFixesQueryExtension(display_, &event_base_, &error_base))
            return;
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_),
                                   XInternAtom(display_, "CLIPBOARD", False),
                                   XFixesSetSelectionOwnerNotifyMask);
        XSync(display_, False);
        ready_ = true;
    }
    ~ClipboardWatch() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;

    bool ready() const { return ready_; }

    // Waits until a client takes the selection; false when none did within the patience.
    bool taken() {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == event_base_ + XFixesSelectionNotify &&
                    reinterpret_cast<XFixesSelectionNotifyEvent&>(event).owner != 0)
                    return true;
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            if (::poll(&fd, 1, remaining_ms(deadline)) <= 0)
                return false;
        }
    }

private:
    Display* display_ = nullptr;
    int event_base_ = 0;
    bool ready_ = false;
};

// Ctrl+A and Ctrl+C in the Name put it on the X clipboard as UTF-8; Ctrl+A
// and Ctrl+V put what another program copied there into the Name as code page
// 437 bytes, which Ctrl+S saves.
TEST_F(SmokeTest, ACopyAndAPasteGoThroughTheXClipboard) {
    if (!on_path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps installs it)";
    start_editor();
    if (HasFatalFailure())
        return;
    ClipboardWatch clipboard;
    ASSERT_TRUE(clipboard.ready()) << "the X server has no XFIXES extension";
    const Rect& name = layout_->name;
    click({{name.x + name.width - 4, name.y + name.height / 2}, name});
    park_pointer();
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    ASSERT_EQ(xdotool({"key", "--delay", "20", "ctrl+a"}), 0);
    ASSERT_TRUE(shows("Amber Lance", editor_test::white)) << "Ctrl+A selected nothing";
    ASSERT_EQ(xdotool({"key", "ctrl+c"}), 0);
    ASSERT_TRUE(clipboard.taken()) << "Ctrl+C took no clipboard";
    std::string copied;
    ASSERT_EQ(run_tool({"xclip", "-o", "-selection", "clipboard"}, &copied), 0);
    EXPECT_EQ(copied, "Amber Lance");

    // Another program copies a name; the editor pastes it over the selected one.
    const fs::path text = dir / "clip.txt";
    std::ofstream(text, std::ios::binary) << "Fr\xC3\xB6st\xC3\xA9 Spear";
    std::vector<std::string> args = {"xclip",     "-quiet", "-selection",
                                     "clipboard", "-i",     text.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xclip", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    Child owner; // serves the clipboard until the test ends
    ASSERT_TRUE(owner.adopt(pid));
    ASSERT_TRUE(clipboard.taken()) << "xclip took no clipboard";
    ASSERT_EQ(xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+v"}), 0);
    ASSERT_TRUE(shows("Fr\x94st\x82 Spear")) << "the paste did not show";
    ASSERT_EQ(xdotool({"key", "ctrl+s"}), 0);
    const std::string wanted_bytes = renamed(0, "Fr\x94st\x82 Spear");
    EXPECT_TRUE(files_become([&] { return read_file(dir / "spells.std") == wanted_bytes; }))
        << "the saved file does not hold the pasted name";

    close_and_expect_clean_exit();
}

// Another program changes the file: the window's return to the focus tells
// it on the status line, and Ctrl+S asks before writing over it; Reload
// loads the file from disk and keeps the edit as the copy's .old.
TEST_F(SmokeTest, AFileChangedOnDiskIsToldAtTheFocusAndAskedAboutAtSave) {
    start_editor();
    if (HasFatalFailure())
        return;
    store_an_edit();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(run_tool({(fs::path(MORVANE_BINARY_DIR) / "spelltool").string(), "set",
                        (dir / "spells.std").string(), "--where", "record=3", "cost=999"}),
              0);
    const std::string theirs = read_file(dir / "spells.std");
    // The focus goes to the desktop and comes back.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window_id_)}), 0);
    ASSERT_TRUE(shows("spells.std was changed by another program since it was loaded."))
        << "the focus's return did not tell of the change";
    ASSERT_EQ(xdotool({"key", "ctrl+s"}), 0);
    ASSERT_TRUE(shows("Save over it?")) << "Ctrl+S did not ask";
    EXPECT_EQ(read_file(dir / "spells.std"), theirs);
    ASSERT_EQ(xdotool({"key", "--delay", "20", "Tab", "Return"}), 0); // Reload
    ASSERT_TRUE(shows("Loaded spells.std again"));
    EXPECT_EQ(read_file(dir / "spells.std"), theirs);
    const std::string kept = read_file(dir / (std::string(recovery_name) + ".old"));
    EXPECT_NE(kept.find(fixture_names[0] + "Z"), std::string::npos)
        << "the edit was not kept aside";
    close_and_expect_clean_exit();
    EXPECT_EQ(read_file(dir / "spells.std"), theirs);
}

// A second editor on the file while the window runs keeps its own copy, and
// the window's save removes only the window's.
TEST_F(SmokeTest, ASecondEditorKeepsItsOwnCopyAndTheWindowsSaveLeavesIt) {
    start_editor();
    if (HasFatalFailure())
        return;
    store_an_edit();
    if (HasFatalFailure())
        return;
    const editor_test::RunResult second =
        run("snapshot told.png\nkey Enter\nclick cost\nkey End\ntype 7\n"
            "key PgUp\nclick exit_button\n");
    EXPECT_EQ(second.status, 3) << second.errors; // left asking, as when killed
    EXPECT_TRUE(
        editor_test::shows(shot("told.png"), "spells.std is open in another Morvane (process " +
                                                 std::to_string(editor_.pid()) + ")."));
    const fs::path theirs = dir / (std::string(recovery_name) + ".2");
    ASSERT_TRUE(holds_changes(theirs));
    const std::string second_copy = read_file(theirs);
    ASSERT_EQ(xdotool({"key", "ctrl+s"}), 0);
    EXPECT_TRUE(files_become([&] { return !holds_changes(dir / recovery_name); }))
        << "the window's save left its copy's changes";
    EXPECT_EQ(read_file(theirs), second_copy) << "the window's save touched the other copy";
    close_and_expect_clean_exit();
    EXPECT_FALSE(fs::exists(dir / recovery_name));
    EXPECT_EQ(read_file(theirs), second_copy);
}

// A link put in the copy's place while the window runs is moved aside, and
// the file it names is left as it was.
TEST_F(SmokeTest, TheWindowsRecoveryCopyFollowsNoLink) {
    start_editor();
    if (HasFatalFailure())
        return;
    const fs::path copy = dir / recovery_name;
    ASSERT_TRUE(files_become([&] { return fs::exists(copy); })) << "no claim on the file";
    const fs::path important = dir / "important.txt";
    std::ofstream(important) << "a user's notes\n";
    fs::remove(copy);
    fs::create_symlink(important, copy);
    store_an_edit();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(read_file(important), "a user's notes\n");
    EXPECT_TRUE(fs::is_symlink(dir / (std::string(recovery_name) + ".old")));
    ASSERT_EQ(::kill(editor_.pid(), SIGKILL), 0);
    ASSERT_EQ(editor_.wait(Clock::now() + patience), std::optional<int>(-1));
    EXPECT_EQ(read_file(important), "a user's notes\n");
}

} // namespace
