// How soon a window shows what it is given: starts the editor and a reference
// program in the X server of DISPLAY, presses keys with XTest and times, with
// CLOCK_MONOTONIC, the window's change as XDamage reports it. Prints p50, p99
// and max of each measure for both programs and their ratio.
//
// Usage: latency_probe --editor EXE --dir DIR --reference EXE
//                      [--typing N] [--pgup N] [--bursts N] [--starts N] [--idle SECONDS]
//                      [--keep DIR]   (the editor's windows of a burst that differs, as PNGs)
// The editor runs in DIR (which holds the spell file and the layout); each
// program is started once per start-up sample and then once more for the rest.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void pause_ms(double ms) {
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(std::fmod(ms, 1000.0) * 1e6)};
    nanosleep(&t, nullptr);
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "latency_probe: %s\n", why.c_str());
    std::exit(1);
}

// X errors of windows that come and go (a focus asked of a window not yet
// viewable, an image of one that is gone) are expected: counted, not fatal.
int x_errors = 0;
int count_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

// A window's pixels, 32 bits each, row after row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// The same, but for a blinking text cursor: every differing pixel lies in one
// box of at most 4 x 20 (the bar at scale 2).
bool same_but_blink(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return false;
    int left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                  static_cast<std::size_t>(x);
            if (a.pixels[i] != b.pixels[i]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return right < 0 || (right - left < 4 && bottom - top < 20);
}

// Writes the image (0xRRGGBB pixels) as a PNG file.
void write_png(const std::string& file, const Image& image) {
    std::vector<unsigned char> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const std::uint32_t px : image.pixels) {
        rgb.push_back(static_cast<unsigned char>(px >> 16));
        rgb.push_back(static_cast<unsigned char>(px >> 8));
        rgb.push_back(static_cast<unsigned char>(px));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr) == 0)
        std::fprintf(stderr, "latency_probe: cannot write %s\n", file.c_str());
}

// A rectangle the size of the cursor bar's (or the reference's blink) at most.
bool blink_sized(const XRectangle& r) {
    return r.width <= 4 && r.height <= 20;
}

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::string dir;
    pid_t pid = -1;
    Window window = 0;
    Damage damage = 0;
    int width = 0, height = 0;
};

