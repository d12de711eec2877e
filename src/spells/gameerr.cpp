/*
 * Pairs error codes with their texts in a constant table and hands each pair to error_handler, so
 * that a number left in err_code has a message registered for it.
 */
#include "spells/gameerr.h"

#include "foundation/generr.h"

namespace {

struct GAME_ERROR {
    unsigned short code;
    const char* message;
};

// Code 112 is also the number SPELLS_STD_TYPE::load sets for a file of 201 or more records; change
// both together.
constexpr GAME_ERROR game_errors[] = {
    {101, "No data to save, NULL pointers found"},
    {102, "Too much unknown data in file"},
    {103, "Input exceeded the maximum of 64kb"},
    {104, "File is not an AMD type"},
    {105, "Did not find MIDI track text entry"},
    {106, "Did not find MIDI song text entry"},
    {107, "Artifact Index cannot be less than 23"},
    {108, "Artifact Index cannot be greated than 255"},
    {109, "Critical: Bad record found"},
    {110, "Warning: Artifact has no matching text entry"},
    {111, "Warning: Text has no matching artifact entry"},
    {112, "Error: Spell data file contains too many spells to load!"},
};

} // namespace

void post_game_errors() {
    for (const GAME_ERROR& error : game_errors) {
        error_handler.add_error(error.code, error.message);
    }
}

// Its table is constant data, built at load; nothing to construct.
void start_gameerr() {}
