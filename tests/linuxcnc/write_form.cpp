// SPDX-License-Identifier: GPL-2.0-or-later
// Generates the HAL file of one form that the machine run check describes, byte for byte as
// the program would export it, so that the check's own tables decide what the form holds.
//
// The form comes on standard input, one record per line, fields separated by one tab:
//   axes TEXT                              the axis count as the form holds it
//   output ROW LABEL HEADER-PIN GPIO INVERT  one output row (ROW from 1, INVERT 0 or 1)
//   input ROW LABEL HEADER-PIN GPIO INVERT   one input row
//   name TEXT, unit TEXT, jitter TEXT       the machine name, the unit, the period jitter
//   setting AXIS FIELD VALUE               a machine setting of axis AXIS (from 0), FIELD as the
//                                          settings window names it (maxVelocity, lead, ...)
//   setting AXIS reversed|towardsMax 0|1   the settings' two check boxes
// The file goes to the path given as the first argument; with a second one, the INI that Export
// writes beside it goes there, from the default settings and the setting records. A record that
// cannot be read, a row number out of range, a generator that refuses the form or settings that
// stop the INI end the program with an error.

#include "catalog/settings_texts.h"
#include "generated_file.h"
#include "machine/machine_config.h"
#include "settings/machine_settings.h"
#include "writeini/ini_writer.h"

#include <array>
#include <utility>

#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

void fillRow(std::span<halconf::PinRow> rows, const std::vector<std::string>& fields) {
    if (fields.size() != 6)
        throw std::runtime_error("a row record has six fields: " + fields.front());
    const int number = std::stoi(fields[1]);
    if (number < 1 || static_cast<std::size_t>(number) > rows.size())
        throw std::runtime_error("no row " + fields[1] + " in the " + fields[0] + " group");
    halconf::PinRow& row = rows[static_cast<std::size_t>(number - 1)];
    row.function = fields[2];
    row.headerPin = fields[3];
    row.gpio = fields[4];
    row.invert = fields[5] == "1";
}

constexpr std::array<std::pair<std::string_view, halconf::AxisField>, halconf::kAxisFieldCount> kFieldNames{{
    {"motorSteps", halconf::AxisField::MotorSteps},
    {"microsteps", halconf::AxisField::Microsteps},
    {"motorTeeth", halconf::AxisField::MotorTeeth},
    {"screwTeeth", halconf::AxisField::ScrewTeeth},
    {"lead", halconf::AxisField::Lead},
    {"scale", halconf::AxisField::Scale},
    {"maxVelocity", halconf::AxisField::MaxVelocity},
    {"maxAcceleration", halconf::AxisField::MaxAcceleration},
    {"minLimit", halconf::AxisField::MinLimit},
    {"maxLimit", halconf::AxisField::MaxLimit},
    {"home", halconf::AxisField::HomePosition},
    {"homeOffset", halconf::AxisField::HomeSwitchAt},
    {"searchVelocity", halconf::AxisField::SearchVelocity},
    {"latchVelocity", halconf::AxisField::LatchVelocity},
    {"homeSequence", halconf::AxisField::HomeSequence},
}};

// A setting record, kept until the form is read whole: the defaults depend on it.
using Setting = std::vector<std::string>;

void applySetting(halconf::MachineSettings& settings, const Setting& fields) {
    if (fields.size() != 4)
        throw std::runtime_error("a setting record has four fields");
    const std::size_t axis = std::stoul(fields[1]);
    if (axis >= halconf::kSettingsAxisCount)
        throw std::runtime_error("no axis " + fields[1]);
    halconf::AxisSettings& a = settings.axes[axis];
    if (fields[2] == "reversed" || fields[2] == "towardsMax") {
        (fields[2] == "reversed" ? a.reversed : a.searchTowardsMax) = fields[3] == "1";
        return;
    }
    for (const auto& [name, field] : kFieldNames)
        if (fields[2] == name) {
            a[field] = fields[3];
            return;
        }
    throw std::runtime_error("no setting " + fields[2]);
}

std::vector<Setting> settingRecords;

halconf::MachineConfig readForm(std::istream& in) {
    halconf::MachineConfig cfg;
    cfg.machineName = "halconf-run";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::vector<std::string> fields = tabFields(line);
        if (fields[0] == "axes" && fields.size() == 2)
            cfg.axisCount = fields[1];
        else if (fields[0] == "name" && fields.size() == 2)
            cfg.machineName = fields[1];
        else if (fields[0] == "unit" && fields.size() == 2)
            cfg.unit = fields[1];
        else if (fields[0] == "jitter" && fields.size() == 2)
            cfg.periodJitter = fields[1];
        else if (fields[0] == "setting")
            settingRecords.push_back(fields);
        else if (fields[0] == "output")
            fillRow(cfg.outputs, fields);
        else if (fields[0] == "input")
            fillRow(cfg.inputs, fields);
        else
            throw std::runtime_error("cannot read the form record: " + line);
    }
    return cfg;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-FILE [INI-FILE] < FORM\n";
        return 2;
    }
    try {
        const halconf::MachineConfig cfg = readForm(std::cin);
        std::string said;
        const std::optional<std::string> text = halconf::test::generatedText(cfg, said);
        if (!text) {
            std::cerr << "the generator refused the form: " << said << "\n";
            return 1;
        }
        if (!halconf::test::writeBytes(argv[1], *text)) {
            std::cerr << "cannot write " << argv[1] << "\n";
            return 1;
        }
        if (argc == 3) {
            const halconf::MachineOfForm form = halconf::machineOfForm(cfg);
            halconf::MachineSettings settings = halconf::defaultSettings(form);
            for (const Setting& record : settingRecords)
                applySetting(settings, record);
            const std::optional<std::string> ini = halconf::writeIni(settings, form);
            if (!ini) {
                for (const halconf::SettingsIssue& issue : halconf::checkSettings(settings, form))
                    std::cerr << "axis " << issue.axis << ": " << say(issue) << "\n";
                return 1;
            }
            if (!halconf::test::writeBytes(argv[2], *ini)) {
                std::cerr << "cannot write " << argv[2] << "\n";
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
