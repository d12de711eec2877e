// GUIVGA: the question box on the VGA screen, and the toolkit's global one.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_question.h"

class QUESTION_VGA : public QUESTION_TYPE, public VGA_DISPLAY_TYPE {
public:
    explicit QUESTION_VGA(COLOR_TYPE colors);
};

// The global question box (def_colors), built by start_guivga_questionbox();
// using it before is an error.
extern QUESTION_VGA& questionbox;

// Builds the box (once) and arranges its destruction at exit.
void start_guivga_questionbox();
