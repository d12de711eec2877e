# Tests of the rc layer.
