# Tests of the DOS drive and directory view and the heap figures.
