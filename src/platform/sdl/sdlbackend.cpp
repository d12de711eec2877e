#include "platform/sdl/sdlbackend.h"

#include "platform/conkbd.h"
#include "platform/graphics.h"
#include "platform/mousedrv.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace platform {

namespace {

// The pointer: '#' black, 'o' white, anything else clear; hot spot at the top left.
constexpr std::array<const char*, 17> arrow = {
    "#           ", "##          ", "#o#         ", "#oo#        ", "#ooo#       ", "#oooo#      ",
    "#ooooo#     ", "#oooooo#    ", "#ooooooo#   ", "#oooooooo#  ", "#ooooo######", "#oo#oo#     ",
    "#o# #oo#    ", "##  #oo#    ", "#    #oo#   ", "     #oo#   ", "      ##    ",
};

std::uint16_t flags_of(SDL_Keymod mod) {
    std::uint16_t f = 0;
    if (mod & KMOD_RSHIFT)
        f |= kf_right_shift;
    if (mod & KMOD_LSHIFT)
        f |= kf_left_shift;
    if (mod & KMOD_LCTRL)
        f |= kf_ctrl | kf_left_ctrl;
    if (mod & KMOD_RCTRL)
        f |= kf_ctrl | kf_right_ctrl;
    if (mod & KMOD_LALT)
        f |= kf_alt | kf_left_alt;
    if (mod & KMOD_RALT)
        f |= kf_alt | kf_right_alt;
    if (mod & KMOD_NUM)
        f |= kf_num_lock;
    if (mod & KMOD_CAPS)
        f |= kf_caps_lock;
    return f;
}

// The PC key at a physical key position; base holds the unshifted US character.
PcKey pc_key(SDL_Scancode sc, char& base) {
    base = 0;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        base = static_cast<char>('a' + (sc - SDL_SCANCODE_A));
        return PcKey::character;
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        base = static_cast<char>('1' + (sc - SDL_SCANCODE_1));
        return PcKey::character;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<PcKey>(static_cast<int>(PcKey::f1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<PcKey>(static_cast<int>(PcKey::kp1) + (sc - SDL_SCANCODE_KP_1));
    struct Map {
        SDL_Scancode sc;
        PcKey key;
        char base;
    };
    static constexpr Map map[] = {
        {SDL_SCANCODE_0, PcKey::character, '0'},
        {SDL_SCANCODE_MINUS, PcKey::character, '-'},
        {SDL_SCANCODE_EQUALS, PcKey::character, '='},
        {SDL_SCANCODE_LEFTBRACKET, PcKey::character, '['},
        {SDL_SCANCODE_RIGHTBRACKET, PcKey::character, ']'},
        {SDL_SCANCODE_BACKSLASH, PcKey::character, '\\'},
        {SDL_SCANCODE_NONUSBACKSLASH, PcKey::character, '\\'},
        {SDL_SCANCODE_SEMICOLON, PcKey::character, ';'},
        {SDL_SCANCODE_APOSTROPHE, PcKey::character, '\''},
        {SDL_SCANCODE_GRAVE, PcKey::character, '`'},
        {SDL_SCANCODE_COMMA, PcKey::character, ','},
        {SDL_SCANCODE_PERIOD, PcKey::character, '.'},
        {SDL_SCANCODE_SLASH, PcKey::character, '/'},
        {SDL_SCANCODE_SPACE, PcKey::character, ' '},
        {SDL_SCANCODE_RETURN, PcKey::enter, 0},
        {SDL_SCANCODE_BACKSPACE, PcKey::backspace, 0},
        {SDL_SCANCODE_TAB, PcKey::tab, 0},
        {SDL_SCANCODE_ESCAPE, PcKey::escape, 0},
        {SDL_SCANCODE_UP, PcKey::up, 0},
        {SDL_SCANCODE_DOWN, PcKey::down, 0},
        {SDL_SCANCODE_LEFT, PcKey::left, 0},
        {SDL_SCANCODE_RIGHT, PcKey::right, 0},
        {SDL_SCANCODE_HOME, PcKey::home, 0},
        {SDL_SCANCODE_END, PcKey::end, 0},
        {SDL_SCANCODE_PAGEUP, PcKey::page_up, 0},
        {SDL_SCANCODE_PAGEDOWN, PcKey::page_down, 0},
        {SDL_SCANCODE_INSERT, PcKey::insert, 0},
        {SDL_SCANCODE_DELETE, PcKey::del, 0},
        {SDL_SCANCODE_KP_0, PcKey::kp0, 0},
        {SDL_SCANCODE_KP_PERIOD, PcKey::kp_period, 0},
        {SDL_SCANCODE_KP_PLUS, PcKey::kp_plus, 0},
        {SDL_SCANCODE_KP_MINUS, PcKey::kp_minus, 0},
        {SDL_SCANCODE_KP_MULTIPLY, PcKey::kp_multiply, 0},
        {SDL_SCANCODE_KP_DIVIDE, PcKey::kp_divide, 0},
        {SDL_SCANCODE_KP_ENTER, PcKey::kp_enter, 0},
    };
    for (const auto& m : map) {
        if (m.sc == sc) {
            base = m.base;
            return m.key;
        }
    }
    return PcKey::none;
}

// Framebuffer pixel of a window position (already in logical pixels), kept on the screen.
int clamp_x(int x) {
    return std::clamp(x, 0, screen_width - 1);
}
int clamp_y(int y) {
    return std::clamp(y, 0, screen_height - 1);
}

} // namespace

SdlBackend::SdlBackend(std::string title, int scale)
    : title_(std::move(title)), requested_scale_(scale),
      pixels_(static_cast<std::size_t>(screen_width * screen_height)) {}

SdlBackend::~SdlBackend() {
    if (backend() == this)
        set_backend(nullptr);
    close_screen();
}

bool SdlBackend::open_screen() {
    if (window_ != nullptr)
        return true;
    if (!sdl_started_) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("no display: ") + SDL_GetError();
            return false;
        }
        sdl_started_ = true;
        // A window nobody can see is no display.
        const std::string driver = SDL_GetCurrentVideoDriver();
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            close_screen();
            error_ = "no display: only the " + driver + " video driver is available";
            return false;
        }
    }
    scale_ = requested_scale_;
    if (scale_ <= 0) {
        SDL_Rect usable{0, 0, screen_width, screen_height};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Leave room for the window's title bar.
        scale_ = std::max(1, std::min(usable.w / screen_width, (usable.h - 32) / screen_height));
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        frame_us_ = 1'000'000U / static_cast<unsigned>(mode.refresh_rate);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               screen_width * scale_, screen_height * scale_, SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ != nullptr) {
        SDL_RenderSetLogicalSize(renderer_, screen_width, screen_height);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
    }
    if (texture_ == nullptr) {
        error_ = std::string("cannot open the window: ") + SDL_GetError();
        close_screen();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    set_shift_flags(flags_of(SDL_GetModState()));
    mouse_feed_present(true, 3);
    return true;
}

