/*
 * Converts back-end microseconds into timer ticks and runs each delivered tick through the routine
 * at the head of the chain. All state is file-wide and unlocked, so callers belong on one thread.
 * tick_clock_reset sets the zero point that ticks_at and tick_time_us both measure from.
 */
#include "platform/timertick.h"

#include "platform/backend.h"

namespace platform {

namespace {

std::uint64_t seen = 0;
tick_routine head = system_tick;
std::uint64_t delivered = 0;
std::uint64_t start_us = 0;
tick_routine scheduled = nullptr;
tick_schedule schedule_of_scheduled = nullptr;

} // namespace

void system_tick() {
    ++seen;
}
std::uint64_t system_ticks_seen() {
    return seen;
}

tick_routine install_tick_routine(tick_routine routine) {
    tick_routine previous = head;
    if (routine != nullptr)
        head = routine;
    return previous;
}

void restore_tick_routine(tick_routine routine) {
    head = routine != nullptr ? routine : system_tick;
}

tick_routine current_tick_routine() {
    return head;
}

void set_tick_schedule(tick_routine routine, tick_schedule schedule) {
    if (schedule == nullptr) {
        if (routine == scheduled)
            scheduled = nullptr;
        return;
    }
    if (routine == nullptr)
        return;
    scheduled = routine;
    schedule_of_scheduled = schedule;
}

std::uint64_t ticks_until_due_work() {
    if (head == system_tick)
        return 0;
    // The schedule counts only while its routine is the head; under a hook installed over it,
    // every tick is due.
    if (head == scheduled)
        return schedule_of_scheduled();
    return 1;
}

// 18.2 ticks a second is 91 ticks in 5 s.
std::uint64_t ticks_at(std::uint64_t time_us) {
    if (time_us <= start_us)
        return 0;
    return (time_us - start_us) * 91 / 5'000'000;
}

// Rounds up where ticks_at rounds down, so the two agree: tick 1 begins 54946 us after the start,
// and one microsecond earlier ticks_at still gives 0.
std::uint64_t tick_time_us(std::uint64_t tick) {
    return start_us + (tick * 5'000'000 + 90) / 91;
}

long clock() {
    Backend* host = backend();
    if (host == nullptr)
        return 0;
    return static_cast<long>(ticks_at(host->now_us()));
}

void tick_clock_reset(std::uint64_t start) {
    start_us = start;
    delivered = 0;
}

std::uint64_t ticks_delivered() {
    return delivered;
}
void set_ticks_delivered(std::uint64_t ticks) {
    delivered = ticks;
}
std::uint64_t tick_clock_start() {
    return start_us;
}

void deliver_tick() {
    // Counted first, so the routine already sees this tick in ticks_delivered.
    ++delivered;
    head();
}

} // namespace platform
