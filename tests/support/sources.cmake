# Shared test support (headless fixtures, PNG diffs).
