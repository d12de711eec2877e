/*
 * Checks the parser against itself, since there is no second parser to compare with. For a refusal
 * it inspects the message; for an accepted script it turns the steps back into single lines with
 * line_of, parses each alone and compares with same_step. The line count taken from the raw text
 * bounds the line numbers in both cases.
 */
#include "script_fuzz.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "app/script.h"

namespace {

// Lines of the text as the parser counts them.
int line_count(std::string_view text) {
    // The part after the last newline counts as a line even when empty: "a" has 1 line and "a\n"
    // has 2.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

const char* button_name(int button) {
    static const char* const names[] = {"left", "right", "middle"};
    // A button outside 0 to 2 is written as "?" instead of reading past the table.
    return button >= 0 && button < 3 ? names[button] : "?";
}

// The step as a script line; none for a kind this check does not write.
std::optional<std::string> line_of(const SCRIPT_STEP& step) {
    using Kind = SCRIPT_STEP::Kind;
    // Built up front because click, dblclick and move share it; 10 and 20 give "10 20".
    const std::string at = std::to_string(step.x) + " " + std::to_string(step.y);
    switch (step.kind) {
        case Kind::click:
            // A name takes precedence over the coordinates, which are then not written. If such a
            // step also held coordinates, same_step would notice their loss.
            return "click " + (step.name.empty() ? at : step.name);
        case Kind::dblclick:
            return "dblclick " + (step.name.empty() ? at : step.name);
        case Kind::move:
            return "move " + at;
        case Kind::press:
            return std::string("press ") + button_name(step.button);
        case Kind::release:
            return std::string("release ") + button_name(step.button);
        case Kind::key:
            return "key " + step.name;
        case Kind::type:
            return "type " + step.text;
        case Kind::choose:
            return "choose " + step.name + " " + step.text;
        case Kind::wait:
            return "wait " + std::to_string(step.count);
        case Kind::snapshot:
            return "snapshot " + step.name;
        case Kind::close:
            return "close";
        default:
            // A kind added to the parser lands here and goes without the round trip until it gets
            // a case above.
            return std::nullopt;
    }
}

// Leaves out line, because the rewritten step is parsed as a script of its own and its number
// there says nothing about the original.
bool same_step(const SCRIPT_STEP& a, const SCRIPT_STEP& b) {
    return a.kind == b.kind && a.name == b.name && a.text == b.text && a.x == b.x && a.y == b.y &&
           a.button == b.button && a.count == b.count;
}

// "line N: " at the start of error, N within 1..lines.
bool names_a_line(const std::string& error, int lines) {
    if (!error.starts_with("line "))
        return false;
    int line = 0;
    const char* digits = error.data() + 5;
    const auto [end, ec] = std::from_chars(digits, error.data() + error.size(), line);
    return ec == std::errc() && end != digits && std::string_view(end).starts_with(": ") &&
           line >= 1 && line <= lines;
}

} // namespace

bool check_script_bytes(const std::uint8_t* data, std::size_t size, std::string& why) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = line_count(text);
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    if (!parse_script(text, "/base", steps, error)) {
        if (!names_a_line(error, lines)) {
            why = "a refusal that names no line of the " + std::to_string(lines) + ": " + error;
            return false;
        }
        return true;
    }
    int last_line = 0;
    for (const SCRIPT_STEP& step : steps) {
        if (step.line <= last_line || step.line > lines) {
            why = "a step on line " + std::to_string(step.line) + " after line " +
                  std::to_string(last_line) + " of " + std::to_string(lines);
            return false;
        }
        last_line = step.line;
        const std::optional<std::string> line = line_of(step);
        if (!line)
            continue;
        std::vector<SCRIPT_STEP> again;
        error.clear();
        // The base is empty here but "/base" in the first parse, so whatever that parse put into a
        // step must read back unchanged without it.
        if (!parse_script(*line, "", again, error) || again.size() != 1 ||
            !same_step(again.front(), step)) {
            why = "line " + std::to_string(step.line) + " parsed to a step that, written as '" +
                  *line + "', does not parse back to it" + (error.empty() ? "" : ": " + error);
            return false;
        }
    }
    return true;
}
