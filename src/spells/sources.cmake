# Sources of src/spells/, listed one by one.
