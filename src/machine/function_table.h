// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halconf {

// Every machine function a row can bind to a pin, in the order the drop-down lists show them:
// the output functions first, then the input functions. The id is what the writer and the check
// compare; the label is what the window shows and what a row's `function` text holds.
enum class FunctionId : std::uint8_t {
    // Outputs.
    EstopOut,
    XStep,
    XDirection,
    YStep,
    YDirection,
    ZStep,
    ZDirection,
    AStep,
    ADirection,
    BStep,
    BDirection,
    CStep,
    CDirection,
    SpindleOn,
    SpindlePwm,
    CoolantFlood,
    AmplifierEnable,
    ChargePump,
    SpindleCw,
    SpindleCcw,
    CoolantMist,
    DigitalOut0,
    DigitalOut1,
    DigitalOut2,
    DigitalOut3,
    // Inputs.
    EstopIn,
    DigitalIn0,
    Probe,
    HomeX,
    HomeY,
    HomeZ,
    HomeA,
    AllHome,
    DigitalIn1,
    HandWheelA,
    HandWheelB,
    HandWheelX,
    HandWheelY,
    HandWheelZ,
    HandWheelAxisA,
    HandWheel10x,
    HandWheel100x,
    HomeB,
    HomeC,
    MinLimitX,
    MaxLimitX,
    BothLimitsX,
    HomeAndLimitsX,
    MinLimitY,
    MaxLimitY,
    BothLimitsY,
    HomeAndLimitsY,
    MinLimitZ,
    MaxLimitZ,
    BothLimitsZ,
    HomeAndLimitsZ,
    MinLimitA,
    MaxLimitA,
    BothLimitsA,
    HomeAndLimitsA,
    MinLimitB,
    MaxLimitB,
    BothLimitsB,
    HomeAndLimitsB,
    MinLimitC,
    MaxLimitC,
    BothLimitsC,
    HomeAndLimitsC,
    AllLimits,
    AllLimitsAndHomes,
    // No function: a row whose text is no label of its group.
    None,
};

inline constexpr std::size_t kFunctionCount = static_cast<std::size_t>(FunctionId::None);

constexpr std::size_t indexOf(FunctionId id) {
    return static_cast<std::size_t>(id);
}

// The switch inputs of a motion joint, as bits: the pins a switch function's net joins.
enum JointSwitchPin : unsigned {
    kHomeSwitchPin = 1U,
    kNegLimitPin = 2U,
    kPosLimitPin = 4U,
};
inline constexpr unsigned kBothLimitPins = kNegLimitPin | kPosLimitPin;
inline constexpr unsigned kHomeAndLimitPins = kHomeSwitchPin | kBothLimitPins;

// What a function is to its axis.
enum class AxisRole : std::uint8_t {
    None,
    Step,          // stepgen's step pin
    Direction,     // stepgen's dir pin
    Home,          // joint.N.home-sw-in
    MinLimit,      // joint.N.neg-lim-sw-in
    MaxLimit,      // joint.N.pos-lim-sw-in
    BothLimits,    // one switch on both limit pins
    HomeAndLimits, // one switch on the home pin and both limit pins
    HandWheel,     // lets the hand wheel jog the axis
};

// The axis of a function that names none, and of a switch on the pins of every joint.
inline constexpr std::uint8_t kNoAxis = 0xFF;
inline constexpr std::uint8_t kEveryAxis = 0xFE;

// One machine function: everything the lists, the writer, the reader and the check know of it.
struct MachineFunction {
    FunctionId id;
    RowGroup group;
    std::string_view label;     // the list's entry, byte for byte
    std::string_view english;   // the pin legend's name for it
    std::string_view signal;    // the net its routing line drives or reads
    std::string_view fragment;  // that line up to the row's GPIO: "net xstep => hal_gpio."
    std::string_view sourcePin; // output: the OUT pin that drives the signal once a row uses it
    unsigned jointPins;         // input: the joint switch pins its signal joins (JointSwitchPin bits)
    AxisRole role;
    std::uint8_t axis; // index of the axis table, kNoAxis or kEveryAxis
};

