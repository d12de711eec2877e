# Sources of src/app/, listed one by one.
