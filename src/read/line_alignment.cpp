// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/line_alignment.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace halconf::reading {

std::vector<std::string_view> generatedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

Alignment alignToGenerated(const FileView& view, const std::vector<std::string_view>& generated) {
    Alignment alignment{std::vector<bool>(static_cast<std::size_t>(view.lineCount()), false),
                        std::vector<int>(generated.size(), kNoUnit)};
    const auto match = [&](int unit, std::size_t g) {
        alignment.matchedUnits[static_cast<std::size_t>(unit - 1)] = true;
        alignment.unitOfGenerated[g] = unit;
    };
    std::unordered_map<std::string_view, std::vector<std::size_t>> where;
    for (std::size_t g = 0; g < generated.size(); ++g)
        where[generated[g]].push_back(g);

    struct Candidate {
        int unit; // its first line
        std::string_view text;
        const std::vector<std::size_t>* places;
    };
    std::vector<Candidate> candidates;
    std::unordered_map<std::string_view, std::size_t> fileCount;
    view.forEachUnit([&](const FileUnit& unit) {
        if (!unit.comparable)
            return;
        const std::string_view text = view.line(unit.firstLine);
        const auto it = where.find(text);
        if (it == where.end())
            return;
        candidates.push_back({unit.firstLine, text, &it->second});
        ++fileCount[text];
    });

    // Anchors: lines once in each text, kept where their order agrees (longest increasing run
    // of generated places, patience sorting).
    std::vector<std::pair<std::size_t, std::size_t>> unique; // candidate index, generated line
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (candidates[c].places->size() == 1 && fileCount[candidates[c].text] == 1)
            unique.emplace_back(c, candidates[c].places->front());
    std::vector<std::size_t> tails;
    std::vector<std::size_t> previous(unique.size(), static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const auto pos = std::lower_bound(tails.begin(), tails.end(), unique[i].second,
                                          [&](std::size_t t, std::size_t g) { return unique[t].second < g; });
        if (pos != tails.begin())
            previous[i] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(i);
        else
            *pos = i;
    }
    std::vector<std::pair<std::size_t, std::size_t>> anchors;
    for (std::size_t i = tails.empty() ? static_cast<std::size_t>(-1) : tails.back();
         i != static_cast<std::size_t>(-1); i = previous[i])
        anchors.push_back(unique[i]);
    std::reverse(anchors.begin(), anchors.end());

    // Between two anchors (or an end): candidates [c0, c1) against generated lines [g0, g1).
    std::vector<std::uint32_t> table;
    auto solve = [&](std::size_t c0, std::size_t c1, std::size_t g0, std::size_t g1) {
        if (c0 >= c1 || g0 >= g1)
            return;
        const std::size_t rows = c1 - c0;
        const std::size_t cols = g1 - g0;
        if ((rows + 1) * (cols + 1) <= kMostAlignmentCells) {
            table.assign((rows + 1) * (cols + 1), 0);
            const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
                return table[r * (cols + 1) + c];
            };
            for (std::size_t r = rows; r-- > 0;)
                for (std::size_t c = cols; c-- > 0;)
                    at(r, c) = candidates[c0 + r].text == generated[g0 + c]
                                   ? at(r + 1, c + 1) + 1
                                   : std::max(at(r + 1, c), at(r, c + 1));
            std::size_t r = 0;
            std::size_t c = 0;
            while (r < rows && c < cols) {
                if (candidates[c0 + r].text == generated[g0 + c]) {
                    match(candidates[c0 + r].unit, g0 + c);
                    ++r;
                    ++c;
                } else if (at(r + 1, c) >= at(r, c + 1)) {
                    ++r;
                } else {
                    ++c;
                }
            }
            return;
        }
        // Greedy: each file line takes the next generated line equal to it.
        std::size_t g = g0;
        for (std::size_t r = c0; r < c1 && g < g1; ++r) {
            const std::vector<std::size_t>& places = *candidates[r].places;
            const auto next = std::lower_bound(places.begin(), places.end(), g);
            if (next != places.end() && *next < g1) {
                match(candidates[r].unit, *next);
                g = *next + 1;
            }
        }
    };
    std::size_t c0 = 0;
    std::size_t g0 = 0;
    for (const auto& [c, g] : anchors) {
        solve(c0, c, g0, g);
        match(candidates[c].unit, g);
        c0 = c + 1;
        g0 = g + 1;
    }
    solve(c0, candidates.size(), g0, generated.size());
    return alignment;
}

} // namespace halconf::reading
