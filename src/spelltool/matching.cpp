#include "spelltool/matching.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "spelltool/labels.h"

namespace spelltool {

namespace {

// Where each record of a is expected in b, by the nearest record before it that has a partner
// (or after it, when none before has): as far from that partner as it is from that record.
std::vector<long> expected_places(const RECORD_MATCH& match) {
    const auto count = static_cast<long>(match.a_to_b.size());
    const auto partner = [&match](long i) { return match.a_to_b[static_cast<std::size_t>(i)]; };
    long anchor = 0;
    while (anchor < count && partner(anchor) < 0) {
        ++anchor; // the first record with a partner stands for those before it
    }
    std::vector<long> places(match.a_to_b.size());
    for (long i = 0; i < count; ++i) {
        if (partner(i) >= 0) {
            anchor = i;
        }
        places[static_cast<std::size_t>(i)] = anchor < count ? partner(anchor) + (i - anchor) : i;
    }
    return places;
}

void pair(RECORD_MATCH& match, int i, int j) {
    match.a_to_b[static_cast<std::size_t>(i)] = j;
    match.b_to_a[static_cast<std::size_t>(j)] = i;
}

// Pairs unpaired records of a and b whose keys are the same. A key that stands once on each
// side pairs first; among several, the record of b nearest to where each record of a is
// expected, judged from the pairs made so far.
void pair_by_key(RECORD_MATCH& match, const std::vector<std::string>& a_keys,
                 const std::vector<std::string>& b_keys) {
    std::unordered_map<std::string, std::pair<std::vector<int>, std::vector<int>>> groups;
    for (std::size_t i = 0; i < a_keys.size(); ++i) {
        if (match.a_to_b[i] < 0) {
            groups[a_keys[i]].first.push_back(static_cast<int>(i));
        }
    }
    for (std::size_t j = 0; j < b_keys.size(); ++j) {
        if (match.b_to_a[j] < 0) {
            const auto found = groups.find(b_keys[j]);
            if (found != groups.end()) {
                found->second.second.push_back(static_cast<int>(j));
            }
        }
    }
    bool several = false;
    for (const auto& [key, sides] : groups) {
        if (sides.first.size() == 1 && sides.second.size() == 1) {
            pair(match, sides.first.front(), sides.second.front());
        } else if (!sides.second.empty()) {
            several = true;
        }
    }
    if (!several) {
        return;
    }
    const std::vector<long> places = expected_places(match);
    struct CANDIDATE {
        long distance;
        int i;
        int j;
    };
    std::vector<CANDIDATE> candidates;
    for (const auto& [key, sides] : groups) {
        if (sides.first.size() == 1 && sides.second.size() == 1) {
            continue;
        }
        for (const int i : sides.first) {
            for (const int j : sides.second) {
                candidates.push_back({std::labs(j - places[static_cast<std::size_t>(i)]), i, j});
            }
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const CANDIDATE& x, const CANDIDATE& y) {
        return x.distance != y.distance ? x.distance < y.distance
                                        : (x.i != y.i ? x.i < y.i : x.j < y.j);
    });
    for (const CANDIDATE& candidate : candidates) {
        if (match.a_to_b[static_cast<std::size_t>(candidate.i)] < 0 &&
            match.b_to_a[static_cast<std::size_t>(candidate.j)] < 0) {
            pair(match, candidate.i, candidate.j);
        }
    }
}

// The records of a whose partners keep their order: the longest run of pairs that rises in
// both files, of those the one whose records moved least. The others are marked moved.
std::vector<int> mark_moved(RECORD_MATCH& match) {
    std::vector<int> paired; // records of a with a partner, in order
    for (std::size_t i = 0; i < match.a_to_b.size(); ++i) {
        if (match.a_to_b[i] >= 0) {
            paired.push_back(static_cast<int>(i));
        }
    }
    const std::size_t count = paired.size();
    const auto partner = [&](std::size_t k) {
        return match.a_to_b[static_cast<std::size_t>(paired[k])];
    };
    const auto shift = [&](std::size_t k) { return std::abs(partner(k) - paired[k]); };
    // For each pair, the best run that ends in it: its length, how far its records moved, and
    // the pair before it. At most 200 pairs: the square is small.
    std::vector<std::size_t> length(count, 1);
    std::vector<long> moved(count);
    std::vector<long> before(count, -1);
    long best = -1;
    for (std::size_t k = 0; k < count; ++k) {
        moved[k] = shift(k);
        for (std::size_t m = 0; m < k; ++m) {
            if (partner(m) >= partner(k)) {
                continue;
            }
            if (length[m] + 1 > length[k] ||
                (length[m] + 1 == length[k] && moved[m] + shift(k) < moved[k])) {
                length[k] = length[m] + 1;
                moved[k] = moved[m] + shift(k);
                before[k] = static_cast<long>(m);
            }
        }
        const auto b = static_cast<std::size_t>(best);
        if (best < 0 || length[k] > length[b] || (length[k] == length[b] && moved[k] < moved[b])) {
            best = static_cast<long>(k);
        }
    }
    std::vector<int> kept;
    for (long k = best; k >= 0; k = before[static_cast<std::size_t>(k)]) {
        kept.push_back(paired[static_cast<std::size_t>(k)]);
    }
    std::reverse(kept.begin(), kept.end());
    for (const int i : paired) {
        match.moved[static_cast<std::size_t>(i)] = 1;
    }
    for (const int i : kept) {
        match.moved[static_cast<std::size_t>(i)] = 0;
    }
    return kept;
}

// Between two pairs that keep their order, the unpaired records of both files, in order.
void pair_by_place(RECORD_MATCH& match, const std::vector<int>& kept) {
    int a_from = 0;
    int b_from = 0;
    const auto pair_gap = [&](int a_to, int b_to) {
        int j = b_from;
        for (int i = a_from; i < a_to; ++i) {
            if (match.a_to_b[static_cast<std::size_t>(i)] >= 0) {
                continue;
            }
            while (j < b_to && match.b_to_a[static_cast<std::size_t>(j)] >= 0) {
                ++j;
            }
            if (j >= b_to) {
                return;
            }
            pair(match, i, j);
            ++j;
        }
    };
    for (const int i : kept) {
        const int j = match.a_to_b[static_cast<std::size_t>(i)];
        pair_gap(i, j);
        a_from = i + 1;
        b_from = j + 1;
    }
    pair_gap(static_cast<int>(match.a_to_b.size()), static_cast<int>(match.b_to_a.size()));
}

} // namespace

RECORD_MATCH match_records(const std::vector<SPELLS_STD_RECORD>& a,
                           const std::vector<SPELLS_STD_RECORD>& b, MATCH_RULE rule) {
    RECORD_MATCH match;
    match.a_to_b.assign(a.size(), -1);
    match.b_to_a.assign(b.size(), -1);
    match.moved.assign(a.size(), 0);
    if (rule == MATCH_RULE::by_position) {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            pair(match, static_cast<int>(i), static_cast<int>(i));
        }
        return match;
    }
    // Of records with the same name, identical ones first.
    enum class KEY { bytes, name, folded };
    const auto keys = [](const std::vector<SPELLS_STD_RECORD>& records, KEY key) {
        std::vector<std::string> list;
        list.reserve(records.size());
        for (const SPELLS_STD_RECORD& record : records) {
            if (key == KEY::bytes) {
                std::string bytes(spell_record_size, '\0');
                encode_spell(record, reinterpret_cast<unsigned char*>(bytes.data()));
                list.push_back(std::move(bytes));
            } else {
                list.push_back(key == KEY::folded ? folded_name(name_text(record))
                                                  : name_text(record));
            }
        }
        return list;
    };
    for (const KEY key : {KEY::bytes, KEY::name, KEY::folded}) {
        pair_by_key(match, keys(a, key), keys(b, key));
    }
    const std::vector<int> kept = mark_moved(match);
    if (rule == MATCH_RULE::by_name_and_place) {
        pair_by_place(match, kept);
    }
    return match;
}

} // namespace spelltool
