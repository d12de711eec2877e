# Errors, memory, log and file utilities, module registry.
