// The SDL window under a private X server agrees with the headless framebuffer,
// and input sent to the window with xdotool arrives as driver and BIOS values.

#include "platform/backend.h"
#include "platform/conkbd.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/headless/pngwrite.h"
#include "platform/mousedrv.h"
#include "platform/sdl/sdlbackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

// SDL's D-Bus library keeps a buffer until the process ends; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string file = dirs.substr(start, end - start) + "/" + program;
        if (access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs a program with fixed arguments and waits for it; its exit status, or -1.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What a program with fixed arguments writes to its standard output.
std::string output_of(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n = 0; started && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (started)
        waitpid(pid, nullptr, 0);
    return out;
}

// A private X server for the whole test program.
class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        if (!on_path("Xvfb"))
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // The server ends with this test program, even when it crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            pid_ = 0;
            return;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    static inline bool installed = false;
    static inline std::string display_;

private:
    pid_t pid_ = 0;
};

const bool registered = [] {
    XServer::installed = on_path("Xvfb");
    ::testing::AddGlobalTestEnvironment(new XServer);
    return true;
}();

// Draws the same scene through whichever back end is installed.
void draw_scene() {
    for (int c = 0; c < 16; ++c) {
        platform::setfillstyle(platform::SOLID_FILL, c);
        platform::bar(c * 40, 0, c * 40 + 39, 59);
        platform::setcolor(15 - c);
        platform::outtextxy(c * 40 + 4, 26, "Ab\x18\xFB");
    }
    platform::setcolor(14);
    platform::line(0, 479, 639, 60);
    platform::rectangle(100, 100, 300, 200);
    platform::setfillstyle(platform::SOLID_FILL, 9);
    platform::bar(101, 101, 299, 199);
    std::vector<std::uint8_t> block(platform::imagesize(0, 0, 79, 59));
    platform::getimage(0, 0, 79, 59, block.data());
    platform::putimage(400, 300, block.data(), platform::COPY_PUT);
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XServer::installed)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(XServer::display_.empty()) << "Xvfb did not start";
        platform::mouse_driver_clear();
        platform::key_queue_clear();
        title_ = "Morvane test " + std::to_string(getpid());
    }

    void TearDown() override {
        platform::closegraph();
        platform::set_backend(nullptr);
    }

    // Opens graphics in a window of the given scale (0: the largest that fits).
    void open_window(int scale) {
        sdl_ = std::make_unique<platform::SdlBackend>(title_, scale);
        platform::set_backend(sdl_.get());
        int driver = platform::DETECT, mode = 0;
        platform::initgraph(&driver, &mode, "");
        ASSERT_EQ(platform::graphresult(), platform::grOk) << sdl_->last_error();
    }

    // Polls as the program's loop does until done() holds or 5 s have passed.
    static bool poll_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            platform::poll(platform::Query::other);
            if (done())
                return true;
        }
        return false;
    }

    int xdotool(std::vector<std::string> args) {
        if (!on_path("xdotool")) {
            ADD_FAILURE() << "xdotool is not installed (scripts/install-deps installs it)";
            return -1;
        }
        std::vector<std::string> full = {"xdotool"};
        for (auto& a : args)
            full.push_back(std::move(a));
        return run(std::move(full));
    }

    std::string title_;
    std::unique_ptr<platform::SdlBackend> sdl_;
};

TEST_F(SdlWindowTest, TheWindowShowsTheHeadlessFramebufferPixelForPixel) {
    std::vector<std::uint8_t> expected;
    {
        platform::HeadlessBackend host;
        platform::set_backend(&host);
        int driver = platform::DETECT, mode = 0;
        platform::initgraph(&driver, &mode, "");
        ASSERT_EQ(platform::graphresult(), platform::grOk);
        draw_scene();
        expected.assign(platform::framebuffer(),
                        platform::framebuffer() + platform::screen_width * platform::screen_height);
        platform::closegraph();
        platform::set_backend(nullptr);
    }
    open_window(1);
    draw_scene();
    platform::flush_screen();
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(sdl_->capture(shown)) << sdl_->last_error();
    std::size_t diff = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != platform::vga_palette[expected[i]] && diff++ == 0)
            first = i;
    if (diff != 0) {
        std::string error;
        const char* out = std::getenv("MORVANE_TEST_OUT");
        platform::write_png(std::string(out != nullptr ? out : ".") + "/sdl_expected.png",
                            expected.data(), platform::screen_width, platform::screen_height,
                            error);
    }
    EXPECT_EQ(diff, 0u) << "first at (" << first % 640 << ", " << first / 640 << "): shown "
                        << std::hex << shown[first];
}

