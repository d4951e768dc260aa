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
    // Each distinct generated text by a number, with the generated lines that hold it.
    std::unordered_map<std::string_view, std::uint32_t> textNumber;
    std::vector<std::uint32_t> generatedText(generated.size());
    std::vector<std::vector<std::size_t>> places;
    for (std::size_t g = 0; g < generated.size(); ++g) {
        const auto [it, added] =
            textNumber.try_emplace(generated[g], static_cast<std::uint32_t>(places.size()));
        if (added)
            places.emplace_back();
        places[it->second].push_back(g);
        generatedText[g] = it->second;
    }

    // The file's one-line units whose text Generate writes: eight bytes each, so that a file of
    // blank lines, each a candidate, stays small.
    struct Candidate {
        int unit;           // its first line
        std::uint32_t text; // its generated text's number
    };
    std::vector<Candidate> candidates;
    std::vector<std::size_t> fileCount(places.size(), 0);
    const auto eachCandidate = [&](auto&& take) {
        view.forEachUnit([&](const FileUnit& unit) {
            if (!unit.comparable)
                return;
            if (const auto it = textNumber.find(view.line(unit.firstLine)); it != textNumber.end())
                take(Candidate{unit.firstLine, it->second});
        });
    };
    std::size_t count = 0;
    eachCandidate([&](const Candidate&) { ++count; });
    candidates.reserve(count);
    eachCandidate([&](const Candidate& candidate) {
        candidates.push_back(candidate);
        ++fileCount[candidate.text];
    });

    // Anchors: lines once in each text, kept where their order agrees (longest increasing run
    // of generated places, patience sorting).
    std::vector<std::pair<std::size_t, std::size_t>> unique; // candidate index, generated line
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (places[candidates[c].text].size() == 1 && fileCount[candidates[c].text] == 1)
            unique.emplace_back(c, places[candidates[c].text].front());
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
                    at(r, c) = candidates[c0 + r].text == generatedText[g0 + c]
                                   ? at(r + 1, c + 1) + 1
                                   : std::max(at(r + 1, c), at(r, c + 1));
            std::size_t r = 0;
            std::size_t c = 0;
            while (r < rows && c < cols) {
                if (candidates[c0 + r].text == generatedText[g0 + c]) {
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
            const std::vector<std::size_t>& holding = places[candidates[r].text];
            const auto next = std::lower_bound(holding.begin(), holding.end(), g);
            if (next != holding.end() && *next < g1) {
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
