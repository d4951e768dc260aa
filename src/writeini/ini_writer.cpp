// SPDX-License-Identifier: GPL-2.0-or-later
#include "writeini/ini_writer.h"

#include "halfile/step_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace halconf {

namespace {

// One key line. `theirs`: a value the settings do not give, which a replaced INI's own value
// wins over.
constexpr double kDefaultAngularVelocity = 30.0; // degrees per second

struct Line {
    std::string key;
    std::string value;
    // Set only through fixed(). With an old INI at hand, DEBUG therefore keeps the value found
    // there, while VERSION, set through add(), is written as the writer has it.
    bool theirs = false;
    std::string comment; // whole comment lines before it, each ending in LF
};

// One INI section in the making. The lines stay in a vector, not a map, because their order is the
// order in the file and a key such as HALCMD stands there several times.
struct Section {
    std::string name;
    std::string comment;
    std::vector<Line> lines;

    void add(std::string key, std::string value, bool theirs = false, std::string comment = {}) {
        lines.push_back({std::move(key), std::move(value), theirs, std::move(comment)});
    }
    void fixed(std::string key, std::string value) { add(std::move(key), std::move(value), true); }
    // Returns the first line with this key, or null. The pointer goes into `lines`, so the next
    // add() may leave it dangling.
    const Line* find(std::string_view key) const {
        for (const Line& line : lines)
            if (line.key == key)
                return &line;
        return nullptr;
    }
};

// Strips spaces and tabs at both ends, so "  12 " becomes "12". Blank text must return early: with
// no character to keep there is no start for substr. Past that check the second search always
// finds something.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Rounds to the nearest whole number, halves away from zero, so that the text has no decimal
// point: 2500.5 gives "2501".
std::string nanoseconds(double ns) {
    return std::to_string(static_cast<long long>(std::llround(ns)));
}

// The letters in the order of axisFacts, which is also the joint numbering: in "XYZ", Z is joint
// 2. [KINS] and [TRAJ] both take their coordinates from here and so cannot disagree.
std::string letters(const MachineOfForm& form) {
    std::string text;
    for (const AxisOfForm& axis : form.axisFacts)
        text += axis.letter;
    return text;
}

class Writer {
public:
    Writer(const MachineSettings& settings, const MachineOfForm& form) : m_settings(settings), m_form(form) {}

    // The order here is the order in the file. Whatever the previous INI adds comes later, through
    // keepTheirLines.
    std::vector<Section> sections() {
        std::vector<Section> all;
        all.push_back(emc());
        all.push_back(display());
        all.push_back(task());
        all.push_back(rs274());
        all.push_back(emcmot());
        all.push_back(emcio());
        all.push_back(hal());
        all.push_back(kins());
        if (m_form.spindlePwm)
            all.push_back(spindle());
        all.push_back(traj());
        // Each axis is followed at once by its joint, so the comment that axis(0) carries stands
        // above the first pair and explains the units for those that follow.
        for (std::size_t j = 0; j < m_form.axisFacts.size(); ++j) {
            all.push_back(axis(j));
            all.push_back(joint(j));
        }
        return all;
    }

private:
    Section emc() const {
        Section s{"EMC", {}, {}};
        s.add("VERSION", "1.1");
        s.add("MACHINE", m_form.machineName);
        s.fixed("DEBUG", "0");
        return s;
    }

    Section display() const {
        Section s{"DISPLAY", "# LinuxCNC's own window; gmoccapy and qtdragon work too.\n", {}};
        s.fixed("DISPLAY", "axis");
        s.fixed("CYCLE_TIME", "0.100");
        s.fixed("POSITION_OFFSET", "MACHINE");
        s.fixed("POSITION_FEEDBACK", "ACTUAL");
        s.fixed("MAX_FEED_OVERRIDE", "1.2");
        return s;
    }

    static Section task() {
        Section s{"TASK", {}, {}};
        s.fixed("TASK", "milltask");
        s.fixed("CYCLE_TIME", "0.010");
        return s;
    }

    static Section rs274() {
        Section s{"RS274NGC", {}, {}};
        s.fixed("PARAMETER_FILE", "linuxcnc.var");
        return s;
    }

