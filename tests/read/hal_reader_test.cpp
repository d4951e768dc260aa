// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/read_texts.h"
#include "generate/hal_generator.h"
#include "halfile/halcmd_syntax.h"
#include "machine/choice_lists.h"
#include "read/hal_reader.h"
#include "support/check_forms.h"
#include "support/full_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

namespace halconf::test {
namespace {

// Two forms count as the same for these tests when this text is the same. Rows may differ and
// still write equal text, as when the reader packs rows upward, so the tests compare the text
// written and not the forms themselves.
std::string generated(const MachineConfig& config) {
    HalBuffer buffer;
    HalGenerator::writeText(config, buffer);
    return buffer.text();
}

// Used for failure messages and to compare two read forms as one string. It holds the axis count
// and each row's function, GPIO text and invert box, with rows counted from 1. It leaves out the
// header pins, the machine name and the unit, so a test that cares about those must compare them
// itself.
std::string describe(const MachineConfig& config) {
    std::ostringstream out;
    out << "axisCount \"" << config.axisCount << "\"\n";
    for (std::size_t r = 0; r < config.outputs.size(); ++r)
        out << "out " << r + 1 << ": \"" << config.outputs[r].function << "\" \"" << config.outputs[r].gpio
            << "\" " << config.outputs[r].invert << "\n";
    for (std::size_t r = 0; r < config.inputs.size(); ++r)
        out << "in " << r + 1 << ": \"" << config.inputs[r].function << "\" \"" << config.inputs[r].gpio
            << "\" " << config.inputs[r].invert << "\n";
    return out.str();
}

// A refusal is recorded with ADD_FAILURE because gtest's ASSERT macros need a function that
// returns void. The caller then goes on with an empty ReadHalFile, so a refused file can bring
// further failures after the one that names the reason.
ReadHalFile readOrFail(std::string_view text, std::string_view fileName = "machine.hal") {
    auto result = readHalFile(text, fileName);
    if (auto* refusal = std::get_if<HalFileRefusal>(&result)) {
        ADD_FAILURE() << "refused: " << refusalReason(*refusal);
        return {};
    }
    // Moving the variant makes std::get yield an rvalue, so the form and its line lists are moved
    // out of the result and not copied.
    return std::get<ReadHalFile>(std::move(result));
}

std::string foreignText(const ListedLines& lines) {
    std::string text;
    for (const ForeignLine& line : lines)
        text += std::to_string(line.lineNumber) + ": " + std::string(line.text) + "\n";
    return text;
}

// The contract: the text of the read form is the text that was read, and no line is foreign.
void expectRoundTrip(const std::string& text, const std::string& what) {
    // The checks here are EXPECT and not ASSERT, so a caller that loops over files or forms still
    // runs the ones after a failure; the text in what tells which one failed.
    const ReadHalFile read = readOrFail(text);
    EXPECT_EQ(generated(read.config), text) << what << "\nread as:\n" << describe(read.config);
    EXPECT_TRUE(read.foreignLines.empty()) << what << "\n" << foreignText(read.foreignLines);
}

// The texts come from stored files and not from the generator of this build. If generator and
// reader changed together, freshly written texts would still read back, but these bytes would no
// longer match.
TEST(ReadHalFile, ReadsEveryGoldenFileBackToItsBytes) {
    for (const char* file :
         {"typical.hal", "axis2_empty.hal", "axis6_full.hal", "mpg.hal", "axis7.hal", "axis_space3.hal",
          "gaps.hal", "axis4_every_function.hal", "axis6_switches_outputs.hal", "axis6_all_limits.hal"})
        expectRoundTrip(readGolden(file), file);
}

// Each form is written first and its text is what must come back. The form itself is not compared,
// since rows that are not packed from row 1 come back in other places.
TEST(ReadHalFile, ReadsEveryFormOfTheCheckBack) {
    for (const CheckForm& form : checkForms())
        expectRoundTrip(generated(form.make()), std::string(form.name));
}

// Forms drawn from labels, texts that are no label, and GPIO texts with blanks, commas,
// full-width commas, two items, repeats and nothing at all.
MachineConfig randomForm(std::mt19937& random) {
    // Choices and texts that are no choice are mixed on purpose. A text such as "7" or " 3" comes
    // back as "0", so only the generated text can be compared for these forms, not the axis count.
    static const std::vector<std::string> axisCounts{"2", "3", "4", "5", "6", "7", " 3", "0", "x", "\t"};
    // The pick is uniform over the 25 entries, so a repeated entry is a weight: the empty text
    // comes up 3 times in 25 and "GPIO5" alone 2 times in 25. Entries such as "GPIO17-out" end
    // like the pin names the generator builds, so the reader must take off just one suffix.
    static const std::vector<std::string> gpios{"GPIO17",
                                                "GPIO5",
                                                "GPIO5",
                                                "GPIO27",
                                                "ID_SDA",
                                                "GPIO0",
                                                "",
                                                "",
                                                "",
                                                " ",
                                                "GPIO 5",
                                                " GPIO6",
                                                "GPIO5\uFF0CGPIO6",
                                                "GPIO2,GPIO3",
                                                "GPIO5,GPIO5",
                                                "\uFF0C",
                                                ",",
                                                ",GPIO4,",
                                                "a#b",
                                                "x y z",
                                                "GPIO17-out",
                                                "GPIO5-in",
                                                "p-in-not",
                                                "\"q\"",
                                                "GPIO5\uFF0C\uFF0CGPIO17"};
    // A label with a blank after it is not that label, so "X轴脉冲 " counts as no function. The empty
    // text stands twice in five entries, which makes two in five of these picks a row with an
    // empty function.
    static const std::vector<std::string> notLabels{"", "", "X轴脉冲 ", "foo", "MPG-A 轴"};
    // Each call takes its number from the one engine, so the order and count of draws decide which
    // form a seed gives. Adding a list entry or moving a draw changes the forms of all seeds, and
    // the seeds kept in a later test would no longer stand for the cases they were chosen for. The
    // list must not be empty, since size() - 1 would wrap.
    auto pick = [&](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    };
    // Draws 0 to 99 and is true below the given percent: chance(35) holds for 0 to 34, chance(0)
    // never and chance(100) always. A number is drawn in each case, so the sequence after it does
    // not depend on the answer.
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    MachineConfig config;
    config.axisCount = pick(axisCounts);
    // One fill rate is drawn per form and used for all its rows, so the seeds range from nearly
    // empty groups to full ones. A fixed rate would seldom give either end.
    const int filled = std::uniform_int_distribution<int>(0, 100)(random);
    auto fillRow = [&](PinRow& row, auto labels) {
        if (!chance(filled))
            return;
        // About 65 in 100 filled rows get a real label and the rest a text from notLabels.
        // Function, GPIO text and invert box are drawn independently, so a row may be inverted
        // with no GPIO, or have a GPIO and no function.
        row.function = chance(65) ? std::string(pick(labels).label) : pick(notLabels);
        row.gpio = pick(gpios);
        row.invert = chance(35);
    };
    // Outputs are drawn before inputs, and each group takes labels from its own list. Swapping the
    // two loops would give other forms for the same seeds.
    for (PinRow& row : config.outputs)
        fillRow(row, kOutputFunctionLabels);
    for (PinRow& row : config.inputs)
        fillRow(row, kInputFunctionLabels);
    return config;
}

// The ASSERT lines leave this function only, not the test that called it. A caller that must stop
// at the first bad seed has to ask HasFatalFailure() itself. The message carries the seed, which
// is all it takes to build the same form again.
void expectRandomFormReadBack(std::uint32_t seed) {
    std::mt19937 random(seed);
    const MachineConfig form = randomForm(random);
    const std::string text = generated(form);
    const ReadHalFile read = readOrFail(text);
    const std::string again = generated(read.config);
    ASSERT_EQ(again, text) << "seed " << seed << "\nform:\n"
                           << describe(form) << "read as:\n"
                           << describe(read.config);
    ASSERT_TRUE(read.foreignLines.empty()) << "seed " << seed << "\n"
                                           << describe(form) << foreignText(read.foreignLines);
}

// About 4 s in an optimised build; the sanitizer build (no NDEBUG) reads a fifth of them in
// about 8 s.
#ifdef NDEBUG
constexpr std::uint32_t kRandomForms = 100000;
#else
constexpr std::uint32_t kRandomForms = 20000;
#endif

TEST(ReadHalFile, ReadsTensOfThousandsOfRandomFormsBack) {
    for (std::uint32_t seed = 1; seed <= kRandomForms; ++seed) {
        expectRandomFormReadBack(seed);
        // Without this check a single mistake in the reader could print tens of thousands of
        // forms, because a fatal failure inside the helper does not end the loop.
        if (HasFatalFailure())
            return;
    }
}

// Drops each carriage return wherever it stands, not only those before a line feed. For generated
// text that comes to the same, as its carriage returns belong to line ends.
std::string withBareLineFeeds(std::string text) {
    std::string bare;
    for (const char c : text)
        if (c != '\r')
            bare.push_back(c);
    return bare;
}

// A file exactly as Generate writes it is read by a shorter way than one with other line ends
// or edits; both give the same form, header pins included.
TEST(ReadHalFile, ReadsTheSameFormWhateverTheLineEnds) {
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        std::mt19937 random(seed);
        const std::string text = generated(randomForm(random));
        const ReadHalFile crlf = readOrFail(text);
        const ReadHalFile lf = readOrFail(withBareLineFeeds(text));
        // describe() does not show the header pins, so the two loops after this compare them row
        // by row. ASSERT stands directly in the test body here and ends the test at the first seed
        // that differs.
        ASSERT_EQ(describe(lf.config), describe(crlf.config)) << "seed " << seed;
        for (std::size_t r = 0; r < kOutputRowCount; ++r)
            ASSERT_EQ(lf.config.outputs[r].headerPin, crlf.config.outputs[r].headerPin) << "seed " << seed;
        for (std::size_t r = 0; r < kInputRowCount; ++r)
            ASSERT_EQ(lf.config.inputs[r].headerPin, crlf.config.inputs[r].headerPin) << "seed " << seed;
        ASSERT_TRUE(lf.foreignLines.empty()) << "seed " << seed << "\n" << foreignText(lf.foreignLines);
    }
}

// Full output groups where laying out the routed rows for the fewest stretches of rows with no
// function, and only then choosing the invert boxes, took one row more than the group has.
TEST(ReadHalFile, ReadsFullGroupsWhereTheInvertBoxesSplitARowOfNoFunction) {
    // These seeds all lie above 20000, so a build without NDEBUG meets them only here and not in
    // the long run over random forms. They hold only as long as randomForm draws in the same order
    // from the same lists, and std::uniform_int_distribution may map the engine's numbers
    // otherwise in another standard library.
    for (const std::uint32_t seed :
         {20191u, 25031u, 27716u, 40451u, 46826u, 61685u, 72458u, 79220u, 92314u, 97081u, 97769u})
        expectRandomFormReadBack(seed);
}

// GPIO texts holding the names of the load line's lists as halcmd words without '=': no list
// starts there, and the load line reads in one way.
TEST(ReadHalFile, ReadsGpioTextsHoldingTheNamesOfTheLoadLineLists) {
    const struct {
        const char* what;
        std::function<void(MachineConfig&)> edit;
    } cases[] = {
        {"a routed input row holding \" outputs\"",
         [](MachineConfig& c) { c.inputs[3] = {"X轴原点", "", "a outputs b"}; }},
        {"an input list that starts with \" outputs\"",
         [](MachineConfig& c) {
             // All input rows are cleared first so that this row's text opens the inputs= list.
             // With a row before it, " outputs x" would stand after a comma and not directly after
             // the list's own start.
             c.inputs = {};
             c.inputs[0] = {"", "", " outputs x"};
         }},
        {"an output row of no function holding \" invert\", inverted",
         [](MachineConfig& c) { c.outputs[12] = {"", "", "x invert y", true}; }},
        {"a step output holding \" reset\"",
         [](MachineConfig& c) { c.outputs[1] = {"X轴脉冲", "", "s reset t", true}; }},
        {"a routed row ending in \" reset\"",
         [](MachineConfig& c) { c.outputs[2] = {"X轴方向", "", "d reset"}; }},
        {"every list's name in the texts of three rows",
         [](MachineConfig& c) {
             // Between them the three texts hold the names inputs, outputs, invert and reset. Two
             // of the rows are inverted, so their texts stand in invert= as well as in outputs=.
             c.inputs[0] = {"急停信号", "", "i inputs j outputs k"};
             c.outputs[0] = {"急停输出", "", "o invert p reset q", true};
             c.outputs[5] = {"", "", "r outputs s invert t", true};
         }},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy of the form with every function, so the edits do not add up
        // from one case to the next.
        MachineConfig form = everyFunctionFourAxesConfig();
        c.edit(form);
        expectRoundTrip(generated(form), c.what);
    }
}

// A GPIO text that holds a list's start (" outputs=") is no line name, and the load line no
// longer tells the lists apart: it is read as halcmd reads it, and reported; the form read
// writes a text that reads back to itself.
TEST(ReadHalFile, ReportsALoadLineWhoseGpioTextsHoldAListStart) {
    for (const char* gpio :
         {"a outputs=b", " outputs=x", "x invert=y", "s reset=t", "i inputs=j outputs=k"}) {
        MachineConfig form = everyFunctionFourAxesConfig();
        // The same text goes into an inverted output row with no function and into a routed input
        // row. It thus stands in outputs=, in invert=, in inputs= and in a routing line of one
        // file.
        form.outputs[5] = {"", "", gpio, true};
        form.inputs[3] = {"X轴原点", "", gpio};
        const ReadHalFile read = readOrFail(generated(form));
        ASSERT_FALSE(read.foreignLines.empty()) << gpio;
        EXPECT_EQ(read.foreignLines.front().lineNumber, 6) << gpio << "\n" << foreignText(read.foreignLines);
        // The form that was read is written and read again, not the form the test built. The first
        // reading may lose something of such a text, but what comes out of it must be stable from
        // then on.
        expectRoundTrip(generated(read.config), gpio);
    }
}

// Random forms with such names in some rows.
TEST(ReadHalFile, ReadsRandomFormsWithLoadLineWordsInTheirGpioTexts) {
    const std::vector<std::string> texts{" inputs a",          "b outputs c",
                                         "d invert",           " reset e,f",
                                         "g inputs h reset i", "GPIO5 outputs GPIO6\uFF0CGPIO7 invert GPIO8"};
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        std::mt19937 random(seed);
        // The base form is the one the same seed gives in the long random test. The engine goes on
        // from there, so the texts put in below are as repeatable as the form.
        MachineConfig form = randomForm(random);
        // Replaces the GPIO text of about one row in ten and leaves function and invert box as
        // drawn. An empty row can be hit too and then becomes a row with a GPIO and no function.
        auto sprinkle = [&](PinRow& row) {
            if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
                row.gpio = texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(random)];
        };
        std::for_each(form.outputs.begin(), form.outputs.end(), sprinkle);
        std::for_each(form.inputs.begin(), form.inputs.end(), sprinkle);
        const std::string text = generated(form);
        const ReadHalFile read = readOrFail(text);
        ASSERT_EQ(generated(read.config), text) << "seed " << seed << "\n" << describe(form);
        ASSERT_TRUE(read.foreignLines.empty()) << "seed " << seed << "\n" << foreignText(read.foreignLines);
    }
}

