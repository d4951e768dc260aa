// SPDX-License-Identifier: GPL-2.0-or-later
#include "filecheck/hal_file_check.h"

#include "filecheck/component_pins.h"
#include "filecheck/component_table.h"
#include "halfile/gpio_pin_name.h"
#include "halfile/halcmd_syntax.h"
#include "machine/axis_table.h"
#include "machine/kind_table.h"
#include "text/text_utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace halconf {

namespace {

struct FileFindingRule {
    FileFindingKind kind;
    Severity severity;
};

// What halcmd (src/hal/utils/halcmd.c, halcmd_commands.cc), hal_lib.c and the components do with
// each case: LinuxCNC stops loading (error), loads and misbehaves (warning), or the check does not
// know (note). The words are catalog/file_check_texts.h's.
constexpr std::array<FileFindingRule, 34> kFileFindingRules{{
    {FileFindingKind::RefusedLine, Severity::Error},
    {FileFindingKind::UnknownCommand, Severity::Error},
    {FileFindingKind::WrongArgumentCount, Severity::Error},
    {FileFindingKind::LoadedTwice, Severity::Error},
    {FileFindingKind::LoadRefused, Severity::Error},
    {FileFindingKind::GpioNoSuchLine, Severity::Error},
    {FileFindingKind::GpioLineTwice, Severity::Error},
    {FileFindingKind::NotChecked, Severity::Note},
    {FileFindingKind::NoSuchPin, Severity::Error},
    {FileFindingKind::NoSuchItem, Severity::Error},
    {FileFindingKind::NoSuchFunction, Severity::Error},
    {FileFindingKind::NoSuchThread, Severity::Error},
    {FileFindingKind::NoSuchSignal, Severity::Error},
    {FileFindingKind::FunctionAddedTwice, Severity::Error},
    {FileFindingKind::PinOnOtherSignal, Severity::Error},
    {FileFindingKind::TypesDiffer, Severity::Error},
    {FileFindingKind::TwoWriters, Severity::Error},
    {FileFindingKind::SignalNamedAsPin, Severity::Error},
    {FileFindingKind::BadValue, Severity::Error},
    {FileFindingKind::OutPinSet, Severity::Error},
    {FileFindingKind::ConnectedPinSet, Severity::Error},
    {FileFindingKind::ReadOnlyParamSet, Severity::Error},
    {FileFindingKind::SignalHasWriter, Severity::Error},
    {FileFindingKind::FunctionNeverRuns, Severity::Warning},
    {FileFindingKind::ReadersWithoutWriter, Severity::Warning},
    {FileFindingKind::InputGoesNowhere, Severity::Warning},
    {FileFindingKind::GpioLineUnused, Severity::Warning},
    {FileFindingKind::GpioOutputSkipped, Severity::Warning},
    {FileFindingKind::NetWithoutPin, Severity::Error},
    {FileFindingKind::MotionWithoutKinematics, Severity::Error},
    {FileFindingKind::NotFollowed, Severity::Note},
    {FileFindingKind::DelfRefused, Severity::Error},
    {FileFindingKind::AliasTaken, Severity::Error},
    {FileFindingKind::OutOfHalMemory, Severity::Error},
}};

static_assert(rowsFollowTheirKinds(kFileFindingRules),
              "one rule per file finding kind, in the order of the kinds");

// halcmd's commands (halcmd.c halcmd_commands[]): how many arguments each takes.
struct CommandShape {
    std::string_view name;
    int arguments;
    bool optional; // fewer may be given
    bool plus;     // more may be given
    bool removeArrows;
};

constexpr std::array<CommandShape, 38> kCommands{{
    {"addf", 2, false, true, false},
    {"alias", 3, false, false, false},
    {"delf", 2, true, false, false},
    {"delsig", 1, false, false, false},
    {"debug", 1, false, false, false},
    {"echo", 0, false, false, false},
    {"getp", 1, false, false, false},
    {"gets", 1, false, false, false},
    {"print", 1, true, false, false},
    {"ptype", 1, false, false, false},
    {"stype", 1, false, false, false},
    {"help", 1, true, false, false},
    {"linkpp", 2, false, false, true},
    {"linkps", 2, false, false, true},
    {"linksp", 2, false, false, true},
    {"list", 1, false, true, false},
    {"loadrt", 1, false, true, false},
    {"loadusr", 0, false, true, false},
    {"lock", 1, true, false, false},
    {"net", 1, false, true, true},
    {"newsig", 2, false, false, false},
    {"save", 2, true, false, false},
    {"setexact_for_test_suite_only", 0, false, false, false},
    {"setp", 2, false, false, false},
    {"sets", 2, false, false, false},
    {"show", 1, true, true, false},
    {"source", 1, false, false, false},
    {"start", 0, false, false, false},
    {"status", 1, true, false, false},
    {"stop", 0, false, false, false},
    {"unalias", 2, false, false, false},
    {"unecho", 0, false, false, false},
    {"unlinkp", 1, false, false, false},
    {"unload", 1, false, false, false},
    {"unloadrt", 1, false, false, false},
    {"unloadusr", 1, false, false, false},
    {"unlock", 1, true, false, false},
    {"waitusr", 1, false, false, false},
}};

const CommandShape* commandShape(std::string_view name) {
    for (const CommandShape& shape : kCommands)
        if (shape.name == name)
            return &shape;
    return nullptr;
}

std::string_view typeName(HalType type) {
    switch (type) {
    case HalType::Bit:
        return "bit";
    case HalType::Float:
        return "float";
    case HalType::S32:
        return "s32";
    case HalType::U32:
        return "u32";
    }
    return "";
}

// halcmd_commands.cc set_common(): how setp and sets read a value of each type.
bool valueReadsAs(const std::string& value, HalType type) {
    char* end = nullptr;
    switch (type) {
    case HalType::Bit:
        return value == "1" || value == "0" || strcasecmp(value.c_str(), "TRUE") == 0 ||
               strcasecmp(value.c_str(), "FALSE") == 0;
    case HalType::Float:
        std::strtod(value.c_str(), &end);
        break;
    case HalType::S32:
        std::strtol(value.c_str(), &end, 0);
        break;
    case HalType::U32:
        std::strtoul(value.c_str(), &end, 0);
        break;
    }
    return *end == '\0' || std::isspace(static_cast<unsigned char>(*end));
}

struct ItemState {
    HalType type;
    HalDir dir;
    std::string component;
    int signal = -1; // index in m_signals
};

struct SignalState {
    std::string name;
    std::optional<HalType> type; // nothing while only unchecked pins are on it
    std::string writer;
    int writerLine = 0;
    std::vector<std::string> readers;
    bool uncheckedMember = false; // a pin of a component without a table is on it
    bool setBySets = false;
    int firstLine = 0;
    std::size_t file = 0;             // the file of the session whose line made it
    std::size_t writerFile = 0;       // the file of writerLine
    std::vector<std::string> members; // every checked pin on it, for delsig and unlinkp
    bool deleted = false;             // delsig
};

struct FunctionState {
    std::string component;
    int loadLine = 0;
    std::string thread;
    std::size_t file = 0;
};

struct GpioLine {
    std::string name;
    bool input;
    int loadLine;
    std::size_t file = 0;
};

// The HAL of one session: what the files run into it have made so far. Each file's findings go to
// the list that beginFile() names.
class HalWalk {
public:
    explicit HalWalk(LaunchContext context) : m_context(std::move(context)) { startLauncher(); }

