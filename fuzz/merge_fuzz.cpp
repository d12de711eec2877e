/*
 * Cuts one buffer into three spell files and puts them through merges whose outcome can be partly
 * predicted. take_size picks the two cut points, decode_file fills the files, and the checks then
 * read them through const references, so each merge starts from the same data.
 */
#include "merge_fuzz.h"

#include <string_view>

#include "spelltool/spellmerge.h"
#include "spelltool/spelltool.h"

namespace {

using spelltool::PREFER;
using spelltool::SPELL_FILE;

// Needs two readable bytes. The modulus is left + 1 so that the whole of left can be taken and a
// left of 0 does not divide by zero: bytes 5 and 1 give 261, and with 99 left that is 261 % 100 =
// 61.
std::size_t take_size(const std::uint8_t* at, std::size_t left) {
    return (static_cast<std::size_t>(at[0]) | (static_cast<std::size_t>(at[1]) << 8)) % (left + 1);
}

} // namespace

bool check_merge_bytes(const std::uint8_t* data, std::size_t size, std::string& why) {
    spelltool::start_spelltool();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SPELL_FILE files[3];
    // A shorter input has no room for the sizes; the checks then run on three default files.
    if (size >= 4) {
        std::size_t left = size - 4;
        const std::size_t base_size = take_size(data, left);
        left -= base_size;
        // Uses the reduced left, so the cuts stay inside the buffer: 14 bytes hold 10 of content,
        // and sizes 7 and 2 leave one for theirs.
        const std::size_t ours_size = take_size(data + 2, left);
        spelltool::decode_file(bytes.substr(4, base_size), files[0]);
        spelltool::decode_file(bytes.substr(4 + base_size, ours_size), files[1]);
        spelltool::decode_file(bytes.substr(4 + base_size + ours_size), files[2]);
    }
    const SPELL_FILE& base = files[0];
    const SPELL_FILE& ours = files[1];
    const SPELL_FILE& theirs = files[2];

    for (const PREFER prefer : {PREFER::none, PREFER::ours, PREFER::theirs}) {
        const spelltool::MERGE_RESULT merged = spelltool::merge_files(base, ours, theirs, prefer);
        if (prefer != PREFER::none && !merged.settled()) {
            why = "a conflict is left with --prefer";
            return false;
        }
        if (merged.file.records.size() >
            base.records.size() + ours.records.size() + theirs.records.size()) {
            why = "the merge has more records than the three files";
            return false;
        }
    }
    for (const SPELL_FILE& file : files) {
        const spelltool::MERGE_RESULT same = spelltool::merge_files(file, file, file, PREFER::none);
        if (!same.conflicts.empty() ||
            spelltool::encode_file(same.file) != spelltool::encode_file(file)) {
            why = "a file merged with itself and itself is not the file";
            return false;
        }
    }
    if (!spelltool::merge_files(base, ours, base, PREFER::none).conflicts.empty() ||
        !spelltool::merge_files(base, base, theirs, PREFER::none).conflicts.empty()) {
        why = "a merge where one side is the base has a conflict";
        return false;
    }
    return true;
}