namespace detail {
using F = FunctionId;
using R = AxisRole;
inline constexpr RowGroup kOut = RowGroup::Output;
inline constexpr RowGroup kIn = RowGroup::Input;
inline constexpr unsigned kHome = kHomeSwitchPin;
inline constexpr unsigned kNeg = kNegLimitPin;
inline constexpr unsigned kPos = kPosLimitPin;
inline constexpr unsigned kBoth = kBothLimitPins;
inline constexpr unsigned kAll = kHomeAndLimitPins;
inline constexpr std::uint8_t kNo = kNoAxis;
inline constexpr std::uint8_t kEvery = kEveryAxis;
} // namespace detail

// Each output row hangs hal_gpio.<name>-out (an IN pin of the driver, written to the line) on a
// signal that another section drives: stepgen, spindle, iocontrol, the charge pump, or, for the
// functions with a source pin, a line written once after the spindle and coolant nets. Amplifier
// enable follows joint 0 alone.
// Each input makes hal_gpio.<name>-in the one writer of its net. The e-stop switch feeds
// iocontrol's enable input, the probe motion's probe input, the two digital inputs M66 P0 and
// P1; the home and limit switches feed the joint pins of their axis (or of every joint) through
// the nets that the joint blocks join; the hand-wheel rows complete the encoder, mux4 and jog
// wiring. "MPG-A" (phase A) already owns mpg-a, so the axis-A select has a net name of its own.
// All home has no reader: only halui can home all joints.
// clang-format off
inline constexpr std::array<MachineFunction, kFunctionCount> kFunctionTable{{
    {detail::F::EstopOut,        detail::kOut, "急停输出",   "ESTOP Out",        "estop-out",     "net estop-out   => hal_gpio.",       "", 0, detail::R::None, detail::kNo},
    {detail::F::XStep,           detail::kOut, "X轴脉冲",    "X Step",           "xstep",         "net xstep => hal_gpio.",            "", 0, detail::R::Step, 0},
    {detail::F::XDirection,      detail::kOut, "X轴方向",    "X Direction",      "xdir",          "net xdir => hal_gpio.",             "", 0, detail::R::Direction, 0},
    {detail::F::YStep,           detail::kOut, "Y轴脉冲",    "Y Step",           "ystep",         "net ystep => hal_gpio.",            "", 0, detail::R::Step, 1},
    {detail::F::YDirection,      detail::kOut, "Y轴方向",    "Y Direction",      "ydir",          "net ydir => hal_gpio.",             "", 0, detail::R::Direction, 1},
    {detail::F::ZStep,           detail::kOut, "Z轴脉冲",    "Z Step",           "zstep",         "net zstep => hal_gpio.",            "", 0, detail::R::Step, 2},
    {detail::F::ZDirection,      detail::kOut, "Z轴方向",    "Z Direction",      "zdir",          "net zdir => hal_gpio.",             "", 0, detail::R::Direction, 2},
    {detail::F::AStep,           detail::kOut, "A轴脉冲",    "A Step",           "astep",         "net astep => hal_gpio.",            "", 0, detail::R::Step, 3},
    {detail::F::ADirection,      detail::kOut, "A轴方向",    "A Direction",      "adir",          "net adir => hal_gpio.",             "", 0, detail::R::Direction, 3},
    {detail::F::BStep,           detail::kOut, "B轴脉冲",    "B Step",           "bstep",         "net bstep => hal_gpio.",            "", 0, detail::R::Step, 4},
    {detail::F::BDirection,      detail::kOut, "B轴方向",    "B Direction",      "bdir",          "net bdir => hal_gpio.",             "", 0, detail::R::Direction, 4},
    {detail::F::CStep,           detail::kOut, "C轴脉冲",    "C Step",           "cstep",         "net cstep => hal_gpio.",            "", 0, detail::R::Step, 5},
    {detail::F::CDirection,      detail::kOut, "C轴方向",    "C Direction",      "cdir",          "net cdir => hal_gpio.",             "", 0, detail::R::Direction, 5},
    {detail::F::SpindleOn,       detail::kOut, "主轴启动",   "Spindle ON",       "spindle-on",    "net spindle-on  => hal_gpio.",      "", 0, detail::R::None, detail::kNo},
    {detail::F::SpindlePwm,      detail::kOut, "主轴PWM",    "Spindle PWM",      "spindle-pwm",   "net spindle-pwm     => hal_gpio.",  "", 0, detail::R::None, detail::kNo},
    {detail::F::CoolantFlood,    detail::kOut, "冷却水",     "Coolant flood",    "coolant-flood", "net coolant-flood  <= hal_gpio.",   "", 0, detail::R::None, detail::kNo},
    {detail::F::AmplifierEnable, detail::kOut, "驱动器使能", "Amplifier Enable", "xenable",       "net xenable => hal_gpio.",          "", 0, detail::R::None, detail::kNo},
    {detail::F::ChargePump,      detail::kOut, "电荷泵",     "Charge Pump",      "charge-pump",   "net charge-pump => hal_gpio.",      "", 0, detail::R::None, detail::kNo},
    {detail::F::SpindleCw,       detail::kOut, "主轴正转",   "Spindle CW",       "spindle-cw",    "net spindle-cw => hal_gpio.",       "spindle.0.forward", 0, detail::R::None, detail::kNo},
    {detail::F::SpindleCcw,      detail::kOut, "主轴反转",   "Spindle CCW",      "spindle-ccw",   "net spindle-ccw => hal_gpio.",      "spindle.0.reverse", 0, detail::R::None, detail::kNo},
    {detail::F::CoolantMist,     detail::kOut, "喷雾冷却",   "Coolant mist",     "coolant-mist",  "net coolant-mist => hal_gpio.",     "iocontrol.0.coolant-mist", 0, detail::R::None, detail::kNo},
    {detail::F::DigitalOut0,     detail::kOut, "数字输出0",  "Digital out 0",    "dout-00",       "net dout-00 => hal_gpio.",          "motion.digital-out-00", 0, detail::R::None, detail::kNo},
    {detail::F::DigitalOut1,     detail::kOut, "数字输出1",  "Digital out 1",    "dout-01",       "net dout-01 => hal_gpio.",          "motion.digital-out-01", 0, detail::R::None, detail::kNo},
    {detail::F::DigitalOut2,     detail::kOut, "数字输出2",  "Digital out 2",    "dout-02",       "net dout-02 => hal_gpio.",          "motion.digital-out-02", 0, detail::R::None, detail::kNo},
    {detail::F::DigitalOut3,     detail::kOut, "数字输出3",  "Digital out 3",    "dout-03",       "net dout-03 => hal_gpio.",          "motion.digital-out-03", 0, detail::R::None, detail::kNo},

    {detail::F::EstopIn,         detail::kIn, "急停信号",     "ESTOP in",             "estop-ext",       "net estop-ext       <= hal_gpio.",             "", 0, detail::R::None, detail::kNo},
    {detail::F::DigitalIn0,      detail::kIn, "自动运行",     "Digital in 0",         "din-00",          "net din-00 motion.digital-in-00 <= hal_gpio.", "", 0, detail::R::None, detail::kNo},
    {detail::F::Probe,           detail::kIn, "对刀信号",     "Probe in",             "probe-in",        "net probe-in motion.probe-input <= hal_gpio.", "", 0, detail::R::None, detail::kNo},
    {detail::F::HomeX,           detail::kIn, "X轴原点",      "Home X",               "home-x",          "net home-x <= hal_gpio.",                      "", detail::kHome, detail::R::Home, 0},
    {detail::F::HomeY,           detail::kIn, "Y轴原点",      "Home Y",               "home-y",          "net home-y <= hal_gpio.",                      "", detail::kHome, detail::R::Home, 1},
    {detail::F::HomeZ,           detail::kIn, "Z轴原点",      "Home Z",               "home-z",          "net home-z <= hal_gpio.",                      "", detail::kHome, detail::R::Home, 2},
    {detail::F::HomeA,           detail::kIn, "A轴原点",      "Home A",               "home-a",          "net home-a <= hal_gpio.",                      "", detail::kHome, detail::R::Home, 3},
    {detail::F::AllHome,         detail::kIn, "全部回零",     "All home",             "all-home",        "net all-home        <= hal_gpio.",             "", 0, detail::R::None, detail::kNo},
    {detail::F::DigitalIn1,      detail::kIn, "暂停",         "Digital in 1",         "din-01",          "net din-01 motion.digital-in-01 <= hal_gpio.", "", 0, detail::R::None, detail::kNo},
    {detail::F::HandWheelA,      detail::kIn, "MPG-A",        "MPG phase A",          "mpg-a",           "net mpg-a encoder.0.phase-A <= hal_gpio.",     "", 0, detail::R::None, detail::kNo},
    {detail::F::HandWheelB,      detail::kIn, "MPG-B",        "MPG phase B",          "mpg-b",           "net mpg-b encoder.0.phase-B <= hal_gpio.",     "", 0, detail::R::None, detail::kNo},
    {detail::F::HandWheelX,      detail::kIn, "MPG-X轴",      "MPG axis X",           "mpg-x",           "net mpg-x axis.x.jog-enable <= hal_gpio.",     "", 0, detail::R::HandWheel, 0},
    {detail::F::HandWheelY,      detail::kIn, "MPG-Y轴",      "MPG axis Y",           "mpg-y",           "net mpg-y axis.y.jog-enable <= hal_gpio.",     "", 0, detail::R::HandWheel, 1},
    {detail::F::HandWheelZ,      detail::kIn, "MPG-Z轴",      "MPG axis Z",           "mpg-z",           "net mpg-z axis.z.jog-enable <= hal_gpio.",     "", 0, detail::R::HandWheel, 2},
    {detail::F::HandWheelAxisA,  detail::kIn, "MPG-A轴",      "MPG axis A",           "mpg-axis-a",      "net mpg-axis-a axis.a.jog-enable <= hal_gpio.", "", 0, detail::R::HandWheel, 3},
    {detail::F::HandWheel10x,    detail::kIn, "MPG-10X",      "MPG 10X",              "scale1",          "net scale1 mux4.0.sel0 <= hal_gpio.",          "", 0, detail::R::None, detail::kNo},
    {detail::F::HandWheel100x,   detail::kIn, "MPG-100X",     "MPG 100X",             "scale2",          "net scale2 mux4.0.sel1 <= hal_gpio.",          "", 0, detail::R::None, detail::kNo},
    {detail::F::HomeB,           detail::kIn, "B轴原点",      "Home B",               "home-b",          "net home-b <= hal_gpio.",                      "", detail::kHome, detail::R::Home, 4},
    {detail::F::HomeC,           detail::kIn, "C轴原点",      "Home C",               "home-c",          "net home-c <= hal_gpio.",                      "", detail::kHome, detail::R::Home, 5},
    {detail::F::MinLimitX,       detail::kIn, "X轴负限位",    "Minimum limit X",      "min-x",           "net min-x <= hal_gpio.",                       "", detail::kNeg, detail::R::MinLimit, 0},
    {detail::F::MaxLimitX,       detail::kIn, "X轴正限位",    "Maximum limit X",      "max-x",           "net max-x <= hal_gpio.",                       "", detail::kPos, detail::R::MaxLimit, 0},
    {detail::F::BothLimitsX,     detail::kIn, "X轴限位",      "Both limits X",        "both-x",          "net both-x <= hal_gpio.",                      "", detail::kBoth, detail::R::BothLimits, 0},
    {detail::F::HomeAndLimitsX,  detail::kIn, "X轴原点限位",  "Home + both limits X", "both-home-x",     "net both-home-x <= hal_gpio.",                 "", detail::kAll, detail::R::HomeAndLimits, 0},
    {detail::F::MinLimitY,       detail::kIn, "Y轴负限位",    "Minimum limit Y",      "min-y",           "net min-y <= hal_gpio.",                       "", detail::kNeg, detail::R::MinLimit, 1},
    {detail::F::MaxLimitY,       detail::kIn, "Y轴正限位",    "Maximum limit Y",      "max-y",           "net max-y <= hal_gpio.",                       "", detail::kPos, detail::R::MaxLimit, 1},
    {detail::F::BothLimitsY,     detail::kIn, "Y轴限位",      "Both limits Y",        "both-y",          "net both-y <= hal_gpio.",                      "", detail::kBoth, detail::R::BothLimits, 1},
    {detail::F::HomeAndLimitsY,  detail::kIn, "Y轴原点限位",  "Home + both limits Y", "both-home-y",     "net both-home-y <= hal_gpio.",                 "", detail::kAll, detail::R::HomeAndLimits, 1},
    {detail::F::MinLimitZ,       detail::kIn, "Z轴负限位",    "Minimum limit Z",      "min-z",           "net min-z <= hal_gpio.",                       "", detail::kNeg, detail::R::MinLimit, 2},
    {detail::F::MaxLimitZ,       detail::kIn, "Z轴正限位",    "Maximum limit Z",      "max-z",           "net max-z <= hal_gpio.",                       "", detail::kPos, detail::R::MaxLimit, 2},
    {detail::F::BothLimitsZ,     detail::kIn, "Z轴限位",      "Both limits Z",        "both-z",          "net both-z <= hal_gpio.",                      "", detail::kBoth, detail::R::BothLimits, 2},
    {detail::F::HomeAndLimitsZ,  detail::kIn, "Z轴原点限位",  "Home + both limits Z", "both-home-z",     "net both-home-z <= hal_gpio.",                 "", detail::kAll, detail::R::HomeAndLimits, 2},
    {detail::F::MinLimitA,       detail::kIn, "A轴负限位",    "Minimum limit A",      "min-a",           "net min-a <= hal_gpio.",                       "", detail::kNeg, detail::R::MinLimit, 3},
    {detail::F::MaxLimitA,       detail::kIn, "A轴正限位",    "Maximum limit A",      "max-a",           "net max-a <= hal_gpio.",                       "", detail::kPos, detail::R::MaxLimit, 3},
    {detail::F::BothLimitsA,     detail::kIn, "A轴限位",      "Both limits A",        "both-a",          "net both-a <= hal_gpio.",                      "", detail::kBoth, detail::R::BothLimits, 3},
    {detail::F::HomeAndLimitsA,  detail::kIn, "A轴原点限位",  "Home + both limits A", "both-home-a",     "net both-home-a <= hal_gpio.",                 "", detail::kAll, detail::R::HomeAndLimits, 3},
    {detail::F::MinLimitB,       detail::kIn, "B轴负限位",    "Minimum limit B",      "min-b",           "net min-b <= hal_gpio.",                       "", detail::kNeg, detail::R::MinLimit, 4},
    {detail::F::MaxLimitB,       detail::kIn, "B轴正限位",    "Maximum limit B",      "max-b",           "net max-b <= hal_gpio.",                       "", detail::kPos, detail::R::MaxLimit, 4},
    {detail::F::BothLimitsB,     detail::kIn, "B轴限位",      "Both limits B",        "both-b",          "net both-b <= hal_gpio.",                      "", detail::kBoth, detail::R::BothLimits, 4},
    {detail::F::HomeAndLimitsB,  detail::kIn, "B轴原点限位",  "Home + both limits B", "both-home-b",     "net both-home-b <= hal_gpio.",                 "", detail::kAll, detail::R::HomeAndLimits, 4},
    {detail::F::MinLimitC,       detail::kIn, "C轴负限位",    "Minimum limit C",      "min-c",           "net min-c <= hal_gpio.",                       "", detail::kNeg, detail::R::MinLimit, 5},
    {detail::F::MaxLimitC,       detail::kIn, "C轴正限位",    "Maximum limit C",      "max-c",           "net max-c <= hal_gpio.",                       "", detail::kPos, detail::R::MaxLimit, 5},
    {detail::F::BothLimitsC,     detail::kIn, "C轴限位",      "Both limits C",        "both-c",          "net both-c <= hal_gpio.",                      "", detail::kBoth, detail::R::BothLimits, 5},
    {detail::F::HomeAndLimitsC,  detail::kIn, "C轴原点限位",  "Home + both limits C", "both-home-c",     "net both-home-c <= hal_gpio.",                 "", detail::kAll, detail::R::HomeAndLimits, 5},
    {detail::F::AllLimits,       detail::kIn, "全部限位",     "All limits",           "all-limit",       "net all-limit <= hal_gpio.",                   "", detail::kBoth, detail::R::BothLimits, detail::kEvery},
    {detail::F::AllLimitsAndHomes, detail::kIn, "全部原点限位", "All limits + homes", "all-limit-home",  "net all-limit-home <= hal_gpio.",              "", detail::kAll, detail::R::HomeAndLimits, detail::kEvery},
}};
// clang-format on

