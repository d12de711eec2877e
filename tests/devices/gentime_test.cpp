/*
 * Runs the timer's task list and its tick hook on a headless machine. The task functions append
 * one letter each to a shared trace, so a test reads from it what a tick ran and in which order.
 * Most tests call Timer() directly as one tick, while the hook test lets the host advance the
 * ticks. The fixture resets the device state and the trace first, since both are global and
 * outlive a test.
 */
#include "devices/gentime.h"

#include "device_state.h"

#include <string>
#include <vector>

namespace {

// What ran, in order: task a, b, c and the earlier tick routine.
std::string trace;
// Variadic because add_task() takes that function type; the arguments are not read.
void task_a(...) {
    trace += 'a';
}
void task_b(...) {
    trace += 'b';
}
void task_c(...) {
    trace += 'c';
}
void earlier_routine() {
    trace += 'o';
}

class TimerTest : public morvane_test::DeviceTest {
protected:
    // The base class must run first: it empties the task list and clears the hook before the trace
    // is cleared.
    void SetUp() override {
        DeviceTest::SetUp();
        trace.clear();
    }
};

TEST_F(TimerTest, AddTaskFillsSlotsInOrderUpToTwenty) {
    morvane_test::LogCapture log;
    EXPECT_EQ(add_task(nullptr, 1), -1);
    EXPECT_EQ(num_tasks, 0);
    EXPECT_TRUE(log.contains(
        "- WARNING: A NULL task procedure was attempted to be added to the task_list[] array!\n"));
    for (short i = 0; i < 20; ++i)
        ASSERT_EQ(add_task(task_a, i), i);
    // With 20 slots taken a valid task is refused with -1 too, and the list stays as it was.
    EXPECT_EQ(add_task(task_b, 1), -1);
    EXPECT_EQ(num_tasks, 20);
    EXPECT_EQ(task_list[19].task_proc, task_a);
    EXPECT_EQ(task_list[7].max_counter, 7);
    EXPECT_EQ(task_list[7].active, 1);
    // Task 0 was added with a divider of 0, yet it is logged as 1: both mean a run on every tick.
    EXPECT_TRUE(log.contains("- Add task 0 of 20 to the task list (max_counter = 1)\n"));
    EXPECT_TRUE(log.contains("- Add task 19 of 20 to the task list (max_counter = 19)\n"));
}

TEST_F(TimerTest, DividerDecidesOnWhichTicksATaskRuns) {
    add_task(task_a, 0);
    add_task(task_b, 5);
    add_task(task_c, 2);
    do_tasks = 1;
    std::vector<std::string> ticks;
    for (int i = 1; i <= 10; ++i) {
        trace.clear();
        Timer();
        ticks.push_back(trace);
    }
    // Divider 5 runs b on ticks 5 and 10, divider 2 runs c on the even ticks. On tick 10 all three
    // are due and run in slot order.
    const std::vector<std::string> expected = {"a",  "ac", "a",  "ac", "ab",
                                               "ac", "a",  "ac", "a",  "abc"};
    EXPECT_EQ(ticks, expected);
}

TEST_F(TimerTest, SwitchedOffTasksDoNotRunButTheTickPassesOn) {
    Old_Time_Isr = earlier_routine;
    add_task(task_a, 0);
    Timer();
    EXPECT_EQ(trace, "o");
    do_tasks = 1;
    Timer();
    // The first "o" is from the tick with tasks off. The second tick adds "ao": tasks run before
    // the earlier routine.
    EXPECT_EQ(trace, "oao");
    EXPECT_EQ(do_tasks, 1);
}

// The idle poll sleeps until the tick on which Timer next runs a task.
TEST_F(TimerTest, TicksToTheNextTaskFollowDividersCountersAndTheSwitch) {
    EXPECT_EQ(ticks_to_next_task(), 0u) << "no task, the switch off";
    add_task(task_b, 5);
    EXPECT_EQ(ticks_to_next_task(), 0u) << "the switch off: no task runs";
    do_tasks = 1;
    EXPECT_EQ(ticks_to_next_task(), 5u);
    add_task(task_c, 3);
    std::vector<std::uint64_t> next;
    std::string ran;
    for (int tick = 0; tick < 6; ++tick) {
        next.push_back(ticks_to_next_task());
        trace.clear();
        Timer();
        ran += trace.empty() ? "-" : trace;
    }
    // With dividers 5 and 3 the tasks are due on ticks 3 (c), 5 (b) and 6 (c). Before the fourth
    // tick b is 2 ticks away and c is 3, so the answer is the nearer, 2.
    EXPECT_EQ(next, (std::vector<std::uint64_t>{3, 2, 1, 2, 1, 1}));
    EXPECT_EQ(ran, "--c-bc") << "each predicted tick is one that ran a task";
    task_list[1].active = 0;
    EXPECT_EQ(ticks_to_next_task(), 4u) << "an inactive slot is no task; b ran a tick ago";
    add_task(task_a, 0);
    EXPECT_EQ(ticks_to_next_task(), 1u) << "a task of every tick";
    delete_task(2);
    Old_Time_Isr = earlier_routine;
    EXPECT_EQ(ticks_to_next_task(), 1u) << "an earlier routine of its own ticks on time";
}

TEST_F(TimerTest, DeleteMovesLaterTasksDown) {
    add_task(task_a, 1);
    add_task(task_b, 2);
    add_task(task_c, 3);
    do_tasks = 1;
    // One tick leaves b and c with a counter of 1, so the checks below show that a moved task
    // keeps its progress and does not start over.
    Timer();
    delete_task(0);
    EXPECT_EQ(num_tasks, 2);
    EXPECT_EQ(task_list[0].task_proc, task_b);
    EXPECT_EQ(task_list[0].max_counter, 2);
    EXPECT_EQ(task_list[0].counter, 1);
    EXPECT_EQ(task_list[1].task_proc, task_c);
    EXPECT_EQ(task_list[1].max_counter, 3);
    EXPECT_EQ(task_list[1].counter, 1);
    EXPECT_EQ(do_tasks, 1) << "the switch is put back";
}

TEST_F(TimerTest, DeleteOfAMissingTaskOnlyWarns) {
    morvane_test::LogCapture log;
    add_task(task_a, 1);
    add_task(task_b, 1);
    add_task(task_c, 1);
    do_tasks = 0;
    delete_task(7);
    EXPECT_EQ(num_tasks, 3);
    EXPECT_EQ(do_tasks, 0);
    EXPECT_EQ(task_list[2].task_proc, task_c);
    EXPECT_TRUE(log.contains("- Deleting task #7\n"));
    EXPECT_TRUE(log.contains("- WARNING: Invalid task index passed to delete_task(7)\n"));
}

TEST_F(TimerTest, HookRunsTasksFromTheTickAndGivesItBack) {
    morvane_test::LogCapture log;
    const platform::tick_routine before = platform::current_tick_routine();
    const std::uint64_t seen = platform::system_ticks_seen();

    EXPECT_EQ(set_timer_int(Timer), 1);
    EXPECT_EQ(platform::current_tick_routine(), Timer);
    EXPECT_EQ(do_tasks, 0) << "tasks stay off until switched on";
    add_task(task_a, 5);
    do_tasks = 1;
    host.advance_ticks(12);
    // 12 ticks with a divider of 5 run the task on ticks 5 and 10.
    EXPECT_EQ(trace, "aa");
    EXPECT_EQ(platform::system_ticks_seen(), seen + 12) << "the earlier routine still ticks";

    remove_timer_int();
    EXPECT_EQ(platform::current_tick_routine(), before);
    host.advance_ticks(10);
    EXPECT_EQ(trace, "aa");
    EXPECT_TRUE(log.contains("- Replacing the Interrupt Timer\n"));
    EXPECT_TRUE(log.contains("- Replacing the Interrupt Timer with Original Routine\n"));
}

TEST_F(TimerTest, SecondHookKeepsTheFirstSavedRoutine) {
    morvane_test::LogCapture log;
    remove_timer_int();
    EXPECT_TRUE(
        log.contains("- WARNING: procedure remove_timer_int() called before set_timer_int()!\n"));

    const platform::tick_routine before = platform::current_tick_routine();
    set_timer_int(Timer);
    // If this call saved the current routine again, Old_Time_Isr would be Timer itself and
    // removing the hook would put Timer back.
    set_timer_int(Timer);
    EXPECT_TRUE(log.contains("- WARNING: Multiple calls to set_timer_int() !\n"));
    EXPECT_EQ(Old_Time_Isr, before);
    remove_timer_int();
    EXPECT_EQ(platform::current_tick_routine(), before);
    EXPECT_EQ(Old_Timer_Saved, 0);
}

TEST_F(TimerTest, ChangeTimerOnlyLogsTheRate) {
    morvane_test::LogCapture log;
    change_timer(65535);
    EXPECT_TRUE(log.contains("- Changing Timer to Frequency of 18.2Hz\n"));
}

} // namespace