TEST_F(SdlWindowTest, ThePointerIsShownOverTheImageButNeverInTheFramebuffer) {
    open_window(1);
    platform::setfillstyle(platform::SOLID_FILL, 2);
    platform::bar(0, 0, 639, 479);
    platform::mouse_reset();
    platform::mouse_set_position(200, 150);
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(sdl_->capture(shown));
    EXPECT_EQ(shown[150 * 640 + 200], platform::vga_palette[2]) << "hidden pointer";
    platform::mouse_show();
    ASSERT_TRUE(sdl_->capture(shown));
    EXPECT_EQ(shown[150 * 640 + 200], platform::vga_palette[0]) << "the arrow's tip";
    EXPECT_EQ(shown[(150 + 5) * 640 + 202], platform::vga_palette[15]) << "the arrow's body";
    EXPECT_EQ(shown[150 * 640 + 199], platform::vga_palette[2]);
    EXPECT_EQ(platform::getpixel(200, 150), 2);
    std::vector<std::uint8_t> block(platform::imagesize(195, 145, 215, 170));
    platform::getimage(195, 145, 215, 170, block.data());
    platform::putimage(300, 300, block.data(), platform::COPY_PUT);
    EXPECT_EQ(platform::getpixel(305, 305), 2) << "saved images never hold the pointer";

    // Off the window the desktop's pointer shows instead of ours.
    SDL_Event crossing{};
    crossing.type = SDL_WINDOWEVENT;
    crossing.window.event = SDL_WINDOWEVENT_LEAVE;
    ASSERT_EQ(SDL_PushEvent(&crossing), 1);
    EXPECT_TRUE(poll_until([&] {
        return sdl_->capture(shown) && shown[150 * 640 + 200] == platform::vga_palette[2];
    }));
    crossing.window.event = SDL_WINDOWEVENT_ENTER;
    ASSERT_EQ(SDL_PushEvent(&crossing), 1);
    EXPECT_TRUE(poll_until([&] {
        return sdl_->capture(shown) && shown[150 * 640 + 200] == platform::vga_palette[0];
    }));
}

TEST_F(SdlWindowTest, TheLargestScaleThatFitsTheDesktop) {
    open_window(0);
    EXPECT_EQ(sdl_->scale(), 2) << "1280 x 1024 holds 1280 x 960";
}

TEST_F(SdlWindowTest, ClicksArriveAsDriverValuesInFramebufferPixels) {
    open_window(2);
    platform::mouse_reset();
    platform::poll(platform::Query::other);
    ASSERT_EQ(xdotool({"search", "--sync", "--name", title_, "mousemove", "--window", "%1", "201",
                       "101", "click", "1"}),
              0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().release_count[0] > 0; }));
    const auto press = platform::mouse_press_data(0);
    const auto release = platform::mouse_release_data(0);
    EXPECT_EQ(press.count, 1);
    EXPECT_EQ(press.x, 100);
    EXPECT_EQ(press.y, 50);
    EXPECT_EQ(release.count, 1);
    EXPECT_EQ(release.x, 100);
    const auto status = platform::mouse_status();
    EXPECT_EQ(status.x, 100);
    EXPECT_EQ(status.y, 50);
    EXPECT_EQ(status.buttons, 0);

    ASSERT_EQ(xdotool({"search", "--name", title_, "mousemove", "--window", "%1", "41", "21",
                       "click", "3"}),
              0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().release_count[1] > 0; }));
    const auto right = platform::mouse_press_data(1);
    EXPECT_EQ(right.count, 1);
    EXPECT_EQ(right.x, 20);
    EXPECT_EQ(right.y, 10);
}