void SdlBackend::close_screen() {
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    backlog_.clear();
    key_pending_ = false;
    if (sdl_started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl_started_ = false;
    }
}

std::uint64_t SdlBackend::now_us() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SdlBackend::flush_pending_key() {
    if (!key_pending_)
        return;
    key_pending_ = false;
    feed_key({pending_ch_, pending_scan_});
}

void SdlBackend::feed_key(KeyPair pair) {
    if (backlog_.empty() && key_feed(pair))
        return;
    if (backlog_.size() < max_backlog)
        backlog_.push_back(pair);
}

void SdlBackend::handle_event(const void* raw) {
    const auto& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
        case SDL_QUIT:
            request_close();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                request_close();
            else
                mark_overlay_changed(); // exposed, resized, ...: show the image again
            break;
        case SDL_MOUSEMOTION:
            mouse_feed_motion(clamp_x(e.motion.x), clamp_y(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            mouse_feed_motion(clamp_x(e.button.x), clamp_y(e.button.y));
            if (button >= 0)
                mouse_feed_button(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_KEYDOWN: {
            flush_pending_key();
            swallow_text_ = false;
            const std::uint16_t flags = flags_of(static_cast<SDL_Keymod>(e.key.keysym.mod));
            set_shift_flags(flags);
            KeyStroke stroke;
            stroke.key = pc_key(e.key.keysym.scancode, stroke.base);
            stroke.flags = flags;
            KeyPair pair;
            if (!bios_pair(stroke, pair))
                break;
            const bool plain = (flags & (kf_ctrl | kf_alt)) == 0;
            if (stroke.key == PcKey::character && plain) {
                // The text input event that follows gives the character of the host's layout.
                key_pending_ = true;
                pending_ch_ = pair.ch;
                pending_scan_ = pair.scan;
                pending_flags_ = flags;
            } else {
                feed_key(pair);
                swallow_text_ = true;
            }
            break;
        }
        case SDL_KEYUP:
            set_shift_flags(flags_of(static_cast<SDL_Keymod>(e.key.keysym.mod)));
            break;
        case SDL_TEXTINPUT: {
            const auto* text = reinterpret_cast<const unsigned char*>(e.text.text);
            if (swallow_text_) {
                swallow_text_ = false;
                break;
            }
            if (key_pending_) {
                key_pending_ = false;
                // Only a single ASCII character replaces the key's own.
                const bool ascii = text[0] >= 32 && text[0] < 127 && text[1] == 0;
                feed_key({ascii ? text[0] : pending_ch_, pending_scan_});
                break;
            }
            for (; *text != 0; ++text)
                if (*text >= 32 && *text < 127)
                    feed_key({*text, scan_of_char(static_cast<char>(*text))});
            break;
        }
        default:
            break;
    }
}

bool SdlBackend::pump() {
    if (window_ == nullptr)
        return false;
    bool any = false;
    while (!backlog_.empty() && key_feed(backlog_.front())) {
        backlog_.pop_front();
        any = true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        handle_event(&e);
        any = true;
    }
    flush_pending_key();
    return any;
}

void SdlBackend::render() {
    const std::uint8_t* fb = framebuffer();
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = 0xFF000000U | vga_palette[fb[i] & 15U];
    if (mouse_visible()) {
        const auto& mouse = mouse_driver_state();
        for (std::size_t row = 0; row < arrow.size(); ++row) {
            const int y = mouse.y + static_cast<int>(row);
            for (int col = 0; arrow[row][col] != '\0'; ++col) {
                const int x = mouse.x + col;
                const char c = arrow[row][col];
                if ((c != '#' && c != 'o') || x >= screen_width || y >= screen_height)
                    continue;
                pixels_[static_cast<std::size_t>(y * screen_width + x)] =
                    0xFF000000U | vga_palette[c == '#' ? 0 : 15];
            }
        }
    }
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), screen_width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

void SdlBackend::present() {
    if (window_ == nullptr)
        return;
    render();
    SDL_RenderPresent(renderer_);
}

bool SdlBackend::capture(std::vector<std::uint32_t>& out) {
    if (window_ == nullptr)
        return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != screen_width || h != screen_height) {
        error_ = "capture needs the window at scale 1";
        return false;
    }
    render();
    out.assign(pixels_.size(), 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                             screen_width * 4) != 0) {
        error_ = std::string("cannot read the window: ") + SDL_GetError();
        return false;
    }
    SDL_RenderPresent(renderer_);
    for (auto& px : out)
        px &= 0xFFFFFFU;
    return true;
}

void SdlBackend::idle_wait(std::uint64_t deadline_us) {
    if (window_ == nullptr)
        return;
    const std::uint64_t now = now_us();
    if (deadline_us <= now)
        return;
    const auto ms = static_cast<int>((deadline_us - now + 999) / 1000);
    SDL_WaitEventTimeout(nullptr, ms);
}

void SdlBackend::sleep_until(std::uint64_t deadline_us) {
    const std::uint64_t now = now_us();
    if (deadline_us <= now)
        return;
    const auto ms = static_cast<int>((deadline_us - now + 999) / 1000);
    if (window_ != nullptr)
        SDL_WaitEventTimeout(nullptr, ms);
    else
        SDL_Delay(static_cast<Uint32>(ms));
}

} // namespace platform
