#pragma once

// Shared helpers of the spelltool tests: spell records made to order, files in a scratch
// directory, and random record bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "spells/spells.h"
#include "spelltool/spellfile.h"
#include "spelltool/spelltool.h"

namespace tool_test {

namespace fs = std::filesystem;

using Bytes = std::string;

inline Bytes read_all(const fs::path& path) {
    Bytes bytes;
    if (std::FILE* file = std::fopen(path.string().c_str(), "rb")) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.append(chunk, got);
        }
        std::fclose(file);
    }
    return bytes;
}

inline void write_all(const fs::path& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

// An effect slot by its codes and parameters.
inline SPELL_TYPE effect(int type, int subtype, std::vector<int> duration = {0, 0, 0},
                         std::vector<int> chance = {0, 0, 0},
                         std::vector<int> magnitude = {0, 0, 0, 0, 0}) {
    SPELL_TYPE slot;
    slot.type = static_cast<signed char>(type);
    slot.subtype = static_cast<signed char>(subtype);
    for (int i = 0; i < 3; ++i) {
        slot.duration[i] = static_cast<unsigned char>(duration[i]);
        slot.chance[i] = static_cast<unsigned char>(chance[i]);
    }
    for (int i = 0; i < 5; ++i) {
        slot.magnitude[i] = static_cast<unsigned char>(magnitude[i]);
    }
    return slot;
}

inline SPELL_TYPE empty_effect() {
    return effect(-1, -1);
}

// A record with zeros in every uninterpreted byte and after the name's terminator.
inline SPELLS_STD_RECORD spell(const char* name, int element, int target, int cost,
                               SPELL_TYPE e1 = empty_effect(), SPELL_TYPE e2 = empty_effect(),
                               SPELL_TYPE e3 = empty_effect()) {
    SPELLS_STD_RECORD record{};
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, std::strlen(name));
    record.element = static_cast<short>(element);
    record.target = static_cast<short>(target);
    record.cost = cost;
    record.effects[0] = e1;
    record.effects[1] = e2;
    record.effects[2] = e3;
    return record;
}

inline Bytes encode(const std::vector<SPELLS_STD_RECORD>& records) {
    Bytes bytes(records.size() * spell_record_size, '\0');
    for (std::size_t i = 0; i < records.size(); ++i) {
        encode_spell(records[i],
                     reinterpret_cast<unsigned char*>(bytes.data()) + i * spell_record_size);
    }
    return bytes;
}

inline std::vector<SPELLS_STD_RECORD> decode(const Bytes& bytes) {
    std::vector<SPELLS_STD_RECORD> records(bytes.size() / spell_record_size);
    for (std::size_t i = 0; i < records.size(); ++i) {
        decode_spell(reinterpret_cast<const unsigned char*>(bytes.data()) + i * spell_record_size,
                     records[i]);
    }
    return records;
}

// Random record bytes; half of the names get a terminator at a random place, so that names
// of every length, with and without bytes after the terminator, come up.
inline Bytes random_records(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count * spell_record_size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (random() % 2 == 0) {
            bytes[i * spell_record_size + 47 + random() % 25] = '\0';
        }
    }
    return bytes;
}

// Records named as given, all else alike; a name "x=12" costs 12 (10 otherwise).
inline spelltool::SPELL_FILE named(const std::vector<std::string>& names, const Bytes& tail = {}) {
    spelltool::SPELL_FILE file;
    for (const std::string& name : names) {
        const auto equals = name.find('=');
        const int cost = equals == std::string::npos ? 10 : std::stoi(name.substr(equals + 1));
        file.records.push_back(spell(name.substr(0, equals).c_str(), 0, 2, cost, effect(4, 0)));
    }
    file.tail = tail;
    return file;
}

// The records as named() makes them: "name=cost" each.
inline std::vector<std::string> names_of(const spelltool::SPELL_FILE& file) {
    std::vector<std::string> names;
    for (const SPELLS_STD_RECORD& record : file.records) {
        std::string name(record.name, strnlen(record.name, 24));
        names.push_back(name + "=" + std::to_string(record.cost));
    }
    return names;
}

// The name of a case of a table of cases, from its label: letters and digits, '_' for the rest.
struct CASE_NAME {
    template <class PARAM>
    std::string operator()(const ::testing::TestParamInfo<PARAM>& info) const {
        std::string name;
        for (const char c : std::string(info.param.label)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    }
};

// What a spelltool command returned and printed.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// A fixture with a scratch directory and the tool's modules started.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        spelltool::start_spelltool();
        std::string pattern = (fs::temp_directory_path() / "spelltool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path path(const std::string& name) const { return dir / name; }

    // Runs spelltool with args (the command and its arguments).
    Result run(const std::vector<std::string>& args) const {
        std::ostringstream out;
        std::ostringstream err;
        const int status = spelltool::run(args, out, err);
        return {status, out.str(), err.str()};
    }

    fs::path dir;
};

} // namespace tool_test
