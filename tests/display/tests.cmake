# Tests of the display layer.
