# Sources of src/platform/, listed one by one.
