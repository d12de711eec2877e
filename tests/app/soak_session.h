// One editor session of the soak test: the editor runs headless in this
// process, in its scratch folder, fed steps from..to-1 of the seed's stream
// one per idle pass, as morvane-script feeds a script; after every step the
// invariants are checked. Progress goes to report_fd as lines:
//   S <step> <kind>     a step begins; its script lines follow as "L <line>"
//   D <step> <passes>   the step was answered and every check passed
//   F <step> <reason>   a check failed (the session then ends with status 1)
//   E <next> <how>      the editor ended ("ended"), or a close left it asking
//                       ("asked"); <next> is the first step not run
//   N <files> <refused> <resets>   counts of the session, before E
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Faults the soak's own tests plant in a session, at step `step`.
struct SOAK_PLANT {
    enum class Kind : std::uint8_t {
        none,
        corrupt, // spells.std is overwritten before the step's check, as by a bad save
        crash,   // the session aborts in the step
        at_exit, // the session ends with status 3 when it ran the step, as on a leak report
        hang,    // the session stops answering in the step
    };
    Kind kind = Kind::none;
    std::uint64_t step = 0;
};

// Parses "corrupt:K", "crash:K", "exit:K" or "hang:K"; false for anything else.
bool soak_parse_plant(const std::string& text, SOAK_PLANT& plant);

struct SOAK_SESSION_ARGS {
    std::uint64_t seed = 0;
    std::uint64_t from = 0; // first step of the session
    std::uint64_t to = 0;   // the session ends with a close after step to-1
    int report_fd = -1;     // where progress goes; not owned
    std::string folder;     // the scratch folder, the working directory
    std::string layout_dir; // where morvane.rc is found
    SOAK_PLANT plant;
    // When not empty, step k is these script lines instead of the seed's.
    std::vector<std::vector<std::string>> replay;
};

// Passes one step may take before the editor counts as not answering.
constexpr std::uint64_t SOAK_STEP_PASSES = 20000;

// Runs the session; returns the process's exit status (0 when every check passed).
int soak_session(const SOAK_SESSION_ARGS& args);
