# Sources of src/foundation/, listed one by one.