TEST_F(SdlWindowTest, AResizedWindowIsLetterboxedAndTheMouseStillInFramebufferPixels) {
    open_window(1);
    platform::mouse_reset();
    ASSERT_EQ(xdotool({"search", "--sync", "--name", title_, "windowsize", "%1", "1400", "1000"}),
              0);
    // 1400 x 1000 holds the image twice: 1280 x 960 with 60 and 20 pixels of border.
    ASSERT_TRUE(poll_until([&] { return sdl_->scale() == 2; }));
    ASSERT_EQ(xdotool({"search", "--name", title_, "mousemove", "--window", "%1", "85", "47",
                       "click", "1"}),
              0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().release_count[0] > 0; }));
    const auto press = platform::mouse_press_data(0);
    EXPECT_EQ(press.x, 12);
    EXPECT_EQ(press.y, 13);
    ASSERT_EQ(xdotool({"search", "--name", title_, "mousemove", "--window", "%1", "10", "5"}), 0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().motion_unread; }));
    EXPECT_EQ(platform::mouse_status().x, 0) << "the border is outside the screen";
    EXPECT_EQ(platform::mouse_status().y, 0);
}

// Where the screen's image sits in a window of a size, and how large it is there.
struct ViewCase {
    int window_w, window_h;
    int x, y, w, h;
};

TEST_F(SdlWindowTest, AtAnySizeTheScreenIsShownInsideTheWindowAndTheMouseFollows) {
    open_window(1);
    platform::mouse_reset();
    // No colour 0 in the picture, so that black shows only around it.
    for (int y = 0; y < platform::screen_height; y += 16)
        for (int x = 0; x < platform::screen_width; x += 8) {
            platform::setfillstyle(platform::SOLID_FILL, 1 + (x / 8 + y / 16 * 3) % 15);
            platform::bar(x, y, x + 7, y + 15);
        }
    platform::flush_screen();
    // The desktop's pointer away from every size of the window.
    ASSERT_EQ(xdotool({"mousemove", "0", "0"}), 0);
    // The window manager's minimum size is only a hint: without one any size is possible.
    const ViewCase cases[] = {
        {500, 400, 0, 12, 500, 375}, {1, 1, 0, 0, 1, 1},         {639, 479, 0, 0, 638, 479},
        {640, 1, 319, 0, 1, 1},      {1, 480, 0, 239, 1, 1},     {2000, 300, 800, 0, 400, 300},
        {320, 240, 0, 0, 320, 240},  {641, 481, 0, 0, 640, 480}, {1300, 961, 10, 0, 1280, 960},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.window_w) + " x " + std::to_string(c.window_h));
        ASSERT_EQ(xdotool({"search", "--name", title_, "windowsize", "%1",
                           std::to_string(c.window_w), std::to_string(c.window_h)}),
                  0);
        std::vector<std::uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(poll_until([&] {
            return sdl_->capture_window(shown, w, h) && w == c.window_w && h == c.window_h;
        }));
        const std::uint32_t black = platform::vga_palette[0];
        std::size_t stray = 0, holes = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const std::uint32_t px = shown[static_cast<std::size_t>(y) * w + x];
                stray += !inside && px != black ? 1 : 0;
                holes += inside && px == black ? 1 : 0;
            }
        EXPECT_EQ(stray, 0u) << "drawn outside the image's place";
        EXPECT_EQ(holes, 0u) << "parts of the image's place left empty";

        // At points over the image the mouse lands on the framebuffer pixel shown there.
        for (int i = 0; i < 5; ++i) {
            const int wx = c.x + c.w * (2 * i + 1) / 10;
            const int wy = c.y + c.h * (9 - 2 * i) / 10;
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = wx;
            motion.motion.y = wy;
            ASSERT_EQ(SDL_PushEvent(&motion), 1);
            ASSERT_TRUE(poll_until([] {
                return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION,
                                      SDL_MOUSEMOTION) == 0;
            }));
            const auto mouse = platform::mouse_status();
            EXPECT_EQ(platform::vga_palette[platform::getpixel(mouse.x, mouse.y)],
                      shown[static_cast<std::size_t>(wy) * w + wx])
                << "window (" << wx << ", " << wy << ") at (" << mouse.x << ", " << mouse.y << ")";
            EXPECT_NEAR(mouse.x, (wx - c.x) * 640.0 / c.w, 640.0 / c.w + 1);
            EXPECT_NEAR(mouse.y, (wy - c.y) * 480.0 / c.h, 480.0 / c.h + 1);
        }
    }
}

