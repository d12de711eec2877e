# Sources of src/devices/, listed one by one.
