# Control base, window, buttons, labels, frames, check boxes, text field, scroll bar.
