# Shared test support (headless fixtures, PNG diffs): header-only, in tests/support.
