/*
 * Runs the program without a display, on posted input and a simulated clock. The post functions
 * append events to queue_, and pump() hands them from the front to the keyboard and mouse drivers,
 * holding later ones back until the program has read the earlier. idle_wait() is the other half:
 * it lets posted input pass keys that stay unread, calls the idle hook when input has run out, and
 * reports a stall when nothing changes for too many passes. Time moves through sleep_until and the
 * advance functions.
 */
#include "platform/headless/headless.h"

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/headless/pngwrite.h"
#include "platform/mousedrv.h"
#include "platform/timertick.h"

#include <stdexcept>

namespace platform {

HeadlessBackend::HeadlessBackend() {
    mouse_feed_present(true, 3);
}

HeadlessBackend::~HeadlessBackend() {
    // Uninstalls itself so no dangling pointer remains, but leaves another back end alone if that
    // one has since taken its place.
    if (backend() == this)
        set_backend(nullptr);
}

bool HeadlessBackend::open_screen() {
    if (!display_available_) {
        error_ = "no display";
        return false;
    }
    open_ = true;
    return true;
}

void HeadlessBackend::close_screen() {
    open_ = false;
}

void HeadlessBackend::present() {
    // Counted before the hook runs, so the hook sees a total that includes this call.
    ++presents_;
    if (present_hook_)
        present_hook_();
}

void HeadlessBackend::set_mouse_present(bool present, int buttons) {
    mouse_feed_present(present, buttons);
}

bool HeadlessBackend::input_used_up() const {
    return queue_.empty() && keys_waiting() == 0 && !mouse_input_unread();
}

// Returns false only when key_feed does not take the key; pump then leaves the event at the front
// for a later pass. Buttons and wheel turns carry their number in x.
bool HeadlessBackend::deliver(const Event& e) {
    switch (e.kind) {
        case Event::Kind::key:
            set_shift_flags(e.flags);
            return key_feed(e.pair);
        case Event::Kind::flags:
            set_shift_flags(e.flags);
            return true;
        case Event::Kind::move:
            mouse_feed_motion(e.x, e.y);
            return true;
        case Event::Kind::button:
            mouse_feed_button(e.x, e.down);
            return true;
        case Event::Kind::wheel:
            mouse_feed_wheel(e.x);
            return true;
        case Event::Kind::refused:
            key_refuse(static_cast<char32_t>(e.x));
            return true;
    }
    return true;
}

bool HeadlessBackend::head_deliverable() const {
    // Unread mouse input holds back everything behind it, so the program meets posted events in
    // order and a click cannot overtake its move.
    if (queue_.empty() || mouse_input_unread())
        return false;
    if (keys_waiting() == 0)
        return true;
    // In type-ahead, mouse and flag events may pass unread keys, while further keys need room in
    // the key buffer.
    return type_ahead_ &&
           (queue_.front().kind != Event::Kind::key || keys_waiting() < key_queue_capacity);
}

std::string HeadlessBackend::unread_input() const {
    // Builds the list for the stall message, such as "a key, a mouse move"; an item can repeat,
    // once for each button concerned.
    const MouseDriverState& st = mouse_driver_state();
    std::string what;
    auto add = [&what](const char* item) {
        if (!what.empty())
            what += ", ";
        what += item;
    };
    if (keys_waiting() != 0)
        add("a key");
    if (st.motion_unread)
        add("a mouse move");
    if (st.wheel != 0)
        add("a wheel turn");
    for (int b = 0; b < 3; ++b) {
        if (st.press_count[b] != 0)
            add("a button press");
        if (st.release_count[b] != 0)
            add("a button release");
    }
    if (!queue_.empty())
        add("more posted input behind it");
    return what;
}

bool HeadlessBackend::pump() {
    // Runs first, so input the hook posts can be delivered in this same pass.
    if (pump_hook_)
        pump_hook_();
    // Once the program has read every key, delivery goes back to waiting for each key to be read.
    if (keys_waiting() == 0)
        type_ahead_ = false;
    bool moved = false;
    while (head_deliverable()) {
        if (!deliver(queue_.front()))
            break;
        queue_.pop_front();
        moved = true;
    }
    if (moved) {
        stalled_ = 0;
        unread_key_passes_ = 0;
    }
    return moved;
}

void HeadlessBackend::idle_wait(std::uint64_t) {
    // Keys left unread pass after pass: the program reads no keyboard now, so
    // they stay in the type-ahead buffer as on a PC and the input behind them comes.
    if (keys_waiting() != 0 && !mouse_input_unread()) {
        // A changed count means keys were read or added, so the passes are counted afresh.
        if (keys_waiting() != unread_keys_) {
            unread_keys_ = keys_waiting();
            unread_key_passes_ = 0;
        }
        if (++unread_key_passes_ >= type_ahead_after)
            type_ahead_ = true;
    } else {
        unread_keys_ = 0;
        unread_key_passes_ = 0;
    }
    // The next pump can make progress, so this pass is no stall.
    if (head_deliverable())
        return;
    // Noted before the idle hook runs, so that input it posts or time it advances counts as
    // progress below.
    const std::size_t before = queue_.size();
    const std::uint64_t clock_before = now_us_;
    const int keys_before = keys_waiting();
    const bool mouse_before = mouse_input_unread();
    if (queue_.empty() && !mouse_before && (keys_before == 0 || type_ahead_)) {
        ++idle_passes_;
        if (idle_hook_)
            idle_hook_();
    }
    if (queue_.size() != before || now_us_ != clock_before || keys_waiting() != keys_before ||
        mouse_input_unread() != mouse_before) {
        stalled_ = 0;
        return;
    }
    // With a limit of 3, the third pass in a row without change reports the stall. The count
    // restarts at zero, so a program that continues after the handler gets the full number of
    // passes again.
    if (++stalled_ < stall_limit_)
        return;
    stalled_ = 0;
    stall_reason_ = input_used_up()
                        ? "headless: the program waits for input that was never posted"
                        : "headless: the program leaves posted input unread: " + unread_input();
    if (stall_handler_) {
        stall_handler_();
        return;
    }
    throw std::runtime_error(stall_reason_);
}

void HeadlessBackend::sleep_until(std::uint64_t deadline_us) {
    // Jumps straight to the deadline without really waiting and never moves back. Unlike
    // advance_us it runs no timer ticks itself.
    if (deadline_us > now_us_)
        now_us_ = deadline_us;
}

void HeadlessBackend::post_pair(std::uint8_t ch, std::uint8_t scan, std::uint16_t flags) {
    queue_.push_back({Event::Kind::key, {ch, scan}, flags, 0, 0, false});
}

void HeadlessBackend::post_stroke(const KeyStroke& stroke) {
    KeyPair pair;
    // A stroke without a key pair is dropped here, so a true result from post_key means the name
    // was known, not that an event was queued.
    if (bios_pair(stroke, pair))
        post_pair(pair.ch, pair.scan, stroke.flags);
}

bool HeadlessBackend::post_key(std::string_view name) {
    KeyStroke stroke;
    if (!key_from_name(name, stroke))
        return false;
    post_stroke(stroke);
    return true;
}

void HeadlessBackend::post_text(std::string_view text) {
    while (!text.empty()) {
        char32_t c = 0;
        if (!utf8_take(text, c)) {
            // Not UTF-8: the byte is refused as the replacement character.
            text.remove_prefix(1);
            c = 0xFFFD;
        }
        KeyStroke stroke;
        // Newline and tab are tested first because they stand for the Enter and Tab keys. Other
        // ASCII goes through its key stroke where it has one; the rest is posted as a bare code
        // with scan 0, or queued as refused so that it keeps its place in the order.
        const int byte = typed_byte(c);
        if (c == '\n')
            post_pair(13, 28);
        else if (c == '\t')
            post_pair(9, 15);
        else if (c < 0x80 && stroke_of_char(static_cast<char>(c), stroke))
            post_stroke(stroke);
        else if (c < 0x80)
            post_pair(static_cast<std::uint8_t>(c), 0); // a control character as its code
        else if (byte >= 0)
            post_pair(static_cast<std::uint8_t>(byte), 0);
        else
            queue_.push_back({Event::Kind::refused, {}, 0, static_cast<int>(c), 0, false});
    }
}

void HeadlessBackend::post_shift_flags(std::uint16_t flags) {
    // Queued instead of set at once, so the change takes effect between the keys posted before and
    // after it.
    queue_.push_back({Event::Kind::flags, {}, flags, 0, 0, false});
}

void HeadlessBackend::post_mouse_move(int x, int y) {
    queue_.push_back({Event::Kind::move, {}, 0, x, y, false});
}

void HeadlessBackend::post_mouse_button(int button, bool down) {
    queue_.push_back({Event::Kind::button, {}, 0, button, 0, down});
}

void HeadlessBackend::post_mouse_wheel(int notches) {
    queue_.push_back({Event::Kind::wheel, {}, 0, notches, 0, false});
}

void HeadlessBackend::post_click(int x, int y, int button) {
    post_mouse_move(x, y);
    post_mouse_button(button, true);
    post_mouse_button(button, false);
}

void HeadlessBackend::clear_input() {
    queue_.clear();
    key_queue_clear();
    // The type-ahead state described the keys just dropped. Mouse input already delivered is not
    // cleared here.
    type_ahead_ = false;
    unread_keys_ = 0;
    unread_key_passes_ = 0;
}

void HeadlessBackend::advance_us(std::uint64_t us) {
    now_us_ += us;
    // Only the installed back end runs the ticks that have fallen due; for another one just its
    // own clock moves.
    if (backend() == this)
        run_due_ticks();
}

void HeadlessBackend::advance_ms(std::uint64_t ms) {
    advance_us(ms * 1000);
}

void HeadlessBackend::advance_ticks(std::uint64_t n) {
    // Without this, a target earlier than the present time would make the unsigned subtraction
    // below wrap to a huge step.
    if (n == 0)
        return;
    const std::uint64_t target = tick_time_us(ticks_at(now_us_) + n);
    advance_us(target - now_us_);
}

bool HeadlessBackend::save_png(const std::string& path) {
    return write_png(path, framebuffer(), screen_width, screen_height, error_);
}

} // namespace platform
