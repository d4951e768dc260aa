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

namespace {

// Each distinct generated text by a number, with the generated lines that hold it.
struct GeneratedTexts {
    std::unordered_map<std::string_view, std::uint32_t> number;
    std::vector<std::uint32_t> ofLine;            // by generated line: its text's number
    std::vector<std::vector<std::size_t>> places; // by number: the generated lines holding it
};

GeneratedTexts numberTexts(const std::vector<std::string_view>& generated) {
    GeneratedTexts texts;
    texts.ofLine.resize(generated.size());
    for (std::size_t g = 0; g < generated.size(); ++g) {
        const auto [it, added] =
            texts.number.try_emplace(generated[g], static_cast<std::uint32_t>(texts.places.size()));
        if (added)
            texts.places.emplace_back();
        texts.places[it->second].push_back(g);
        texts.ofLine[g] = it->second;
    }
    return texts;
}

// Neighbouring one-line units of the file that hold one generated text.
struct Run {
    int firstUnit;      // its first line; the run's lines follow it one by one
    std::uint32_t text; // its generated text's number
    std::uint32_t count;
};

struct FileRuns {
    std::vector<Run> runs;
    std::vector<std::size_t> count; // by text number: the file's lines of that text
};

// The file's one-line units whose text Generate writes, in runs of neighbouring lines of one
// text, so that a file of blank lines, each a candidate, costs a few runs.
FileRuns fileRunsOf(const FileView& view, const GeneratedTexts& texts) {
    const auto eachRun = [&](auto&& take) {
        Run run{0, 0, 0};
        view.forEachUnit([&](const FileUnit& unit) {
            if (!unit.comparable)
                return;
            const auto it = texts.number.find(unit.firstLineText());
            if (it == texts.number.end())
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
    FileRuns file{{}, std::vector<std::size_t>(texts.places.size(), 0)};
    std::size_t runCount = 0;
    eachRun([&](const Run&) { ++runCount; });
    file.runs.reserve(runCount);
    eachRun([&](const Run& run) {
        file.runs.push_back(run);
        file.count[run.text] += run.count;
    });
    return file;
}

using Anchor = std::pair<std::size_t, std::size_t>; // run index, generated line

// Anchors: lines once in each text, kept where their order agrees (longest increasing run of
// generated places, patience sorting).
std::vector<Anchor> anchorsOf(const FileRuns& file, const GeneratedTexts& texts) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<Anchor> unique;
    for (std::size_t r = 0; r < file.runs.size(); ++r) {
        const Run& run = file.runs[r];
        if (run.count == 1 && texts.places[run.text].size() == 1 && file.count[run.text] == 1)
            unique.emplace_back(r, texts.places[run.text].front());
    }
    std::vector<std::size_t> tails;
    std::vector<std::size_t> previous(unique.size(), kNone);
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
    std::vector<Anchor> anchors;
    for (std::size_t i = tails.empty() ? kNone : tails.back(); i != kNone; i = previous[i])
        anchors.push_back(unique[i]);
    std::reverse(anchors.begin(), anchors.end());
    return anchors;
}

// Matches file lines to generated lines between two anchors (or an end), into the alignment.
class Matcher {
public:
    Matcher(Alignment& alignment, const GeneratedTexts& texts, const std::vector<Run>& runs)
        : m_alignment(alignment), m_texts(texts), m_runs(runs) {}

    void match(int unit, std::size_t g) {
        m_alignment.matchedUnits[static_cast<std::size_t>(unit - 1)] = true;
        m_alignment.unitOfGenerated[g] = unit;
    }

    // The lines of runs [r0, r1) against generated lines [g0, g1): exactly where the table fits
    // its budget, greedily otherwise.
    void solve(std::size_t r0, std::size_t r1, std::size_t g0, std::size_t g1) {
        if (r0 >= r1 || g0 >= g1)
            return;
        std::size_t rows = 0;
        for (std::size_t k = r0; k < r1; ++k)
            rows += m_runs[k].count;
        if ((rows + 1) * (g1 - g0 + 1) <= kMostAlignmentCells)
            solveExactly(r0, r1, g0, g1, rows);
        else
            solveGreedily(r0, r1, g0, g1);
    }

private:
    struct Candidate {
        int unit;
        std::uint32_t text;
    };

    // A longest common subsequence by its table, walked from the start.
    void solveExactly(std::size_t r0, std::size_t r1, std::size_t g0, std::size_t g1, std::size_t rows) {
        const std::size_t cols = g1 - g0;
        m_candidates.clear();
        for (std::size_t k = r0; k < r1; ++k)
            for (std::uint32_t i = 0; i < m_runs[k].count; ++i)
                m_candidates.push_back({m_runs[k].firstUnit + static_cast<int>(i), m_runs[k].text});
        m_table.assign((rows + 1) * (cols + 1), 0);
        const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
            return m_table[r * (cols + 1) + c];
        };
        const std::vector<std::uint32_t>& generatedText = m_texts.ofLine;
        for (std::size_t r = rows; r-- > 0;)
            for (std::size_t c = cols; c-- > 0;)
                at(r, c) = m_candidates[r].text == generatedText[g0 + c]
                               ? at(r + 1, c + 1) + 1
                               : std::max(at(r + 1, c), at(r, c + 1));
        std::size_t r = 0;
        std::size_t c = 0;
        while (r < rows && c < cols) {
            if (m_candidates[r].text == generatedText[g0 + c]) {
                match(m_candidates[r].unit, g0 + c);
                ++r;
                ++c;
            } else if (at(r + 1, c) >= at(r, c + 1)) {
                ++r;
            } else {
                ++c;
            }
        }
    }

    // Each file line takes the next generated line equal to it; once a line of a run finds none,
    // the rest of the run, of the same text, finds none either.
    void solveGreedily(std::size_t r0, std::size_t r1, std::size_t g0, std::size_t g1) {
        std::size_t g = g0;
        for (std::size_t k = r0; k < r1 && g < g1; ++k) {
            const std::vector<std::size_t>& holding = m_texts.places[m_runs[k].text];
            for (std::uint32_t i = 0; i < m_runs[k].count && g < g1; ++i) {
                const auto next = std::lower_bound(holding.begin(), holding.end(), g);
                if (next == holding.end() || *next >= g1)
                    break;
                match(m_runs[k].firstUnit + static_cast<int>(i), *next);
                g = *next + 1;
            }
        }
    }

    Alignment& m_alignment;
    const GeneratedTexts& m_texts;
    const std::vector<Run>& m_runs;
    std::vector<Candidate> m_candidates; // scratch, kept between the stretches
    std::vector<std::uint32_t> m_table;
};

} // namespace

Alignment alignToGenerated(const FileView& view, const std::vector<std::string_view>& generated) {
    Alignment alignment{std::vector<bool>(static_cast<std::size_t>(view.lineCount()), false),
                        std::vector<int>(generated.size(), kNoUnit)};
    const GeneratedTexts texts = numberTexts(generated);
    const FileRuns file = fileRunsOf(view, texts);
    Matcher matcher(alignment, texts, file.runs);
    std::size_t r0 = 0;
    std::size_t g0 = 0;
    for (const auto& [r, g] : anchorsOf(file, texts)) {
        matcher.solve(r0, r, g0, g);
        matcher.match(file.runs[r].firstUnit, g);
        r0 = r + 1;
        g0 = g + 1;
    }
    matcher.solve(r0, file.runs.size(), g0, generated.size());
    return alignment;
}

} // namespace halconf::reading
