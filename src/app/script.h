// The script runner of morvane-script: parses a script and feeds it to the
// editor one step at a time through a machine that takes posted input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses of the runner itself.
constexpr int SCRIPT_ERROR_STATUS = 2; // unknown command, control or item
constexpr int SCRIPT_STUCK_STATUS = 3; // the editor did not end after the last step
// Idle passes the editor gets to end after the last step.
constexpr int SCRIPT_END_PASSES = 10000;

// What the runner needs of the machine under the editor.
class SCRIPT_HOST {
public:
    virtual ~SCRIPT_HOST() = default;
    // A key by name ("a", "Enter", "Shift+Tab", "Alt+X", ...); false for an unknown name.
    virtual bool post_key(std::string_view name) = 0;
    // Each character of a UTF-8 text as one typed key.
    virtual void post_text(std::string_view text) = 0;
    virtual void post_move(int x, int y) = 0;
    // button 0 left, 1 right, 2 middle.
    virtual void post_button(int button, bool down) = 0;
    // Turns the wheel where the pointer is: notches, positive towards the user.
    virtual void post_wheel(int notches) = 0;
    virtual void advance_ticks(std::uint64_t ticks) = 0;
    // Writes the screen as a PNG; false with a reason in error.
    virtual bool snapshot(const std::string& file, std::string& error) = 0;
    // The window manager's close.
    virtual void request_close() = 0;
    // Ends the run with status after printing message (a line) to standard error.
    virtual void stop(int status, const std::string& message) = 0;
};

// One line of a script.
struct SCRIPT_STEP {
    enum class Kind : std::uint8_t {
        click,
        dblclick,
        move,
        press,
        release,
        wheel,
        key,
        type,
        choose,
        wait,
        snapshot,
        close
    };
    Kind kind = Kind::close;
    int line = 0;
    std::string name; // control, menu or key name; the file of a snapshot
    std::string text; // the text typed, the menu item chosen
    int x = -1, y = -1;
    int button = 0;
    int notches = 0;         // wheel notches, positive towards the user
    std::uint64_t count = 0; // ticks of a wait
};

// Parses a script; false with "line N: reason" in error. Snapshot files are
// taken relative to base_dir.
bool parse_script(std::string_view script, const std::string& base_dir,
                  std::vector<SCRIPT_STEP>& steps, std::string& error);

// Feeds the steps; on_idle() is called whenever the editor waits with all
// posted input read.
class SCRIPT_RUNNER {
public:
    explicit SCRIPT_RUNNER(std::vector<SCRIPT_STEP> steps) : steps_(std::move(steps)) {}

    // Posts the next step's input (or lets a tick of a wait pass); after the
    // last step, closes the window and stops the run when the editor has not
    // ended within SCRIPT_END_PASSES calls.
    void on_idle(SCRIPT_HOST& host);
    // True once every step was posted.
    bool finished() const { return next_ >= steps_.size(); }

private:
    void run(const SCRIPT_STEP& step, SCRIPT_HOST& host);
    void click_at(SCRIPT_HOST& host, int x, int y, int clicks);
    // Centre of the named control (its arrow for a drop-down); false when unknown.
    bool control_point(const std::string& name, int& x, int& y) const;

    std::vector<SCRIPT_STEP> steps_;
    std::size_t next_ = 0;
    // Parts of the current step still to post, one per idle pass.
    std::deque<std::function<void(SCRIPT_HOST&)>> pending_;
    std::uint64_t waiting_ = 0; // ticks left of the current wait
    bool closed_ = false;       // the window was closed after the last step
    int passes_after_close_ = 0;
};

// True while the editor's main loop runs, so that positions are laid out.
bool script_editor_ready();