class Probe {
public:
    Probe() {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            fail("cannot open the display (is DISPLAY set?)");
        XSetErrorHandler(count_x_error);
        int error_base = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(display_, &damage_event_, &error_base))
            fail("the X server has no DAMAGE extension");
        if (!XTestQueryExtension(display_, &error_base, &error_base, &major, &minor))
            fail("the X server has no XTEST extension");
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        park_pointer();
        XSync(display_, False);
    }
    ~Probe() { XCloseDisplay(display_); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Starts the program and times exec to the first frame that equals the one
    // it settles on; the program keeps running. Nullopt when no window came.
    std::optional<double> start(Program& p) {
        drain();
        const double t0 = now_ms();
        p.pid = fork();
        if (p.pid < 0)
            fail("fork failed");
        if (p.pid == 0) {
            if (!p.dir.empty() && chdir(p.dir.c_str()) != 0)
                _exit(127);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (auto& a : p.argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        // Its window, as soon as it exists, so that no drawing goes unseen.
        p.window = 0;
        const double give_up = t0 + 10'000;
        while (p.window == 0) {
            if (!wait_event(give_up))
                return std::nullopt;
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root_ &&
                e.xcreatewindow.width >= 640) {
                p.window = e.xcreatewindow.window;
                p.width = e.xcreatewindow.width;
                p.height = e.xcreatewindow.height;
                p.damage = XDamageCreate(display_, p.window, XDamageReportRawRectangles);
                XSync(display_, False);
            }
        }
        // Each change, and what the window showed after it; until it settles.
        std::vector<std::pair<double, Image>> frames;
        double last_change = now_ms();
        for (;;) {
            const double quiet_until = last_change + 400;
            if (!wait_event(std::min(quiet_until, give_up)))
                break;
            double changed_at = -1;
            while (XEventsQueued(display_, QueuedAlready) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                const auto* d = damage_of(e, p);
                if (d == nullptr)
                    continue;
                changed_at = read_at_;
                if (!blink_sized(d->area))
                    last_change = read_at_;
            }
            if (changed_at < 0)
                continue;
            Image image = capture(p);
            // Events read with the image may be of changes in it: then only the
            // time of its reply bounds when the window showed it. They are
            // taken as changes in the next round.
            if (XEventsQueued(display_, QueuedAlready) > 0) {
                changed_at = now_ms();
                read_at_ = changed_at;
            }
            if (!image.pixels.empty())
                frames.emplace_back(changed_at, std::move(image));
        }
        const Image settled = capture(p);
        for (const auto& [at, image] : frames)
            if (same_but_blink(image, settled))
                return at - t0;
        std::fprintf(stderr, "latency_probe: %s: %zu frames, none the settled one\n",
                     p.name.c_str(), frames.size());
        if (!keep_.empty()) {
            write_png(keep_ + "/start-settled.png", settled);
            for (std::size_t i = 0; i < frames.size(); ++i)
                write_png(keep_ + "/start-" + std::to_string(i) + ".png", frames[i].second);
        }
        return std::nullopt;
    }

    // Where the windows of a failed start-up are written as PNGs (empty: nowhere).
    void keep_images_in(std::string dir) { keep_ = std::move(dir); }

    void stop(Program& p) {
        if (p.pid <= 0)
            return;
        if (p.damage != 0)
            XDamageDestroy(display_, p.damage);
        p.damage = 0;
        XSync(display_, False);
        kill(p.pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(p.pid, nullptr, WNOHANG) == p.pid) {
                p.pid = -1;
                break;
            }
            pause_ms(10);
        }
        if (p.pid > 0) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, nullptr, 0);
        }
        p.pid = -1;
        p.window = 0;
        drain();
    }

    void move(const Program& p, int x, int y) {
        XMoveWindow(display_, p.window, x, y);
        XSync(display_, False);
    }

    // The pointer to the screen's corner, away from every window.
    void park_pointer() {
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, DisplayWidth(display_, 0) - 1,
                     DisplayHeight(display_, 0) - 1);
    }

    // Keyboard focus to the program's window; the pointer away from every window.
    void focus(const Program& p) {
        park_pointer();
        XSetInputFocus(display_, p.window, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        pause_ms(100);
        drain();
    }

    // A click on the window at (x, y) of its own pixels.
    void click(const Program& p, int x, int y) {
        XWarpPointer(display_, None, p.window, 0, 0, 0, 0, x, y);
        XSync(display_, False);
        pause_ms(50);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XSync(display_, False);
        pause_ms(50);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
        pause_ms(50);
    }

    // Presses and lets go of each key (a keysym, with Control held where ctrl is set).
    void send(const std::vector<KeySym>& keys, bool ctrl = false) {
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        if (ctrl)
            XTestFakeKeyEvent(display_, control, True, 0);
        for (const KeySym k : keys) {
            const KeyCode code = XKeysymToKeycode(display_, k);
            XTestFakeKeyEvent(display_, code, True, 0);
            XTestFakeKeyEvent(display_, code, False, 0);
        }
        if (ctrl)
            XTestFakeKeyEvent(display_, control, False, 0);
        XFlush(display_);
    }

    // Sends the keys and times them to the last change of the window, other than a
    // blink, that comes before it stays quiet for quiet_ms; nullopt when none came.
    std::optional<double> timed(const Program& p, const std::vector<KeySym>& keys,
                                double quiet_ms) {
        drain();
        const double t0 = now_ms();
        send(keys);
        double last = -1;
        const double give_up = t0 + 2000;
        for (;;) {
            const double until = last < 0 ? give_up : std::min(give_up, last + quiet_ms);
            if (!wait_event(until))
                break;
            take_changes(p, last);
        }
        if (last < 0)
            return std::nullopt;
        return last - t0;
    }

    // Waits until the window has not changed (but for blinks) for quiet_ms.
    void settle(const Program& p, double quiet_ms) {
        double last = now_ms();
        while (wait_event(last + quiet_ms))
            take_changes(p, last);
    }

    Image capture(const Program& p) {
        Image image;
        XImage* x = XGetImage(display_, p.window, 0, 0, static_cast<unsigned>(p.width),
                              static_cast<unsigned>(p.height), AllPlanes, ZPixmap);
        if (x == nullptr)
            return image;
        image.width = p.width;
        image.height = p.height;
        image.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
        for (int y = 0; y < p.height; ++y)
            for (int c = 0; c < p.width; ++c)
                image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                             static_cast<std::size_t>(c)] =
                    static_cast<std::uint32_t>(XGetPixel(x, c, y));
        XDestroyImage(x);
        return image;
    }

