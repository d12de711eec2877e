# Tests of the 8 x 8 font.