// The row of a function; `id` is not None.
constexpr const MachineFunction& functionRow(FunctionId id) {
    return kFunctionTable[indexOf(id)];
}

// The label of a function as the lists show it; empty for None.
constexpr std::string_view labelOf(FunctionId id) {
    return id == FunctionId::None ? std::string_view{} : functionRow(id).label;
}

namespace detail {

// Whether a row is complete and fits its group: what a new row must hold for the lists, the
// writer, the reader and the check to serve it.
constexpr bool rowIsComplete(const MachineFunction& f, std::size_t index) {
    if (indexOf(f.id) != index || f.label.empty() || f.english.empty() || f.signal.empty())
        return false;
    // "net <signal> " opens the fragment, which ends where the GPIO name goes.
    if (!f.fragment.starts_with("net ") || !f.fragment.substr(4).starts_with(f.signal) ||
        f.fragment.size() <= 4 + f.signal.size() || f.fragment[4 + f.signal.size()] != ' ' ||
        !f.fragment.ends_with("hal_gpio."))
        return false;
    const bool axisFunction = f.role != AxisRole::None;
    if (axisFunction != (f.axis != kNoAxis))
        return false;
    if (f.group == RowGroup::Output) {
        // Outputs feed no joint pin; only step and direction name an axis.
        return f.jointPins == 0 && f.axis != kEveryAxis &&
               (f.role == AxisRole::None || f.role == AxisRole::Step || f.role == AxisRole::Direction);
    }
    // Inputs have no source pin; a switch role has the pins of that role, and only switches do.
    if (!f.sourcePin.empty())
        return false;
    switch (f.role) {
    case AxisRole::Home:
        return f.jointPins == kHomeSwitchPin && f.axis != kEveryAxis;
    case AxisRole::MinLimit:
        return f.jointPins == kNegLimitPin && f.axis != kEveryAxis;
    case AxisRole::MaxLimit:
        return f.jointPins == kPosLimitPin && f.axis != kEveryAxis;
    case AxisRole::BothLimits:
        return f.jointPins == kBothLimitPins;
    case AxisRole::HomeAndLimits:
        return f.jointPins == kHomeAndLimitPins;
    case AxisRole::HandWheel:
        return f.jointPins == 0 && f.axis != kEveryAxis;
    case AxisRole::Step:
    case AxisRole::Direction:
        return false;
    case AxisRole::None:
        break;
    }
    return f.jointPins == 0;
}

// Each row complete; outputs before inputs; labels unique within their group (the row's text is
// matched within its group), signals and English names unique overall.
constexpr bool functionTableHolds() {
    for (std::size_t i = 0; i < kFunctionTable.size(); ++i) {
        const MachineFunction& f = kFunctionTable[i];
        if (!rowIsComplete(f, i))
            return false;
        if (i > 0 && f.group == RowGroup::Output && kFunctionTable[i - 1].group == RowGroup::Input)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            const MachineFunction& g = kFunctionTable[j];
            if ((f.group == g.group && f.label == g.label) || f.signal == g.signal || f.english == g.english)
                return false;
        }
    }
    return true;
}

} // namespace detail

