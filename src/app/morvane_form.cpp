// MORVANE: the spell form and the record commands.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/history.h"
#include "app/morvane.h"
#include "app/statusline.h"
#include "gui/guivga_message.h"
#include "spells/fieldrange.h"
#include "spells/spells.h"

namespace {

struct EFFECT_FIELDS {
    TEXT_FIELD_VGA* type;
    TEXT_FIELD_VGA* subtype;
    DRAGLIST_VGA* list;
    FORM_ROW<TEXT_FIELD_VGA, num_durations>& duration;
    FORM_ROW<TEXT_FIELD_VGA, num_chances>& chance;
    FORM_ROW<TEXT_FIELD_VGA, num_magnitudes>& magnitude;
};

// The controls of effect slot e (0..2).
EFFECT_FIELDS effect_fields(int e) {
    return {&spell_type[e], &spell_subtype[e], &spell_list[e],
            spell_dur[e],   spell_chance[e],   spell_mag[e]};
}

// Whether text is the record's name as post_spell shows it in spell_name.
bool shows_stored_name(const char* text, const SPELLS_STD_RECORD& record) {
    const std::string_view stored(record.name, strnlen(record.name, sizeof record.name));
    const std::size_t room = spell_name.max_length > 0 ? spell_name.max_length - 1U : 0U;
    return stored.substr(0, room) == text;
}

bool shown(short index) {
    return index >= 0 && index < spells_std.num_spells;
}

// A field's text read as the C library's atol reads it (blanks, a sign,
// digits; the rest ignored), and whether the text is a number and nothing else.
struct READING {
    long value = 0;
    bool number = true;
};

READING read_field(const TEXT_FIELD& field) {
    const char* at = field.text != nullptr ? field.text : "";
    while (*at == ' ')
        ++at;
    READING reading;
    if (*at == '\0')
        return reading; // an emptied field is 0, and says nothing
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    const char* digits = at;
    long value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        value = value > (LONG_MAX - 9) / 10 ? LONG_MAX : value * 10 + (*at - '0');
    reading.value = negative ? -value : value;
    while (*at == ' ')
        ++at;
    reading.number = at != digits && *at == '\0';
    return reading;
}

// Notes of fields whose typed value was not stored as typed; each field then
// shows what was stored.
struct FIELD_NOTE {
    TEXT_FIELD_VGA* field;
    std::string text;
    long stored;
};
using FIELD_NOTES = std::vector<FIELD_NOTE>;

// How the status line names a field: "Duration 2 of Effect 1", "Cost".
struct FIELD_NAME {
    const char* kind;
    int parameter = 0; // 1.., or 0 for none
    int effect = 0;    // 1.., or 0 for none
};

std::string field_name(const FIELD_NAME& name) {
    std::string text = name.kind;
    if (name.parameter > 0)
        text += " " + std::to_string(name.parameter);
    if (name.effect > 0)
        text += " of Effect " + std::to_string(name.effect);
    return text;
}

// The field's value as the record keeps it: its low bits, read in the
// field's range. A value outside the range, or a text that is not a number, is noted.
long stored_value(TEXT_FIELD_VGA& field, const FIELD_NAME& what, SPELL_FIELD kind,
                  FIELD_NOTES* notes) {
    const FIELD_RANGE& range = field_range(kind);
    const READING reading = read_field(field);
    const long stored = range.stored(reading.value);
    if (notes != nullptr && (!reading.number || !range.holds(reading.value))) {
        char typed[24];
        std::snprintf(typed, sizeof typed, "%.20s", field.text != nullptr ? field.text : "");
        const std::string name = field_name(what);
        char text[160];
        if (reading.number)
            std::snprintf(text, sizeof text, "%s: %s does not fit %ld..%ld; stored %ld",
                          name.c_str(), typed, range.low, range.high, stored);
        else
            std::snprintf(text, sizeof text, "%s: %s is not a number; stored %ld", name.c_str(),
                          typed, stored);
        notes->push_back({&field, text, stored});
    }
    return stored;
}

// Selects the entry whose value is key, or none with "Unknown".
void select_effect(DRAGLIST_VGA& list, long key) {
    const short entries = list.count();
    for (short i = 0; i < entries; ++i) {
        list.change_selected(i);
        if (list.get_value() == key) {
            list.change_start(i);
            const char* name = list.get_name();
            list.change_text(name != nullptr ? name : "");
            return;
        }
    }
    list.change_selected(-1);
    list.change_start(0);
    list.change_text("Unknown");
}

// Selects the entry at position code, or none with "Unknown (code)".
void select_code(DRAGLIST_VGA& list, short code) {
    list.change_selected(code);
    if (const char* name = list.get_name(); name != nullptr) {
        list.change_text(name);
        return;
    }
    const std::string unknown = "Unknown (" + std::to_string(code) + ")";
    list.change_text(unknown.c_str());
}

// The form's data controls: its text fields, and the fields of its lists.
std::vector<TEXT_FIELD*> form_fields() {
    std::vector<TEXT_FIELD*> fields = {&spell_name, &cost, &icon, &morvane::index};
    for (int e = 0; e < num_effects; ++e) {
        const EFFECT_FIELDS effect = effect_fields(e);
        fields.insert(fields.end(), {effect.type, effect.subtype});
        for (int p = 0; p < num_durations; ++p)
            fields.push_back(&effect.duration[p]);
        for (int p = 0; p < num_chances; ++p)
            fields.push_back(&effect.chance[p]);
        for (int p = 0; p < num_magnitudes; ++p)
            fields.push_back(&effect.magnitude[p]);
    }
    return fields;
}

DRAGLIST_VGA* const form_lists[] = {&spell_list[0], &spell_list[1], &spell_list[2], &element_list,
                                    &target_list};

// The colours a field is drawn in while it takes input.
struct FIELD_COLORS {
    short text;
    short back;
};

// With no spell to show, the form's controls take no input and show their
// fields greyed: dark grey text on the window's face. Otherwise they are as built.
void enable_form(bool on) {
    static std::vector<std::pair<TEXT_FIELD*, FIELD_COLORS>> kept;
    static bool disabled = false;
    if (on != disabled)
        return;
    std::vector<TEXT_FIELD*> fields = form_fields();
    for (DRAGLIST_VGA* list : form_lists)
        if (list->text_field != nullptr)
            fields.push_back(list->text_field);
    const bool focused = std::any_of(fields.begin(), fields.end(),
                                     [](const TEXT_FIELD* f) { return f->has_focus != 0; }) ||
                         std::any_of(std::begin(form_lists), std::end(form_lists),
                                     [](const DRAGLIST_VGA* l) { return l->has_focus != 0; });
    if (!on && focused && editor_running())
        main_window.change_focus(-1);
    if (!on) {
        kept.clear();
        for (TEXT_FIELD* field : fields) {
            kept.push_back({field, {field->field_text_color, field->field_back_color}});
            field->field_text_color = static_cast<short>(main_window.shadow_color);
            field->field_back_color = static_cast<short>(main_window.back_color);
        }
    } else {
        for (const auto& [field, colors] : kept) {
            field->field_text_color = colors.text;
            field->field_back_color = colors.back;
        }
        kept.clear();
    }
    for (TEXT_FIELD* field : form_fields())
        field->enabled = on ? 1 : 0;
    for (DRAGLIST_VGA* list : form_lists)
        list->enabled = on ? 1 : 0;
    disabled = !on;
}

// The value of the selected entry; a list showing no entry (a code outside
// its table) keeps the record's code.
short selected_code(DRAGLIST_VGA& list, short old_code) {
    if (list.get_name() == nullptr)
        return old_code;
    return static_cast<short>(list.get_value() & 0xFFFF);
}

// Effect e's type and subtype fields show the effect chosen in its list.
void show_effect(int e) {
    TEXT_FIELD_VGA& subtype = spell_subtype[e];
    TEXT_FIELD_VGA& type = spell_type[e];
    const long value = spell_list[e].get_value();
    subtype.change_text("%d", static_cast<int>(static_cast<signed char>(value & 0xFF)));
    subtype.draw();
    type.change_text("%d", static_cast<int>(static_cast<signed char>((value >> 8) & 0xFF)));
    type.draw();
}

} // namespace