    Section emcmot() const {
        Section s{"EMCMOT", "# The motion controller and its threads (read by the HAL file).\n", {}};
        s.add("EMCMOT", "motmod");
        s.fixed("COMM_TIMEOUT", "1.0");
        // Only the explanation depends on whether the jitter was read; the period itself comes
        // from the form in either case.
        const std::string why =
            m_form.jitter == JitterState::Read
                ? "# The base thread's period in ns (read by the HAL file): the form's period jitter + step length\n"
                  "# + step space + margin, rounded up to a whole 5,000 ns (docs/pi5.md).\n"
                : "# The base thread's period in ns (read by the HAL file). The form has no period jitter: 25,000 ns\n"
                  "# fits a Pi 5 on LinuxCNC's real-time image with a worst jitter of 12 us; measure yours\n"
                  "# (docs/pi5.md) and type it in the form.\n";
        // Added without the `theirs` mark, so a period in the previous INI does not win over the
        // form's. A period changed by hand in the INI is replaced at the next export.
        s.add("BASE_PERIOD", std::to_string(m_form.basePeriodNs), false, why);
        s.add("SERVO_PERIOD", "1000000", false,
              "# The servo thread's period in ns (read by the HAL file).\n");
        return s;
    }

    static Section emcio() {
        Section s{"EMCIO", {}, {}};
        s.fixed("EMCIO", "io");
        s.fixed("CYCLE_TIME", "0.100");
        s.fixed("TOOL_TABLE", "tool.tbl");
        return s;
    }

    Section hal() const {
        Section s{"HAL", {}, {}};
        s.add("HALFILE", m_form.machineName, false,
              "# The HAL file rpi5-halconf exported beside this INI.\n");
        if (m_form.allHome) {
            s.add("HALUI", "halui", false,
                  "# The all-home input: halui homes every joint in HOME_SEQUENCE order.\n");
            s.add("HALCMD", "net all-home => halui.home-all");
        }
        // Without the race's risk the section ends here, and keepTheirLines drops such start-up
        // lines from an old INI, so they vanish once no axis needs them.
        if (!needsStartUpTiming())
            return s;
        std::string comment =
            "# LinuxCNC's stepgen has a start-up race: when the servo thread runs before the base thread has\n"
            "# made its first pulses, it rounds the step length with a 50 us period and halves the top step\n"
            "# rate until a restart. These lines start the threads, wait a moment and set each joint's step\n"
            "# timing again, the HAL file's own values (docs/pi5.md).\n";
        // The order of these lines matters: the threads must run before the wait, and the wait
        // must be over before the timings are set again. An edit to any of these texts must also
        // be made in keepTheirLines, which recognises old copies by them.
        s.add("HALCMD", "start", false, std::move(comment));
        s.add("HALCMD", "loadusr -w sleep 0.05");
        for (std::size_t j = 0; j < m_form.axisFacts.size(); ++j) {
            const AxisOfForm& a = m_form.axisFacts[j];
            // The joint number picks the stepgen channel: a step length of 2500 ns on the second
            // axis gives "setp stepgen.1.steplen 2500".
            const std::string channel = "setp stepgen." + std::to_string(j) + ".";
            // Each timing is optional. One that the form lacks gets no line, so the value the HAL
            // file set, if any, is left alone.
            for (const auto& [name, ns] :
                 {std::pair{"steplen", a.steplenNs}, std::pair{"stepspace", a.stepspaceNs},
                  std::pair{"dirhold", a.dirholdNs}, std::pair{"dirsetup", a.dirsetupNs}})
                if (ns)
                    s.add("HALCMD", channel + name + " " + nanoseconds(*ns));
        }
        return s;
    }

    // Over half the top rate a start lost to the race falls behind (docs/pi5.md, section 7).
    bool needsStartUpTiming() const {
        // One axis over the limit is enough to write the lines for all of them. With a top rate of
        // 40,000 steps per second, 25,000 needed is over half and counts; exactly 20,000 does not.
        // An axis without a step rate is passed over.
        for (std::size_t j = 0; j < m_form.axisFacts.size(); ++j)
            if (const std::optional<StepRate> rate =
                    stepRateOf(m_settings.axes[j], m_form.axisFacts[j], m_form))
                if (rate->needed > rate->top / 2)
                    return true;
        return false;
    }

