// JSONIMPORT: spell records read back from JSON text as export_json writes it, event by event,
// every fault named by line and column.
#pragma once

#include <string_view>

#include "spelltool/spelltext.h"

namespace spelltool {

// Reads the records of a text into `result`; true when the text has no fault. A fault of the
// syntax, and the 201st record, end the reading; the faults before them are all reported.
bool import_json(std::string_view text, IMPORTED& result);

} // namespace spelltool
