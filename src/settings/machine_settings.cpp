// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/machine_settings.h"

#include "filecheck/hal_file_check.h"
#include "formcheck/base_period.h"
#include "generate/hal_generator.h"
#include "halfile/function_use.h"
#include "halfile/route_table.h"
#include "halfile/step_timing.h"
#include "machine/axis_table.h"
#include "machine/choice_lists.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace halconf {

namespace {

// Turns the form into the machine's facts, fills in default settings and checks typed settings
// against those facts. machineOfForm generates the HAL text and walks it for switches and step
// timing; the resulting MachineOfForm is then the input of defaultSettings, stepRateOf and
// checkSettings. Values stay text until readSettingsNumber parses them. A text it cannot read
// becomes an empty optional, which the SCALE and step rate calculations pass on and checkSettings
// reports for a field in use. No state is kept between calls.
static_assert(basePeriodForJitter(12'000).basePeriodNs == kBlankJitterBasePeriodNs);

// Must equal the net name routeNetOf returns: if the two differ, spindlePwm stays false and
// checkSettings no longer looks at the spindle's top speed.
constexpr std::string_view kSpindlePwmNet = "spindle-pwm";

// The form's unit for an inch machine; any other text is millimetres.
bool isInchUnit(std::string_view unit) {
    return unit == UnitChoice[1];
}

// Whether a row drives the spindle's PWM line: the routing row of its function writes the net
// pwmgen's output is on.
bool drivesSpindlePwm(const PinRow& row) {
    return routeNetOf(functionOf(RowGroup::Output, row.function)) == kSpindlePwmNet;
}

// Whether one input row is the home switch of every joint (the all-joints switch functions that
// take the home pin).
bool homeSwitchOfAllJoints(const MachineConfig& config) {
    const FormFunctions functions = functionsOf(config);
    // One function in use whose joint pins include the home pin is enough; all-joints functions
    // that take only other pins are passed over.
    for (const FunctionId all : kAllJointsSwitches)
        if ((functionRow(all).jointPins & kHomeSwitchPin) != 0 && functions.uses(all))
            return true;
    return false;
}

// The stepgen timing the text sets for channel `joint`: "setp stepgen.N.PARAM VALUE".
std::optional<double> timingOf(std::string_view text, std::size_t joint, std::string_view param) {
    // The dot after the channel number keeps channel 1 from matching channel 10, and the closing
    // space keeps a parameter from matching a longer name that starts the same way.
    const std::string lead = "setp stepgen." + std::to_string(joint) + "." + std::string(param) + " ";
    std::optional<double> found;
    for (std::size_t at = 0; at < text.size();) {
        // The last line may lack a newline: find then gives npos, which min turns into the text's
        // size, and the step past it ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        // readSettingsNumber trims blanks and tabs only, so a carriage return left on the line
        // would make every value unreadable.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // The scan goes on after a match, so the last setp of a parameter wins, as when the
        // commands run in order.
        if (line.starts_with(lead))
            found = readSettingsNumber(line.substr(lead.size()));
        at = end + 1;
    }
    return found;
}

// The unit of an axis's lengths, for the messages.
std::string_view unitName(const AxisOfForm& axis, bool inch) {
    return axis.rotary ? "°" : inch ? "in" : "mm";
}

struct FieldRule {
    bool whole;    // a whole number
    bool positive; // above zero (a whole number: at least 1)
    // Has an effect only together with positive; without positive, number() accepts any sign and
    // zero.
    bool zeroOk;   // zero allowed too (with positive: not negative)
};

constexpr FieldRule ruleOf(AxisField field) {
    switch (field) {
    case AxisField::MotorSteps:
    case AxisField::Microsteps:
    case AxisField::MotorTeeth:
    case AxisField::ScrewTeeth:
        return {true, true, false};
    case AxisField::HomeSequence:
        return {true, true, true};
    case AxisField::Lead:
    case AxisField::MaxVelocity:
    case AxisField::MaxAcceleration:
    case AxisField::SearchVelocity:
    case AxisField::LatchVelocity:
        return {false, true, false};
    // These may be negative or zero. A zero SCALE therefore passes number() and is refused
    // separately in checkSettings.
    case AxisField::Scale:
    case AxisField::MinLimit:
    case AxisField::MaxLimit:
    case AxisField::HomePosition:
    case AxisField::HomeSwitchAt:
        return {false, false, false};
    }
    return {};
}

// Collects issues into the vector its creator owns, which must outlive it. number() parses and
// judges a field in one step, so a caller gets either a usable value or an issue already added.
class Issues {
public:
    explicit Issues(std::vector<SettingsIssue>& issues) : m_issues(issues) {}

    void add(std::size_t axis, std::optional<AxisField> field, SettingsIssueKind kind,
             std::vector<std::string> values = {}, bool spindle = false) {
        m_issues.push_back({axis, field, spindle, kind, std::move(values)});
    }

    // The field's number, or an issue for an empty, non-numeric, zero, negative or broken one.
    std::optional<double> number(std::size_t axis, AxisField field, std::string_view text) {
        const FieldRule rule = ruleOf(field);
        const std::optional<double> value = readSettingsNumber(text);
        // For a home sequence, 0 and 2 pass while 1.5 and -1 fail; for motor steps 0 fails too. A
        // returned value thus already satisfies the field's rule.
        if (value && (!rule.whole || *value == std::floor(*value)) &&
            (!rule.positive || *value > 0 || (rule.zeroOk && *value == 0)))
            return value;
        // The order picks the message: empty before unreadable, then fraction before sign, so -1.5
        // in a whole-number field is reported as not whole. What reaches the last branch can only
        // have failed the sign test.
        if (text.find_first_not_of(" \t") == std::string_view::npos)
            add(axis, field,
                rule.whole ? SettingsIssueKind::EmptyWholeNumber : SettingsIssueKind::EmptyNumber);
        else if (!value)
            add(axis, field, SettingsIssueKind::NotANumber, {std::string(text)});
        else if (rule.whole && *value != std::floor(*value))
            add(axis, field, SettingsIssueKind::NotWhole);
        else
            add(axis, field, rule.zeroOk ? SettingsIssueKind::Negative : SettingsIssueKind::NotPositive);
        return std::nullopt;
    }

private:
    std::vector<SettingsIssue>& m_issues;
};

// Home all runs sequence 0, 1, 2, ... and ends at the first number no joint has: a joint past a gap
// is never homed.
void homeSequenceGaps(const MachineSettings& settings, const MachineOfForm& form, Issues& issues) {
    std::vector<long long> numbers;
    for (std::size_t j = 0; j < form.axisFacts.size() && j < kSettingsAxisCount; ++j) {
        const std::optional<double> n = readSettingsNumber(settings.axes[j][AxisField::HomeSequence]);
        // Unusable entries become -1, which keeps each index equal to its joint and matches no
        // number looked for below, since n - 1 is at least 0. The 1e6 bound keeps the cast to an
        // integer in range.
        numbers.push_back(n && *n >= 0 && *n == std::floor(*n) && *n < 1e6 ? static_cast<long long>(*n) : -1);
    }
    for (std::size_t j = 0; j < numbers.size(); ++j) {
        const long long n = numbers[j];
        if (n <= 0)
            continue;
        // Only the joint just past a gap is reported: with 0, 2, 3 the joint with 2 lacks 1, while
        // the joint with 3 finds its 2. Joints that share a number are accepted.
        if (std::find(numbers.begin(), numbers.end(), n - 1) == numbers.end())
            issues.add(j, AxisField::HomeSequence, SettingsIssueKind::HomeSequenceGap,
                       {std::to_string(n - 1)});
    }
}

} // namespace

bool homesOnItsSwitch(const AxisOfForm& axis) {
    return axis.homeSwitch && !axis.homeSharedByJoints;
}

bool axisFieldInUse(AxisField field, const AxisOfForm& axis) {
    switch (field) {
    case AxisField::HomePosition:
    case AxisField::HomeSwitchAt:
    case AxisField::SearchVelocity:
    case AxisField::LatchVelocity:
        return homesOnItsSwitch(axis);
    // Everything outside the four homing fields is in use on every axis, including a field added
    // to the enum later.
    default:
        return true;
    }
}

std::optional<double> readSettingsNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    // The text holds at least one character that is no blank here, so text[at] below is valid.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-')
        ++at;
    std::size_t digits = 0;
    bool point = false;
    // Checking each character first rejects what from_chars would accept, such as exponents, "inf"
    // and "nan". A second sign or point is refused as well.
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            ++digits;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone sign or point has no digits. Up to 15 significant decimal digits survive a double
    // unchanged; leading zeros count towards the limit too.
    if (digits == 0 || digits > 15)
        return std::nullopt;
    // from_chars accepts a leading minus but no plus, so only the plus is cut off.
    const std::string_view unsigned_ = text.starts_with('+') ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
    if (error != std::errc() || end != unsigned_.data() + unsigned_.size() || !std::isfinite(value))
        return std::nullopt;
    // Turns negative zero, as read from "-0", into plain zero.
    return value == 0 ? 0.0 : value;
}

std::string settingsNumberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string result(text);
    // Stops at the zero right after the point: "1000.000000" becomes "1000.0" and "0.040000"
    // becomes "0.04".
    while (result.ends_with('0') && result[result.size() - 2] != '.')
        result.pop_back();
    // A tiny negative value such as -0.0000001 rounds to "-0.000000", which the loop shortens to
    // "-0.0".
    if (result == "-0.0")
        result = "0.0";
    return result;
}