TEST_F(SdlWindowTest, KeysArriveAsBiosPairs) {
    open_window(1);
    ASSERT_EQ(xdotool({"search", "--sync", "--name", title_, "mousemove", "--window", "%1", "320",
                       "240"}),
              0);
    ASSERT_EQ(xdotool({"search", "--name", title_, "windowfocus", "--sync", "%1"}), 0);
    // Sixteen keys at once: more than the type-ahead queue holds, none may be lost.
    ASSERT_EQ(xdotool({"key", "--delay", "5", "a", "shift+a", "Return", "BackSpace", "Tab",
                       "shift+Tab", "Escape", "Up", "Delete", "F1", "F12", "ctrl+Home",
                       "ctrl+Prior", "alt+y", "ctrl+c", "KP_Home"}),
              0);
    const std::vector<int> expected = {'a', 'A', 13,  8, 9,   0, 15,  27, 0,  72, 0, 83, 0,
                                       59,  0,   134, 0, 119, 0, 132, 0,  21, 3,  0, 71};
    std::vector<int> got;
    poll_until([&] {
        while (platform::keys_waiting() != 0)
            got.push_back(platform::getch());
        return got.size() >= expected.size();
    });
    EXPECT_EQ(got, expected);
}

// Text input as SDL delivers it, without a key (an input method's) or after one.
void push_text(const char* text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&typed), 1);
}

// Key events as SDL delivers them: a key down, then the text it types.
void push_key(SDL_Scancode scancode, const char* text, bool repeat = false, Uint16 mod = 0,
              SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.repeat = repeat ? 1 : 0;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(scancode);
    down.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    if (text != nullptr)
        push_text(text);
}

void push_key_up(SDL_Scancode scancode) {
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    up.key.keysym.scancode = scancode;
    up.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
}

// The keys waiting, each as (character, scan code of a key without one).
std::vector<platform::KeyPair> read_pairs() {
    std::vector<platform::KeyPair> got;
    while (platform::keys_waiting() != 0) {
        const int ch = platform::getch();
        got.push_back({static_cast<std::uint8_t>(ch),
                       static_cast<std::uint8_t>(ch == 0 ? platform::getch() : 0)});
    }
    return got;
}

TEST_F(SdlWindowTest, HeldKeysRepeatAndTheLayoutGivesTheCharacter) {
    open_window(1);
    platform::key_queue_clear();
    push_key(SDL_SCANCODE_A, "a");
    push_key(SDL_SCANCODE_A, "a", true);
    push_key(SDL_SCANCODE_A, "a", true);
    push_key(SDL_SCANCODE_Q, "a");        // the Q position of a French keyboard
    push_key(SDL_SCANCODE_2, "\xC3\xA9"); // an accented letter: its code page 437 byte
    push_key(SDL_SCANCODE_DOWN, nullptr, true);
    push_key(SDL_SCANCODE_B, nullptr); // no text event: the US character
    poll_until([&] { return platform::keys_waiting() >= 7; });
    const std::vector<platform::KeyPair> expected = {{'a', 0},  {'a', 0}, {'a', 0}, {'a', 0},
                                                     {0x82, 0}, {0, 80},  {'b', 0}};
    EXPECT_EQ(read_pairs(), expected);
}