// What the reader chooses where the text is silent, and what it recovers of each row.
TEST(ReadHalFile, RecoversRowsPackedFromRowOne) {
    MachineConfig form;
    form.axisCount = "4";
    form.outputs[1] = {"", "", "GPIO4", true};               // no function, inverted
    form.outputs[3] = {"X轴脉冲", "", "GPIO17\uFF0CGPIO27"}; // two items in a routed row
    form.outputs[5] = {"X轴方向", "", ""};                   // routed, no GPIO
    form.outputs[6] = {"not a label", "", "GPIO22"};
    form.outputs[7] = {"", "", "GPIO23"};
    form.outputs[9] = {"急停输出", "", "ID_SDA", true};
    form.inputs[2] = {"X轴原点", "", "GPIO5", true};
    form.inputs[4] = {"foo", "", "GPIO6"};
    form.inputs[5] = {"", "", "GPIO6"}; // a repeated line name, no function
    form.inputs[7] = {"对刀信号", "", "GPIO6"};
    form.machineName = "ignored";
    form.unit = "毫米";
    form.periodJitter = "20000";

    // The file name gives the machine name: the suffix goes whatever its letter case and the
    // capital M stays. The name "ignored" set in the form plays no part, and unit and jitter come
    // back empty although the form had both.
    const ReadHalFile read = readOrFail(generated(form), "Mill.HAL");
    const MachineConfig& c = read.config;
    EXPECT_EQ(c.machineName, "Mill");
    EXPECT_EQ(c.axisCount, "4");
    EXPECT_EQ(c.unit, "");
    EXPECT_EQ(c.periodJitter, "");
    // The empty rows between the filled ones are gone. "not a label" is lost as a function, which
    // puts GPIO22 beside GPIO23 in one row, while the inverted GPIO4 row stays by itself. The
    // routed row with no GPIO still has a place. Header pins appear for a single known line name
    // and not for two items or none; the last entry checks that nothing follows.
    const PinRow expectedOutputs[] = {
        {"", "7", "GPIO4", true},
        {"X轴脉冲", "", "GPIO17\uFF0CGPIO27", false},
        {"X轴方向", "", "", false},
        {"", "", "GPIO22,GPIO23", false}, // neighbours of no function with one invert state
        {"急停输出", "27", "ID_SDA", true},
        {},
    };
    for (std::size_t r = 0; r < std::size(expectedOutputs); ++r) {
        EXPECT_EQ(c.outputs[r].function, expectedOutputs[r].function) << "output row " << r + 1;
        EXPECT_EQ(c.outputs[r].headerPin, expectedOutputs[r].headerPin) << "output row " << r + 1;
        EXPECT_EQ(c.outputs[r].gpio, expectedOutputs[r].gpio) << "output row " << r + 1;
        EXPECT_EQ(c.outputs[r].invert, expectedOutputs[r].invert) << "output row " << r + 1;
    }
    // A routed row takes the first place its items stand after the rows before it; the
    // repeated items of no function after it make one row.
    const PinRow expectedInputs[] = {
        {"X轴原点", "29", "GPIO5", true},
        {"对刀信号", "31", "GPIO6", false},
        {"", "", "GPIO6,GPIO6", false},
        {},
    };
    // The form's inputs are GPIO5, GPIO6, GPIO6 and GPIO6, the last of them routed as 对刀信号. Home X
    // takes GPIO5, then the routed row takes the first GPIO6 after it, so it moves ahead of the
    // two with no function. Those two share one invert state and become "GPIO6,GPIO6".
    for (std::size_t r = 0; r < std::size(expectedInputs); ++r) {
        EXPECT_EQ(c.inputs[r].function, expectedInputs[r].function) << "input row " << r + 1;
        EXPECT_EQ(c.inputs[r].headerPin, expectedInputs[r].headerPin) << "input row " << r + 1;
        EXPECT_EQ(c.inputs[r].gpio, expectedInputs[r].gpio) << "input row " << r + 1;
        EXPECT_EQ(c.inputs[r].invert, expectedInputs[r].invert) << "input row " << r + 1;
    }
    // The rows have moved and merged, yet both forms write the same bytes. This is what lets the
    // reader choose a packed layout at all.
    EXPECT_EQ(generated(c), generated(form));
    EXPECT_TRUE(read.foreignLines.empty()) << foreignText(read.foreignLines);
}