MachineOfForm machineOfForm(const MachineConfig& config) {
    MachineOfForm form;
    form.machineName = config.machineName;
    form.inch = isInchUnit(config.unit);
    // Blank is tested before reading, so an empty jitter counts as its own state and not as
    // unreadable. In every state but Read, basePeriodNs keeps the blank-jitter default, so later
    // step rates still have a period to work with.
    if (holdsNoJitter(config.periodJitter)) {
        form.jitter = JitterState::Blank;
    } else if (const std::optional<std::uint64_t> ns = readJitterNanoseconds(config.periodJitter); !ns) {
        form.jitter = JitterState::NotRead;
    } else if (*ns > kLongestJitterNs) {
        form.jitter = JitterState::TooLong;
    } else {
        form.jitter = JitterState::Read;
        form.basePeriodNs = basePeriodForJitter(*ns).basePeriodNs;
    }
    form.spindlePwm = std::any_of(config.outputs.begin(), config.outputs.end(), drivesSpindlePwm);
    const std::optional<std::size_t> joints = jointCountOf(config.axisCount);
    const std::optional<std::string> text = HalGenerator::textOf(config);
    // Without a joint count or a HAL text, axes stays 0 and axisFacts empty; checkSettings then
    // reports the axis count and checks no axis. Unit, jitter and spindle are filled in above, so
    // they hold even then.
    if (!joints || !text)
        return form;
    form.axes = *joints;
    const HalFileCheck walked = checkHalFile(*text, config.machineName);
    form.allHome = walked.machine.allHomeInput;
    form.gpioResetInBaseThread = walked.machine.gpioResetInBaseThread;
    // With a single joint there is no other joint for the switch to stop, so it does not count as
    // shared and the joint can home on it.
    const bool shared = homeSwitchOfAllJoints(config) && form.axes > 1;
    for (std::size_t j = 0; j < form.axes; ++j) {
        AxisOfForm axis;
        axis.letter = kAxisTable[j].letter[0];
        axis.rotary = axis.letter >= 'A' && axis.letter <= 'C';
        // The walked file may list fewer joints than the form's count; such a joint keeps the
        // default of no home switch.
        if (j < walked.machine.jointFacts.size()) {
            const JointOfFile& facts = walked.machine.jointFacts[j];
            axis.homeSwitch = facts.homeSwitch;
            axis.homeSharesLimit = facts.homeSharesLimit;
        }
        axis.homeSharedByJoints = shared && axis.homeSwitch;
        // Each timing is looked up in the generated text; one the text does not set stays empty,
        // which stands for stepgen's default.
        axis.steplenNs = timingOf(*text, j, "steplen");
        axis.stepspaceNs = timingOf(*text, j, "stepspace");
        axis.dirholdNs = timingOf(*text, j, "dirhold");
        axis.dirsetupNs = timingOf(*text, j, "dirsetup");
        form.axisFacts.push_back(axis);
    }
    return form;
}