// Text input becomes one key per character the console holds; the others
// give no key and are left for the program as the refused character.
TEST_F(SdlWindowTest, TextInputBecomesCodePageBytesOrIsRefused) {
    open_window(1);
    platform::key_queue_clear();
    push_key(SDL_SCANCODE_SEMICOLON, "\xC3\xB6"); // a German keyboard's key
    push_text("\xC3\x9F\xC3\xB1!");               // an input method's text
    push_key(SDL_SCANCODE_E, "\xE2\x82\xAC");     // not in the code page
    push_key(SDL_SCANCODE_X, "x");
    poll_until([&] { return platform::keys_waiting() >= 5; });
    const std::vector<platform::KeyPair> expected = {
        {0x94, 0}, {0xE1, 0}, {0xA4, 0}, {'!', 0}, {'x', 0}};
    EXPECT_EQ(read_pairs(), expected);
    EXPECT_EQ(static_cast<std::uint32_t>(platform::take_refused_char()), 0x20ACU);
}

// A key of the program's own drops only the text it types itself: an input
// method's text after the key is released (no key down of its own) is typed.
TEST_F(SdlWindowTest, TextAfterAReleasedKeyIsTyped) {
    open_window(1);
    platform::key_queue_clear();
    push_key(SDL_SCANCODE_RETURN, nullptr);
    push_key_up(SDL_SCANCODE_RETURN);
    push_text("\xC3\xA9");
    push_key(SDL_SCANCODE_KP_5, "5", false, KMOD_NUM); // the keypad's key, its text dropped
    push_key_up(SDL_SCANCODE_KP_5);
    poll_until([&] { return platform::keys_waiting() >= 3; });
    const std::vector<platform::KeyPair> expected = {{'\r', 0}, {0x82, 0}, {'5', 0}};
    EXPECT_EQ(read_pairs(), expected);
}

// Right Alt is AltGr on most layouts: the character it types is a key, while
// the key's own US character (or none) makes it an Alt key as left Alt does.
TEST_F(SdlWindowTest, AltGrTypesItsCharacterAndIsAnAltKeyOtherwise) {
    open_window(1);
    platform::key_queue_clear();
    push_key(SDL_SCANCODE_Q, "@", false, KMOD_RALT);            // German AltGr+Q
    push_key(SDL_SCANCODE_E, "\xE2\x82\xAC", false, KMOD_RALT); // AltGr+E: the euro, refused
    push_key(SDL_SCANCODE_Y, "y", false, KMOD_RALT);            // a US right Alt
    push_key(SDL_SCANCODE_Y, "Y", false, KMOD_RALT | KMOD_LSHIFT);
    push_key(SDL_SCANCODE_Q, "a", false, KMOD_RALT, SDLK_a); // the Q position of a French keyboard
    push_key(SDL_SCANCODE_X, nullptr, false, KMOD_RALT);     // no text at all
    push_key(SDL_SCANCODE_A, "a", false, KMOD_LALT);         // left Alt: its text is dropped
    poll_until([&] { return platform::keys_waiting() >= 6; });
    const std::vector<platform::KeyPair> expected = {{'@', 0}, {0, 21}, {0, 21},
                                                     {0, 16},  {0, 45}, {0, 30}};
    EXPECT_EQ(read_pairs(), expected);
    EXPECT_EQ(static_cast<std::uint32_t>(platform::take_refused_char()), 0x20ACU);
}

// One wheel notch is one count; the sign is the program's: towards the user
// (scrolling down) is positive, whatever way the desktop set the wheel to turn.
TEST_F(SdlWindowTest, WheelNotchesArriveAsTheDriversCount) {
    open_window(1);
    platform::mouse_reset();
    ASSERT_EQ(xdotool({"search", "--sync", "--name", title_, "mousemove", "--window", "%1", "300",
                       "200", "click", "--repeat", "3", "--delay", "1", "5"}),
              0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().wheel >= 3; }));
    EXPECT_EQ(platform::mouse_wheel_motion(), 3);
    ASSERT_EQ(xdotool({"click", "4"}), 0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().wheel != 0; }));
    EXPECT_EQ(platform::mouse_wheel_motion(), -1);
    SDL_Event turned{};
    turned.type = SDL_MOUSEWHEEL;
    turned.wheel.y = -2;
    turned.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // the desktop's natural scrolling
    ASSERT_EQ(SDL_PushEvent(&turned), 1);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().wheel != 0; }));
    EXPECT_EQ(platform::mouse_wheel_motion(), 2);
}