static_assert(detail::functionTableHolds(),
              "every function row complete, in id order, outputs first, labels and nets unique");

// The rows of the table that `keep` takes, each made into what `make` gives, in table order: the
// lists that the other rooms read are made so. Both are lambdas without captures.
template <class Keep, class Make> constexpr auto functionsWhere(Keep keep, Make make) {
    constexpr std::size_t n = [] {
        std::size_t count = 0;
        for (const MachineFunction& f : kFunctionTable)
            count += Keep{}(f) ? 1 : 0;
        return count;
    }();
    std::array<decltype(make(kFunctionTable[0])), n> rows{};
    std::size_t i = 0;
    for (const MachineFunction& f : kFunctionTable)
        if (keep(f))
            rows[i++] = make(f);
    return rows;
}

namespace detail {

// The function a text names in its group is found by a hash of its length and three of its
// bytes, in a table of twice as many slots as functions and more: a probe or two and one compare.
inline constexpr std::size_t kLabelSlotCount = 256;

constexpr std::size_t labelSlot(RowGroup group, std::string_view text) {
    std::size_t h = text.size() * 0x9E3779B1U + (group == RowGroup::Input ? 0x7FU : 0U);
    h = (h ^ static_cast<unsigned char>(text.front())) * 0x01000193U;
    h = (h ^ static_cast<unsigned char>(text[text.size() / 2])) * 0x01000193U;
    h = (h ^ static_cast<unsigned char>(text.back())) * 0x01000193U;
    return (h >> 8) & (kLabelSlotCount - 1);
}

inline constexpr std::size_t kLongestLabel = [] {
    std::size_t longest = 0;
    for (const MachineFunction& f : kFunctionTable)
        longest = f.label.size() > longest ? f.label.size() : longest;
    return longest;
}();

inline constexpr std::array<FunctionId, kLabelSlotCount> kLabelSlots = [] {
    std::array<FunctionId, kLabelSlotCount> ids{};
    ids.fill(FunctionId::None);
    for (const MachineFunction& f : kFunctionTable) {
        std::size_t slot = labelSlot(f.group, f.label);
        while (ids[slot] != FunctionId::None)
            slot = (slot + 1) & (kLabelSlotCount - 1);
        ids[slot] = f.id;
    }
    return ids;
}();

static_assert(kFunctionCount * 2 <= kLabelSlotCount, "the label slots stay at most half full");

} // namespace detail

