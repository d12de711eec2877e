#pragma once

#include "platform/backend.h"
#include "platform/conkbd.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// The machine in a window: the framebuffer at the largest integer scale that fits
// the desktop, letterboxed when resized; mouse in framebuffer pixels; key events
// and text input as BIOS pairs; closing the window requests the program's exit.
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

    // Renders what the window shows, pointer included, at scale 1 and reads it back
    // as 640 x 480 0xRRGGBB pixels; false when the screen is not open.
    bool capture(std::vector<std::uint32_t>& pixels);
    // The scale the window was opened at.
    int scale() const { return scale_; }

private:
    void render();
    void handle_event(const void* event);
    void flush_pending_key();
    // Queues a key for the program; keys beyond the type-ahead queue wait in the backlog.
    void feed_key(KeyPair pair);

    std::string title_;
    int requested_scale_;
    int scale_ = 1;
    std::string error_;
    SDL_Window* window_ = nullptr;     // owned
    SDL_Renderer* renderer_ = nullptr; // owned
    SDL_Texture* texture_ = nullptr;   // owned
    std::vector<std::uint32_t> pixels_;
    std::uint64_t frame_us_ = 16667;
    bool sdl_started_ = false;
    // A printable key waiting for its text input event.
    bool key_pending_ = false;
    std::uint8_t pending_scan_ = 0;
    std::uint8_t pending_ch_ = 0;
    std::uint16_t pending_flags_ = 0;
    // The last key down was fed as it was: its text input event is not a key of its own.
    bool swallow_text_ = false;
    // Keys typed faster than the program reads them, oldest first.
    std::deque<KeyPair> backlog_;
    static constexpr std::size_t max_backlog = 256;
};

} // namespace platform