void follow_effect_fields() {
    if (!shown(editor_state.current_spell))
        return;
    for (int e = 0; e < num_effects; ++e) {
        const EFFECT_FIELDS fields = effect_fields(e);
        if (fields.type->has_focus == 0 && fields.subtype->has_focus == 0)
            continue;
        const auto type = static_cast<signed char>(
            stored_value(*fields.type, {"Type"}, SPELL_FIELD::effect_type, nullptr));
        const auto subtype = static_cast<unsigned char>(
            stored_value(*fields.subtype, {"Subtype"}, SPELL_FIELD::effect_subtype, nullptr));
        const long key = effect_value(type, subtype);
        DRAGLIST_VGA& list = *fields.list;
        if (list.get_name() != nullptr && list.get_value() == key)
            continue;
        const std::string before = list.get_text() != nullptr ? list.get_text() : "";
        select_effect(list, key);
        if (before != (list.get_text() != nullptr ? list.get_text() : ""))
            list.draw();
    }
}

void post_spell() {
    // Without spells the count is 0 of 0, whatever the position was.
    const int position = spells_std.num_spells > 0 ? editor_state.current_spell + 1 : 0;
    count_label.change_text("Spell %3d of %3d", position, spells_std.num_spells);
    editor_state.redraw = 1;
    enable_form(shown(editor_state.current_spell));
    if (!shown(editor_state.current_spell)) {
        // A blank form: no value of an earlier spell is left to edit.
        for (TEXT_FIELD* field : form_fields())
            field->change_text("%s", "");
        for (DRAGLIST_VGA* list : form_lists) {
            list->change_selected(-1);
            list->change_start(0);
            list->change_text("");
        }
        return;
    }
    const SPELLS_STD_RECORD& record = spells_std.records[editor_state.current_spell];
    spell_name.change_text("%.25s", record.name);
    for (int e = 0; e < num_effects; ++e) {
        const EFFECT_FIELDS fields = effect_fields(e);
        const SPELL_TYPE& effect = record.effects[e];
        fields.type->change_text("%d", effect.type);
        fields.subtype->change_text("%d", effect.subtype);
        for (int p = 0; p < num_durations; ++p)
            fields.duration[p].change_text("%d", effect.duration[p]);
        for (int p = 0; p < num_chances; ++p)
            fields.chance[p].change_text("%d", effect.chance[p]);
        for (int p = 0; p < num_magnitudes; ++p)
            fields.magnitude[p].change_text("%d", effect.magnitude[p]);
    }
    for (int e = 0; e < num_effects; ++e) {
        const SPELL_TYPE& effect = record.effects[e];
        select_effect(*effect_fields(e).list,
                      effect_value(effect.type, static_cast<unsigned char>(effect.subtype)));
    }
    select_code(element_list, record.element);
    select_code(target_list, record.target);
    cost.change_text("%ld", static_cast<long>(record.cost));
    icon.change_text("%d", record.icon);
    morvane::index.change_text("%d", record.index);
}

