// SPDX-License-Identifier: GPL-2.0-or-later
#include "formcheck/finding_kinds.h"

#include "machine/kind_table.h"

#include <array>
#include <utility>

namespace halconf {

namespace {

// Builds a Finding from its kind, so that a caller supplies just the rows and the values while
// severity and field come from one constexpr table. The table is indexed by the enum's number,
// which works because its rows stand in the order of FindingKind. Callers with up to three single
// values go through the string_view overload, which packs them into a list and hands over to the
// vector overload, where the lookup is done. A separate helper groups the digits of large numbers.
struct FindingRule {
    FindingKind kind;
    FindingSeverity severity;
    FindingField field;
};

// What LinuxCNC does with each case (measured with its own loader) and which field mends it.
constexpr std::array<FindingRule, 21> kFindingRules{{
    {FindingKind::SharedGpioLine, FindingSeverity::RefusedByLinuxCnc, FindingField::Gpio},
    {FindingKind::UnknownGpioLine, FindingSeverity::RefusedByLinuxCnc, FindingField::Gpio},
    {FindingKind::FunctionWithoutGpio, FindingSeverity::RefusedByLinuxCnc, FindingField::Gpio},
    {FindingKind::GpioWithoutFunction, FindingSeverity::HasNoEffect, FindingField::Function},
    {FindingKind::SeveralItemsInRoutedRow, FindingSeverity::RefusedByLinuxCnc, FindingField::Gpio},
    {FindingKind::InputFunctionRepeated, FindingSeverity::RefusedByLinuxCnc, FindingField::Function},
    {FindingKind::AxisNotConfigured, FindingSeverity::HasNoEffect, FindingField::Function},
    {FindingKind::UnknownAxisCount, FindingSeverity::HasNoEffect, FindingField::AxisCount},
    {FindingKind::AllHomeNeedsHalui, FindingSeverity::HasNoEffect, FindingField::Function},
    {FindingKind::LineCalledOtherwise, FindingSeverity::RefusedByLinuxCnc, FindingField::Gpio},
    {FindingKind::HatEepromLine, FindingSeverity::CheckWiring, FindingField::Gpio},
    {FindingKind::PinNamesOtherLine, FindingSeverity::CheckWiring, FindingField::HeaderPin},
    {FindingKind::PinWithoutGpio, FindingSeverity::CheckWiring, FindingField::HeaderPin},
    {FindingKind::PinCarriesNoLine, FindingSeverity::CheckWiring, FindingField::HeaderPin},
    {FindingKind::BasePeriodForJitter, FindingSeverity::ForTheIni, FindingField::PeriodJitter},
    {FindingKind::JitterNotRead, FindingSeverity::ForTheIni, FindingField::PeriodJitter},
    {FindingKind::JitterTooLarge, FindingSeverity::ForTheIni, FindingField::PeriodJitter},
    {FindingKind::JointPinOnTwoSignals, FindingSeverity::RefusedByLinuxCnc, FindingField::Function},
    {FindingKind::SharedHomeAndLimitsLine, FindingSeverity::RefusedByLinuxCnc, FindingField::Gpio},
    {FindingKind::HomeIgnoreLimits, FindingSeverity::ForTheIni, FindingField::Function},
    {FindingKind::SharedHomeSwitch, FindingSeverity::ForTheIni, FindingField::Function},
}};

// A kind added or moved in the enum needs the same change here, or makeFinding() would read
// another kind's severity and field.
static_assert(rowsFollowTheirKinds(kFindingRules), "one rule per finding kind, in the order of the kinds");

} // namespace

Finding makeFinding(FindingKind kind, std::vector<RowRef> rows, std::vector<std::string> values) {
    // The kind's number is the index, with no search and no range check: `kind` must be one of the
    // enumerators.
    const FindingRule& rule = kFindingRules[static_cast<std::size_t>(kind)];
    return {kind, rule.severity, rule.field, std::move(rows), std::move(values)};
}

Finding makeFinding(FindingKind kind, std::vector<RowRef> rows, std::string_view value0,
                    std::string_view value1, std::string_view value2) {
    // The list always has three entries, with an empty string for each value left out, and owns
    // copies of the texts, so the finding may outlive the views.
    return makeFinding(
        kind, std::move(rows),
        std::vector<std::string>{std::string(value0), std::string(value1), std::string(value2)});
}

std::string withThousandsSeparators(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so an inserted comma never shifts the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Stopping at three digits or fewer keeps 100000 from
    // getting a leading comma.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

} // namespace halconf
