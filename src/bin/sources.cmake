# Thin executables.
