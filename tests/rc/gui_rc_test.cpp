/*
 * Tests the layout file parser from its name tables up to whole files. Most tests build a Form,
 * whose parser already knows a set of controls and handlers, pass text through parse and then
 * inspect the controls, err_code and the log lines returned by new_log. The value converters and
 * the parameter splitter are also called directly, without a file. Log checks compare exact text
 * and order, so a change in wording or in the number of lines read shows up here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rc_fixture.h"

namespace rc_test {
namespace {

using Params = std::array<std::optional<std::string>, RCDEF_MAX_PARAMS>;

// --- Registration -----------------------------------------------------------

TEST_F(RcTest, ControlNamesIgnoreCaseAndTheFirstRegistrationWins) {
    // The twin is added under the same name in capitals. Both lookups still return the form's own
    // button, so a duplicate never displaces the earlier entry. A shortened name or one with a
    // trailing blank does not match, and neither a null name nor an empty parser yields a control.
    Form form;
    LABEL_VGA twin(nullptr, def_colors);
    form.parser.add(&twin, "EXIT_BUTTON");
    EXPECT_EQ(form.parser.find_var("Exit_Button"), &form.button);
    EXPECT_EQ(form.parser.find_var("exit_button"), &form.button);
    EXPECT_EQ(form.parser.find_var("exit_butto"), nullptr);
    EXPECT_EQ(form.parser.find_var("exit_button "), nullptr);
    EXPECT_EQ(form.parser.find_var(nullptr), nullptr);
    EXPECT_EQ(RCDEF_TYPE().find_var("exit_button"), nullptr);
}

// Unlike control names, handler names are compared exactly, so Exit_Click finds nothing although
// exit_click is registered.
TEST_F(RcTest, HandlerNamesKeepTheirCase) {
    Form form;
    EXPECT_EQ(form.parser.find_func("exit_click"), &exit_handler);
    EXPECT_EQ(form.parser.find_func("next_click"), &next_handler);
    EXPECT_EQ(form.parser.find_func("Exit_Click"), nullptr);
    EXPECT_EQ(form.parser.find_func("EXIT_CLICK"), nullptr);
    EXPECT_EQ(form.parser.find_func(nullptr), nullptr);
}

TEST_F(RcTest, RegistrationKeepsAPrivateCopyOfTheName) {
    RCDEF_TYPE parser;
    BUTTON_VGA button(24, 16, nullptr, nullptr, def_colors);
    char name[] = "ok_button";
    ASSERT_EQ(parser.add(&button, name), 1);
    char handler[] = "ok_click";
    ASSERT_EQ(parser.add_func(&exit_handler, handler), 1);
    // The replacement texts are exactly as long as the old ones, nine and eight characters, so
    // they fit the arrays. Had the parser stored the caller's pointers, the lookups below would
    // now fail.
    std::strcpy(name, "changed!!");
    std::strcpy(handler, "changed!");
    EXPECT_EQ(parser.find_var("ok_button"), &button);
    EXPECT_EQ(parser.find_func("ok_click"), &exit_handler);
    EXPECT_NE(parser.records[0].name, name);
}

TEST_F(RcTest, TheHundredAndFirstRegistrationIsRefused) {
    RCDEF_TYPE parser;
    std::vector<std::unique_ptr<LABEL_VGA>> labels;
    // Fills both tables to their limit of 100 entries. The vector keeps the labels alive, because
    // the parser is given only their raw addresses.
    for (int i = 0; i < 100; ++i) {
        labels.push_back(std::make_unique<LABEL_VGA>(nullptr, def_colors));
        ASSERT_EQ(parser.add(labels.back().get(), ("label" + std::to_string(i)).c_str()), 1);
        ASSERT_EQ(parser.add_func(&next_handler, ("click" + std::to_string(i)).c_str()), 1);
    }
    LABEL_VGA extra(nullptr, def_colors);
    err_code = 0;
    EXPECT_EQ(parser.add(&extra, "extra"), 0);
    EXPECT_EQ(err_code, 7);
    // Cleared again so that the second 7 is known to come from add_func and not from the refused
    // add above.
    err_code = 0;
    EXPECT_EQ(parser.add_func(&exit_handler, "extra_click"), 0);
    EXPECT_EQ(err_code, 7);
    // A refused entry must leave the counts alone and stay unfindable, while the last accepted
    // one, label99, still resolves. The refusal is reported through the return value and err_code
    // only; nothing is logged.
    EXPECT_EQ(parser.num_records, 100);
    EXPECT_EQ(parser.num_functions, 100);
    EXPECT_EQ(parser.find_var("extra"), nullptr);
    EXPECT_EQ(parser.find_func("extra_click"), nullptr);
    EXPECT_EQ(parser.find_var("LABEL99"), labels[99].get());
    EXPECT_EQ(new_log(), std::vector<std::string>{});
}

TEST_F(RcTest, DestroyForgetsEveryNameAndSlotsAreReused) {
    Form form;
    form.parser.destroy();
    EXPECT_EQ(form.parser.num_records, 0);
    EXPECT_EQ(form.parser.num_functions, 0);
    EXPECT_EQ(form.parser.find_var("main_window"), nullptr);
    EXPECT_EQ(form.parser.find_func("exit_click"), nullptr);
    // After destroy the next entry goes into slot 0 again, which the check of records[0] confirms.
    // The old names must not come back once the tables are in use again.
    ASSERT_EQ(form.parser.add(&form.label, "fresh"), 1);
    ASSERT_EQ(form.parser.add_func(&next_handler, "fresh_click"), 1);
    EXPECT_EQ(form.parser.find_var("fresh"), &form.label);
    EXPECT_EQ(form.parser.find_var("main_window"), nullptr);
    EXPECT_EQ(form.parser.find_func("fresh_click"), &next_handler);
    EXPECT_STREQ(form.parser.records[0].name, "fresh");
}

TEST_F(RcTest, TheGlobalParserIsBuiltOnce) {
    ASSERT_EQ(rc_parser.num_records, 0);
    BUTTON_VGA button(24, 16, nullptr, nullptr, def_colors);
    ASSERT_EQ(rc_parser.add(&button, "kept"), 1);
    // A further start call must leave the existing parser as it is; rebuilding it would lose the
    // record just added.
    start_gui_rc();
    EXPECT_EQ(rc_parser.find_var("kept"), &button);
    // The parser is global and outlives this test, while the button is local. Emptying it avoids a
    // dangling pointer and restores the zero count that the test asserts at its start.
    rc_parser.destroy();
}

// --- Value conversions --------------------------------------------------------

TEST_F(RcTest, ColourNamesAndNumbers) {
    // Names match in any case, and numbers follow the C prefixes: 0x0C is 12 and 010 is octal 8.
    // The whole text has to fit, so 7x, 0x and white with a trailing blank all give 0, the same
    // result as for an unknown name or a null pointer.
    const struct {
        const char* text;
        short color;
    } cases[] = {
        {nullptr, 0},      {"white", 14},    {"WHITE", 14},    {"White", 14},    {"15", 15},
        {"0x0C", 12},      {"010", 8},       {"-1", -1},       {"pink", 0},      {"black", 0},
        {"blue", 1},       {"green", 2},     {"cyan", 3},      {"red", 4},       {"purple", 5},
        {"brown", 6},      {"lightgray", 7}, {"darkgray", 8},  {"lightblue", 9}, {"lightgreen", 10},
        {"LightCyan", 11}, {"violet", 12},   {"yellow", 13},   {"7x", 0},        {"white ", 0},
        {"", 0},           {"0x", 0},        {"lightgrey", 0},
    };
    RCDEF_TYPE parser;
    for (const auto& c : cases) {
        EXPECT_EQ(parser.ccolor(c.text), c.color) << (c.text != nullptr ? c.text : "(absent)");
    }
}

// Only two kinds of text are false: one that begins with false in any case, so falsehood counts,
// and a number equal to zero in any base. Everything else is true, including an absent value, an
// empty one, the word no, and a zero followed by a blank, which is no longer a pure number.
TEST_F(RcTest, TruthValues) {
    const struct {
        const char* text;
        boolean value;
    } cases[] = {
        {nullptr, 1}, {"false", 0}, {"FALSE", 0}, {"False", 0}, {"falsehood", 0}, {"0", 0},
        {"0x0", 0},   {"00", 0},    {"2", 1},     {"-1", 1},    {"true", 1},      {"TRUE", 1},
        {"no", 1},    {"fals", 1},  {"", 1},      {"0 ", 1},    {"yes", 1},       {"trueish", 1},
    };
    RCDEF_TYPE parser;
    for (const auto& c : cases) {
        EXPECT_EQ(parser.cboolean(c.text), c.value) << (c.text != nullptr ? c.text : "(absent)");
    }
}

// Commas split first and quotes are looked at afterwards, within each piece. So "Spell, Editor"
// becomes Spell, and then an empty text, because nothing follows the quote that ends the second
// piece. Empty pieces are skipped: a,,b gives a and b. NULL in capitals becomes a null pointer,
// while null stays text. The tenth piece loses its leading blank but keeps its quotes, its
// trailing blank and the word NULL as written; an eleventh is dropped.
TEST_F(RcTest, ValuesSplitIntoTenParameters) {
    const std::optional<std::string> none;
    const struct {
        const char* value;
        Params expected;
    } cases[] = {
        {" main_window, 540, 420", {"main_window", "540", "420"}},
        {" \"Spell, Editor\"", {"Spell", ""}},
        {"a,,b", {"a", "b"}},
        {",,a,", {"a"}},
        {"NULL, x", {none, "x"}},
        {"null", {"null"}},
        {"  \" Exit \"  ", {" Exit "}},
        {"\"open", {"open"}},
        {"say \"hi\" there", {"hi"}},
        {"\t", {""}},
        {"", {}},
        {"1,2,3,4,5,6,7,8,9, 10 ,11", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10 "}},
        {"1,2,3,4,5,6,7,8,9, \"ten\"", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "\"ten\""}},
        {"1,2,3,4,5,6,7,8,9,NULL", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "NULL"}},
    };
    RCDEF_TYPE parser;
    for (const auto& c : cases) {
        // parse_param takes writable text, so each case works on its own copy of the literal.
        std::string value = c.value;
        std::array<char*, RCDEF_MAX_PARAMS> params;
        // The array starts full of non-null pointers, so an entry that the parser fails to clear
        // shows up as a value where none is expected.
        params.fill(value.data());
        ASSERT_EQ(parser.parse_param(value.data(), params.data()), 1);
        for (int i = 0; i < RCDEF_MAX_PARAMS; ++i) {
            const std::optional<std::string> got =
                params[i] != nullptr ? std::optional<std::string>(params[i]) : none;
            EXPECT_EQ(got, c.expected[i]) << "value '" << c.value << "', parameter " << i + 1;
        }
    }
    std::array<char*, RCDEF_MAX_PARAMS> params{};
    char text[] = "x";
    // With either argument missing the call reports 0 instead of splitting anything.
    EXPECT_EQ(parser.parse_param(nullptr, params.data()), 0);
    EXPECT_EQ(parser.parse_param(text, nullptr), 0);
}

// --- Properties ----------------------------------------------------------------

struct PropertyCase {
    // Shown through SCOPED_TRACE, so a failure inside a shared loop names its case.
    const char* name;
    const char* file;
    // Runs after the parse and reads the controls of the form that received the file.
    std::function<void(Form&)> check;
};

TEST_F(RcTest, PropertiesReachTheirControls) {
    const std::vector<PropertyCase> cases = {
        {"control name ignores case", "CONTROL Spell_Name\ntitle = Name\nEND CONTROL\n",
         [](Form& f) { EXPECT_STREQ(f.field.title, "Name"); }},
        {"handler name keeps case",
         "control exit_button\nuser_click = exit_click\nuser_click = Exit_Click\nend control\n",
         [](Form& f) { EXPECT_EQ(f.button.user_click, nullptr); }},
        {"handler bound", "control exit_button\nuser_click = exit_click\nend control\n",
         [](Form& f) { EXPECT_EQ(f.button.user_click, &exit_handler); }},
        {"event handler bound",
         "control spell_list1\nuser_event = next_click\nend control\n"
         "control count_label\nuser_event = next_click\nuser_event = NULL\nend control\n",
         [](Form& f) {
             // The drop-down keeps the handler it was given. The label's is bound first and then
             // removed, since the value NULL resolves to no handler.
             EXPECT_EQ(f.drop.user_event, &next_handler);
             EXPECT_EQ(f.label.user_event, nullptr);
         }},
        {"width is a number", "control exit_button\nwidth = 0x40\nheight = 020\nend control\n",
         [](Form& f) {
             // Sizes accept C number prefixes: 0x40 is 64 and 020 is octal 16.
             EXPECT_EQ(f.button.width, 64);
             EXPECT_EQ(f.button.height, 16);
         }},
        {"x and y are decimals", "control exit_button\nx = 100\nx = 0x40\ny = 12abc\nend control\n",
         [](Form& f) {
             // Positions are read as decimal digits up to the first other character. 0x40
             // therefore yields 0 and overwrites the earlier 100, and 12abc yields 12.
             EXPECT_EQ(f.button.x, 0);
             EXPECT_EQ(f.button.y, 12);
         }},
        {"keys ignore case, blanks before = go",
         "control exit_button\nWIDTH\t= 30\nText = MiXed\nend control\n",
         [](Form& f) {
             // The key matches in any case and with a tab before the equals sign, while the text
             // value keeps its own case.
             EXPECT_EQ(f.button.width, 30);
             EXPECT_STREQ(f.button.text, "MiXed");
         }},
        {"a key without a value changes nothing",
         "control exit_button\nwidth\nx =\ntext\nend control\n",
         [](Form& f) {
             // None of the three lines carries a value, so each property keeps what the
             // constructor set. The x position is compared with a newly built button, which keeps
             // the test independent of the actual default.
             EXPECT_EQ(f.button.width, 24);
             const BUTTON_VGA fresh(24, 16, nullptr, nullptr, def_colors);
             EXPECT_EQ(f.button.x, fresh.x);
             EXPECT_EQ(f.button.text, nullptr);
         }},
        {"the comma splits a quoted title",
         "control main_window\ntitle = \"Spell, Editor\"\nend control\n",
         [](Form& f) { EXPECT_STREQ(f.window.title, "Spell"); }},
        {"a comment cuts a quoted text", "control exit_button\ntext = \"A#B\"\nend control\n",
         [](Form& f) { EXPECT_STREQ(f.button.text, "A"); }},
        {"texts are literal",
         "control exit_button\ntext = \"100%s\"\nend control\n"
         "control count_label\ntext = %d%%\nend control\n",
         [](Form& f) {
             // Percent signs must arrive unchanged, which would fail if the text were ever used as
             // a format string. The label's width follows its text: four characters at 8 each make
             // 32, so %% still counts as two.
             EXPECT_STREQ(f.button.text, "100%s");
             EXPECT_STREQ(f.label.text, "%d%%");
             EXPECT_EQ(f.label.width, 32);
         }},
        {"label colours", "control count_label\ntext_color = 5\ntext_color = white\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.text_color, 14); }},
        {"label colour by number", "control count_label\ntext_color = 15\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.text_color, 15); }},
        {"unknown colour", "control count_label\ntext_color = 5\ntext_color = pink\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.text_color, 0); }},
        {"bg_print false", "control count_label\nbg_print = 1\nbg_print = false\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.bg_print, 0); }},
        {"bg_print 0", "control count_label\nbg_print = 1\nbg_print = 0\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.bg_print, 0); }},
        {"bg_print no", "control count_label\nbg_print = no\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.bg_print, 1); }},
        {"bg_print alone", "control count_label\nbg_print\nend control\n",
         [](Form& f) { EXPECT_EQ(f.label.bg_print, 1); }},
        {"text field",
         "control spell_name\ntitle = \"Name:\"\nmax_length = 24\ntitle_text_color = red\n"
         "end control\n",
         [](Form& f) {
             EXPECT_STREQ(f.field.title, "Name:");
             EXPECT_EQ(f.field.max_length, 24);
             // Setting max_length also resizes the field: 24 characters plus 2 more, at 8 each,
             // make 208.
             EXPECT_EQ(f.field.width, 8 * 26);
             EXPECT_EQ(f.field.title_text_color, 4);
         }},
        {"drop-down list",
         "control spell_list1\nmax_length = 21\nlist_height = 0x50\nlist_height = 90\n"
         "text_enabled = false\ntitle = Effect\nend control\n",
         [](Form& f) {
             // The drop-down passes its properties on to its parts: the height goes to the list,
             // and the length, the enabled state and the title go to the text field. When a key is
             // repeated the later value wins, so the height is 90 and not 0x50.
             EXPECT_EQ(f.drop.text_field->max_length, 21);
             EXPECT_EQ(f.drop.list->height, 90);
             EXPECT_EQ(f.drop.text_field->enabled, 0);
             EXPECT_STREQ(f.drop.text_field->title, "Effect");
         }},
        {"frame title", "control frame1\ntitle = \"Effect 1\"\nend control\n",
         [](Form& f) { EXPECT_STREQ(f.frame.label->text, "Effect 1"); }},
        {"menu",
         "control file_menu\ntitle = File\ntitle_color = yellow\ntitle_back_color = 0x09\n"
         "add_menu = Load, next_click\nadd_menu = \"-\"\nadd_menu = Exit, Exit_Click\n"
         "add_menu\nend control\n",
         [](Form& f) {
             EXPECT_STREQ(f.menu.title, "File");
             EXPECT_EQ(f.menu.title_color, 13);
             EXPECT_EQ(f.menu.title_back_color, 9);
             // Four add_menu lines give three items, because the one without a value adds nothing.
             // Exit is still added although Exit_Click matches no handler in that spelling; it
             // just has a null one.
             ASSERT_EQ(f.menu.count, 3);
             EXPECT_STREQ(f.menu.items[0].text, "Load");
             EXPECT_EQ(f.menu.items[0].handler, &next_handler);
             EXPECT_STREQ(f.menu.items[1].text, "-");
             EXPECT_STREQ(f.menu.items[2].text, "Exit");
             EXPECT_EQ(f.menu.items[2].handler, nullptr);
         }},
        // "\t" or a tab itself sets the shortcut apart, "\\" is one backslash, and any
        // other backslash stays.
        {"menu shortcuts",
         R"(control file_menu
            add_menu = "Load\tCtrl+O", next_click
            )"
         "add_menu = \"Save\tCtrl+S\"\n" // a tab itself
         R"(add_menu = Find...\tF3
            add_menu = "C:\GAMES\", exit_click
            add_menu = "\\tools\\"
            end control
         )",
         [](Form& f) {
             ASSERT_EQ(f.menu.count, 5);
             EXPECT_STREQ(f.menu.items[0].text, "Load\tCtrl+O");
             EXPECT_EQ(f.menu.items[0].handler, &next_handler);
             EXPECT_STREQ(f.menu.items[1].text, "Save\tCtrl+S");
             EXPECT_STREQ(f.menu.items[2].text, "Find...\tF3");
             EXPECT_STREQ(f.menu.items[3].text, "C:\\GAMES\\");
             EXPECT_EQ(f.menu.items[3].handler, &exit_handler);
             EXPECT_STREQ(f.menu.items[4].text, "\\tools\\");
         }},
        {"open_in places the control relative to the window",
         "control exit_button\nopen_in = main_window, 540, 420\nend control\n"
         "control count_label\nopen_in = Main_Window, 0x10\nend control\n",
         [](Form& f) {
             // The window adds 10 across and 20 down, so 540, 420 becomes 550, 440. The label
             // gives only 0x10 for x, and its missing y counts as 0: 16 + 10 is 26 and 0 + 20 is
             // 20. Ids follow the order of placement, while the chain grows at its head, so the
             // button placed first ends up as the tail.
             EXPECT_EQ(f.button.x, 550);
             EXPECT_EQ(f.button.y, 440);
             EXPECT_EQ(f.button.parent, &f.window);
             EXPECT_EQ(f.button.id, 0);
             EXPECT_EQ(f.label.x, 26);
             EXPECT_EQ(f.label.y, 20);
             EXPECT_EQ(f.label.id, 1);
             EXPECT_EQ(f.window.head, &f.label);
             EXPECT_EQ(f.window.tail, &f.button);
             EXPECT_EQ(f.window.count, 2);
         }},
        {"general keys on a list box", "control the_list\nwidth = 77\nx = 5\nend control\n",
         [](Form& f) {
             // These keys write the fields directly, so x is 5 with no window offset added.
             EXPECT_EQ(f.list.width, 77);
             EXPECT_EQ(f.list.x, 5);
         }},
        {"lines outside a found block are ignored",
         "width = 50\ncontrol nosuch\nwidth = 51\nend control\n"
         "control exit_button\nend control\nwidth = 52\n",
         [](Form& f) { EXPECT_EQ(f.button.width, 24); }},
        {"a comment after the name keeps the blanks before it",
         "control exit_button  # the exit\nwidth = 50\nend control\n",
         [](Form& f) { EXPECT_EQ(f.button.width, 24); }},
        {"a tab after the name's blank is skipped",
         "control \texit_button\nwidth = 50\nend control\n",
         [](Form& f) { EXPECT_EQ(f.button.width, 50); }},
        {"a block left open still applies", "control exit_button\nwidth = 50",
         [](Form& f) { EXPECT_EQ(f.button.width, 50); }},
        {"a later block replaces an open one",
         "control exit_button\ncontrol count_label\ntext = Here\nend control\n",
         [](Form& f) {
             // A new control line switches to its own control even though the block before it was
             // never closed, so the text must reach the label only.
             EXPECT_EQ(f.button.text, nullptr);
             EXPECT_STREQ(f.label.text, "Here");
         }},
        {"carriage returns of DOS line breaks",
         "control exit_button\r\ntext = Exit\r\nwidth = 80\r\nend control\r\n",
         [](Form& f) {
             // A carriage return left on the line would end up in the text and would also keep the
             // control name from matching.
             EXPECT_STREQ(f.button.text, "Exit");
             EXPECT_EQ(f.button.width, 80);
         }},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form, so no property set by one case can hide a failure in the
        // next.
        Form form;
        ASSERT_EQ(parse(form, c.file), 1);
        c.check(form);
    }
}

// --- Diagnostics ------------------------------------------------------------------

TEST_F(RcTest, EveryProblemIsLoggedWithItsLineNumber) {
    Form form;
    const std::string file = "end control\n"                    // 1
                             "control\n"                        // 2
                             "control\tspell_name\n"            // 3
                             "width = 5\n"                      // 4
                             "control exit_button\n"            // 5
                             "\n"                               // 6
                             "colour = red  # a comment\n"      // 7
                             "control nosuch\n"                 // 8
                             "text = x\n"                       // 9
                             "end control\n"                    // 10
                             "control exit_button  # comment\n" // 11
                             "colour = red\n"                   // 12
                             "end control\n"                    // 13
                             "control the_list\n"               // 14
                             "\n"                               // 15
                             "colour = red\n"                   // 16
                             "open_in = frame1, 10, 10\n"       // 17
                             "open_in = nowhere, 1, 1\n"        // 18
                             "open_in = NULL\n"                 // 19
                             "open_in = main_window, 1, 1\n"    // 20
                             "end control\n"                    // 21
                             "\n"                               // 22
                             "CONTROL COUNT_LABEL\n"            // 23
                             "bg_print\n"                       // 24
                             "font = big\n"                     // 25
                             "end control # done\n";            // 26, then 27 empty
    ASSERT_EQ(parse(form, file), 1);
    EXPECT_EQ(err_code, 0);
    const std::vector<std::string> expected = {
        "Attempting to open file 'layout.rc' in mode 'rt'",
        "   Line    1: 'end control' found with no initial 'control <variable>'!",
        "   Line    2: Must specify control name, 'control <variable>'!",
        "   Line    3: Must specify control name, 'control <variable>'!",
        "   Looking for variable 'exit_button' (Found=True).",
        "   Line    6: Unknown property.",
        "   Line    7: Unknown property.",
        "   Line    8: 'control nosuch' found before expected 'end control'!",
        "   Looking for variable 'nosuch' (Found=False).",
        "   Looking for variable 'exit_button  ' (Found=False).",
        "   Looking for variable 'the_list' (Found=True).",
        "   Line   17: GUI container type 13 in 'open_in' parameter unknown!",
        "   Line   18: Container 'nowhere' in 'open_in' parameter not found!",
        "   Line   19: Container '' in 'open_in' parameter not found!",
        "   Looking for variable 'COUNT_LABEL' (Found=True).",
        "   Line   25: Unknown property.",
        "   Line   26: Unknown property.",
        "   Line   27: Unknown property.",
    };
    EXPECT_EQ(new_log(), expected);
    // Three failed open_in lines must not block the valid one after them.
    EXPECT_EQ(form.list.parent, &form.window);
    EXPECT_EQ(form.label.bg_print, 1);
}

TEST_F(RcTest, ALineNumberWiderThanFourPlaces) {
    Form form;
    // Four places are a minimum width, so a five-digit number is printed whole. The 12344 empty
    // lines before it lie outside any block and add nothing to the log, which leaves the opening
    // line and this message.
    ASSERT_EQ(parse(form, std::string(12344, '\n') + "end control\n"), 1);
    const std::vector<std::string> log = new_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "   Line 12345: 'end control' found with no initial 'control <variable>'!");
}

// --- Placement that would loop the window's chain --------------------------------------

TEST_F(RcTest, AControlIsPlacedOnce) {
    Form form;
    ASSERT_EQ(parse(form, "control exit_button\n"
                          "open_in = main_window, 5, 5\n"
                          "open_in = main_window, 9, 9\n"
                          "open_in = other_window, 1, 1\n"
                          "end control\n"),
              1);
    // Linking the same control twice would make its next pointer lead back to itself. The first
    // placement stands, with x at 5 + 10, and another window is refused as well, because a control
    // can sit in one chain only.
    EXPECT_EQ(form.window.count, 1);
    EXPECT_EQ(form.window.head, &form.button);
    EXPECT_EQ(form.button.next, nullptr);
    EXPECT_EQ(form.button.x, 15);
    EXPECT_EQ(form.other_window.count, 0);
    const std::vector<std::string> log = new_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "   Line    3: Control already placed, 'open_in' ignored!");
    EXPECT_EQ(log[3], "   Line    4: Control already placed, 'open_in' ignored!");
}

TEST_F(RcTest, AWindowIsNeverPlacedInsideItself) {
    Form form;
    ASSERT_EQ(parse(form, "control main_window\nopen_in = main_window, 1, 1\nend control\n"
                          "control other_window\nopen_in = main_window, 1, 1\nend control\n"
                          "control main_window\nopen_in = other_window, 1, 1\nend control\n"),
              1);
    EXPECT_EQ(form.window.count, 1);
    EXPECT_EQ(form.window.head, &form.other_window);
    EXPECT_EQ(form.other_window.count, 0);
    const std::vector<std::string> log = new_log();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[2], "   Line    2: Control cannot be placed inside itself in 'open_in'!");
    EXPECT_EQ(log[5], "   Line    8: Control cannot be placed inside itself in 'open_in'!");
}

TEST_F(RcTest, AControlLetGoByItsWindowCanBePlacedAgain) {
    Form form;
    const std::string file = "control exit_button\nopen_in = main_window, 5, 5\nend control\n";
    ASSERT_EQ(parse(form, file), 1);
    // Destroying the window releases the button, so the same file can place it again. The count is
    // 1 afterwards, not 2, and there is no refusal as already placed.
    form.window.destroy();
    ASSERT_EQ(parse(form, file), 1);
    EXPECT_EQ(form.window.count, 1);
    EXPECT_EQ(form.window.head, &form.button);
}

// --- Long lines, odd files, missing files -----------------------------------------------

TEST_F(RcTest, LinesLongerThanTheBufferKeepTheirFirst255Characters) {
    const struct {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{255, 248}, {256, 248}, {300, 248}, {10000, 248}, {254, 247}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Form form;
        // The key, the equals sign and the blanks take 7 characters, so a line cut at 255 leaves
        // 248 letters and a line of 254 leaves 247.
        const std::string line = "text = " + std::string(c.length - 7, 'A');
        ASSERT_EQ(parse(form, "control exit_button\n" + line + "\nbogus\nend control\n"), 1);
        ASSERT_NE(form.button.text, nullptr);
        EXPECT_EQ(std::strlen(form.button.text), c.kept);
    }
    const std::vector<std::string> log = new_log();
    std::size_t limits = 0;
    std::size_t bogus = 0;
    for (const std::string& line : log) {
        limits += line == "Max string length exceeded, 255 - read_eol()";
        bogus += line == "   Line    3: Unknown property.";
    }
    EXPECT_EQ(limits, 3u);
    EXPECT_EQ(bogus, 5u);
}

TEST_F(RcTest, AVeryLongControlNameIsCutAndNotFound) {
    Form form;
    ASSERT_EQ(parse(form, "control " + std::string(10000, 'n') + "\nwidth = 3\nend control\n"), 1);
    const std::vector<std::string> log = new_log();
    ASSERT_EQ(log.size(), 3u);
    // The word control and its blank take 8 of the 255 characters, leaving 247 for the name. As it
    // is not found, the width line after it has no effect.
    EXPECT_EQ(log[2], "   Looking for variable '" + std::string(247, 'n') + "' (Found=False).");
    EXPECT_EQ(form.button.width, 24);
}

TEST_F(RcTest, EachFileStartsOutsideABlockAndRegistrationsPersist) {
    Form form;
    ASSERT_EQ(parse(form, "control exit_button\nwidth = 50"), 1);
    // The first file ends inside a block. If that state carried over, the width line here would
    // set 60; instead it is ignored until the new control line, which still finds the button
    // registered before.
    ASSERT_EQ(parse(form, "width = 60\ncontrol exit_button\nheight = 30"), 1);
    EXPECT_EQ(form.button.width, 50);
    EXPECT_EQ(form.button.height, 30);
    // A block left open at the end of a file is not reported, so no message with a line number may
    // appear.
    for (const std::string& line : new_log()) {
        EXPECT_EQ(line.find("Line"), std::string::npos) << line;
    }
}

TEST_F(RcTest, AMissingFileChangesNothing) {
    Form form;
    EXPECT_EQ(form.parser.parse_file("nosuch.rc"), 0);
    EXPECT_EQ(err_code, 1);
    EXPECT_EQ(form.parser.parse_file(nullptr), 0);
    EXPECT_EQ(err_code, 8);
    EXPECT_EQ(form.button.width, 24);
    EXPECT_EQ(form.window.count, 0);
    const std::vector<std::string> log = new_log();
    // Both lines come from the missing file; a null name is refused with code 8 before anything is
    // logged.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Attempting to open file 'nosuch.rc' in mode 'rt'");
    // Searching from position 0 only makes this a prefix test, since the amount of memory at the
    // end of the message varies.
    EXPECT_EQ(log[1].rfind("     Failed to open file nosuch.rc, Mem = ", 0), 0u) << log[1];
}

TEST_F(RcTest, WhatIsNotARegularFileIsRefusedAtOnce) {
    // Opening a pipe for reading normally waits until a writer appears. With no writer here, a
    // parser that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo("pipe.rc", 0600), 0);
    Form form;
    for (const char* name : {"pipe.rc", "C:\\dev\\zero"}) {
        // Reset so that the value checked below is set by this call and not left over from the
        // previous name.
        errno = 0;
        EXPECT_EQ(form.parser.parse_file(name), 0) << name;
        EXPECT_EQ(err_code, 1) << name;
        EXPECT_EQ(errno, FILE_NOT_REGULAR) << name;
    }
    EXPECT_EQ(form.button.width, 24);
}

TEST_F(RcTest, AFileLargerThanTheCapIsNotApplied) {
    Form form;
    // A last line of a mebibyte without a line break: read to its end and skipped.
    const std::string head = "control exit_button\nwidth = 50\n";
    const std::string full = head + std::string(RCDEF_FILE_LIMIT - head.size(), 'x');
    ASSERT_EQ(parse(form, full), 1);
    EXPECT_EQ(form.button.width, 50);
    const std::vector<std::string> tail = {"Max string length exceeded, 255 - read_eol()",
                                           "   Line    3: Unknown property.",
                                           "   Line    4: Unknown property."};
    const std::vector<std::string> log = new_log();
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), tail);

    errno = 0;
    // The added lines put the file 31 bytes over the cap. They come first and would set the width
    // to 60, so a width still at 50 proves that the size is checked before any line is applied.
    EXPECT_EQ(parse(form, "control exit_button\nwidth = 60\n" + full), 0);
    EXPECT_EQ(err_code, 2);
    EXPECT_EQ(errno, FILE_TOO_LARGE);
    EXPECT_EQ(form.button.width, 50) << "nothing of the file is applied";
    EXPECT_EQ(new_log().back(), "Layout file layout.rc holds more than 1048576 bytes, not read");
}

TEST_F(RcTest, AnEmptyFileAndAFileOfZeroBytesParse) {
    Form form;
    ASSERT_EQ(parse(form, ""), 1);
    // The length is given because the literal holds a zero byte, at which a plain conversion would
    // stop: 19 characters, the zero and 10 more make 30. The parser sees the line end at the zero,
    // so the button is found but the width text behind it is lost.
    ASSERT_EQ(parse(form, std::string("control exit_button\0width = 9\n", 30)), 1);
    EXPECT_EQ(form.button.width, 24);
    const std::vector<std::string> expected = {
        "Attempting to open file 'layout.rc' in mode 'rt'",
        "Attempting to open file 'layout.rc' in mode 'rt'",
        "   Looking for variable 'exit_button' (Found=True).",
        "   Line    2: Unknown property.",
    };
    EXPECT_EQ(new_log(), expected);
}

} // namespace
} // namespace rc_test
