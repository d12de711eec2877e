# Sources of src/rc/, listed one by one.
