#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What a poll was asked for; polls that repeat the same query with nothing
// happening in between mark one idle pass of the caller's loop.
enum class Query : std::uint8_t {
    key_hit,
    get_key,
    mouse_status,
    mouse_press,
    mouse_release,
    delay,
    other,
};

// One host behind the machine: a window (SDL) or memory (headless).
// Installed with set_backend; the caller owns it and keeps it alive while installed.
class Backend {
public:
    virtual ~Backend() = default;

    // Opens the screen; false when no display can be reached (last_error tells why).
    virtual bool open_screen() = 0;
    // Closes the screen; does nothing when it is not open.
    virtual void close_screen() = 0;
    virtual bool screen_open() const = 0;
    // Text of the last failure, never null.
    virtual const char* last_error() const = 0;

    // Monotonic time in microseconds since an arbitrary start.
    virtual std::uint64_t now_us() = 0;
    // Moves waiting host input into the console keyboard and the mouse driver; true when any moved.
    virtual bool pump() = 0;
    // Shows the framebuffer and the pointer now.
    virtual void present() = 0;
    // Shortest time between two presents while the loop is busy, in microseconds (0: no limit).
    virtual std::uint64_t frame_interval_us() const = 0;
    // Called once per idle pass: waits for host input or until deadline_us (now_us
    // scale), the time the next timer task is due.
    virtual void idle_wait(std::uint64_t deadline_us) = 0;
    // Waits until now_us reaches deadline_us or host input arrives (delay's wait).
    virtual void sleep_until(std::uint64_t deadline_us) = 0;
    // Most ticks run by one poll when the clock ran far ahead; the rest are dropped.
    virtual std::uint32_t max_catch_up_ticks() const = 0;
    // The host window's caption, as UTF-8; a host without one ignores it.
    virtual void set_title(std::string_view utf8) { static_cast<void>(utf8); }
    // The host's clipboard, as UTF-8 text: false when the host took none; a
    // host without a clipboard holds nothing.
    virtual bool set_clipboard(std::string_view utf8) {
        static_cast<void>(utf8);
        return false;
    }
    virtual std::string clipboard() { return {}; }
};

// Installs the back end (null removes it); the caller owns it.
void set_backend(Backend* backend);
// The installed back end, or null.
Backend* backend();

// One input poll: pumps host events, runs due ticks and presents a changed
// framebuffer; sleeps once per idle pass of the caller's loop, until host input
// comes or the next timer task is due (the ticks before it run on waking).
// A pass that finds nothing to do presents what was drawn before it waits, and
// the first frame after a wait is presented at once; frames that follow each
// other while the loop is busy are presented at most once per frame interval.
// Nothing is presented before the first idle pass (or flush_screen or delay), so
// the first frame shows what the program drew, never the empty screen.
// Every keyboard and mouse query calls it. Does nothing without a back end.
// The release query right after a press query, and the press and release
// queries after a status that showed a button held, take no host input: they
// answer for the moment of that earlier query.
void poll(Query query);
// Runs the tick routines that are due by the back end's clock; returns how many ran.
std::uint32_t run_due_ticks();
// Presents at once when anything changed since the last present.
void flush_screen();
// Marks the pointer overlay as changed (position or visibility), so the next present shows it.
void mark_overlay_changed();
// Tells the poll that the program took input, so the pass is not idle.
void note_activity();

// Waits ms milliseconds, showing what was drawn first and running ticks meanwhile.
void delay(unsigned ms);

// Sets the host window's caption. title is code page 437 bytes (a file name as
// the program holds it), zero-terminated; null gives an empty caption. Does
// nothing without a back end.
void set_window_title(const char* title);
// The same with a UTF-8 caption, for names code page 437 cannot hold.
void set_window_title_utf8(std::string_view title);

// Closing the window: sets the flag and calls the handler (if any) from the poll.
void set_close_handler(std::function<void()> handler);
void request_close();
bool close_requested();
void clear_close_request();

// The window got the input focus back: the back end notes it, the program
// takes the note (true once per regain).
void note_focus_gained();
bool take_focus_gained();

// Counters of the poll, for tests and benchmarks.
struct PollStats {
    std::uint64_t polls = 0;    // every poll call
    std::uint64_t passes = 0;   // idle-pass boundaries seen
    std::uint64_t waits = 0;    // idle waits made
    std::uint64_t presents = 0; // presents made by the poll, delay and flush_screen
};
const PollStats& poll_stats();
void reset_poll_stats();

} // namespace platform