// The file does not keep which unlisted text was chosen, so "7", " 3" and "x" all come back as
// "0". That is itself no choice and writes the same text as they did.
TEST(ReadHalFile, ReadsAnAxisCountThatIsNoChoiceAsAnotherSuchText) {
    const struct {
        const char* written;
        const char* read;
    } cases[] = {{"2", "2"}, {"6", "6"}, {"7", "0"}, {" 3", "0"}, {"x", "0"}};
    for (const auto& c : cases) {
        MachineConfig form = typicalConfig();
        form.axisCount = c.written;
        EXPECT_EQ(readOrFail(generated(form)).config.axisCount, c.read) << c.written;
    }
}

// One ".hal" is taken off the end in any letter case, and only one: "mill.hal.hal" gives
// "mill.hal". A name without the full suffix stays whole, and ".hal" alone leaves an empty name.
TEST(ReadHalFile, TakesTheMachineNameFromTheFileName) {
    const std::string text = generated(typicalConfig());
    const struct {
        const char* file;
        const char* name;
    } cases[] = {{"mill.hal", "mill"},         {"mill.HaL", "mill"}, {"mill", "mill"},
                 {"mill.hal.hal", "mill.hal"}, {".hal", ""},         {"铣床.hal", "铣床"},
                 {"mill.ha", "mill.ha"}};
    for (const auto& c : cases)
        EXPECT_EQ(readOrFail(text, c.file).config.machineName, c.name) << c.file;
}

// Edits of the typical text: the lines reported, and that the rest is still read.
TEST(ReadHalFile, ReportsEveryLineOfAHandEdit) {
    MachineConfig form = everyFunctionFourAxesConfig();
    const std::string original = generated(form);
    std::vector<std::string> lines;
    // Walks from line start to line start and keeps the lines without their ends. Every line, the
    // last included, must end in CR LF: otherwise find gives npos, and npos + 2 wraps round to 1.
    for (std::size_t at = 0; at < original.size();) {
        const std::size_t end = original.find("\r\n", at);
        lines.push_back(original.substr(at, end - at));
        at = end + 2;
    }
    // Line numbers count from 1, so the index into lines is always the number less one. A text
    // that is not found gives the number after the last line, which no edit here expects.
    auto lineOf = [&](std::string_view text) {
        return static_cast<int>(std::find(lines.begin(), lines.end(), text) - lines.begin()) + 1;
    };
    const int pwmFreq = lineOf("setp pwmgen.0.pwm-freq 100.0");
    const int xStepRoute = lineOf("net xstep => hal_gpio.GPIO3-out");
    const int homeXRoute = lineOf("net home-x <= hal_gpio.ID_SDA-in");
    const int loadLine = 6;

    // One hand edit and what must come of it. apply works on a copy of the generated lines, and
    // stillRead checks the form that the edited file gives.
    struct Edit {
        const char* what;
        std::function<void(std::vector<std::string>&)> apply;
        std::vector<int> reported;
        std::function<void(const MachineConfig&)> stillRead;
    };
    // Header pins are not compared here. The functions, GPIO texts and invert boxes must match in
    // their rows, which also proves that an edit moves no row to another place.
    auto sameRows = [&](const MachineConfig& c) {
        EXPECT_EQ(c.axisCount, "4");
        for (std::size_t r = 0; r < kOutputRowCount; ++r) {
            EXPECT_EQ(c.outputs[r].function, form.outputs[r].function) << r;
            EXPECT_EQ(c.outputs[r].gpio, form.outputs[r].gpio) << r;
            EXPECT_EQ(c.outputs[r].invert, form.outputs[r].invert) << r;
        }
        for (std::size_t r = 0; r < kInputRowCount; ++r) {
            EXPECT_EQ(c.inputs[r].function, form.inputs[r].function) << r;
            EXPECT_EQ(c.inputs[r].gpio, form.inputs[r].gpio) << r;
            EXPECT_EQ(c.inputs[r].invert, form.inputs[r].invert) << r;
        }
    };
    const Edit edits[] = {
        {"a setp changed",
         [&](auto& l) { l[pwmFreq - 1] = "setp pwmgen.0.pwm-freq 200.0"; },
         {pwmFreq},
         sameRows},
        {"a net added",
         [&](auto& l) { l.insert(l.begin() + 10, "net my-signal <= and2.0.out"); },
         {11},
         sameRows},
        {"a comment added", [&](auto& l) { l.insert(l.begin() + 2, "# my mill"); }, {3}, sameRows},
        {"a comment after a routing line",
         [&](auto& l) { l[xStepRoute - 1] += "  # X"; },
         {xStepRoute},
         sameRows},
        {"extra blanks between the words of a routing line",
         [&](auto& l) { l[homeXRoute - 1] = "net  home-x\t<=   hal_gpio.ID_SDA-in"; },
         {homeXRoute},
         sameRows},
        {"a line removed", [&](auto& l) { l.erase(l.begin() + pwmFreq - 1); }, {}, sameRows},
        {"another component loaded",
         [&](auto& l) {
             l.insert(l.begin() + 20, "loadrt and2 count=1");
             l.insert(l.begin() + 21, "addf and2.0 servo-thread");
         },
         {21, 22},
         sameRows},
        {"a blank line added at the end",
         [&](auto& l) { l.push_back(""); },
         {static_cast<int>(lines.size()) + 1},
         sameRows},
        {"the step type of one axis changed",
         [&](auto& l) { l[7] = "loadrt stepgen step_type=0,0,0,1"; },
         {8},
         [](const MachineConfig& c) { EXPECT_EQ(c.axisCount, "4"); }},
        {"a routing line's GPIO changed: that line, the row on the load line's pin",
         [&](auto& l) { l[xStepRoute - 1] = "net xstep => hal_gpio.GPIO16-out"; },
         {xStepRoute},
         sameRows},
        {"a routing line removed: the row reads as one of no function",
         [&](auto& l) { l.erase(l.begin() + xStepRoute - 1); },
         {loadLine},
         [](const MachineConfig& c) {
             // GPIO3 is still in outputs=, so the row keeps its place and text and loses only its
             // function. The load line is the one reported because it also names a step output's
             // pin in reset=, which a row of no function would not write.
             EXPECT_EQ(c.outputs[1].function, "");
             EXPECT_EQ(c.outputs[1].gpio, "GPIO3");
         }},
        {"an invert dropped from the load line",
         [&](auto& l) {
             // "invert=" has 7 characters and "GPIO2," has 6, so the erase removes just the first
             // item of the list. Nothing is reported: what remains is exactly what Generate writes
             // for the form with that box cleared.
             const std::size_t at = l[loadLine - 1].find("invert=GPIO2,");
             l[loadLine - 1].erase(at + 7, 6);
         },
         {},
         [](const MachineConfig& c) { EXPECT_FALSE(c.outputs[0].invert); }},
        {"the load line continued on a second line",
         [&](auto& l) {
             const std::size_t at = l[loadLine - 1].find(" outputs=");
             const std::string rest = l[loadLine - 1].substr(at);
             // The backslash stands before a bare line feed: before CR LF it continues nothing.
             l[loadLine - 1] = l[loadLine - 1].substr(0, at) + " \\\n" + rest;
         },
         {loadLine},
         sameRows},
        {"a comment ending in a backslash swallows the routing line after it",
         [&](auto& l) { l[xStepRoute - 1] = "# X step, next line \\\n" + l[xStepRoute - 1]; },
         {loadLine, xStepRoute},
         [](const MachineConfig& c) { EXPECT_EQ(c.outputs[1].function, ""); }},
        {"a routing line added for a second X step on a pin the load line lacks",
         [&](auto& l) { l.insert(l.begin() + xStepRoute, "net xstep => hal_gpio.GPIO16-out"); },
         {xStepRoute + 1},
         sameRows},
    };
    for (const Edit& edit : edits) {
        std::vector<std::string> edited = lines;
        edit.apply(edited);
        std::string text;
        // Puts the line ends back that the split took off, the last line's included. An empty
        // element added at the end thus becomes one more blank line in the file.
        for (const std::string& line : edited)
            text += line + "\r\n";
        const ReadHalFile read = readOrFail(text);
        std::vector<int> reported;
        for (const ForeignLine& line : read.foreignLines)
            reported.push_back(line.lineNumber);
        EXPECT_EQ(reported, edit.reported) << edit.what << "\n" << foreignText(read.foreignLines);
        // starts_with and not equality, since an edited element may hold two lines of the file.
        // Such an element makes the numbers after it run ahead of the vector's indexes, so the
        // edits that use one expect no report beyond the line where it begins.
        for (const ForeignLine& line : read.foreignLines)
            EXPECT_TRUE(edited[static_cast<std::size_t>(line.lineNumber - 1)].starts_with(line.text))
                << edit.what;
        edit.stillRead(read.config);
    }
}

