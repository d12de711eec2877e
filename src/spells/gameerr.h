// Game-file error messages, codes 101 to 112 of the error registry.
#pragma once

// Adds the twelve game-file messages to error_handler; call once at start.
void post_game_errors();

// The module has no objects of its own and does not register.
void start_gameerr();
