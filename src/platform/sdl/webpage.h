// The page around the editor in a browser: waits that give the browser its
// turn, the browser's storage written through, and the page told of the end.
#pragma once

namespace platform::web {

// Gives the browser its turn for up to ms milliseconds; returns early when the
// page sees input or a request for the program.
void wait(int ms);
// Writes the files changed since the last call through to the browser's
// storage and returns when they are stored; does nothing when none changed.
void flush_storage();

} // namespace platform::web
