#pragma once

#include <cstdint>

namespace platform {

// Ticks per second of the system timer.
inline constexpr double ticks_per_second = 18.2;

// A tick routine. The one at the head of the chain runs on every tick, from the
// input poll in the program's one thread; a hook passes the tick on to the one it replaced.
using tick_routine = void (*)();

// Makes routine (not null) the tick routine; returns the one it replaced.
tick_routine install_tick_routine(tick_routine routine);
// Gives the tick back: makes routine (as returned by install) the tick routine again.
void restore_tick_routine(tick_routine routine);
tick_routine current_tick_routine();

// Ticks from the last one delivered to the next at which routine does anything
// that shows (1: the next tick), or 0 when nothing is due.
using tick_schedule = std::uint64_t (*)();
// Tells the poll when routine (not null) next needs its tick while it heads the
// chain, so that an idle wait may sleep through the ticks before; they still run,
// in order, on waking. One routine has a schedule; a null schedule removes routine's.
void set_tick_schedule(tick_routine routine, tick_schedule schedule);
// Ticks from the last one delivered to the next one that must run on time: 1
// under a routine without a schedule, 0 when none must (the system's routine
// only counts).
std::uint64_t ticks_until_due_work();
// The system's own routine at the end of the chain: counts the ticks it saw.
void system_tick();
std::uint64_t system_ticks_seen();

// Ticks since the back end was installed (its clock, 18.2 per second).
long clock();
// Ticks the clock has reached at time_us (back-end microseconds).
std::uint64_t ticks_at(std::uint64_t time_us);
// Microseconds at which tick n begins.
std::uint64_t tick_time_us(std::uint64_t tick);

// Tick bookkeeping for the poll: ticks delivered so far and the start of the clock.
void tick_clock_reset(std::uint64_t start_us);
std::uint64_t ticks_delivered();
void set_ticks_delivered(std::uint64_t ticks);
std::uint64_t tick_clock_start();
// Runs one tick through the chain.
void deliver_tick();

} // namespace platform
