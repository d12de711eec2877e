// morvane in a web page: the editor on the page's canvas, its files in the
// browser's storage (the current directory), files from the user's disk
// handed over by the page.
#include "app/cmdline.h"
#include "app/editor.h"
#include "app/startup.h"
#include "foundation/fileutil.h"
#include "platform/backend.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"
#include "platform/hostreq.h"
#include "platform/sdl/sdlbackend.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The name a file from the user's disk is kept under: its own, when it is a
// plain file name; the browser gives no folders, but the page's text is not trusted.
std::string stored_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos)
        return "spells.std";
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return "spells.std";
    return name;
}

std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A free name beside file for an older file of its name: "name~1.ext", "name~2.ext" ...;
// empty when the first thousand are taken or cannot be looked at.
fs::path free_name(const fs::path& file) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path other = file;
        other.replace_filename(file.stem().string() + "~" + std::to_string(n) +
                               file.extension().string());
        std::error_code error;
        if (!fs::exists(other, error) && !error)
            return other;
    }
    return {};
}

// Puts the file the page wrote at staged into the current directory under
// name; a stored file of that name with other bytes is kept under a free
// name. Returns the file's path, empty when it could not be placed.
std::string place_file(const std::string& staged, const std::string& name) {
    std::error_code error;
    const fs::path target = fs::current_path(error) / stored_name(name);
    if (error)
        return {};
    if (fs::exists(target, error) && file_bytes(target) != file_bytes(staged)) {
        const fs::path kept = free_name(target);
        if (kept.empty())
            return {};
        fs::rename(target, kept, error);
        if (error) {
            write_log_entry("Could not keep '%s' as '%s': %s", target.c_str(), kept.c_str(),
                            error.message().c_str());
            return {};
        }
        write_log_entry("Kept the stored '%s' as '%s'", target.c_str(), kept.c_str());
    }
    fs::copy_file(staged, target, fs::copy_options::overwrite_existing, error);
    if (error) {
        write_log_entry("Could not store '%s': %s", target.c_str(), error.message().c_str());
        return {};
    }
    return target.string();
}

} // namespace

extern "C" {

// The page wrote a file of the user's at staged (outside the storage) under
// its own name; it is opened as Load opens a file, after the question on
// unsaved changes. Both texts are copied; staged is removed.
EMSCRIPTEN_KEEPALIVE void morvane_web_open(const char* staged, const char* name) {
    platform::queue_host_command([staged = std::string(staged), name = std::string(name)] {
        std::error_code error;
        if (settle_changes()) {
            const std::string placed = place_file(staged, name);
            if (placed.empty())
                load_error(name, "The file could not be stored in the browser.");
            else
                open_host_file(placed);
        }
        fs::remove(staged, error);
    });
}

// The current file as a host path; empty before one is loaded or saved. The
// text is the program's, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* morvane_web_file() {
    static std::string host;
    if (editor_state.filename[0] == '\0' || !platform::host_path(editor_state.filename, host))
        host.clear();
    return host.c_str();
}

} // extern "C"

int main(int argc, char** argv) {
    platform::start_console();
    COMMAND_LINE line;
    if (const int status = read_command_line(FRONT_END::editor, argc, argv, line); status >= 0)
        std::exit(status);
    morvane_startup();
    platform::SdlBackend host("Morvane");
    platform::set_backend(&host);
    const int status = morvane_main(executable_dir(argv[0]), line.file);
    platform::set_backend(nullptr);
    host.close_screen();
    // The page hears of the end through exit; a return would leave it waiting.
    std::exit(status);
}