    void beginFile(std::string_view fileName, std::vector<FileFinding>& findings);
    void run(const HalCommand& command);
    // The machine's facts as the files so far left them.
    void finishFile();
    // What needs the whole picture, by file in the order they ran.
    std::vector<std::vector<FileFinding>> judgeWholePicture();
    const MachineOfFile& machine() const { return m_machine; }
    // From here on, names the walk cannot find are accepted: the HAL holds what it did not follow.
    void acceptUnknown() {
        m_blind = true;
        m_unfollowed = true;
    }

private:
    using ItemMap = std::unordered_map<std::string, ItemState>;
    void startLauncher();
    void say(FileFindingKind kind, int line, std::string_view value0 = {}, std::string_view value1 = {});
    ItemMap::iterator findItem(const std::string& name);
    bool accepted(std::string_view name) const { return m_blind || unchecked(name); }
    void stopFollowing(std::string_view what, int line);
    void alias(const std::vector<std::string>& words, int line);
    void unalias(const std::vector<std::string>& words, int line);
    void unlinkPin(const std::string& name, int line);
    void deleteSignal(const std::string& name, int line);
    SignalState* existingSignal(const std::string& name, int line);
    void deleteFunction(const std::vector<std::string>& words, int line);
    void recordIniReferences(const HalCommand& command);
    void addComponent(const ComponentLoad& load, std::string_view component, int line);
    void addFunctionTimes(const ComponentLoad& load, std::string_view component);
    bool unchecked(std::string_view name) const;
    void loadRealtime(const std::vector<std::string>& words, int line);
    void loadUser(const std::vector<std::string>& words, int line);
    void addFunction(const std::vector<std::string>& words, int line);
    void setValue(const std::string& name, const std::string& value, int line);
    void setSignal(const std::string& name, const std::string& value, int line);
    void newSignal(const std::string& name, const std::string& type, int line);
    void net(const std::string& signal, std::span<const std::string> pins, int line,
             bool pinNameAllowed = false);
    void recordStepgenTiming(const std::string& name, const std::string& value);
    std::optional<GpioPin> gpioWriter(const SignalState& signal) const;
    bool jointsAsGenerated();
    void fillJointFacts();
    void fillSharedHomeSwitches();