// The function that a row of `group` names: its text is exactly one of the group's labels (byte
// for byte, untrimmed), or there is none.
constexpr FunctionId functionOf(RowGroup group, std::string_view text) {
    if (text.empty() || text.size() > detail::kLongestLabel)
        return FunctionId::None;
    for (std::size_t slot = detail::labelSlot(group, text);;
         slot = (slot + 1) & (detail::kLabelSlotCount - 1)) {
        const FunctionId id = detail::kLabelSlots[slot];
        if (id == FunctionId::None)
            return id;
        const MachineFunction& f = functionRow(id);
        if (f.group == group && f.label == text)
            return id;
    }
}

// The functions of the form's rows, found once from their texts where Generate or the check reads
// the form; everything after compares ids.
struct FormFunctions {
    std::array<FunctionId, kOutputRowCount> outputs{};
    std::array<FunctionId, kInputRowCount> inputs{};
    std::array<bool, kFunctionCount> used{}; // some row names the function

    bool uses(FunctionId id) const { return id != FunctionId::None && used[indexOf(id)]; }
};

template <class OutputRows, class InputRows>
FormFunctions functionsOf(const OutputRows& outputs, const InputRows& inputs) {
    FormFunctions functions;
    functions.outputs.fill(FunctionId::None);
    functions.inputs.fill(FunctionId::None);
    const auto take = [&functions](RowGroup group, const auto& rows, auto& ids) {
        for (std::size_t i = 0; i < rows.size() && i < ids.size(); ++i) {
            ids[i] = functionOf(group, rows[i].function);
            if (ids[i] != FunctionId::None)
                functions.used[indexOf(ids[i])] = true;
        }
    };
    take(RowGroup::Output, outputs, functions.outputs);
    take(RowGroup::Input, inputs, functions.inputs);
    return functions;
}

inline FormFunctions functionsOf(const MachineConfig& config) {
    return functionsOf(config.outputs, config.inputs);
}

} // namespace halconf