MachineSettings defaultSettings(const MachineOfForm& form) {
    MachineSettings settings;
    settings.spindleTopSpeed = "1000";
    // All six axes are filled whatever the form's count, so each entry holds usable texts. Scale
    // is left empty, which makes the mechanics decide it.
    for (std::size_t j = 0; j < kSettingsAxisCount; ++j) {
        AxisSettings& axis = settings.axes[j];
        // Rotary is taken from the index, because axisFacts may hold fewer axes than are filled
        // here. Rotary axes stay in degrees on an inch machine, hence the second flag.
        const bool rotary = j >= 3;
        const bool inch = form.inch && !rotary;
        axis[AxisField::MotorSteps] = "200";
        axis[AxisField::Microsteps] = "25";
        axis[AxisField::MotorTeeth] = "1";
        axis[AxisField::ScrewTeeth] = rotary ? "72" : "1";
        // The same "5" serves both linear units: 5 mm per turn, or 5 threads per inch, since
        // mechanicsScale divides by it in one case and multiplies in the other.
        axis[AxisField::Lead] = rotary ? "360" : "5";
        axis[AxisField::MaxVelocity] = inch ? "1.2" : "30.0";
        axis[AxisField::MaxAcceleration] = inch ? "12.0" : "300.0";
        axis[AxisField::MinLimit] = inch ? "-4.0" : "-100.0";
        axis[AxisField::MaxLimit] = inch ? "4.0" : "100.0";
        axis[AxisField::HomePosition] = "0.0";
        axis[AxisField::HomeSwitchAt] = inch ? "-0.2" : "-5.0";
        axis[AxisField::SearchVelocity] = inch ? "0.8" : "20.0";
        axis[AxisField::LatchVelocity] = inch ? "0.04" : "1.0";
        axis[AxisField::HomeSequence] = "0";
    }
    return settings;
}

