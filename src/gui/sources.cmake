# Sources of src/gui/, listed one by one.
