// The command lines of morvane and morvane-script: help, version, bad usage,
// the spell file named on the command line and where the layout is found.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "editor_fixture.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"

namespace editor_test {
namespace {

using Action = COMMAND_LINE::Action;

// The part of the screen the file dialog covers (it opens at 100, 50).
Screen dialog_area(const Screen& screen) {
    constexpr int x0 = 100, y0 = 50, w = 380, h = 220;
    Screen area{w, h, {}};
    for (int y = y0; y < y0 + h; ++y) {
        const auto row = screen.rgb.begin() + (static_cast<long>(y) * screen.width + x0) * 3;
        area.rgb.insert(area.rgb.end(), row, row + w * 3);
    }
    return area;
}

TEST(CommandLine, ReadsEachFormOfBothPrograms) {
    const FRONT_END editor = FRONT_END::editor;
    const FRONT_END script = FRONT_END::script;
    const struct {
        FRONT_END program;
        std::vector<std::string> args;
        Action action;
        const char* script;
        const char* file;
        const char* error;
    } cases[] = {
        {editor, {}, Action::run, "", "", ""},
        {editor, {"mods/x.std"}, Action::run, "", "mods/x.std", ""},
        {editor, {"-"}, Action::run, "", "-", ""},
        {editor, {"--", "-odd.std"}, Action::run, "", "-odd.std", ""},
        {editor, {"--help"}, Action::help, "", "", ""},
        {editor, {"x.std", "-h"}, Action::help, "", "", ""},
        {editor, {"--version"}, Action::version, "", "", ""},
        {editor, {"--frob"}, Action::bad, "", "", "unknown option '--frob'"},
        {editor, {"-x", "--help"}, Action::bad, "", "", "unknown option '-x'"},
        {editor, {"a.std", "b.std"}, Action::bad, "", "", "too many arguments"},
        {editor, {""}, Action::bad, "", "", "an empty file name"},
        {script, {}, Action::bad, "", "", "no script given"},
        {script, {"s.txt"}, Action::run, "s.txt", "", ""},
        {script, {"s.txt", "f.std"}, Action::run, "s.txt", "f.std", ""},
        {script, {"s.txt", "f.std", "g.std"}, Action::bad, "", "", "too many arguments"},
        {script, {"--version", "s.txt"}, Action::version, "", "", ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += "'" + arg + "' ";
        const COMMAND_LINE line = parse_command_line(c.program, c.args);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.error, c.error) << shown;
        if (c.action == Action::run) {
            EXPECT_EQ(line.script, c.script) << shown;
            EXPECT_EQ(line.file, c.file) << shown;
        }
    }
}

// A host path becomes the DOS names the editor keeps: its folder found as the
// system finds it, its name as given; a name the DOS view would read as
// another file is refused.
TEST_F(EditorTest, AHostPathBecomesTheFilesDosNameAndFolder) {
#if defined(_WIN32)
    GTEST_SKIP() << "it goes through a symbolic link, which takes a privilege to make on Windows";
#else
    fs::create_directories(dir / "real" / "deep");
    fs::create_directory_symlink(dir / "real" / "deep", dir / "link");
    const std::string cwd = fs::current_path().string();
    const std::string root = dos_name(dir);
    const struct {
        std::string host;
        std::string name;
        std::string folder;
    } cases[] = {
        {(dir / "a.std").string(), root + "\\a.std", root + "\\"},
        {(dir / "sub" / ".." / "a.std").string(), root + "\\a.std", root + "\\"},
        {(dir / "link" / ".." / "b.std").string(), root + "\\real\\b.std", root + "\\real\\"},
        {(dir / "link" / "c.std").string(), root + "\\real\\deep\\c.std", root + "\\real\\deep\\"},
        {"x.std", dos_name(cwd) + "\\x.std", dos_name(cwd) + "\\"},
        {"/x.std", "C:\\x.std", "C:\\"},
    };
    for (const auto& c : cases) {
        std::string name;
        std::string folder;
        ASSERT_TRUE(dos_file_name(c.host, name, folder)) << c.host;
        EXPECT_EQ(name, c.name) << c.host;
        EXPECT_EQ(folder, c.folder) << c.host;
    }
    std::string name = "kept";
    std::string folder = "kept";
    errno = 0;
    EXPECT_FALSE(dos_file_name((dir / "a\\b.std").string(), name, folder));
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_FALSE(dos_file_name((dir / std::string(4200, 'n')).string(), name, folder));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(folder, "kept");
#endif
}

// --help, --version and a bad command line answer at once, on the right
// stream with the right status, and start no editor (no log is written).
TEST_F(EditorTest, HelpVersionAndBadUsageOfBothPrograms) {
    struct Case {
        fs::path exe;
        std::vector<std::string> args;
        int status;
        std::string out; // the start of standard output
        std::string err; // the start of standard error
    };
    const fs::path script = default_editor();
    const std::string script_usage = "Usage: morvane-script [OPTION]... SCRIPT [FILE]\n";
    std::vector<Case> cases = {
        {script, {"--help"}, 0, script_usage, ""},
        {script, {"-h", "s.txt"}, 0, script_usage, ""},
        {script, {"--version"}, 0, "morvane-script (morvane) 1.0\n", ""},
        {script, {}, 2, "", "morvane-script: no script given\n" + script_usage},
        {script,
         {"--frob", "s.txt"},
         2,
         "",
         "morvane-script: unknown option '--frob'\n" + script_usage +
             "Try 'morvane-script --help'.\n"},
        {script, {"s.txt", "a.std", "b.std"}, 2, "", "morvane-script: too many arguments\n"},
        // A script that is no regular file is refused at once, with the reason.
        {script, {"."}, 2, "", "morvane-script: cannot read '.': Is a directory\n"},
        {script,
         {"nowhere.txt"},
         2,
         "",
         "morvane-script: cannot read 'nowhere.txt': No such file or directory\n"},
    };
#ifdef MORVANE_WINDOW_EXE
    const fs::path window = MORVANE_WINDOW_EXE;
    const std::string usage = "Usage: morvane [OPTION]... [FILE]\n";
    cases.push_back({window, {"--help"}, 0, usage, ""});
    cases.push_back({window, {"--version"}, 0, "morvane 1.0\n", ""});
    cases.push_back({window, {"-q"}, 2, "", "morvane: unknown option '-q'\n" + usage});
    cases.push_back({window, {"a.std", "b.std"}, 2, "", "morvane: too many arguments\n" + usage});
#endif
    for (const Case& c : cases) {
        const RunResult result = run_args(c.args, c.exe);
        const std::string shown =
            c.exe.filename().string() + " " + (c.args.empty() ? std::string() : c.args.front());
        EXPECT_EQ(result.status, c.status) << shown;
        EXPECT_EQ(result.output.substr(0, c.out.size()), c.out) << shown;
        EXPECT_EQ(result.errors.substr(0, c.err.size()), c.err) << shown;
        EXPECT_EQ(result.output.empty(), c.out.empty()) << shown;
        EXPECT_EQ(result.errors.empty(), c.err.empty()) << shown;
        EXPECT_FALSE(fs::exists(dir / "morvane.log")) << shown;
    }
}

// SCRIPT FILE opens FILE, relative or absolute, in place of spells.std; the
// dialog starts in its folder and Save writes to it.
TEST_F(EditorTest, OpensTheFileNamedOnTheCommandLine) {
    fs::create_directory(dir / "mods");
    write_spells(dir / "spells.std", {"Alpha", "Beta", "Gamma"});
    write_spells(dir / "mods" / "Mine.std", {"Mine one", "Mine two"});
    const std::string here = read_file(dir / "spells.std");
    const std::string mine = read_file(dir / "mods" / "Mine.std");
    {
        std::ofstream out(dir / "script.txt");
        out << "snapshot shown.png\nchoose file_menu Load\nsnapshot dialog.png\nkey Esc\n"
               "choose file_menu Save\n";
    }
    const std::string script = (dir / "script.txt").string();
    for (const std::string& file :
         {std::string("mods/Mine.std"), (dir / "mods/Mine.std").string()}) {
        const RunResult result = run_args({script, file});
        ASSERT_EQ(result.status, 0) << file << result.errors;
        const Screen shown = shot("shown.png");
        EXPECT_TRUE(shows(shown, "Spell   1 of   2")) << file;
        EXPECT_TRUE(shows(shown, "Mine one")) << file;
        EXPECT_TRUE(shows(shown, dos_name(dir / "mods" / "Mine.std"))) << file;
        const Screen dialog = dialog_area(shot("dialog.png"));
        EXPECT_TRUE(shows(dialog, "\\mods\\")) << file; // the end of its path
        EXPECT_TRUE(shows(dialog, "Mine.std")) << file;
        EXPECT_TRUE(fs::exists(dir / "mods" / "Mine.std.bak")) << file; // Save went to it
        EXPECT_EQ(read_file(dir / "mods" / "Mine.std"), mine) << file;
        fs::remove(dir / "mods" / "Mine.std.bak");
    }
    EXPECT_EQ(read_file(dir / "spells.std"), here);
    EXPECT_FALSE(fs::exists(dir / "spells.std.bak"));
}

// A FILE that cannot be loaded shows the Load Error box with its reason and
// then the empty form; Save then asks for a name, in the file's folder, so the
// refused file is never written over.
TEST_F(EditorTest, AFileThatCannotBeLoadedShowsTheLoadErrorAndTheEmptyForm) {
    fs::create_directories(dir / "sub" / "folder.std");
    write_spells(dir / "spells.std", {"Alpha"});
    write_spells(dir / "sub" / "big.std", std::vector<std::string>(201, "Filler"));
    // The DOS view would read "a\b.std" as b.std in the folder a.
    write_spells(dir / "sub" / "a\\b.std", {"Slashed"});
    fs::create_directory(dir / "sub" / "a");
    write_spells(dir / "sub" / "a" / "b.std", {"Other"});
    const std::string big = read_file(dir / "sub" / "big.std");
    {
        std::ofstream out(dir / "script.txt");
        out << "snapshot error.png\nkey Enter\nsnapshot after.png\n"
               "choose file_menu Save\nsnapshot ask.png\nkey Esc\n";
    }
    // The dialog starts in the file's folder, or where the editor started
    // when the name cannot be written for it.
    const std::string sub = "\\sub\\";
    const std::string start = dir.filename().string() + "\\";
    struct Case {
        const char* file;
        const char* reason;
        const std::string& folder;
    };
    std::vector<Case> cases = {
        {"sub/missing.std", "No such file or directory", sub},
        {"sub/big.std", "Error: Spell data file contains too many spells to load!", sub},
        {"sub/folder.std", "Is a directory", sub},
    };
#if !defined(_WIN32) // a backslash is the separator of Windows names
    cases.push_back({"sub/a\\b.std", "The name holds a backslash.", start});
#endif
    for (const auto& c : cases) {
        const RunResult result = run_args({(dir / "script.txt").string(), c.file});
        ASSERT_EQ(result.status, 0) << c.file << result.errors;
        const Screen error = shot("error.png");
        EXPECT_TRUE(shows(error, "Load Error", white)) << c.file;
        EXPECT_TRUE(shows(error, c.reason)) << c.file;
        const Screen after = shot("after.png");
        EXPECT_FALSE(shows(after, "Load Error", white)) << c.file;
        EXPECT_TRUE(shows(after, "Spell   0 of   0")) << c.file;
        EXPECT_FALSE(shows(after, "Alpha")) << c.file;
        EXPECT_FALSE(shows(after, "Other")) << c.file;
        const Screen ask = dialog_area(shot("ask.png"));
        EXPECT_TRUE(shows(ask, "Save Spells", white)) << c.file;
        EXPECT_TRUE(shows(ask, c.folder)) << c.file;
        EXPECT_NE(read_file(dir / "morvane.log").find(c.reason), std::string::npos) << c.file;
    }
    EXPECT_EQ(read_file(dir / "sub" / "big.std"), big);
    EXPECT_FALSE(fs::exists(dir / "sub" / "big.std.bak"));
    EXPECT_FALSE(fs::exists(dir / "sub" / "missing.std"));
    EXPECT_EQ(read_spells(dir / "sub" / "a" / "b.std").size(), 1u);
}

// An install moved elsewhere keeps working: the layout is found in
// ../share/morvane beside the program.
TEST_F(EditorTest, FindsTheLayoutInTheInstalledDataFolder) {
    const fs::path bin = dir / "usr" / "bin";
    const fs::path data = dir / "usr" / "share" / "morvane";
    const fs::path work = dir / "game";
    for (const fs::path& folder : {bin, data, work})
        fs::create_directories(folder);
    fs::copy_file(default_editor(), bin / "morvane-script");
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data" / "morvane.rc", data / "morvane.rc");
    write_spells(work / "spells.std", {"Alpha", "Beta"});
    const RunResult result =
        run("snapshot " + (dir / "shown.png").string() + "\n", bin / "morvane-script", work);
    ASSERT_EQ(result.status, 0) << result.errors << result.output;
    const Screen shown = shot("shown.png");
    EXPECT_TRUE(shows(shown, "Spell   1 of   2"));
    EXPECT_TRUE(shows(shown, "Alpha"));
    std::string data_dos;
    ASSERT_TRUE(platform::dos_path(platform::path_name(data), data_dos));
    EXPECT_NE(read_file(work / "morvane.log").find("Reading layout '" + data_dos),
              std::string::npos);
}

} // namespace
// The editor's help names the places of the system it runs on.
TEST(CommandLine, TheHelpNamesThisSystemsPlaces) {
    const std::string help = usage_text(FRONT_END::editor);
#if defined(_WIN32)
    EXPECT_NE(help.find("%LOCALAPPDATA%\\morvane\\"), std::string::npos) << help;
    EXPECT_EQ(help.find("../share"), std::string::npos) << help;
#else
    EXPECT_NE(help.find("$XDG_STATE_HOME/morvane/"), std::string::npos) << help;
    EXPECT_NE(help.find("../share/morvane/"), std::string::npos) << help;
#endif
    EXPECT_NE(help.find("Documents folder"), std::string::npos) << help;
}

// Where the working folder takes no morvane.log (here a folder has its
// name), the log goes to the per-user state folder.
TEST_F(EditorTest, TheLogGoesToTheStateFolderWhenTheWorkingFolderTakesNone) {
    fs::create_directory(dir / "morvane.log");
    write_spells(dir / "spells.std", {"Alpha"});
    const fs::path state = dir / "state";
    ::setenv("XDG_STATE_HOME", state.string().c_str(), 1);
#if defined(_WIN32)
    const char* local = std::getenv("LOCALAPPDATA");
    const std::string saved = local != nullptr ? local : "";
    ::setenv("LOCALAPPDATA", state.string().c_str(), 1);
#endif
    const RunResult result = run("snapshot shown.png\n");
#if defined(_WIN32)
    ::setenv("LOCALAPPDATA", saved.c_str(), 1);
#endif
    ::unsetenv("XDG_STATE_HOME");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("shown.png"), "Alpha"));
    EXPECT_NE(read_file(state / "morvane" / "morvane.log").find("Reading layout"),
              std::string::npos);
}

