/*
 * Turns a seed and a step number into a few script lines. soak_step starts a fresh SOAK_RANDOM,
 * adds up the weights of the kinds the world offers, rolls below that total and walks the table to
 * the kind the roll falls in; that kind's maker goes on drawing from the same generator. Nothing
 * carries over between steps, so the number and order of draws are part of the result, and an
 * extra draw or a moved table row changes what a seed gives. soak_probe_commands has to fill the
 * world's flags before the wheel and code page kinds can come up.
 */
#include "soak_steps.h"

#include <string>
#include <vector>

#include "app/script.h"

namespace {

constexpr int screen_w = 640;
constexpr int screen_h = 480;

std::string point(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// Anywhere on the screen, now and then on a title bar (the form's, or a
// dialog's at the height the editor opens them).
std::string any_point(SOAK_RANDOM& random) {
    // Drawn in a statement of its own: as two arguments of one call, x and y could be drawn in
    // either order, depending on the compiler, and a seed would not give the same point
    // everywhere.
    const int x = random.below(screen_w);
    if (random.chance(15))
        return point(x, random.chance(50) ? random.between(0, 12) : random.between(48, 64));
    return point(x, random.below(screen_h));
}

std::string some_text(SOAK_RANDOM& random) {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789 .-_'!#%*?:;,()[]\\";
    static const std::vector<std::string> words = {
        "spells.std", ".std", "new.std", "*.std", "*.*", "..", "sub", "Ember", "  ", "%s%n",
    };
    std::string text;
    if (random.chance(30))
        text = random.pick(words);
    // Without a word at least one letter is drawn, so the text is never empty; with one, up to 12
    // letters follow it, so "spells.std" can grow to 22 characters.
    const int length = random.between(text.empty() ? 1 : 0, 12);
    for (int i = 0; i < length; ++i)
        text += letters[static_cast<std::size_t>(random.below(static_cast<int>(letters.size())))];
    return text;
}

std::string some_number(SOAK_RANDOM& random) {
    // Values on both sides of the 8-bit and 16-bit limits (255 and 256, 32767 and 32768), one too
    // long for 32 bits, and forms that are not plain decimal numbers, such as a lone minus.
    static const std::vector<std::string> edges = {
        "0",     "-1",    "255",   "256",         "300", "-128", "32767",
        "32768", "65535", "70000", "99999999999", "-",   "0x10", "007",
    };
    if (random.chance(50))
        return random.pick(edges);
    return std::to_string(random.between(-200, 2000));
}

std::vector<std::string> click_anywhere(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"click " + any_point(random)};
}

std::vector<std::string> click_control(SOAK_RANDOM& random, const SOAK_WORLD& world) {
    // The list must not be empty, because pick takes a remainder by its size; has_controls keeps
    // this kind out of the draw when it is.
    return {"click " + random.pick(world.controls)};
}

std::vector<std::string> double_click(SOAK_RANDOM& random, const SOAK_WORLD& world) {
    if (random.chance(40))
        return {"dblclick " + random.pick(world.controls)};
    return {"dblclick " + any_point(random)};
}

std::vector<std::string> drag(SOAK_RANDOM& random, const SOAK_WORLD&) {
    const char* button = random.chance(85) ? "" : " right";
    std::vector<std::string> lines = {"move " + any_point(random), std::string("press") + button};
    for (int moves = random.between(1, 3); moves > 0; --moves)
        lines.push_back("move " + any_point(random));
    // Names the same button as the press, so that no button stays down into the next step.
    lines.push_back(std::string("release") + button);
    return lines;
}

// A button held down while time passes, as on a scroll arrow.
std::vector<std::string> hold(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"move " + any_point(random), "press", "wait " + std::to_string(random.between(1, 30)),
            "release"};
}

std::vector<std::string> hover(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"move " + any_point(random)};
}

std::vector<std::string> key(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"key " + random.pick(soak_key_names())};
}

std::vector<std::string> shortcut(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"key " + random.pick(soak_shortcut_names())};
}

