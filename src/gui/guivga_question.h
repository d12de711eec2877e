// Stand-in until the question box lands: answers "Don't Save".
#pragma once
#include "gui/gen_gui.h"
class QUESTION_VGA {
public:
    short open(short, short, const char*, const char*, const char*, const char*, const char*, ...) { return 1; }
};
inline QUESTION_VGA questionbox;
