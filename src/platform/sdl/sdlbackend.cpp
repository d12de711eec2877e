#include "platform/sdl/sdlbackend.h"

#include "platform/conkbd.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/icon.h"
#include "platform/mousedrv.h"

#include <SDL.h>
#ifdef MORVANE_HAVE_X11
#include <X11/Xlib.h>
#endif
#ifdef __EMSCRIPTEN__
#include "platform/sdl/webpage.h"
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// The pointer: '#' black, 'o' white, anything else clear; hot spot at the top left.
constexpr std::array<const char*, 17> arrow = {
    "#           ", "##          ", "#o#         ", "#oo#        ", "#ooo#       ", "#oooo#      ",
    "#ooooo#     ", "#oooooo#    ", "#ooooooo#   ", "#oooooooo#  ", "#ooooo##### ", "#oo#oo#     ",
    "#o# #oo#    ", "##  #oo#    ", "#    #oo#   ", "     #oo#   ", "      ##    ",
};

#ifdef MORVANE_HAVE_X11
// Xlib's handler in place before ours; called for every error but one.
XErrorHandler previous_x_error_handler = nullptr;

// A message SDL sends to its window while the window is being closed can reach
// the X server after the window is gone; Xlib's default handler would end the
// program for it. Such a BadWindow is harmless and ignored.
int ignore_gone_window(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow)
        return 0;
    return previous_x_error_handler != nullptr ? previous_x_error_handler(display, error) : 0;
}
#endif

// Either Ctrl key sets the general kf_ctrl and the bit of its side, and Alt likewise, so callers
// can test for the key without caring which side it is on. Shift has side bits only.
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
    // SDL numbers the digit keys 1 to 9 in a row and puts 0 after 9, so 0 cannot be worked out
    // this way and stands in the table below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        base = static_cast<char>('1' + (sc - SDL_SCANCODE_1));
        return PcKey::character;
    }
    // Counts on f1 to f12 being consecutive in PcKey: F3 is two after F1 in both numberings. The
    // keypad digits below need the same of kp1 to kp9.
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
    // A linear search is enough for one lookup per key press. A position that is not listed ends
    // as PcKey::none with base 0.
    for (const auto& m : map) {
        if (m.sc == sc) {
            base = m.base;
            return m.key;
        }
    }
    return PcKey::none;
}

} // namespace

// Only stores its settings; SDL is first touched in open_screen. shown_ gets its full size here,
// because compose writes into it by index and never grows it.
SdlBackend::SdlBackend(std::string title, int scale)
    : title_(std::move(title)), requested_scale_(scale),
      shown_(static_cast<std::size_t>(screen_width * screen_height)) {}

// Steps down as the current back end before the window goes, so that no pointer to a destroyed
// object stays registered. Another back end set in the meantime is left alone.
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
        // The window's pixels go straight to the display: a software GL stand-in costs
        // more CPU than the whole editor.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The click that brings the window forward acts too, as on any desktop;
        // otherwise SDL drops a press read within 10 ms of gaining the focus.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
#ifdef __EMSCRIPTEN__
        // Keys reach the program while the canvas has the focus; the page's own controls keep
        // theirs.
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
#ifdef MORVANE_HAVE_X11
        // Before SDL's own handler, which passes on to ours and puts ours back when it quits.
        if (previous_x_error_handler == nullptr)
            previous_x_error_handler = XSetErrorHandler(ignore_gone_window);
#endif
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
    Uint32 window_flags = SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
    // The canvas holds the screen pixel for pixel; the page scales it.
    scale_ = 1;
    window_flags = 0;
