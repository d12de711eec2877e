# Screen, saved images, font, mouse driver, console keyboard, timer tick, text screen.
