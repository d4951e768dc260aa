// SPDX-License-Identifier: GPL-2.0-or-later
#include "verify/ini_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

namespace halconf {

namespace {

// halcmd's setp reads a float with strtod() and takes nothing after it (halcmd_commands.c).
std::optional<double> wholeFloat(std::string_view text) {
    // strtod() would skip leading blanks by itself, so they are turned away beforehand; the end
    // check below only sees what follows the number.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // A string_view need not end in a null character, which strtod() relies on, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Nothing read, something left over, or an infinity or NaN all count as no number: "400"
    // passes, while "400 mm", "1,5" and "inf" do not.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Motion's and task's own keys go through IniFile::Find(double*) with sscanf("%lf"): a number at the
// start is enough.
std::optional<double> leadingFloat(std::string_view text) {
    // Leading blanks are skipped by strtod() and text after the number is ignored, so "25.5 #
    // fast" gives 25.5. Text without a number at its start still gives nothing.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Module parameters (motmod's base_period_nsec=, num_joints=) are whole numbers.
std::optional<long long> wholeInteger(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8. A decimal point stops
    // the reading, so "50000.0" is refused by the test below.
    const long long value = std::strtoll(copy.c_str(), &end, 0);
    if (end == copy.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

// Looks for the three-byte sequences directly instead of decoding the text. It serves only to pick
// a more helpful explanation in checkValueForm(), after the value has already failed to read as a
// number.
bool holdsFullWidthDigit(std::string_view text) {
    // U+FF10..U+FF19 and the full-width point and comma are EF BC 90..99, 8E, 8C in UTF-8.
    for (std::size_t at = 0; at + 2 < text.size(); ++at)
        if (text[at] == '\xEF' && text[at + 1] == '\xBC' &&
            ((text[at + 2] >= '\x90' && text[at + 2] <= '\x99') || text[at + 2] == '\x8E' ||
             text[at + 2] == '\x8C'))
            return true;
    return false;
}

// Ignores case, so "Yes" and "TRUE" count. The cast to unsigned char is needed because tolower()
// is undefined for negative char values, which UTF-8 bytes can be.
bool isYes(std::string_view text) {
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "yes" || lower == "true" || lower == "1" || lower == "on";
}

// Rounds to a whole number and groups its digits: 1234567 becomes "1,234,567".
std::string number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", value);
    std::string digits(text);
    // Thousands separated by commas, as the findings of the form write their step rates.
    std::string grouped;
    // A minus sign is skipped when placing commas; without this, -123456 would come out as
    // "-,123,456".
    const std::size_t lead = digits.starts_with('-') ? 1 : 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        grouped += digits[i];
        // Counts the digits still to come. A comma follows a digit when that count is a multiple
        // of three above zero, so none is put at the end.
        const std::size_t left = digits.size() - i - 1;
        if (i >= lead && left > 0 && left % 3 == 0)
            grouped += ',';
    }
    return grouped;
}

// Builds the notation the messages use for a setting, such as [EMCMOT]BASE_PERIOD.
std::string quoted(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "]" + std::string(key);
}

// How strictly a value read by the HAL file is checked: as a float, as a whole number, or as
// words, where only a '#' is objected to.
enum class ValueKind { Float, Integer, Words };

// Decides by the key's name alone, whatever its section. A key not named here counts as words, so
// a new numeric key has to be added to get its number checked.
ValueKind kindOf(std::string_view key) {
    if (key == "SCALE" || key == "STEPGEN_MAXACCEL")
        return ValueKind::Float;
    if (key == "BASE_PERIOD" || key == "SERVO_PERIOD" || key == "JOINTS")
        return ValueKind::Integer;
    return ValueKind::Words;
}

// Compares an INI file with what was read from a HAL file and collects bilingual findings, errors
// apart from warnings. The check methods share the two finding lists, the set of missing sections
// already reported and the base period. Most look a key up, return or move on when it is absent,
// and attach the finding to the line where the user would correct it.
class IniCheck {
public:
    // Stores references and a view, not copies, so the INI, the HAL facts, the names and the
    // unit's text must live as long as this object.
    IniCheck(const IniFile& ini, const MachineOfFile& hal, const HalFileNames& names, std::string_view unit)
        : m_ini(ini), m_hal(hal), m_names(names), m_unit(unit) {}

    // Runs the checks in a fixed order, which is also the order of findings within each severity.
    // checkPeriods() has to come before checkStepRates(), which works with the base period found
    // there. The errors are moved out at the end, so an object is good for one run.
    std::vector<FileFinding> run() {
        checkFileItself();
        checkHalFileNames();
        checkReferences();
        checkSections();
        checkHalCommands();
        checkPeriods();
        checkJointCount();
        checkStepRates();
        checkCoordinates();
        checkHoming();
        checkUnits();
        checkJointValues();
        std::vector<FileFinding> findings = std::move(m_errors);
        // Errors go ahead of warnings whichever check found them; the list is not sorted by line.
        findings.insert(findings.end(), m_warnings.begin(), m_warnings.end());
        return findings;
    }

private:
    void error(int line, std::string text) { m_errors.push_back({Severity::Error, line, std::move(text)}); }
    void warning(int line, std::string text) {
        m_warnings.push_back({Severity::Warning, line, std::move(text)});
    }

    // Where a missing key goes: its section's line, or the end of the file without the section.
    int placeOf(std::string_view section) const {
        return m_ini.sectionLine(section).value_or(m_ini.endLine());
    }

    // The axis letter of a joint as a one-character view. The HAL file's own letter is preferred;
    // a joint without facts gets the letter at its place in XYZABCUVW, so joint 3 becomes A. A
    // letter outside that set, or a joint past its end, gives X. The views point into string
    // literals, so they stay valid after the return.
    std::string_view axisOf(std::size_t joint) const {
        static constexpr std::string_view kLetters = "XYZABCUVW";
        const char letter = joint < m_hal.jointFacts.size()
                                ? m_hal.jointFacts[joint].axisLetter
                                : (joint < kLetters.size() ? kLetters[joint] : 'X');
        const std::size_t at = kLetters.find(letter);
        return at == std::string_view::npos ? "X" : kLetters.substr(at, 1);
    }

    // Joints are numbered while axes are lettered: joint 0 of a machine whose first axis is X
    // belongs to JOINT_0 and AXIS_X.
    static std::string jointSection(std::size_t joint) { return "JOINT_" + std::to_string(joint); }
    std::string axisSection(std::size_t joint) const { return "AXIS_" + std::string(axisOf(joint)); }

    // Checks what the launcher needs before any HAL file matters: no stray carriage return, the
    // version, the task program and the linear units. These are independent, so one file can
    // collect several of the errors.
    void checkFileItself() {
        if (const std::optional<int> line = m_ini.strayCarriageReturnLine())
            error(
                *line,
                "这一行中间有一个回车符：LinuxCNC 读到这里就停下（ambiguous carriage returns），读不到后面的设置。"
                "This line holds a carriage return inside it: LinuxCNC stops reading the INI here "
                "(ambiguous carriage returns) and finds none of the settings after it.");
        if (!m_ini.find("EMC", "VERSION")) {
            const bool markFirst = m_firstLineHidesSection;
            error(
                placeOf("EMC"),
                std::string(
                    markFirst ? "文件开头的字节顺序标记（BOM）挡住了第一节的名字。The byte-order mark at the "
                                "file's start hides the first section's name. "
                              : "") +
                    "缺少 [EMC]VERSION = 1.1：启动器认为这个 INI 需要升级，不启动机床。"
                    "[EMC]VERSION = 1.1 is missing: the launcher takes the INI for one that needs an update and "
                    "does not start the machine.");
        } else if (const std::optional<IniValue> version = m_ini.find("EMC", "VERSION");
                   version->value != "1.1") {
            // The version is compared as text, so a numerically equal spelling such as "1.10" is
            // reported as well.
            error(version->line,
                  "[EMC]VERSION 不是 1.1：启动器认为这个 INI 需要升级，不启动机床。"
                  "[EMC]VERSION is not 1.1: the launcher takes the INI for one that needs an update "
                  "and does not start the machine.");
        }
        // Only the presence of the key is checked; the name of the task program is not judged.
        if (!m_ini.find("TASK", "TASK"))
            error(placeOf("TASK"),
                  "缺少 [TASK]TASK（通常是 milltask）：LinuxCNC 无法启动任务程序。"
                  "[TASK]TASK is missing (milltask, usually): LinuxCNC cannot start its task program.");
        if (!m_ini.find("TRAJ", "LINEAR_UNITS"))
            error(placeOf("TRAJ"),
                  "缺少 [TRAJ]LINEAR_UNITS（mm 或 inch）：LinuxCNC 无法设定单位，不启动。"
                  "[TRAJ]LINEAR_UNITS (mm or inch) is missing: LinuxCNC cannot set its units and "
                  "does not start.");
    }

    // Reports each HALFILE name that was not found at its own INI line, and then whether this HAL
    // file is named at all.
    void checkHalFileNames() {
        for (const HalFileNames::Missing& missing : m_names.missing)
            error(
                missing.iniLine,
                "[HAL]HALFILE 写的“" + missing.name +
                    "”在 INI 的文件夹里找不到（CANNOT FIND FILE FOR）：LinuxCNC 不启动。导出的文件没有扩展名。"
                    "[HAL]HALFILE names \"" +
                    missing.name +
                    "\", which is not in the INI's folder (CANNOT FIND FILE FOR): LinuxCNC does "
                    "not start. The exported file has no extension.");
        // Left out while a name is missing: that name may well be this file misspelt, and one
        // mistake would be reported twice.
        if (!m_names.namesThisFile && m_names.missing.empty()) {
            const std::vector<IniValue> files = m_ini.findAll("HAL", "HALFILE");
            // Points at the first HALFILE line, or at the [HAL] section or the file's end when
            // there is none.
            error(files.empty() ? placeOf("HAL") : files.front().line,
                  "[HAL]HALFILE 没有写这个 HAL 文件“" + m_hal.fileName +
                      "”：LinuxCNC 用这个 INI 启动时不会载入它。"
                      "[HAL]HALFILE does not name this HAL file \"" +
                      m_hal.fileName + "\": LinuxCNC started with this INI does not load it.");
        }
    }

    // Every [SECTION]KEY the HAL file reads: halcmd -i stops on one it does not find, and hands the
    // value on as words, so a '#' or a second number in it gives halcmd more words than it takes.
    void checkReferences() {
        // Three outcomes per reference, from coarse to fine: the section is missing, the key or
        // its value is missing, or the value is there and its form is checked. The first two end
        // the work on that reference, as there is nothing further to look at.
        for (const IniReference& reference : m_hal.iniReferences) {
            if (!m_ini.sectionLine(reference.section)) {
                // insert() tells whether the section is new to the set. A missing section read by
                // ten HAL lines therefore gives one error, which names the first of those lines.
                if (m_missingSections.insert(reference.section).second)
                    error(m_ini.endLine(), "缺少 [" + reference.section + "] 节：HAL 文件第 " +
                                               std::to_string(reference.halLine) + " 行要读 " +
                                               quoted(reference.section, reference.key) +
                                               "，LinuxCNC 报 Ini variable not found 并停止。"
                                               "The section [" +
                                               reference.section + "] is missing: line " +
                                               std::to_string(reference.halLine) + " of the HAL file reads " +
                                               quoted(reference.section, reference.key) +
                                               ", and LinuxCNC stops with \"Ini variable not found\".");
                continue;
            }
            const std::optional<IniValue> value = m_ini.find(reference.section, reference.key);
            if (!value) {
                // Tells a key that stands there without a value from one that is absent. The first
                // is reported at its own line, the second at its section, and the wording changes
                // accordingly.
                const std::optional<int> keyLine = m_ini.keyLine(reference.section, reference.key);
                error(keyLine.value_or(placeOf(reference.section)),
                      std::string(keyLine ? "这个键没有值：" : "缺少 ") +
                          quoted(reference.section, reference.key) + "（HAL 文件第 " +
                          std::to_string(reference.halLine) +
                          " 行要读它）：LinuxCNC 报 Ini variable not found 并停止。" +
                          (keyLine ? "The key has no value: " : "") +
                          quoted(reference.section, reference.key) + (keyLine ? "" : " is missing") +
                          " (line " + std::to_string(reference.halLine) +
                          " of the HAL file reads it): LinuxCNC stops with \"Ini variable not found\".");
                continue;
            }
            checkValueForm(reference, *value);
        }
    }

    // Gives at most one error per reference. The '#' test comes first and applies to word values
    // too, because it concerns how halcmd splits the line and not what type the value has.
    void checkValueForm(const IniReference& reference, const IniValue& value) {
        const std::string name = quoted(reference.section, reference.key);
        const std::string& text = value.value;
        if (text.find('#') != std::string::npos) {
            error(value.line,
                  name +
                      " 的值里有“#”：INI 行中间的 # 不是注释，halcmd 会把它和后面的字也当作参数，载入失败"
                      "（例如 setp requires 2 arguments）。把注释写在单独一行。" +
                      "The value of " + name +
                      " holds a '#': inside an INI line it starts no comment, and halcmd takes it and "
                      "the words after it as arguments and stops (setp requires 2 arguments, ...). Put "
                      "the comment on a line of its own.");
            return;
        }
        const ValueKind kind = kindOf(reference.key);
        // Free words have no number to check.
        if (kind == ValueKind::Words)
            return;
        // Words have returned already, so whatever is not Float here is Integer.
        const bool reads =
            kind == ValueKind::Float ? wholeFloat(text).has_value() : wholeInteger(text).has_value();
        if (reads)
            return;
        std::string why;
        // The most specific cause is tried first. "１００" with full-width digits is named as such,
        // "1,5" as a decimal comma, and the rest simply as no whole number or no number.
        if (holdsFullWidthDigit(text))
            why = "里有全角数字或标点：请用半角数字。holds full-width digits or marks: type ASCII digits.";
        else if (text.find(',') != std::string::npos)
            why =
                "用了逗号作小数点：LinuxCNC 只认小数点“.”。uses a decimal comma: LinuxCNC reads only a decimal "
                "point.";
        else if (kind == ValueKind::Integer)
            why = "不是整数。is no whole number.";
        else
            why = "不是数。is no number.";
        // Each explanation holds its Chinese sentence followed by the English one. The split is at
        // the first full stop "。", whose three UTF-8 bytes account for the 3. A new explanation
        // must keep that shape, with exactly one "。" at the end of its Chinese half.
        error(value.line, name + " 的值“" + text + "”" + why.substr(0, why.find("。") + 3) +
                              "LinuxCNC 载入 HAL 文件时在这里停止。" + "The value \"" + text + "\" of " +
                              name + " " + why.substr(why.find("。") + 3) +
                              " LinuxCNC stops loading the HAL file there.");
    }

    // [HAL]HALCMD lines run after the HAL files; one that names a step generator the file does not
    // make stops the launcher ("INI file HAL command ... failed").
    void checkHalCommands() {
        // Looks at the first "stepgen." in a command and reads the digits after it. In "setp
        // stepgen.3.steplen 1" the name starts at 5, the digits at 13, and the channel is 3.
        for (const IniValue& command : m_ini.findAll("HAL", "HALCMD")) {
            const std::string_view text = command.value;
            const std::size_t at = text.find("stepgen.");
            if (at == std::string_view::npos)
                continue;
            std::size_t end = at + 8;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            // Without digits, or without a dot after them, the text names no numbered channel, as
            // in a function name like stepgen.make-pulses.
            if (end == at + 8 || end >= text.size() || text[end] != '.')
                continue;
            const std::string channel(text.substr(at + 8, end - at - 8));
            // Channels count from 0, so with three joints stepgen.2 is the last one that exists
            // and stepgen.3 is an error.
            if (std::stoul(channel) >= m_hal.joints)
                error(command.line,
                      "这条 HALCMD 用到 stepgen." + channel + "，但 HAL 文件只有 " +
                          std::to_string(m_hal.joints) +
                          " 个步进发生器：启动器在这里停止（INI file HAL command failed）。删去多出关节的行。"
                          "This HALCMD line names stepgen." +
                          channel + ", but the HAL file makes only " + std::to_string(m_hal.joints) +
                          " step generators: the launcher stops here (INI file HAL command failed). "
                          "Delete the lines of the joints the machine does not have.");
        }
    }

    // Goes by the joints the HAL file has, not by [KINS]JOINTS, and asks for the lettered AXIS
    // section of each. As the section does not exist, the finding goes to the end of the file.
    void checkSections() {
        for (std::size_t joint = 0; joint < m_hal.joints; ++joint) {
            const std::string section = axisSection(joint);
            if (!m_ini.sectionLine(section))
                error(m_ini.endLine(),
                      "缺少 [" + section + "] 节：HAL 文件有 " + std::string(axisOf(joint)) + " 轴（第 " +
                          std::to_string(joint) +
                          " 关节），LinuxCNC 的配置检查不通过（check_config validation failed）。"
                          "The section [" +
                          section + "] is missing: the HAL file has the axis " + std::string(axisOf(joint)) +
                          " (joint " + std::to_string(joint) +
                          "), and LinuxCNC's check of the configuration fails (check_config "
                          "validation failed).");
        }
    }

    // Checks the two thread periods against each other and leaves a positive base period in
    // m_basePeriodNs for the step rates.
    void checkPeriods() {
        const std::optional<IniValue> base = m_ini.find("EMCMOT", "BASE_PERIOD");
        const std::optional<IniValue> servo = m_ini.find("EMCMOT", "SERVO_PERIOD");
        // -1: missing or no whole number, which the references' check says.
        const long long baseNs = base ? wholeInteger(base->value).value_or(-1) : -1;
        const long long servoNs = servo ? wholeInteger(servo->value).value_or(-1) : -1;
        // Zero gets a message of its own because it means that no base thread is made at all,
        // which is a different failure from a period that is too long.
        if (base && baseNs == 0) {
            error(base->line,
                  "BASE_PERIOD 为 0：LinuxCNC 不建立 base-thread（thread 'base-thread' not found），HAL "
                  "文件载入失败。BASE_PERIOD is 0: LinuxCNC makes no base thread (thread 'base-thread' "
                  "not found), and the HAL file does not load.");
        } else if (base && baseNs > 0 && servoNs > 0 && baseNs >= servoNs) {
            const std::string b = number(static_cast<double>(baseNs));
            const std::string v = number(static_cast<double>(servoNs));
            error(base->line, "BASE_PERIOD（" + b + " ns）不小于 SERVO_PERIOD（" + v +
                                  " ns）：运动控制拒绝启动（bad servo period）。BASE_PERIOD (" + b +
                                  " ns) is not below SERVO_PERIOD (" + v +
                                  " ns): motion refuses to start (bad servo "
                                  "period).");
        }
        // Otherwise the member keeps its 0, which makes checkStepRates() return before it divides
        // by it.
        if (baseNs > 0)
            m_basePeriodNs = static_cast<double>(baseNs);
    }

    // A missing or unreadable JOINTS, or a HAL file without joints, leaves nothing to compare. Too
    // few is an error, since the HAL file then uses pins that do not exist; too many is a warning,
    // since the file still loads.
    void checkJointCount() {
        const std::optional<IniValue> joints = m_ini.find("KINS", "JOINTS");
        const std::optional<long long> count = joints ? wholeInteger(joints->value) : std::nullopt;
        if (!count || m_hal.joints == 0)
            return;
        const std::string file = std::to_string(m_hal.joints);
        // The count is also the number of the first joint left out, because joints count from 0:
        // JOINTS = 3 with four joints in the HAL file means the pins of joint 3 are missing.
        if (*count < static_cast<long long>(m_hal.joints))
            error(joints->line, "[KINS]JOINTS = " + joints->value + " 小于 HAL 文件的 " + file +
                                    " 个关节：第 " + std::to_string(*count) +
                                    " 关节的引脚不存在，LinuxCNC 载入失败。"
                                    "[KINS]JOINTS = " +
                                    joints->value + " is less than the HAL file's " + file +
                                    " joints: the pins of joint " + std::to_string(*count) +
                                    " do not exist, and LinuxCNC does not load the file.");
        else if (*count > static_cast<long long>(m_hal.joints))
            warning(joints->line,
                    "[KINS]JOINTS = " + joints->value + " 大于 HAL 文件的 " + file +
                        " 个关节：多出的关节没有步进发生器，永远不动，回零和运动会等它。"
                        "[KINS]JOINTS = " +
                        joints->value + " is more than the HAL file's " + file +
                        " joints: the extra joints have no step generator and never move, and homing "
                        "and moves wait for them.");
    }

    // The top step rate of the file's stepgen timing (stepgen.c update_freq: steplen and stepspace rounded
    // up to whole base periods, one step per their sum). Without hal_gpio.reset a stepspace of 0 leaves
    // the pulse high into the next period, and two periods make a step.
    double topRate(const JointOfFile& joint) const {
        // A time the HAL file does not set counts as 1 ns, which the rounding below turns into one
        // whole base period.
        const double length = joint.steplenNs.value_or(1.0);
        const double space = joint.stepspaceNs.value_or(1.0);
        // At a base period of 50,000 ns, a step length of 5,000 ns and a space of 5,000 ns take
        // one period each. Two periods make 100,000 ns, so the top rate is 10,000 steps per
        // second.
        double periods = std::ceil(length / m_basePeriodNs) + std::ceil(space / m_basePeriodNs);
        // With a space of 0 and a length within one period the sum would be 1. Only the reset in
        // the base thread makes that possible, so the sum is raised to 2 without it; a longer
        // pulse already has two or more periods.
        if (space <= 0 && !m_hal.gpioResetInBaseThread)
            periods = std::max(periods, 2.0);
        // Length and space can both be 0 when the reset is in use. The result is then 0 instead of
        // a division by zero, and the caller skips the joint.
        return periods > 0 ? 1e9 / (periods * m_basePeriodNs) : 0;
    }

    // Tells whether the HALCMD lines repeat the step timing once the threads run. The order
    // matters: a setp before the line that is exactly "start" does not count. One steplen line for
    // any channel is enough for a yes.
    bool setsStepTimingAfterStart() const {
        bool started = false;
        for (const IniValue& command : m_ini.findAll("HAL", "HALCMD")) {
            if (command.value == "start")
                started = true;
            else if (started && command.value.starts_with("setp stepgen.") &&
                     command.value.find(".steplen") != std::string::npos)
                return true;
        }
        return false;
    }

    // Compares, joint by joint, the steps per second that the INI asks for with what the HAL
    // file's timing can give. A joint lacking a usable SCALE, velocity or top rate is passed over.
    void checkStepRates() {
        if (m_basePeriodNs <= 0)
            return;
        // Gathered over the joints, so that the warning about the start-up race appears once for
        // the machine and not once a joint.
        bool nearHalf = false;
        for (std::size_t n = 0; n < m_hal.joints && n < m_hal.jointFacts.size(); ++n) {
            const std::string joint = jointSection(n);
            const std::optional<IniValue> scale = m_ini.find(joint, "SCALE");
            // A SCALE of 0 is left to checkJointValues(), and one that is no number has no step
            // rate to work out.
            const std::optional<double> steps = scale ? wholeFloat(scale->value) : std::nullopt;
            if (!steps || *steps == 0)
                continue;
            std::optional<IniValue> fastest;
            double velocity = 0;
            // The larger of the joint's and the axis's limit is used, as the harder case for the
            // step generator. On a tie the joint's line is kept, because the axis must be strictly
            // larger to replace it.
            for (const std::string& section : {joint, axisSection(n)}) {
                const std::optional<IniValue> limit = m_ini.find(section, "MAX_VELOCITY");
                const std::optional<double> value = limit ? leadingFloat(limit->value) : std::nullopt;
                if (value && std::fabs(*value) > velocity) {
                    velocity = std::fabs(*value);
                    fastest = limit;
                }
            }
            // Also taken when the limits are 0, as the comparison starts from a velocity of 0.
            if (!fastest)
                continue;
            // SCALE may be negative to reverse the direction, so its size is what counts: 50 units
            // per second at -400 steps per unit need 20,000 steps per second.
            const double need = velocity * std::fabs(*steps);
            const double top = topRate(m_hal.jointFacts[n]);
            if (top <= 0)
                continue;
            const std::string at =
                "MAX_VELOCITY " + number(velocity) + " × |SCALE| " + number(std::fabs(*steps));
            const std::string base = number(m_basePeriodNs);
            // With a top rate of 10,000, a need of 12,000 gets the first warning and 9,600 the
            // second; 9,000 gets neither.
            if (need > top) {
                warning(
                    fastest->line,
                    "第 " + std::to_string(n) + " 关节需要每秒 " + number(need) + " 步（" + at +
                        "），但 BASE_PERIOD = " + base + " 时 HAL 文件每秒最多给 " + number(top) +
                        " 步：快速移动时关节跟不上，出现跟随误差（following error），或在 FERROR 以内悄悄落后。"
                        "请减小 MAX_VELOCITY 或 SCALE，或在延迟允许时减小 BASE_PERIOD。"
                        "Joint " +
                        std::to_string(n) + " needs " + number(need) + " steps per second (" + at +
                        "), but at BASE_PERIOD = " + base + " the HAL file gives at most " + number(top) +
                        ": on fast moves the joint falls behind with a following error, or lags silently "
                        "within FERROR. Lower MAX_VELOCITY or SCALE, or BASE_PERIOD if the latency allows.");
            } else if (need > 0.95 * top) {
                warning(
                    fastest->line,
                    "第 " + std::to_string(n) + " 关节需要每秒 " + number(need) + " 步（" + at +
                        "），已超过 BASE_PERIOD = " + base + " 时最高步速 " + number(top) +
                        " 的 95%：没有余量，延迟稍大就会丢步或跟随误差。"
                        "Joint " +
                        std::to_string(n) + " needs " + number(need) + " steps per second (" + at +
                        "), over 95 % of the top rate of " + number(top) + " at BASE_PERIOD = " + base +
                        ": no margin is left, and a little more latency gives lost steps or a following error.");
            }
            // Separate from the two warnings above: at a top rate of 10,000, a need of 6,000 fits
            // in normal running but not once the rate is halved.
            nearHalf = nearHalf || need > top / 2;
        }
        // A file that already sets the timing again after the start needs no such advice.
        if (nearHalf && !setsStepTimingAfterStart())
            warning(
                placeOf("HAL"),
                "LinuxCNC 的 stepgen 启动时有一个竞争：伺服线程先于基本线程运行时，脉冲长度按 50 µs 取整，直到重启前最高步速减半"
                "（这里约每 10 次启动 1 次）；本机的步速超过了那一半。在 [HAL] 的 HALFILE 行后加上 HALCMD = start、"
                "HALCMD = loadusr -w sleep 0.05，再把每个关节的 setp stepgen.N.steplen、stepspace、dirhold、dirsetup "
                "各写一行 HALCMD（见示例 INI 和 docs/pi5.md）。"
                "LinuxCNC's stepgen has a start-up race: when the servo thread runs before the base thread, the "
                "pulse length is rounded to 50 us and the top step rate stays halved until a restart (about 1 "
                "start in 10 here), and this machine needs more than that half. After the HALFILE lines of [HAL] "
                "add HALCMD = start, HALCMD = loadusr -w sleep 0.05 and, for every joint, the file's setp "
                "stepgen.N.steplen, stepspace, dirhold and dirsetup lines as HALCMD lines (see the example INI "
                "and docs/pi5.md).");
    }

    // Looks for each joint's axis letter in two places: the coordinates given to the kinematics
    // and those of the trajectory planner. A key that is absent is not reported here.
    void checkCoordinates() {
        // A letter counts in upper or lower case, so "xyz" covers the axis X.
        const auto lacks = [&](std::string_view letters, std::size_t joint) {
            const char letter = axisOf(joint)[0];
            return letters.find(letter) == std::string_view::npos &&
                   letters.find(static_cast<char>(std::tolower(letter))) == std::string_view::npos;
        };
        if (const std::optional<IniValue> kinematics = m_ini.find("KINS", "KINEMATICS")) {
            const std::size_t at = kinematics->value.find("coordinates=");
            if (at != std::string::npos) {
                // Takes the text from behind the 12 characters of "coordinates=" to the next
                // space. In "trivkins coordinates=XYZ kinstype=1" the word starts at 9 and the
                // space is at 24, which leaves 3 characters, "XYZ". Without a space the length
                // becomes huge and substr() stops at the end of the value.
                const std::string letters =
                    kinematics->value.substr(at + 12, kinematics->value.find(' ', at) - at - 12);
                for (std::size_t n = 0; n < m_hal.joints; ++n)
                    if (lacks(letters, n))
                        warning(kinematics->line,
                                "运动学的 coordinates=" + letters + " 里没有 " + std::string(axisOf(n)) +
                                    "：第 " + std::to_string(n) +
                                    " 关节不对应任何轴，永远不动。The kinematics' coordinates=" + letters +
                                    " lack " + std::string(axisOf(n)) + ": joint " + std::to_string(n) +
                                    " belongs to no axis and never moves.");
            }
        }
        // Searches the whole value, so the letters may be written with or without spaces between
        // them.
        if (const std::optional<IniValue> coordinates = m_ini.find("TRAJ", "COORDINATES")) {
            for (std::size_t n = 0; n < m_hal.joints; ++n)
                if (lacks(coordinates->value, n))
                    warning(coordinates->line,
                            "[TRAJ]COORDINATES = " + coordinates->value + " 里没有 " +
                                std::string(axisOf(n)) +
                                "：这个轴的移动全部失败。[TRAJ]COORDINATES = " + coordinates->value +
                                " lacks " + std::string(axisOf(n)) + ": every move of that axis fails.");
        }
    }

    // First goes through the joints one at a time for sequence, search velocity and shared limit
    // switch, then looks at the sequence numbers together, and last at the all-home input.
    void checkHoming() {
        // A set, because several joints may home at the same step and because its sorted order
        // makes the gap search below a single pass.
        std::set<long long> sequences;
        for (std::size_t n = 0; n < m_hal.joints; ++n) {
            const std::string joint = jointSection(n);
            // A joint without a section has no line that a finding about a single key could point
            // to.
            if (!m_ini.sectionLine(joint))
                continue;
            const std::optional<IniValue> sequence = m_ini.find(joint, "HOME_SEQUENCE");
            if (!sequence)
                warning(placeOf(joint), "[" + joint +
                                            "] 没有 HOME_SEQUENCE：“全部回零”跳过这个关节，它永远不回零。"
                                            "[" +
                                            joint +
                                            "] has no HOME_SEQUENCE: home all skips this joint, and it "
                                            "never homes.");
            else if (const std::optional<double> value = leadingFloat(sequence->value))
                sequences.insert(std::llabs(static_cast<long long>(*value)));
            // Null for a joint without facts; the checks that depend on its switches are then left
            // out instead of guessing.
            const JointOfFile* facts = n < m_hal.jointFacts.size() ? &m_hal.jointFacts[n] : nullptr;
            const std::optional<IniValue> search = m_ini.find(joint, "HOME_SEARCH_VEL");
            const std::optional<double> searchVel = search ? leadingFloat(search->value) : std::nullopt;
            // The velocity's sign only gives the search direction, so any value other than 0
            // counts as a search.
            if (facts && !facts->homeSwitch && searchVel && *searchVel != 0)
                warning(
                    search->line,
                    "第 " + std::to_string(n) +
                        " 关节没有接原点开关，HOME_SEARCH_VEL 却不为 0：回零时它一直找开关，直到撞上限位或行程尽头。"
                        "没有开关时设 HOME_SEARCH_VEL = 0、HOME_LATCH_VEL = 0。"
                        "Joint " +
                        std::to_string(n) +
                        " has no home switch, yet HOME_SEARCH_VEL is not 0: homing searches for a "
                        "switch until a limit or the end of the travel stops it. Without a switch "
                        "set HOME_SEARCH_VEL = 0 and HOME_LATCH_VEL = 0.");
            const std::optional<IniValue> ignore = m_ini.find(joint, "HOME_IGNORE_LIMITS");
            // An absent HOME_IGNORE_LIMITS counts as no. The warning goes to the key's line when
            // there is one, and to the joint's section otherwise.
            if (facts && facts->homeSharesLimit && !(ignore && isYes(ignore->value)))
                warning(
                    ignore ? ignore->line : placeOf(joint),
                    "第 " + std::to_string(n) + " 关节的原点开关也是限位开关：[" + joint +
                        "] 需要 HOME_IGNORE_LIMITS = YES，否则回零一碰到开关就报限位错误。"
                        "The home switch of joint " +
                        std::to_string(n) + " is also its limit switch: [" + joint +
                        "] needs HOME_IGNORE_LIMITS = YES, or homing stops with a limit error as soon as it "
                        "reaches the switch.");
        }
        // Walks the sorted numbers beside a counter from 0. For 0, 2, 3 the counter stands at 1
        // when 2 comes up, so 1 is reported as missing.
        long long expected = 0;
        for (long long sequence : sequences) {
            if (sequence != expected) {
                warning(
                    placeOf(jointSection(0)),
                    "HOME_SEQUENCE 从 0 起应连续，这里缺少 " + std::to_string(expected) +
                        "：“全部回零”在缺口处停下，后面的关节不回零。HOME_SEQUENCE should run from 0 without a gap, "
                        "and " +
                        std::to_string(expected) +
                        " is missing: home all stops at the gap, and the joints after it do not home.");
                // Homing stops at the first gap, so later gaps would add nothing for the user.
                // With no readable sequence at all the loop does not run.
                break;
            }
            ++expected;
        }
        // Applies only when the HAL file has an input for homing the whole machine. The input
        // needs both halves: halui has to be loaded, and a command has to join the signal to its
        // pin.
        if (m_hal.allHomeInput) {
            const std::optional<IniValue> halui = m_ini.find("HAL", "HALUI");
            bool joined = false;
            // Both names must stand in the same command; two lines that hold one each do not join
            // them.
            for (const IniValue& command : m_ini.findAll("HAL", "HALCMD"))
                joined = joined || (command.value.find("halui.home-all") != std::string::npos &&
                                    command.value.find("all-home") != std::string::npos);
            if (!halui || halui->value != "halui" || !joined)
                warning(
                    placeOf("HAL"),
                    "HAL 文件第 " + std::to_string(m_hal.allHomeLine) +
                        " 行的“全部回零”输入没有接到 halui：请在 [HAL] 加上 HALUI = halui 和 "
                        "HALCMD = net all-home => halui.home-all，否则这个输入不起作用。"
                        "The all-home input of line " +
                        std::to_string(m_hal.allHomeLine) +
                        " of the HAL file reaches no halui: add HALUI = halui and HALCMD = net all-home => "
                        "halui.home-all to [HAL], or the input does nothing.");
            // Stands beside the warning a joint gets for lacking the key, as it explains what that
            // means for this input.
            if (!m_ini.find(jointSection(0), "HOME_SEQUENCE"))
                warning(placeOf(jointSection(0)),
                        "“全部回零”需要 [JOINT_0]HOME_SEQUENCE：没有它，halui.home-all 不回零任何关节。"
                        "Home all needs [JOINT_0]HOME_SEQUENCE: without it halui.home-all "
                        "homes no joint.");
        }
    }

    // Compares the INI's unit with the one chosen in the form. An empty form unit means there is
    // nothing to compare with.
    void checkUnits() {
        const std::optional<IniValue> units = m_ini.find("TRAJ", "LINEAR_UNITS");
        if (!units || m_unit.empty())
            return;
        std::string lower;
        for (char c : units->value)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The unit is accepted under several spellings in any case. One that is in neither list
        // sets both flags to false and gives no finding.
        const bool inch = lower == "inch" || lower == "imperial" || lower == "in";
        const bool mm = lower == "mm" || lower == "metric";
        // The form's unit arrives as its Chinese text, so these literals must match the form's
        // choices byte for byte.
        const bool formInch = m_unit == "英寸";
        const bool formMm = m_unit == "毫米";
        // A warning needs both sides to be known and to disagree; an unknown unit on either side
        // keeps it silent.
        if ((formMm && inch) || (formInch && mm))
            warning(units->line, "[TRAJ]LINEAR_UNITS = " + units->value + " 与表单的单位“" +
                                     std::string(m_unit) +
                                     "”不同：每个移动都差 25.4 倍。[TRAJ]LINEAR_UNITS = " + units->value +
                                     " differs from the form's unit (" + (formMm ? "mm" : "inch") +
                                     "): every move is off by a factor of 25.4.");
    }

    // Checks values that can be read as numbers but do not work well: a scale of zero, and a step
    // generator that accelerates more slowly than motion does.
    void checkJointValues() {
        for (std::size_t n = 0; n < m_hal.joints; ++n) {
            const std::string joint = jointSection(n);
            const std::optional<IniValue> scale = m_ini.find(joint, "SCALE");
            // An empty optional does not equal 0.0, so a SCALE that is no number is not mistaken
            // for zero here.
            if (scale && wholeFloat(scale->value) == 0.0)
                warning(scale->line, "[" + joint +
                                         "]SCALE = 0：stepgen 改用 1，关节每单位只走一步，几乎不动。"
                                         "[" +
                                         joint +
                                         "]SCALE = 0: stepgen takes 1 instead, and the joint makes one "
                                         "step per unit: it hardly moves.");
            const std::optional<IniValue> stepgen = m_ini.find(joint, "STEPGEN_MAXACCEL");
            const std::optional<IniValue> motion = m_ini.find(joint, "MAX_ACCELERATION");
            // Missing and unreadable values become 0, and the test below requires a stepgen value
            // above 0, so neither raises a warning. The two readers differ on purpose: one key is
            // judged as halcmd reads it, the other as motion does.
            const double stepgenAccel = stepgen ? wholeFloat(stepgen->value).value_or(0) : 0;
            const double motionAccel = motion ? leadingFloat(motion->value).value_or(0) : 0;
            // Equal values pass. For a MAX_ACCELERATION of 400, a STEPGEN_MAXACCEL of 300 is
            // reported, and the advice in the text amounts to 500.
            if (stepgenAccel > 0 && stepgenAccel < motionAccel)
                warning(stepgen->line,
                        "[" + joint +
                            "]STEPGEN_MAXACCEL 小于 MAX_ACCELERATION：步进发生器跟不上运动控制的加速，"
                            "关节会过冲或出现跟随误差。请设为 MAX_ACCELERATION 的 1.25 倍左右。"
                            "[" +
                            joint +
                            "]STEPGEN_MAXACCEL is below MAX_ACCELERATION: the step generator "
                            "cannot follow motion's acceleration, and the joint overshoots or shows a "
                            "following error. Set it about 25 % above MAX_ACCELERATION.");
        }
    }

public:
    bool m_firstLineHidesSection = false;

private:
    const IniFile& m_ini;
    const MachineOfFile& m_hal;
    const HalFileNames& m_names;
    std::string_view m_unit;
    // 0 means that no usable base period is known; checkPeriods() sets it.
    double m_basePeriodNs = 0;
    // Sections already reported as missing by checkReferences().
    std::set<std::string> m_missingSections;
    std::vector<FileFinding> m_errors;
    std::vector<FileFinding> m_warnings;
};

} // namespace

// Picks out of the INI what matters about the way the HAL file is started: whether halui is loaded
// and how many joints the kinematics have. It reports no findings of its own; checkIni() does
// that.
LaunchContext launchContextOf(const IniFile& ini) {
    LaunchContext context;
    const std::optional<IniValue> halui = ini.find("HAL", "HALUI");
    // The value must be exactly "halui", the same test that checkHoming() makes.
    context.haluiLoaded = halui && halui->value == "halui";
    if (const std::optional<IniValue> joints = ini.find("KINS", "JOINTS"))
        if (const std::optional<long long> count = wholeInteger(joints->value); count && *count > 0)
            context.kinsJoints = static_cast<std::size_t>(*count);
    return context;
}

// The checker holds references to these arguments, which is fine because it lives only for this
// call. The findings are returned by value and stay usable afterwards.
std::vector<FileFinding> checkIni(const IniFile& ini, const MachineOfFile& hal, const HalFileNames& names,
                                  std::string_view formUnit) {
    IniCheck check(ini, hal, names, formUnit);
    return check.run();
}

} // namespace halconf
