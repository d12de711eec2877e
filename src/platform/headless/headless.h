#pragma once

#include "platform/backend.h"
#include "platform/conkbd.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The machine in memory: the framebuffer stays in the graphics module, input is
// posted by the caller, and the clock moves only when told (and by delay).
// Posted input reaches the program one event at a time: the next event is
// delivered once the program has read the one before (the key taken, the press
// or release count asked, the position read after a move). When the keys waiting
// stay unread for type_ahead_after idle passes (a loop that reads only the
// mouse), keys type ahead as on a PC: they go into the type-ahead buffer as they
// come and the mouse input behind them arrives as usual, until every key is read.
class HeadlessBackend final : public Backend {
public:
    // Idle passes in a row that leave the same keys unread before keys type ahead.
    static constexpr std::uint64_t type_ahead_after = 64;

    HeadlessBackend();
    ~HeadlessBackend() override;

    bool open_screen() override;
    void close_screen() override;
    bool screen_open() const override { return open_; }
    const char* last_error() const override { return error_.c_str(); }
    std::uint64_t now_us() override { return now_us_; }
    bool pump() override;
    void present() override;
    std::uint64_t frame_interval_us() const override { return 0; }
    void idle_wait(std::uint64_t deadline_us) override;
    void sleep_until(std::uint64_t deadline_us) override;
    std::uint32_t max_catch_up_ticks() const override { return 0; }
    void set_title(std::string_view utf8) override { title_ = utf8; }
    // A clipboard of its own, in memory: what the program copies stays here.
    bool set_clipboard(std::string_view utf8) override {
        clipboard_ = utf8;
        return true;
    }
    std::string clipboard() override { return clipboard_; }

    // The window's caption as last set (UTF-8).
    const std::string& window_title() const { return title_; }

    // Whether open_screen succeeds (false acts as a machine without a display).
    void set_display_available(bool available) { display_available_ = available; }
    // Whether a mouse answers the driver reset, and how many buttons it has.
    void set_mouse_present(bool present, int buttons = 3);

    // Keys: a BIOS pair, a key by name (see key_from_name; false for an unknown
    // name), or each character of a UTF-8 text as typed: a printable ASCII
    // character on its US key ("\n" Enter, "\t" Tab, other control characters
    // as their code), one beyond ASCII that code page 437 holds as its byte with
    // scan code 0, and one it cannot hold (or a byte that is not UTF-8) as a
    // refused character, which gives no key.
    void post_pair(std::uint8_t ch, std::uint8_t scan, std::uint16_t flags = 0);
    bool post_key(std::string_view name);
    void post_stroke(const KeyStroke& stroke);
    void post_text(std::string_view text);
    // The shift-flag word from the next delivered event on.
    void post_shift_flags(std::uint16_t flags);
    // Mouse: move to framebuffer pixel (x, y); press or release button 0 left, 1 right, 2 middle.
    void post_mouse_move(int x, int y);
    void post_mouse_button(int button, bool down);
    // Turns the wheel: notches, positive towards the user (scroll down).
    void post_mouse_wheel(int notches);
    // Move there, press and release.
    void post_click(int x, int y, int button = 0);
    // Events posted and not yet delivered.
    std::size_t pending() const { return queue_.size(); }
    // True when every posted event was delivered and read.
    bool input_used_up() const;
    void clear_input();

    // Moves the clock forward and runs the ticks that became due.
    void advance_ms(std::uint64_t ms);
    void advance_us(std::uint64_t us);
    // Moves the clock to the start of the n-th next tick and runs the ticks.
    void advance_ticks(std::uint64_t n);

    // Called (from the poll) at an idle pass once the posted input is used up (or
    // only typed-ahead keys wait), so that a script or a test can post the next
    // input; null removes it.
    void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
    // Called at the start of every pump, before posted input is delivered, so
    // that a test can hand the driver host input at a chosen query of a poll,
    // as a window's events arrive; null removes it.
    void set_pump_hook(std::function<void()> hook) { pump_hook_ = std::move(hook); }
    // Called when idle passes repeat stall_limit times without new input or clock
    // change, the input used up or left unread, instead of waiting forever. The
    // default throws std::runtime_error with stall_reason().
    void set_stall_handler(std::function<void()> handler) { stall_handler_ = std::move(handler); }
    // Called at every present, the framebuffer as it is shown; null removes it.
    void set_present_hook(std::function<void()> hook) { present_hook_ = std::move(hook); }
    void set_stall_limit(std::uint64_t passes) { stall_limit_ = passes; }
    // What the last stall waited for; empty before the first.
    const std::string& stall_reason() const { return stall_reason_; }

    std::uint64_t presents() const { return presents_; }
    std::uint64_t idle_passes() const { return idle_passes_; }

    // Writes the framebuffer as an RGB PNG; false (and last_error) when it cannot.
    bool save_png(const std::string& path);

private:
    struct Event {
        enum class Kind : std::uint8_t { key, flags, move, button, wheel, refused } kind;
        KeyPair pair;
        std::uint16_t flags;
        int x, y; // x: the button, the wheel's notches or the refused character
        bool down;
    };
    bool deliver(const Event& e);
    // Whether the next posted event can be delivered now.
    bool head_deliverable() const;
    // The input delivered and not read, in words.
    std::string unread_input() const;

    std::deque<Event> queue_;
    std::uint64_t now_us_ = 0;
    bool open_ = false;
    bool display_available_ = true;
    std::string error_;
    std::uint64_t presents_ = 0;
    std::uint64_t idle_passes_ = 0;
    std::uint64_t stalled_ = 0;
    std::uint64_t stall_limit_ = 100000;
    bool type_ahead_ = false; // keys go past the unread ones (the program reads none now)
    int unread_keys_ = 0;     // keys waiting at the last idle pass
    std::uint64_t unread_key_passes_ = 0; // idle passes in a row that left them unread
    std::string stall_reason_;
    std::string title_;
    std::string clipboard_;
    std::function<void()> idle_hook_;
    std::function<void()> pump_hook_;
    std::function<void()> stall_handler_;
    std::function<void()> present_hook_;
};

} // namespace platform