    LaunchContext m_context;
    MachineOfFile m_machine;
    std::vector<FileFinding>* m_findings = nullptr;
    std::size_t m_file = 0; // the files of the session, counted from 1
    std::optional<FileFindingKind> m_lastKind;
    // Set once a component without a table is loaded or a command is not followed: from there a
    // name the walk cannot find may well exist, and is accepted.
    bool m_blind = false;
    // Set once a command is not followed: what needs the whole picture is not judged from then.
    bool m_unfollowed = false;
    bool m_kinematicsLoaded = false;
    std::size_t m_itemsMade = 0; // pins, parameters and functions of the realtime modules loaded
    ItemMap m_items;
    std::unordered_map<std::string, std::string> m_aliasTarget; // alias -> the pin's own name
    std::unordered_map<std::string, std::string> m_aliasOf;     // the pin's own name -> its alias
    std::unordered_set<std::string> m_refusedSignals;           // named by a net halcmd refused
    std::unordered_set<std::string> m_refusedPins;              // named by a net halcmd refused
    std::unordered_map<std::string, int> m_signalIndex;
    std::vector<SignalState> m_signals;
    std::unordered_map<std::string, FunctionState> m_functions;
    std::vector<std::string> m_functionOrder;
    std::unordered_set<std::string> m_threads;
    std::unordered_map<std::string, int> m_loaded; // module -> its load line
    std::unordered_set<std::string> m_uncheckedPrefixes;
    std::unordered_set<std::string> m_iniReferences;
    std::vector<GpioLine> m_gpioLines;
    std::unordered_set<std::string> m_gpioSet; // lines whose -out pin setp gives a value
    struct Timing {
        std::optional<double> steplen;
        std::optional<double> stepspace;
        std::string steplenFrom;
        std::string stepspaceFrom;
    };
    std::unordered_map<std::size_t, Timing> m_timing;
};

// A word quoted in a finding, cut to a length a message can hold (at a UTF-8 character's start).
std::string quotable(std::string_view word) {
    constexpr std::size_t kLongestQuoted = 64;
    if (word.size() <= kLongestQuoted)
        return std::string(word);
    std::size_t end = kLongestQuoted;
    while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
        --end;
    return std::string(word.substr(0, end)) + "…";
}

void HalWalk::say(FileFindingKind kind, int line, std::string_view value0, std::string_view value1) {
    // halcmd reads a line longer than 1,023 bytes as several commands and may stop on each piece:
    // one finding of a kind a line is what the user needs.
    if (!m_findings->empty() && m_lastKind == kind && m_findings->back().line == line)
        return;
    m_lastKind = kind;
    m_findings->push_back({kFileFindingRules[static_cast<std::size_t>(kind)].severity,
                           line,
                           kind,
                           {quotable(value0), quotable(value1)}});
}

// The launcher (scripts/linuxcnc.in) starts io (iocontrol.0.*), halui when [HAL]HALUI names it,
// and loads tpmod and homemod, all before the first HAL file.
void HalWalk::startLauncher() {
    addComponent(*userComponent("io"), "iocontrol", 0);
    if (m_context.haluiLoaded.value_or(false))
        addComponent(*userComponent("halui"), "halui", 0);
    else if (!m_context.haluiLoaded)
        m_uncheckedPrefixes.insert("halui.");
    m_loaded.emplace("tpmod", 0);
    m_loaded.emplace("homemod", 0);
}

void HalWalk::beginFile(std::string_view fileName, std::vector<FileFinding>& findings) {
    ++m_file;
    m_findings = &findings;
    m_lastKind.reset();
    const std::size_t slash = fileName.find_last_of("/\\");
    m_machine.fileName = std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

// halpr_find_pin_by_name() (hal_lib.c) finds a pin by its name and by the name it had before an
// alias; the walk keeps each pin under that first name.
HalWalk::ItemMap::iterator HalWalk::findItem(const std::string& name) {
    if (const auto item = m_items.find(name); item != m_items.end())
        return item;
    if (const auto target = m_aliasTarget.find(name); target != m_aliasTarget.end())
        return m_items.find(target->second);
    return m_items.end();
}

void HalWalk::stopFollowing(std::string_view what, int line) {
    if (!m_unfollowed)
        say(FileFindingKind::NotFollowed, line, what);
    m_blind = true;
    m_unfollowed = true;
}

// halcmd_commands.cc do_alias_cmd(), hal_lib.c hal_pin_alias(): the new name must be no pin's name
// or alias; the pin keeps its first name too.
void HalWalk::alias(const std::vector<std::string>& words, int line) {
    const std::string& kind = words[1];
    const std::string& name = words[2];
    const std::string& newName = words[3];
    if (kind != "pin" && kind != "param")
        return stopFollowing("alias", line); // halcmd refuses it ("alias failed"), with no word of why
    const auto item = findItem(name);
    if (item == m_items.end()) {
        if (!accepted(name))
            say(FileFindingKind::NoSuchItem, line, name);
        return;
    }
    if (findItem(newName) != m_items.end())
        return say(FileFindingKind::AliasTaken, line, newName);
    if (const auto old = m_aliasOf.find(item->first); old != m_aliasOf.end())
        m_aliasTarget.erase(old->second);
    m_aliasOf[item->first] = newName;
    m_aliasTarget[newName] = item->first;
}

void HalWalk::unalias(const std::vector<std::string>& words, int line) {
    if (words[1] != "pin" && words[1] != "param")
        return stopFollowing("unalias", line);
    const auto item = findItem(words[2]);
    if (item == m_items.end()) {
        if (!accepted(words[2]))
            say(FileFindingKind::NoSuchItem, line, words[2]);
        return;
    }
    if (const auto old = m_aliasOf.find(item->first); old != m_aliasOf.end()) {
        m_aliasTarget.erase(old->second);
        m_aliasOf.erase(old);
    }
}

// hal_lib.c hal_unlink(): the pin leaves its signal; a pin on no signal is no error.
void HalWalk::unlinkPin(const std::string& name, int line) {
    const auto item = findItem(name);
    if (item == m_items.end() || isParam(item->second.dir)) {
        if (!accepted(name))
            say(FileFindingKind::NoSuchPin, line, name);
        return;
    }
    ItemState& state = item->second;
    if (state.signal < 0)
        return;
    SignalState& signal = m_signals[static_cast<std::size_t>(state.signal)];
    std::erase(signal.members, item->first);
    std::erase(signal.readers, item->first);
    if (signal.writer == item->first)
        signal.writer.clear();
    state.signal = -1;
}

// hal_lib.c hal_signal_delete(): every pin leaves the signal, and its name is free again.
void HalWalk::deleteSignal(const std::string& name, int line) {
    SignalState* const found = existingSignal(name, line);
    if (!found)
        return;
    SignalState& signal = *found;
    for (const std::string& member : signal.members)
        if (const auto item = m_items.find(member); item != m_items.end())
            item->second.signal = -1;
    signal.members.clear();
    signal.readers.clear();
    signal.writer.clear();
    signal.deleted = true;
    m_signalIndex.erase(name);
}

// hal_lib.c hal_del_funct_from_thread(): the function must be in that thread.
void HalWalk::deleteFunction(const std::vector<std::string>& words, int line) {
    if (words.size() < 3)
        return stopFollowing("delf", line); // halcmd gives hal_lib no thread name: not modelled
    const std::string& function = words[1];
    const std::string& thread = words[2];
    const auto known = m_functions.find(function);
    if (known == m_functions.end()) {
        if (!accepted(function) && !accepted(function + "."))
            say(FileFindingKind::NoSuchFunction, line, function);
        return;
    }
    if (!m_threads.count(thread)) {
        if (!m_blind && !holdsIniReference(thread))
            say(FileFindingKind::NoSuchThread, line, thread);
        return;
    }
    if (known->second.thread != thread)
        return say(FileFindingKind::DelfRefused, line, function, thread);
    known->second.thread.clear();
}

// hal_lib.c hal_export_funct(): every realtime function has FUNCT.time and its parameters
// FUNCT.tmax and FUNCT.tmax-increased (the table of LinuxCNC's modules holds them already).
void HalWalk::addFunctionTimes(const ComponentLoad& load, std::string_view component) {
    for (const std::string& function : load.functions) {
        m_items.try_emplace(function + ".time", ItemState{HalType::S32, HalDir::Out, std::string(component)});
        m_items.try_emplace(function + ".tmax",
                            ItemState{HalType::S32, HalDir::ReadWrite, std::string(component)});
        m_items.try_emplace(function + ".tmax-increased",
                            ItemState{HalType::Bit, HalDir::ReadOnly, std::string(component)});
    }
}

void HalWalk::addComponent(const ComponentLoad& load, std::string_view component, int line) {
    for (const HalItem& item : load.items)
        m_items.try_emplace(item.name, ItemState{item.type, item.dir, std::string(component)});
    for (const std::string& function : load.functions)
        if (m_functions.try_emplace(function, FunctionState{std::string(component), line, {}, m_file}).second)
            m_functionOrder.push_back(function);
    // hal_lib.c hal_create_thread(): each thread has THREAD.time and THREAD.tmax.
    for (const std::string& thread : load.threads) {
        m_threads.insert(thread);
        m_items.try_emplace(thread + ".time", ItemState{HalType::S32, HalDir::Out, std::string(component)});
        m_items.try_emplace(thread + ".tmax",
                            ItemState{HalType::S32, HalDir::ReadWrite, std::string(component)});
    }
    for (const std::string& prefix : load.uncheckedPrefixes)
        m_uncheckedPrefixes.insert(prefix);
}

// A name under a prefix whose pins are accepted unchecked: each of its beginnings that ends in
// '.' or '-' is looked up, so that the cost stays in the length of the name.
bool HalWalk::unchecked(std::string_view name) const {
    if (m_uncheckedPrefixes.empty())
        return false;
    std::string prefix;
    prefix.reserve(name.size());
    for (char c : name) {
        prefix.push_back(c);
        if ((c == '.' || c == '-') && m_uncheckedPrefixes.count(prefix))
            return true;
    }
    return false;
}

// [SECTION]KEY and [SECTION](KEY) as halcmd.c replace_vars() reads them.
void HalWalk::recordIniReferences(const HalCommand& command) {
    static constexpr std::string_view kKeyChars =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-_";
    for (const std::string_view word : command.words) {
        for (std::size_t open = word.find('['); open != std::string_view::npos;
             open = word.find('[', open + 1)) {
            const std::size_t close = word.find(']', open);
            if (close == std::string_view::npos)
                break;
            std::size_t keyStart = close + 1;
            std::size_t keyEnd = keyStart;
            if (keyStart < word.size() && word[keyStart] == '(') {
                ++keyStart;
                keyEnd = word.find(')', keyStart);
                if (keyEnd == std::string_view::npos)
                    break;
            } else {
                while (keyEnd < word.size() && kKeyChars.find(word[keyEnd]) != std::string_view::npos)
                    ++keyEnd;
            }
            if (keyEnd == keyStart)
                continue;
            IniReference reference{std::string(word.substr(open + 1, close - open - 1)),
                                   std::string(word.substr(keyStart, keyEnd - keyStart)), command.firstLine};
            if (m_iniReferences.insert(reference.section + "]" + reference.key).second)
                m_machine.iniReferences.push_back(std::move(reference));
            open = keyEnd > open ? keyEnd - 1 : open;
        }
    }
}

void HalWalk::loadRealtime(const std::vector<std::string>& words, int line) {
    std::string module = words[1];
    // The launcher's INI names motion ([EMCMOT]EMCMOT = motmod) and the kinematics
    // ([KINS]KINEMATICS, trivkins and its kind, which make no pins of their own).
    const bool fromIni = holdsIniReference(module);
    std::vector<std::string> args(words.begin() + 2, words.end());
    if (fromIni && module.starts_with("[EMCMOT]")) {
        module = "motmod";
        // halcmd -i puts the INI's words in place of the reference: the module and its arguments.
        if (!m_context.motion.empty()) {
            module = m_context.motion.front();
            args.insert(args.begin(), m_context.motion.begin() + 1, m_context.motion.end());
        }
    }
    if (m_loaded.count(module)) {
        say(FileFindingKind::LoadedTwice, line, module);
        return;
    }
    m_loaded.emplace(module, line);
    if (fromIni && module.starts_with("[KINS]")) {
        m_kinematicsLoaded = true;
        if (m_context.kinematics.empty()) {
            for (const std::string& prefix : kinematicsPrefixes())
                m_uncheckedPrefixes.insert(prefix);
            return;
        }
        module = m_context.kinematics.front();
        args.insert(args.begin(), m_context.kinematics.begin() + 1, m_context.kinematics.end());
    }
    if (module == "trivkins" || isKinematicsModule(module))
        m_kinematicsLoaded = true;
    // motmod links the kinematics' functions (kinematicsForward ...): rtapi_app cannot load it
    // before a kinematics module, and the launcher loads none itself.
    if (module == "motmod" && !m_kinematicsLoaded && !m_blind) {
        say(FileFindingKind::MotionWithoutKinematics, line);
        m_blind = true; // motion's pins, functions and threads are missing from here: one reason
        return;
    }
    LoadContext loadContext;
    loadContext.kinsJoints = m_context.kinsJoints;
    loadContext.itemsLeft = kHalItemsBound - std::min(m_itemsMade, kHalItemsBound);
    const ComponentLoad load = loadRealtimeComponent(module, args, loadContext);
    if (!load.known) {
        // It may make any pins, functions and threads (a kinematics module among them): from here
        // a name the walk cannot find is accepted.
        if (!m_blind)
            say(FileFindingKind::NotChecked, line, module);
        m_blind = true;
        m_kinematicsLoaded = true;
        return;
    }
    // A refused load line is the one reason: what the files name of that component afterwards is
    // not said again pin by pin (halcmd stops at the first error anyway).
    if (load.refusal != LoadRefusal::None)
        m_blind = true;
    switch (load.refusal) {
    case LoadRefusal::None:
        break;
    case LoadRefusal::GpioNoSuchLine:
        say(FileFindingKind::GpioNoSuchLine, line, load.refusalValue);
        return;
    case LoadRefusal::GpioLineTwice:
        say(FileFindingKind::GpioLineTwice, line, load.refusalValue);
        return;
    case LoadRefusal::OutOfHalMemory:
        say(FileFindingKind::OutOfHalMemory, line, module, load.refusalValue);
        return;
    default:
        say(FileFindingKind::LoadRefused, line, module, load.refusalValue);
        return;
    }
    m_itemsMade += load.items.size() + load.functions.size();
    addComponent(load, module, line);
    addFunctionTimes(load, module);
    for (const std::string& skipped : load.skippedLines)
        say(FileFindingKind::GpioOutputSkipped, line, skipped);
    if (module == "stepgen")
        m_machine.joints = load.stepTypes.size();
    if (module == "hal_gpio")
        for (const HalItem& item : load.items)
            if (const std::optional<GpioPin> pin = gpioPinOf(item.name);
                pin && pin->kind != GpioPinKind::InNot)
                m_gpioLines.push_back({std::string(pin->gpio), pin->kind == GpioPinKind::In, line, m_file});
}

// halcmd_commands.cc do_loadusr_cmd(): options, then the program and its arguments.
// Programs that make no HAL component and change nothing in HAL: halcmd's `loadusr -w` waits until
// they exit (`loadusr -w sleep 0.05` delays the commands after it).
constexpr std::array<std::string_view, 3> kProgramsWithoutHal = {"sleep", "true", "echo"};

void HalWalk::loadUser(const std::vector<std::string>& words, int line) {
    std::size_t at = 1;
    bool waitsForExit = false;
    for (; at < words.size() && words[at].starts_with("-"); ++at) {
        if (words[at] == "-w")
            waitsForExit = true;
        if ((words[at] == "-Wn" || words[at] == "-n") && at + 1 < words.size())
            ++at;
    }
    if (at >= words.size())
        return;
    std::string program = words[at];
    if (const std::size_t slash = program.rfind('/'); slash != std::string::npos)
        program.erase(0, slash + 1);
    if (waitsForExit && std::find(kProgramsWithoutHal.begin(), kProgramsWithoutHal.end(), program) !=
                            kProgramsWithoutHal.end())
        return;
    if (const std::optional<ComponentLoad> load = userComponent(program)) {
        addComponent(*load, program, line);
        return;
    }
    if (!m_blind)
        say(FileFindingKind::NotChecked, line, program);
    m_blind = true;
}

void HalWalk::addFunction(const std::vector<std::string>& words, int line) {
    const std::string& function = words[1];
    const std::string& thread = words[2];
    if (thread == "base-thread")
        m_machine.addsToBaseThread = true;
    const auto known = m_functions.find(function);
    if (known == m_functions.end()) {
        if (!accepted(function) && !accepted(function + "."))
            say(FileFindingKind::NoSuchFunction, line, function);
        return;
    }
    if (!known->second.thread.empty()) {
        say(FileFindingKind::FunctionAddedTwice, line, function);
        return;
    }
    if (!m_threads.count(thread) && !holdsIniReference(thread) && !m_blind)
        return say(FileFindingKind::NoSuchThread, line, thread);
    known->second.thread = thread;
    if (thread == "base-thread" &&
        (function == "hal_gpio.reset" || (function.starts_with("parport.") && function.ends_with(".reset"))))
        m_machine.gpioResetInBaseThread = true;
}

void HalWalk::recordStepgenTiming(const std::string& name, const std::string& value) {
    constexpr std::string_view kPrefix = "stepgen.";
    if (!name.starts_with(kPrefix))
        return;
    const std::size_t dot = name.find('.', kPrefix.size());
    if (dot == std::string::npos)
        return;
    const std::string_view field = std::string_view(name).substr(dot + 1);
    if (field != "steplen" && field != "stepspace")
        return;
    const std::size_t channel = std::strtoul(name.c_str() + kPrefix.size(), nullptr, 10);
    Timing& timing = m_timing[channel];
    std::optional<double> ns;
    if (!holdsIniReference(value))
        ns = static_cast<double>(std::strtoul(value.c_str(), nullptr, 0));
    (field == "steplen" ? timing.steplen : timing.stepspace) = ns;
    (field == "steplen" ? timing.steplenFrom : timing.stepspaceFrom) = ns ? std::string() : value;
}

void HalWalk::setValue(const std::string& name, const std::string& value, int line) {
    const auto item = findItem(name);
    if (item == m_items.end()) {
        if (!accepted(name))
            say(FileFindingKind::NoSuchItem, line, name);
        return;
    }
    const ItemState& state = item->second;
    if (state.dir == HalDir::Out)
        return say(FileFindingKind::OutPinSet, line, name);
    if (!isParam(state.dir) && state.signal >= 0)
        return say(FileFindingKind::ConnectedPinSet, line, name);
    if (state.dir == HalDir::ReadOnly)
        return say(FileFindingKind::ReadOnlyParamSet, line, name);
    if (!holdsIniReference(value) && !valueReadsAs(value, state.type))
        return say(FileFindingKind::BadValue, line, value, typeName(state.type));
    recordStepgenTiming(item->first, value);
    if (const std::optional<GpioPin> pin = gpioPinOf(item->first); pin && pin->kind == GpioPinKind::Out)
        m_gpioSet.emplace(pin->gpio);
}

// The signal of that name, or nothing, said where the walk knows there is none.
SignalState* HalWalk::existingSignal(const std::string& name, int line) {
    const auto index = m_signalIndex.find(name);
    if (index == m_signalIndex.end()) {
        if (!m_blind && !m_refusedSignals.count(name))
            say(FileFindingKind::NoSuchSignal, line, name);
        return nullptr;
    }
    return &m_signals[static_cast<std::size_t>(index->second)];
}

void HalWalk::setSignal(const std::string& name, const std::string& value, int line) {
    SignalState* const found = existingSignal(name, line);
    if (!found)
        return;
    SignalState& signal = *found;
    if (!signal.writer.empty())
        return say(FileFindingKind::SignalHasWriter, line, name);
    if (signal.type && !holdsIniReference(value) && !valueReadsAs(value, *signal.type))
        return say(FileFindingKind::BadValue, line, value, typeName(*signal.type));
    signal.setBySets = true;
}

void HalWalk::newSignal(const std::string& name, const std::string& type, int line) {
    static constexpr std::array<std::pair<std::string_view, HalType>, 4> kTypes{
        {{"bit", HalType::Bit}, {"float", HalType::Float}, {"s32", HalType::S32}, {"u32", HalType::U32}}};
    const auto known =
        std::find_if(kTypes.begin(), kTypes.end(), [&](const auto& t) { return t.first == type; });
    if (m_signalIndex.count(name) || known == kTypes.end())
        return; // halcmd refuses too; its words say why ("Unknown signal type", "newsig failed")
    m_signalIndex.emplace(name, static_cast<int>(m_signals.size()));
    m_signals.push_back({name, known->second, {}, 0, {}, false, false, line, m_file, m_file, {}, false});
}

// halcmd_commands.cc preflight_net_cmd() and do_net_cmd(): every pin is checked before any is
// linked, so a refused net links nothing; a net of no pin is refused. linkpp makes a signal of its
// first pin's name, which net refuses (`pinNameAllowed`).
void HalWalk::net(const std::string& signalName, std::span<const std::string> pins, int line,
                  bool pinNameAllowed) {
    if (pins.empty())
        return say(FileFindingKind::NetWithoutPin, line, signalName);
    const auto refuse = [&](FileFindingKind kind, std::string_view value0, std::string_view value1 = {}) {
        // What later lines say of this signal follows from this refusal.
        if (!m_signalIndex.count(signalName))
            m_refusedSignals.insert(signalName);
        m_refusedPins.insert(pins.begin(), pins.end());
        say(kind, line, value0, value1);
    };
    const auto existing = m_signalIndex.find(signalName);
    const int signalIndex = existing == m_signalIndex.end() ? -1 : existing->second;
    std::optional<HalType> type;
    std::string writer;
    if (signalIndex >= 0) {
        type = m_signals[static_cast<std::size_t>(signalIndex)].type;
        writer = m_signals[static_cast<std::size_t>(signalIndex)].writer;
    }
    std::vector<ItemMap::iterator> found(pins.size(), m_items.end());
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const auto item = findItem(pins[i]);
        if (item == m_items.end() || isParam(item->second.dir)) {
            if (!accepted(pins[i]))
                return refuse(FileFindingKind::NoSuchPin, pins[i]);
            continue;
        }
        ItemState& state = item->second;
        if (state.signal == signalIndex && signalIndex >= 0)
            continue;
        if (state.signal >= 0)
            return refuse(FileFindingKind::PinOnOtherSignal, pins[i],
                          m_signals[static_cast<std::size_t>(state.signal)].name);
        if (!type)
            type = state.type;
        if (*type != state.type)
            return refuse(FileFindingKind::TypesDiffer, signalName, pins[i]);
        if (state.dir == HalDir::Out || state.dir == HalDir::Io) {
            if (!writer.empty()) {
                const auto writerItem = m_items.find(writer);
                if (state.dir == HalDir::Out ||
                    (writerItem != m_items.end() && writerItem->second.dir == HalDir::Out))
                    return refuse(FileFindingKind::TwoWriters, signalName, writer);
            }
            if (state.dir == HalDir::Out || writer.empty())
                writer = item->first;
        }
        found[i] = item;
    }
    if (!pinNameAllowed) {
        const auto same = findItem(signalName);
        if (same != m_items.end() && !isParam(same->second.dir))
            return refuse(FileFindingKind::SignalNamedAsPin, signalName);
    }
    int index = signalIndex;
    if (index < 0) {
        index = static_cast<int>(m_signals.size());
        m_signalIndex.emplace(signalName, index);
        m_refusedSignals.erase(signalName);
        m_signals.push_back({signalName, type, {}, 0, {}, false, false, line, m_file, m_file, {}, false});
    }
    SignalState& signal = m_signals[static_cast<std::size_t>(index)];
    signal.type = type;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (found[i] == m_items.end()) {
            if (findItem(pins[i]) == m_items.end())
                signal.uncheckedMember = true;
            continue;
        }
        const std::string& pin = found[i]->first;
        ItemState& state = found[i]->second;
        state.signal = index;
        signal.members.push_back(pin);
        if (state.dir == HalDir::Out || (state.dir == HalDir::Io && signal.writer.empty())) {
            signal.writer = pin;
            signal.writerLine = line;
            signal.writerFile = m_file;
        } else if (state.dir == HalDir::In) {
            signal.readers.push_back(pin);
        }
    }
}

