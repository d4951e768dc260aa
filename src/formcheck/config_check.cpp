// SPDX-License-Identifier: GPL-2.0-or-later
#include "formcheck/config_check.h"

#include "formcheck/base_period.h"
#include "halfile/function_use.h"
#include "halfile/gpio_items.h"
#include "halfile/gpio_pin_name.h"
#include "machine/axis_table.h"
#include "machine/function_table.h"
#include "machine/header_pin_map.h"
#include "text/text_utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace halconf {

namespace {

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

// One group of rows with the function of each.
struct Group {
    RowGroup group;
    std::span<const PinRow> rows;
    std::span<const FunctionId> functions;
};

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
        const FunctionId function = group.functions[i];
        if (function == FunctionId::None) {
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
        const std::optional<std::size_t> axis = axisOf(function);
        if (joints && axis && *axis >= *joints)
            findings.push_back(
                makeFinding(FindingKind::AxisNotConfigured, here, row.function, kAxisTable[*axis].letter));
    }
}

std::vector<RowRef> rowsOf(const Group& group, FunctionId function) {
    std::vector<RowRef> rows;
    for (std::size_t i = 0; i < group.functions.size(); ++i)
        if (group.functions[i] == function)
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
            const FunctionId function = group.functions[static_cast<std::size_t>(ref.row - 1)];
            home = home || function == axis.home;
            limits = limits || function == axis.bothLimits;
            other = other || (function != axis.home && function != axis.bothLimits);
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
                                           kAxisTable[*axis].letter,
                                           labelOf(kAxisTable[*axis].homeAndLimits)));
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
void checkJointSwitchPins(const Group& inputs, const FormFunctions& functions,
                          std::optional<std::size_t> joints, std::vector<Finding>& findings) {
    if (!joints)
        return;
    std::set<std::pair<FunctionId, FunctionId>> reported;
    for (std::size_t j = 0; j < *joints; ++j) {
        const JointSwitchNets nets = switchNetsOfJoint(functions, j);
        const std::span<const JointSwitchNet> used = nets.used();
        for (std::size_t a = 0; a < used.size(); ++a) {
            for (std::size_t b = a + 1; b < used.size(); ++b) {
                const unsigned shared = used[a].pins & used[b].pins;
                if (shared == 0 || !reported.insert({used[a].id, used[b].id}).second)
                    continue;
                // The rows of both functions, in the window's order, in one pass over the rows.
                std::vector<RowRef> rows;
                bool firstUsed = false;
                bool secondUsed = false;
                for (std::size_t i = 0; i < inputs.functions.size(); ++i) {
                    const FunctionId function = inputs.functions[i];
                    if (function == used[a].id)
                        firstUsed = true;
                    else if (function == used[b].id)
                        secondUsed = true;
                    else
                        continue;
                    rows.push_back({inputs.group, static_cast<int>(i + 1)});
                }
                if (!firstUsed || !secondUsed)
                    continue;
                const unsigned first = shared & (~shared + 1);
                findings.push_back(makeFinding(FindingKind::JointPinOnTwoSignals, std::move(rows),
                                               labelOf(used[a].id), labelOf(used[b].id),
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
    // One finding of `kind` for the rows of `function`, naming the sections of joints `first` to `last`.
    auto note = [&](FindingKind kind, FunctionId function, std::size_t first, std::size_t last) {
        std::vector<RowRef> rows = rowsOf(inputs, function);
        if (rows.empty())
            return;
        std::vector<std::string> sections;
        for (std::size_t j = first; j < last; ++j)
            sections.push_back("[JOINT_" + std::string(kAxisTable[j].joint) + "]");
        findings.push_back(makeFinding(kind, std::move(rows), std::move(sections)));
    };
    for (std::size_t j = 0; j < *joints; ++j)
        note(FindingKind::HomeIgnoreLimits, kAxisTable[j].homeAndLimits, j, j + 1);
    // A switch on every joint's home pin homes several joints: besides the limits, the INI must
    // home them one after another.
    for (const FunctionId all : kAllJointsSwitches)
        if ((functionRow(all).jointPins & kHomeSwitchPin) != 0) {
            note(FindingKind::HomeIgnoreLimits, all, 0, *joints);
            if (*joints > 1)
                note(FindingKind::SharedHomeSwitch, all, 0, *joints);
        }
}

// Input functions are the one writer of their net; outputs may share a function.
void checkRepeatedInputs(const Group& inputs, std::vector<Finding>& findings) {
    for (const MachineFunction& f : kFunctionTable) {
        if (f.group != RowGroup::Input)
            continue;
        const std::vector<RowRef> rows = rowsOf(inputs, f.id);
        if (rows.size() > 1)
            findings.push_back(makeFinding(FindingKind::InputFunctionRepeated, rows, f.label));
    }
}

void checkAllHome(const Group& inputs, std::vector<Finding>& findings) {
    const std::vector<RowRef> rows = rowsOf(inputs, FunctionId::AllHome);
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
    // The rows' functions are found from their texts once; the checks compare ids.
    const FormFunctions functions = functionsOf(config);
    const Group outputs{RowGroup::Output, config.outputs, functions.outputs};
    const Group inputs{RowGroup::Input, config.inputs, functions.inputs};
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
    checkJointSwitchPins(inputs, functions, joints, findings);
    checkHomeIgnoreLimits(inputs, joints, findings);
    checkPeriodJitter(config.periodJitter, findings);

    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return placeOf(a) < placeOf(b); });
    return findings;
}

namespace {

// A whole number at the start of an INI value, as LinuxCNC's IniFile reads one.
std::optional<long> leadingInteger(std::string_view value) {
    long number = 0;
    if (std::sscanf(std::string(value).c_str(), "%li", &number) != 1)
        return std::nullopt;
    return number;
}

// Whether an INI value turns a flag on: a number other than 0, or YES or TRUE in any letter case.
bool turnsOn(std::optional<std::string_view> value) {
    if (!value)
        return false;
    if (const std::optional<long> number = leadingInteger(*value))
        return *number != 0;
    auto is = [&](std::string_view word) {
        return value->size() == word.size() &&
               std::equal(word.begin(), word.end(), value->begin(),
                          [](char w, char v) { return w == std::toupper(static_cast<unsigned char>(v)); });
    };
    return is("YES") || is("TRUE");
}

std::string jointSectionOf(std::size_t joint) {
    return "JOINT_" + std::string(kAxisTable[joint].joint);
}

// Whether every joint homes where it stands: HOME_SEARCH_VEL 0 (or left out, LinuxCNC's default)
// and HOME_LATCH_VEL 0. A switch that is the home and the limits of several joints can only be
// homed so: control.c ignores the limits of the joint that is homing alone, so while one joint
// homes onto the switch the others stop on "joint N on limit switch error", in any HOME_SEQUENCE.
bool homesInPlace(std::size_t joints, const IniValueOf& valueOf) {
    const auto isZero = [&](const std::string& section, std::string_view key) {
        const std::optional<std::string_view> value = valueOf(section, key, 1);
        if (!value)
            return true;
        const std::string text(*value);
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        return end != text.c_str() && number == 0.0;
    };
    for (std::size_t j = 0; j < joints; ++j) {
        const std::string section = jointSectionOf(j);
        if (!isZero(section, "HOME_SEARCH_VEL") || !isZero(section, "HOME_LATCH_VEL"))
            return false;
    }
    return true;
}

// Whether each joint that the HOME_IGNORE_LIMITS note of this row names has the key on: the joint of
// the row's axis, or every joint for a switch of all joints.
bool ignoresLimitsWhereNeeded(const Finding& finding, const MachineConfig& config, std::size_t joints,
                              const IniValueOf& valueOf) {
    if (finding.rows.empty())
        return false;
    const FunctionId function = functionOf(
        RowGroup::Input, config.inputs[static_cast<std::size_t>(finding.rows.front().row - 1)].function);
    std::size_t first = 0;
    std::size_t last = joints;
    for (std::size_t j = 0; j < joints; ++j)
        if (function == kAxisTable[j].homeAndLimits) {
            first = j;
            last = j + 1;
        }
    for (std::size_t j = first; j < last; ++j)
        if (!turnsOn(valueOf(jointSectionOf(j), "HOME_IGNORE_LIMITS", 1)))
            return false;
    return true;
}

// Whether the INI starts halui and joins a HALCMD to halui.home-all, as the README shows.
bool homesAllThroughHalui(const IniValueOf& valueOf) {
    if (valueOf("HAL", "HALUI", 1) != std::optional<std::string_view>("halui"))
        return false;
    for (int n = 1;; ++n) {
        const std::optional<std::string_view> command = valueOf("HAL", "HALCMD", n);
        if (!command)
            return false;
        if (command->find("halui.home-all") != std::string_view::npos)
            return true;
    }
}

} // namespace

std::vector<Finding> findingsBesideIni(std::vector<Finding> findings, const MachineConfig& config,
                                       const IniValueOf& valueOf) {
    const std::optional<std::size_t> joints = jointCountOf(config.axisCount);
    std::erase_if(findings, [&](const Finding& finding) {
        switch (finding.kind) {
        case FindingKind::HomeIgnoreLimits:
            return joints && ignoresLimitsWhereNeeded(finding, config, *joints, valueOf);
        case FindingKind::AllHomeNeedsHalui:
            return homesAllThroughHalui(valueOf);
        case FindingKind::SharedHomeSwitch:
            return joints && homesInPlace(*joints, valueOf);
        default:
            return false;
        }
    });
    return findings;
}

std::vector<Finding> findingsBesideCheckedIni(std::vector<Finding> findings, const MachineConfig& config,
                                              const IniValueOf& valueOf) {
    std::erase_if(findings, [](const Finding& finding) {
        return finding.kind == FindingKind::HomeIgnoreLimits ||
               finding.kind == FindingKind::AllHomeNeedsHalui;
    });
    return findingsBesideIni(std::move(findings), config, valueOf);
}

} // namespace halconf
