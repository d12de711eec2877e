# Tests of the list, string helpers and safe save.
