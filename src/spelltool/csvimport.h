// CSVIMPORT: spell records read back from CSV text as export_csv or a spreadsheet writes it,
// every fault named by line and spreadsheet column.
#pragma once

#include <string_view>

#include "spelltool/spelltext.h"

namespace spelltool {

// Reads the records of a text into `result`; true when the text has no fault. A fault of the
// quoting, and the 201st record, end the reading; the faults before them are all reported. The
// separator (',', ';' or tab) is taken from the header row.
bool import_csv(std::string_view text, IMPORTED& result);

} // namespace spelltool
