// The soak test's random steps: each is a few morvane-script lines, drawn
// from a table of kinds with weights. A step depends only on the seed, its
// number and the world it is drawn for, so any prefix of a stream can be run
// again from a clean start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small, fast generator whose results are the same on every machine.
class SOAK_RANDOM {
public:
    // The generator of step `step` of the stream of `seed`.
    SOAK_RANDOM(std::uint64_t seed, std::uint64_t step);

    std::uint64_t next();
    // 0 .. n-1; n must be positive.
    int below(int n);
    // lo .. hi, both included.
    int between(int lo, int hi);
    bool chance(int percent);
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t state_;
};

// One menu of the running editor: its registered name and its item texts.
struct SOAK_MENU {
    std::string name;
    std::vector<std::string> items;
};

// What the steps are drawn for: the running editor's controls and menus, and
// which script commands this build knows.
struct SOAK_WORLD {
    std::vector<std::string> controls; // names registered with the layout parser
    std::vector<SOAK_MENU> menus;      // menus with at least one item
    bool wheel = false;                // "wheel N" parses and the headless host turns it
    bool cp437_text = false;           // "type" takes letters beyond ASCII
    // Middles of the rows shown by the open file dialog's file and directory
    // lists; empty while no dialog is open.
    std::vector<std::pair<int, int>> dialog_rows;
};

// One step: its kind's name and its script lines.
struct SOAK_STEP {
    std::string kind;
    std::vector<std::string> lines;
};

// One kind of step in the table.
struct SOAK_KIND {
    const char* name;
    int weight;
    // Whether the world offers this kind; null for always.
    bool (*offered)(const SOAK_WORLD& world);
    std::vector<std::string> (*make)(SOAK_RANDOM& random, const SOAK_WORLD& world);
};

// The first line of a step the session makes itself: "<prefix><how>".
// Another program changes the loaded spell file (how: "in place", keeping
// its size and time, "replace", "append" or "delete"; with soak_focus_back
// after it, the window then gets the focus back); a second editor runs
// morvane-script on the folder (how: "save", "killed" or "look").
constexpr const char* soak_other_program = "# other program: ";
constexpr const char* soak_focus_back = ", focus back";
constexpr const char* soak_second_editor = "# second editor: ";

// The table of kinds, in a fixed order.
const std::vector<SOAK_KIND>& soak_kinds();
// Keys posted by name: editing and moving keys, Tab, Enter, Esc, PgUp/PgDn, letters.
const std::vector<std::string>& soak_key_names();
// Shortcuts posted by name; one the editor does not know is harmless.
const std::vector<std::string>& soak_shortcut_names();

// Step `step` of the stream of `seed`, drawn from the kinds the world offers.
SOAK_STEP soak_step(std::uint64_t seed, std::uint64_t step, const SOAK_WORLD& world);

// The world's script commands that depend on the build: fills wheel and cp437_text.
void soak_probe_commands(SOAK_WORLD& world, bool host_turns_wheel);

// The lines as one script text, each ended by a line break.
std::string soak_script_text(const std::vector<std::string>& lines);
