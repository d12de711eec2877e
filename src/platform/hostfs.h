// The host's side of file names and of the few file services that differ
// between systems. Names are UTF-8 inside the program; on Windows they become
// UTF-16 at these calls, so every name the system holds can be used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// errno of a file that another program holds open and will not share;
// beyond the system's own codes.
constexpr int E_IN_USE = 1003;
// The text of an errno value of the platform's own (E_IN_USE), or null.
const char* platform_error_text(int error);
// The system's message for an errno value it knows, or null (where the
// system does not tell which it knows, its message for any value).
const char* system_error_text(int error);

// A UTF-8 name as a std::filesystem path, and back.
std::filesystem::path fs_path(std::string_view name);
std::string path_name(const std::filesystem::path& path);

// Characters a single file name cannot hold (the separators among them).
#if defined(_WIN32)
constexpr std::string_view name_unsafe_chars = "/\\:*?\"<>|";
#else
constexpr std::string_view name_unsafe_chars = "/";
#endif

// The program's arguments as UTF-8 texts, argv[0] first (on Windows read from
// the wide command line; elsewhere argv as given).
std::vector<std::string> program_arguments(int argc, char** argv);
// Sets up standard input, output and error for the program: on Windows
// bytes pass unchanged (no CR added before LF) and the console shows UTF-8;
// under Emscripten new files get the usual permissions.
void start_console();

// Absolute path of the running executable, or argv0 made absolute.
std::string executable_path(const char* argv0);
// Per-user folder for files the program keeps (recovery files): on Windows
// %LOCALAPPDATA%\morvane, elsewhere $XDG_STATE_HOME/morvane or
// ~/.local/state/morvane. Empty when none can be named.
std::string state_home();

// The user's Documents folder (on Windows the shell's; elsewhere
// $XDG_DOCUMENTS_DIR or ~/Documents), or "" when it has none.
std::string documents_folder();
// How the help names the places of this system: where the layout is
// looked for beside the program, and the per-user folder of state_home().
extern const char* const layout_places_text;
extern const char* const state_home_text;
// Marks a file hidden where the system has such a mark (Windows); 0, or -1
// with errno. Elsewhere a name's leading dot is its mark.
int hide_file(const char* path);

// Host file services on UTF-8 names; 0, or -1 with errno.
int remove_file(const char* path);
int rename_file(const char* from, const char* to);
// 0 when the user may make files in the folder.
int folder_writable(const char* dir);
// Makes the folder (and those above it) readable by its owner only where
// the system has such modes.
int make_private_folder(const char* dir);
// Size and last-write time (nanoseconds since 1970) of a file.
bool file_times(const char* path, std::int64_t& size, std::int64_t& mtime_ns);

// A read-only stream over bytes, which must outlive it (on Windows it reads
// a copy); the stream is the caller's. Null with errno on failure.
std::FILE* memory_stream(std::string& bytes);

#if defined(_WIN32)
// UTF-8 and UTF-16 names; a name that is not valid UTF-8 keeps its bytes as
// single characters, so nothing is lost on the way.
std::wstring wide_name(std::string_view name);
std::string utf8_name(std::wstring_view name);
// errno for a Windows error code (GetLastError), E_IN_USE for a sharing or
// lock violation.
int errno_of(unsigned long windows_error);
#endif

} // namespace platform
