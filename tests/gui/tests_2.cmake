# Tests of the second half of the toolkit.