// Line ends, a byte-order mark, continuations, comments, tabs and halcmd's limits.
TEST(ReadHalFile, ReadsTheSyntaxAsHalcmdDoes) {
    const std::string typical = generated(typicalConfig());
    // The search goes on after the text just put in, so a replacement that contains the searched
    // text is not replaced again and the loop comes to an end.
    auto replaceAll = [](std::string text, std::string_view from, std::string_view to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string routeLine = "net xstep => hal_gpio.GPIO17-out";
    // The routing line is taken out together with its CR LF, so each replacement must bring its
    // own line end. That is how a case can end the line with a bare line feed or spread it over
    // two lines.
    auto withRouteAs = [&](std::string_view replacement) {
        return replaceAll(typical, routeLine + "\r\n", replacement);
    };
    int routeAt = 0;
    {
        // n is the number of the line that starts at at. The comparison takes in the CR LF, so a
        // longer line that merely begins the same does not count. If nothing matches, routeAt
        // stays 0 and the assertion below stops the test.
        int n = 1;
        for (std::size_t at = 0; at < typical.size(); at = typical.find("\r\n", at) + 2, ++n)
            if (typical.compare(at, routeLine.size() + 2, routeLine + "\r\n") == 0)
                routeAt = n;
    }
    ASSERT_GT(routeAt, 0);
    // When the routing line is not read, output row 1 has no function: the load line and the
    // reset lines of the step output change too.
    const std::vector<int> unread{6, 18, 19};
    auto andUnread = [&](std::initializer_list<int> lines) {
        std::vector<int> all = unread;
        all.insert(all.end(), lines);
        return all;
    };
    const std::string longWord(1100, 'w');
    std::string thirtyMoreWords;
    // The loop adds 29 words. With the four words of the routing line that makes 33, one more than
    // the 32 halcmd takes.
    for (int i = 0; i < 29; ++i)
        thirtyMoreWords += " w";
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> reported;
        const char* xStepGpio; // output row 1 as read
    };
    // In the case of the pin past 1023 bytes, "net xstep " has 10 characters and 1013 blanks
    // follow. The first 1023 bytes thus end just before the arrow, which with the pin falls into
    // the next piece. The long comment is reported once and costs the routing line before it
    // nothing.
    const Case cases[] = {
        {"CR LF", typical, {}, "GPIO17"},
        {"LF alone", replaceAll(typical, "\r\n", "\n"), {}, "GPIO17"},
        {"no line end after the last line", typical.substr(0, typical.size() - 2), {}, "GPIO17"},
        {"a byte-order mark: halcmd takes it into the first word", "\xEF\xBB\xBF" + typical, {1}, "GPIO17"},
        {"tabs and blanks between the words",
         withRouteAs("net\txstep  =>\t hal_gpio.GPIO17-out\r\n"),
         {routeAt},
         "GPIO17"},
        {"continued with no blank",
         replaceAll(typical, routeLine + "\r\n", "net xstep => hal_gpio.\\\nGPIO17-out\n"),
         {routeAt},
         "GPIO17"},
        {"a backslash before CR LF continues nothing",
         withRouteAs("net xstep => \\\r\nhal_gpio.GPIO17-out\r\n"), andUnread({routeAt, routeAt + 1}), ""},
        {"a comment ending in a backslash swallows the next line",
         withRouteAs("# X step \\\n" + routeLine + "\r\n"), andUnread({routeAt}), ""},
        {"a commented-out routing line", withRouteAs("#" + routeLine + "\r\n"), andUnread({routeAt}), ""},
        {"an arrow glued to a pin is no arrow", withRouteAs("net xstep =>hal_gpio.GPIO17-out\r\n"),
         andUnread({routeAt}), ""},
        {"a line past halcmd's 1023 bytes",
         withRouteAs(routeLine + "\r\n#" + longWord + "\r\n"),
         {routeAt + 1},
         "GPIO17"},
        {"a routing line whose pin halcmd reads past 1023 bytes",
         withRouteAs("net xstep " + std::string(1013, ' ') + "=> hal_gpio.GPIO17-out\r\n"),
         andUnread({routeAt}), ""},
        {"33 words: halcmd refuses the line", withRouteAs(routeLine + thirtyMoreWords + "\r\n"),
         andUnread({routeAt}), ""},
        {"a continuation at the end of the file", typical + "net extra \\", {routeAt + 3}, "GPIO17"},
        {"a carriage return inside a line", withRouteAs("net xstep => hal_gpio.GPIO17-out\rX\r\n"),
         andUnread({routeAt}), ""},
    };
    for (const Case& c : cases) {
        const ReadHalFile read = readOrFail(c.text);
        std::vector<int> reported;
        for (const ForeignLine& line : read.foreignLines)
            reported.push_back(line.lineNumber);
        EXPECT_EQ(reported, c.reported) << c.what << "\n" << foreignText(read.foreignLines);
        // A row that lost its function still holds its GPIO text, so the text counts only if a
        // function is there. An empty expected value thus means that the routing line was not
        // read.
        EXPECT_EQ(read.config.outputs[0].function.empty() ? "" : read.config.outputs[0].gpio, c.xStepGpio)
            << c.what;
        EXPECT_EQ(read.config.inputs[0].gpio, "GPIO5") << c.what;
        EXPECT_EQ(read.config.axisCount, "3") << c.what;
    }
}

// Copies the words into strings of their own, so that a command can be compared with a plain list
// of expected words.
std::vector<std::string> wordsOf(const HalCommand& command) {
    return {command.words.begin(), command.words.end()};
}

