// Requests the host makes of the program beyond its input (a file a web page
// was given to open): queued by the host, run by the main loop as its commands.
#pragma once

#include <functional>

namespace platform {

// Queues command (not empty); the main loop runs it after the command it is in.
void queue_host_command(std::function<void()> command);
// Takes the oldest queued command; an empty function when none waits.
std::function<void()> take_host_command();

} // namespace platform