    Section kins() const {
        Section s{"KINS", "# Trivial kinematics: one joint per axis (read by the HAL file).\n", {}};
        s.add("KINEMATICS", "trivkins coordinates=" + letters(m_form));
        s.add("JOINTS", std::to_string(m_form.axisFacts.size()));
        return s;
    }

    Section spindle() const {
        Section s{"SPINDLE_0", "# The spindle's top speed in rpm.\n", {}};
        s.add("MAX_FORWARD_VELOCITY", trimmed(m_settings.spindleTopSpeed));
        return s;
    }

    Section traj() const {
        Section s{"TRAJ", {}, {}};
        s.add("COORDINATES", letters(m_form));
        s.add("LINEAR_UNITS", m_form.inch ? "inch" : "mm");
        s.add("ANGULAR_UNITS", "degree");
        // The jog and feed limits: the fastest axis of each kind; without a rotary axis the angular
        // ones a rotary axis gets by default.
        double linear = 0;
        // Stays 0 when no rotary axis gives a velocity, which is the sign below to use the
        // default.
        double angular = 0;
        for (std::size_t j = 0; j < m_form.axisFacts.size(); ++j) {
            const double v = readSettingsNumber(m_settings.axes[j][AxisField::MaxVelocity]).value_or(0);
            // A reference, so one max() serves both kinds and degrees never mix with lengths.
            double& fastest = m_form.axisFacts[j].rotary ? angular : linear;
            fastest = std::max(fastest, v);
        }
        if (angular == 0)
            angular = kDefaultAngularVelocity;
        // A third of the top speed is the starting value: X at 60 and Y at 45 give a maximum of 60
        // and a default of 20. Without a rotary axis the angular pair is 30 and 10.
        s.add("DEFAULT_LINEAR_VELOCITY", settingsNumberText(linear / 3));
        s.add("MAX_LINEAR_VELOCITY", settingsNumberText(linear));
        s.add("DEFAULT_ANGULAR_VELOCITY", settingsNumberText(angular / 3));
        s.add("MAX_ANGULAR_VELOCITY", settingsNumberText(angular));
        s.fixed("NO_FORCE_HOMING", "1");
        return s;
    }

    std::string unitWords(const AxisOfForm& a) const {
        return a.rotary ? "degrees" : m_form.inch ? "inches" : "mm";
    }

    // Values go out as typed, only trimmed, so the INI shows the same digits as the settings. The
    // same four limits are repeated in joint().
    Section axis(std::size_t j) const {
        const AxisOfForm& a = m_form.axisFacts[j];
        const AxisSettings& v = m_settings.axes[j];
        Section s{std::string("AXIS_") + a.letter, {}, {}};
        // Only the first axis carries the note on units, as it holds for the sections after it.
        // The remark on degrees is added from the fourth axis on.
        if (j == 0)
            s.comment = "# Each axis and its joint: " + unitWords(a) + ", per second, per second squared" +
                        (m_form.axisFacts.size() > 3 ? " (degrees for A, B, C)" : "") + ".\n";
        s.add("MAX_VELOCITY", trimmed(v[AxisField::MaxVelocity]));
        s.add("MAX_ACCELERATION", trimmed(v[AxisField::MaxAcceleration]));
        s.add("MIN_LIMIT", trimmed(v[AxisField::MinLimit]));
        s.add("MAX_LIMIT", trimmed(v[AxisField::MaxLimit]));
        return s;
    }