TEST(ReadAsHalcmd, SplitsWordsAndLinesAsHalcmd) {
    const HalcmdReading reading = readAsHalcmd("net a \\\nb # c \\\nd\nsetp  'x y'\t\"#z\" 1\n\n#only\nx\\");
    ASSERT_EQ(reading.commands().size(), 5u);
    EXPECT_EQ(wordsOf(reading.commands()[0]), (std::vector<std::string>{"net", "a", "b"}));
    EXPECT_EQ(reading.commands()[0].firstLine, 1);
    EXPECT_EQ(reading.commands()[0].lastLine, 3);
    EXPECT_EQ(wordsOf(reading.commands()[1]), (std::vector<std::string>{"setp", "'x y'", "\"#z\"", "1"}));
    EXPECT_TRUE(reading.commands()[2].words.empty());
    EXPECT_TRUE(reading.commands()[3].words.empty());
    EXPECT_TRUE(reading.commands()[4].refused);
    EXPECT_FALSE(reading.commands()[1].refused);
    ASSERT_EQ(reading.lines.size(), 7u);
    EXPECT_TRUE(reading.lines[0].joinedToNext);
    EXPECT_FALSE(reading.lines[2].joinedToNext);

    // 32 words end the line; a blank (or the CR of a DOS line end) after the 32nd is one too many.
    std::string words;
    for (int i = 0; i < 32; ++i)
        words += (i ? " w" : "w");
    EXPECT_FALSE(readAsHalcmd(words).commands()[0].refused);
    EXPECT_TRUE(readAsHalcmd(words + "\r\n").commands()[0].refused);
    // substr(2) takes off the first "w" and its blank and leaves 31 words. The blank and carriage
    // return after them then still fit, where the same after 32 words does not.
    EXPECT_FALSE(readAsHalcmd(words.substr(2) + " \r\n").commands()[0].refused);
    // fgets reads 1023 bytes of a line, the line feed included: a 1022-byte line is one piece.
    EXPECT_EQ(readAsHalcmd(std::string(1022, 'a') + "\n").commands().size(), 1u);
    // With its line feed this line is 1024 bytes, one more than a piece holds. The line feed is
    // left over and counts as a second command.
    EXPECT_EQ(readAsHalcmd(std::string(1023, 'a') + "\n").commands().size(), 2u);
    // A quote that is opened and not closed makes halcmd refuse the line.
    EXPECT_TRUE(readAsHalcmd("setp 'x\n").commands()[0].refused);
}

// Many commands, every other one continued with a backslash: each keeps its own words while the
// array of words grows and the joined texts are copied.
TEST(ReadAsHalcmd, KeepsEveryCommandsWordsAsTheReadingGrows) {
    std::string text;
    // Odd numbers give a net command over two lines and even ones a setp on one line: i = 1 gives
    // the words net, s1 and a1, i = 2 gives setp, p2 and 2. Each word carries its command's
    // number, so a word that ends up in another command shows.
    for (int i = 0; i < 500; ++i)
        text += i % 2 ? "net s" + std::to_string(i) + " \\\n a" + std::to_string(i) + "\n"
                      : "setp p" + std::to_string(i) + " " + std::to_string(i) + "\n";
    const HalcmdReading reading = readAsHalcmd(text);
    ASSERT_EQ(reading.commands().size(), 500u);
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        const std::vector<std::string> expected = i % 2 ? std::vector<std::string>{"net", "s" + n, "a" + n}
                                                        : std::vector<std::string>{"setp", "p" + n, n};
        EXPECT_EQ(wordsOf(reading.commands()[static_cast<std::size_t>(i)]), expected) << i;
    }
}

// Numbers in runs and out of them, empty texts and joined ones: each line reads back as added,
// by index and by iteration, and a copy's texts stay when the original is gone.
TEST(ListedLines, GivesEachLineBackAsAdded) {
    // 1, 2, 3 and 9, 10 are runs, 7 stands alone, and the last number goes back to 4. The lines
    // must come out in the order they were added, not sorted by number.
    const std::vector<std::pair<int, std::string>> added = {
        {1, "loadrt hal_gpio"}, {2, ""}, {3, "a"}, {7, "net x \\\n  y"}, {9, ""}, {10, "#"}, {4, "setp"}};
    // Held by pointer so that the list can be destroyed before its copy is read. A copy that still
    // looked into the first list's storage would then show wrong texts or stop a sanitizer build.
    auto lines = std::make_unique<ListedLines>();
    for (const auto& [number, text] : added)
        lines->add(number, text);
    const ListedLines copy = *lines;
    lines.reset();
    ASSERT_EQ(copy.size(), added.size());
    std::size_t k = 0;
    for (const ForeignLine& line : copy) {
        EXPECT_EQ(line.lineNumber, added[k].first) << k;
        EXPECT_EQ(line.text, added[k].second) << k;
        EXPECT_EQ(copy[k].lineNumber, added[k].first) << k;
        ++k;
    }
    // The loop checks only the lines it is given. This makes sure that the iteration did not end
    // early.
    EXPECT_EQ(k, added.size());
    EXPECT_TRUE(ListedLines().empty());
}

// Drops the line feeds and leaves the carriage returns, so to halcmd the whole file is a single
// line.
std::string withBareCarriageReturns(std::string text) {
    std::string bare;
    for (const char c : text)
        if (c != '\n')
            bare.push_back(c);
    return bare;
}

// The size limit is inclusive: a text padded to exactly kLargestHalFile bytes is still read. A
// single NUL in plain text counts as binary, while NULs beside each letter count as UTF-16, with
// or without a mark. A byte-order mark alone is not an empty file, but one without hal_gpio.
TEST(ReadHalFile, RefusesWhatIsNoHalFileOfThisProgram) {
    const std::string typical = generated(typicalConfig());
    const struct {
        const char* what;
        // A std::string and not a C string, as some cases hold NUL bytes. Those literals are given
        // with their length, since the constructor without one would stop at the first NUL.
        std::string bytes;
        HalFileRefusal refusal;
    } cases[] = {
        {"empty", "", HalFileRefusal::Empty},
        {"over 1 MiB", typical + std::string(kLargestHalFile, '#'), HalFileRefusal::TooLarge},
        {"a NUL byte", typical + std::string(1, '\0'), HalFileRefusal::Binary},
        {"UTF-16 with its mark", std::string("\xFF\xFEl\0o\0", 6), HalFileRefusal::Utf16},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0l\0o", 6), HalFileRefusal::Utf16},
        {"UTF-16 without a mark", std::string("l\0o\0a\0d\0", 8), HalFileRefusal::Utf16},
        {"lines ending in CR alone", withBareCarriageReturns(typical),
         HalFileRefusal::CarriageReturnLineEnds},
        {"Latin-1 outside a comment, no hal_gpio", "loadrt st\xfcpgen\n", HalFileRefusal::NotHalGpioFile},
        {"no hal_gpio", "loadrt stepgen step_type=0,0\n", HalFileRefusal::NotHalGpioFile},
        {"hal_gpio commented out", "#loadrt hal_gpio outputs=GPIO17\n", HalFileRefusal::NotHalGpioFile},
        {"hal_gpio after a comment", "addf x y # loadrt hal_gpio\n", HalFileRefusal::NotHalGpioFile},
        {"a text file", "notes\r\ntodo\r\n", HalFileRefusal::NotHalGpioFile},
        {"only a byte-order mark", "\xEF\xBB\xBF", HalFileRefusal::NotHalGpioFile},
    };
    for (const auto& c : cases) {
        const auto result = readHalFile(c.bytes, "x.hal");
        ASSERT_TRUE(std::holds_alternative<HalFileRefusal>(result)) << c.what;
        EXPECT_EQ(std::get<HalFileRefusal>(result), c.refusal) << c.what;
        // refusalOf must give the same answer as the full reading, as it answers the question of
        // refusal on its own.
        EXPECT_EQ(refusalOf(c.bytes), c.refusal) << c.what;
    }
    EXPECT_EQ(refusalReason(HalFileRefusal::Empty), "文件是空的。The file is empty.");
    for (HalFileRefusal r : {HalFileRefusal::TooLarge, HalFileRefusal::Binary, HalFileRefusal::NotUtf8,
                             HalFileRefusal::NotHalGpioFile})
        EXPECT_FALSE(refusalReason(r).empty());
    EXPECT_NE(refusalReason(HalFileRefusal::Utf16).find("UTF-16"), std::string_view::npos);
    EXPECT_NE(refusalReason(HalFileRefusal::CarriageReturnLineEnds).find("one line"), std::string_view::npos);
    // The largest file still read, and a file of valid four-byte characters.
    EXPECT_TRUE(std::holds_alternative<ReadHalFile>(
        readHalFile(typical + std::string(kLargestHalFile - typical.size(), '#'), "x.hal")));
    // A bare "loadrt hal_gpio" without any list is enough for a file to be read.
    EXPECT_TRUE(
        std::holds_alternative<ReadHalFile>(readHalFile("loadrt hal_gpio # \xf0\x9f\x94\xa7\n", "x.hal")));
}