std::optional<double> mechanicsScale(const AxisSettings& axis, const AxisOfForm& form, bool inch) {
    std::array<double, 5> v{};
    // The order fixes the indexes in the formula below: v[2] is the motor's teeth, v[3] the
    // screw's and v[4] the lead.
    const std::array<AxisField, 5> fields{AxisField::MotorSteps, AxisField::Microsteps, AxisField::MotorTeeth,
                                          AxisField::ScrewTeeth, AxisField::Lead};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<double> value = readSettingsNumber(axis[fields[i]]);
        // Requiring values above zero also rules out a division by zero below.
        if (!value || !(*value > 0))
            return std::nullopt;
        v[i] = *value;
    }
    // A 20-tooth motor pulley on a 40-tooth screw pulley turns twice per screw turn: 200 × 25 × 40
    // / 20 = 10,000 steps, or 2,000 per mm on a 5 mm lead.
    const double stepsPerScrewTurn = v[0] * v[1] * v[3] / v[2];
    // Steps per mm: per turn ÷ mm per turn; per inch: per turn × turns per inch; per degree: per
    // turn of the table's input ÷ its degrees.
    const double scale = !form.rotary && inch ? stepsPerScrewTurn * v[4] : stepsPerScrewTurn / v[4];
    return axis.reversed ? -scale : scale;
}

std::optional<double> scaleOf(const AxisSettings& axis, const AxisOfForm& form, bool inch) {
    // Any text that is not blank takes precedence, even an unreadable one: "12x" gives nothing and
    // does not fall back to the mechanics. The sign is then the typed one, and reversed has no
    // effect.
    if (readSettingsNumber(axis[AxisField::Scale]) ||
        axis[AxisField::Scale].find_first_not_of(" \t") != std::string::npos)
        return readSettingsNumber(axis[AxisField::Scale]);
    return mechanicsScale(axis, form, inch);
}

std::optional<StepRate> stepRateOf(const AxisSettings& axis, const AxisOfForm& axisForm,
                                   const MachineOfForm& form) {
    const std::optional<double> scale = scaleOf(axis, axisForm, form.inch);
    const std::optional<double> velocity = readSettingsNumber(axis[AxisField::MaxVelocity]);
    // The scale is a divisor below, so zero must leave here. checkSettings then reports no step
    // rate issue.
    if (!scale || *scale == 0 || !velocity || !(*velocity > 0))
        return std::nullopt;
    StepRate rate;
    rate.top = topStepRate(static_cast<double>(form.basePeriodNs), axisForm.steplenNs, axisForm.stepspaceNs,
                           form.gpioResetInBaseThread);
    // The sign of SCALE only sets the direction, so its size counts: 30 mm/s at -1,000 steps per
    // mm needs 30,000 steps per second.
    rate.needed = *velocity * std::fabs(*scale);
    rate.fits = rate.needed <= kUsableShareOfTopRate * rate.top;
    // Rounded down to what the window shows, so that the velocity it offers fits.
    const double fitting = kUsableShareOfTopRate * rate.top / std::fabs(*scale);
    // Rounding to nearest could offer a velocity just above the limit; 33.3336 becomes 33.333.
    rate.fittingVelocity = std::floor(fitting * 1000) / 1000;
    return rate;
}

