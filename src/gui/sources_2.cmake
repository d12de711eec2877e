# List box, drop-down list, menu bar, message/prompt/input boxes.