// halcmd reads any bytes: a byte that begins no UTF-8 character is read as U+FFFD and its line
// reported, wherever it stands; the rest of the file is read as it is.
TEST(ReadHalFile, ReadsBytesThatAreNoUtf8WithTheirLinesReported) {
    const std::string typical = generated(typicalConfig());
    const std::string routeLine = "net xstep => hal_gpio.GPIO17-out";
    const std::size_t route = typical.find(routeLine);
    const struct {
        const char* what;
        std::string bytes;
        // A number above 0 is the line itself. 0 stands for the line after the typical text's last
        // one, and -1 for its X step routing line; both are worked out from the text in the loop
        // below.
        int line;              // the line reported
        // Each byte that fits no character gets its own U+FFFD, even where several bytes look like
        // one sequence: the four bytes past U+10FFFF give four of them, and a character cut off
        // after two bytes gives two.
        const char* shownText; // its text as reported
    } cases[] = {
        {"Latin-1 in a comment", "# M\xfchle\r\n" + typical, 1, "# M\uFFFDhle"},
        {"GBK in a comment", "# \xd6\xd0\xce\xc4\r\n" + typical, 1, "# \uFFFD\uFFFD\uFFFD\uFFFD"},
        {"an overlong slash", typical + "# \xc0\xaf\r\n", 0, "# \uFFFD\uFFFD"},
        {"a surrogate", typical + "# \xed\xa0\x80\r\n", 0, "# \uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", typical + "# \xf4\x90\x80\x80\r\n", 0, "# \uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut in a character at the end", typical + "# \xe4\xb8", 0, "# \uFFFD\uFFFD"},
        {"in a routing line's GPIO text",
         typical.substr(0, route) + "net xstep => hal_gpio.GPIO\xff-out" +
             typical.substr(route + routeLine.size()),
         -1, "net xstep => hal_gpio.GPIO\uFFFD-out"},
    };
    // Each line of the typical text ends in a line feed, so their count is the count of lines, and
    // a line appended after them has that number plus one.
    const int typicalLines = static_cast<int>(std::count(typical.begin(), typical.end(), '\n'));
    for (const auto& c : cases) {
        const ReadHalFile read = readOrFail(c.bytes);
        int line = c.line == 0 ? typicalLines + 1 : c.line;
        if (c.line < 0)
            line = static_cast<int>(std::count(typical.begin(),
                                               typical.begin() + static_cast<std::ptrdiff_t>(route), '\n')) +
                   1;
        EXPECT_EQ(read.linesWithMalformedBytes, std::vector<int>{line}) << c.what;
        // More lines than this one may be reported, since a routing line that is not read as it
        // was can change others. So the line is looked up by its number, and the assertion must
        // come before reported is used.
        const auto reported = std::find_if(read.foreignLines.begin(), read.foreignLines.end(),
                                           [&](const ForeignLine& l) { return l.lineNumber == line; });
        ASSERT_NE(reported, read.foreignLines.end()) << c.what << "\n" << foreignText(read.foreignLines);
        EXPECT_EQ(reported->text, c.shownText) << c.what;
        EXPECT_EQ(read.config.inputs[0].gpio, "GPIO5") << c.what;
        EXPECT_EQ(read.config.axisCount, "3") << c.what;
        EXPECT_FALSE(isExactlyGenerated(c.bytes, "x.hal")) << c.what;
    }
}

// Hostile files are read in bounded time and memory, every odd line reported.
TEST(ReadHalFile, ReadsHostileFilesWithoutHangingOrGrowing) {
    const std::string typical = generated(typicalConfig());
    std::string netLines = typical;
    // Each line is 29 bytes long, so the size ends the loop before the count of 50,000 does. 1 MiB
    // holds about 36,000 of them, hence the 30,000 reports asked for below. The margin of 40
    // leaves room for the last line added.
    for (int i = 0; i < 50000 && netLines.size() < kLargestHalFile - 40; ++i)
        netLines += "net xstep => hal_gpio.G" + std::to_string(i % 7) + "-out\n";
    std::string blankLines = typical;
    // Fills up to exactly the largest size that is still read. One byte more would be refused and
    // would not test the reading at all.
    blankLines.resize(kLargestHalFile, '\n');
    std::string continuations = "loadrt hal_gpio\n";
    // One byte is left for the line feed. The last backslash stands right before it, so the line
    // also asks for a continuation that the file does not have.
    continuations.resize(kLargestHalFile - 1, '\\');
    continuations += "\n";
    std::string continuedLines = "loadrt hal_gpio\n";
    // Each line is a backslash alone, so the reader has to join about half a million of them into
    // one command.
    while (continuedLines.size() < kLargestHalFile - 2)
        continuedLines += "\\\n";
    std::string longList = "loadrt hal_gpio outputs=";
    while (longList.size() < kLargestHalFile - 8)
        longList += "G1,";
    // 24,000 commas make a list of empty items, and none of the 4,000 names in invert= is an
    // output. A search through the outputs for each name would do the full work each time and find
    // nothing.
    std::string longInvert = "loadrt hal_gpio outputs=" + std::string(8000 * 3, ',') + " invert=";
    for (int i = 0; i < 4000; ++i)
        longInvert += "A,";
    // Every list's start many times over, and a routing line that no reading of them holds.
    std::string listStarts = typical;
    // The end of the load line is looked for from its start, and the text goes in before its CR
    // LF. The starts thus lengthen the load line itself and do not form lines of their own. Half
    // the limit is used up, so the file stays small enough to be read.
    const std::size_t loadLineEnd = listStarts.find("\r\n", listStarts.find("loadrt hal_gpio"));
    std::string starts;
    while (starts.size() < kLargestHalFile / 2)
        starts += " outputs=b invert=b reset=b inputs=b";
    listStarts.insert(loadLineEnd, starts);
    // The load line's list starts once cost the square of the list to check.
    const auto invertStarts = [&](bool crlf) {
        // The line has 4,096 items. For i = 3, 7 and so on up to 3999 the item is followed by "
        // invert=" and not by a comma, which makes 1,000 places where a list could start.
        std::string line = "loadrt hal_gpio outputs=";
        for (int i = 0; i < 4096; ++i)
            line += i % 4 == 3 && i < 4000 ? "G invert=" : "G,";
        // Together with the "G" before "-out" the pin name holds 6,001 items, more than the load
        // line has. No stretch of the load line can match it, however its lists are told apart.
        std::string route = "net xstep => hal_gpio.";
        for (int i = 0; i < 6000; ++i)
            route += "G,";
        const char* end = crlf ? "\r\n" : "\n";
        return line + end + route + "G-out" + end;
    };
    const struct {
        const char* what;
        std::string bytes;
        std::size_t atLeastReported;
    } cases[] = {
        {"a load line of many list starts", listStarts, 1},
        {"net lines up to 1 MiB", netLines, 30000},
        {"1 MiB of blank lines", blankLines, 900000},
        {"a 1 MiB line of backslashes", continuations, 1},
        {"1 MiB of continued lines", continuedLines, 1},
        {"a 1 MiB pin list", longList, 1},
        {"a long invert list", longInvert, 1},
        {"4,096 outputs broken by 1,000 invert starts, a routing line of 6,000 items", invertStarts(false),
         1},
        {"the same with CR LF", invertStarts(true), 1},
    };
    // No clock is read here: a reading that takes too long shows as a test that does not end. The
    // counts are lower bounds, as the exact number depends on how the lines are matched.
    for (const auto& c : cases) {
        const auto result = readHalFile(c.bytes, "x.hal");
        ASSERT_TRUE(std::holds_alternative<ReadHalFile>(result)) << c.what;
        EXPECT_GE(std::get<ReadHalFile>(result).foreignLines.size(), c.atLeastReported) << c.what;
    }
}

} // namespace
} // namespace halconf::test

