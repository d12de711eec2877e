// morvane: the spell editor in a window.
#include <filesystem>
#include <string>

#include "app/morvane.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/sdl/sdlbackend.h"

namespace {

std::string executable_dir(const char* argv0) {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        exe = std::filesystem::absolute(argv0, error);
    return exe.parent_path().string();
}

} // namespace

int main(int, char** argv) {
    morvane_startup();
    platform::SdlBackend host("Morvane");
    platform::set_backend(&host);
    const int status = morvane_main(executable_dir(argv[0]));
    platform::set_backend(nullptr);
    return status;
}