namespace {

// What the form would store in place of `stored`, with notes of the values
// that were not stored as typed (notes may be null).
void form_record(const SPELLS_STD_RECORD& stored, SPELLS_STD_RECORD& record, FIELD_NOTES* notes) {
    record = stored;
    const char* name = spell_name.text != nullptr ? spell_name.text : "";
    // An unedited name keeps its stored bytes, leftovers after the end included.
    if (!shows_stored_name(name, stored)) {
        const std::size_t kept = strnlen(name, 24);
        std::memset(record.name, 0, 24);
        std::memcpy(record.name, name, kept);
    }
    for (int e = 0; e < num_effects; ++e) {
        const EFFECT_FIELDS fields = effect_fields(e);
        SPELL_TYPE& effect = record.effects[e];
        const auto byte_of = [notes](TEXT_FIELD_VGA& field, const FIELD_NAME& what,
                                     SPELL_FIELD kind) {
            return static_cast<unsigned char>(stored_value(field, what, kind, notes));
        };
        effect.type = static_cast<signed char>(
            stored_value(*fields.type, {"Type", 0, e + 1}, SPELL_FIELD::effect_type, notes));
        effect.subtype = static_cast<signed char>(stored_value(
            *fields.subtype, {"Subtype", 0, e + 1}, SPELL_FIELD::effect_subtype, notes));
        for (int p = 0; p < num_durations; ++p)
            effect.duration[p] =
                byte_of(fields.duration[p], {"Duration", p + 1, e + 1}, SPELL_FIELD::duration);
        for (int p = 0; p < num_chances; ++p)
            effect.chance[p] =
                byte_of(fields.chance[p], {"Chance", p + 1, e + 1}, SPELL_FIELD::chance);
        for (int p = 0; p < num_magnitudes; ++p)
            effect.magnitude[p] =
                byte_of(fields.magnitude[p], {"Magnitude", p + 1, e + 1}, SPELL_FIELD::magnitude);
    }
    record.element = selected_code(element_list, stored.element);
    record.target = selected_code(target_list, stored.target);
    record.cost =
        static_cast<std::int32_t>(stored_value(cost, {"Cost"}, SPELL_FIELD::spell_cost, notes));
    record.icon =
        static_cast<signed char>(stored_value(icon, {"Icon"}, SPELL_FIELD::spell_icon, notes));
    record.index = static_cast<signed char>(
        stored_value(morvane::index, {"Index"}, SPELL_FIELD::spell_index, notes));
}

// Each noted field shows the value stored; the status line tells the first.
void show_notes(const FIELD_NOTES& notes) {
    if (notes.empty())
        return;
    for (const FIELD_NOTE& note : notes) {
        note.field->change_text("%ld", note.stored);
        if (editor_running())
            note.field->draw_text();
    }
    for (const FIELD_NOTE& note : notes)
        show_warning("%s", note.text.c_str());
}

// The record shown now, by its name for the status line.
std::string spell_title(short i) {
    const char* name = spells_std.records[i].name;
    const std::string text(name, strnlen(name, sizeof spells_std.records[i].name));
    return text.empty() ? "spell " + std::to_string(i + 1) : text;
}

// Appends a record and shows it, as one step of the history.
void append_spell(const SPELLS_STD_RECORD& record) {
    const short shown_before = editor_state.current_spell;
    editor_state.current_spell = spells_std.num_spells;
    spells_std.records[editor_state.current_spell] = record;
    ++spells_std.num_spells;
    history.record_insert(editor_state.current_spell, shown_before, record);
    post_spell();
}

bool room_for_one_more() {
    if (spells_std.num_spells < max_spells)
        return true;
    errorbox.open(-1, -1, "Warning", "The limit of %d spells has been reached!", max_spells);
    return false;
}

} // namespace

