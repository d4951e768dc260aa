// SPDX-License-Identifier: GPL-2.0-or-later
// Generates the HAL file of one form that the machine run check describes, byte for byte as
// the program would export it, so that the check's own tables decide what the form holds.
//
// The form comes on standard input, one record per line, fields separated by one tab:
//   axes TEXT                              the axis count as the form holds it
//   output ROW LABEL HEADER-PIN GPIO INVERT  one output row (ROW from 1, INVERT 0 or 1)
//   input ROW LABEL HEADER-PIN GPIO INVERT   one input row
// The file goes to the path given as the only argument. A record that cannot be read, a row
// number out of range or a generator that refuses the form ends the program with an error.

#include "generated_file.h"
#include "machine/machine_config.h"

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
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-FILE < FORM\n";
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
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
