// The smallest SDL2 program that does what the editor's window does, as a
// yardstick for latency_probe: a 1280 x 960 window drawn through the window
// surface, its first frame drawn as soon as the window opens, a 4 x 20 bar blinking
// every 275 ms, a 16 x 16 cell drawn per typed key and the whole window drawn
// again for PgUp. It sleeps in SDL_WaitEventTimeout until an event or the next
// blink, and shows what the events of one wake drew in one update.
// Usage: latency_reference [X Y]   (the window's place; centred without them)

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int width = 1280, height = 960;
constexpr Uint32 blink_ms = 275;

// Fills a rectangle of the surface with one colour and notes it for the update.
void fill(SDL_Surface* surface, std::vector<SDL_Rect>& changed, SDL_Rect rect, Uint32 colour) {
    SDL_FillRect(surface, &rect, colour);
    changed.push_back(rect);
}

// A whole frame: a grey face with rows of dark fields, shifted by page.
void draw_page(SDL_Surface* surface, std::vector<SDL_Rect>& changed, int page) {
    const Uint32 grey = SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA);
    const Uint32 field = SDL_MapRGB(surface->format, 0x00, 0x00, 0xAA);
    SDL_FillRect(surface, nullptr, grey);
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 4; ++col) {
            const SDL_Rect r{40 + col * 300 + (page % 7) * 4, 40 + row * 44, 240, 24};
            SDL_FillRect(surface, &r, field);
        }
    changed.assign(1, SDL_Rect{0, 0, width, height});
}

} // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("latency_reference: %s", SDL_GetError());
        return 1;
    }
    const int x = argc > 2 ? std::atoi(argv[1]) : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    SDL_Window* window = SDL_CreateWindow("Latency reference", x, y, width, height, 0);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        SDL_Log("latency_reference: %s", SDL_GetError());
        return 1;
    }
    SDL_StartTextInput();
    std::vector<SDL_Rect> changed;
    int page = 0, typed = 0;
    bool lit = false;
    draw_page(surface, changed, page);
    SDL_UpdateWindowSurface(window);
    changed.clear();
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
    Uint32 next_blink = SDL_GetTicks() + blink_ms;
    for (bool running = true; running;) {
        const Uint32 now = SDL_GetTicks();
        const int wait = static_cast<int>(next_blink > now ? next_blink - now : 0);
        SDL_Event e;
        bool got = SDL_WaitEventTimeout(&e, std::max(wait, 1)) != 0;
        while (got) {
            if (e.type == SDL_QUIT)
                running = false;
            else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                surface = SDL_GetWindowSurface(window);
                changed.assign(1, SDL_Rect{0, 0, width, height});
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_PAGEUP) {
                draw_page(surface, changed, ++page);
            } else if (e.type == SDL_KEYDOWN) {
                const int cell = typed++ % 60;
                fill(surface, changed, {112 + cell * 16, 80, 16, 16}, typed % 2 ? black : white);
            }
            got = SDL_PollEvent(&e) != 0;
        }
        if (SDL_GetTicks() >= next_blink) {
            lit = !lit;
            fill(surface, changed, {600, 400, 4, 20}, lit ? black : white);
            next_blink += blink_ms;
        }
        if (!changed.empty()) {
            SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
            changed.clear();
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