void get_spell() {
    if (!shown(editor_state.current_spell))
        return;
    SPELLS_STD_RECORD& record = spells_std.records[editor_state.current_spell];
    SPELLS_STD_RECORD edited;
    FIELD_NOTES notes;
    form_record(record, edited, &notes);
    history.record_edit(editor_state.current_spell, record, edited);
    record = edited;
    show_notes(notes);
}

void form_table(SPELLS_STD_TYPE& table) {
    if (!shown(editor_state.current_spell))
        return;
    SPELLS_STD_RECORD& record = table.records[editor_state.current_spell];
    const SPELLS_STD_RECORD stored = record;
    form_record(stored, record, nullptr);
}

bool form_edited() {
    if (!shown(editor_state.current_spell))
        return false;
    const SPELLS_STD_RECORD& record = spells_std.records[editor_state.current_spell];
    SPELLS_STD_RECORD edited;
    form_record(record, edited, nullptr);
    unsigned char before[spell_record_size];
    unsigned char after[spell_record_size];
    encode_spell(record, before);
    encode_spell(edited, after);
    return std::memcmp(before, after, spell_record_size) != 0;
}

void show_spell(short i) {
    get_spell();
    editor_state.current_spell = i;
    post_spell();
}

void next_click(BASE_GUI*) {
    if (spells_std.num_spells <= 0)
        return;
    get_spell();
    ++editor_state.current_spell;
    if (editor_state.current_spell >= spells_std.num_spells)
        editor_state.current_spell = 0;
    post_spell();
}

void prev_click(BASE_GUI*) {
    if (spells_std.num_spells <= 0)
        return;
    get_spell();
    --editor_state.current_spell;
    if (editor_state.current_spell < 0)
        editor_state.current_spell = static_cast<short>(spells_std.num_spells - 1);
    post_spell();
}

