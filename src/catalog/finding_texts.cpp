// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/finding_texts.h"

#include "machine/header_pin_map.h"
#include "text/text_utils.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace halconf {

namespace {

// The headings of the message's sections, one per severity.
constexpr std::array<Sentence<FindingSeverity>, 4> kSeverityHeadings{{
    {FindingSeverity::RefusedByLinuxCnc, 0,
     "LinuxCNC 会拒绝载入这个文件：LinuxCNC will refuse to load this file:"},
    {FindingSeverity::HasNoEffect, 0, "这些设置在机床上不起作用：These settings do nothing on the machine:"},
    {FindingSeverity::CheckWiring, 0, "请核对接线：Check the wiring:"},
    {FindingSeverity::ForTheIni, 0, "INI 设置：For the INI:"},
}};
static_assert(isSentenceTable(kSeverityHeadings), "one heading per severity, in the order of the severities");

// The supplies of HeaderPowerPins in the order of their first pin, each with its pins.
struct SupplyPins {
    // Points at the table entry of the supply's lowest-placed pin and doesn't own it. Both the
    // English and the Chinese name of the supply are read through it.
    const PowerPin* first;
    std::vector<int> pins;
};

// Grouping is by the English supply name, and a group's place is set by its first pin in the
// table. Entries 1 (3.3 V), 2 (5 V), 4 (5 V), 17 (3.3 V) would give {1, 17} and then {2, 4}.
std::vector<SupplyPins> pinsBySupply() {
    std::vector<SupplyPins> supplies;
    // The loop variable must stay a reference: its address is kept in the result, and a copy would
    // be gone after each turn.
    for (const PowerPin& pin : HeaderPowerPins) {
        auto same = std::find_if(supplies.begin(), supplies.end(),
                                 [&](const SupplyPins& s) { return s.first->supply == pin.supply; });
        if (same == supplies.end())
            supplies.push_back({&pin, {pin.pin}});
        else
            same->pins.push_back(pin.pin);
    }
    return supplies;
}

// "1 和 17 是 3.3 V，2 和 4 是 5 V，6、9、14 是地": two pins with 和, more with 、.
std::string powerPinsInChinese() {
    std::string text;
    for (const SupplyPins& supply : pinsBySupply()) {
        if (!text.empty())
            text += "，";
        for (std::size_t i = 0; i < supply.pins.size(); ++i) {
            if (i > 0)
                text += supply.pins.size() == 2 ? " 和 " : "、";
            text += std::to_string(supply.pins[i]);
        }
        text += " 是";
        // A supply that begins with a digit ("3.3 V") stands apart from 是; a word ("地") does not.
        if (supply.first->supplyInChinese.front() >= '0' && supply.first->supplyInChinese.front() <= '9')
            text += ' ';
        text += supply.first->supplyInChinese;
    }
    return text;
}

// "pins 1 and 17 are 3.3 V, 2 and 4 are 5 V, 6, 9 and 14 are ground".
std::string powerPinsInEnglish() {
    std::string text;
    for (const SupplyPins& supply : pinsBySupply()) {
        const std::size_t count = supply.pins.size();
        // The word "pin" or "pins" stands only before the first supply; later supplies follow a
        // comma with their bare numbers.
        if (text.empty())
            text += count == 1 ? "pin " : "pins ";
        else
            text += ", ";
        for (std::size_t i = 0; i < count; ++i) {
            // With three pins, i = 1 adds ", " and i = 2 adds " and ", which gives "6, 9 and 14".
            if (i > 0)
                text += i + 1 == count ? " and " : ", ";
            text += std::to_string(supply.pins[i]);
        }
        text += count == 1 ? " is " : " are ";
        text += supply.first->supply;
    }
    return text;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : std::string(separator)) + item;
    return text;
}

// The rows as runs of consecutive rows of one group: "输出第 1–18 行、输入第 2 行 Output rows 1–18,
// input row 2". A finding about the whole machine is named after its field.
std::string rowNames(const Finding& finding) {
    const std::vector<RowRef>& rows = finding.rows;
    // A finding without rows concerns the whole machine, and any field other than the period
    // jitter is named as the axis configuration.
    if (rows.empty())
        return finding.field == FindingField::PeriodJitter ? "周期抖动 Period jitter"
                                                           : "轴数配置 Axis configuration";
    std::string chinese;
    std::string english;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        // A run grows only while the group stays the same and the row number rises by exactly one,
        // so the rows must already be sorted. Output rows 1, 2, 3, 5 give "1–3" and "5"; a row
        // number that occurs twice starts a new run.
        while (last + 1 < rows.size() && rows[last + 1].group == rows[first].group &&
               rows[last + 1].row == rows[last].row + 1)
            ++last;
        const bool output = rows[first].group == RowGroup::Output;
        const bool run = last > first;
        const std::string numbers =
            std::to_string(rows[first].row) + (run ? "–" + std::to_string(rows[last].row) : std::string());
        if (first > 0) {
            chinese += "、";
            english += ", ";
        }
        chinese += std::string(output ? "输出第 " : "输入第 ") + numbers + " 行";
        std::string group = std::string(output ? "output row" : "input row") + (run ? "s " : " ");
        // Only the first run begins the English phrase, so only it gets a capital: "Output rows
        // 1–3, output row 5". The arithmetic relies on the first letter being a lower-case ASCII
        // one.
        if (first == 0)
            group[0] = static_cast<char>(group[0] - 'a' + 'A');
        english += group + numbers;
        first = last + 1;
    }
    return chinese + " " + english;
}

// Findings of one kind with the same values (an unknown name in many rows) become one, with all
// their rows in row order.
std::vector<Finding> mergedByValues(const std::vector<Finding>& findings) {
    std::vector<Finding> merged;
    for (const Finding& finding : findings) {
        // Findings without values match too when their kind is the same, so one paragraph can
        // cover many such rows.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const Finding& m) {
            return m.kind == finding.kind && m.values == finding.values && !m.rows.empty();
        });
        // A finding without rows is never merged, neither as the newcomer here nor as the earlier
        // one in the search above; merging it would lose its whole-machine name.
        if (same == merged.end() || finding.rows.empty()) {
            merged.push_back(finding);
            continue;
        }
        // The merged finding keeps the place and the severity of the first one found.
        same->rows.insert(same->rows.end(), finding.rows.begin(), finding.rows.end());
    }
    for (Finding& finding : merged)
        std::stable_sort(finding.rows.begin(), finding.rows.end(), [](const RowRef& a, const RowRef& b) {
            // False sorts before true, so output rows come before input rows whatever their
            // numbers: output 2 is (false, 2) and precedes input 1, (true, 1). rowNames() needs
            // this order to find its runs.
            return std::pair{a.group == RowGroup::Input, a.row} <
                   std::pair{b.group == RowGroup::Input, b.row};
        });
    return merged;
}

} // namespace

std::string say(const Finding& finding) {
    const std::string_view words = textOf(finding.kind);
    switch (finding.kind) {
    // These kinds carry a list of any length, while their pattern has two places, so the whole
    // list is joined once for each language.
    case FindingKind::HomeIgnoreLimits:
    case FindingKind::SharedHomeSwitch: {
        const std::string chinese = joined(finding.values, "、");
        const std::string english = joined(finding.values, ", ");
        return sayPattern(words, {chinese, english});
    }
    case FindingKind::PinCarriesNoLine: {
        // The pin lists don't depend on the finding, so they are built at the first such finding
        // and kept for later calls.
        static const std::string chinesePowerPins = powerPinsInChinese();
        static const std::string englishPowerPins = powerPinsInEnglish();
        // A finding without values shows an empty pin name instead of reading past the end of the
        // list.
        const std::string_view pin = finding.values.empty() ? std::string_view() : finding.values[0];
        return sayPattern(words, {pin, chinesePowerPins, englishPowerPins});
    }
    default:
        return sayValues(words, finding.values);
    }
}

std::string findingsMessage(const std::vector<Finding>& findings) {
    const std::vector<Finding> merged = mergedByValues(findings);
    std::string message;
    // The order of the heading table is the order of the sections, and a finding shows up only
    // under the heading whose severity equals its own.
    for (const Sentence<FindingSeverity>& heading : kSeverityHeadings) {
        std::string paragraphs;
        for (const Finding& finding : merged) {
            if (finding.severity != heading.kind)
                continue;
            if (!paragraphs.empty())
                paragraphs += "\r\n\r\n";
            paragraphs += rowNames(finding);
            paragraphs += ": ";
            paragraphs += say(finding);
        }
        // A severity without findings adds no heading, so without findings the message stays
        // empty.
        if (!paragraphs.empty())
            appendMessageSection(message, heading.text, paragraphs);
    }
    return message;
}

} // namespace halconf
