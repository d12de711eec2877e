// A script that types while it drags a window by its title bar.
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

class ScriptDragTest : public EditorTest {
protected:
    // Runs the script as run() does, with the CPU time of the editor capped so
    // that an editor spinning forever fails the test instead of hanging it.
    RunResult run_capped(const std::string& script) {
        {
            std::ofstream out(dir / "script.txt");
            out << script;
        }
#if defined(_WIN32)
        // No CPU cap here: the script's own stall limit ends an editor that waits.
        return run_args({"script.txt"});
#else
        const fs::path exe = fs::path(MORVANE_BINARY_DIR) / "morvane-script";
        const fs::path err = dir / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit cap{20, 25};
            if (::setrlimit(RLIMIT_CPU, &cap) != 0 || ::chdir(dir.c_str()) != 0 ||
                std::freopen(err.c_str(), "w", stderr) == nullptr ||
                std::freopen("/dev/null", "w", stdout) == nullptr)
                ::_exit(127);
            ::execl(exe.c_str(), exe.c_str(), "script.txt", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        RunResult result;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status))
                result.status = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                result.errors = "killed by signal " + std::to_string(WTERMSIG(status)) + "\n";
        }
        result.errors += read_file(err);
        return result;
#endif
    }
};

TEST_F(ScriptDragTest, AKeyTypedDuringATitleBarDragLetsTheReleaseEndTheDrag) {
    write_spells(dir / "spells.std", {"Alpha", "Beta", "Gamma"});
    // The Debug window's title bar is at (300, 130); the drag moves it by (20, 10),
    // which brings its Ok button to (369, 407).
    const RunResult result = run_capped("snapshot form.png\n"
                                        "choose help_menu Debug\n"
                                        "snapshot debug.png\n"
                                        "move 300 130\n"
                                        "press\n"
                                        "key a\n"
                                        "move 320 140\n"
                                        "release\n"
                                        "snapshot moved.png\n"
                                        "click 369 407\n"
                                        "wait 1\n"
                                        "snapshot after.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen form = shot("form.png");
    ASSERT_EQ(form.width, 640);
    const Screen debug = shot("debug.png");
    EXPECT_NE(debug, form) << "the Debug window did not open";
    const Screen moved = shot("moved.png");
    EXPECT_NE(moved, debug) << "the drag did not move the window";
    EXPECT_TRUE(shows(moved, "Morvane Debug", white));
    const Screen after = shot("after.png");
    EXPECT_FALSE(shows(after, "Morvane Debug", white))
        << "Ok at the moved place did not close the window";
    EXPECT_EQ(after, form) << "the dragged window left marks on the form";
}

TEST_F(ScriptDragTest, ASnapshotShowsTheEditorsAnswerToTheStepBeforeIt) {
    write_spells(dir / "spells.std", {"Alpha", "Beta", "Gamma"});
    // The Next button lights its hover outline when the pointer comes over it.
    const RunResult result = run_capped("snapshot before.png\n"
                                        "move 144 454\n"
                                        "snapshot over.png\n"
                                        "wait 1\n"
                                        "snapshot later.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen over = shot("over.png");
    EXPECT_NE(over, shot("before.png")) << "the move showed nothing";
    EXPECT_EQ(over, shot("later.png")) << "the snapshot came before the editor answered the move";
}

} // namespace
} // namespace editor_test
