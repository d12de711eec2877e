// The CSV export through spreadsheets and back: LibreOffice Calc opening and saving it in
// every form a mod maker uses, and Python's csv module in each of its dialects. Import must
// give back the file byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "spelltool/csvimport.h"
#include "spelltool/fieldtext.h"
#include "spelltool/spelltext.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

// Records whose hexadecimal cells a spreadsheet takes for numbers unless they are marked: a
// name_tail of 0012, words 1E10 and 0E00, longs with leading zeros, and a partial record
// 1E10; names with a semicolon and, where the route keeps UTF-8, accents.
spelltool::SPELL_FILE tricky(bool accents) {
    spelltool::SPELL_FILE file;
    // Each hex escape in the accented name must be followed by a character that is not a hex
    // digit, here "s" and a space, or the compiler would draw it into the escape.
    file.records = {spell("Ember", 0, 2, 9, effect(4, 0, {1, 2, 3}, {0, 0, 0}, {2, 6, 1, 2, 1})),
                    spell("Ash;Bone", 1, 0, -14, effect(8, 1)),
                    spell(accents ? "Fr\x94st\x82 Lance" : "Frost Lance", 4, 4, 30)};
    // "Ember" ends with its zero at index 5, so bytes 6 and 7 make the tail 00 12. Read as a
    // number, the cell would come back as 12, a digit pair short.
    file.records[0].name[7] = 0x12; // name_tail 0012
    // Unmarked, 1E10 reads as 1 times ten to the tenth and 0E00 as plain 0, so the digits could
    // not be recovered. 0009 would lose its zeros.
    file.records[1].extra_word1 = 0x1E10;
    file.records[1].extra_word2 = 0x0E00;
    file.records[1].extra_word3 = 0x0009;
    file.records[2].extra_long[0] = 0x00001E05;
    file.records[2].extra_long[1] = 0x00012345;
    file.records[2].extra_long[2] = 0x12345678;
    file.records[2].extra_byte = 0x09;
    file.records[2].name[24] = 0x10;
    file.tail = "\x1E\x10";
    return file;
}

std::string export_csv(const spelltool::SPELL_FILE& file) {
    return spelltool::export_csv(file.records.data(), static_cast<int>(file.records.size()),
                                 file.tail);
}

// The spell file a text imports to, or the first error.
std::string imported(const std::string& text) {
    // A failed import returns text starting with "error: ", so the caller's comparison with the
    // encoded file fails and prints the reason.
    spelltool::IMPORTED result;
    if (!spelltool::import_csv(text, result)) {
        return "error: " + spelltool::error_text(result.errors.list().at(0));
    }
    return spelltool::encode_file({result.records, result.tail});
}

