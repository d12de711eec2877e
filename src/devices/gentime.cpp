/*
 * Runs registered procedures from the timer tick, each at its own interval counted in ticks. The
 * tick handler and the functions that edit the list share one packed array, its count and the
 * do_tasks switch. start_gentime empties the list, so it has to come before the first add_task.
 * Hooking the tick leaves do_tasks at 0, so the caller sets it to 1 afterwards to start the tasks.
 */
#include "devices/gentime.h"

#include <cstdlib>

#include "foundation/fileutil.h"
#include "foundation/genutil.h"
#include "platform/timertick.h"

TASK_TYPE task_list[MAX_TASKS];
unsigned short num_tasks = 0;
boolean do_tasks = 0;
platform::tick_routine Old_Time_Isr = nullptr;
boolean Old_Timer_Saved = 0;

short add_task(task_procedure task_proc, const short max_counter) {
    write_log_entry("Add task %d of %d to the task list (max_counter = %d)", num_tasks, MAX_TASKS,
                    max_counter);
    if (task_proc == nullptr) {
        write_log_entry(
            "WARNING: A NULL task procedure was attempted to be added to the task_list[] array!");
        return -1;
    }
    if (num_tasks >= MAX_TASKS) {
        write_log_entry("WARNING: Too many tasks on the task_list[] array (limit %d)!", MAX_TASKS);
        return -1;
    }
    // The count goes up only in the return, after the slot is filled, so a tick in between does
    // not reach a half-written task.
    TASK_TYPE& slot = task_list[num_tasks];
    slot.active = 1;
    slot.task_proc = task_proc;
    slot.max_counter = static_cast<unsigned short>(max_counter);
    slot.counter = 0;
    return static_cast<short>(num_tasks++);
}

void delete_task(unsigned short index) {
    const boolean was_on = do_tasks;
    // Tasks are held off while slots move, and the caller's setting comes back at the end.
    // Deleting 1 of four tasks moves 2 and 3 down to 1 and 2 and clears slot 3.
    do_tasks = 0;
    write_log_entry("Deleting task #%d", index);
    if (index >= num_tasks) {
        write_log_entry("WARNING: Invalid task index passed to delete_task(%d)", index);
    } else {
        for (unsigned i = index; i + 1 < num_tasks; ++i)
            task_list[i] = task_list[i + 1];
        --num_tasks;
        task_list[num_tasks] = TASK_TYPE{};
    }
    do_tasks = was_on;
}

short set_timer_int(platform::tick_routine isr) {
    if (Old_Timer_Saved == 1) {
        write_log_entry("WARNING: Multiple calls to set_timer_int() !");
        // The routine replaced here is not saved, so Old_Time_Isr still holds the one found by the
        // first call.
        platform::install_tick_routine(isr);
    } else {
        write_log_entry("Replacing the Interrupt Timer");
        Old_Time_Isr = platform::install_tick_routine(isr);
        Old_Timer_Saved = 1;
    }
    do_tasks = 0;
    platform::set_tick_schedule(Timer, ticks_to_next_task);
    std::atexit(remove_timer_int);
    return 1;
}

void remove_timer_int() {
    if (Old_Timer_Saved == 1) {
        write_log_entry("Replacing the Interrupt Timer with Original Routine");
        platform::restore_tick_routine(Old_Time_Isr);
        Old_Timer_Saved = 0;
    } else {
        write_log_entry("WARNING: procedure remove_timer_int() called before set_timer_int()!");
    }
}

void change_timer(const unsigned short divisor) {
    write_log_entry("Changing Timer to Frequency of %.1fHz", 1193180.0 / divisor);
}

void Timer() {
    if (do_tasks == 1) {
        // With the switch off, a tick arriving while a task runs skips the list but still reaches
        // the replaced routine.
        do_tasks = 0;
        for (unsigned i = 0; i < num_tasks; ++i) {
            TASK_TYPE& task = task_list[i];
            if (task.active == 0)
                continue;
            if (task.max_counter == 0) {
                task.task_proc();
            } else if (++task.counter >= task.max_counter) {
                task.task_proc();
                task.counter = 0;
            }
        }
        do_tasks = 1;
    }
    if (Old_Time_Isr != nullptr)
        Old_Time_Isr();
}

std::uint64_t ticks_to_next_task() {
    if (Old_Time_Isr != nullptr && Old_Time_Isr != platform::system_tick)
        return 1;
    if (do_tasks != 1)
        return 0;
    std::uint64_t next = 0;
    for (unsigned i = 0; i < num_tasks; ++i) {
        const TASK_TYPE& task = task_list[i];
        if (task.active == 0)
            continue;
        // With max_counter 5 and counter 2 the task is 3 ticks away. A max_counter of 0 gives 1.
        const std::uint64_t in =
            task.counter + 1U >= task.max_counter ? 1U : task.max_counter - task.counter;
        if (next == 0 || in < next)
            next = in;
    }
    return next;
}

void start_gentime() {
    static bool started = false;
    if (started)
        return;
    started = true;
    for (TASK_TYPE& task : task_list)
        task = TASK_TYPE{};
    num_tasks = 0;
    registry.add_program("GENTIME", "0.1b", "Vornick", "21 July 1998");
}
