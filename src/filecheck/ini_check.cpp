// SPDX-License-Identifier: GPL-2.0-or-later
#include "filecheck/ini_check.h"

#include "halfile/step_timing.h"
#include "machine/choice_lists.h"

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

// A finding's value as its words take it.
std::string valueOf(std::string_view value) {
    return std::string(value);
}

std::string valueOf(char letter) {
    return std::string(1, letter);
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
    void add(Severity severity, int line, FileFindingKind kind, std::vector<std::string> values) {
        m_findings.push_back({severity, line, kind, std::move(values)});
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
            add(Severity::Error, line, FileFindingKind::IniLoneCarriageReturn, {});
        for (const int line : m_ini.overExtendedLines())
            add(Severity::Error, line, FileFindingKind::IniOverExtendedLine, {});
        if (const std::optional<IniSection>& hidden = m_ini.headerBehindByteOrderMark())
            add(Severity::Error, 1, FileFindingKind::IniByteOrderMark, {valueOf(hidden->name)});
    }

    // What the launcher (scripts/linuxcnc.in), check_config.tcl and task (initraj.cc) need.
    void launcherKeys() {
        const std::optional<std::string_view> version = m_ini.value("EMC", "VERSION");
        if (!version || *version != "1.1") {
            m_reportedKeys.insert("[EMC]VERSION");
            add(Severity::Error, lineOf("EMC", "VERSION"), FileFindingKind::IniVersionNot11, {});
        }
        missingKey("TASK", "TASK", FileFindingKind::IniTaskMissing, {});
        for (const std::string_view key : {"KINEMATICS", "JOINTS"})
            missingKey("KINS", key, FileFindingKind::IniKinsKeyMissing,
                       {valueOf(reference("KINS", key)), valueOf(std::string(key))});
        missingKey("TRAJ", "ANGULAR_UNITS", FileFindingKind::IniAngularUnitsMissing, {});
    }

    void missingKey(std::string_view section, std::string_view key, FileFindingKind kind,
                    std::vector<std::string> values) {
        if (m_ini.value(section, key))
            return;
        m_reportedKeys.insert(reference(section, key));
        add(Severity::Error, lineOf(section, key), kind, std::move(values));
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
                add(Severity::Error, 0, FileFindingKind::IniJointSectionMissingRead, {valueOf(section)});
            else
                add(Severity::Warning, 0, FileFindingKind::IniJointSectionMissing, {valueOf(section)});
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
                    add(Severity::Error, 0, FileFindingKind::IniAxisSectionMissing,
                        {valueOf(axis), valueOf(std::to_string(j)), valueOf(letters[j])});
                    continue;
                }
                add(Severity::Error, lineOf(axis, key), FileFindingKind::IniJointLimitOutsideAxis,
                    {valueOf(joint), valueOf(key), valueOf(axis)});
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
                add(Severity::Error, m_ini.sectionLine(r.section), FileFindingKind::IniReferenceMissing,
                    {valueOf(std::to_string(r.halLine)), valueOf(name), valueOf(r.section), valueOf(r.key)});
                continue;
            }
            if (!entry->hasValue) {
                add(Severity::Error, entry->line, FileFindingKind::IniReferenceEmpty, {valueOf(name)});
                continue;
            }
            const std::string& value = entry->value;
            if (value.find('#') != std::string::npos) {
                add(Severity::Error, entry->line, FileFindingKind::IniReferenceHoldsHash, {valueOf(name)});
                continue;
            }
            if (std::find(kNumericKeys.begin(), kNumericKeys.end(), r.key) == kNumericKeys.end() ||
                readNumber(value))
                continue;
            if (holdsFullWidthDigit(value))
                add(Severity::Error, entry->line, FileFindingKind::IniFullWidthNumber,
                    {valueOf(name), valueOf(value)});
            else if (value.find(',') != std::string::npos)
                add(Severity::Error, entry->line, FileFindingKind::IniDecimalComma,
                    {valueOf(name), valueOf(value)});
            else
                add(Severity::Error, entry->line, FileFindingKind::IniNotANumber,
                    {valueOf(name), valueOf(value)});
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
            add(Severity::Error, line, FileFindingKind::IniFewerJoints, {valueOf(ini), valueOf(file)});
        else if (*joints > static_cast<long>(m_hal.joints))
            add(Severity::Warning, line, FileFindingKind::IniMoreJoints, {valueOf(ini), valueOf(file)});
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
                add(Severity::Warning, lineOf("KINS", "KINEMATICS"), FileFindingKind::IniKinematicsLacksAxis,
                    {valueOf(fileLetter)});
                continue;
            }
            const char letter = trivkins ? kinsLetters[joint.joint] : joint.axisLetter;
            if (trajLetters.find(letter) == std::string::npos)
                add(Severity::Warning, lineOf("TRAJ", "COORDINATES"), FileFindingKind::IniCoordinatesLackAxis,
                    {valueOf(std::string(1, letter))});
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
        add(Severity::Error, lineOf("EMCMOT", "BASE_PERIOD"), FileFindingKind::IniBasePeriodOutOfRange,
            {valueOf(number(*base)), valueOf(number(*servo))});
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
            add(Severity::Error, line, FileFindingKind::IniLinearUnitsMissing, {});
            return;
        }
        const bool formMillimetres = formUnit == UnitChoice[0];
        const bool millimetres = std::fabs(*perMm - 1.0) < 1e-6;
        const bool inches = std::fabs(*perMm * 25.4 - 1.0) < 1e-3;
        if ((!formMillimetres && formUnit != UnitChoice[1]) || (!millimetres && !inches) ||
            millimetres == formMillimetres)
            return;
        const std::string_view ini = millimetres ? "mm" : "inch";
        const std::string_view form = formMillimetres ? "mm" : "inch";
        add(Severity::Warning, line, FileFindingKind::IniUnitsDiffer,
            {valueOf(std::string(ini)), valueOf(std::string(formUnit)), valueOf(std::string(form))});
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
                add(Severity::Error, entry->line, FileFindingKind::IniHaluiNotStarted, {});
            else if (namesHomeAll && !homeAll)
                add(Severity::Error, entry->line, FileFindingKind::IniHomeAllWithoutSequence, {});
        }
        if (m_hal.allHomeInput && !feedsHomeAll)
            add(Severity::Warning, m_ini.sectionLine("HAL"), FileFindingKind::IniAllHomeNotJoined, {});
    }

    // The step rate each joint needs against the top rate of its stepgen timing (step_timing.h).
    void stepRate(std::size_t j) {
        const std::string section = jointSection(j);
        const std::optional<double> base = numberOf("EMCMOT", "BASE_PERIOD");
        const std::optional<double> scale = numberOf(section, "SCALE");
        if (!base || *base <= 0 || !scale || reported(section, "SCALE") || reported("EMCMOT", "BASE_PERIOD"))
            return;
        if (*scale == 0) {
            add(Severity::Warning, lineOf(section, "SCALE"), FileFindingKind::IniScaleZero,
                {valueOf(section)});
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
            add(Severity::Warning, line, FileFindingKind::IniStepRateOverTop,
                {valueOf(std::to_string(j)), valueOf(numbers), valueOf(number(*base)),
                 valueOf(number(topRate)), valueOf(percent)});
        else
            add(Severity::Warning, line, FileFindingKind::IniStepRateNearTop,
                {valueOf(std::to_string(j)), valueOf(numbers), valueOf(number(*base)),
                 valueOf(number(topRate)), valueOf(percent)});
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
        add(Severity::Warning, m_ini.sectionLine("HAL"), FileFindingKind::IniStepgenStartUpRace, {});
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
        add(Severity::Warning, lineOf(section, "STEPGEN_MAXACCEL"), FileFindingKind::IniStepgenAccelBelow,
            {valueOf(section), valueOf(number(*stepgen)), valueOf(number(motion))});
    }

    // loadJoint's homing keys and homing.c's use of them.
    void homing(std::size_t j) {
        const std::string section = jointSection(j);
        if (m_missingSections.contains(section))
            return;
        const JointOfFile* facts = j < m_hal.jointFacts.size() ? &m_hal.jointFacts[j] : nullptr;
        if (!m_ini.value(section, "HOME_SEQUENCE"))
            add(Severity::Warning, lineOf(section, "HOME_SEQUENCE"), FileFindingKind::IniNoHomeSequence,
                {valueOf(section)});
        const std::optional<double> search = numberOf(section, "HOME_SEARCH_VEL");
        if (facts != nullptr && !facts->homeSwitch && search && *search != 0)
            add(Severity::Warning, lineOf(section, "HOME_SEARCH_VEL"),
                FileFindingKind::IniSearchWithoutSwitch, {valueOf(std::to_string(j))});
        if (facts != nullptr && facts->homeSharesLimit) {
            if (!isOn(section, "HOME_IGNORE_LIMITS"))
                add(Severity::Warning, lineOf(section, "HOME_IGNORE_LIMITS"),
                    FileFindingKind::IniSharedLimitNotIgnored,
                    {valueOf(std::to_string(j)), valueOf(section)});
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
            std::string sections;
            for (const std::size_t j : searching)
                sections += (sections.empty() ? "[" : ", [") + jointSection(j) + "]";
            // The switch is their limit too: one joint homing onto it trips the others.
            if (shared.alsoLimits && !searching.empty()) {
                add(Severity::Warning, lineOf(jointSection(searching.front()), "HOME_SEARCH_VEL"),
                    FileFindingKind::IniSharedHomeAndLimits, {valueOf(shared.signal), valueOf(sections)});
                continue;
            }
            if (searching.size() < 2)
                continue;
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
                    FileFindingKind::IniSharedHomeSameSequence,
                    {valueOf(shared.signal), valueOf(same), valueOf(std::to_string(sequence))});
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
            add(Severity::Note, line, FileFindingKind::IniSharedHomeNotShared,
                {valueOf(shared.signal), valueOf(sections), valueOf(lacking)});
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
            add(Severity::Warning, lineOf(section, "HOME_SEQUENCE"), FileFindingKind::IniHomeSequenceGap,
                {valueOf(std::to_string(end)), valueOf(std::to_string(joint)),
                 valueOf(std::to_string(sequence))});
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