private:
    // Waits for an X event until the time (now_ms scale); false when none came.
    // read_at_ is when events were read from the connection (for those read with
    // a reply, when the reply came).
    bool wait_event(double until) {
        if (XEventsQueued(display_, QueuedAlready) > 0)
            return true;
        for (;;) {
            if (XEventsQueued(display_, QueuedAfterReading) > 0) {
                read_at_ = now_ms();
                return true;
            }
            const double left = until - now_ms();
            if (left <= 0)
                return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::ceil(left)));
        }
    }

    // Takes the queued events; last becomes the time of a change of the window
    // other than a blink among them.
    void take_changes(const Program& p, double& last) {
        while (XEventsQueued(display_, QueuedAlready) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            const auto* d = damage_of(e, p);
            if (d != nullptr && !blink_sized(d->area))
                last = read_at_;
        }
    }

    // The damage event of the program's window, or null.
    const XDamageNotifyEvent* damage_of(const XEvent& e, const Program& p) const {
        if (e.type != damage_event_ + XDamageNotify)
            return nullptr;
        const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&e);
        return d->drawable == p.window ? d : nullptr;
    }

    void drain() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
        }
    }

    Display* display_ = nullptr; // owned connection
    Window root_ = 0;
    int damage_event_ = 0;
    double read_at_ = 0; // when the events now queued were read
    std::string keep_;
};

// Nanoseconds the process's threads have run, from /proc/PID/task/*/schedstat.
std::uint64_t run_ns(pid_t pid) {
    std::uint64_t total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        std::uint64_t ns = 0;
        if (in >> ns)
            total += ns;
    }
    closedir(dir);
    return total;
}

struct Figures {
    std::vector<double> samples;
    int missing = 0;
    void add(const std::optional<double>& v) {
        if (v)
            samples.push_back(*v);
        else
            ++missing;
    }
    // The nearest-rank percentile.
    double at(double share) const {
        if (samples.empty())
            return NAN;
        std::vector<double> s = samples;
        std::sort(s.begin(), s.end());
        const auto rank =
            static_cast<std::size_t>(std::ceil(share * static_cast<double>(s.size())));
        return s[std::clamp<std::size_t>(rank, 1, s.size()) - 1];
    }
};

void print_row(const char* what, const Figures& e, const Figures& r) {
    const double ep[3] = {e.at(0.5), e.at(0.99), e.at(1.0)};
    const double rp[3] = {r.at(0.5), r.at(0.99), r.at(1.0)};
    std::printf("%-28s %7.2f %7.2f %7.2f   %7.2f %7.2f %7.2f   %5.2f %5.2f %5.2f", what, ep[0],
                ep[1], ep[2], rp[0], rp[1], rp[2], ep[0] / rp[0], ep[1] / rp[1], ep[2] / rp[2]);
    if (e.missing + r.missing > 0)
        std::printf("   (no change seen: editor %d, reference %d)", e.missing, r.missing);
    std::printf("\n");
}

// The keys of a burst: End, then 9 rounds of letters typed, moved over and rubbed
// out again, each leaving one letter, then three letters more: 100 keys, the
// text they leave depending on every one of them and on their order.
std::vector<KeySym> burst_keys() {
    std::vector<KeySym> keys = {XK_End};
    const auto letter = [](int i) { return static_cast<KeySym>(XK_a + i % 26); };
    for (int u = 0; u < 9; ++u) {
        const std::vector<KeySym> round = {
            letter(3 * u), letter(3 * u + 1), XK_Left,      letter(3 * u + 2), XK_End,
            XK_BackSpace,  XK_Left,           XK_BackSpace, XK_Right,          XK_Delete};
        keys.insert(keys.end(), round.begin(), round.end());
    }
    const std::vector<KeySym> last = {letter(1),    letter(5), XK_Left,  letter(9), XK_End,
                                      XK_BackSpace, XK_Left,   XK_Right, letter(13)};
    keys.insert(keys.end(), last.begin(), last.end());
    return keys;
}

int number(const char* text) {
    return std::atoi(text);
}

} // namespace