namespace halconf::test {
namespace {

// Counts from 1 like the reader's line numbers. A text that is not there gives the number after
// the last line, so a test that relies on the line should check the result.
int lineNumberOf(const std::vector<std::string>& lines, std::string_view text) {
    return static_cast<int>(std::find(lines.begin(), lines.end(), text) - lines.begin()) + 1;
}

// Leaves out header pins and the axis count, so a caller that needs them checks them itself. Rows
// are counted from 1 in the messages.
void expectSameRows(const MachineConfig& read, const MachineConfig& form, const char* what) {
    for (std::size_t r = 0; r < kOutputRowCount; ++r) {
        EXPECT_EQ(read.outputs[r].function, form.outputs[r].function) << what << " output " << r + 1;
        EXPECT_EQ(read.outputs[r].gpio, form.outputs[r].gpio) << what << " output " << r + 1;
        EXPECT_EQ(read.outputs[r].invert, form.outputs[r].invert) << what << " output " << r + 1;
    }
    for (std::size_t r = 0; r < kInputRowCount; ++r) {
        EXPECT_EQ(read.inputs[r].function, form.inputs[r].function) << what << " input " << r + 1;
        EXPECT_EQ(read.inputs[r].gpio, form.inputs[r].gpio) << what << " input " << r + 1;
    }
}

// halcmd loads a file with two routing lines swapped, or one written twice, as it loads the
// original: the rows stay where the load line's lists put them, no row is made up, and the one
// line Generate moves or drops is reported.
TEST(ReadHalFile, ReadsSwappedOrRepeatedRoutingLinesAsTheSameRows) {
    const MachineConfig form = everyFunctionFourAxesConfig();
    const std::vector<std::string> lines = linesOf(generated(form));
    const int xStep = lineNumberOf(lines, "net xstep => hal_gpio.GPIO3-out");
    const int homeX = lineNumberOf(lines, "net home-x <= hal_gpio.ID_SDA-in");
    // line counts from 1, so the two indexes are that line and the one after it. There must be a
    // next line.
    const auto swapped = [&](int line) {
        std::vector<std::string> edited = lines;
        std::swap(edited[static_cast<std::size_t>(line - 1)], edited[static_cast<std::size_t>(line)]);
        return edited;
    };
    // The copy goes in directly after its line. insert may be given an element of the same vector,
    // as the standard requires that to work.
    const auto repeated = [&](int line) {
        std::vector<std::string> edited = lines;
        edited.insert(edited.begin() + line, edited[static_cast<std::size_t>(line - 1)]);
        return edited;
    };
    const struct {
        const char* what;
        std::vector<std::string> edited;
        // Either of the two lines can be seen as the one out of place, and the test does not say
        // which. It fixes only that a single line is reported and that it is one of these.
        std::vector<int> mayReport; // one of these
    } cases[] = {
        {"two output routing lines swapped", swapped(xStep), {xStep, xStep + 1}},
        {"two input routing lines swapped", swapped(homeX), {homeX, homeX + 1}},
        {"an output routing line twice", repeated(xStep), {xStep, xStep + 1}},
        {"an input routing line twice", repeated(homeX), {homeX, homeX + 1}},
    };
    for (const auto& c : cases) {
        const ReadHalFile read = readOrFail(joined(c.edited));
        expectSameRows(read.config, form, c.what);
        ASSERT_EQ(read.foreignLines.size(), 1u) << c.what << "\n" << foreignText(read.foreignLines);
        EXPECT_NE(std::find(c.mayReport.begin(), c.mayReport.end(), read.foreignLines[0].lineNumber),
                  c.mayReport.end())
            << c.what;
        // The order of routing lines in the file is not part of the form, so writing the form puts
        // them back in Generate's order.
        EXPECT_EQ(generated(read.config), generated(form)) << c.what;
    }
}

// A load line whose list is longer than one row's field holds (every named line of the Pi's GPIO
// chip, 417 bytes) fills as many rows as it needs, and reads back to its bytes; a routed row's
// text longer than the field is cut to what the field holds and its line reported as one the
// form cannot hold; the form read writes a text that reads back to itself.
TEST(ReadHalFile, ReportsARowTextLongerThanTheFieldHolds) {
    // 40 names: GPIO0 to GPIO27 take 185 characters with their commas and the twelve names added
    // below take 132 with theirs, 317 in all. That is more than the 255 one row holds and less
    // than two rows hold.
    std::string list;
    for (int i = 0; i < 28; ++i)
        list += (i ? ",GPIO" : "GPIO") + std::to_string(i);
    for (const char* name :
         {"PCIE_RP1_WAKE", "FAN_TACH", "HOST_SDA", "HOST_SCL", "ETH_RST_N", "CD0_IO0_MICCLK",
          "CD0_IO0_MICDAT0", "RP1_PCIE_CLKREQ_N", "CD0_SDA", "CD0_SCL", "CD1_SDA", "CD1_SCL"})
        list += std::string(",") + name;
    ASSERT_GT(list.size(), 255u);
    MachineConfig base = typicalConfig();
    // Without output rows the load line has no outputs= of its own, so the long list can be
    // appended as the only one.
    base.outputs = {};
    std::vector<std::string> lines = linesOf(generated(base));
    const int loadLine = 6;
    ASSERT_TRUE(lines[loadLine - 1].starts_with("loadrt hal_gpio"));
    // What follows "loadrt hal_gpio" is kept and the outputs are put after it. The order counts,
    // because the whole text must read back to its bytes below.
    const std::string inputs = lines[loadLine - 1].substr(std::string("loadrt hal_gpio").size());
    lines[loadLine - 1] = "loadrt hal_gpio" + inputs + " outputs=" + list;
    const ReadHalFile read = readOrFail(joined(lines));
    EXPECT_TRUE(read.linesTooLongForRow.empty());
    EXPECT_LE(read.config.outputs[0].gpio.size(), 255u);
    EXPECT_LE(read.config.outputs[1].gpio.size(), 255u);
    // The list is divided at a comma, and that comma belongs to neither row. Joining the two texts
    // with one comma must give the list with no name cut or lost.
    EXPECT_EQ(read.config.outputs[0].gpio + "," + read.config.outputs[1].gpio, list);
    expectRoundTrip(joined(lines), "the whole chip in outputs=");
    // A routed row's text from its routing line, one long item: the first 255 characters.
    MachineConfig longRoute = typicalConfig();
    // A single item has no comma to divide it at, and one routing line belongs to one row, so it
    // cannot run on into the next. Of the 300 characters 255 stay, and the routing line is
    // reported with its full text.
    longRoute.outputs[0].gpio = std::string(300, 'g');
    const std::string text = generated(longRoute);
    const ReadHalFile routed = readOrFail(text);
    EXPECT_EQ(routed.config.outputs[0].gpio, std::string(255, 'g'));
    ASSERT_EQ(routed.linesTooLongForRow.size(), 1u);
    EXPECT_EQ(routed.linesTooLongForRow[0].text, "net xstep => hal_gpio." + std::string(300, 'g') + "-out");
    expectRoundTrip(generated(routed.config), "the routed form read");
}

// Exactly generated means equal byte for byte. A file with bare line feeds reads to the same form
// with no line reported, and still does not pass here. Such a file is not refused either: the two
// questions are separate.
TEST(ReadHalFile, TellsAnExactlyGeneratedFileFromAnyOther) {
    const std::string typical = generated(typicalConfig());
    for (const char* file : {"typical.hal", "axis2_empty.hal", "axis6_full.hal", "mpg.hal", "gaps.hal"})
        EXPECT_TRUE(isExactlyGenerated(readGolden(file), file)) << file;
    EXPECT_TRUE(isExactlyGenerated(typical, "x.hal"));
    EXPECT_FALSE(isExactlyGenerated("# mine\r\n" + typical, "x.hal"));
    EXPECT_FALSE(isExactlyGenerated(withBareLineFeeds(typical), "x.hal"));
    EXPECT_FALSE(isExactlyGenerated("\xEF\xBB\xBF" + typical, "x.hal"));
    EXPECT_FALSE(isExactlyGenerated(typical + "\r\n", "x.hal"));
    EXPECT_FALSE(isExactlyGenerated("", "x.hal"));
    // Of this program, hand edits included: not refused.
    EXPECT_FALSE(refusalOf("# mine\r\n" + typical).has_value());
    EXPECT_FALSE(refusalOf(withBareLineFeeds(typical)).has_value());
}

// Blank lines added in runs beside the generated ones: each added one is reported, every
// generated line is found, and the form stays; a run long enough to be matched greedily too.
TEST(ReadHalFile, ReportsEachAddedBlankLineOfARun) {
    const std::string typical = generated(typicalConfig());
    // The offset just after the first line end, where the second line begins.
    const std::size_t second = typical.find("\r\n") + 2;
    const struct {
        const char* what;
        // For the first case the offset is the start of the generated blank line. The added lines
        // stand directly before it, and nothing in the text tells them from it.
        std::size_t at; // where the blank lines go
        std::size_t count;
    } cases[] = {
        {"after a generated blank line", typical.find("\r\n\r\n") + 2, 3},
        {"after the first line", second, 5},
        {"at the end", typical.size(), 7},
        {"after the first line, more than the exact alignment takes", second, 200000},
    };
    for (const auto& c : cases) {
        // Built anew from the typical text for each case. Even 200,000 blank lines are only
        // 400,000 bytes, which keeps the file below the size limit.
        std::string text = typical;
        std::string blanks;
        for (std::size_t k = 0; k < c.count; ++k)
            blanks += "\r\n";
        text.insert(c.at, blanks);
        const ReadHalFile read = readOrFail(text);
        EXPECT_EQ(read.foreignLines.size(), c.count) << c.what;
        // Blank lines are all alike, so which of a run is the generated one cannot be said. The
        // test therefore asks for the right count and for empty texts, not for certain line
        // numbers.
        for (const ForeignLine& line : read.foreignLines)
            EXPECT_TRUE(line.text.empty()) << c.what << ": line " << line.lineNumber;
        EXPECT_TRUE(read.missingLines.empty()) << c.what;
        EXPECT_EQ(generated(read.config), typical) << c.what;
    }
}

// The lines Generate would add back, each before the file's line where it would stand.
TEST(ReadHalFile, ListsTheGeneratedLinesTheFileLacks) {
    const MachineConfig form = everyFunctionFourAxesConfig();
    const std::vector<std::string> lines = linesOf(generated(form));
    const int pwmFreq = lineNumberOf(lines, "setp pwmgen.0.pwm-freq 100.0");
    std::vector<std::string> edited = lines;
    // The later line is erased first. Taking out the first line moves everything up by one, and
    // pwmFreq would then point at the wrong element.
    edited.erase(edited.begin() + pwmFreq - 1);
    edited.erase(edited.begin()); // the first line
    edited.push_back("# mine");
    const ReadHalFile read = readOrFail(joined(edited));
    ASSERT_EQ(read.foreignLines.size(), 1u) << foreignText(read.foreignLines);
    EXPECT_EQ(read.foreignLines[0].lineNumber, static_cast<int>(edited.size()));
    ASSERT_EQ(read.missingLines.size(), 2u);
    EXPECT_EQ(read.missingLines[0].beforeLine, 1);
    EXPECT_EQ(read.missingLines[0].text, lines.front());
    // Counted in the edited file. The line after the removed setp was pwmFreq + 1, and two lines
    // before it are gone, so it now stands at pwmFreq - 1.
    EXPECT_EQ(read.missingLines[1].beforeLine, pwmFreq - 1);
    EXPECT_EQ(read.missingLines[1].text, "setp pwmgen.0.pwm-freq 100.0");
    EXPECT_TRUE(readOrFail(generated(form)).missingLines.empty());
}

// A small mill: X, Y and Z step and direction on six outputs, a home switch for each axis.
MachineConfig threeAxisMill() {
    MachineConfig config;
    config.axisCount = "3";
    const PinRow outputs[] = {{"X轴脉冲", "", "GPIO17"}, {"X轴方向", "", "GPIO27"},
                              {"Y轴脉冲", "", "GPIO22"}, {"Y轴方向", "", "GPIO23"},
                              {"Z轴脉冲", "", "GPIO24"}, {"Z轴方向", "", "GPIO25"}};
    const PinRow inputs[] = {{"X轴原点", "", "GPIO5"}, {"Y轴原点", "", "GPIO6"}, {"Z轴原点", "", "GPIO13"}};
    std::copy(std::begin(outputs), std::end(outputs), config.outputs.begin());
    std::copy(std::begin(inputs), std::end(inputs), config.inputs.begin());
    return config;
}

// Turns the list into one string, so that two lists can be compared without an equality for
// MissingLine and a failure shows all the lines at once.
std::string missingText(const std::vector<MissingLine>& lines) {
    std::string text;
    for (const MissingLine& line : lines)
        text += "before " + std::to_string(line.beforeLine) + ": " + line.text + "\n";
    return text;
}

// halcmd refuses a net that names a pin the load line does not make; of the two lines, the
// routing line is reported, and the row keeps the load line's pin where that pin has no routing
// line of its own, so that Generate would write the routing line back with it.
TEST(ReadHalFile, ReportsAHandEditWhereItStands) {
    const MachineConfig form = threeAxisMill();
    const std::vector<std::string> lines = linesOf(generated(form));
    const int loadLine = 6;
    const int xStep = lineNumberOf(lines, "net xstep => hal_gpio.GPIO17-out");
    const int xDir = lineNumberOf(lines, "net xdir => hal_gpio.GPIO27-out");
    const int homeY = lineNumberOf(lines, "net home-y <= hal_gpio.GPIO6-in");
    const int x4Mode = lineNumberOf(lines, "setp encoder.0.x4-mode 0");
    // A text that is not found would give a number past the last line, and the erase below would
    // then go wrong. The line must also have one after it, since the deleted line is expected
    // before the line that follows.
    ASSERT_LT(x4Mode, static_cast<int>(lines.size()));
    ASSERT_NE(lines[loadLine - 1].find("outputs=GPIO17,GPIO27,"), std::string::npos);
    // Replaces whole lines by their number, counted from 1, in a copy. The number of lines does
    // not change, so the line numbers taken from the generated text still hold.
    const auto edited = [&](std::initializer_list<std::pair<int, std::string>> changes) {
        std::vector<std::string> copy = lines;
        for (const auto& [line, text] : changes)
            copy[static_cast<std::size_t>(line - 1)] = text;
        return copy;
    };
    // X direction is neither a step output nor inverted, so the load line names GPIO27 in outputs=
    // alone. With that one name changed, the lists agree among themselves and only the routing
    // line disagrees, and so the row is expected on GPIO21.
    std::string movedInList = lines[loadLine - 1];
    movedInList.replace(movedInList.find("GPIO27"), 6, "GPIO21");
    std::vector<std::string> deleted = lines;
    deleted.erase(deleted.begin() + x4Mode - 1);
    std::vector<std::string> added = lines;
    added.insert(added.begin() + xStep, "net xstep => hal_gpio.GPIO16-out");
    MachineConfig xDirOnGpio21 = form;
    xDirOnGpio21.outputs[1].gpio = "GPIO21";
    // The load line names a step output's pin in reset= too, an inverted one's in invert=.
    std::vector<std::string> stepMovedInList = lines;
    // The 14 characters are "outputs=GPIO17", so the GPIO17 in reset= stays. Now reset= and the
    // routing line both speak for GPIO17 against outputs=, and the load line is the one reported
    // while the row keeps its pin.
    stepMovedInList[loadLine - 1].replace(lines[loadLine - 1].find("outputs=GPIO17"), 14, "outputs=GPIO16");
    MachineConfig xDirInverted = form;
    xDirInverted.outputs[1].invert = true;
    const std::vector<std::string> invertedLines = linesOf(generated(xDirInverted));
    ASSERT_NE(invertedLines[loadLine - 1].find(" invert=GPIO27"), std::string::npos);
    std::vector<std::string> invertedMovedInList = invertedLines;
    // The commas on both sides pick the name inside outputs=. The one in invert= stands directly
    // after the equals sign and stays, so that it still agrees with the routing line.
    invertedMovedInList[loadLine - 1].replace(invertedLines[loadLine - 1].find(",GPIO27,"), 8, ",GPIO21,");

    const struct {
        const char* what;
        std::vector<std::string> edited;
        // Numbers in the edited file, in order. A changed line is reported where it stands and the
        // generated line is listed as missing just after it: a change at xDir gives a missing line
        // before xDir + 1.
        std::vector<int> foreign;
        std::vector<MissingLine> missing;
        // The form the rows must match, which is not always the one the file was made from: when
        // only the load line's pin moved, the row follows the load line.
        MachineConfig rows;
    } cases[] = {
        {"a routing line's pin moved",
         edited({{xDir, "net xdir => hal_gpio.GPIO20-out"}}),
         {xDir},
         {{xDir + 1, "net xdir => hal_gpio.GPIO27-out"}},
         form},
        // The file reads the same with the two pins' names swapped: the load line's lists give
        // the rows, and the routing line is the one reported.
        {"the load line's pin moved",
         edited({{loadLine, movedInList}}),
         {xDir},
         {{xDir + 1, "net xdir => hal_gpio.GPIO21-out"}},
         xDirOnGpio21},
        {"a step output's pin moved in outputs=, reset= naming the routing line's",
         stepMovedInList,
         {loadLine},
         {{loadLine + 1, lines[loadLine - 1]}},
         form},
        {"an inverted output's pin moved in outputs=, invert= naming the routing line's",
         invertedMovedInList,
         {loadLine},
         {{loadLine + 1, invertedLines[loadLine - 1]}},
         xDirInverted},
        {"two neighbouring routing lines' pins moved",
         edited({{xDir, "net xdir => hal_gpio.GPIO20-out"}, {xDir + 1, "net ystep => hal_gpio.GPIO16-out"}}),
         {xDir, xDir + 1},
         {{xDir + 2, "net xdir => hal_gpio.GPIO27-out"}, {xDir + 2, "net ystep => hal_gpio.GPIO22-out"}},
         form},
        {"an input routing line's pin moved",
         edited({{homeY, "net home-y <= hal_gpio.GPIO19-in"}}),
         {homeY},
         {{homeY + 1, "net home-y <= hal_gpio.GPIO6-in"}},
         form},
        {"a routing line added on a pin the load line lacks, every listed pin routed",
         added,
         {xStep + 1},
         {},
         form},
        {"a line deleted", deleted, {}, {{x4Mode, "setp encoder.0.x4-mode 0"}}, form},
    };
    for (const auto& c : cases) {
        const ReadHalFile read = readOrFail(joined(c.edited));
        std::vector<int> foreign;
        for (const ForeignLine& line : read.foreignLines)
            foreign.push_back(line.lineNumber);
        // The foreign and the missing lines are checked apart. An added line has no missing
        // partner and a deleted one no foreign partner, while a changed line appears in both
        // lists.
        EXPECT_EQ(foreign, c.foreign) << c.what << "\n" << foreignText(read.foreignLines);
        EXPECT_EQ(missingText(read.missingLines), missingText(c.missing)) << c.what;
        expectSameRows(read.config, c.rows, c.what);
        EXPECT_EQ(read.config.axisCount, "3") << c.what;
    }
}

} // namespace
} // namespace halconf::test