// Started in its own folder, which holds no spell file, the windowed editor
// works in the Documents folder, with a copy of the sample when none is there.
TEST_F(EditorTest, TheEditorStartedInItsOwnFolderWorksInDocuments) {
    const fs::path program = dir / "Morvane";
    const fs::path documents = dir / "Documents";
    fs::create_directories(program / "examples");
    fs::create_directory(documents);
    write_spells(program / "examples" / "spells.std", {"Sample"});
    const fs::path saved = fs::current_path();
    const std::string exe_dir = platform::path_name(program);
    const std::string docs = platform::path_name(documents);
    const struct {
        fs::path start;
        bool moved;
    } cases[] = {{program, true}, {documents, false}, {program, true}};
    for (const auto& c : cases) {
        fs::current_path(c.start);
        EXPECT_EQ(settle_start_folder(exe_dir, docs), c.moved) << c.start;
        EXPECT_TRUE(fs::equivalent(fs::current_path(), c.moved ? documents : c.start));
    }
    fs::current_path(saved);
    EXPECT_EQ(read_file(documents / "spells.std"), read_file(program / "examples" / "spells.std"));
    // A copy the user edited is never replaced.
    write_spells(documents / "spells.std", {"Mine", "Yours"});
    fs::current_path(program);
    EXPECT_TRUE(settle_start_folder(exe_dir, docs));
    EXPECT_EQ(read_spells(documents / "spells.std").size(), 2u);
    // A spell file beside the program is opened there.
    fs::current_path(program);
    write_spells(program / "spells.std", {"Here"});
    EXPECT_FALSE(settle_start_folder(exe_dir, docs));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), program));
    fs::current_path(saved);
}

} // namespace editor_test
