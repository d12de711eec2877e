// The About box and the Debug window (the registered modules and the memory figures).
#pragma once

#include "gui/guivga_button.h"
#include "gui/guivga_label.h"
#include "gui/guivga_list.h"
#include "gui/guivga_window.h"

// The Debug window and its controls; valid once start_about_debug() ran, owned
// by this module.
extern WINDOW_VGA& debug_window;
extern LABEL_VGA& debug_label;
extern BUTTON_VGA& debug_button;
extern LIST_VGA& debug_list;
// Id of the Debug window's Ok button; -1 until placed.
extern short dbut_index;

// Builds the Debug window and fills its module list (after the display started).
void build_debug_window();
// Shows today's memory figures in the Debug window and sizes it to its parts.
void fit_debug_window();

// Builds the Debug window's objects; does nothing the second time.
void start_about_debug();
