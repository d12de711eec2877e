# Doubly linked list, string helpers, safe save.
