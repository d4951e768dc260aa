// SPDX-License-Identifier: GPL-2.0-or-later
#include "filecheck/component_pins.h"

#include "filecheck/component_table.h"
#include "machine/pi5_line_names.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <unordered_set>

namespace halconf {

namespace {

// One pin or parameter of a component. In and Out rows are pins as the component sees them,
// ReadOnly and ReadWrite rows are parameters. The tables give their length in the array type: a
// row too many does not compile, but a row too few leaves an empty name at the end, which addRows
// would turn into an item called like the bare prefix.
struct ItemRow {
    std::string_view name; // the full name, or the part after the instance's prefix
    HalType type;
    HalDir dir;
};

// Read from LinuxCNC 2.9's sources: the paths are those of github.com/LinuxCNC/linuxcnc, branch 2.9.
// motmod (src/emc/motion/motion.c init_hal_io(), export_joint(), export_spindle(); axis.c;
// homing.c, which homemod links into motion's joints). joint.N.unlock / is-unlocked
// (unlock_joints_mask) and posthome-cmd (num_extrajoints) are made apart below.
// motion.servo.last-period-ns (motion.c:592) is made only where the CPU clock is known
// (HAVE_CPU_KHZ), which uspace LinuxCNC, the Pi's, is not.
constexpr std::array<ItemRow, 51> kMotionItems{{
    {"motion.probe-input", HalType::Bit, HalDir::In},               // src/emc/motion/motion.c:471
    {"motion.adaptive-feed", HalType::Float, HalDir::In},           // src/emc/motion/motion.c:472
    {"motion.feed-hold", HalType::Bit, HalDir::In},                 // src/emc/motion/motion.c:473
    {"motion.feed-inhibit", HalType::Bit, HalDir::In},              // src/emc/motion/motion.c:474
    {"motion.homing-inhibit", HalType::Bit, HalDir::In},            // src/emc/motion/motion.c:475
    {"motion.jog-inhibit", HalType::Bit, HalDir::In},               // src/emc/motion/motion.c:476
    {"motion.jog-stop", HalType::Bit, HalDir::In},                  // src/emc/motion/motion.c:477
    {"motion.jog-stop-immediate", HalType::Bit, HalDir::In},        // src/emc/motion/motion.c:478
    {"motion.tp-reverse", HalType::Bit, HalDir::Out},               // src/emc/motion/motion.c:479
    {"motion.enable", HalType::Bit, HalDir::In},                    // src/emc/motion/motion.c:480
    {"motion.is-all-homed", HalType::Bit, HalDir::Out},             // src/emc/motion/motion.c:481
    {"motion.feed-upm", HalType::Float, HalDir::Out},               // src/emc/motion/motion.c:484
    {"motion.feed-inches-per-minute", HalType::Float, HalDir::Out}, // src/emc/motion/motion.c:485
    {"motion.feed-inches-per-second", HalType::Float, HalDir::Out}, // src/emc/motion/motion.c:486
    {"motion.feed-mm-per-minute", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:487
    {"motion.feed-mm-per-second", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:488
    {"motion.motion-enabled", HalType::Bit, HalDir::Out},           // src/emc/motion/motion.c:550
    {"motion.in-position", HalType::Bit, HalDir::Out},              // src/emc/motion/motion.c:551
    {"motion.motion-type", HalType::S32, HalDir::Out},              // src/emc/motion/motion.c:552
    {"motion.coord-mode", HalType::Bit, HalDir::Out},               // src/emc/motion/motion.c:553
    {"motion.teleop-mode", HalType::Bit, HalDir::Out},              // src/emc/motion/motion.c:554
    {"motion.coord-error", HalType::Bit, HalDir::Out},              // src/emc/motion/motion.c:555
    {"motion.on-soft-limit", HalType::Bit, HalDir::Out},            // src/emc/motion/motion.c:556
    {"motion.current-vel", HalType::Float, HalDir::Out},            // src/emc/motion/motion.c:557
    {"motion.requested-vel", HalType::Float, HalDir::Out},          // src/emc/motion/motion.c:558
    {"motion.distance-to-go", HalType::Float, HalDir::Out},         // src/emc/motion/motion.c:559
    {"motion.program-line", HalType::S32, HalDir::Out},             // src/emc/motion/motion.c:560
    {"motion.jog-is-active", HalType::Bit, HalDir::Out},            // src/emc/motion/motion.c:561
    {"motion.debug-bit-0", HalType::Bit, HalDir::ReadOnly},         // src/emc/motion/motion.c:566
    {"motion.debug-bit-1", HalType::Bit, HalDir::ReadOnly},         // src/emc/motion/motion.c:567
    {"motion.debug-float-0", HalType::Float, HalDir::ReadOnly},     // src/emc/motion/motion.c:568
    {"motion.debug-float-1", HalType::Float, HalDir::ReadOnly},     // src/emc/motion/motion.c:569
    {"motion.debug-float-2", HalType::Float, HalDir::ReadOnly},     // src/emc/motion/motion.c:570
    {"motion.debug-float-3", HalType::Float, HalDir::ReadOnly},     // src/emc/motion/motion.c:571
    {"motion.debug-s32-0", HalType::S32, HalDir::ReadOnly},         // src/emc/motion/motion.c:572
    {"motion.debug-s32-1", HalType::S32, HalDir::ReadOnly},         // src/emc/motion/motion.c:573
    {"traj.pos_out", HalType::Float, HalDir::ReadOnly},             // src/emc/motion/motion.c:578
    {"traj.vel_out", HalType::Float, HalDir::ReadOnly},             // src/emc/motion/motion.c:579
    {"traj.active_tc", HalType::U32, HalDir::ReadOnly},             // src/emc/motion/motion.c:580
    {"motion.servo.last-period", HalType::U32, HalDir::Out},        // src/emc/motion/motion.c:590
    {"motion.tooloffset.x", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:596
    {"motion.tooloffset.y", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:597
    {"motion.tooloffset.z", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:598
    {"motion.tooloffset.a", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:599
    {"motion.tooloffset.b", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:600
    {"motion.tooloffset.c", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:601
    {"motion.tooloffset.u", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:602
    {"motion.tooloffset.v", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:603
    {"motion.tooloffset.w", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:604
    {"motion.eoffset-limited", HalType::Bit, HalDir::Out},          // src/emc/motion/motion.c:693
    {"motion.eoffset-active", HalType::Bit, HalDir::Out},           // src/emc/motion/motion.c:694
}};

// Rows for one joint. The names start with the dot, so addRows can put "joint.0" in front and get
// "joint.0.pos-cmd". With all 16 joints the table gives 16 x 39 = 624 items.
constexpr std::array<ItemRow, 39> kJointItems{{
    {".coarse-pos-cmd", HalType::Float, HalDir::Out},    // src/emc/motion/motion.c:756
    {".pos-cmd", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:757
    {".pos-fb", HalType::Float, HalDir::Out},            // src/emc/motion/motion.c:758
    {".motor-pos-cmd", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:759
    {".motor-pos-fb", HalType::Float, HalDir::In},       // src/emc/motion/motion.c:760
    {".motor-offset", HalType::Float, HalDir::Out},      // src/emc/motion/motion.c:761
    {".pos-lim-sw-in", HalType::Bit, HalDir::In},        // src/emc/motion/motion.c:762
    {".neg-lim-sw-in", HalType::Bit, HalDir::In},        // src/emc/motion/motion.c:763
    {".amp-enable-out", HalType::Bit, HalDir::Out},      // src/emc/motion/motion.c:764
    {".amp-fault-in", HalType::Bit, HalDir::In},         // src/emc/motion/motion.c:765
    {".jog-counts", HalType::S32, HalDir::In},           // src/emc/motion/motion.c:766
    {".jog-enable", HalType::Bit, HalDir::In},           // src/emc/motion/motion.c:767
    {".jog-scale", HalType::Float, HalDir::In},          // src/emc/motion/motion.c:768
    {".jog-vel-mode", HalType::Bit, HalDir::In},         // src/emc/motion/motion.c:769
    {".vel-cmd", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:770
    {".acc-cmd", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:771
    {".backlash-corr", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:772
    {".backlash-filt", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:773
    {".backlash-vel", HalType::Float, HalDir::Out},      // src/emc/motion/motion.c:774
    {".f-error", HalType::Float, HalDir::Out},           // src/emc/motion/motion.c:775
    {".f-error-lim", HalType::Float, HalDir::Out},       // src/emc/motion/motion.c:776
    {".free-pos-cmd", HalType::Float, HalDir::Out},      // src/emc/motion/motion.c:777
    {".free-vel-lim", HalType::Float, HalDir::Out},      // src/emc/motion/motion.c:778
    {".free-tp-enable", HalType::Bit, HalDir::Out},      // src/emc/motion/motion.c:779
    {".kb-jog-active", HalType::Bit, HalDir::Out},       // src/emc/motion/motion.c:780
    {".wheel-jog-active", HalType::Bit, HalDir::Out},    // src/emc/motion/motion.c:781
    {".in-position", HalType::Bit, HalDir::Out},         // src/emc/motion/motion.c:782
    {".pos-hard-limit", HalType::Bit, HalDir::Out},      // src/emc/motion/motion.c:783
    {".neg-hard-limit", HalType::Bit, HalDir::Out},      // src/emc/motion/motion.c:784
    {".active", HalType::Bit, HalDir::Out},              // src/emc/motion/motion.c:785
    {".error", HalType::Bit, HalDir::Out},               // src/emc/motion/motion.c:786
    {".f-errored", HalType::Bit, HalDir::Out},           // src/emc/motion/motion.c:787
    {".faulted", HalType::Bit, HalDir::Out},             // src/emc/motion/motion.c:788
    {".jog-accel-fraction", HalType::Float, HalDir::In}, // src/emc/motion/motion.c:789
    {".home-sw-in", HalType::Bit, HalDir::In},           // src/emc/motion/homing.c:244
    {".homing", HalType::Bit, HalDir::Out},              // src/emc/motion/homing.c:246
    {".homed", HalType::Bit, HalDir::Out},               // src/emc/motion/homing.c:248
    {".home-state", HalType::S32, HalDir::Out},          // src/emc/motion/homing.c:250
    {".index-enable", HalType::Bit, HalDir::Io},         // src/emc/motion/homing.c:252
}};

// Rows for one axis letter, made for each of the nine letters whatever the machine's coordinates
// are: 9 x 18 = 162 items. Several names also stand in kJointItems, but the prefixes "axis.x" and
// "joint.0" keep them apart.
constexpr std::array<ItemRow, 18> kAxisItems{{
    {".jog-enable", HalType::Bit, HalDir::In},           // src/emc/motion/axis.c:101
    {".jog-scale", HalType::Float, HalDir::In},          // src/emc/motion/axis.c:102
    {".jog-counts", HalType::S32, HalDir::In},           // src/emc/motion/axis.c:103
    {".jog-vel-mode", HalType::Bit, HalDir::In},         // src/emc/motion/axis.c:104
    {".kb-jog-active", HalType::Bit, HalDir::Out},       // src/emc/motion/axis.c:105
    {".wheel-jog-active", HalType::Bit, HalDir::Out},    // src/emc/motion/axis.c:106
    {".jog-accel-fraction", HalType::Float, HalDir::In}, // src/emc/motion/axis.c:108
    {".pos-cmd", HalType::Float, HalDir::Out},           // src/emc/motion/axis.c:129
    {".teleop-vel-cmd", HalType::Float, HalDir::Out},    // src/emc/motion/axis.c:130
    {".teleop-pos-cmd", HalType::Float, HalDir::Out},    // src/emc/motion/axis.c:131
    {".teleop-vel-lim", HalType::Float, HalDir::Out},    // src/emc/motion/axis.c:132
    {".teleop-tp-enable", HalType::Bit, HalDir::Out},    // src/emc/motion/axis.c:133
    {".eoffset-enable", HalType::Bit, HalDir::In},       // src/emc/motion/axis.c:134
    {".eoffset-clear", HalType::Bit, HalDir::In},        // src/emc/motion/axis.c:135
    {".eoffset-counts", HalType::S32, HalDir::In},       // src/emc/motion/axis.c:136
    {".eoffset-scale", HalType::Float, HalDir::In},      // src/emc/motion/axis.c:137
    {".eoffset", HalType::Float, HalDir::Out},           // src/emc/motion/axis.c:138
    {".eoffset-request", HalType::Float, HalDir::Out},   // src/emc/motion/axis.c:139
}};

// Rows for one spindle, behind "spindle.N". The index-enable pin is Io, since motion and an
// encoder both write it; the other rows have one direction.
constexpr std::array<ItemRow, 21> kSpindleItems{{
    {".index-enable", HalType::Bit, HalDir::Io},         // src/emc/motion/motion.c:707
    {".on", HalType::Bit, HalDir::Out},                  // src/emc/motion/motion.c:709
    {".forward", HalType::Bit, HalDir::Out},             // src/emc/motion/motion.c:710
    {".reverse", HalType::Bit, HalDir::Out},             // src/emc/motion/motion.c:711
    {".brake", HalType::Bit, HalDir::Out},               // src/emc/motion/motion.c:712
    {".speed-out", HalType::Float, HalDir::Out},         // src/emc/motion/motion.c:713
    {".speed-out-abs", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:714
    {".speed-out-rps", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:715
    {".speed-out-rps-abs", HalType::Float, HalDir::Out}, // src/emc/motion/motion.c:716
    {".speed-cmd-rps", HalType::Float, HalDir::Out},     // src/emc/motion/motion.c:717
    {".inhibit", HalType::Bit, HalDir::In},              // src/emc/motion/motion.c:718
    {".amp-fault-in", HalType::Bit, HalDir::In},         // src/emc/motion/motion.c:719
    {".orient-angle", HalType::Float, HalDir::Out},      // src/emc/motion/motion.c:723
    {".orient-mode", HalType::S32, HalDir::Out},         // src/emc/motion/motion.c:724
    {".orient", HalType::Bit, HalDir::Out},              // src/emc/motion/motion.c:725
    {".locked", HalType::Bit, HalDir::Out},              // src/emc/motion/motion.c:726
    {".is-oriented", HalType::Bit, HalDir::In},          // src/emc/motion/motion.c:727
    {".orient-fault", HalType::S32, HalDir::In},         // src/emc/motion/motion.c:728
    {".revs", HalType::Float, HalDir::In},               // src/emc/motion/motion.c:733
    {".speed-in", HalType::Float, HalDir::In},           // src/emc/motion/motion.c:734
    {".at-speed", HalType::Bit, HalDir::In},             // src/emc/motion/motion.c:735
}};

// Rows behind the fixed prefix "iocontrol.0", which userComponent uses for both program names, io
// and iocontrol. Names have to be copied letter by letter: ".lube_level" has an underscore where
// its neighbours have hyphens.
constexpr std::array<ItemRow, 16> kIoControlItems{{
    {".user-enable-out", HalType::Bit, HalDir::Out},     // src/emc/iotask/ioControl.cc:310
    {".user-request-enable", HalType::Bit, HalDir::Out}, // src/emc/iotask/ioControl.cc:320
    {".coolant-flood", HalType::Bit, HalDir::Out},       // src/emc/iotask/ioControl.cc:330
    {".coolant-mist", HalType::Bit, HalDir::Out},        // src/emc/iotask/ioControl.cc:340
    {".lube", HalType::Bit, HalDir::Out},                // src/emc/iotask/ioControl.cc:350
    {".tool-prepare", HalType::Bit, HalDir::Out},        // src/emc/iotask/ioControl.cc:360
    {".tool-number", HalType::S32, HalDir::Out},         // src/emc/iotask/ioControl.cc:370
    {".tool-prep-number", HalType::S32, HalDir::Out},    // src/emc/iotask/ioControl.cc:380
    {".tool-prep-index", HalType::S32, HalDir::Out},     // src/emc/iotask/ioControl.cc:391
    {".tool-prep-pocket", HalType::S32, HalDir::Out},    // src/emc/iotask/ioControl.cc:402
    {".tool-from-pocket", HalType::S32, HalDir::Out},    // src/emc/iotask/ioControl.cc:412
    {".tool-prepared", HalType::Bit, HalDir::In},        // src/emc/iotask/ioControl.cc:422
    {".tool-change", HalType::Bit, HalDir::Out},         // src/emc/iotask/ioControl.cc:432
    {".tool-changed", HalType::Bit, HalDir::In},         // src/emc/iotask/ioControl.cc:442
    {".emc-enable-in", HalType::Bit, HalDir::In},        // src/emc/iotask/ioControl.cc:454
    {".lube_level", HalType::Bit, HalDir::In},           // src/emc/iotask/ioControl.cc:464
}};

// One part of halui's single pins; userComponent adds this table and kHaluiExportedItems under the
// same prefix, so a row must stand in one of them only. A pin's name can also be the beginning of
// others: "halui.joint.selected" is a pin itself, beside "halui.joint.selected.home".
constexpr std::array<ItemRow, 36> kHaluiItems{{
    {".machine.units-per-mm", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:594
    {".joint.selected.on-soft-min-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:691
    {".joint.selected.on-soft-max-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:693
    {".joint.selected.on-hard-min-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:695
    {".joint.selected.on-hard-max-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:697
    {".joint.selected.override-limits", HalType::Bit, HalDir::Out},   // src/emc/usr_intf/halui.cc:699
    {".joint.selected.has-fault", HalType::Bit, HalDir::Out},         // src/emc/usr_intf/halui.cc:701
    {".joint.selected.is-homed", HalType::Bit, HalDir::Out},          // src/emc/usr_intf/halui.cc:703
    {".max-velocity.value", HalType::Float, HalDir::Out},             // src/emc/usr_intf/halui.cc:726
    {".feed-override.value", HalType::Float, HalDir::Out},            // src/emc/usr_intf/halui.cc:728
    {".rapid-override.value", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:730
    {".joint.selected", HalType::U32, HalDir::Out},                   // src/emc/usr_intf/halui.cc:732
    {".axis.selected", HalType::U32, HalDir::Out},                    // src/emc/usr_intf/halui.cc:734
    {".tool.number", HalType::U32, HalDir::Out},                      // src/emc/usr_intf/halui.cc:736
    {".tool.length_offset.x", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:738
    {".tool.length_offset.y", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:740
    {".tool.length_offset.z", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:742
    {".tool.length_offset.a", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:744
    {".tool.length_offset.b", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:746
    {".tool.length_offset.c", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:748
    {".tool.length_offset.u", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:750
    {".tool.length_offset.v", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:752
    {".tool.length_offset.w", HalType::Float, HalDir::Out},           // src/emc/usr_intf/halui.cc:754
    {".tool.diameter", HalType::Float, HalDir::Out},                  // src/emc/usr_intf/halui.cc:756
    {".joint.selected.home", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:909
    {".joint.selected.unhome", HalType::Bit, HalDir::In},             // src/emc/usr_intf/halui.cc:911
    {".joint.selected.plus", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:913
    {".joint.selected.minus", HalType::Bit, HalDir::In},              // src/emc/usr_intf/halui.cc:915
    {".joint.selected.increment", HalType::Float, HalDir::In},        // src/emc/usr_intf/halui.cc:917
    {".joint.selected.increment-plus", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:919
    {".joint.selected.increment-minus", HalType::Bit, HalDir::In},    // src/emc/usr_intf/halui.cc:921
    {".axis.selected.plus", HalType::Bit, HalDir::In},                // src/emc/usr_intf/halui.cc:923
    {".axis.selected.minus", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:925
    {".axis.selected.increment", HalType::Float, HalDir::In},         // src/emc/usr_intf/halui.cc:927
    {".axis.selected.increment-plus", HalType::Bit, HalDir::In},      // src/emc/usr_intf/halui.cc:929
    {".axis.selected.increment-minus", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:931
}};

// Rows for one joint of halui, behind "halui.joint.N". They are separate from the
// ".joint.selected" rows above, which follow whichever joint is selected.
constexpr std::array<ItemRow, 17> kHaluiJointItems{{
    {".is-homed", HalType::Bit, HalDir::Out},          // src/emc/usr_intf/halui.cc:673
    {".is-selected", HalType::Bit, HalDir::Out},       // src/emc/usr_intf/halui.cc:675
    {".on-soft-min-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:677
    {".on-soft-max-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:679
    {".on-hard-min-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:681
    {".on-hard-max-limit", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:683
    {".override-limits", HalType::Bit, HalDir::Out},   // src/emc/usr_intf/halui.cc:685
    {".has-fault", HalType::Bit, HalDir::Out},         // src/emc/usr_intf/halui.cc:687
    {".home", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:871
    {".unhome", HalType::Bit, HalDir::In},             // src/emc/usr_intf/halui.cc:873
    {".select", HalType::Bit, HalDir::In},             // src/emc/usr_intf/halui.cc:875
    {".plus", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:877
    {".minus", HalType::Bit, HalDir::In},              // src/emc/usr_intf/halui.cc:879
    {".analog", HalType::Float, HalDir::In},           // src/emc/usr_intf/halui.cc:881
    {".increment", HalType::Float, HalDir::In},        // src/emc/usr_intf/halui.cc:883
    {".increment-plus", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:885
    {".increment-minus", HalType::Bit, HalDir::In},    // src/emc/usr_intf/halui.cc:887
}};

// Rows for one axis of halui, behind "halui.axis." and the letter, as in "halui.axis.x.plus".
constexpr std::array<ItemRow, 11> kHaluiAxisItems{{
    {".is-selected", HalType::Bit, HalDir::Out},     // src/emc/usr_intf/halui.cc:710
    {".pos-commanded", HalType::Float, HalDir::Out}, // src/emc/usr_intf/halui.cc:712
    {".pos-feedback", HalType::Float, HalDir::Out},  // src/emc/usr_intf/halui.cc:714
    {".pos-relative", HalType::Float, HalDir::Out},  // src/emc/usr_intf/halui.cc:716
    {".select", HalType::Bit, HalDir::In},           // src/emc/usr_intf/halui.cc:893
    {".plus", HalType::Bit, HalDir::In},             // src/emc/usr_intf/halui.cc:895
    {".minus", HalType::Bit, HalDir::In},            // src/emc/usr_intf/halui.cc:897
    {".analog", HalType::Float, HalDir::In},         // src/emc/usr_intf/halui.cc:899
    {".increment", HalType::Float, HalDir::In},      // src/emc/usr_intf/halui.cc:901
    {".increment-plus", HalType::Bit, HalDir::In},   // src/emc/usr_intf/halui.cc:903
    {".increment-minus", HalType::Bit, HalDir::In},  // src/emc/usr_intf/halui.cc:905
}};

// Rows for one spindle of halui, behind "halui.spindle.N". The override rows carry a second dot in
// the name, so the full pin is for example "halui.spindle.0.override.value".
constexpr std::array<ItemRow, 20> kHaluiSpindleItems{{
    {".is-on", HalType::Bit, HalDir::Out},                // src/emc/usr_intf/halui.cc:628
    {".runs-forward", HalType::Bit, HalDir::Out},         // src/emc/usr_intf/halui.cc:630
    {".runs-backward", HalType::Bit, HalDir::Out},        // src/emc/usr_intf/halui.cc:632
    {".brake-is-on", HalType::Bit, HalDir::Out},          // src/emc/usr_intf/halui.cc:634
    {".start", HalType::Bit, HalDir::In},                 // src/emc/usr_intf/halui.cc:636
    {".stop", HalType::Bit, HalDir::In},                  // src/emc/usr_intf/halui.cc:638
    {".forward", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:640
    {".reverse", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:642
    {".increase", HalType::Bit, HalDir::In},              // src/emc/usr_intf/halui.cc:644
    {".decrease", HalType::Bit, HalDir::In},              // src/emc/usr_intf/halui.cc:646
    {".brake-on", HalType::Bit, HalDir::In},              // src/emc/usr_intf/halui.cc:648
    {".brake-off", HalType::Bit, HalDir::In},             // src/emc/usr_intf/halui.cc:650
    {".override.value", HalType::Float, HalDir::Out},     // src/emc/usr_intf/halui.cc:652
    {".override.counts", HalType::S32, HalDir::In},       // src/emc/usr_intf/halui.cc:654
    {".override.count-enable", HalType::Bit, HalDir::In}, // src/emc/usr_intf/halui.cc:657
    {".override.direct-value", HalType::Bit, HalDir::In}, // src/emc/usr_intf/halui.cc:660
    {".override.scale", HalType::Float, HalDir::In},      // src/emc/usr_intf/halui.cc:663
    {".override.increase", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:665
    {".override.decrease", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:667
    {".override.reset", HalType::Bit, HalDir::In},        // src/emc/usr_intf/halui.cc:669
}};

// Rows for one encoder channel. The prefix is "encoder.N" for counted channels and the bare name
// for named ones, so names=spin gives "spin.phase-A" with no "encoder." in front.
constexpr std::array<ItemRow, 23> kEncoderItems{{
    {".phase-A", HalType::Bit, HalDir::In},                  // src/hal/components/encoder.c:558
    {".phase-B", HalType::Bit, HalDir::In},                  // src/hal/components/encoder.c:563
    {".phase-Z", HalType::Bit, HalDir::In},                  // src/hal/components/encoder.c:569
    {".index-enable", HalType::Bit, HalDir::Io},             // src/hal/components/encoder.c:575
    {".reset", HalType::Bit, HalDir::In},                    // src/hal/components/encoder.c:581
    {".latch-input", HalType::Bit, HalDir::In},              // src/hal/components/encoder.c:587
    {".latch-rising", HalType::Bit, HalDir::In},             // src/hal/components/encoder.c:592
    {".latch-falling", HalType::Bit, HalDir::In},            // src/hal/components/encoder.c:597
    {".rawcounts", HalType::S32, HalDir::Out},               // src/hal/components/encoder.c:604
    {".counts", HalType::S32, HalDir::Out},                  // src/hal/components/encoder.c:610
    {".counts-latched", HalType::S32, HalDir::Out},          // src/hal/components/encoder.c:616
    {".min-speed-estimate", HalType::Float, HalDir::In},     // src/hal/components/encoder.c:622
    {".position", HalType::Float, HalDir::Out},              // src/hal/components/encoder.c:628
    {".position-interpolated", HalType::Float, HalDir::Out}, // src/hal/components/encoder.c:634
    {".position-latched", HalType::Float, HalDir::Out},      // src/hal/components/encoder.c:640
    {".velocity", HalType::Float, HalDir::Out},              // src/hal/components/encoder.c:646
    {".velocity-rpm", HalType::Float, HalDir::Out},          // src/hal/components/encoder.c:652
    {".position-scale", HalType::Float, HalDir::Io},         // src/hal/components/encoder.c:658
    {".x4-mode", HalType::Bit, HalDir::Io},                  // src/hal/components/encoder.c:664
    {".counter-mode", HalType::Bit, HalDir::Io},             // src/hal/components/encoder.c:670
    {".missing-teeth", HalType::S32, HalDir::In},            // src/hal/components/encoder.c:676
    {".dt", HalType::S32, HalDir::ReadOnly},                 // src/hal/components/encoder.c:683
    {".limit_dt", HalType::S32, HalDir::ReadOnly},           // src/hal/components/encoder.c:689
}};

// The other part of halui's single pins. Together with the 36 rows of kHaluiItems these 65 make
// 101 items before the joints, axes and spindles are added.
constexpr std::array<ItemRow, 65> kHaluiExportedItems{{
    {".machine.is-on", HalType::Bit, HalDir::Out},               // src/emc/usr_intf/halui.cc:596
    {".estop.is-activated", HalType::Bit, HalDir::Out},          // src/emc/usr_intf/halui.cc:598
    {".mode.is-manual", HalType::Bit, HalDir::Out},              // src/emc/usr_intf/halui.cc:600
    {".mode.is-auto", HalType::Bit, HalDir::Out},                // src/emc/usr_intf/halui.cc:602
    {".mode.is-mdi", HalType::Bit, HalDir::Out},                 // src/emc/usr_intf/halui.cc:604
    {".mode.is-teleop", HalType::Bit, HalDir::Out},              // src/emc/usr_intf/halui.cc:606
    {".mode.is-joint", HalType::Bit, HalDir::Out},               // src/emc/usr_intf/halui.cc:608
    {".mist.is-on", HalType::Bit, HalDir::Out},                  // src/emc/usr_intf/halui.cc:610
    {".flood.is-on", HalType::Bit, HalDir::Out},                 // src/emc/usr_intf/halui.cc:612
    {".lube.is-on", HalType::Bit, HalDir::Out},                  // src/emc/usr_intf/halui.cc:614
    {".program.is-idle", HalType::Bit, HalDir::Out},             // src/emc/usr_intf/halui.cc:616
    {".program.is-running", HalType::Bit, HalDir::Out},          // src/emc/usr_intf/halui.cc:618
    {".program.is-paused", HalType::Bit, HalDir::Out},           // src/emc/usr_intf/halui.cc:620
    {".program.optional-stop.is-on", HalType::Bit, HalDir::Out}, // src/emc/usr_intf/halui.cc:622
    {".program.block-delete.is-on", HalType::Bit, HalDir::Out},  // src/emc/usr_intf/halui.cc:624
    {".machine.on", HalType::Bit, HalDir::In},                   // src/emc/usr_intf/halui.cc:761
    {".machine.off", HalType::Bit, HalDir::In},                  // src/emc/usr_intf/halui.cc:763
    {".estop.activate", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:765
    {".estop.reset", HalType::Bit, HalDir::In},                  // src/emc/usr_intf/halui.cc:767
    {".mode.manual", HalType::Bit, HalDir::In},                  // src/emc/usr_intf/halui.cc:769
    {".mode.auto", HalType::Bit, HalDir::In},                    // src/emc/usr_intf/halui.cc:771
    {".mode.mdi", HalType::Bit, HalDir::In},                     // src/emc/usr_intf/halui.cc:773
    {".mode.teleop", HalType::Bit, HalDir::In},                  // src/emc/usr_intf/halui.cc:775
    {".mode.joint", HalType::Bit, HalDir::In},                   // src/emc/usr_intf/halui.cc:777
    {".mist.on", HalType::Bit, HalDir::In},                      // src/emc/usr_intf/halui.cc:779
    {".mist.off", HalType::Bit, HalDir::In},                     // src/emc/usr_intf/halui.cc:781
    {".flood.on", HalType::Bit, HalDir::In},                     // src/emc/usr_intf/halui.cc:783
    {".flood.off", HalType::Bit, HalDir::In},                    // src/emc/usr_intf/halui.cc:785
    {".lube.on", HalType::Bit, HalDir::In},                      // src/emc/usr_intf/halui.cc:787
    {".lube.off", HalType::Bit, HalDir::In},                     // src/emc/usr_intf/halui.cc:789
    {".program.run", HalType::Bit, HalDir::In},                  // src/emc/usr_intf/halui.cc:791
    {".program.pause", HalType::Bit, HalDir::In},                // src/emc/usr_intf/halui.cc:793
    {".program.resume", HalType::Bit, HalDir::In},               // src/emc/usr_intf/halui.cc:795
    {".program.step", HalType::Bit, HalDir::In},                 // src/emc/usr_intf/halui.cc:797
    {".program.stop", HalType::Bit, HalDir::In},                 // src/emc/usr_intf/halui.cc:799
    {".program.optional-stop.on", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:801
    {".program.optional-stop.off", HalType::Bit, HalDir::In},    // src/emc/usr_intf/halui.cc:803
    {".program.block-delete.on", HalType::Bit, HalDir::In},      // src/emc/usr_intf/halui.cc:805
    {".program.block-delete.off", HalType::Bit, HalDir::In},     // src/emc/usr_intf/halui.cc:807
    {".max-velocity.counts", HalType::S32, HalDir::In},          // src/emc/usr_intf/halui.cc:810
    {".max-velocity.count-enable", HalType::Bit, HalDir::In},    // src/emc/usr_intf/halui.cc:813
    {".max-velocity.direct-value", HalType::Bit, HalDir::In},    // src/emc/usr_intf/halui.cc:816
    {".max-velocity.scale", HalType::Float, HalDir::In},         // src/emc/usr_intf/halui.cc:819
    {".max-velocity.increase", HalType::Bit, HalDir::In},        // src/emc/usr_intf/halui.cc:821
    {".max-velocity.decrease", HalType::Bit, HalDir::In},        // src/emc/usr_intf/halui.cc:823
    {".feed-override.counts", HalType::S32, HalDir::In},         // src/emc/usr_intf/halui.cc:826
    {".feed-override.count-enable", HalType::Bit, HalDir::In},   // src/emc/usr_intf/halui.cc:829
    {".feed-override.direct-value", HalType::Bit, HalDir::In},   // src/emc/usr_intf/halui.cc:832
    {".feed-override.scale", HalType::Float, HalDir::In},        // src/emc/usr_intf/halui.cc:835
    {".feed-override.increase", HalType::Bit, HalDir::In},       // src/emc/usr_intf/halui.cc:837
    {".feed-override.decrease", HalType::Bit, HalDir::In},       // src/emc/usr_intf/halui.cc:839
    {".feed-override.reset", HalType::Bit, HalDir::In},          // src/emc/usr_intf/halui.cc:841
    {".rapid-override.counts", HalType::S32, HalDir::In},        // src/emc/usr_intf/halui.cc:844
    {".rapid-override.count-enable", HalType::Bit, HalDir::In},  // src/emc/usr_intf/halui.cc:847
    {".rapid-override.direct-value", HalType::Bit, HalDir::In},  // src/emc/usr_intf/halui.cc:850
    {".rapid-override.scale", HalType::Float, HalDir::In},       // src/emc/usr_intf/halui.cc:853
    {".rapid-override.increase", HalType::Bit, HalDir::In},      // src/emc/usr_intf/halui.cc:855
    {".rapid-override.decrease", HalType::Bit, HalDir::In},      // src/emc/usr_intf/halui.cc:857
    {".rapid-override.reset", HalType::Bit, HalDir::In},         // src/emc/usr_intf/halui.cc:859
    {".home-all", HalType::Bit, HalDir::In},                     // src/emc/usr_intf/halui.cc:863
    {".abort", HalType::Bit, HalDir::In},                        // src/emc/usr_intf/halui.cc:867
    {".joint.jog-speed", HalType::Float, HalDir::In},            // src/emc/usr_intf/halui.cc:934
    {".joint.jog-deadband", HalType::Float, HalDir::In},         // src/emc/usr_intf/halui.cc:936
    {".axis.jog-speed", HalType::Float, HalDir::In},             // src/emc/usr_intf/halui.cc:939
    {".axis.jog-deadband", HalType::Float, HalDir::In},          // src/emc/usr_intf/halui.cc:941
}};

// stepgen (src/hal/components/stepgen.c export_stepgen()): which pins a channel makes depends on
// its step type (0 step/dir, 1 up/down, 2 and more phase patterns) and its control type.
enum class StepgenWhen { Always, PositionMode, VelocityMode, StepDir, UpDown, StepDirOrUpDown, NotStepDir };

// A stepgen row with the condition under which a channel has it. makeStepgen tests the condition
// for each channel on its own, so two channels of one load can have different pins.
struct StepgenRow {
    ItemRow item;
    // A new value here also needs its case in the switch of makeStepgen; without one the row would
    // be made for each channel, since the switch starts from made = true.
    StepgenWhen when;
};

// Nine rows are Always, and the control type adds one command pin. Step type 0 then adds five
// more, 15 in all; type 1 adds stepspace, dirdelay, up and down, 14 in all; type 2 adds dirdelay
// here and two phase pins in makeStepgen, 13 in all.
constexpr std::array<StepgenRow, 19> kStepgenItems{{
    {{".rawcounts", HalType::S32, HalDir::ReadOnly}, StepgenWhen::Always},           // stepgen.c:1044
    {{".counts", HalType::S32, HalDir::Out}, StepgenWhen::Always},                   // stepgen.c:1048
    {{".position-scale", HalType::Float, HalDir::ReadWrite}, StepgenWhen::Always},   // stepgen.c:1052
    {{".position-cmd", HalType::Float, HalDir::In}, StepgenWhen::PositionMode},      // stepgen.c:1057
    {{".velocity-cmd", HalType::Float, HalDir::In}, StepgenWhen::VelocityMode},      // stepgen.c:1060
    {{".enable", HalType::Bit, HalDir::In}, StepgenWhen::Always},                    // stepgen.c:1065
    {{".position-fb", HalType::Float, HalDir::Out}, StepgenWhen::Always},            // stepgen.c:1069
    {{".frequency", HalType::Float, HalDir::ReadOnly}, StepgenWhen::Always},         // stepgen.c:1073
    {{".maxvel", HalType::Float, HalDir::ReadWrite}, StepgenWhen::Always},           // stepgen.c:1077
    {{".maxaccel", HalType::Float, HalDir::ReadWrite}, StepgenWhen::Always},         // stepgen.c:1081
    {{".steplen", HalType::U32, HalDir::ReadWrite}, StepgenWhen::Always},            // stepgen.c:1085
    {{".stepspace", HalType::U32, HalDir::ReadWrite}, StepgenWhen::StepDirOrUpDown}, // stepgen.c:1090
    {{".dirsetup", HalType::U32, HalDir::ReadWrite}, StepgenWhen::StepDir},          // stepgen.c:1096
    {{".dirhold", HalType::U32, HalDir::ReadWrite}, StepgenWhen::StepDir},           // stepgen.c:1099
    {{".dirdelay", HalType::U32, HalDir::ReadWrite}, StepgenWhen::NotStepDir},       // stepgen.c:1104
    {{".step", HalType::Bit, HalDir::Out}, StepgenWhen::StepDir},                    // stepgen.c:1111
    {{".dir", HalType::Bit, HalDir::Out}, StepgenWhen::StepDir},                     // stepgen.c:1115
    {{".up", HalType::Bit, HalDir::Out}, StepgenWhen::UpDown},                       // stepgen.c:1121
    {{".down", HalType::Bit, HalDir::Out}, StepgenWhen::UpDown},                     // stepgen.c:1125
}};
// stepgen.c:401 num_phases_lut, for step types 2 to 14 ("stepgen.N.phase-A" ...); 15 is the
// user step type, whose phases come from user_step_type=.
constexpr std::array<int, 13> kStepgenPhases{2, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};
// The longest step_type= and ctrl_type= lists that kStepgenArgs lets through; a seventeenth item
// is refused as TooManyItems.
constexpr int kStepgenMaxChannels = 16; // stepgen.c:307 MAX_CHAN
// The highest step type taken. It is also the one whose number of phases is not known here, which
// makeStepgen treats apart from types 2 to 14.
constexpr int kStepgenMaxStepType = 15; // stepgen.c:404 MAX_STEP_TYPE

// pwmgen (src/hal/components/pwmgen.c export_pwmgen()): output_type 0 makes pwm, 1 pwm and dir,
// 2 up and down. Its settings are IO pins in 2.9, so setp reaches them like parameters.
enum class PwmgenWhen { Always, PwmPin, DirPin, UpDown };

// A pwmgen row with the output types that have it. Unlike the stepgen rows it is judged by one
// boolean expression in makePwmgen, where an unhandled condition leaves the row out.
struct PwmgenRow {
    ItemRow item;
    PwmgenWhen when;
};

// Nine rows are Always. Output type 0 adds pwm, which makes 10 items for the channel; type 1 adds
// pwm and dir, type 2 adds up and down, which makes 11 for either.
constexpr std::array<PwmgenRow, 13> kPwmgenItems{{
    {{".scale", HalType::Float, HalDir::Io}, PwmgenWhen::Always},    // pwmgen.c:488
    {{".offset", HalType::Float, HalDir::Io}, PwmgenWhen::Always},   // pwmgen.c:493
    {{".dither-pwm", HalType::Bit, HalDir::Io}, PwmgenWhen::Always}, // pwmgen.c:498
    {{".pwm-freq", HalType::Float, HalDir::Io}, PwmgenWhen::Always}, // pwmgen.c:503
    {{".min-dc", HalType::Float, HalDir::Io}, PwmgenWhen::Always},   // pwmgen.c:508
    {{".max-dc", HalType::Float, HalDir::Io}, PwmgenWhen::Always},   // pwmgen.c:513
    {{".curr-dc", HalType::Float, HalDir::Out}, PwmgenWhen::Always}, // pwmgen.c:518
    {{".enable", HalType::Bit, HalDir::In}, PwmgenWhen::Always},     // pwmgen.c:523
    {{".value", HalType::Float, HalDir::In}, PwmgenWhen::Always},    // pwmgen.c:529
    {{".up", HalType::Bit, HalDir::Out}, PwmgenWhen::UpDown},        // pwmgen.c:537
    {{".down", HalType::Bit, HalDir::Out}, PwmgenWhen::UpDown},      // pwmgen.c:544
    {{".pwm", HalType::Bit, HalDir::Out}, PwmgenWhen::PwmPin},       // pwmgen.c:553
    {{".dir", HalType::Bit, HalDir::Out}, PwmgenWhen::DirPin},       // pwmgen.c:562
}};
// The limit on the items of output_type=, one item to a channel.
constexpr int kPwmgenMaxChannels = 8;   // pwmgen.c:79 output_type[MAX_CHAN]
// Output types run from 0 to this value; -1 is not a type but ends the list.
constexpr int kPwmgenMaxOutputType = 2; // pwmgen.c MAX_OUTPUT_TYPE

// Limits both ways of asking for channels: the number in num_chan= and the length of the names=
// list.
constexpr int kEncoderMaxChannels = 8;     // encoder.c:77 MAX_CHAN
// The channels made when num_chan= is 0 or left out and no names are given.
constexpr int kEncoderDefaultChannels = 3; // encoder.c:73 default_num_chan

// Components written in halcompile's language (src/hal/components/*.comp): an instance per
// count= or names= item, "NAME.N" by default; `function _` is the function named as the instance.
constexpr std::array<ItemRow, 6> kMux4Items{{
    {".sel0", HalType::Bit, HalDir::In},   // mux4.comp:2
    {".sel1", HalType::Bit, HalDir::In},   // mux4.comp:3
    {".out", HalType::Float, HalDir::Out}, // mux4.comp:6
    {".in0", HalType::Float, HalDir::In},  // mux4.comp:23
    {".in1", HalType::Float, HalDir::In},  // mux4.comp:24
    {".in2", HalType::Float, HalDir::In},  // mux4.comp:25
}};
// Goes to makeCounted as its second set of rows and lands behind the six above. It still counts
// towards the size of an instance: mux4 takes 6 + 1 + 1 = 8 from the items left.
constexpr std::array<ItemRow, 1> kMux4LastItem{{
    {".in3", HalType::Float, HalDir::In}, // mux4.comp:26
}};
// The gains and the offset are ReadWrite parameters, while the inputs and the output are pins. One
// instance is "sum2.0" by default, which gives "sum2.0.gain0".
constexpr std::array<ItemRow, 6> kSum2Items{{
    {".in0", HalType::Float, HalDir::In},           // sum2.comp:43
    {".in1", HalType::Float, HalDir::In},           // sum2.comp:44
    {".gain0", HalType::Float, HalDir::ReadWrite},  // sum2.comp:45
    {".gain1", HalType::Float, HalDir::ReadWrite},  // sum2.comp:46
    {".offset", HalType::Float, HalDir::ReadWrite}, // sum2.comp:47
    {".out", HalType::Float, HalDir::Out},          // sum2.comp:48
}};
// Rows for one instance of not, "not.0.in" and "not.0.out" by default.
constexpr std::array<ItemRow, 2> kNotItems{{
    {".in", HalType::Bit, HalDir::In},   // not.comp:57
    {".out", HalType::Bit, HalDir::Out}, // not.comp:58
}};
// charge_pump.comp: `option singleton yes`, so one instance "charge-pump" and no count= or names=.
constexpr std::array<ItemRow, 4> kChargePumpItems{{
    {"charge-pump.out", HalType::Bit, HalDir::Out},   // charge_pump.comp:89
    {"charge-pump.out-2", HalType::Bit, HalDir::Out}, // charge_pump.comp:90
    {"charge-pump.out-4", HalType::Bit, HalDir::Out}, // charge_pump.comp:91
    {"charge-pump.enable", HalType::Bit, HalDir::In}, // charge_pump.comp:92
}};

// hal_manualtoolchange (src/emc/usr_intf/axis/scripts/hal_manualtoolchange.py:55-58).
constexpr std::array<ItemRow, 4> kManualToolChangeItems{{
    {"hal_manualtoolchange.number", HalType::S32, HalDir::In},
    {"hal_manualtoolchange.change", HalType::Bit, HalDir::In},
    {"hal_manualtoolchange.change_button", HalType::Bit, HalDir::In},
    {"hal_manualtoolchange.changed", HalType::Bit, HalDir::Out},
}};

// motion.c init_hal_io(): the numbered general pins, "motion.digital-in-00" ..., or named ones
// ("motion.din-NAME") when the names_ argument is given.
struct NumberedRow {
    // The argument that gives the number of pins. The input row and the output row of a kind share
    // it, so num_dio=8 makes eight digital inputs and eight digital outputs.
    std::string_view countArg;
    // The argument that names the pins instead. Each row has its own, so inputs can be named while
    // the outputs of the same kind stay numbered.
    std::string_view namesArg;
    // Used when the names argument is absent, and reported as an unchecked prefix when the INI
    // gives the count.
    std::string_view numbered; // followed by two digits
    // Used when the names argument is present, and reported as an unchecked prefix when the INI
    // gives the names.
    std::string_view named;    // followed by the name
    HalType type;
    HalDir dir;
};
// addMotionIo goes through these rows in order and tells the kinds apart by the text of countArg
// to pick a default, so a renamed or new count argument has to be matched there too.
constexpr std::array<NumberedRow, 5> kMotionNumberedItems{{
    {"num_dio", "names_din", "motion.digital-in-", "motion.din-", HalType::Bit, HalDir::In}, // motion.c:495
    {"num_dio", "names_dout", "motion.digital-out-", "motion.dout-", HalType::Bit,
     HalDir::Out},                                                                            // motion.c:506
    {"num_aio", "names_ain", "motion.analog-in-", "motion.ain-", HalType::Float, HalDir::In}, // motion.c:519
    {"num_aio", "names_aout", "motion.analog-out-", "motion.aout-", HalType::Float,
     HalDir::Out}, // motion.c:529
    {"num_misc_error", "names_misc_errors", "motion.misc-error-", "motion.err-", HalType::Bit,
     HalDir::In}, // motion.c:540
}};

// Each character becomes an axis name, both for motion ("axis.x") and for halui ("halui.axis.x").
constexpr std::string_view kAxisLetters = "xyzabcuvw"; // axis.c: EMCMOT_MAX_AXIS letters
// Also the number of joints assumed when the line leaves num_joints out or its value is not known.
constexpr std::size_t kMaxJoints = 16;                 // emcmotcfg.h EMCMOT_MAX_JOINTS
// An upper limit only: a load without num_spindles gets one spindle, whereas halui is given the
// pins of all eight.
constexpr long kMaxSpindles = 8;                       // emcmotcfg.h EMCMOT_MAX_SPINDLES
// The highest count for each kind of numbered pin. The numbers then end at 63, which fits the two
// digits in the pin's name.
constexpr long kMaxMotionIo = 64;                      // emcmotcfg.h EMCMOT_MAX_DIO, _AIO, _MISC_ERROR
// Taken when num_dio= is left out and also when it is 0, so a load has at least four digital
// inputs and outputs unless they are named.
constexpr long kDefaultDio = 4;                        // emcmotcfg.h DEFAULT_DIO
// The same rule as for the digital pins, for num_aio=.
constexpr long kDefaultAio = 4;                        // emcmotcfg.h DEFAULT_AIO

// A module's arguments as rtapi_app takes them (src/rtapi/uspace_rtapi_app.cc do_comp_args()):
// KEY=VALUE, quotes removed, a list split at every comma with its empty items, numbers by
// strtol(value, &end, 0) with nothing left over (so an empty item reads as 0).
enum class ArgKind { Number, NumberList, Text, TextList };

// One argument that a module takes. readArguments uses it to decide whether a key is known,
// whether the value is split at commas and whether its items have to be numbers.
struct ModuleArgument {
    // Compared with the whole text before the first '=', case included.
    std::string_view key;
    ArgKind kind;
    // Tested for the two list kinds only; a Number or a Text is kept as one item, so the default
    // of 1 has no effect on it.
    int maxItems = 1;
};

// A module with the arguments it takes. The span only points at one of the arrays above, which
// have to stay at namespace scope to outlive it.
struct ModuleArguments {
    std::string_view module;
    std::span<const ModuleArgument> args;
};

// The last row has an empty key and is cut off again in kModules, which passes one row less than
// the array holds. A new argument has to go in front of it, or it would be cut off in its place;
// with the empty row included, a word such as "=5" would count as a known argument.
constexpr std::array<ModuleArgument, 18> kMotmodArgs{{
    {"key", ArgKind::Number},                     // motion.c:42
    {"base_period_nsec", ArgKind::Number},        // motion.c:44
    {"base_thread_fp", ArgKind::Number},          // motion.c:46
    {"servo_period_nsec", ArgKind::Number},       // motion.c:48
    {"traj_period_nsec", ArgKind::Number},        // motion.c:50
    {"num_spindles", ArgKind::Number},            // motion.c:52
    {"num_joints", ArgKind::Number},              // motion.c:55
    {"num_extrajoints", ArgKind::Number},         // motion.c:57
    {"num_dio", ArgKind::Number},                 // motion.c:59
    {"names_din", ArgKind::TextList, 64},         // motion.c:63
    {"names_dout", ArgKind::TextList, 64},        // motion.c:65
    {"num_aio", ArgKind::Number},                 // motion.c:68
    {"names_ain", ArgKind::TextList, 64},         // motion.c:72
    {"names_aout", ArgKind::TextList, 64},        // motion.c:74
    {"num_misc_error", ArgKind::Number},          // motion.c:76
    {"names_misc_errors", ArgKind::TextList, 64}, // motion.c:79
    {"unlock_joints_mask", ArgKind::Number},      // motion.c:82
    {"", ArgKind::Text},
}};
// ctrl_type is a list of texts, because its letters are judged in makeStepgen, item by item beside
// the step types.
constexpr std::array<ModuleArgument, 3> kStepgenArgs{{
    {"step_type", ArgKind::NumberList, kStepgenMaxChannels}, // stepgen.c:316
    {"ctrl_type", ArgKind::TextList, kStepgenMaxChannels},   // stepgen.c:318
    {"user_step_type", ArgKind::NumberList, 18},             // stepgen.c:320
}};
// One number to a channel; the list alone decides how many channels there are, as pwmgen has no
// count argument here.
constexpr std::array<ModuleArgument, 1> kPwmgenArgs{{
    {"output_type", ArgKind::NumberList, kPwmgenMaxChannels}, // pwmgen.c:80
}};
// The two exclude each other unless num_chan is 0; makeEncoder judges that, since readArguments
// looks at one word at a time.
constexpr std::array<ModuleArgument, 2> kEncoderArgs{{
    {"num_chan", ArgKind::Number},                     // encoder.c:75
    {"names", ArgKind::TextList, kEncoderMaxChannels}, // encoder.c:79
}};
// src/hal/drivers/hal_gpio.c:60-76, MAX_CHAN 128 items each.
constexpr std::array<ModuleArgument, 9> kHalGpioArgs{{
    {"inputs", ArgKind::TextList, 128},
    {"outputs", ArgKind::TextList, 128},
    {"invert", ArgKind::TextList, 128},
    {"reset", ArgKind::TextList, 128},
    {"opendrain", ArgKind::TextList, 128},
    {"opensource", ArgKind::TextList, 128},
    {"biasdisable", ArgKind::TextList, 128},
    {"pulldown", ArgKind::TextList, 128},
    {"pullup", ArgKind::TextList, 128},
}};
// halcompile.g:512-514: count= and one names= text of comma-separated names.
constexpr std::array<ModuleArgument, 2> kCountedCompArgs{{
    {"count", ArgKind::Number},
    {"names", ArgKind::Text},
}};
// Both are only checked for being known arguments. No pin depends on them, so any text passes, the
// empty one included.
constexpr std::array<ModuleArgument, 2> kTrivkinsArgs{{
    {"coordinates", ArgKind::Text}, // trivkins.c:50
    {"kinstype", ArgKind::Text},    // trivkins.c:53
}};
// Listed so that tp_parms= is accepted; its value is not looked at.
constexpr std::array<ModuleArgument, 1> kTpmodArgs{{{"tp_parms", ArgKind::Text}}};     // tpmod.c:19
// The same for home_parms=.
constexpr std::array<ModuleArgument, 1> kHomemodArgs{{{"home_parms", ArgKind::Text}}}; // homemod.c:19

// The modules whose pins depend on their arguments in ways written out in this source, with the
// ones that go with motion. argumentsOf searches it by exact name, and a module not listed goes to
// tableComponent instead. A new row needs a branch in loadRealtimeComponent too, or the module
// loads with no pins. The empty span of charge_pump makes every KEY=VALUE an unknown argument.
constexpr std::array<ModuleArguments, 12> kModules{{
    {"motmod", std::span<const ModuleArgument>(kMotmodArgs.data(), kMotmodArgs.size() - 1)},
    {"stepgen", kStepgenArgs},
    {"pwmgen", kPwmgenArgs},
    {"encoder", kEncoderArgs},
    {"hal_gpio", kHalGpioArgs},
    {"mux4", kCountedCompArgs},
    {"sum2", kCountedCompArgs},
    {"not", kCountedCompArgs},
    {"charge_pump", {}},
    {"trivkins", kTrivkinsArgs},
    {"tpmod", kTpmodArgs},
    {"homemod", kHomemodArgs},
}};

// One KEY=VALUE word after readArguments has matched it with a known argument.
struct Argument {
    // Views the key in the module's constant table, not the word that was read, whose copy is gone
    // when the loop moves on.
    std::string_view key;
    // Holds at least one item in every case, an empty one for "key=", so front() can be called
    // without a test.
    std::vector<std::string> items; // one item for a number or a text
    // The items then hold the reference as written, such as "[KINS]JOINTS", and must not be read
    // as numbers or names.
    bool fromIni = false;           // the INI gives the value: it is not known here
};

// What a loadrt line gives a module: each key at most once, and the first reason for which the
// line would be refused.
struct Arguments {
    std::vector<Argument> list;
    // Set once and then kept, so it names the problem that comes first on the line, not the last
    // one found.
    LoadRefusal refusal = LoadRefusal::None;
    std::string refusalValue;

    // Gives nullptr for an argument the line leaves out, which differs from one given with an
    // empty value. The pointer goes into the list and holds as long as the list is not changed.
    const Argument* find(std::string_view key) const {
        for (const Argument& argument : list)
            if (argument.key == key)
                return &argument;
        return nullptr;
    }
};

// Base 0 lets strtol see the base in the text: "0x10" is 16, "010" is 8 and "10" is 10. "12a"
// leaves an 'a' over and gives nothing. An empty text gives 0, because end then points at the
// closing NUL at once.
std::optional<long> readNumber(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// Keeps empty items, since they mean something to the callers: "0,,1" gives "0", "" and "1", and
// "a," gives "a" and "". An empty value gives one empty item, not an empty list.
std::vector<std::string> splitAtCommas(std::string_view value) {
    std::vector<std::string> items;
    // The loop has no condition of its own; it ends with the item that has no comma behind it.
    for (std::size_t at = 0;;) {
        const std::size_t comma = value.find(',', at);
        items.emplace_back(
            value.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos)
            return items;
        // After a comma at the end this equals the length of the value. find and substr both
        // accept that position, and the next round adds the last, empty item and returns.
        at = comma + 1;
    }
}

// Turns the words behind the module's name into arguments, checking each against what the module
// takes. A bad word is recorded, not thrown out with the rest: reading goes on, so the make
// functions still get the other arguments and can list the pins.
Arguments readArguments(std::span<const ModuleArgument> known, const std::vector<std::string>& words) {
    Arguments arguments;
    // Hides the free function of the same name inside this function and works on the Arguments
    // being built. Like that one it keeps the first refusal and ignores those that follow.
    auto refuse = [&](LoadRefusal refusal, std::string value) {
        if (arguments.refusal == LoadRefusal::None) {
            arguments.refusal = refusal;
            arguments.refusalValue = std::move(value);
        }
    };
    for (const std::string& word : words) {
        std::string unquoted;
        // Drops quotes anywhere in the word, not only around the value, so names="a,b" and
        // "names=a,b" read the same. This has to come before the search for '=', or the key would
        // keep its quote and match nothing.
        std::remove_copy(word.begin(), word.end(), std::back_inserter(unquoted), '"');
        // The first '=' divides the word, so a value may hold more of them.
        const std::size_t equals = unquoted.find('=');
        // A word without '=' is refused with its own text as the value, and no argument is kept
        // for it.
        if (equals == std::string::npos) {
            refuse(LoadRefusal::NotAnArgument, unquoted);
            continue;
        }
        const std::string key = unquoted.substr(0, equals);
        const std::string value = unquoted.substr(equals + 1);
        const auto taken =
            std::find_if(known.begin(), known.end(), [&](const ModuleArgument& a) { return a.key == key; });
        // An unknown key is left out of the list, so find() only ever meets keys of the module's
        // table.
        if (taken == known.end()) {
            refuse(LoadRefusal::UnknownArgument, unquoted);
            continue;
        }
        // Only the value is searched for an INI reference. The key comes from the table entry for
        // the sake of its lifetime.
        Argument argument{taken->key, {}, holdsIniReference(value)};
        const bool list = taken->kind == ArgKind::NumberList || taken->kind == ArgKind::TextList;
        // A Number or a Text stays whole, commas included. That is why names= of a halcompile
        // component is one item here, which makeCounted splits later.
        argument.items = list ? splitAtCommas(value) : std::vector<std::string>{value};
        // A reference says nothing about how many items the value has or whether they are numbers,
        // so neither is judged for it.
        if (!argument.fromIni) {
            // Counts the empty items too, so a list that is too long only because of commas at its
            // end is refused as well.
            if (static_cast<int>(argument.items.size()) > taken->maxItems && list)
                refuse(LoadRefusal::TooManyItems, unquoted);
            // Each item has to be a number on its own. "0,x" is refused, while "0,," passes, since
            // an empty item reads as 0.
            if (taken->kind == ArgKind::Number || taken->kind == ArgKind::NumberList)
                for (const std::string& item : argument.items)
                    if (!readNumber(item))
                        refuse(LoadRefusal::NotANumber, unquoted);
        }
        // A key given twice: rtapi_app sets it again, the later value wins.
        std::erase_if(arguments.list, [&](const Argument& a) { return a.key == argument.key; });
        // Goes in after the older entry is erased. Both words have been checked by then, so a
        // fault in the first one still counts although its value does not.
        arguments.list.push_back(std::move(argument));
    }
    return arguments;
}

// The number an argument gives, its default when the line leaves it out, or nothing when the
// INI gives it.
std::optional<long> numberArgument(const Arguments& arguments, std::string_view key, long fallback) {
    // Three results have to be told apart by the callers: the number given, the fallback for a
    // missing argument, and nothing for a value that the INI holds.
    const Argument* argument = arguments.find(key);
    if (!argument)
        return fallback;
    if (argument->fromIni)
        return std::nullopt;
    // Text that is no number was refused in readArguments already; the fallback only lets the pins
    // be listed all the same.
    return readNumber(argument->items.front()).value_or(fallback);
}

// Puts the prefix in front of each row and appends, so calls with different tables add up in the
// load. An empty prefix serves the tables that hold full names.
void addRows(ComponentLoad& load, std::string_view prefix, std::span<const ItemRow> rows) {
    for (const ItemRow& row : rows)
        load.items.push_back({std::string(prefix).append(row.name), row.type, row.dir});
}

// Keeps the first refusal, including one that loadRealtimeComponent copied from the arguments, so
// callers may go on and report more without hiding the first cause.
void refuse(ComponentLoad& load, LoadRefusal refusal, std::string value) {
    if (load.refusal == LoadRefusal::None) {
        load.refusal = refusal;
        load.refusalValue = std::move(value);
    }
}

// 7 gives "07" and 12 gives "12". The callers pass 0 to 63.
std::string twoDigits(long n) {
    std::string text = std::to_string(n);
    return n < 10 ? "0" + text : text;
}

// motion.c:582-586 and the digital, analog and error pins by count (num_dio ...) or by name
// (names_din ...).
void addMotionIo(ComponentLoad& load, const Arguments& arguments) {
    // The rows of this table hold full names, hence the empty prefix.
    addRows(load, "", kMotionItems);
    // Four times three read-only parameters, "tc.0.pos" to "tc.3.acc".
    for (int n = 0; n < 4; ++n)
        for (std::string_view field : {".pos", ".vel", ".acc"})
            load.items.push_back(
                {"tc." + std::to_string(n) + std::string(field), HalType::Float, HalDir::ReadOnly});
    for (const NumberedRow& row : kMotionNumberedItems) {
        // Names win over the count: when they are given, the count argument of the row is not
        // looked at for it.
        const Argument* names = arguments.find(row.namesArg);
        // Neither the names nor their number is known, so the whole prefix is marked as unchecked,
        // for example "motion.din-", and no single pin is listed.
        if (names && names->fromIni) {
            load.uncheckedPrefixes.emplace_back(row.named);
            continue;
        }
        if (names) {
            for (const std::string& name : names->items) {
                // The first empty item ends the names, so "a,,b" makes one pin. An empty value
                // makes none, and the numbered pins are not made in its place.
                if (name.empty())
                    break;
                load.items.push_back({std::string(row.named) + name, row.type, row.dir});
            }
            continue;
        }
        // Chosen by the count argument, as the table has no column for it. The error pins have no
        // default number, so without an argument there are none.
        const long fallback = row.countArg == "num_dio"   ? kDefaultDio
                              : row.countArg == "num_aio" ? kDefaultAio
                                                          : 0;
        std::optional<long> count = numberArgument(arguments, row.countArg, fallback);
        // An explicit 0 means the same as leaving the argument out: num_dio=0 still makes four
        // pins each way, while num_misc_error=0 stays at 0.
        if (count && *count == 0)
            count = fallback;
        // Nothing here means that the INI holds the count, so all numbered pins of this kind are
        // left unchecked.
        if (!count) {
            load.uncheckedPrefixes.emplace_back(row.numbered);
            continue;
        }
        // 64 is still taken and gives the numbers 00 to 63. Outside the range no pins are made for
        // the row.
        if (*count < 0 || *count > kMaxMotionIo) {
            // num_misc_error=-1 is passed over in silence and makes no pins; another count outside
            // the range is refused. num_dio and num_aio are each met in two rows, and the second
            // refusal changes nothing.
            if (row.countArg != "num_misc_error" || *count != -1)
                refuse(load, LoadRefusal::CountOutOfRange,
                       std::string(row.countArg) + "=" + std::to_string(*count));
            continue;
        }
        for (long n = 0; n < *count; ++n)
            load.items.push_back({std::string(row.numbered) + twoDigits(n), row.type, row.dir});
    }
}

// The joints of num_joints (or [KINS]JOINTS), with unlock_joints_mask's and num_extrajoints' pins,
// and every axis.
void addJointsAndAxes(ComponentLoad& load, const Arguments& arguments, const LoadContext& context) {
    // Nothing when the INI holds the number; the next step then tries the value that the caller
    // read from the INI.
    std::optional<long> joints = numberArgument(arguments, "num_joints", static_cast<long>(kMaxJoints));
    if (!joints && context.kinsJoints)
        joints = static_cast<long>(*context.kinsJoints);
    // A count from the INI is judged here too, and a refusal names it as num_joints= like one
    // written on the line.
    if (joints && (*joints < 1 || *joints > static_cast<long>(kMaxJoints)))
        refuse(load, LoadRefusal::CountOutOfRange, "num_joints=" + std::to_string(*joints));
    // Clamped so that a refused count still gives a usable loop: num_joints=20 is refused and
    // lists 16 joints. An unknown count lists all 16 as well.
    const long jointCount = joints ? std::clamp<long>(*joints, 0, kMaxJoints) : static_cast<long>(kMaxJoints);
    // With the number unknown, names outside the 16 listed joints are not judged either.
    if (!joints)
        load.uncheckedPrefixes.emplace_back("joint.");
    const long unlockMask = numberArgument(arguments, "unlock_joints_mask", 0).value_or(0);
    const long extraJoints = numberArgument(arguments, "num_extrajoints", 0).value_or(0);
    // Numbers start at 0, so num_joints=3 makes joint.0 to joint.2.
    for (long n = 0; n < jointCount; ++n) {
        const std::string prefix = "joint." + std::to_string(n);
        addRows(load, prefix, kJointItems);
        // Bit n stands for joint n. A mask of 0x30 has bits 4 and 5 set, so joint.4 and joint.5
        // get the two pins.
        if (unlockMask & (1L << n)) {
            load.items.push_back({prefix + ".unlock", HalType::Bit, HalDir::Out});     // motion.c:795
            load.items.push_back({prefix + ".is-unlocked", HalType::Bit, HalDir::In}); // motion.c:796
        }
        // The extra joints are the last ones: with num_joints=5 and num_extrajoints=1 the test is
        // n >= 4, which only joint.4 meets. Without extra joints it is n >= jointCount, which the
        // loop does not reach.
        if (n >= jointCount - extraJoints)
            load.items.push_back({prefix + ".posthome-cmd", HalType::Float, HalDir::In}); // motion.c:808
    }
    // Not tied to the number of joints: each letter gets its axis pins on every load.
    for (char letter : kAxisLetters)
        addRows(load, std::string("axis.") + letter, kAxisItems);
}

void addSpindles(ComponentLoad& load, const Arguments& arguments) {
    // One spindle when the argument is left out. An explicit 0 is in range and makes none.
    const std::optional<long> spindles = numberArgument(arguments, "num_spindles", 1);
    if (spindles && (*spindles < 0 || *spindles > kMaxSpindles))
        refuse(load, LoadRefusal::CountOutOfRange, "num_spindles=" + std::to_string(*spindles));
    // When the INI holds the number, no spindle rows are listed, since the loop below then counts
    // to 0, and the prefix stands for all of them.
    if (!spindles)
        load.uncheckedPrefixes.emplace_back("spindle.");
    // The clamp keeps the loop within the limit for a refused number: num_spindles=9 is refused
    // and lists eight, a negative one lists none.
    for (long n = 0; n < std::clamp<long>(spindles.value_or(0), 0, kMaxSpindles); ++n)
        addRows(load, "spindle." + std::to_string(n), kSpindleItems);
}

// Puts motion together from its three groups of items, then its threads and functions. Without
// arguments that is 51 + 12 + 16 items for motion itself, 624 + 162 for joints and axes and 21 for
// one spindle, 886 in all. A base period held by the INI reads as 1 in the test for base-thread,
// so that thread is listed when its period is not known.
void makeMotmod(ComponentLoad& load, const Arguments& arguments, const LoadContext& context) {
    addMotionIo(load, arguments);
    addJointsAndAxes(load, arguments, context);
    addSpindles(load, arguments);
    // motion.c:1014-1037: base-thread only for a base period, servo-thread always.
    if (numberArgument(arguments, "base_period_nsec", 0).value_or(1) != 0)
        load.threads.emplace_back("base-thread");
    // Has no condition, and comes after base-thread when both exist.
    load.threads.emplace_back("servo-thread");
    // Motion has two functions whatever its arguments are.
    load.functions = {"motion-controller", "motion-command-handler"};
}

// First reads the step types into load.stepTypes, one to a channel, then makes the pins of each
// channel from its step type and control type. The second loop runs over stepTypes, so a type list
// held by the INI gives no rows, just the unchecked prefix.
void makeStepgen(ComponentLoad& load, const Arguments& arguments) {
    const Argument* types = arguments.find("step_type");
    if (types && types->fromIni) {
        load.uncheckedPrefixes.emplace_back("stepgen.");
    } else {
        // stepgen.c:454: channels up to the first -1 (an item left out).
        for (const std::string& item : types ? types->items : std::vector<std::string>{}) {
            // An item that is no number was refused in readArguments and goes on as type 0. An
            // empty item is type 0 in its own right: "0,,1" makes three channels.
            const long type = readNumber(item).value_or(0);
            // Ends the list, so "0,-1,0" makes one channel.
            if (type == -1)
                break;
            // The type is still kept after the refusal, so the numbers of the channels behind it
            // do not move.
            if (type < 0 || type > kStepgenMaxStepType)
                refuse(load, LoadRefusal::BadChannelType, "step_type=" + item);
            load.stepTypes.push_back(static_cast<int>(type));
        }
        // Reached without step_type= and with a list that starts with -1. "step_type=" is not such
        // a case, since its one empty item is a channel of type 0.
        if (load.stepTypes.empty())
            refuse(load, LoadRefusal::NoChannels, "step_type");
    }
    const Argument* controls = arguments.find("ctrl_type");
    for (std::size_t n = 0; n < load.stepTypes.size(); ++n) {
        const int type = load.stepTypes[n];
        // A channel without an item in ctrl_type= gets position control, so a shorter list is no
        // fault. The index is tested before use because the two lists can differ in length.
        std::string_view control = controls && !controls->fromIni && n < controls->items.size()
                                       ? controls->items[n]
                                       : std::string_view("p");
        // Only the first letter counts, in either case: "velocity" is the same as "v". An empty
        // item is let through and means position, as the next test shows.
        if (!control.empty() && control[0] != 'p' && control[0] != 'P' && control[0] != 'v' &&
            control[0] != 'V')
            refuse(load, LoadRefusal::BadControlType, "ctrl_type=" + std::string(control));
        const bool position = control.empty() || control[0] == 'p' || control[0] == 'P';
        const std::string prefix = "stepgen." + std::to_string(n);
        // Each row is judged against this channel alone. With type 0 and position control,
        // "stepgen.0.step" is made and "stepgen.0.up" and "stepgen.0.velocity-cmd" are not.
        for (const StepgenRow& row : kStepgenItems) {
            bool made = true;
            switch (row.when) {
            case StepgenWhen::Always:
                break;
            case StepgenWhen::PositionMode:
                made = position;
                break;
            case StepgenWhen::VelocityMode:
                made = !position;
                break;
            case StepgenWhen::StepDir:
                made = type == 0;
                break;
            case StepgenWhen::UpDown:
                made = type == 1;
                break;
            case StepgenWhen::StepDirOrUpDown:
                made = type < 2;
                break;
            case StepgenWhen::NotStepDir:
                made = type != 0;
                break;
            }
            if (made)
                load.items.push_back({prefix + std::string(row.item.name), row.item.type, row.item.dir});
        }
        // The table starts at type 2, hence the subtraction: type 5 reads index 3, which is 4, and
        // makes phase-A to phase-D. The upper bound keeps type 15 and refused higher types out of
        // the table. The cast to char makes the sum a letter, not a number.
        if (type >= 2 && type - 2 < static_cast<int>(kStepgenPhases.size()))
            for (int phase = 0; phase < kStepgenPhases[static_cast<std::size_t>(type - 2)]; ++phase)
                load.items.push_back(
                    {prefix + ".phase-" + static_cast<char>('A' + phase), HalType::Bit, HalDir::Out});
        // How many phases a user step type has is not worked out from user_step_type=, so phase
        // pins of this channel, and of no other, are left unchecked.
        if (type == kStepgenMaxStepType)
            load.uncheckedPrefixes.push_back(prefix + ".phase-");
    }
    // These belong to the module, not to a channel, so the names have no number and are listed
    // whatever the channels are.
    load.functions = {"stepgen.make-pulses", "stepgen.update-freq",
                      "stepgen.capture-position"}; // stepgen.c:514-530
}

// Reads the output types and makes the pins in one pass, as no second list has to be matched with
// them, unlike in makeStepgen.
void makePwmgen(ComponentLoad& load, const Arguments& arguments) {
    const Argument* types = arguments.find("output_type");
    if (types && types->fromIni) {
        load.uncheckedPrefixes.emplace_back("pwmgen.");
    } else {
        // Counts the channels made so far, and so gives the number in the prefix as well as the
        // test for none at the end.
        int channel = 0;
        for (const std::string& item : types ? types->items : std::vector<std::string>{}) {
            const long type = readNumber(item).value_or(0);
            // Ends the list before the counter moves, so "0,-1,1" makes pwmgen.0 alone.
            if (type == -1)
                break;
            if (type < 0 || type > kPwmgenMaxOutputType)
                refuse(load, LoadRefusal::BadChannelType, "output_type=" + item);
            // A refused type still uses up its number, so the channels after it keep the names
            // they would have had.
            const std::string prefix = "pwmgen." + std::to_string(channel++);
            // The pwm pin belongs to types 0 and 1, so its test is that the type is not 2, while
            // dir belongs to type 1 alone.
            for (const PwmgenRow& row : kPwmgenItems) {
                const bool made = row.when == PwmgenWhen::Always ||
                                  (row.when == PwmgenWhen::UpDown && type == 2) ||
                                  (row.when == PwmgenWhen::PwmPin && type != 2) ||
                                  (row.when == PwmgenWhen::DirPin && type == 1);
                if (made)
                    load.items.push_back({prefix + std::string(row.item.name), row.item.type, row.item.dir});
            }
        }
        // Reached without output_type= or with a list that starts with -1.
        if (channel == 0)
            refuse(load, LoadRefusal::NoChannels, "output_type");
    }
    // One pair of functions for the module, however many channels it has.
    load.functions = {"pwmgen.make-pulses", "pwmgen.update"}; // pwmgen.c:194-202
}

// The channels come from a number or from names. The branches go from what is not known, over both
// given, to names alone and last the number, so that the count can be read without a test once the
// first branch is passed.
void makeEncoder(ComponentLoad& load, const Arguments& arguments) {
    const Argument* names = arguments.find("names");
    const std::optional<long> count = numberArgument(arguments, "num_chan", 0);
    // Either argument held by the INI is enough to leave the channels open, as it may decide which
    // of the two applies.
    if ((names && names->fromIni) || !count) {
        load.uncheckedPrefixes.emplace_back("encoder.");
    } else if (names && *count != 0) {
        refuse(load, LoadRefusal::BothCountAndNames, "num_chan= names=");
    } else if (names) {
        // The names are used up to the first empty one, each as a whole prefix: names=x,y gives
        // "x.position" and "y.position".
        for (const std::string& name : names->items) {
            if (name.empty())
                break;
            addRows(load, name, kEncoderItems);
        }
        // Nothing else has added items to this load before, so an empty list here means that the
        // very first name was empty.
        if (load.items.empty())
            refuse(load, LoadRefusal::CountOutOfRange, "names=");
    } else {
        // 0 and a missing argument both mean three channels, encoder.0 to encoder.2.
        const long channels = *count == 0 ? kEncoderDefaultChannels : *count;
        if (channels < 0 || channels > kEncoderMaxChannels)
            refuse(load, LoadRefusal::CountOutOfRange, "num_chan=" + std::to_string(channels));
        // Clamped for a refused number: num_chan=9 is refused and lists eight channels,
        // num_chan=-1 lists none.
        for (long n = 0; n < std::clamp<long>(channels, 0, kEncoderMaxChannels); ++n)
            addRows(load, "encoder." + std::to_string(n), kEncoderItems);
    }
    // Listed for each load, also when the channels are unknown.
    load.functions = {"encoder.update-counters", "encoder.capture-position"}; // encoder.c:293-301
}

// halcompile's count=/names= instances, each with its rows and its function.
void makeCounted(ComponentLoad& load, std::string_view module, const Arguments& arguments,
                 std::size_t itemsLeft, std::span<const ItemRow> rows,
                 std::span<const ItemRow> moreRows = {}) {
    // Unlike in encoder, names= is a Text here: one item that holds the whole comma-separated
    // list.
    const Argument* names = arguments.find("names");
    // A missing count reads as 0, the same as count=0; both mean one instance unless names are
    // given.
    const std::optional<long> count = numberArgument(arguments, "count", 0);
    std::vector<std::string> instances;
    // Has to come first, because the steps below read the count and the first item as plain
    // values.
    if ((names && names->fromIni) || !count) {
        load.uncheckedPrefixes.push_back(std::string(module) + ".");
        return;
    }
    // An empty names= counts as not given, so "names= count=2" is accepted. Nothing is listed
    // after the refusal, since it is open which of the two would hold.
    if (names && !names->items.front().empty() && *count != 0) {
        refuse(load, LoadRefusal::BothCountAndNames, "count= names=");
        return;
    }
    if (names && !names->items.front().empty()) {
        instances = splitAtCommas(names->items.front());
    } else {
        // "loadrt not" and "loadrt not count=0" both make the one instance not.0.
        const long instancesWanted = *count == 0 ? 1 : *count;
        // A negative count is refused and falls through: the memory test below skips it and the
        // loop does not run, so the load has no instances.
        if (instancesWanted < 0)
            refuse(load, LoadRefusal::CountOutOfRange, "count=" + std::to_string(instancesWanted));
        // What one instance adds below: its rows and one function. For sum2 that is 6 + 0 + 1 = 7,
        // for not 2 + 0 + 1 = 3.
        const std::size_t perInstance = rows.size() + moreRows.size() + 1;
        // Dividing avoids a product that could overflow for a huge count. With 70 items left, sum2
        // may have 70 / 7 = 10 instances, and count=11 is refused before the loop fills memory
        // with names. The test for a positive count comes first because a negative one would turn
        // huge in the cast.
        if (instancesWanted > 0 && static_cast<std::size_t>(instancesWanted) > itemsLeft / perInstance)
            return refuse(load, LoadRefusal::OutOfHalMemory, "count=" + std::to_string(instancesWanted));
        for (long n = 0; n < instancesWanted; ++n)
            instances.push_back(std::string(module) + "." + std::to_string(n));
    }
    // Both ways of asking meet here: an instance is a full prefix by now, "sum2.0" or a name such
    // as "total", which gives "total.out".
    for (const std::string& instance : instances) {
        addRows(load, instance, rows);
        addRows(load, instance, moreRows);
        // The function bears the instance's own name with nothing behind it, so each instance is
        // added to a thread by itself.
        load.functions.push_back(instance);
    }
}

// Makes the pins of the lines in inputs= and outputs=. A line is checked for its name, then for
// being opened twice, and only then matched with reset=, so a line that fails an earlier step gets
// no pins and does not turn the reset function on.
void makeHalGpio(ComponentLoad& load, const Arguments& arguments) {
    // Shared by both lists, so a line named once in inputs= and once in outputs= is refused just
    // like one named twice in the same list.
    std::unordered_set<std::string> opened;
    bool resetActive = false;
    const Argument* reset = arguments.find("reset");
    // Inputs go first, so a fault in an input is the refusal that is kept, wherever inputs= stands
    // on the line.
    for (std::string_view list : {"inputs", "outputs"}) {
        const Argument* argument = arguments.find(list);
        if (!argument)
            continue;
        // With the lines unknown, all of hal_gpio's pins are left unchecked, and the reset
        // function is listed because it cannot be ruled out. The other list is still read.
        if (argument->fromIni) {
            load.uncheckedPrefixes.emplace_back("hal_gpio.");
            resetActive = true;
            continue;
        }
        for (const std::string& name : argument->items) {
            // hal_gpio.c (2.9): an input line it cannot find stops the load; an output line it cannot
            // find, the empty item included, is skipped with a message (seen with LinuxCNC's own driver
            // over gpio-sim: exit 0).
            if (!isPi5LineName(name)) {
                // The two lists differ here: an unknown output is noted in skippedLines and the
                // load goes on, an unknown input refuses it.
                if (list == "outputs")
                    load.skippedLines.push_back(name);
                else
                    refuse(load, LoadRefusal::GpioNoSuchLine, name);
                continue;
            }
            // insert reports false for a name that is there already. The first use of the line
            // keeps its pins.
            if (!opened.insert(name).second) {
                refuse(load, LoadRefusal::GpioLineTwice, name);
                continue;
            }
            // hal_gpio.c flags(): a line named in reset= turns the reset function on.
            if (reset && !reset->fromIni &&
                std::find(reset->items.begin(), reset->items.end(), name) != reset->items.end())
                resetActive = true;
            // An input gives two pins, the value and its inverse. Both are Out, since the driver
            // writes them.
            if (list == "inputs") {
                load.items.push_back(
                    {"hal_gpio." + name + "-in", HalType::Bit, HalDir::Out}); // hal_gpio.c:414
                load.items.push_back(
                    {"hal_gpio." + name + "-in-not", HalType::Bit, HalDir::Out}); // hal_gpio.c:415
            } else {
                load.items.push_back(
                    {"hal_gpio." + name + "-out", HalType::Bit, HalDir::In}); // hal_gpio.c:451
            }
        }
    }
    // The names in reset= are not known then, so one of the opened lines may be among them.
    if (reset && reset->fromIni)
        resetActive = true;
    // The first two functions exist on every load; the reset function and its parameter are added
    // as a pair or not at all.
    load.functions = {"hal_gpio.read", "hal_gpio.write"}; // hal_gpio.c:460-462
    if (resetActive) {
        load.functions.emplace_back("hal_gpio.reset");                                // hal_gpio.c:468
        load.items.push_back({"hal_gpio.reset_ns", HalType::U32, HalDir::ReadWrite}); // hal_gpio.c:467
    }
}

// A plain search is enough for twelve rows. nullptr sends the module on to tableComponent.
const ModuleArguments* argumentsOf(std::string_view module) {
    for (const ModuleArguments& entry : kModules)
        if (entry.module == module)
            return &entry;
    return nullptr;
}

} // namespace

// Whether a name is one of the lines on the Pi 5's two chips, compared exactly as written:
// "GPIO17" is one, "gpio17" is not, and neither is "GPIO0", as the table calls that line ID_SDA.
bool isPi5LineName(std::string_view name) {
    // The count and the list of names have to agree. A name too many does not compile, but one too
    // few would leave an empty entry at the end, and an empty item in inputs= or outputs= would
    // then pass as a line.
    static constexpr std::array<std::string_view, RP1_LINE_COUNT> kRp1{RP1_LINE_NAMES};
    static constexpr std::array<std::string_view, PI5_SOC_LINE_COUNT> kSoc{PI5_SOC_LINE_NAMES};
    // "-" names a line with no name: gpiod finds the first such line, so it opens, but means nothing.
    return std::find(kRp1.begin(), kRp1.end(), name) != kRp1.end() ||
           std::find(kSoc.begin(), kSoc.end(), name) != kSoc.end();
}

// One '[' or '$' anywhere is enough, so "[KINS]JOINTS" counts and so does a value with a reference
// in its middle. It errs towards not known: such a value is left unjudged, not refused.
bool holdsIniReference(std::string_view word) {
    return word.find('[') != std::string_view::npos || word.find('$') != std::string_view::npos;
}

// What a loadrt line makes: pins, threads and functions, or the reason for a refusal. The
// arguments are read and checked first, then the module's own make function builds the names from
// them. A refused load still has the items that could be worked out.
ComponentLoad loadRealtimeComponent(std::string_view module, const std::vector<std::string>& args,
                                    const LoadContext& context) {
    ComponentLoad load;
    // Modules without an entry in kModules are answered by tableComponent from the raw words, so
    // none of the argument checks below apply to them here.
    const ModuleArguments* takes = argumentsOf(module);
    if (!takes)
        return tableComponent(module, args, context.itemsLeft);
    load.known = true;
    const Arguments arguments = readArguments(takes->args, args);
    // Copied before the make functions run: their refusals go through refuse(), which keeps what
    // is already set, so a fault in the words comes before one in the counts.
    if (arguments.refusal != LoadRefusal::None) {
        load.refusal = arguments.refusal;
        load.refusalValue = arguments.refusalValue;
    }
    if (module == "motmod")
        makeMotmod(load, arguments, context);
    else if (module == "stepgen")
        makeStepgen(load, arguments);
    else if (module == "pwmgen")
        makePwmgen(load, arguments);
    else if (module == "encoder")
        makeEncoder(load, arguments);
    else if (module == "hal_gpio")
        makeHalGpio(load, arguments);
    else if (module == "mux4")
        makeCounted(load, module, arguments, context.itemsLeft, kMux4Items, kMux4LastItem);
    else if (module == "sum2")
        makeCounted(load, module, arguments, context.itemsLeft, kSum2Items);
    else if (module == "not")
        makeCounted(load, module, arguments, context.itemsLeft, kNotItems);
    else if (module == "charge_pump") {
        // The rows hold full names, as the module has a single instance without a number. The
        // function is "charge-pump" with a hyphen, although the module is loaded as charge_pump.
        addRows(load, "", kChargePumpItems);
        load.functions = {"charge-pump"};
    }
    // trivkins, tpmod and homemod make no pins of their own (trivkins.c, tpmod.c, homemod.c).
    return load;
}

// The pins of a program started in user space, told by its name alone; its arguments play no part.
// Nothing comes back for a program that is not among those below, which differs from a known
// program without pins.
std::optional<ComponentLoad> userComponent(std::string_view program) {
    ComponentLoad load;
    load.known = true;
    // Both program names make the same pins, named iocontrol.0 in either case.
    if (program == "io" || program == "iocontrol") {
        addRows(load, "iocontrol.0", kIoControlItems);
    } else if (program == "halui") {
        addRows(load, "halui", kHaluiItems);
        // Adds to the rows before it; the two tables together are halui's pins that exist once.
        addRows(load, "halui", kHaluiExportedItems);
        // halui makes joints, axes and spindles as the INI has them ([KINS]JOINTS,
        // [TRAJ]COORDINATES, [TRAJ]SPINDLES): all that motion can have are accepted.
        for (std::size_t n = 0; n < kMaxJoints; ++n)
            addRows(load, "halui.joint." + std::to_string(n), kHaluiJointItems);
        // One set of rows for each of the nine letters. With 101 single pins, 272 for joints, 99
        // for axes and 160 for spindles, halui comes to 632 items.
        for (char letter : kAxisLetters)
            addRows(load, std::string("halui.axis.") + letter, kHaluiAxisItems);
        // Goes up to the limit, not to a number read from anywhere, so "halui.spindle.7.start" is
        // accepted even for a machine with one spindle.
        for (long n = 0; n < kMaxSpindles; ++n)
            addRows(load, "halui.spindle." + std::to_string(n), kHaluiSpindleItems);
        // The number of commands is not known here, so any name with this beginning is left
        // unchecked.
        load.uncheckedPrefixes.emplace_back("halui.mdi-command-"); // one per [HALUI]MDI_COMMAND
    } else if (program == "hal_manualtoolchange") {
        // The table holds full names, so the prefix is empty.
        addRows(load, "", kManualToolChangeItems);
    } else {
        return std::nullopt;
    }
    return load;
}

} // namespace halconf