void HalWalk::run(const HalCommand& command) {
    const int line = command.firstLine;
    if (command.refused)
        return say(FileFindingKind::RefusedLine, line);
    if (command.words.empty())
        return;
    recordIniReferences(command);
    std::vector<std::string> words(command.words.begin(), command.words.end());
    const CommandShape* shape = commandShape(words[0]);
    if (!shape) {
        // halcmd.c parse_cmd1(): "NAME = VALUE" is setp.
        if (words.size() == 3 && words[1] == "=")
            return setValue(words[0], words[2], line);
        return say(FileFindingKind::UnknownCommand, line, words[0]);
    }
    if (shape->removeArrows)
        std::erase_if(words, [](const std::string& w) { return w == "<=" || w == "=>" || w == "<=>"; });
    const int given = static_cast<int>(words.size()) - 1;
    if ((given < shape->arguments && !shape->optional) || (given > shape->arguments && !shape->plus))
        return say(FileFindingKind::WrongArgumentCount, line, shape->name, std::to_string(shape->arguments));
    const std::string_view name = shape->name;
    if (name == "loadrt")
        loadRealtime(words, line);
    else if (name == "loadusr")
        loadUser(words, line);
    else if (name == "addf")
        addFunction(words, line);
    else if (name == "setp")
        setValue(words[1], words[2], line);
    else if (name == "sets")
        setSignal(words[1], words[2], line);
    else if (name == "newsig")
        newSignal(words[1], words[2], line);
    else if (name == "net")
        net(words[1], std::span<const std::string>(words).subspan(2), line);
    else if (name == "linkps")
        net(words[2], std::span<const std::string>(words).subspan(1, 1), line);
    else if (name == "linksp")
        net(words[1], std::span<const std::string>(words).subspan(2, 1), line);
    else if (name == "linkpp")
        net(words[1], std::span<const std::string>(words).subspan(1, 2), line, true);
    else if (name == "unlinkp")
        unlinkPin(words[1], line);
    else if (name == "delsig")
        deleteSignal(words[1], line);
    else if (name == "delf")
        deleteFunction(words, line);
    else if (name == "alias")
        alias(words, line);
    else if (name == "unalias")
        unalias(words, line);
    else if (name == "source" || name == "unload" || name == "unloadrt" || name == "unloadusr" ||
             name == "lock")
        stopFollowing(name, line);
}

std::optional<GpioPin> HalWalk::gpioWriter(const SignalState& signal) const {
    const std::optional<GpioPin> pin = gpioPinOf(signal.writer);
    if (pin && pin->kind != GpioPinKind::Out)
        return pin;
    return std::nullopt;
}

// Whether the joints are this program's: hal_gpio loaded, stepgen channel n taking joint n's
// motor-pos-cmd for each channel, and no other joint with a pin on a signal. A component without a
// table may sit beside them, a command not followed may not.
bool HalWalk::jointsAsGenerated() {
    if (m_unfollowed || m_machine.joints == 0 || !m_loaded.count("hal_gpio"))
        return false;
    for (std::size_t n = 0; n < m_machine.joints; ++n) {
        const auto command = findItem("stepgen." + std::to_string(n) + ".position-cmd");
        const auto joint = findItem("joint." + std::to_string(n) + ".motor-pos-cmd");
        // A joint motion does not make (num_joints=[KINS]JOINTS too small), named by a net the walk
        // refused, is the walk's error and the INI check's.
        if (joint == m_items.end() && m_refusedPins.count("stepgen." + std::to_string(n) + ".position-cmd"))
            continue;
        if (command == m_items.end() || joint == m_items.end() || command->second.signal < 0 ||
            command->second.signal != joint->second.signal)
            return false;
    }
    for (const auto& [name, item] : m_items) {
        if (item.signal < 0 || !name.starts_with("joint."))
            continue;
        if (std::strtoul(name.c_str() + 6, nullptr, 10) >= m_machine.joints)
            return false;
    }
    return true;
}

void HalWalk::fillJointFacts() {
    m_machine.jointFacts.clear();
    m_machine.jointsAsGenerated = jointsAsGenerated();
    for (std::size_t n = 0; n < m_machine.joints; ++n) {
        JointOfFile joint;
        joint.joint = n;
        joint.axisLetter = n < kAxisTable.size() ? kAxisTable[n].letter[0] : 'X';
        const std::string prefix = "joint." + std::to_string(n) + ".";
        auto inputOf = [&](std::string_view pin) -> std::optional<std::string> {
            const auto item = findItem(prefix + std::string(pin));
            if (item == m_items.end() || item->second.signal < 0)
                return std::nullopt;
            const SignalState& signal = m_signals[static_cast<std::size_t>(item->second.signal)];
            if (const std::optional<GpioPin> gpio = gpioWriter(signal))
                return std::string(gpio->gpio);
            return std::nullopt;
        };
        // A switch through another component (a debounce) is a switch too, of no known GPIO.
        auto driven = [&](std::string_view pin) {
            const auto item = findItem(prefix + std::string(pin));
            if (item == m_items.end() || item->second.signal < 0)
                return false;
            const SignalState& signal = m_signals[static_cast<std::size_t>(item->second.signal)];
            return !signal.writer.empty() || signal.uncheckedMember;
        };
        const std::optional<std::string> home = inputOf("home-sw-in");
        const std::optional<std::string> negative = inputOf("neg-lim-sw-in");
        const std::optional<std::string> positive = inputOf("pos-lim-sw-in");
        joint.homeSwitch = driven("home-sw-in");
        joint.limitSwitch = driven("neg-lim-sw-in") || driven("pos-lim-sw-in");
        joint.homeSharesLimit = home && (home == negative || home == positive);
        if (const auto timing = m_timing.find(n); timing != m_timing.end()) {
            joint.steplenNs = timing->second.steplen;
            joint.stepspaceNs = timing->second.stepspace;
            joint.steplenFrom = timing->second.steplenFrom;
            joint.stepspaceFrom = timing->second.stepspaceFrom;
        }
        m_machine.jointFacts.push_back(joint);
    }
}

// The facts of the machine as the files so far left it.
void HalWalk::finishFile() {
    for (const SignalState& signal : m_signals)
        if (!signal.deleted && signal.name == "all-home" && gpioWriter(signal)) {
            m_machine.allHomeInput = true;
            m_machine.allHomeLine = signal.writerLine;
        }
    fillJointFacts();
    fillSharedHomeSwitches();
}

// Motion joints whose home-sw-in pins sit on one signal that something drives.
void HalWalk::fillSharedHomeSwitches() {
    m_machine.sharedHomeSwitches.clear();
    std::map<int, std::set<std::size_t>> jointsOfSignal;
    std::map<int, std::set<std::size_t>> limitsOfSignal; // the joints whose limit pins it is on
    for (const auto& [name, item] : m_items) {
        if (item.signal < 0 || !name.starts_with("joint."))
            continue;
        const bool home = name.ends_with(".home-sw-in");
        if (!home && !name.ends_with(".neg-lim-sw-in") && !name.ends_with(".pos-lim-sw-in"))
            continue;
        const SignalState& signal = m_signals[static_cast<std::size_t>(item.signal)];
        if (signal.deleted || (signal.writer.empty() && !signal.uncheckedMember))
            continue;
        (home ? jointsOfSignal : limitsOfSignal)[item.signal].insert(
            std::strtoul(name.c_str() + 6, nullptr, 10));
    }
    for (const auto& [signal, joints] : jointsOfSignal) {
        if (joints.size() < 2)
            continue;
        const std::set<std::size_t>& limits = limitsOfSignal[signal];
        const bool alsoLimits =
            std::any_of(joints.begin(), joints.end(), [&](std::size_t j) { return limits.count(j) > 0; });
        m_machine.sharedHomeSwitches.push_back(
            {m_signals[static_cast<std::size_t>(signal)].name, {joints.begin(), joints.end()}, alsoLimits});
    }
}

// What needs the whole picture, once every file ran: each finding goes to the file whose line it
// names. After a command the walk does not follow, nothing of it is judged.
std::vector<std::vector<FileFinding>> HalWalk::judgeWholePicture() {
    std::vector<std::vector<FileFinding>> byFile(m_file);
    if (m_unfollowed)
        return byFile;
    const auto sayIn = [&](std::size_t file, FileFindingKind kind, int line, std::string_view value0,
                           std::string_view value1 = {}) {
        if (file == 0 || file > byFile.size())
            return;
        if (m_findings != &byFile[file - 1])
            m_lastKind.reset();
        m_findings = &byFile[file - 1];
        say(kind, line, value0, value1);
    };
    // A function matters when what it writes is wired: an output pin on a signal, or for hal_gpio
    // any pin (its output pins drive the Pi's lines). A function that names an instance ("and2.1")
    // writes that instance's pins, any other its component's. One that writes nothing wired
    // changes nothing when it never runs.
    std::unordered_set<std::string> wired; // components
    const std::set<std::string_view> functions(m_functionOrder.begin(), m_functionOrder.end());
    std::set<std::string_view> instances;   // functions with pins of their own
    std::set<std::string_view> wiredWithin; // those with one wired
    std::unordered_set<std::string_view> withFunctions;
    for (const auto& [function, state] : m_functions)
        withFunctions.insert(state.component);
    for (const auto& [name, item] : m_items) {
        const bool writes = item.signal >= 0 && (item.dir == HalDir::Out || item.dir == HalDir::Io ||
                                                 item.component == "hal_gpio");
        if (writes)
            wired.insert(item.component);
        if (!withFunctions.count(item.component))
            continue; // halui's and iocontrol's pins: no function writes them
        const std::string_view whole(name);
        for (std::size_t dot = whole.find('.'); dot != std::string_view::npos;
             dot = whole.find('.', dot + 1)) {
            const auto function = functions.find(whole.substr(0, dot));
            if (function == functions.end())
                continue;
            const std::string_view rest = whole.substr(dot);
            if (rest == ".time" || rest == ".tmax" || rest == ".tmax-increased")
                continue; // a function's own time says nothing of what it writes
            instances.insert(*function);
            if (writes)
                wiredWithin.insert(*function);
        }
    }
    for (const std::string& function : m_functionOrder) {
        const FunctionState& state = m_functions[function];
        const bool matters =
            instances.count(function) ? wiredWithin.count(function) > 0 : wired.count(state.component) > 0;
        if (state.thread.empty() && state.loadLine > 0 && matters)
            sayIn(state.file, FileFindingKind::FunctionNeverRuns, state.loadLine, function);
    }
    std::unordered_set<std::string> gpioNamed;
    for (const SignalState& signal : m_signals) {
        if (signal.deleted || signal.uncheckedMember)
            continue;
        for (const std::string& member : signal.readers)
            if (const std::optional<GpioPin> pin = gpioPinOf(member))
                gpioNamed.emplace(pin->gpio);
        if (const std::optional<GpioPin> pin = gpioWriter(signal)) {
            gpioNamed.emplace(pin->gpio);
            if (signal.readers.empty())
                sayIn(signal.writerFile, FileFindingKind::InputGoesNowhere, signal.writerLine, signal.name,
                      signal.writer);
        }
        // A signal without a writer holds the start value of its first pin (hal_lib.c hal_link), which
        // is what an unconnected pin reads too: harmless for motion's inputs (a home switch that is
        // not wired), but a GPIO output on it never moves its line.
        if (signal.writer.empty() && !signal.setBySets) {
            std::string outputs;
            for (const std::string& reader : signal.readers)
                if (const std::optional<GpioPin> pin = gpioPinOf(reader);
                    pin && pin->kind == GpioPinKind::Out)
                    outputs += (outputs.empty() ? "" : ", ") + reader;
            if (!outputs.empty())
                sayIn(signal.file, FileFindingKind::ReadersWithoutWriter, signal.firstLine, signal.name,
                      outputs);
        }
    }
    for (const GpioLine& line : m_gpioLines)
        if (!gpioNamed.count(line.name) && !m_gpioSet.count(line.name))
            sayIn(line.file, FileFindingKind::GpioLineUnused, line.loadLine, line.name);
    return byFile;
}

// halcmd's commands walked as they are read.
class WalkEveryCommand final : public HalcmdListener {
public:
    explicit WalkEveryCommand(HalWalk& walk) : m_walk(walk) {}
    void command(const HalCommand& command) override { m_walk.run(command); }
    void line(const PhysicalLine&) override {}

private:
    HalWalk& m_walk;
};

} // namespace

HalFileCheck checkHalFile(std::string_view text, std::string_view fileName, const LaunchContext& context) {
    HalSession session(context);
    HalFileCheck check = session.run(text, fileName);
    // The INI's [HAL]HALCMD lines run after the file: what they read of its signals counts
    // (net all-home => halui.home-all); their own faults are the INI check's.
    if (!context.iniHalCommands.empty()) {
        std::string commands;
        for (const std::string& command : context.iniHalCommands)
            commands += command + "\n";
        session.run(commands, "[HAL]HALCMD");
    }
    std::vector<std::vector<FileFinding>> wholePicture = session.finish();
    for (FileFinding& finding : wholePicture.front())
        check.findings.push_back(std::move(finding));
    return check;
}

struct HalSession::State {
    explicit State(LaunchContext context) : walk(std::move(context)) {}
    HalWalk walk;
};

HalSession::HalSession(LaunchContext context) : m_state(std::make_unique<State>(std::move(context))) {}
HalSession::~HalSession() = default;
HalSession::HalSession(HalSession&&) noexcept = default;
HalSession& HalSession::operator=(HalSession&&) noexcept = default;

HalFileCheck HalSession::run(std::string_view text, std::string_view fileName) {
    HalFileCheck check;
    HalWalk& walk = m_state->walk;
    walk.beginFile(fileName, check.findings);
    // A byte-order mark stays: halcmd reads it as part of the first word.
    WalkEveryCommand each(walk);
    readAsHalcmd(text, each);
    walk.finishFile();
    check.machine = walk.machine();
    return check;
}

std::vector<std::vector<FileFinding>> HalSession::finish() {
    return m_state->walk.judgeWholePicture();
}

void HalSession::acceptUnknownFromHere() {
    m_state->walk.acceptUnknown();
}

} // namespace halconf
