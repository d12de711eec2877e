#include "spelltool/matching.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "spelltool/fieldtable.h"
#include "spelltool/fieldtext.h"

namespace spelltool {

namespace {

// The columns compared for likeness: those a merge takes, but the name.
const std::vector<const COLUMN*>& likeness_columns() {
    static const std::vector<const COLUMN*> list = [] {
        std::vector<const COLUMN*> kept = merged_columns();
        std::erase_if(kept, [](const COLUMN* column) { return column->kind == KIND::name; });
        return kept;
    }();
    return list;
}

// Enough fields agree for two records to be one.
bool enough(int agree) {
    return 3 * agree >= 2 * static_cast<int>(likeness_columns().size());
}

// The fields of a and b that agree; -1 as soon as too many differ for enough(), when only
// records alike count.
int agreeing(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b, bool alike_only) {
    const auto& fields = likeness_columns();
    const int most_differing = static_cast<int>(fields.size()) / 3;
    int agree = 0;
    int differ = 0;
    for (const COLUMN* column : fields) {
        if (same_field(*column, a, b)) {
            ++agree;
        } else if (++differ > most_differing && alike_only) {
            return -1;
        }
    }
    return agree;
}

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

std::vector<int> unpaired(const std::vector<int>& partners) {
    std::vector<int> list;
    for (std::size_t i = 0; i < partners.size(); ++i) {
        if (partners[i] < 0) {
            list.push_back(static_cast<int>(i));
        }
    }
    return list;
}

// What a pair is worth in an alignment: one pair more outweighs any count of agreeing fields.
constexpr long long pair_weight = 10'000;

// Pairs the unpaired records of a and b of the same key (and alike, if asked) so that the most
// pairs keep their order, then those with the most fields agreeing; of equals the earliest
// records pair.
void align_by_key(RECORD_MATCH& match, const std::vector<SPELLS_STD_RECORD>& a,
                  const std::vector<SPELLS_STD_RECORD>& b, const std::vector<int>& a_keys,
                  const std::vector<int>& b_keys, bool alike_only) {
    const std::vector<int> xs = unpaired(match.a_to_b);
    const std::vector<int> ys = unpaired(match.b_to_a);
    const std::size_t n = xs.size();
    const std::size_t m = ys.size();
    if (n == 0 || m == 0) {
        return;
    }
    const auto weight = [&](std::size_t x, std::size_t y) -> long long {
        const auto i = static_cast<std::size_t>(xs[x]);
        const auto j = static_cast<std::size_t>(ys[y]);
        if (a_keys[i] != b_keys[j]) {
            return -1;
        }
        const int agree = agreeing(a[i], b[j], alike_only);
        if (alike_only && (agree < 0 || !enough(agree))) {
            return -1;
        }
        return pair_weight + agree;
    };
    // best[x][y]: the most the records from x of a and from y of b are worth.
    std::vector<long long> best((n + 1) * (m + 1), 0);
    std::vector<long long> worth(n * m, -1);
    const auto at = [m](std::size_t x, std::size_t y) { return x * (m + 1) + y; };
    for (std::size_t x = n; x-- > 0;) {
        for (std::size_t y = m; y-- > 0;) {
            long long value = std::max(best[at(x + 1, y)], best[at(x, y + 1)]);
            const long long w = weight(x, y);
            worth[x * m + y] = w;
            if (w >= 0) {
                value = std::max(value, best[at(x + 1, y + 1)] + w);
            }
            best[at(x, y)] = value;
        }
    }
    std::size_t x = 0;
    std::size_t y = 0;
    while (x < n && y < m) {
        const long long w = worth[x * m + y];
        if (w >= 0 && best[at(x, y)] == best[at(x + 1, y + 1)] + w) {
            pair(match, xs[x], ys[y]);
            ++x;
            ++y;
        } else if (best[at(x, y)] == best[at(x + 1, y)]) {
            ++x;
        } else {
            ++y;
        }
    }
}

struct CANDIDATE {
    bool alike;
    int agree;
    long distance; // from where the record of a is expected in b
    int i;
    int j;
};

// Pairs the candidates best first: alike, most fields agreeing, nearest, earliest.
void pair_best(RECORD_MATCH& match, std::vector<CANDIDATE>& candidates) {
    std::sort(candidates.begin(), candidates.end(), [](const CANDIDATE& p, const CANDIDATE& q) {
        if (p.alike != q.alike) {
            return p.alike;
        }
        if (p.agree != q.agree) {
            return p.agree > q.agree;
        }
        if (p.distance != q.distance) {
            return p.distance < q.distance;
        }
        return p.i != q.i ? p.i < q.i : p.j < q.j;
    });
    for (const CANDIDATE& candidate : candidates) {
        if (match.a_to_b[static_cast<std::size_t>(candidate.i)] < 0 &&
            match.b_to_a[static_cast<std::size_t>(candidate.j)] < 0) {
            pair(match, candidate.i, candidate.j);
        }
    }
}

// The unpaired records of one key (and alike, if asked) that the alignment left, moved ones,
// by content and place.
void pair_rest_by_key(RECORD_MATCH& match, const std::vector<SPELLS_STD_RECORD>& a,
                      const std::vector<SPELLS_STD_RECORD>& b, const std::vector<int>& a_keys,
                      const std::vector<int>& b_keys, bool alike_only) {
    std::unordered_map<int, std::vector<int>> b_of_key;
    for (const int j : unpaired(match.b_to_a)) {
        b_of_key[b_keys[static_cast<std::size_t>(j)]].push_back(j);
    }
    const std::vector<long> places = expected_places(match);
    std::vector<CANDIDATE> candidates;
    for (const int i : unpaired(match.a_to_b)) {
        const auto found = b_of_key.find(a_keys[static_cast<std::size_t>(i)]);
        if (found == b_of_key.end()) {
            continue;
        }
        const auto& x = a[static_cast<std::size_t>(i)];
        for (const int j : found->second) {
            const int agree = agreeing(x, b[static_cast<std::size_t>(j)], alike_only);
            if (agree >= 0 && (!alike_only || enough(agree))) {
                candidates.push_back({enough(agree), agree,
                                      std::labs(j - places[static_cast<std::size_t>(i)]), i, j});
            }
        }
    }
    pair_best(match, candidates);
}

// The records left over, under new names: those alike, best first, ties by place.
void pair_alike(RECORD_MATCH& match, const std::vector<SPELLS_STD_RECORD>& a,
                const std::vector<SPELLS_STD_RECORD>& b) {
    const std::vector<int> ys = unpaired(match.b_to_a);
    const std::vector<long> places = expected_places(match);
    std::vector<CANDIDATE> candidates;
    for (const int i : unpaired(match.a_to_b)) {
        const auto& x = a[static_cast<std::size_t>(i)];
        for (const int j : ys) {
            const int agree = agreeing(x, b[static_cast<std::size_t>(j)], true);
            if (agree >= 0 && enough(agree)) {
                candidates.push_back(
                    {true, agree, std::labs(j - places[static_cast<std::size_t>(i)]), i, j});
            }
        }
    }
    pair_best(match, candidates);
}

// Marks moved the pairs out of the longest run that rises in both files (of those runs the
// one whose records moved least).
void mark_moved(RECORD_MATCH& match) {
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
    for (const int i : paired) {
        match.moved[static_cast<std::size_t>(i)] = 1;
    }
    for (long k = best; k >= 0; k = before[static_cast<std::size_t>(k)]) {
        match.moved[static_cast<std::size_t>(paired[static_cast<std::size_t>(k)])] = 0;
    }
}

} // namespace

int likeness_fields() {
    return static_cast<int>(likeness_columns().size());
}

int agreeing_fields(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    return agreeing(a, b, false);
}

bool alike(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    return enough(agreeing_fields(a, b));
}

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
    // Each name as a number, the same in both files.
    std::unordered_map<std::string, int> numbers;
    const auto keys = [&numbers](const std::vector<SPELLS_STD_RECORD>& records, bool folded) {
        std::vector<int> list;
        list.reserve(records.size());
        for (const SPELLS_STD_RECORD& record : records) {
            const std::string name = folded ? folded_name(name_text(record)) : name_text(record);
            list.push_back(
                numbers.try_emplace(name, static_cast<int>(numbers.size())).first->second);
        }
        return list;
    };
    // Records alike under one name first, so that a copy changed past likeness never takes
    // the place of one that is alike.
    for (const bool folded : {false, true}) {
        numbers.clear();
        const std::vector<int> a_keys = keys(a, folded);
        const std::vector<int> b_keys = keys(b, folded);
        for (const bool alike_only : {true, false}) {
            align_by_key(match, a, b, a_keys, b_keys, alike_only);
            pair_rest_by_key(match, a, b, a_keys, b_keys, alike_only);
        }
    }
    if (rule == MATCH_RULE::by_name_or_likeness) {
        pair_alike(match, a, b);
    }
    mark_moved(match);
    return match;
}

} // namespace spelltool