    Section joint(std::size_t j) const {
        const AxisOfForm& a = m_form.axisFacts[j];
        const AxisSettings& v = m_settings.axes[j];
        Section s{"JOINT_" + std::to_string(j), {}, {}};
        s.add("TYPE", a.rotary ? "ANGULAR" : "LINEAR");
        s.add("MAX_VELOCITY", trimmed(v[AxisField::MaxVelocity]));
        s.add("MAX_ACCELERATION", trimmed(v[AxisField::MaxAcceleration]));
        // The typed text must become a number here because the step generator's limit is
        // calculated: 500 gives 625.
        const double acceleration = readSettingsNumber(v[AxisField::MaxAcceleration]).value_or(0);
        s.add("STEPGEN_MAXACCEL", settingsNumberText(acceleration * 1.25), false,
              "# The step generator's own limit (read by the HAL file): 25 % above MAX_ACCELERATION.\n");
        // An empty scale means that it is worked out from the mechanics. This one test decides the
        // SCALE value, its comment and whether the mechanics are written below.
        const std::string typed = trimmed(v[AxisField::Scale]);
        const std::string per = a.rotary ? "degree" : m_form.inch ? "inch" : "mm";
        std::string how;
        if (typed.empty()) {
            const auto f = [&](AxisField field) { return trimmed(v[field]); };
            const std::string gear = f(AxisField::ScrewTeeth) + "/" + f(AxisField::MotorTeeth);
            // Spells out the sum with the typed numbers, so a reader can check SCALE by hand: 200
            // steps x 8 microsteps x 20/20 teeth / 5 mm per turn is 320 steps per mm. With inches
            // the lead is a count of threads and multiplies instead.
            how = "# Steps per " + per + " (read by the HAL file) = " + f(AxisField::MotorSteps) +
                  " steps x " + f(AxisField::Microsteps) + " microsteps x " + gear + " teeth " +
                  (a.rotary      ? "/ " + f(AxisField::Lead) + " degrees per turn"
                   : m_form.inch ? "x " + f(AxisField::Lead) + " threads per inch"
                                 : "/ " + f(AxisField::Lead) + " mm per turn") +
                  (v.reversed ? ", turned round" : "") + ".\n";
        } else {
            how = "# Steps per " + per + " (read by the HAL file), as typed.\n";
        }
        const std::optional<double> scale = scaleOf(v, a, m_form.inch);
        // A typed scale is written as its own text and not through a number, so no digit is lost
        // or reformatted.
        s.add("SCALE", typed.empty() ? settingsNumberText(scale.value_or(0)) : typed, false, std::move(how));
        const bool rotary = a.rotary;
        // Rotary axes count in degrees even on an inch machine, so they keep 10.0 and not 0.4.
        const bool inch = m_form.inch && !rotary;
        // The following error that stops the machine: 10 mm (0.4 in, 10 degrees), as the example INI.
        s.fixed("FERROR", inch ? "0.4" : "10.0");
        // Marked as theirs like FERROR: limits that someone tuned in the INI survive the next
        // export.
        s.fixed("MIN_FERROR", inch ? "0.4" : "10.0");
        s.add("MIN_LIMIT", trimmed(v[AxisField::MinLimit]));
        s.add("MAX_LIMIT", trimmed(v[AxisField::MaxLimit]));
        if (homesOnItsSwitch(a)) {
            // The typed speeds carry no direction; it is added here. A search speed of 20 towards
            // the minimum is written as "-20", and the latch speed gets the same sign.
            const std::string sign = v.searchTowardsMax ? "" : "-";
            s.add("HOME", trimmed(v[AxisField::HomePosition]), false,
                  "# Homing on the switch: search at HOME_SEARCH_VEL (its sign is the direction), latch at\n"
                  "# HOME_LATCH_VEL, take HOME_OFFSET (the switch's position), then go to HOME.\n");
            s.add("HOME_OFFSET", trimmed(v[AxisField::HomeSwitchAt]));
            s.add("HOME_SEARCH_VEL", sign + trimmed(v[AxisField::SearchVelocity]));
            s.add("HOME_LATCH_VEL", sign + trimmed(v[AxisField::LatchVelocity]));
        } else {
            s.add(
                "HOME", "0.0", false,
                a.homeSharedByJoints
                    ? "# One switch is every joint's home and limits: LinuxCNC 2.9 ignores the limits only of the\n"
                      "# joint that homes, so the others would stop with \"joint N on limit switch error\" as it\n"
                      "# closes. The joint homes where it stands; the switch stays its limits. Wire each axis's\n"
                      "# home switch on an input of its own to home on it.\n"
                    : "# No home switch: the joint homes where it stands.\n");
            // Zeros for the offset and both speeds leave no search to run. They are written out,
            // not left off, so that old homing values in a previous INI are not carried over by
            // keepTheirLines.
            s.add("HOME_OFFSET", "0.0");
            s.add("HOME_SEARCH_VEL", "0.0");
            s.add("HOME_LATCH_VEL", "0.0");
        }
        // Written with or without a switch, since an all-home run still needs the order of the
        // joints.
        s.add("HOME_SEQUENCE", trimmed(v[AxisField::HomeSequence]));
        if (a.homeSharesLimit)
            s.add("HOME_IGNORE_LIMITS", "YES", false, "# The home switch is also a limit switch.\n");
        // Only a calculated SCALE has mechanics behind it. When a scale is typed these keys are
        // left out, and keepTheirLines does not bring back old HALCONF_ keys, so the file never
        // shows mechanics that do not belong to its SCALE.
        if (typed.empty())
            for (std::size_t i = 0; i < kMechanicsIniKeys.size(); ++i)
                s.add(std::string(kMechanicsIniKeys[i].second), trimmed(v[kMechanicsIniKeys[i].first]), false,
                      i == 0
                          ? "# The mechanics behind SCALE, for rpi5-halconf (LinuxCNC does not read them).\n"
                          : std::string());
        if (v.reversed && typed.empty())
            s.add("HALCONF_REVERSED", "YES");
        return s;
    }