// Alt+Enter asks for full screen and gives the program no key; in it the image
// shows at the largest integer scale, letterboxed, and the mouse stays in
// framebuffer pixels. A second Alt+Enter goes back to the window. Xvfb runs no
// window manager, so the test gives the window the sizes one would.
TEST_F(SdlWindowTest, AltEnterTogglesFullScreen) {
    open_window(1);
    platform::mouse_reset();
    platform::key_queue_clear();
    ASSERT_EQ(xdotool({"search", "--sync", "--name", title_, "windowfocus", "--sync", "%1"}), 0);
    ASSERT_EQ(xdotool({"key", "alt+Return"}), 0);
    ASSERT_TRUE(poll_until([&] { return sdl_->full_screen(); }));
    ASSERT_EQ(xdotool({"search", "--name", title_, "windowmove", "%1", "0", "0", "windowsize", "%1",
                       "1280", "1024"}),
              0);
    ASSERT_TRUE(poll_until([&] { return sdl_->scale() == 2; }))
        << "1280 x 1024 holds 1280 x 960, 32 pixels of border above and below";
    ASSERT_EQ(xdotool({"mousemove", "201", "133", "click", "1"}), 0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().release_count[0] > 0; }));
    const auto press = platform::mouse_press_data(0);
    EXPECT_EQ(press.x, 100);
    EXPECT_EQ(press.y, 50);
    ASSERT_EQ(xdotool({"mousemove", "1279", "1020"}), 0);
    ASSERT_TRUE(poll_until([] { return platform::mouse_driver_state().motion_unread; }));
    EXPECT_EQ(platform::mouse_status().y, 479) << "the border below is off the screen";
    EXPECT_EQ(platform::keys_waiting(), 0) << "Alt+Enter is no key of the program's";

    ASSERT_EQ(xdotool({"key", "alt+Return"}), 0);
    ASSERT_TRUE(poll_until([&] { return !sdl_->full_screen(); }));
    ASSERT_EQ(xdotool({"search", "--name", title_, "windowsize", "%1", "640", "480"}), 0);
    ASSERT_TRUE(poll_until([&] { return sdl_->scale() == 1; }));
    EXPECT_EQ(platform::keys_waiting(), 0);
}

// The title is given as code page 437 bytes; the window shows it in UTF-8.
TEST_F(SdlWindowTest, TheTitleIsSetInUtf8) {
    open_window(1);
    const std::string marked = title_ + " - FR\x94ST.STD *";
    platform::set_window_title(marked.c_str());
    platform::poll(platform::Query::other);
    EXPECT_EQ(output_of({"xdotool", "search", "--name", title_, "getwindowname", "%1"}),
              title_ + " - FR\xC3\xB6ST.STD *\n");
}

TEST_F(SdlWindowTest, ClosingTheWindowRequestsTheExit) {
    open_window(1);
    int called = 0;
    platform::clear_close_request();
    platform::set_close_handler([&] { ++called; });
    // A window manager's close button arrives as this event.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    poll_until([] { return platform::close_requested(); });
    EXPECT_TRUE(platform::close_requested());
    EXPECT_EQ(called, 1);
    platform::set_close_handler(nullptr);
    platform::clear_close_request();
}

TEST(SdlNoDisplay, InitgraphFailsCleanly) {
    const char* saved = std::getenv("DISPLAY");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":999999", 1);
    {
        platform::SdlBackend sdl("no display", 1);
        platform::set_backend(&sdl);
        int driver = platform::DETECT, mode = 0;
        platform::initgraph(&driver, &mode, "");
        EXPECT_LT(platform::graphresult(), 0);
        EXPECT_FALSE(platform::graphics_open());
        EXPECT_NE(std::string(sdl.last_error()), "");
        EXPECT_EQ(platform::kbhit(), 0);
        platform::set_backend(nullptr);
    }
    if (saved != nullptr)
        setenv("DISPLAY", keep.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace
