// SPDX-License-Identifier: GPL-2.0-or-later
#include "check/config_check.h"

#include "check/base_period.h"
#include "halfile/function_use.h"
#include "halfile/gpio_items.h"
#include "halfile/gpio_pin_name.h"
#include "machine/axis_table.h"
#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"
#include "machine/text_utils.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace halconf {

namespace {

constexpr std::string_view kAllHomeLabel = "全部回零";
static_assert(isLabelOf(kAllHomeLabel, kInputFunctionLabels));

bool isHeaderLineName(std::string_view item) {
    return std::find(HeaderLineNames.begin(), HeaderLineNames.end(), item) != HeaderLineNames.end();
}

// The header line that "GPIO<n>" means in BCM numbering when the Pi 5 names that line
// otherwise (GPIO0 is ID_SDA, GPIO1 is ID_SCL), or nothing.
std::optional<std::string_view> pi5NameOfBcmName(std::string_view item) {
    for (std::size_t line = 0; line < HeaderLineNames.size(); ++line)
        if (HeaderLineNames[line] != item && item == "GPIO" + std::to_string(line))
            return HeaderLineNames[line];
    return std::nullopt;
}

bool isHatEepromLine(std::string_view item) {
    return item == HeaderLineNames[0] || item == HeaderLineNames[1];
}

void checkItem(std::string_view item, const std::vector<RowRef>& here, std::vector<Finding>& findings) {
    if (const auto pi5Name = pi5NameOfBcmName(item)) {
        const std::string pin = std::to_string(headerPinOfLine(*pi5Name).value_or(0));
        findings.push_back(makeFinding(FindingKind::LineCalledOtherwise, here, item, *pi5Name, pin));
    } else if (!isHeaderLineName(item)) {
        findings.push_back(makeFinding(FindingKind::UnknownGpioLine, here, item));
    } else if (isHatEepromLine(item)) {
        findings.push_back(makeFinding(FindingKind::HatEepromLine, here, item));
    }
}

// A header pin and a GPIO that disagree: the file drives the GPIO, the wiring follows the pin.
// A typed pin that carries no line (power, ground, off the header) is wired to nothing the file
// drives; on a row with neither a GPIO nor a function it is a leftover that nothing reads.
void checkHeaderPin(const PinRow& row, const std::vector<RowRef>& here, std::vector<Finding>& findings) {
    const std::optional<std::string_view> line = gpioNameForPinText(row.headerPin);
    if (!line) {
        if (!trimBlanks(row.headerPin).empty() && (!row.gpio.empty() || !row.function.empty()))
            findings.push_back(makeFinding(FindingKind::PinCarriesNoLine, here, row.headerPin));
        return;
    }
    if (row.gpio == *line)
        return;
    const std::string pinText = std::to_string(headerPinOfLine(*line).value_or(0));
    if (row.gpio.empty())
        findings.push_back(makeFinding(FindingKind::PinWithoutGpio, here, pinText, *line));
    else
        findings.push_back(makeFinding(FindingKind::PinNamesOtherLine, here, pinText, *line, row.gpio));
}

// One group of rows with what the check needs to know of it.
struct Group {
    RowGroup group;
    std::span<const PinRow> rows;
    std::span<const FunctionLabel> labels;
};

bool isRouted(const Group& group, const PinRow& row) {
    return std::any_of(group.labels.begin(), group.labels.end(),
                       [&](const FunctionLabel& l) { return l.label == row.function; });
}

// The pin a row's routing line names, as the input and output routing write it.
std::string pinOf(const Group& group, const PinRow& row) {
    return gpioPinName(row.gpio, routedPinKind(group.group, row.invert));
}

void checkRows(const Group& group, std::optional<std::size_t> joints, std::vector<Finding>& findings) {
    for (std::size_t i = 0; i < group.rows.size(); ++i) {
        const PinRow& row = group.rows[i];
        const std::vector<RowRef> here{{group.group, static_cast<int>(i + 1)}};
        std::size_t items = 0;
        forEachGpioItem(row.gpio, [&](std::string_view item) {
            ++items;
            checkItem(item, here, findings);
        });
        checkHeaderPin(row, here, findings);
        if (!isRouted(group, row)) {
            if (items > 0)
                findings.push_back(makeFinding(FindingKind::GpioWithoutFunction, here));
            continue;
        }
        if (items == 0)
            findings.push_back(makeFinding(FindingKind::FunctionWithoutGpio, here, pinOf(group, row)));
        else if (holdsListSeparator(row.gpio))
            findings.push_back(
                makeFinding(FindingKind::SeveralItemsInRoutedRow, here, row.gpio, pinOf(group, row)));
        // The joint blocks are written for the first N axes of the table.
        const std::optional<std::size_t> axis = axisOfFunction(group.group, row.function);
        if (joints && axis && *axis >= *joints)
            findings.push_back(
                makeFinding(FindingKind::AxisNotConfigured, here, row.function, kAxisTable[*axis].letter));
    }
}

std::vector<RowRef> rowsOf(const Group& group, std::string_view label) {
    std::vector<RowRef> rows;
    for (std::size_t i = 0; i < group.rows.size(); ++i)
        if (group.rows[i].function == label)
            rows.push_back({group.group, static_cast<int>(i + 1)});
    return rows;
}

// The axis whose home and both-limits functions are exactly the functions of `rows` (both of
// them there), or nothing: one switch wired as home and limits of that axis.
std::optional<std::size_t> homeAndLimitsAxisOf(std::span<const Group> groups,
                                               const std::vector<RowRef>& rows) {
    for (std::size_t a = 0; a < kAxisTable.size(); ++a) {
        const Axis& axis = kAxisTable[a];
        bool home = false;
        bool limits = false;
        bool other = false;
        for (const RowRef& ref : rows) {
            const Group& group = groups[ref.group == RowGroup::Output ? 0 : 1];
            const std::string& function = group.rows[static_cast<std::size_t>(ref.row - 1)].function;
            home = home || (ref.group == RowGroup::Input && function == axis.homeLabel);
            limits = limits || (ref.group == RowGroup::Input && function == axis.bothLimitsLabel);
            other = other || ref.group != RowGroup::Input ||
                    (function != axis.homeLabel && function != axis.bothLimitsLabel);
        }
        if (home && limits && !other)
            return a;
    }
    return std::nullopt;
}

// Every line name used in more than one place, with the rows that use it, in the order the
// names first appear.
void checkSharedLines(std::span<const Group> groups, std::vector<Finding>& findings) {
    std::vector<std::string_view> order;
    std::map<std::string_view, std::pair<int, std::vector<RowRef>>> uses;
    for (const Group& group : groups) {
        for (std::size_t i = 0; i < group.rows.size(); ++i) {
            const RowRef ref{group.group, static_cast<int>(i + 1)};
            forEachGpioItem(group.rows[i].gpio, [&](std::string_view item) {
                auto& [count, rows] = uses[item];
                if (count++ == 0)
                    order.push_back(item);
                if (rows.empty() || !(rows.back() == ref))
                    rows.push_back(ref);
            });
        }
    }
    for (std::string_view name : order) {
        const auto& [count, rows] = uses[name];
        if (count <= 1)
            continue;
        if (const std::optional<std::size_t> axis = homeAndLimitsAxisOf(groups, rows))
            findings.push_back(makeFinding(FindingKind::SharedHomeAndLimitsLine, rows, name,
                                           kAxisTable[*axis].letter, kAxisTable[*axis].homeAndLimitsLabel));
        else
            findings.push_back(makeFinding(FindingKind::SharedGpioLine, rows, name));
    }
}

// The pin's name: "joint.0.neg-lim-sw-in".
std::string jointPinName(const Axis& axis, unsigned pin) {
    for (const auto& [bit, name] : kJointSwitchPinNames)
        if (bit == pin)
            return "joint." + std::string(axis.joint) + std::string(name);
    return {};
}

// Two switch nets that a joint block joins to one pin: halcmd refuses the second. Each pair of
// functions once, at the first pin they share, as the joint blocks write them.
void checkJointSwitchPins(const Group& inputs, std::optional<std::size_t> joints,
                          std::vector<Finding>& findings) {
    if (!joints)
        return;
    std::set<std::pair<std::string_view, std::string_view>> reported;
    for (std::size_t j = 0; j < *joints; ++j) {
        const JointSwitchNets nets = switchNetsOfJoint(inputs.rows, j);
        const std::span<const JointSwitchNet> used = nets.used();
        for (std::size_t a = 0; a < used.size(); ++a) {
            for (std::size_t b = a + 1; b < used.size(); ++b) {
                const unsigned shared = used[a].pins & used[b].pins;
                if (shared == 0 || !reported.insert({used[a].label, used[b].label}).second)
                    continue;
                // The rows of both functions, in the window's order, in one pass over the rows.
                std::vector<RowRef> rows;
                bool firstUsed = false;
                bool secondUsed = false;
                for (std::size_t i = 0; i < inputs.rows.size(); ++i) {
                    const std::string& function = inputs.rows[i].function;
                    if (function == used[a].label)
                        firstUsed = true;
                    else if (function == used[b].label)
                        secondUsed = true;
                    else
                        continue;
                    rows.push_back({inputs.group, static_cast<int>(i + 1)});
                }
                if (!firstUsed || !secondUsed)
                    continue;
                const unsigned first = shared & (~shared + 1);
                findings.push_back(makeFinding(FindingKind::JointPinOnTwoSignals, std::move(rows),
                                               used[a].label, used[b].label,
                                               jointPinName(kAxisTable[j], first)));
            }
        }
    }
}

// A switch on the home pin and the limit pins: homing runs onto the limit switch, so the joint's
// INI section must let it. One note per function, naming each section of a joint it feeds.
void checkHomeIgnoreLimits(const Group& inputs, std::optional<std::size_t> joints,
                           std::vector<Finding>& findings) {
    if (!joints)
        return;
    auto note = [&](std::string_view label, std::size_t first, std::size_t last) {
        std::vector<RowRef> rows = rowsOf(inputs, label);
        if (rows.empty())
            return;
        std::string chinese;
        std::string english;
        for (std::size_t j = first; j < last; ++j) {
            const std::string section = "[JOINT_" + std::string(kAxisTable[j].joint) + "]";
            chinese += (j > first ? "、" : "") + section;
            english += (j > first ? ", " : "") + section;
        }
        findings.push_back(makeFinding(FindingKind::HomeIgnoreLimits, std::move(rows), chinese, english));
    };
    for (std::size_t j = 0; j < *joints; ++j)
        note(kAxisTable[j].homeAndLimitsLabel, j, j + 1);
    for (const AllJointsSwitch& all : kAllJointsSwitches)
        if ((all.pins & kHomeSwitchPin) != 0)
            note(all.label, 0, *joints);
}

// Input functions are the one writer of their net; outputs may share a function.
void checkRepeatedInputs(const Group& inputs, std::vector<Finding>& findings) {
    for (const FunctionLabel& label : kInputFunctionLabels) {
        std::vector<RowRef> rows;
        for (std::size_t i = 0; i < inputs.rows.size(); ++i)
            if (inputs.rows[i].function == label.label)
                rows.push_back({RowGroup::Input, static_cast<int>(i + 1)});
        if (rows.size() > 1)
            findings.push_back(makeFinding(FindingKind::InputFunctionRepeated, rows, label.label));
    }
}

void checkAllHome(const Group& inputs, std::vector<Finding>& findings) {
    std::vector<RowRef> rows;
    for (std::size_t i = 0; i < inputs.rows.size(); ++i)
        if (inputs.rows[i].function == kAllHomeLabel)
            rows.push_back({RowGroup::Input, static_cast<int>(i + 1)});
    if (!rows.empty())
        findings.push_back(makeFinding(FindingKind::AllHomeNeedsHalui, rows));
}

// The jitter's note belongs to the INI, whose lines the message gives last.
void checkPeriodJitter(std::string_view jitter, std::vector<Finding>& findings) {
    if (holdsNoJitter(jitter))
        return;
    const std::optional<std::uint64_t> ns = readJitterNanoseconds(jitter);
    if (!ns) {
        findings.push_back(makeFinding(FindingKind::JitterNotRead, {}, jitter));
        return;
    }
    if (*ns > kLongestJitterNs) {
        findings.push_back(
            makeFinding(FindingKind::JitterTooLarge, {}, jitter, withThousandsSeparators(kLongestJitterNs)));
        return;
    }
    const BasePeriod period = basePeriodForJitter(*ns);
    findings.push_back(makeFinding(FindingKind::BasePeriodForJitter, {}, std::to_string(period.basePeriodNs),
                                   withThousandsSeparators(period.stepsPerSecond)));
}

// The axis count first, then output rows, then input rows, each by row number, then the jitter.
auto placeOf(const Finding& finding) {
    if (finding.field == FindingField::PeriodJitter)
        return std::pair{2, 0};
    if (finding.rows.empty())
        return std::pair{-1, 0};
    const RowRef& first = finding.rows.front();
    return std::pair{first.group == RowGroup::Output ? 0 : 1, first.row};
}

} // namespace

std::vector<Finding> checkConfig(const MachineConfig& config) {
    const Group outputs{RowGroup::Output, config.outputs, kOutputFunctionLabels};
    const Group inputs{RowGroup::Input, config.inputs, kInputFunctionLabels};
    const std::array<Group, 2> groups{outputs, inputs};

    std::vector<Finding> findings;
    const std::optional<std::size_t> joints = jointCountOf(config.axisCount);
    // A blank axis count never gets this far: Generate refuses it.
    if (!joints && !trimBlanks(config.axisCount).empty())
        findings.push_back(makeFinding(FindingKind::UnknownAxisCount, {}, config.axisCount));
    for (const Group& group : groups)
        checkRows(group, joints, findings);
    checkSharedLines(groups, findings);
    checkRepeatedInputs(inputs, findings);
    checkAllHome(inputs, findings);
    checkJointSwitchPins(inputs, joints, findings);
    checkHomeIgnoreLimits(inputs, joints, findings);
    checkPeriodJitter(config.periodJitter, findings);

    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return placeOf(a) < placeOf(b); });
    return findings;
}

} // namespace halconf