    const MachineSettings& m_settings;
    const MachineOfForm& m_form;
};

// Tells whether a joint or axis section belongs to an axis the machine no longer has, so that its
// old lines are dropped. With three axes JOINT_3 and AXIS_A (place 3 in XYZABC) are beyond the
// count, JOINT_2 and AXIS_Z are not. Names of another shape, such as JOINT_10, give false.
bool beyondAxisCount(std::string_view section, const MachineOfForm& form) {
    if (section.starts_with("JOINT_")) {
        const std::string_view n = section.substr(6);
        return n.size() == 1 && n[0] >= '0' && n[0] <= '9' &&
               static_cast<std::size_t>(n[0] - '0') >= form.axisFacts.size();
    }
    if (section.starts_with("AXIS_") && section.size() == 6) {
        const std::string all = "XYZABC";
        const std::size_t at = all.find(section[5]);
        return at != std::string::npos && at >= form.axisFacts.size();
    }
    return false;
}

// The previous INI's lines the writer does not write, put where they stood.
void keepTheirLines(std::vector<Section>& sections, const IniFile& previous, const MachineOfForm& form) {
    // New sections wait in a list of their own and are appended at the end. `sections` thus does
    // not grow during the loop, and pointers into it stay good.
    std::vector<Section> added;
    const auto sectionNamed = [&](std::string_view name) -> Section* {
        for (std::vector<Section>* list : {&sections, &added})
            for (Section& s : *list)
                if (s.name == name)
                    return &s;
        return nullptr;
    };
    // Values the settings do not give: the INI's own.
    for (Section& s : sections)
        for (Line& line : s.lines)
            if (line.theirs)
                if (const std::optional<std::string_view> value = previous.value(s.name, line.key))
                    line.value = std::string(*value);
    // The names are taken before anything is added. This keeps apart the writer's sections, where
    // its own keys win, and foreign ones, which are copied line by line, repeated keys included.
    std::vector<std::string> ours;
    for (const Section& s : sections)
        ours.push_back(s.name);
    for (const IniEntry& entry : previous.entries()) {
        if (entry.section.empty() || !entry.hasValue || beyondAxisCount(entry.section, form))
            continue;
        const bool ourSection = std::find(ours.begin(), ours.end(), entry.section) != ours.end();
        // Looked up anew for each entry, because a push_back to `added` can move the sections a
        // former pointer led to.
        Section* target = sectionNamed(entry.section);
        if (ourSection) {
            const bool repeated = entry.key == "HALCMD" || entry.key == "HALFILE";
            // The writer's key stands. As a kept line is added to the same section, this also
            // drops the second copy of a hand-added key: the first one wins.
            if (!repeated && target->find(entry.key) != nullptr)
                continue;
            // The program's own keys come from the settings alone. One that was not written this
            // time is out of date and must not return.
            if (entry.key.starts_with("HALCONF_"))
                continue;
            if (repeated) {
                // The start-up lines are written afresh for the joints there are.
                if (entry.key == "HALCMD" &&
                    (entry.value == "start" || entry.value == "loadusr -w sleep 0.05" ||
                     entry.value.starts_with("setp stepgen.")))
                    continue;
                // HALCMD and HALFILE may stand many times, so the key alone does not tell whether
                // a line is there already; key and value together do. Without this test each
                // export would add another copy of the writer's own lines.
                const bool held = std::any_of(target->lines.begin(), target->lines.end(), [&](const Line& l) {
                    return l.key == entry.key && l.value == entry.value;
                });
                if (held)
                    continue;
            }
        } else if (target == nullptr) {
            added.push_back({entry.section, {}, {}});
            target = &added.back();
        }
        // Kept lines go to the end of their section in the order of the old file, without the
        // comments that stood above them.
        target->add(entry.key, entry.value);
    }
    for (Section& s : added)
        sections.push_back(std::move(s));
}

// The two fixed halves of the last line, with the 16 digits between them. writeIni and
// isUneditedWrittenIni share them; a change to either makes files sealed before it count as
// edited.
constexpr std::string_view kSealLead = "# rpi5-halconf ";
constexpr std::string_view kSealTail = ": the checksum of the lines above, as written.\n";

// FNV-1a, 64 bits, as 16 hexadecimal digits.
std::string checksumOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        // The cast matters for bytes from 0x80 up, as in UTF-8 text: where char is signed they
        // would be widened with ones and give another sum.
        hash ^= static_cast<unsigned char>(c);
        // Overflow is intended: unsigned arithmetic keeps the low 64 bits.
        hash *= 1099511628211ULL;
    }
    std::string text(16, '0');
    // Fills from the right, lowest four bits first, so leading zeros stay and the text is always
    // 16 digits long.
    for (std::size_t i = 0; i < 16; ++i)
        text[15 - i] = "0123456789abcdef"[(hash >> (4 * i)) & 0xF];
    return text;
}

} // namespace

