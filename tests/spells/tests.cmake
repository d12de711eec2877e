# Tests of the spells layer.