#endif
    if (scale_ <= 0) {
        SDL_Rect usable{0, 0, screen_width, screen_height};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Leave room for the window's title bar.
        scale_ = std::max(1, std::min(usable.w / screen_width, (usable.h - 32) / screen_height));
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        frame_us_ = 1'000'000U / static_cast<unsigned>(mode.refresh_rate);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               screen_width * scale_, screen_height * scale_, window_flags);
    if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
        error_ = std::string("cannot open the window: ") + SDL_GetError();
        close_screen();
        return false;
    }
    auto icon = program_icon_argb();
    if (SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), icon_size, icon_size, 32, icon_size * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, image); // SDL keeps a copy
        SDL_FreeSurface(image);
    }
    view_ = {scale_, 0, 0, screen_width * scale_, screen_height * scale_};
    full_redraw_ = true;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    set_shift_flags(flags_of(SDL_GetModState()));
    mouse_feed_present(true, 3);
    return true;
}

// Works from any stage of opening, with or without a window, which is why the failure paths of
// open_screen can use it. Keys not yet delivered are dropped.
void SdlBackend::close_screen() {
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    backlog_.clear();
    key_pending_ = false;
    if (sdl_started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl_started_ = false;
        // Nothing else of SDL in use: let it give back what it holds (its D-Bus link too).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

// A steady clock, so setting the system time moves no deadline. Its zero point has no meaning:
// deadlines given to idle_wait and sleep_until must be made from this same clock.
std::uint64_t SdlBackend::now_us() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Sends a waiting key with the character bios_pair gave it, for when no text event came to supply
// a better one.
void SdlBackend::flush_pending_key() {
    if (!key_pending_)
        return;
    key_pending_ = false;
    feed_key({pending_ch_, pending_scan_});
}

// Once keys are waiting, a new one has to queue behind them even if the driver has room again, or
// typing would arrive out of order. With max_backlog keys waiting, the newest is dropped.
void SdlBackend::feed_key(KeyPair pair) {
    if (backlog_.empty() && key_feed(pair))
        return;
    if (backlog_.size() < max_backlog)
        backlog_.push_back(pair);
}

// Feeds one key per character. The first one the console can hold takes the scan code of the
// pending key; the others get the code of their ASCII character, or 0 beyond ASCII.
void SdlBackend::feed_text(const char* utf8) {
    std::string_view text(utf8);
    while (!text.empty()) {
        char32_t c = 0;
        if (!utf8_take(text, c)) {
            // One byte is skipped for a malformed sequence, which also makes sure that the loop
            // ends.
            text.remove_prefix(1);
            c = 0xFFFD;
        }
        const int byte = typed_byte(c);
        if (byte < 0) {
            // The console cannot hold it: no key, the program hears of the refusal.
            key_refuse(c);
            continue;
        }
        // A pending key overrides this guess, because the physical key is then known.
        std::uint8_t scan = c < 0x80 ? scan_of_char(static_cast<char>(c)) : 0;
        if (key_pending_) {
            scan = pending_scan_;
            key_pending_ = false;
        }
        feed_key({static_cast<std::uint8_t>(byte), scan});
    }
    // A text of nothing the console holds used the pending key up as well.
    key_pending_ = false;
}

void SdlBackend::set_title(std::string_view utf8) {
    // Kept without a window too, since open_screen creates the window with it.
    title_ = utf8;
    if (window_ != nullptr)
        SDL_SetWindowTitle(window_, title_.c_str());
}

bool SdlBackend::set_clipboard(std::string_view utf8) {
    const std::string text(utf8);
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlBackend::clipboard() {
    if (SDL_HasClipboardText() != SDL_TRUE)
        return {};
    char* text = SDL_GetClipboardText(); // freed here
    std::string out = text != nullptr ? text : "";
    SDL_free(text);
    return out;
}

bool SdlBackend::full_screen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of several bits, one of them shared with SDL's other
    // full-screen mode, so all of them are compared and not just tested for non-zero.
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                     SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlBackend::toggle_full_screen() {
#ifdef __EMSCRIPTEN__
    // In a page the browser's own full screen serves; the canvas keeps its size.
    return;
#endif
    if (window_ == nullptr)
        return;
    // The view follows at the size change the window reports.
    if (SDL_SetWindowFullscreen(window_, full_screen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        error_ = std::string("cannot change to full screen: ") + SDL_GetError();
    full_redraw_ = true;
    mark_overlay_changed();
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
            else if (e.window.event == SDL_WINDOWEVENT_ENTER ||
                     e.window.event == SDL_WINDOWEVENT_LEAVE) {
                // Outside the window the desktop's own pointer shows, not ours.
                pointer_inside_ = e.window.event == SDL_WINDOWEVENT_ENTER;
                mark_overlay_changed();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                       e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                set_shift_flags(flags_of(SDL_GetModState())); // keys let go elsewhere
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    note_focus_gained();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       e.window.event == SDL_WINDOWEVENT_RESIZED) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window_, &w, &h);
                update_view(w, h);
                full_redraw_ = true;
                mark_overlay_changed();
            }
            break;
        case SDL_MOUSEMOTION:
            mouse_feed_motion(screen_x(e.motion.x), screen_y(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            mouse_feed_motion(screen_x(e.button.x), screen_y(e.button.y));
            if (button >= 0)
                mouse_feed_button(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            // y is positive away from the user. It already follows the desktop's
            // scrolling setting: SDL_MOUSEWHEEL_FLIPPED only says that the desktop
            // inverted it from the device, and turning it back would undo the
            // user's own choice of natural scrolling.
            if (e.wheel.y != 0)
                mouse_feed_wheel(-e.wheel.y);
            break;
        case SDL_KEYDOWN: {
            flush_pending_key();
            swallow_text_ = false;
            const std::uint16_t flags = flags_of(static_cast<SDL_Keymod>(e.key.keysym.mod));
            set_shift_flags(flags);
            KeyStroke stroke;
            stroke.key = pc_key(e.key.keysym.scancode, stroke.base);
            stroke.flags = flags;
            if ((stroke.key == PcKey::enter || stroke.key == PcKey::kp_enter) &&
                (flags & kf_alt) != 0 && (flags & kf_ctrl) == 0) {
                // Alt+Enter is the window's: full screen on and off, no key for the program.
                if (e.key.repeat == 0)
                    toggle_full_screen();
                swallow_text_ = true;
                break;
            }
            KeyPair pair;
            if (!bios_pair(stroke, pair))
                break;
            const bool plain = (flags & (kf_ctrl | kf_alt)) == 0;
            // Right Alt is AltGr on most layouts: the text input event that follows
            // (if any) tells the layout's third character from an Alt key.
            const bool alt_gr = (flags & kf_right_alt) != 0;
            if (stroke.key == PcKey::character && (plain || alt_gr)) {
                // The text input event that follows gives the character of the host's layout.
                key_pending_ = true;
                pending_ch_ = pair.ch;
                pending_scan_ = pair.scan;
                pending_flags_ = flags;
                pending_sym_ = static_cast<char32_t>(e.key.keysym.sym);
                pending_alt_gr_ = !plain;
            } else {
                feed_key(pair);
                swallow_text_ = true;
            }
            break;
        }
        case SDL_KEYUP:
            // A key's text comes before its release: later text (an input method's) is typed.
            swallow_text_ = false;
            set_shift_flags(flags_of(static_cast<SDL_Keymod>(e.key.keysym.mod)));
            break;
        case SDL_TEXTINPUT: {
            if (swallow_text_) {
                swallow_text_ = false;
                break;
            }
            if (key_pending_ && pending_alt_gr_) {
                // The key's own character in the host's layout, right Alt held: an Alt key.
                std::string_view text(e.text.text);
                char32_t first = 0;
                if (utf8_take(text, first) && text.empty() &&
                    (first == pending_sym_ ||
                     (first >= U'A' && first <= U'Z' && first + 0x20 == pending_sym_))) {
                    flush_pending_key();
                    break;
                }
            }
            feed_text(e.text.text);
            break;
        }
        default:
            break;
    }
}

// Returns true when a waiting key was delivered or an event was handled.
bool SdlBackend::pump() {
    if (window_ == nullptr)
        return false;
    bool any = false;
    // Older keys go first, before new events can add more. A refused key stays at the front for
    // the next call.
    while (!backlog_.empty() && key_feed(backlog_.front())) {
        backlog_.pop_front();
        any = true;
    }
    // Asking the X server costs more than the rest of a loop's pass: do it at most
    // once a millisecond, and always after a wait.
    const std::uint64_t now = now_us();
    if (!woke_ && now < last_pump_us_ + min_pump_interval_us)
        return any;
    woke_ = false;
    last_pump_us_ = now;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        handle_event(&e);
        any = true;
    }
    // With the queue empty, a key still waiting is taken to have no text and is sent now, not held
    // back until the next key press.
    flush_pending_key();
    return any;
}

// Takes the largest whole scale that fits and centres the view. With a 640 by 480 screen, a window
// of 1500 by 1000 gives scale 2, a view of 1280 by 960 and offsets 110 and 20. Scale 0 marks a
// window too small for scale 1, which render draws through render_reduced.
void SdlBackend::update_view(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    View view;
    view.scale = std::min(width / screen_width, height / screen_height);
    if (view.scale > 0) {
        view.width = screen_width * view.scale;
        // Cross-multiplied to compare proportions without fractions. For 320 by 400 and a 640 by
        // 480 screen, 320 * 480 is less than 400 * 640, so the width decides: the view is 320 by
        // 240, 80 rows down.
        view.height = screen_height * view.scale;
    } else if (std::int64_t{width} * screen_height <= std::int64_t{height} * screen_width) {
        // Too small for the screen: as large as fits, in the screen's proportions.
        view.width = width;
        view.height = std::max(1, width * screen_height / screen_width);
    } else {
        view.height = height;
        view.width = std::max(1, height * screen_width / screen_height);
    }
    view.x = (width - view.width) / 2;
    view.y = (height - view.height) / 2;
    // With the view moved or resized, the pixels already in the window are in the wrong places, so
    // drawing only the changes would not do.
    if (view.scale != view_.scale || view.x != view_.x || view.y != view_.y ||
        view.width != view_.width || view.height != view_.height)
        full_redraw_ = true;
    view_ = view;
}

// Undoes the view's offset and scale: with offset 110 and width 1280 for 640 columns, window
// column 1389 gives 1279 * 640 / 1280 = 639. Positions in the border end at the nearest edge.
int SdlBackend::screen_x(int window_x) const {
    const std::int64_t x = std::int64_t{window_x - view_.x} * screen_width / view_.width;
    return static_cast<int>(std::clamp<std::int64_t>(x, 0, screen_width - 1));
}

int SdlBackend::screen_y(int window_y) const {
    const std::int64_t y = std::int64_t{window_y - view_.y} * screen_height / view_.height;
    return static_cast<int>(std::clamp<std::int64_t>(y, 0, screen_height - 1));
}

// Needs the whole of shown_ up to date, as it reads from all over the screen. The column table is
// the same for each row, so its divisions are done once.
void SdlBackend::render_reduced(std::uint8_t* pixels, int pitch, int bpp,
                                const std::uint32_t (&colors)[16]) const {
    // Each pixel of the view shows the framebuffer pixel it lies on.
    std::vector<int> columns(static_cast<std::size_t>(view_.width));
    for (int x = 0; x < view_.width; ++x)
        columns[static_cast<std::size_t>(x)] = x * screen_width / view_.width;
    for (int y = 0; y < view_.height; ++y) {
        // The division has to come before the last multiplication: it yields a whole row number,
        // such as 20 for row 10 of 240 with a screen of 480, which then becomes an offset.
        const std::uint8_t* src =
            &shown_[static_cast<std::size_t>(y * screen_height / view_.height * screen_width)];
        std::uint8_t* dst = pixels + static_cast<std::ptrdiff_t>(view_.y + y) * pitch +
                            static_cast<std::ptrdiff_t>(view_.x) * bpp;
        for (int x = 0; x < view_.width; ++x, dst += bpp)
            std::memcpy(dst, &colors[src[columns[static_cast<std::size_t>(x)]] & 15U],
                        static_cast<std::size_t>(bpp));
    }
}

// Bounds are inclusive and must lie inside the screen. The pointer is drawn into shown_ only, so
// the framebuffer stays clean, and copying from it again is enough to remove the pointer.
void SdlBackend::compose(int left, int top, int right, int bottom) {
    const std::uint8_t* fb = framebuffer();
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y * screen_width);
        std::copy(fb + row + left, fb + row + right + 1, shown_.begin() + row + left);
    }
    if (!pointer_.visible)
        return;
    for (std::size_t r = 0; r < arrow.size(); ++r) {
        const int y = pointer_.y + static_cast<int>(r);
        // Clipping to the area keeps an arrow that hangs over the right or bottom edge from
        // writing outside shown_ or into the next row.
        if (y < top || y > bottom)
            continue;
        for (int c = 0; arrow[r][c] != '\0'; ++c) {
            const int x = pointer_.x + c;
            const char a = arrow[r][c];
            if ((a == '#' || a == 'o') && x >= left && x <= right)
                shown_[static_cast<std::size_t>(y * screen_width + x)] = a == '#' ? 0 : 15;
        }
    }
}

void SdlBackend::render() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return;
    update_view(surface->w, surface->h);
    if (surface->format->format != surface_format_)
        full_redraw_ = true;
    surface_format_ = surface->format->format;
    const View view = view_;

    // What changed: the drawing since the last time, and where the pointer was and is.
    const auto& mouse = mouse_driver_state();
    const Pointer now{mouse_visible() && pointer_inside_, mouse.x, mouse.y};
    AreaList areas = take_dirty_areas();
    const int pw = static_cast<int>(std::strlen(arrow[0]));
    const int ph = static_cast<int>(arrow.size());
    if (now.visible != pointer_.visible || now.x != pointer_.x || now.y != pointer_.y) {
        if (pointer_.visible)
            areas.add(pointer_.x, pointer_.y, pointer_.x + pw - 1, pointer_.y + ph - 1);
        if (now.visible)
            areas.add(now.x, now.y, now.x + pw - 1, now.y + ph - 1);
    }
    pointer_ = now;
    if (full_redraw_) {
        areas.clear();
        areas.add_all();
    }
    if (areas.empty())
        return;
    for (std::size_t i = 0; i < areas.size(); ++i)
        compose(areas[i].left, areas[i].top, areas[i].right, areas[i].bottom);

    std::uint32_t colors[16] = {};
    for (std::size_t i = 0; i < std::size(colors); ++i)
        colors[i] =
            SDL_MapRGB(surface->format, static_cast<Uint8>(vga_palette[i] >> 16),
                       static_cast<Uint8>(vga_palette[i] >> 8), static_cast<Uint8>(vga_palette[i]));
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    const int bpp = surface->format->BytesPerPixel;
    if (full_redraw_)
        SDL_FillRect(surface, nullptr, colors[0]);
    if (view.scale == 0) {
        // Scaled down, a change anywhere may move any pixel of the view: show it all.
        if (!full_redraw_)
            compose(0, 0, screen_width - 1, screen_height - 1);
        render_reduced(base, surface->pitch, bpp, colors);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        const SDL_Rect rect{view.x, view.y, view.width, view.height};
        if (full_redraw_)
            SDL_UpdateWindowSurface(window_);
        else
            SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        full_redraw_ = false;
        return;
    }
    const int s = view.scale;
    std::array<SDL_Rect, AreaList::max_areas> rects{};
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const auto [left, top, right, bottom] = areas[i];
        for (int y = top; y <= bottom; ++y) {
            const std::uint8_t* src = &shown_[static_cast<std::size_t>(y * screen_width)];
            std::uint8_t* line =
                base + static_cast<std::ptrdiff_t>(view.y + y * s) * surface->pitch;
            for (int x = left; x <= right; ++x) {
                const Uint32 px = colors[src[x] & 15U];
                std::uint8_t* dst = line + static_cast<std::ptrdiff_t>(view.x + x * s) * bpp;
                for (int k = 0; k < s; ++k, dst += bpp) {
                    if (bpp == 4)
                        std::memcpy(dst, &px, 4);
                    else
                        std::memcpy(dst, &px, static_cast<std::size_t>(bpp));
                }
            }
            // The other rows of this pixel row are copies of the first.
            const auto bytes = static_cast<std::size_t>((right - left + 1) * s * bpp);
            std::uint8_t* first = line + static_cast<std::ptrdiff_t>(view.x + left * s) * bpp;
            for (int k = 1; k < s; ++k)
                std::memcpy(first + static_cast<std::ptrdiff_t>(k) * surface->pitch, first, bytes);
        }
        rects[i] = {view.x + left * s, view.y + top * s, (right - left + 1) * s,
                    (bottom - top + 1) * s};
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (full_redraw_) {
        full_redraw_ = false;
        SDL_UpdateWindowSurface(window_);
        return;
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(areas.size()));
}

void SdlBackend::present() {
#ifdef __EMSCRIPTEN__
    // A change is shown only once the files it wrote are stored.
    web::flush_storage();
#endif
    if (window_ != nullptr)
        render();
}

// Accepts scale 1 without borders only, so that out has exactly one value per screen pixel. When
// the scale or size is refused, out already holds the window's picture.
bool SdlBackend::capture(std::vector<std::uint32_t>& out) {
    int width = 0, height = 0;
    if (!capture_window(out, width, height))
        return false;
    if (view_.scale != 1 || width != screen_width || height != screen_height) {
        error_ = "capture needs the window at scale 1";
        return false;
    }
    return true;
}

// Reads back what the window's surface holds after a fresh drawing, borders and pointer included.
// The values are 0x00RRGGBB, row after row, and width and height are those of the surface.
bool SdlBackend::capture_window(std::vector<std::uint32_t>& out, int& width, int& height) {
    if (window_ == nullptr)
        return false;
    render();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        error_ = std::string("no window surface: ") + SDL_GetError();
        return false;
    }
    width = surface->w;
    height = surface->h;
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        const auto* line = static_cast<const std::uint8_t*>(surface->pixels) +
                           static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < width; ++x) {
            // Zeroed first, as formats of fewer than 4 bytes fill only part of it.
            Uint32 px = 0;
            std::memcpy(&px, line + static_cast<std::ptrdiff_t>(x) * bpp,
                        static_cast<std::size_t>(bpp));
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(px, surface->format, &r, &g, &b);
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] =
                (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return true;
}

void SdlBackend::wait_for_input(std::uint64_t deadline_us) {
    const std::uint64_t now = now_us();
    if (deadline_us <= now)
        return;
    const auto ms = static_cast<int>(
        std::min<std::uint64_t>((deadline_us - now + 999) / 1000, std::uint64_t{1} << 30));
#ifdef __EMSCRIPTEN__
    // What the program wrote is stored first; then the browser has its turn.
    web::flush_storage();
    web::wait(ms);
#else
    if (window_ != nullptr)
        SDL_WaitEventTimeout(nullptr, ms);
    else
        SDL_Delay(static_cast<Uint32>(ms));
#endif
    woke_ = true;
}

void SdlBackend::idle_wait(std::uint64_t deadline_us) {
    if (window_ != nullptr)
        wait_for_input(deadline_us);
}

void SdlBackend::sleep_until(std::uint64_t deadline_us) {
    wait_for_input(deadline_us);
}

} // namespace platform