bool found(const char* program) {
#if defined(_WIN32)
    (void)program;
    return false;
#else
    // The shell's own lookup gives status 0 when the program is on the PATH. On Windows the answer
    // is no, which skips both tests that run a program.
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

class SpelltoolSpreadsheet : public ToolTest {};

TEST_F(SpelltoolSpreadsheet, HexadecimalCellsAreMarkedAndReadWithOrWithoutTheMark) {
    const spelltool::SPELL_FILE file = tricky(true);
    const std::string text = export_csv(file);
    // The commas on both sides make each match a whole cell. The partial record ends the text with
    // a newline instead, so it is checked apart.
    for (const char* cell : {",x0012,", ",x1E10,", ",x0E00,", ",x00001E05,", ",x10,"}) {
        EXPECT_NE(text.find(cell), std::string::npos) << cell;
    }
    EXPECT_EQ(text.substr(text.size() - 7), ",x1E10\n");
    EXPECT_EQ(imported(text), spelltool::encode_file(file));
    // The form without the mark, as earlier exports wrote it, and "0x".
    std::string plain = text;
    std::string with_0x = text;
    // The search resumes at the same comma, which no longer has an x after it. This strips an x
    // from the start of any cell, so the sample must hold no ordinary text cell that begins with
    // one.
    for (std::size_t at = 0; (at = plain.find(",x", at)) != std::string::npos;) {
        plain.erase(at + 1, 1);
    }
    // ",x0012" becomes ",0x0012", and the step of 3 passes the comma and the new prefix.
    for (std::size_t at = 0; (at = with_0x.find(",x", at)) != std::string::npos; at += 3) {
        with_0x.insert(at + 1, 1, '0');
    }
    EXPECT_EQ(imported(plain), spelltool::encode_file(file));
    EXPECT_EQ(imported(with_0x), spelltool::encode_file(file));
}

// Each route: the file LibreOffice writes, from which input.
struct ROUTE {
    const char* label;
    const char* written;
    // Selects which tricky() file the route started from, and so what the import must equal.
    bool accents;
};

TEST_F(SpelltoolSpreadsheet, LibreOfficeOpensAndSavesEveryByte) {
    if (!found("soffice")) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    write_all(path("utf8.csv"), export_csv(tricky(true)));
    write_all(path("ascii.csv"), export_csv(tricky(false)));
    // One profile for each instance, so that they run side by side.
    const std::string d = dir.string();
    const auto soffice = [&d](const std::string& profile) {
        return "soffice -env:UserInstallation=file://" + d + "/" + profile +
               " --headless --norestore ";
    };
    // 44, 59 and 9 are the character codes of comma, semicolon and tab, 34 that of the double
    // quote. No column types are given, so Calc decides for itself what is a number.
    const std::string read_csv = "--infilter=CSV:44/59/9,34,76,1 ";
    // The single quotes keep the shell from splitting the filter name at its spaces or acting on
    // its parentheses.
    const auto write_csv = [](const char* options) {
        return std::string("--convert-to 'csv:Text - txt - csv (StarCalc):") + options + "' ";
    };
    // Five conversions run at once, then a second group turns the xlsx and ods files back into
    // CSV. The first wait must come before that group, which reads those files and uses profiles
    // p1 and p2 again. Each conversion has its own output folder because the results share the
    // name utf8.csv.
    const std::string command =
        "(cd '" + d + "' && (" + soffice("p1") + read_csv +
        "--convert-to xlsx --outdir x utf8.csv & " + soffice("p2") + read_csv +
        "--convert-to ods --outdir o utf8.csv & " + soffice("p3") + read_csv +
        write_csv("59,34,76,1") + "--outdir semicolon utf8.csv & " + soffice("p4") + read_csv +
        write_csv("9,34,76,1") + "--outdir tab utf8.csv & " + soffice("p5") + read_csv +
        write_csv("44,34,1,1") + "--outdir ansi ascii.csv utf8.csv & wait) && (" + soffice("p1") +
        write_csv("44,34,76,1") + "--outdir from_xlsx x/utf8.xlsx & " + soffice("p2") +
        write_csv("59,34,76,1") + "--outdir from_ods o/utf8.ods & wait)) >'" + d +
        "/soffice.log' 2>&1";
    // A bare wait returns 0 whatever its jobs returned, so a failed conversion is left for the
    // checks on each written file below.
    ASSERT_EQ(std::system(command.c_str()), 0) << read_all(path("soffice.log"));

    const ROUTE routes[] = {
        {"CSV to CSV with ';'", "semicolon/utf8.csv", true},
        {"CSV to CSV with tabs", "tab/utf8.csv", true},
        {"CSV to CSV in Windows-1252", "ansi/ascii.csv", false},
        {"CSV to xlsx to CSV", "from_xlsx/utf8.csv", true},
        {"CSV to ods to CSV with ';'", "from_ods/utf8.csv", true},
    };
    for (const ROUTE& route : routes) {
        const Bytes text = read_all(path(route.written));
        ASSERT_FALSE(text.empty()) << route.label << "\n" << read_all(path("soffice.log"));
        EXPECT_EQ(imported(text), spelltool::encode_file(tricky(route.accents))) << route.label;
    }
}

TEST_F(SpelltoolSpreadsheet, PythonsCsvDialectsKeepEveryByte) {
    if (!found("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    write_all(path("in.csv"), export_csv(tricky(true)));
    write_all(path("ascii.csv"), export_csv(tricky(false)));
    // The reader yields strings, so QUOTE_NONNUMERIC quotes every cell. With ";" as delimiter the
    // writer has to quote the name Ash;Bone. newline="" leaves line ends to the csv module.
    const std::string script = R"(import csv, sys
def copy(source, target, encoding="utf-8", **form):
    with open(source, newline="", encoding="utf-8") as i, \
         open(target, "w", newline="", encoding=encoding) as o:
        csv.writer(o, **form).writerows(csv.reader(i))
copy("in.csv", "excel.csv", dialect="excel")
copy("in.csv", "excel-tab.csv", dialect="excel-tab")
copy("in.csv", "unix.csv", dialect="unix")
copy("in.csv", "semicolon.csv", delimiter=";")
copy("in.csv", "nonnumeric.csv", quoting=csv.QUOTE_NONNUMERIC)
copy("in.csv", "bom.csv", encoding="utf-8-sig")
copy("ascii.csv", "cp1252.csv", encoding="cp1252", delimiter=";")
)";
    write_all(path("copy.py"), script);
    // The script opens its files by relative name, hence the cd. An exception in any copy gives a
    // nonzero status.
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && python3 copy.py").c_str()), 0);
    for (const char* name :
         {"excel.csv", "excel-tab.csv", "unix.csv", "semicolon.csv", "nonnumeric.csv", "bom.csv"}) {
        EXPECT_EQ(imported(read_all(path(name))), spelltool::encode_file(tricky(true))) << name;
    }
    // Checked apart from the loop because it was copied from ascii.csv, whose third name has no
    // accents.
    EXPECT_EQ(imported(read_all(path("cp1252.csv"))), spelltool::encode_file(tricky(false)));
}

} // namespace
