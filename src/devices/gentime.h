// GENTIME: the task list run from the timer tick.
#pragma once

#include "foundation/generr.h"
#include "platform/timertick.h"

// A task procedure; never owned.
using task_procedure = void (*)(...);

struct TASK_TYPE {
    short active = 0;                   // 1 for a registered task
    unsigned short max_counter = 0;     // runs on every max_counter-th tick, 0 every tick
    unsigned short counter = 0;         // ticks since it last ran
    task_procedure task_proc = nullptr; // never null in an active slot
};

constexpr unsigned short MAX_TASKS = 20;

extern TASK_TYPE task_list[MAX_TASKS];
extern unsigned short num_tasks;
extern boolean do_tasks;
extern platform::tick_routine Old_Time_Isr; // routine replaced by set_timer_int
extern boolean Old_Timer_Saved;

// Returns the new task's index, or -1 for a null procedure or a full list.
short add_task(task_procedure task_proc, const short max_counter);
// Removes a task; later tasks move down one slot.
void delete_task(unsigned short index);
// Hooks Timer onto the tick; tasks stay off until do_tasks is set.
short set_timer_int(platform::tick_routine isr);
// Gives the tick back to the routine saved by set_timer_int.
void remove_timer_int();
// Logs the rate change; the tick rate of this machine is fixed.
void change_timer(const unsigned short divisor);
// The tick routine: runs the due tasks, then the routine it replaced.
void Timer();
// Ticks until Timer next runs a task (1: the next tick), 0 when none will run;
// 1 when the routine it replaced is not the system's own, which then must tick on time.
std::uint64_t ticks_to_next_task();

// Clears the task list and registers the module.
void start_gentime();
