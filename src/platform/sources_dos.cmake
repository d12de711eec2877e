# Drive and directory services, heap figures.
