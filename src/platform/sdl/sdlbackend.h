#pragma once

#include "platform/backend.h"
#include "platform/conkbd.h"
#include "platform/graphics.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

// The machine in a window: the framebuffer at the largest integer scale that fits
// the desktop, letterboxed when resized, and scaled down to fit a window smaller
// than 640 x 480; mouse in framebuffer pixels; key events and text input as BIOS
// pairs; closing the window requests the program's exit.
class SdlBackend final : public Backend {
public:
    // title: the window's caption; scale 0 picks the largest that fits, else that scale.
    explicit SdlBackend(std::string title = "Morvane", int scale = 0);
    ~SdlBackend() override;

    bool open_screen() override;
    void close_screen() override;
    bool screen_open() const override { return window_ != nullptr; }
    const char* last_error() const override { return error_.c_str(); }
    std::uint64_t now_us() override;
    bool pump() override;
    void present() override;
    std::uint64_t frame_interval_us() const override { return frame_us_; }
    void idle_wait(std::uint64_t deadline_us) override;
    void sleep_until(std::uint64_t deadline_us) override;
    std::uint32_t max_catch_up_ticks() const override { return 18; }
    void set_title(std::string_view utf8) override;
    bool set_clipboard(std::string_view utf8) override;
    std::string clipboard() override;

    // Shows what changed and reads back what the window shows, pointer included, as
    // 640 x 480 0xRRGGBB pixels; false when the screen is not open or not at scale 1.
    bool capture(std::vector<std::uint32_t>& pixels);
    // The same for the whole window at whatever size it has, as width x height pixels.
    bool capture_window(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // The scale the image is shown at (the window's size decides it once resized);
    // 0 while the window is smaller than the screen and the image is shown scaled down.
    int scale() const { return view_.scale; }
    // Alt+Enter: the window fills the desktop (the image letterboxed at the
    // largest integer scale that fits), or goes back to its size before.
    void toggle_full_screen();
    bool full_screen() const;

private:
    // Draws the changed part of the screen into the window and shows it.
    void render();
    // Copies the framebuffer area (inclusive corners) into shown_ and puts the pointer over it.
    void compose(int left, int top, int right, int bottom);
    // Places the image in a window of that size, centred: at the largest integer
    // scale, or scaled down to fit when the window is smaller than the screen.
    void update_view(int width, int height);
    // The framebuffer pixel under a window position, kept on the screen.
    int screen_x(int window_x) const;
    int screen_y(int window_y) const;
    // Draws the whole image scaled down into the view.
    void render_reduced(std::uint8_t* pixels, int pitch, int bpp,
                        const std::uint32_t (&colors)[16]) const;
    void handle_event(const void* event);
    // The one place the back end sleeps: until host input comes (with a window)
    // or now_us reaches deadline_us.
    void wait_for_input(std::uint64_t deadline_us);
    void flush_pending_key();
    // Queues a key for the program; keys beyond the type-ahead queue wait in the backlog.
    void feed_key(KeyPair pair);
    // Text input: one key per character the console holds, the first with the
    // pending key's scan code; others are refused.
    void feed_text(const char* utf8);

    std::string title_;
    int requested_scale_;
    int scale_ = 1;
    std::string error_;
    SDL_Window* window_ = nullptr; // owned
    // The image in the window: palette indices with the pointer drawn in.
    std::vector<std::uint8_t> shown_;
    // Where the image sits in the window, its size there, and its integer scale
    // (0 when it is shown smaller than the screen).
    struct View {
        int scale = 1, x = 0, y = 0;
        int width = screen_width, height = screen_height;
    } view_;
    std::uint32_t surface_format_ = 0;
    bool full_redraw_ = true;
    // The pointer as last shown.
    struct Pointer {
        bool visible = false;
        int x = 0, y = 0;
    } pointer_;
    // The host pointer is over the window (assumed until it is seen leaving).
    bool pointer_inside_ = true;
    std::uint64_t frame_us_ = 16667;
    bool sdl_started_ = false;
    // A printable key waiting for its text input event.
    bool key_pending_ = false;
    std::uint8_t pending_scan_ = 0;
    std::uint8_t pending_ch_ = 0;
    std::uint16_t pending_flags_ = 0;
    char32_t pending_sym_ = 0;    // its character in the host's layout, unshifted
    bool pending_alt_gr_ = false; // pressed with right Alt: an Alt key unless it types
    // The last key down, still held, was fed as it was: its text input event
    // is not a key of its own.
    bool swallow_text_ = false;
    // Keys typed faster than the program reads them, oldest first.
    std::deque<KeyPair> backlog_;
    static constexpr std::size_t max_backlog = 256;
    // When the host's events were last asked for, and whether a wait ended since.
    std::uint64_t last_pump_us_ = 0;
    bool woke_ = true;
    static constexpr std::uint64_t min_pump_interval_us = 1000;
};

} // namespace platform