int main(int argc, char** argv) {
    Program editor{"editor", {}, {}}, reference{"reference", {}, {}};
    int typing = 400, pgup = 200, bursts = 20, starts = 20, idle = 30;
    std::string keep; // where the burst's windows are written as PNGs, when given
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--editor" && more)
            editor.argv = {argv[++i]};
        else if (a == "--dir" && more)
            editor.dir = argv[++i];
        else if (a == "--reference" && more)
            reference.argv = {argv[++i]};
        else if (a == "--typing" && more)
            typing = number(argv[++i]);
        else if (a == "--pgup" && more)
            pgup = number(argv[++i]);
        else if (a == "--bursts" && more)
            bursts = number(argv[++i]);
        else if (a == "--starts" && more)
            starts = number(argv[++i]);
        else if (a == "--idle" && more)
            idle = number(argv[++i]);
        else if (a == "--keep" && more)
            keep = argv[++i];
        else
            fail("usage: latency_probe --editor EXE --dir DIR --reference EXE [--typing N] "
                 "[--pgup N] [--bursts N] [--starts N] [--idle SECONDS] [--keep DIR]");
    }
    if (editor.argv.empty() || reference.argv.empty())
        fail("--editor and --reference are needed");
    Probe probe;
    probe.keep_images_in(keep);
    std::mt19937 random(27);
    std::uniform_real_distribution<double> gap(10, 60);

    // Start-up, one program after the other.
    Figures start_e, start_r;
    for (int i = 0; i < starts; ++i) {
        start_e.add(probe.start(editor));
        probe.stop(editor);
        start_r.add(probe.start(reference));
        probe.stop(reference);
    }

    // The rest side by side: the editor on the left, the reference on the right.
    reference.argv.push_back("1300");
    reference.argv.push_back("0");
    if (!probe.start(editor) || !probe.start(reference))
        fail("a program showed no window");
    probe.move(editor, 0, 0);
    probe.settle(editor, 300);
    // The Name field takes the keys.
    probe.click(editor, 2 * 100, 2 * 45);
    probe.settle(editor, 300);

    // Blocks of samples, each program in turn, so that both see the same load.
    constexpr int block = 50;
    const auto blocks = [&](int total, auto&& sample) {
        for (int done = 0; done < total; done += block)
            for (Program* p : {&editor, &reference}) {
                probe.focus(*p);
                for (int i = done; i < std::min(total, done + block); ++i)
                    sample(*p);
            }
    };
    Figures type_e, type_r;
    blocks(typing, [&](Program& p) {
        pause_ms(gap(random));
        (&p == &editor ? type_e : type_r).add(probe.timed(p, {XK_q}, 10));
        pause_ms(gap(random));
        probe.timed(p, {XK_BackSpace}, 10);
    });
    Figures pgup_e, pgup_r;
    blocks(pgup, [&](Program& p) {
        pause_ms(gap(random));
        (&p == &editor ? pgup_e : pgup_r).add(probe.timed(p, {XK_Prior}, 10));
    });

    // Bursts: the editor's window after each is compared with its window after
    // the same keys typed one at a time; Ctrl+Z takes the edits back in between.
    // Typed slowly twice, so that the status line tells of the Ctrl+Z before, as
    // it does after each burst.
    const std::vector<KeySym> keys = burst_keys();
    probe.focus(editor);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            probe.send({XK_z}, true);
            probe.settle(editor, 300);
        }
        for (const KeySym k : keys) {
            probe.send({k});
            pause_ms(30);
        }
        probe.settle(editor, 300);
    }
    const Image slow = probe.capture(editor);
    if (!keep.empty())
        write_png(keep + "/burst-slow.png", slow);
    probe.send({XK_z}, true);
    probe.settle(editor, 300);
    Figures burst_e, burst_r;
    int same = 0;
    blocks(bursts, [&](Program& p) {
        (&p == &editor ? burst_e : burst_r).add(probe.timed(p, keys, 50));
        if (&p != &editor)
            return;
        probe.settle(editor, 200);
        const Image after = probe.capture(editor);
        if (same_but_blink(after, slow))
            ++same;
        else if (!keep.empty())
            write_png(keep + "/burst-" + std::to_string(burst_e.samples.size()) + ".png", after);
        probe.send({XK_z}, true);
        probe.settle(editor, 300);
    });

    // Idle: both at rest, the pointer away, the focus with the editor.
    probe.focus(editor);
    pause_ms(1000);
    const std::uint64_t e0 = run_ns(editor.pid), r0 = run_ns(reference.pid);
    const double t0 = now_ms();
    pause_ms(idle * 1000.0);
    const double wall_ns = (now_ms() - t0) * 1e6;
    const double idle_e = 100.0 * static_cast<double>(run_ns(editor.pid) - e0) / wall_ns;
    const double idle_r = 100.0 * static_cast<double>(run_ns(reference.pid) - r0) / wall_ns;
    probe.stop(editor);
    probe.stop(reference);

    std::printf("%-28s %-23s   %-23s   %s\n", "ms", "editor p50 p99 max", "reference p50 p99 max",
                "ratio p50 p99 max");
    print_row(("typing, " + std::to_string(type_e.samples.size()) + " keys").c_str(), type_e,
              type_r);
    print_row(("PgUp, " + std::to_string(pgup_e.samples.size()) + " keys").c_str(), pgup_e, pgup_r);
    print_row(("100-key burst, " + std::to_string(burst_e.samples.size()) + " times").c_str(),
              burst_e, burst_r);
    print_row(("start-up to first frame, " + std::to_string(start_e.samples.size())).c_str(),
              start_e, start_r);
    std::printf("%-28s %7.3f%% of a core         %7.3f%% of a core         %5.2f\n",
                ("idle CPU, " + std::to_string(idle) + " s").c_str(), idle_e, idle_r,
                idle_e / idle_r);
    std::printf("editor's window after each burst equals the keys typed slowly: %d of %zu\n", same,
                burst_e.samples.size() + static_cast<std::size_t>(burst_e.missing));
    return 0;
}