std::vector<SettingsIssue> checkSettings(const MachineSettings& settings, const MachineOfForm& form) {
    std::vector<SettingsIssue> found;
    Issues issues(found);
    // One past the last axis index, so an issue of the machine itself cannot be mistaken for one
    // of an axis.
    constexpr std::size_t kMachine = kSettingsAxisCount;
    if (form.axes == 0)
        issues.add(kMachine, std::nullopt, SettingsIssueKind::AxisCountNotChosen);
    if (form.jitter == JitterState::NotRead)
        issues.add(kMachine, std::nullopt, SettingsIssueKind::JitterNotRead);
    if (form.jitter == JitterState::TooLong)
        issues.add(kMachine, std::nullopt, SettingsIssueKind::JitterTooLong);
    if (form.machineName.find_first_of(" \t") != std::string::npos)
        issues.add(kMachine, std::nullopt, SettingsIssueKind::MachineNameHasBlank);
    for (std::size_t j = 0; j < form.axisFacts.size() && j < kSettingsAxisCount; ++j) {
        const AxisSettings& axis = settings.axes[j];
        const AxisOfForm& facts = form.axisFacts[j];
        // Holds only values that passed their checks. Skipped and refused fields stay empty, so
        // the comparisons below leave them out and one bad entry does not cause follow-up issues.
        std::array<std::optional<double>, kAxisFieldCount> values{};
        for (std::size_t f = 0; f < kAxisFieldCount; ++f) {
            const auto field = static_cast<AxisField>(f);
            if (!axisFieldInUse(field, facts))
                continue;
            // A typed SCALE stands in for the mechanics, whose fields are then not read.
            if (field == AxisField::Scale && axis[field].find_first_not_of(" \t") == std::string::npos)
                continue;
            values[f] = issues.number(j, field, axis[field]);
            if (field == AxisField::Scale && values[f] && *values[f] == 0) {
                issues.add(j, field, SettingsIssueKind::ScaleZero);
                // Cleared after the report, so that the zero does not remain among the accepted
                // values.
                values[f].reset();
            }
        }
        const auto value = [&](AxisField f) { return values[static_cast<std::size_t>(f)]; };
        const std::string unit(unitName(facts, form.inch));
        // Equal limits are refused too. The home position is compared only when the limits are in
        // order, as no position could lie between reversed ones; a position exactly on a limit is
        // accepted.
        if (value(AxisField::MinLimit) && value(AxisField::MaxLimit) &&
            !(*value(AxisField::MinLimit) < *value(AxisField::MaxLimit)))
            issues.add(j, AxisField::MaxLimit, SettingsIssueKind::MaxNotAboveMin,
                       {settingsNumberText(*value(AxisField::MinLimit))});
        else if (value(AxisField::MinLimit) && value(AxisField::MaxLimit) && value(AxisField::HomePosition) &&
                 (*value(AxisField::HomePosition) < *value(AxisField::MinLimit) ||
                  *value(AxisField::HomePosition) > *value(AxisField::MaxLimit)))
            issues.add(j, AxisField::HomePosition, SettingsIssueKind::HomeOutsideTravel,
                       {settingsNumberText(*value(AxisField::MinLimit)),
                        settingsNumberText(*value(AxisField::MaxLimit))});
        // A homing velocity above the one it follows.
        const auto atMost = [&](AxisField field, AxisField limit, SettingsIssueKind kind) {
            // Equal velocities pass. The searched velocity is thus bounded by the maximum and the
            // latch velocity by the search velocity.
            if (homesOnItsSwitch(facts) && value(field) && value(limit) && *value(field) > *value(limit))
                issues.add(j, field, kind, {settingsNumberText(*value(limit))});
        };
        atMost(AxisField::SearchVelocity, AxisField::MaxVelocity, SettingsIssueKind::SearchAboveMax);
        atMost(AxisField::LatchVelocity, AxisField::SearchVelocity, SettingsIssueKind::LatchAboveSearch);
        // stepRateOf reads the texts again and needs only SCALE and the maximum velocity, so the
        // rate is checked even when other fields of the axis were refused.
        if (const std::optional<StepRate> rate = stepRateOf(axis, facts, form); rate && !rate->fits)
            issues.add(j, AxisField::MaxVelocity, SettingsIssueKind::StepRateTooHigh,
                       {std::to_string(static_cast<long long>(std::round(rate->needed))),
                        std::to_string(form.basePeriodNs), settingsNumberText(rate->fittingVelocity), unit});
    }
    // Runs after the loop because a gap shows only when the numbers of all joints are known.
    homeSequenceGaps(settings, form, issues);
    if (form.spindlePwm) {
        const std::optional<double> top = readSettingsNumber(settings.spindleTopSpeed);
        // No AxisField exists for this value, so the last argument marks the issue as the
        // spindle's.
        if (!top || !(*top > 0))
            issues.add(kMachine, std::nullopt, SettingsIssueKind::SpindleTopSpeedWrong, {}, true);
    }
    return found;
}

} // namespace halconf
