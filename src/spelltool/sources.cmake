# The spelltool command-line companion.
