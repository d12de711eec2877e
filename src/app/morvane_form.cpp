// MORVANE: the spell form and the record commands.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/morvane.h"
#include "gui/guivga_message.h"
#include "spells/spells.h"

namespace {

struct EFFECT_FIELDS {
    TEXT_FIELD_VGA* type;
    TEXT_FIELD_VGA* subtype;
    DRAGLIST_VGA* list;
    TEXT_FIELD_VGA* duration[3];
    TEXT_FIELD_VGA* chance[3];
    TEXT_FIELD_VGA* magnitude[5];
};

// The controls of effect slot e (0..2).
EFFECT_FIELDS effect_fields(int e) {
    switch (e) {
        case 0:
            return {&spell_type1,
                    &spell_subtype1,
                    &spell_list1,
                    {&spell_dur11, &spell_dur21, &spell_dur31},
                    {&spell_chance11, &spell_chance21, &spell_chance31},
                    {&spell_mag11, &spell_mag21, &spell_mag31, &spell_mag41, &spell_mag51}};
        case 1:
            return {&spell_type2,
                    &spell_subtype2,
                    &spell_list2,
                    {&spell_dur12, &spell_dur22, &spell_dur32},
                    {&spell_chance12, &spell_chance22, &spell_chance32},
                    {&spell_mag12, &spell_mag22, &spell_mag32, &spell_mag42, &spell_mag52}};
        default:
            return {&spell_type3,
                    &spell_subtype3,
                    &spell_list3,
                    {&spell_dur13, &spell_dur23, &spell_dur33},
                    {&spell_chance13, &spell_chance23, &spell_chance33},
                    {&spell_mag13, &spell_mag23, &spell_mag33, &spell_mag43, &spell_mag53}};
    }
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

// The field's text as the C library's atol reads it, cut to 16 bits.
short decimal(const TEXT_FIELD& field) {
    return static_cast<short>(std::atol(field.text != nullptr ? field.text : ""));
}

unsigned char low_byte(const TEXT_FIELD& field) {
    return static_cast<unsigned char>(decimal(field) & 0xFF);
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

void select_code(DRAGLIST_VGA& list, short code) {
    list.change_selected(code);
    const char* name = list.get_name();
    list.change_text(name != nullptr ? name : "");
}

// The value of the selected entry; a list showing no entry (a code outside
// its table) keeps the record's code.
short selected_code(DRAGLIST_VGA& list, short old_code) {
    if (list.get_name() == nullptr)
        return old_code;
    return static_cast<short>(list.get_value() & 0xFFFF);
}

void show_effect(DRAGLIST_VGA& list, TEXT_FIELD_VGA& subtype, TEXT_FIELD_VGA& type) {
    const long value = list.get_value();
    subtype.change_text("%d", static_cast<int>(static_cast<signed char>(value & 0xFF)));
    subtype.draw();
    type.change_text("%d", static_cast<int>(static_cast<signed char>((value >> 8) & 0xFF)));
    type.draw();
}

} // namespace

void post_spell() {
    count_label.change_text("Spell %3d of %3d", current_spell + 1, spells_std.num_spells);
    redraw = 1;
    if (!shown(current_spell)) {
        spell_name.change_text("%s", "");
        spell_type1.change_text("%s", "");
        spell_subtype1.change_text("%s", "");
        return;
    }
    const SPELLS_STD_RECORD& record = spells_std.records[current_spell];
    spell_name.change_text("%.25s", record.name);
    for (int e = 0; e < 3; ++e) {
        const EFFECT_FIELDS fields = effect_fields(e);
        const SPELL_TYPE& effect = record.effects[e];
        fields.type->change_text("%d", effect.type);
        fields.subtype->change_text("%d", effect.subtype);
        for (int p = 0; p < 3; ++p)
            fields.duration[p]->change_text("%d", effect.duration[p]);
        for (int p = 0; p < 3; ++p)
            fields.chance[p]->change_text("%d", effect.chance[p]);
        for (int p = 0; p < 5; ++p)
            fields.magnitude[p]->change_text("%d", effect.magnitude[p]);
    }
    for (int e = 0; e < 3; ++e) {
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

void get_spell() {
    if (!shown(current_spell))
        return;
    SPELLS_STD_RECORD& record = spells_std.records[current_spell];
    const char* name = spell_name.text != nullptr ? spell_name.text : "";
    // An unedited name keeps its stored bytes, leftovers after the end included.
    if (!shows_stored_name(name, record)) {
        const std::size_t kept = strnlen(name, 24);
        std::memset(record.name, 0, 24);
        std::memcpy(record.name, name, kept);
    }
    for (int e = 0; e < 3; ++e) {
        const EFFECT_FIELDS fields = effect_fields(e);
        SPELL_TYPE& effect = record.effects[e];
        effect.type = static_cast<signed char>(low_byte(*fields.type));
        effect.subtype = static_cast<signed char>(low_byte(*fields.subtype));
        for (int p = 0; p < 3; ++p)
            effect.duration[p] = low_byte(*fields.duration[p]);
        for (int p = 0; p < 3; ++p)
            effect.chance[p] = low_byte(*fields.chance[p]);
        for (int p = 0; p < 5; ++p)
            effect.magnitude[p] = low_byte(*fields.magnitude[p]);
    }
    record.element = selected_code(element_list, record.element);
    record.target = selected_code(target_list, record.target);
    record.cost = std::atol(cost.text != nullptr ? cost.text : "");
    record.icon = static_cast<signed char>(low_byte(icon));
    record.index = static_cast<signed char>(low_byte(morvane::index));
}

void next_click(BASE_GUI*) {
    if (spells_std.num_spells <= 0)
        return;
    get_spell();
    ++current_spell;
    if (current_spell >= spells_std.num_spells)
        current_spell = 0;
    post_spell();
}

void prev_click(BASE_GUI*) {
    if (spells_std.num_spells <= 0)
        return;
    get_spell();
    --current_spell;
    if (current_spell < 0)
        current_spell = static_cast<short>(spells_std.num_spells - 1);
    post_spell();
}

void add_click(BASE_GUI*) {
    if (spells_std.num_spells >= max_spells) {
        errorbox.open(-1, -1, "Warning", "The limit of %d spells has been reached!", max_spells);
        return;
    }
    get_spell();
    current_spell = spells_std.num_spells;
    // A blank spell, not what the slot held before: zero-filled, the effect
    // types and subtypes set to 255 by their constructor.
    spells_std.records[current_spell] = SPELLS_STD_RECORD{};
    ++spells_std.num_spells;
    post_spell();
}

void del_click(BASE_GUI*) {
    if (!shown(current_spell)) {
        errorbox.open(-1, -1, "Warning", "%s", "Nothing to delete!");
        return;
    }
    for (short i = current_spell; i + 1 < spells_std.num_spells; ++i)
        spells_std.records[i] = spells_std.records[i + 1];
    --spells_std.num_spells;
    if (current_spell >= spells_std.num_spells)
        --current_spell;
    post_spell();
}

void exit_click(BASE_GUI*) {
    done = 1;
}

void spell1_event(BASE_GUI*) {
    show_effect(spell_list1, spell_subtype1, spell_type1);
}

void spell2_event(BASE_GUI*) {
    show_effect(spell_list2, spell_subtype2, spell_type2);
}

void spell3_event(BASE_GUI*) {
    show_effect(spell_list3, spell_subtype3, spell_type3);
}
