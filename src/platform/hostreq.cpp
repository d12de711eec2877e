/*
 * Holds commands first in, first out, and drops empty ones on entry, so an empty function taken
 * out means that none waits.
 */
#include "platform/hostreq.h"

#include <deque>
#include <utility>

namespace platform {

namespace {

std::deque<std::function<void()>> queued;

} // namespace

void queue_host_command(std::function<void()> command) {
    if (command)
        queued.push_back(std::move(command));
}

std::function<void()> take_host_command() {
    if (queued.empty())
        return {};
    std::function<void()> command = std::move(queued.front());
    queued.pop_front();
    return command;
}

} // namespace platform