std::vector<std::string> type_text(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"type " + some_text(random)};
}

std::vector<std::string> type_number(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"type " + some_number(random)};
}

// Letters of code page 437 beyond ASCII, typed as UTF-8.
std::vector<std::string> type_cp437(SOAK_RANDOM& random, const SOAK_WORLD&) {
    // Spelled as UTF-8 bytes, so the encoding of the source does not matter; each letter is two
    // bytes, and a text of 1 to 4 letters has 2 to 8.
    static const std::vector<std::string> letters = {"\xc3\xa9", "\xc3\x84", "\xc3\xb1",
                                                     "\xc3\x9f", "\xc2\xa3", "\xc3\xa6"};
    std::string text;
    for (int n = random.between(1, 4); n > 0; --n)
        text += random.pick(letters);
    return {"type " + text};
}

std::vector<std::string> choose(SOAK_RANDOM& random, const SOAK_WORLD& world) {
    // has_menus only sees that there is a menu; that each menu has an item is a rule of
    // SOAK_WORLD, and pick would divide by zero on an empty one.
    const SOAK_MENU& menu = random.pick(world.menus);
    return {"choose " + menu.name + " " + random.pick(menu.items)};
}

std::vector<std::string> wait(SOAK_RANDOM& random, const SOAK_WORLD&) {
    return {"wait " + std::to_string(random.between(1, 40))};
}

// The mouse wheel, where this build's script and headless host have it.
std::vector<std::string> wheel(SOAK_RANDOM& random, const SOAK_WORLD&) {
    static const std::vector<int> notches = {-3, -1, 1, 1, 2, 5};
    return {"move " + any_point(random), "wheel " + std::to_string(random.pick(notches))};
}

// A file or directory of the open dialog, picked with a double click (or
// now and then chosen with one click, for OK or Enter to take).
std::vector<std::string> pick_row(SOAK_RANDOM& random, const SOAK_WORLD& world) {
    const auto& [x, y] = random.pick(world.dialog_rows);
    return {std::string(random.chance(75) ? "dblclick " : "click ") + point(x, y)};
}

std::vector<std::string> close(SOAK_RANDOM&, const SOAK_WORLD&) {
    return {"close"};
}

// Steps the session makes itself, outside the editor's input: another
// program changes a spell file, or a second editor runs on the folder. The
// line is a comment for morvane-script.
std::vector<std::string> other_program(SOAK_RANDOM& random, const SOAK_WORLD&) {
    static const std::vector<std::string> ways = {"in place", "replace", "append", "delete"};
    std::string line = std::string(soak_other_program) + random.pick(ways);
    // Half of the lines get the suffix, as in "# other program: replace, focus back".
    if (random.chance(50))
        line += soak_focus_back;
    return {line};
}

std::vector<std::string> second_editor(SOAK_RANDOM& random, const SOAK_WORLD&) {
    static const std::vector<std::string> runs = {"save", "killed", "look"};
    return {std::string(soak_second_editor) + random.pick(runs)};
}

bool has_controls(const SOAK_WORLD& world) {
    return !world.controls.empty();
}
bool has_menus(const SOAK_WORLD& world) {
    return !world.menus.empty();
}
bool has_dialog_rows(const SOAK_WORLD& world) {
    return !world.dialog_rows.empty();
}
bool has_wheel(const SOAK_WORLD& world) {
    return world.wheel;
}
bool has_cp437(const SOAK_WORLD& world) {
    return world.cp437_text;
}

bool parses(const std::string& line) {
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    // A line that gives no step, as a comment does, counts as unknown too.
    return parse_script(line, "", steps, error) && steps.size() == 1;
}

} // namespace

SOAK_RANDOM::SOAK_RANDOM(std::uint64_t seed, std::uint64_t step)
    : state_(seed * 0x9E3779B97F4A7C15ULL + step * 0xD1B54A32D192ED03ULL + 1) {}