void add_click(BASE_GUI*) {
    if (!room_for_one_more())
        return;
    get_spell();
    // A blank spell, not what the slot held before: zero-filled, the effect
    // types and subtypes set to 255 by their constructor.
    append_spell(SPELLS_STD_RECORD{});
    show_status("Spell %d added - Ctrl+Z undoes it", editor_state.current_spell + 1);
}

void duplicate_menu(BASE_GUI*) {
    if (!shown(editor_state.current_spell)) {
        errorbox.open(-1, -1, "Warning", "%s", "Nothing to duplicate!");
        return;
    }
    if (!room_for_one_more())
        return;
    get_spell();
    const short from = editor_state.current_spell;
    append_spell(spells_std.records[from]);
    show_status("Spell %d is a copy of %s", editor_state.current_spell + 1,
                spell_title(from).c_str());
}

void del_click(BASE_GUI*) {
    if (!shown(editor_state.current_spell)) {
        errorbox.open(-1, -1, "Warning", "%s", "Nothing to delete!");
        return;
    }
    // The edits shown are stored first, so that undoing the delete brings the
    // spell back as it was on the screen.
    get_spell();
    const std::string title = spell_title(editor_state.current_spell);
    history.record_remove(editor_state.current_spell,
                          spells_std.records[editor_state.current_spell]);
    for (short i = editor_state.current_spell; i + 1 < spells_std.num_spells; ++i)
        spells_std.records[i] = spells_std.records[i + 1];
    --spells_std.num_spells;
    if (editor_state.current_spell >= spells_std.num_spells)
        --editor_state.current_spell;
    post_spell();
    show_status("Deleted %s - Ctrl+Z undoes it", title.c_str());
}

namespace {

// The name held by a record's file bytes, or its number when it has none.
std::string step_title(const SPELL_BYTES& bytes, short record) {
    SPELLS_STD_RECORD held;
    decode_spell(bytes.data(), held);
    const std::string text(held.name, strnlen(held.name, sizeof held.name));
    return text.empty() ? "spell " + std::to_string(record + 1) : text;
}

// What undoing (or redoing) the step does, for the status line.
std::string step_outcome(const HISTORY_STEP& step, bool undo) {
    if (step.has_before && step.has_after)
        return std::string(undo ? "Undid" : "Redid") + " the changes to " +
               step_title(undo ? step.after : step.before, step.record);
    if (step.has_after)
        return std::string(undo ? "Undid" : "Redid") + " adding " +
               step_title(step.after, step.record);
    return undo ? "Brought back " + step_title(step.before, step.record)
                : "Deleted " + step_title(step.before, step.record) + " again";
}

} // namespace

void undo_menu(BASE_GUI*) {
    // Edits not yet stored are the last change: storing them makes them the
    // step that this undo takes back.
    get_spell();
    if (!history.can_undo()) {
        show_status("Nothing to undo");
        return;
    }
    const std::string outcome = step_outcome(history.undo_step(), true);
    const short shown_now = history.undo(spells_std);
    if (shown_now < 0) {
        show_status("Nothing to undo");
        return;
    }
    editor_state.current_spell = shown_now;
    post_spell();
    show_status("%s - Ctrl+Y redoes it", outcome.c_str());
}

void redo_menu(BASE_GUI*) {
    get_spell();
    if (!history.can_redo()) {
        show_status("Nothing to redo");
        return;
    }
    const std::string outcome = step_outcome(history.redo_step(), false);
    const short shown_now = history.redo(spells_std);
    if (shown_now < 0) {
        show_status("Nothing to redo");
        return;
    }
    editor_state.current_spell = shown_now;
    post_spell();
    show_status("%s", outcome.c_str());
}

void exit_click(BASE_GUI*) {
    if (settle_changes())
        editor_state.done = 1;
}

// Choosing an effect, an element or a target is a change of the record at once.
void spell1_event(BASE_GUI*) {
    show_effect(0);
    get_spell();
}

void spell2_event(BASE_GUI*) {
    show_effect(1);
    get_spell();
}

void spell3_event(BASE_GUI*) {
    show_effect(2);
    get_spell();
}

void element_event(BASE_GUI*) {
    get_spell();
}

void target_event(BASE_GUI*) {
    get_spell();
}
