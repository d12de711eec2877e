// morvane: the spell editor in a window.
#include "app/cmdline.h"
#include "app/editor.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/hostfs.h"
#include "platform/sdl/sdlbackend.h"

int main(int argc, char** argv) {
    platform::start_console();
    COMMAND_LINE line;
    // A status of 0 or more ends the program here; a negative one means go on.
    if (const int status = read_command_line(FRONT_END::editor, argc, argv, line); status >= 0)
        return status;
    if (line.file.empty())
        settle_start_folder(executable_dir(argv[0]), platform::documents_folder());
    morvane_startup();
    platform::SdlBackend host("Morvane");
    platform::set_backend(&host);
    const int status = morvane_main(executable_dir(argv[0]), line.file);
    // The back end lives on main's stack, so its pointer is withdrawn before the return destroys
    // it.
    platform::set_backend(nullptr);
    return status;
}