std::uint64_t SOAK_RANDOM::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int SOAK_RANDOM::below(int n) {
    // A plain remainder gives the same value with every standard library, which
    // std::uniform_int_distribution does not promise. Zero would divide by zero, and a negative
    // bound would turn into a huge unsigned one.
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

int SOAK_RANDOM::between(int lo, int hi) {
    return lo + below(hi - lo + 1);
}

bool SOAK_RANDOM::chance(int percent) {
    // Compares 0..99, so 0 never holds and 100 always does; either way one draw is used up.
    return below(100) < percent;
}

const std::vector<SOAK_KIND>& soak_kinds() {
    // Weights are shares of the offered total, not percentages. They add up to 138 with everything
    // offered, so "pick in dialog" then takes 30 of 138 steps; with no dialog rows the total is
    // 108 and the other kinds come up more often.
    static const std::vector<SOAK_KIND> kinds = {
        {"click", 20, nullptr, click_anywhere},
        {"click control", 18, has_controls, click_control},
        {"double click", 5, nullptr, double_click},
        {"drag", 5, nullptr, drag},
        {"hold", 2, nullptr, hold},
        {"move", 2, nullptr, hover},
        {"key", 22, nullptr, key},
        {"shortcut", 4, nullptr, shortcut},
        {"type", 9, nullptr, type_text},
        {"type number", 5, nullptr, type_number},
        {"type cp437", 2, has_cp437, type_cp437},
        {"choose", 6, has_menus, choose},
        {"pick in dialog", 30, has_dialog_rows, pick_row},
        {"wait", 2, nullptr, wait},
        // The wheel: only where "wheel N" parses and the headless host can turn it.
        {"wheel", 3, has_wheel, wheel},
        {"close", 1, nullptr, close},
        {"other program", 1, nullptr, other_program},
        {"second editor", 1, nullptr, second_editor},
    };
    return kinds;
}

const std::vector<std::string>& soak_key_names() {
    static const std::vector<std::string> names = {
        "Backspace", "Del", "Home",      "End",        "Left",      "Right",    "Up",
        "Down",      "Tab", "Shift+Tab", "Enter",      "Esc",       "PgUp",     "PgDn",
        "Space",     "Ins", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End", "Shift+Left",
        "F1",        "F2",  "F10",       "KP5",        "Num+KP7",   "KPEnter",  "a",
        "Z",         "5",   "-",         ".",          "\\",        "Alt+Y",
    };
    return names;
}

const std::vector<std::string>& soak_shortcut_names() {
    static const std::vector<std::string> names = {
        "Ctrl+O", "Ctrl+S", "Ctrl+Z", "Ctrl+Y", "Ctrl+D", "Ctrl+F", "F3",
        "Alt+F",  "Alt+E",  "Alt+H",  "Alt+X",  "Ctrl+N", "Ctrl+Q", "Ctrl+A",
    };
    return names;
}

SOAK_STEP soak_step(std::uint64_t seed, std::uint64_t step, const SOAK_WORLD& world) {
    SOAK_RANDOM random(seed, step);
    int total = 0;
    for (const SOAK_KIND& kind : soak_kinds())
        if (kind.offered == nullptr || kind.offered(world))
            total += kind.weight;
    int roll = random.below(total);
    for (const SOAK_KIND& kind : soak_kinds()) {
        if (kind.offered != nullptr && !kind.offered(world))
            continue;
        // With controls present, a roll of 25 is not below the 20 of "click", becomes 5, and is
        // below the 18 of "click control". Both loops must skip the same kinds, or the roll could
        // run past the end.
        if (roll < kind.weight)
            return {kind.name, kind.make(random, world)};
        roll -= kind.weight;
    }
    // Not reached, since the roll is below the sum of the weights just walked; it gives the
    // function a value on every path.
    return {"close", {"close"}};
}

void soak_probe_commands(SOAK_WORLD& world, bool host_turns_wheel) {
    // Both are needed: a script that knows the command is no use if the host cannot turn the
    // wheel.
    world.wheel = host_turns_wheel && parses("wheel 1");
    world.cp437_text = parses("type \xc3\xa9");
}

std::string soak_script_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
