// SPDX-License-Identifier: GPL-2.0-or-later
#include "filecheck/ini_check.h"

#include "halfile/step_timing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace halconf {

namespace {

// emcIniFile.cc's defaults: DEFAULT_JOINT_MAX_VELOCITY and DEFAULT_AXIS_MAX_VELOCITY (and the
// accelerations) of emccfg.h are 1.0 when the key is missing.
constexpr double kDefaultMaxVelocity = 1.0;
constexpr double kDefaultMaxAcceleration = 1.0;
// loadJoint of src/emc/ini/inijoint.cc gives a joint with no HOME_SEQUENCE 999; homing.c's
// home-all leaves out every joint above 100.
constexpr long kLastHomedSequence = 100;
constexpr double kCloseToTopRate = kUsableShareOfTopRate;

// The keys a HAL file reads that halcmd hands to setp or to a module as a number.
constexpr std::array<std::string_view, 8> kNumericKeys{
    "SCALE",        "STEPGEN_MAXACCEL", "BASE_PERIOD", "SERVO_PERIOD",
    "MAX_VELOCITY", "MAX_ACCELERATION", "JOINTS",      "FERROR",
};

std::string joined(std::string_view chinese, std::string_view english) {
    return std::string(chinese) + std::string(english);
}

std::string reference(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "]" + std::string(key);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// A number as strtod reads all of a value (halcmd's setp, lexical_cast in task): sign, digits,
// point, digits, exponent, in ASCII; nothing else.
std::optional<double> readNumber(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - start;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t count = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        count += digits();
    }
    if (count == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (digits() == 0)
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

// sscanf("%i") of IniFile::Find(int*): a leading whole number in C's notation.
std::optional<long> readLeadingInteger(std::string_view text) {
    long value = 0;
    if (std::sscanf(std::string(text).c_str(), "%li", &value) != 1)
        return std::nullopt;
    return value;
}

bool holdsFullWidthDigit(std::string_view text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBC) {
            const auto tail = static_cast<unsigned char>(text[i + 2]);
            if ((tail >= 0x90 && tail <= 0x99) || tail == 0x8C || tail == 0x8E)
                return true;
        }
    return false;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::string upperLetters(std::string_view text) {
    std::string letters;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return letters;
}

std::string jointSection(std::size_t joint) {
    return "JOINT_" + std::to_string(joint);
}

std::string axisSection(char letter) {
    return std::string("AXIS_") + letter;
}

class Check {
public:
    Check(const IniFile& ini, const MachineOfFile& hal) : m_ini(ini), m_hal(hal) {}

    std::vector<FileFinding> run(std::string_view formUnit) {
        readingFaults();
        launcherKeys();
        sections();
        references();
        jointCount();
        coordinates();
        periods();
        units(formUnit);
        halui();
        trivkinsLimits();
        sharedHomeSwitches();
        // What follows reads joint n as stepgen channel n of a file this program writes.
        if (!m_hal.jointsAsGenerated)
            return finished();
        for (std::size_t j = 0; j < m_hal.joints; ++j) {
            stepRate(j);
            jointLimits(j);
            homing(j);
        }
        homeSequence();
        stepgenStartUp();
        return finished();
    }

    std::vector<FileFinding> finished() {
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const FileFinding& a, const FileFinding& b) { return a.severity < b.severity; });
        return std::move(m_findings);
    }

private:
    void add(Severity severity, int line, std::string text) {
        m_findings.push_back(saidFinding(severity, line, std::move(text)));
    }

    // The line of a key, or its section's when it is missing (0 without the section).
    int lineOf(std::string_view section, std::string_view key) const {
        const IniEntry* entry = m_ini.find(section, key);
        return entry != nullptr ? entry->line : m_ini.sectionLine(section);
    }

    std::optional<double> numberOf(std::string_view section, std::string_view key) const {
        const std::optional<std::string_view> value = m_ini.value(section, key);
        return value ? readNumber(*value) : std::nullopt;
    }

    bool reported(const std::string& section, std::string_view key) const {
        return m_missingSections.contains(section) || m_reportedKeys.contains(reference(section, key));
    }

    // IniFile::Find fails on a CR inside a line and on a line continued more than 20 times; a
    // byte-order mark in front of the first header hides that section.
    void readingFaults() {
        if (const int line = m_ini.loneCarriageReturnLine())
            add(Severity::Error, line,
                joined(
                    "这一行有一个不在行尾的回车符（CR），LinuxCNC 报告“File contains ambiguous carriage returns”，之后的键全部找不到：请删除这个回车符，或把文件存为 LF 或 CR LF 换行。",
                    "This line holds a carriage return (CR) that ends no line, so LinuxCNC reports \"File contains ambiguous carriage returns\" and finds no key after it: delete that CR, or save the file with LF or CR LF line ends！"));
        for (const int line : m_ini.overExtendedLines())
            add(Severity::Error, line,
                joined(
                    "这个键用反斜杠续行超过 20 次，LinuxCNC 报告“Too many backslash line extends”，找不到这一节中它之后的键：请把它写成较少的行。",
                    "This key is continued with a backslash more than 20 times, so LinuxCNC reports \"Too many backslash line extends\" and finds no key of the section after it: write it on fewer lines！"));
        if (const std::optional<IniSection>& hidden = m_ini.headerBehindByteOrderMark())
            add(Severity::Error, 1,
                joined(
                    "文件以 UTF-8 字节顺序标记（BOM）开头，LinuxCNC 把它当作第一行的文字，认不出 [" +
                        hidden->name +
                        "] 段的标题，找不到其中的键：请在第一行写一行注释，或不带 BOM 保存文件。",
                    "The file starts with a UTF-8 byte-order mark (BOM), which LinuxCNC reads as text of the first line, so it does not see the header of [" +
                        hidden->name +
                        "] and finds none of its keys: put a comment on the first line, or save the file without a BOM！"));
    }

    // What the launcher (scripts/linuxcnc.in), check_config.tcl and task (initraj.cc) need.
    void launcherKeys() {
        const std::optional<std::string_view> version = m_ini.value("EMC", "VERSION");
        if (!version || *version != "1.1") {
            m_reportedKeys.insert("[EMC]VERSION");
            add(Severity::Error, lineOf("EMC", "VERSION"),
                joined(
                    "[EMC]VERSION 不是 1.1，LinuxCNC 不启动机器，而是先要用 update_ini 改写这个文件：请在 [EMC] 段写 VERSION = 1.1。",
                    "[EMC]VERSION is not 1.1, so LinuxCNC does not start the machine but first wants update_ini to rewrite this file: write VERSION = 1.1 in the [EMC] section！"));
        }
        missingKey(
            "TASK", "TASK",
            joined(
                "缺少 [TASK]TASK，LinuxCNC 报告“Can't execute TASK program”并退出：请在 [TASK] 段写 TASK = milltask。",
                "[TASK]TASK is missing, so LinuxCNC reports \"Can't execute TASK program\" and stops: write TASK = milltask in the [TASK] section！"));
        for (const std::string_view key : {"KINEMATICS", "JOINTS"})
            missingKey(
                "KINS", key,
                joined(
                    "缺少 " + reference("KINS", key) + "，check_config 报告“Missing [KINS]" +
                        std::string(key) + "=”，LinuxCNC 不启动：请在 [KINS] 段写上它（见示例 INI）。",
                    reference("KINS", key) + " is missing, so check_config reports \"Missing [KINS]" +
                        std::string(key) +
                        "=\" and LinuxCNC does not start: write it in the [KINS] section (see the example INI)！"));
        missingKey(
            "TRAJ", "ANGULAR_UNITS",
            joined(
                "缺少 [TRAJ]ANGULAR_UNITS，task 报告“emcTrajSetUnits failed”，LinuxCNC 不启动：请在 [TRAJ] 段写 ANGULAR_UNITS = degree。",
                "[TRAJ]ANGULAR_UNITS is missing, so task reports \"emcTrajSetUnits failed\" and LinuxCNC does not start: write ANGULAR_UNITS = degree in the [TRAJ] section！"));
    }

    void missingKey(std::string_view section, std::string_view key, std::string text) {
        if (m_ini.value(section, key))
            return;
        m_reportedKeys.insert(reference(section, key));
        add(Severity::Error, lineOf(section, key), std::move(text));
    }

    // A [JOINT_n] the HAL file reads from is needed; without the section task takes defaults
    // (1 unit/s), and so does an [AXIS_L] (iniaxis.cc).
    void sections() {
        if (!m_hal.jointsAsGenerated)
            return;
        for (std::size_t j = 0; j < m_hal.joints; ++j) {
            const std::string section = jointSection(j);
            if (m_ini.hasSection(section))
                continue;
            m_missingSections.insert(section);
            const bool read = std::any_of(m_hal.iniReferences.begin(), m_hal.iniReferences.end(),
                                          [&](const IniReference& r) { return r.section == section; });
            if (read)
                add(Severity::Error, 0,
                    joined(
                        "缺少 [" + section +
                            "] 段，HAL 文件读它的 SCALE 等键时 halcmd 报告“Ini variable ... not found”，LinuxCNC 不启动：请为每个轴写一个 [JOINT_n] 段（见示例 INI）。",
                        "The [" + section +
                            "] section is missing, so halcmd reports \"Ini variable ... not found\" where the HAL file reads its SCALE and other keys, and LinuxCNC does not start: write one [JOINT_n] section for each axis (see the example INI)！"));
            else
                add(Severity::Warning, 0,
                    joined(
                        "缺少 [" + section +
                            "] 段，LinuxCNC 给这个关节默认值（每秒 1 个单位）：请为每个轴写一个 [JOINT_n] 段。",
                        "The [" + section +
                            "] section is missing, so LinuxCNC gives the joint its defaults (1 unit per second): write one [JOINT_n] section for each axis！"));
        }
    }

    // The first word of the last [KINS]KINEMATICS and its coordinates= in capitals, as
    // check_config.tcl reads them: all of XYZABCUVW without one.
    std::pair<std::string, std::string> kinematicsOfLauncher() const {
        const std::vector<const IniEntry*> all = m_ini.findAll("KINS", "KINEMATICS");
        if (all.empty())
            return {};
        const std::string_view text = all.back()->value;
        const std::string module(text.substr(0, text.find_first_of(" \t")));
        const std::size_t at = text.find("coordinates=");
        if (at == std::string_view::npos)
            return {module, "XYZABCUVW"};
        const std::string_view rest = text.substr(at + 12);
        return {module, upperLetters(rest.substr(0, rest.find_first_of(" \t")))};
    }

    // check_config.tcl, which the launcher runs before anything else: for trivkins, joint n is the
    // axis of the n-th letter of coordinates=, and a joint's MIN_LIMIT above its axis's (-1e99 when
    // the axis has none), or MAX_LIMIT below it (+1e99), stops the start.
    void trivkinsLimits() {
        const auto [module, letters] = kinematicsOfLauncher();
        if (module != "trivkins")
            return;
        std::set<char> missingSaid;
        for (std::size_t j = 0; j < letters.size(); ++j) {
            const std::string joint = jointSection(j);
            const std::string axis = axisSection(letters[j]);
            for (const bool minimum : {true, false}) {
                const char* key = minimum ? "MIN_LIMIT" : "MAX_LIMIT";
                const std::optional<double> jointLimit = numberOf(joint, key);
                if (!jointLimit)
                    continue;
                const std::optional<double> axisLimit = numberOf(axis, key);
                const double limit = axisLimit.value_or(minimum ? -1e99 : 1e99);
                if (minimum ? *jointLimit <= limit : *jointLimit >= limit)
                    continue;
                if (!m_ini.hasSection(axis)) {
                    if (!missingSaid.insert(letters[j]).second)
                        continue;
                    add(Severity::Error, 0,
                        joined(
                            "缺少 [" + axis + "] 段，而 trivkins 把关节 " + std::to_string(j) + " 给了 " +
                                letters[j] +
                                " 轴：启动器的配置检查不通过（check_config validation failed），LinuxCNC 不启动：请写上这一段（见示例 INI）。",
                            "The [" + axis + "] section is missing while trivkins gives joint " +
                                std::to_string(j) + " to axis " + letters[j] +
                                ": the launcher's check of the configuration fails (check_config validation failed) "
                                "and LinuxCNC does not start: write that section (see the example INI)！"));
                    continue;
                }
                add(Severity::Error, lineOf(axis, key),
                    joined(
                        "[" + joint + "]" + key + " 超出了 [" + axis + "]" + key +
                            "：启动器的配置检查不通过（check_config validation failed），LinuxCNC 不启动：让轴的限位在关节的限位之内。",
                        "[" + joint + "]" + key + " lies outside [" + axis + "]" + key +
                            ": the launcher's check of the configuration fails (check_config validation failed) "
                            "and LinuxCNC does not start: keep the axis's limits within the joint's！"));
            }
        }
    }

    // halcmd replaces [SECTION]KEY by IniFile::Find's value (replace_vars): a key it cannot find
    // stops the file; the value's words become words of the command.
    void references() {
        std::set<std::string> seen;
        for (const IniReference& r : m_hal.iniReferences) {
            const std::string name = reference(r.section, r.key);
            if (!seen.insert(name).second || reported(r.section, r.key))
                continue;
            const IniEntry* entry = m_ini.find(r.section, r.key);
            if (entry == nullptr) {
                add(Severity::Error, m_ini.sectionLine(r.section),
                    joined("HAL 文件第 " + std::to_string(r.halLine) + " 行读取 " + name +
                               "，INI 中没有它，halcmd 报告“Ini variable '" + name +
                               "' not found”，LinuxCNC 不启动：请在 [" + r.section + "] 段写上 " + r.key +
                               "。",
                           "Line " + std::to_string(r.halLine) + " of the HAL file reads " + name +
                               ", which the INI lacks, so halcmd reports \"Ini variable '" + name +
                               "' not found\" and LinuxCNC does not start: write " + r.key + " in the [" +
                               r.section + "] section！"));
                continue;
            }
            if (!entry->hasValue) {
                add(Severity::Error, entry->line,
                    joined(
                        name + " 没有值，LinuxCNC 当它不存在，halcmd 报告“Ini variable '" + name +
                            "' not found”：请在等号后写上值。",
                        name +
                            " has no value, which LinuxCNC takes as no key, so halcmd reports \"Ini variable '" +
                            name + "' not found\": write the value after the equals sign！"));
                continue;
            }
            const std::string& value = entry->value;
            if (value.find('#') != std::string::npos) {
                add(Severity::Error, entry->line,
                    joined(
                        name +
                            " 的值里有 #，LinuxCNC 只把行首的 # 当注释，halcmd 会把 #  和后面的文字当作命令的参数而报错（如“setp requires 2 arguments”）：请把注释写在单独的一行。",
                        "The value of " + name +
                            " holds a #, and LinuxCNC takes # as a comment only at a line's start, so halcmd gets it and the words after it as more arguments and fails (such as \"setp requires 2 arguments\"): put the comment on a line of its own！"));
                continue;
            }
            if (std::find(kNumericKeys.begin(), kNumericKeys.end(), r.key) == kNumericKeys.end() ||
                readNumber(value))
                continue;
            if (holdsFullWidthDigit(value))
                add(Severity::Error, entry->line,
                    joined(
                        name + " 的值“" + value +
                            "”含有全角数字或符号，halcmd 不把它当作数字，LinuxCNC 不启动：请用半角（ASCII）数字重写。",
                        "The value \"" + value + "\" of " + name +
                            " holds full-width digits or signs, which halcmd reads as no number, so LinuxCNC does not start: type it again in ASCII digits！"));
            else if (value.find(',') != std::string::npos)
                add(Severity::Error, entry->line,
                    joined(
                        name + " 的值“" + value +
                            "”用逗号作小数点，halcmd 不把它当作数字，LinuxCNC 不启动：请用小数点“.”。",
                        "The value \"" + value + "\" of " + name +
                            " has a decimal comma, which halcmd reads as no number, so LinuxCNC does not start: write a decimal point \".\"！"));
            else
                add(Severity::Error, entry->line,
                    joined(
                        name + " 的值“" + value + "”不是数字，halcmd 报错，LinuxCNC 不启动：请写一个数字。",
                        "The value \"" + value + "\" of " + name +
                            " is no number, so halcmd fails and LinuxCNC does not start: write a number！"));
            m_reportedKeys.insert(name);
        }
    }

    // motmod makes joint.N pins for N below num_joints=[KINS]JOINTS.
    void jointCount() {
        const std::optional<std::string_view> value = m_ini.value("KINS", "JOINTS");
        const std::optional<long> joints = value ? readLeadingInteger(*value) : std::nullopt;
        if (!joints || reported("KINS", "JOINTS") || !m_hal.jointsAsGenerated)
            return;
        const std::string ini = std::to_string(*joints);
        const std::string file = std::to_string(m_hal.joints);
        const int line = lineOf("KINS", "JOINTS");
        if (*joints < static_cast<long>(m_hal.joints))
            add(Severity::Error, line,
                joined(
                    "[KINS]JOINTS = " + ini + "，但 HAL 文件有 " + file + " 个关节，motmod 不创建 joint." +
                        ini + " 的引脚，halcmd 报告引脚不存在，LinuxCNC 不启动：请写 JOINTS = " + file + "。",
                    "[KINS]JOINTS = " + ini + ", but the HAL file has " + file +
                        " joints, so motmod makes no pins of joint " + ini +
                        ", halcmd reports a pin that does not exist and LinuxCNC does not start: write JOINTS = " +
                        file + "！"));
        else if (*joints > static_cast<long>(m_hal.joints))
            add(Severity::Warning, line,
                joined(
                    "[KINS]JOINTS = " + ini + "，但 HAL 文件只有 " + file +
                        " 个关节，多出的关节没有步进发生器，永远不动，回零时会等待它：请写 JOINTS = " + file +
                        "。",
                    "[KINS]JOINTS = " + ini + ", but the HAL file has only " + file +
                        " joints, so the extra joints have no step generator and never move, and homing waits for them: write JOINTS = " +
                        file + "！"));
    }

    // trivkins gives joint n the n-th letter of coordinates= (all of XYZABCUVW without it), a
    // letter twice for a gantry; task's axis mask comes from [TRAJ]COORDINATES (XYZ without it,
    // initraj.cc). A joint past the letters of coordinates= has no axis and never moves in world
    // mode. The file's own letter of a joint is its name only: the letter the kinematics gives it
    // is the one the machine moves it as.
    void coordinates() {
        if (!m_hal.jointsAsGenerated || reported("KINS", "KINEMATICS"))
            return;
        const auto [module, kinsLetters] = kinematicsOfLauncher();
        const bool trivkins = module == "trivkins";
        const std::optional<std::string_view> traj = m_ini.value("TRAJ", "COORDINATES");
        const std::string trajLetters = traj ? upperLetters(*traj) : "XYZ";
        for (const JointOfFile& joint : m_hal.jointFacts) {
            const std::string fileLetter(1, joint.axisLetter);
            if (trivkins && joint.joint >= kinsLetters.size()) {
                add(Severity::Warning, lineOf("KINS", "KINEMATICS"),
                    joined("[KINS]KINEMATICS 的 coordinates= 没有 " + fileLetter + "，HAL 文件的 " +
                               fileLetter + " 轴永远不动：请写 coordinates= 加上所有轴的字母（如 XYZ）。",
                           "coordinates= of [KINS]KINEMATICS lacks " + fileLetter +
                               ", so the HAL file's axis " + fileLetter +
                               " never moves: write coordinates= with every axis letter (such as XYZ)！"));
                continue;
            }
            const char letter = trivkins ? kinsLetters[joint.joint] : joint.axisLetter;
            if (trajLetters.find(letter) == std::string::npos)
                add(Severity::Warning, lineOf("TRAJ", "COORDINATES"),
                    joined("[TRAJ]COORDINATES 没有 " + std::string(1, letter) + "，LinuxCNC 不接受 " +
                               std::string(1, letter) + " 轴的移动：请在 COORDINATES 中写上所有轴的字母。",
                           "[TRAJ]COORDINATES lacks " + std::string(1, letter) +
                               ", so LinuxCNC refuses moves of axis " + std::string(1, letter) +
                               ": write every axis letter in COORDINATES！"));
        }
    }

    // init_threads of src/emc/motion/motion.c: BASE_PERIOD 0 becomes the servo period, a servo
    // period below the base period fails, and the base thread exists only when the servo period
    // rounds to at least twice the base period.
    void periods() {
        const std::optional<double> base = numberOf("EMCMOT", "BASE_PERIOD");
        const std::optional<double> servo = numberOf("EMCMOT", "SERVO_PERIOD");
        if (!base || !servo || reported("EMCMOT", "BASE_PERIOD") || reported("EMCMOT", "SERVO_PERIOD"))
            return;
        // A servo period below the base period stops motmod; otherwise only the base thread is
        // missing, which matters to a file that adds a function to it.
        const bool badServo = *base > 0 && *servo < *base;
        if (!badServo && ((*base > 0 && *servo / *base + 0.5 >= 2) || !m_hal.addsToBaseThread))
            return;
        add(Severity::Error, lineOf("EMCMOT", "BASE_PERIOD"),
            joined(
                "BASE_PERIOD = " + number(*base) + " 不是正数或大于 SERVO_PERIOD 的三分之二（" +
                    number(*servo) +
                    "），motmod 不创建 base-thread（或报告“bad servo period”），HAL 文件的 addf ... base-thread 失败，LinuxCNC 不启动：请写 rpi5-halconf 给出的 BASE_PERIOD（如 25000）。",
                "BASE_PERIOD = " + number(*base) +
                    " is not positive or more than two thirds of SERVO_PERIOD (" + number(*servo) +
                    "), so motmod makes no base-thread (or reports \"bad servo period\"), the HAL file's addf ... base-thread fails and LinuxCNC does not start: write the BASE_PERIOD rpi5-halconf gives (such as 25000)！"));
        m_reportedKeys.insert("[EMCMOT]BASE_PERIOD");
    }

    // FindLinearUnits of emcIniFile.cc: a number of units per mm, or mm, metric, in, inch,
    // imperial in any letter case; anything else or nothing leaves 0, which emcTrajSetUnits
    // refuses.
    void units(std::string_view formUnit) {
        const std::optional<std::string_view> value = m_ini.value("TRAJ", "LINEAR_UNITS");
        // Units per mm: 1 for mm, 1 / 25.4 for inch; another number is a unit this check does not
        // compare.
        std::optional<double> perMm;
        if (value) {
            double read = 0;
            if (std::sscanf(std::string(*value).c_str(), "%lf", &read) == 1)
                perMm = read;
            else if (sameLetters(*value, "mm") || sameLetters(*value, "metric"))
                perMm = 1.0;
            else if (sameLetters(*value, "in") || sameLetters(*value, "inch") ||
                     sameLetters(*value, "imperial"))
                perMm = 1 / 25.4;
        }
        const int line = lineOf("TRAJ", "LINEAR_UNITS");
        if (!perMm || !(*perMm > 0)) {
            add(Severity::Error, line,
                joined(
                    "[TRAJ]LINEAR_UNITS 缺少或不是 mm、inch 之一，task 报告“emcTrajSetUnits failed”，LinuxCNC 不启动：请写 LINEAR_UNITS = mm 或 inch。",
                    "[TRAJ]LINEAR_UNITS is missing or none of mm and inch, so task reports \"emcTrajSetUnits failed\" and LinuxCNC does not start: write LINEAR_UNITS = mm or inch！"));
            return;
        }
        const bool formMillimetres = formUnit == "毫米";
        const bool millimetres = std::fabs(*perMm - 1.0) < 1e-6;
        const bool inches = std::fabs(*perMm * 25.4 - 1.0) < 1e-3;
        if ((!formMillimetres && formUnit != "英寸") || (!millimetres && !inches) ||
            millimetres == formMillimetres)
            return;
        const std::string_view ini = millimetres ? "mm" : "inch";
        const std::string_view form = formMillimetres ? "mm" : "inch";
        add(Severity::Warning, line,
            joined(
                "[TRAJ]LINEAR_UNITS 是 " + std::string(ini) + "，表单的单位是 " + std::string(formUnit) +
                    "，SCALE、速度和限位按不同的单位计算，机器的移动距离会错：请写 LINEAR_UNITS = " +
                    std::string(form) + "。",
                "[TRAJ]LINEAR_UNITS is " + std::string(ini) + " but the form's unit is " + std::string(form) +
                    ", so SCALE, velocities and limits count in another unit and the machine moves the wrong distances: write LINEAR_UNITS = " +
                    std::string(form) + "！"));
    }

    // halui makes its pins only when [HAL]HALUI starts it, and halui.home-all only with
    // [JOINT_0]HOME_SEQUENCE (halui.cc); a HALCMD that fails stops the launcher.
    void halui() {
        const bool started = m_ini.value("HAL", "HALUI").has_value();
        const bool homeAll = m_ini.value("JOINT_0", "HOME_SEQUENCE").has_value();
        bool feedsHomeAll = false;
        for (const IniEntry* entry : m_ini.findAll("HAL", "HALCMD")) {
            if (!entry->hasValue)
                break;
            if (entry->value.find("halui.") == std::string::npos)
                continue;
            const bool namesHomeAll = entry->value.find("halui.home-all") != std::string::npos;
            feedsHomeAll = feedsHomeAll || namesHomeAll;
            if (!started)
                add(Severity::Error, entry->line,
                    joined(
                        "这条 HALCMD 用到 halui 的引脚，但 [HAL] 段没有 HALUI = halui，halui 不启动，halcmd 报告引脚不存在，LinuxCNC 退出：请在 [HAL] 段写 HALUI = halui。",
                        "This HALCMD uses a pin of halui, but the [HAL] section has no HALUI = halui, so halui does not start, halcmd reports a pin that does not exist and LinuxCNC stops: write HALUI = halui in the [HAL] section！"));
            else if (namesHomeAll && !homeAll)
                add(Severity::Error, entry->line,
                    joined(
                        "[JOINT_0] 没有 HOME_SEQUENCE，halui 不创建 halui.home-all，这条 HALCMD 失败，LinuxCNC 退出：请在每个 [JOINT_n] 段写 HOME_SEQUENCE。",
                        "[JOINT_0] has no HOME_SEQUENCE, so halui makes no halui.home-all, this HALCMD fails and LinuxCNC stops: write HOME_SEQUENCE in every [JOINT_n] section！"));
        }
        if (m_hal.allHomeInput && !feedsHomeAll)
            add(Severity::Warning, m_ini.sectionLine("HAL"),
                joined(
                    "HAL 文件有“全部回零”输入，但没有 HALCMD 把它接到 halui.home-all，按下它什么也不做：请在 [HAL] 段加入 HALUI = halui 和 HALCMD = net all-home => halui.home-all。",
                    "The HAL file has an all-home input, but no HALCMD joins it to halui.home-all, so pressing it does nothing: add HALUI = halui and HALCMD = net all-home => halui.home-all to the [HAL] section！"));
    }

    // The step rate each joint needs against the top rate of its stepgen timing (step_timing.h).
    void stepRate(std::size_t j) {
        const std::string section = jointSection(j);
        const std::optional<double> base = numberOf("EMCMOT", "BASE_PERIOD");
        const std::optional<double> scale = numberOf(section, "SCALE");
        if (!base || *base <= 0 || !scale || reported(section, "SCALE") || reported("EMCMOT", "BASE_PERIOD"))
            return;
        if (*scale == 0) {
            add(Severity::Warning, lineOf(section, "SCALE"),
                joined(
                    "[" + section +
                        "]SCALE 是 0，stepgen 改用每单位 1 步，轴几乎不动：请写每毫米（或每英寸、每度）的步数。",
                    "[" + section +
                        "]SCALE is 0, so stepgen takes 1 step per unit instead and the axis hardly moves: write the steps per mm (or per inch, per degree)！"));
            return;
        }
        const JointOfFile* facts = j < m_hal.jointFacts.size() ? &m_hal.jointFacts[j] : nullptr;
        // A timing the file sets from the INI is the INI's; one the INI does not give as a number
        // is not known, and the rate is not judged.
        const auto timingOf = [&](std::optional<double> ns,
                                  const std::string& from) -> std::optional<double> {
            if (from.empty())
                return ns;
            const std::size_t close = from.find(']');
            if (!from.starts_with('[') || close == std::string::npos)
                return std::nullopt;
            return numberOf(from.substr(1, close - 1), from.substr(close + 1));
        };
        const std::optional<double> steplen =
            facts ? timingOf(facts->steplenNs, facts->steplenFrom) : std::nullopt;
        const std::optional<double> stepspace =
            facts ? timingOf(facts->stepspaceNs, facts->stepspaceFrom) : std::nullopt;
        if (facts &&
            ((!facts->steplenFrom.empty() && !steplen) || (!facts->stepspaceFrom.empty() && !stepspace)))
            return;
        const double topRate = topStepRate(*base, steplen, stepspace, m_hal.gpioResetInBaseThread);

        double velocity = numberOf(section, "MAX_VELOCITY").value_or(kDefaultMaxVelocity);
        int line = lineOf(section, "MAX_VELOCITY");
        if (facts != nullptr) {
            const std::string axis = axisSection(facts->axisLetter);
            const double axisVelocity = numberOf(axis, "MAX_VELOCITY").value_or(kDefaultMaxVelocity);
            if (axisVelocity > velocity && m_ini.find(axis, "MAX_VELOCITY") != nullptr) {
                velocity = axisVelocity;
                line = lineOf(axis, "MAX_VELOCITY");
            }
        }
        const double rate = velocity * std::fabs(*scale);
        m_needsOverHalfTheTopRate = m_needsOverHalfTheTopRate || rate > topRate / 2;
        if (rate <= kCloseToTopRate * topRate)
            return;
        const std::string numbers =
            number(velocity) + " × " + number(std::fabs(*scale)) + " = " + number(rate);
        const std::string percent = number(100 * rate / topRate) + " %";
        if (rate > topRate)
            add(Severity::Warning, line,
                joined(
                    "关节 " + std::to_string(j) + " 需要每秒 " + numbers + " 步，是 BASE_PERIOD = " +
                        number(*base) + " 时最高步频 " + number(topRate) + " 的 " + percent +
                        "，stepgen 跟不上，快速移动时出现跟随误差（最大到 FERROR）：请降低 MAX_VELOCITY 或 SCALE，或减小 BASE_PERIOD。",
                    "Joint " + std::to_string(j) + " needs " + numbers + " steps per second, " + percent +
                        " of the top rate " + number(topRate) + " at BASE_PERIOD = " + number(*base) +
                        ", so stepgen falls behind and fast moves lag up to FERROR: lower MAX_VELOCITY or SCALE, or shorten BASE_PERIOD！"));
        else
            add(Severity::Warning, line,
                joined("关节 " + std::to_string(j) + " 需要每秒 " + numbers +
                           " 步，已达 BASE_PERIOD = " + number(*base) + " 时最高步频 " + number(topRate) +
                           " 的 " + percent + "，抖动稍大就会丢步或出现跟随误差：请留出 5 % 以上的余量。",
                       "Joint " + std::to_string(j) + " needs " + numbers + " steps per second, " + percent +
                           " of the top rate " + number(topRate) + " at BASE_PERIOD = " + number(*base) +
                           ", so a little more jitter makes it lag: leave a margin of 5 % or more！"));
    }

    // stepgen.c: update_freq rounds steplen and stepspace to whole periods of make_pulses' thread,
    // and until make_pulses has run once it takes 50 us for that period. When the servo thread runs
    // first (about 1 start in 10 here, more on a loaded machine), a steplen of 1 ns becomes 50,000 ns
    // and stays two base periods long, which halves the top rate until LinuxCNC restarts. Setting the
    // timing again once the threads run makes stepgen round it afresh: the example INI does so with
    // HALCMD lines after a "start" and a short wait.
    bool setsStepTimingAfterStart() const {
        bool started = false;
        for (const IniEntry* command : m_ini.findAll("HAL", "HALCMD")) {
            const std::string_view text = command->value;
            if (text == "start")
                started = true;
            else if (started && text.starts_with("setp stepgen.") &&
                     text.find(".steplen") != std::string_view::npos)
                return true;
        }
        return false;
    }

    void stepgenStartUp() {
        if (!m_needsOverHalfTheTopRate || setsStepTimingAfterStart())
            return;
        add(Severity::Warning, m_ini.sectionLine("HAL"),
            joined(
                "LinuxCNC 的 stepgen 启动时有竞争：伺服线程先于基本线程运行时，脉冲长度按 50 µs 取整，直到重启前最高步频减半"
                "（约每 10 次启动 1 次），而这台机床需要的步频超过了一半：在 [HAL] 的 HALFILE 行后加上 HALCMD = start、"
                "HALCMD = loadusr -w sleep 0.05，再把 HAL 文件里每个关节的 setp stepgen.N.steplen、stepspace、dirhold、"
                "dirsetup 各写成一行 HALCMD（见示例 INI 和 docs/pi5.md）。",
                "LinuxCNC's stepgen has a start-up race: when the servo thread runs before the base thread, the "
                "step length is rounded to 50 us and the top step rate stays halved until a restart (about 1 start "
                "in 10), and this machine needs more than half of it: after the HALFILE lines of [HAL] add "
                "HALCMD = start, HALCMD = loadusr -w sleep 0.05 and, for every joint, the HAL file's setp "
                "stepgen.N.steplen, stepspace, dirhold and dirsetup lines as HALCMD lines (see the example INI "
                "and docs/pi5.md)！"));
    }

    // The HAL file sets stepgen.N.maxaccel from STEPGEN_MAXACCEL; below what motion commands
    // (MAX_ACCELERATION), stepgen falls behind and overshoots.
    void jointLimits(std::size_t j) {
        const std::string section = jointSection(j);
        const std::optional<double> stepgen = numberOf(section, "STEPGEN_MAXACCEL");
        if (!stepgen || reported(section, "STEPGEN_MAXACCEL"))
            return;
        const double motion = numberOf(section, "MAX_ACCELERATION").value_or(kDefaultMaxAcceleration);
        if (*stepgen >= motion)
            return;
        add(Severity::Warning, lineOf(section, "STEPGEN_MAXACCEL"),
            joined(
                "[" + section + "]STEPGEN_MAXACCEL 小于 MAX_ACCELERATION（" + number(*stepgen) + " < " +
                    number(motion) +
                    "），stepgen 跟不上运动控制器，会过冲和出现跟随误差：请写比 MAX_ACCELERATION 大约 25 % 的值。",
                "[" + section + "]STEPGEN_MAXACCEL is below MAX_ACCELERATION (" + number(*stepgen) + " < " +
                    number(motion) +
                    "), so stepgen cannot follow motion and overshoots with a following error: write about 25 % more than MAX_ACCELERATION！"));
    }

    // loadJoint's homing keys and homing.c's use of them.
    void homing(std::size_t j) {
        const std::string section = jointSection(j);
        if (m_missingSections.contains(section))
            return;
        const JointOfFile* facts = j < m_hal.jointFacts.size() ? &m_hal.jointFacts[j] : nullptr;
        if (!m_ini.value(section, "HOME_SEQUENCE"))
            add(Severity::Warning, lineOf(section, "HOME_SEQUENCE"),
                joined(
                    "[" + section +
                        "] 没有 HOME_SEQUENCE，“全部回零”跳过这个关节：请写 HOME_SEQUENCE = 0（同时回零的关节写同一个数）。",
                    "[" + section +
                        "] has no HOME_SEQUENCE, so home all leaves this joint out: write HOME_SEQUENCE = 0 (the same number for joints that home together)！"));
        const std::optional<double> search = numberOf(section, "HOME_SEARCH_VEL");
        if (facts != nullptr && !facts->homeSwitch && search && *search != 0)
            add(Severity::Warning, lineOf(section, "HOME_SEARCH_VEL"),
                joined(
                    "关节 " + std::to_string(j) +
                        " 没有接回零开关，但 HOME_SEARCH_VEL 不是 0，回零时它一直移动寻找开关，直到碰到限位或被停止：请写 HOME_SEARCH_VEL = 0.0 和 HOME_LATCH_VEL = 0.0，在原地回零。",
                    "Joint " + std::to_string(j) +
                        " has no home switch wired, but HOME_SEARCH_VEL is not 0, so homing moves it in search of a switch until a limit or a stop: write HOME_SEARCH_VEL = 0.0 and HOME_LATCH_VEL = 0.0 to home where it stands！"));
        if (facts != nullptr && facts->homeSharesLimit) {
            if (!isOn(section, "HOME_IGNORE_LIMITS"))
                add(Severity::Warning, lineOf(section, "HOME_IGNORE_LIMITS"),
                    joined(
                        "关节 " + std::to_string(j) +
                            " 的回零开关也是限位开关，但没有 HOME_IGNORE_LIMITS = YES，回零碰到开关时 LinuxCNC 当作超限而停止：请在 [" +
                            section + "] 段写 HOME_IGNORE_LIMITS = YES。",
                        "The home switch of joint " + std::to_string(j) +
                            " is also its limit switch, but HOME_IGNORE_LIMITS = YES is missing, so LinuxCNC stops on a limit when homing reaches the switch: write HOME_IGNORE_LIMITS = YES in the [" +
                            section + "] section！"));
        }
    }

    // A yes-or-no key of loadJoint (HOME_IS_SHARED, HOME_IGNORE_LIMITS) set: a non-zero number, YES or
    // TRUE, in any case.
    bool isOn(const std::string& section, std::string_view key) const {
        const std::optional<std::string_view> value = m_ini.value(section, key);
        const std::optional<long> number = value ? readLeadingInteger(*value) : std::nullopt;
        return value &&
               ((number && *number != 0) || sameLetters(*value, "YES") || sameLetters(*value, "TRUE"));
    }

    // One signal on several joints' home-sw-in (homing.c): a joint homing with HOME_SEARCH_VEL
    // searches for the switch, and every joint on it sees it close. Joints of one |HOME_SEQUENCE|
    // home at once, so one joint's switch stops the others where they stand. Joints homed one after
    // another need HOME_IS_SHARED only where a homed joint leaves the switch closed: the next one
    // then backs off a switch that never opens, up to a limit; with HOME_IS_SHARED it stops with
    // "Cannot home while shared home switch is closed". Whether HOME leaves the switch closed
    // depends on the machine, so that one is a note.
    void sharedHomeSwitches() {
        for (const SharedHomeSwitch& shared : m_hal.sharedHomeSwitches) {
            std::vector<std::size_t> searching;
            for (const std::size_t j : shared.joints) {
                const std::optional<double> search = numberOf(jointSection(j), "HOME_SEARCH_VEL");
                if (search && *search != 0)
                    searching.push_back(j);
            }
            if (searching.size() < 2)
                continue;
            std::string sections;
            for (const std::size_t j : searching)
                sections += (sections.empty() ? "[" : ", [") + jointSection(j) + "]";
            std::map<long, std::vector<std::size_t>> bySequence;
            for (const std::size_t j : searching)
                if (const std::optional<std::string_view> value =
                        m_ini.value(jointSection(j), "HOME_SEQUENCE"))
                    if (const std::optional<long> sequence = readLeadingInteger(*value))
                        if (std::labs(*sequence) <= kLastHomedSequence)
                            bySequence[std::labs(*sequence)].push_back(j);
            bool together = false;
            for (const auto& [sequence, joints] : bySequence) {
                if (joints.size() < 2)
                    continue;
                together = true;
                std::string same;
                for (const std::size_t j : joints)
                    same += (same.empty() ? "[" : ", [") + jointSection(j) + "]";
                add(Severity::Warning, lineOf(jointSection(joints[1]), "HOME_SEQUENCE"),
                    joined(
                        "信号 " + shared.signal + " 是 " + same +
                            " 共用的原点开关，而它们的 HOME_SEQUENCE 相同（" + std::to_string(sequence) +
                            "），“全部回零”时同时回零：一个关节压下开关，其他关节也在错误的位置停下：请给这些段各写一个不同的 "
                            "HOME_SEQUENCE（如 0、1、2，逐个回零），并都写 HOME_IS_SHARED = 1。",
                        "The signal " + shared.signal + " is one home switch of " + same +
                            ", and they have the same HOME_SEQUENCE (" + std::to_string(sequence) +
                            "), so home all homes them at once: when one joint closes the switch, the others "
                            "stop at the wrong place too: give each of these sections a HOME_SEQUENCE of its "
                            "own (such as 0, 1, 2, so that they home one after another) and HOME_IS_SHARED = 1！"));
            }
            if (together)
                continue;
            std::string lacking;
            int line = 0;
            for (const std::size_t j : searching)
                if (!isOn(jointSection(j), "HOME_IS_SHARED")) {
                    lacking += (lacking.empty() ? "[" : ", [") + jointSection(j) + "]";
                    line = line != 0 ? line : lineOf(jointSection(j), "HOME_IS_SHARED");
                }
            if (lacking.empty())
                continue;
            add(Severity::Note, line,
                joined(
                    "信号 " + shared.signal + " 是 " + sections + " 共用的原点开关，但 " + lacking +
                        " 没有 HOME_IS_SHARED = 1：若先回零的关节停在开关上，下一个关节回零时先退离一个不会松开的开关，"
                        "直到限位；检查不知道 HOME 是否离开开关：请在每段写 HOME_IS_SHARED = 1，这时回零停下并报告"
                        "“Cannot home while shared home switch is closed”。",
                    "The signal " + shared.signal + " is one home switch of " + sections + ", but " +
                        lacking +
                        " lack HOME_IS_SHARED = 1: where a joint homed before stays on the switch, the next "
                        "joint backs off a switch that never opens, up to a limit; the check cannot tell "
                        "whether HOME leaves the switch: write HOME_IS_SHARED = 1 in each, and homing then "
                        "stops with \"Cannot home while shared home switch is closed\"."));
        }
    }

    // do_homing_sequence of homing.c: home all runs sequence 0, 1, 2, ... and ends at the first
    // number no joint has; joints above it are left out.
    void homeSequence() {
        std::vector<std::pair<long, std::size_t>> sequences;
        for (std::size_t j = 0; j < m_hal.joints; ++j)
            if (const std::optional<std::string_view> value = m_ini.value(jointSection(j), "HOME_SEQUENCE"))
                if (const std::optional<long> sequence = readLeadingInteger(*value))
                    if (std::labs(*sequence) <= kLastHomedSequence)
                        sequences.emplace_back(std::labs(*sequence), j);
        std::set<long> numbers;
        for (const auto& [sequence, joint] : sequences)
            numbers.insert(sequence);
        long end = 1;
        while (numbers.contains(end))
            ++end;
        for (const auto& [sequence, joint] : sequences) {
            if (sequence <= end)
                continue;
            const std::string section = jointSection(joint);
            add(Severity::Warning, lineOf(section, "HOME_SEQUENCE"),
                joined("HOME_SEQUENCE 缺少 " + std::to_string(end) + "，“全部回零”到那里就结束，关节 " +
                           std::to_string(joint) + "（HOME_SEQUENCE = " + std::to_string(sequence) +
                           "）不回零：请从 0 起连续编号。",
                       "HOME_SEQUENCE lacks " + std::to_string(end) + ", where home all ends, so joint " +
                           std::to_string(joint) + " (HOME_SEQUENCE = " + std::to_string(sequence) +
                           ") is not homed: number the sequence from 0 without a gap！"));
        }
    }

    bool m_needsOverHalfTheTopRate = false;
    const IniFile& m_ini;
    const MachineOfFile& m_hal;
    std::vector<FileFinding> m_findings;
    std::set<std::string> m_missingSections;
    std::set<std::string, std::less<>> m_reportedKeys;
};

} // namespace

std::vector<FileFinding> checkIni(const IniFile& ini, const MachineOfFile& hal, std::string_view formUnit) {
    return Check(ini, hal).run(formUnit);
}

// A value's words as halcmd -i splits what it substitutes.
static std::vector<std::string> wordsOfValue(std::optional<std::string_view> value) {
    std::vector<std::string> words;
    std::string_view rest = value.value_or("");
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        words.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    return words;
}

LaunchContext launchContextOf(const IniFile& ini) {
    LaunchContext context;
    const std::optional<std::string_view> halui = ini.value("HAL", "HALUI");
    context.haluiLoaded = halui && *halui == "halui";
    if (const std::optional<std::string_view> joints = ini.value("KINS", "JOINTS"))
        if (const std::optional<long> count = readLeadingInteger(*joints); count && *count > 0)
            context.kinsJoints = static_cast<std::size_t>(*count);
    for (const IniEntry* command : ini.findAll("HAL", "HALCMD"))
        if (command->hasValue)
            context.iniHalCommands.push_back(command->value);
    context.kinematics = wordsOfValue(ini.value("KINS", "KINEMATICS"));
    context.motion = wordsOfValue(ini.value("EMCMOT", "EMCMOT"));
    return context;
}

} // namespace halconf
