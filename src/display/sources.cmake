# Sources of src/display/, listed one by one.
