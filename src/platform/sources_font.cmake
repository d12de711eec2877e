# The 8 x 8 screen font.
