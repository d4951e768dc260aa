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

    // The file's one-line units whose text Generate writes, in runs of neighbouring lines of one
    // text, so that a file of blank lines, each a candidate, costs a few runs.
    struct Run {
        int firstUnit;      // its first line; the run's lines follow it one by one
        std::uint32_t text; // its generated text's number
        std::uint32_t count;
    };
    std::vector<Run> runs;
    std::vector<std::size_t> fileCount(places.size(), 0);
    const auto eachRun = [&](auto&& take) {
        Run run{0, 0, 0};
        view.forEachUnit([&](const FileUnit& unit) {
            if (!unit.comparable)
                return;
            const auto it = textNumber.find(unit.firstLineText());
            if (it == textNumber.end())
                return;
            if (run.count > 0 && run.text == it->second &&
                run.firstUnit + static_cast<int>(run.count) == unit.firstLine) {
                ++run.count;
                return;
            }
            if (run.count > 0)
                take(run);
            run = {unit.firstLine, it->second, 1};
        });
        if (run.count > 0)
            take(run);
    };
    std::size_t runCount = 0;
    eachRun([&](const Run&) { ++runCount; });
    runs.reserve(runCount);
    eachRun([&](const Run& run) {
        runs.push_back(run);
        fileCount[run.text] += run.count;
    });

    // Anchors: lines once in each text, kept where their order agrees (longest increasing run
    // of generated places, patience sorting).
    std::vector<std::pair<std::size_t, std::size_t>> unique; // run index, generated line
    for (std::size_t r = 0; r < runs.size(); ++r)
        if (runs[r].count == 1 && places[runs[r].text].size() == 1 && fileCount[runs[r].text] == 1)
            unique.emplace_back(r, places[runs[r].text].front());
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

    // Between two anchors (or an end): the lines of runs [r0, r1) against generated lines [g0, g1).
    struct Candidate {
        int unit;
        std::uint32_t text;
    };
    std::vector<Candidate> candidates;
    std::vector<std::uint32_t> table;
    auto solve = [&](std::size_t r0, std::size_t r1, std::size_t g0, std::size_t g1) {
        if (r0 >= r1 || g0 >= g1)
            return;
        std::size_t rows = 0;
        for (std::size_t k = r0; k < r1; ++k)
            rows += runs[k].count;
        const std::size_t cols = g1 - g0;
        if ((rows + 1) * (cols + 1) <= kMostAlignmentCells) {
            candidates.clear();
            for (std::size_t k = r0; k < r1; ++k)
                for (std::uint32_t i = 0; i < runs[k].count; ++i)
                    candidates.push_back({runs[k].firstUnit + static_cast<int>(i), runs[k].text});
            table.assign((rows + 1) * (cols + 1), 0);
            const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
                return table[r * (cols + 1) + c];
            };
            for (std::size_t r = rows; r-- > 0;)
                for (std::size_t c = cols; c-- > 0;)
                    at(r, c) = candidates[r].text == generatedText[g0 + c]
                                   ? at(r + 1, c + 1) + 1
                                   : std::max(at(r + 1, c), at(r, c + 1));
            std::size_t r = 0;
            std::size_t c = 0;
            while (r < rows && c < cols) {
                if (candidates[r].text == generatedText[g0 + c]) {
                    match(candidates[r].unit, g0 + c);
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
        // Greedy: each file line takes the next generated line equal to it; once a line of a run
        // finds none, the rest of the run, of the same text, finds none either.
        std::size_t g = g0;
        for (std::size_t k = r0; k < r1 && g < g1; ++k) {
            const std::vector<std::size_t>& holding = places[runs[k].text];
            for (std::uint32_t i = 0; i < runs[k].count && g < g1; ++i) {
                const auto next = std::lower_bound(holding.begin(), holding.end(), g);
                if (next == holding.end() || *next >= g1)
                    break;
                match(runs[k].firstUnit + static_cast<int>(i), *next);
                g = *next + 1;
            }
        }
    };
    std::size_t r0 = 0;
    std::size_t g0 = 0;
    for (const auto& [r, g] : anchors) {
        solve(r0, r, g0, g);
        match(runs[r].firstUnit, g);
        r0 = r + 1;
        g0 = g + 1;
    }
    solve(r0, runs.size(), g0, generated.size());
    return alignment;
}

} // namespace halconf::reading