// True only when the last line is a complete seal and its digits match the bytes before it. One
// changed byte, a line added after the seal or line ends turned into CRLF give false, and so does
// an empty file.
bool isUneditedWrittenIni(std::string_view bytes) {
    if (!bytes.ends_with(kSealTail))
        return false;
    // The search starts at the colon that opens the tail, not at the end, or it would find the
    // seal's own line feed. What it finds is the end of the line before; with none, the seal is
    // the whole text and starts at 0.
    const std::size_t start = bytes.rfind('\n', bytes.size() - kSealTail.size());
    const std::size_t lineStart = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view seal = bytes.substr(lineStart);
    // The exact length is tested before the digits are compared, so extra characters between the
    // two halves do not pass.
    return seal.starts_with(kSealLead) && seal.size() == kSealLead.size() + 16 + kSealTail.size() &&
           seal.substr(kSealLead.size(), 16) == checksumOf(bytes.substr(0, lineStart));
}

std::string iniFileNameOf(std::string_view machineName) {
    return std::string(machineName) + ".ini";
}

// Returns the whole text of the INI, or nothing when the settings have any finding; the writer's
// value_or(0) fallbacks rely on this check coming first. `previous` may be null, and then every
// value is the writer's own. Nothing is saved here: that is left to the caller.
std::optional<std::string> writeIni(const MachineSettings& settings, const MachineOfForm& form,
                                    const IniFile* previous) {
    if (!checkSettings(settings, form).empty())
        return std::nullopt;
    std::vector<Section> sections = Writer(settings, form).sections();
    if (previous != nullptr)
        keepTheirLines(sections, *previous, form);
    std::string text =
        "# The INI of the machine \"" + form.machineName +
        "\", written by rpi5-halconf with its HAL file \"" + form.machineName +
        "\".\n"
        "# Copy both files and tool.tbl into one folder on the Pi and start the machine with\n"
        "#   linuxcnc <folder>/" +
        iniFileNameOf(form.machineName) +
        "\n"
        "# Change the machine in rpi5-halconf's machine settings (Ctrl+M) and export again; a key added\n"
        "# here by hand is kept when the program writes this file again.\n";
    // Comments already end in a line feed, so they are put in front of their section or key as
    // they are.
    for (const Section& s : sections) {
        text += "\n";
        text += s.comment;
        text += "[" + s.name + "]\n";
        for (const Line& line : s.lines) {
            text += line.comment;
            text += line.key + " = " + line.value + "\n";
        }
    }
    text += "\n";
    // The sum covers everything up to here, the blank line included, and is taken before the seal
    // is appended. This must stay the last step: text added afterwards would make the file look
    // edited.
    text += std::string(kSealLead) + checksumOf(text) + std::string(kSealTail);
    return text;
}

} // namespace halconf
