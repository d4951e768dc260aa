// SPDX-License-Identifier: GPL-2.0-or-later
#include "filecheck/component_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace halconf {

namespace {

// The tables are generated data beside this file (tests/linuxcnc/component_table.py), not headers:
// one for each LinuxCNC release a user runs (Debian 12's, Debian 13's), each starting with its
// "linuxcnc VERSION" line. The check takes what any of them makes: a pin that one release has is no
// error, whichever LinuxCNC the user runs.
constexpr std::string_view kTableLines[] = {
#include "component_tables/linuxcnc-2.9.0.inc"
#include "component_tables/linuxcnc-2.9.4.inc"
};

struct TableModule {
    bool loaded = false;
    bool kinematics = false;
    std::vector<std::string> args;
    std::vector<std::string> loadedWith; // the arguments it was loaded with, for one that needs some
    std::vector<HalItem> items;
    std::vector<std::string> functions;
};

struct Table {
    std::string version;
    std::map<std::string, TableModule, std::less<>> modules;
};

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::optional<HalType> typeOf(std::string_view word) {
    if (word == "bit")
        return HalType::Bit;
    if (word == "float")
        return HalType::Float;
    if (word == "s32")
        return HalType::S32;
    if (word == "u32")
        return HalType::U32;
    return std::nullopt;
}

HalDir dirOf(std::string_view word) {
    if (word == "IN")
        return HalDir::In;
    if (word == "OUT")
        return HalDir::Out;
    if (word == "I/O")
        return HalDir::Io;
    return word == "RO" ? HalDir::ReadOnly : HalDir::ReadWrite;
}

std::vector<std::string> splitAtCommas(std::string_view text) {
    std::vector<std::string> parts;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        parts.emplace_back(rest.substr(0, comma));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return parts;
}

void addEach(std::vector<std::string>& to, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (std::find(to.begin(), to.end(), word) == to.end())
            to.push_back(word);
}

// An item of a second release: new, or the same name with more rights (a parameter one release
// makes read-only and another writable is writable: setp of it is no error on either).
void addItem(std::vector<HalItem>& items, HalItem item) {
    const auto same =
        std::find_if(items.begin(), items.end(), [&](const HalItem& i) { return i.name == item.name; });
    if (same == items.end())
        items.push_back(std::move(item));
    else if (same->dir == HalDir::ReadOnly && item.dir == HalDir::ReadWrite)
        same->dir = HalDir::ReadWrite;
}

Table readTable() {
    Table table;
    TableModule* current = nullptr;
    for (const std::string_view line : kTableLines) {
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.size() < 2)
            continue;
        const std::string_view kind = words[0];
        if (kind == "linuxcnc") {
            table.version += (table.version.empty() ? "" : ", ") + std::string(words[1]);
            current = nullptr;
        } else if (kind == "module" || kind == "unloaded") {
            // A module of a second release adds to what the first gave: it is loaded where either
            // release loaded it, with the arguments and items of both.
            current = &table.modules[std::string(words[1])];
            current->loaded = current->loaded || kind == "module";
            // "unloaded NAME [kinematics] REASON...": only the word after the name is a flag.
            const std::size_t flags =
                kind == "module" ? words.size() : std::min<std::size_t>(words.size(), 3);
            for (std::size_t i = 2; i < flags; ++i) {
                if (words[i] == "kinematics")
                    current->kinematics = true;
                else if (kind == "module" && words[i].starts_with("args="))
                    addEach(current->args, splitAtCommas(words[i].substr(5)));
                else if (kind == "module" && words[i].starts_with("with=") && current->loadedWith.empty())
                    current->loadedWith = splitAtCommas(words[i].substr(5));
            }
        } else if (current && (kind == "pin" || kind == "param") && words.size() == 4) {
            if (const std::optional<HalType> type = typeOf(words[2]))
                addItem(current->items, {std::string(words[1]), *type, dirOf(words[3])});
        } else if (current && kind == "funct") {
            addEach(current->functions, {std::string(words[1])});
        }
    }
    return table;
}

const Table& table() {
    static const Table kTable = readTable();
    return kTable;
}

// The instance name of a component's first instance, "abs.0" of "abs.0.in": the beginning of
// a name up to a ".0" that ends it or a part of it.
std::optional<std::string> firstInstanceOf(const TableModule& module) {
    auto instanceOf = [](std::string_view name) -> std::optional<std::string> {
        for (std::size_t at = name.find(".0"); at != std::string_view::npos; at = name.find(".0", at + 1))
            if (at + 2 == name.size() || name[at + 2] == '.')
                return std::string(name.substr(0, at + 2));
        return std::nullopt;
    };
    for (const std::string& function : module.functions)
        if (std::optional<std::string> instance = instanceOf(function))
            return instance;
    for (const HalItem& item : module.items)
        if (std::optional<std::string> instance = instanceOf(item.name))
            return instance;
    return std::nullopt;
}

// Whether `name` is under instance "BASE.N" for some N: then it belongs to that instance.
bool underAnInstance(std::string_view name, std::string_view base) {
    if (!name.starts_with(base) || name.size() <= base.size() + 1 || name[base.size()] != '.')
        return false;
    std::size_t at = base.size() + 1;
    const std::size_t digits = at;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
        ++at;
    return at > digits && (at == name.size() || name[at] == '.');
}

std::optional<long> wholeNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The component with the instances `names`, made of the table's first instance.
void makeInstances(ComponentLoad& load, const TableModule& module, const std::string& first,
                   const std::vector<std::string>& names) {
    const std::string base = first.substr(0, first.size() - 2);
    auto renamed = [&](const std::string& name, const std::string& instance) {
        return instance + name.substr(first.size());
    };
    for (const HalItem& item : module.items) {
        if (!underAnInstance(item.name, base))
            load.items.push_back(item);
        else if (item.name == first || item.name.starts_with(first + "."))
            for (const std::string& instance : names)
                load.items.push_back({renamed(item.name, instance), item.type, item.dir});
    }
    for (const std::string& function : module.functions) {
        if (!underAnInstance(function, base))
            load.functions.push_back(function);
        else if (function == first || function.starts_with(first + "."))
            for (const std::string& instance : names)
                load.functions.push_back(renamed(function, instance));
    }
}

// threads.c: nameN (name1 "thread1") with periodN above 0 (period1 1 ms) makes thread N.
ComponentLoad makeThreads(const std::vector<std::string>& args) {
    ComponentLoad load;
    load.known = true;
    std::array<std::string, 3> names{"thread1", "", ""};
    std::array<long, 3> periods{1000000, 0, 0};
    for (const std::string& arg : args) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos) {
            load.refusal = LoadRefusal::NotAnArgument;
            load.refusalValue = arg;
            return load;
        }
        const std::string key = arg.substr(0, equals);
        const std::string value = arg.substr(equals + 1);
        if (holdsIniReference(value))
            return {}; // a name or period only the INI knows
        const bool known = key.size() == 5 || key.size() == 7 || key.size() == 3;
        const char n = key.empty() ? '0' : key.back();
        const std::string stem = key.substr(0, key.size() - 1);
        if (!known || n < '1' || n > '3' || (stem != "name" && stem != "period" && stem != "fp")) {
            load.refusal = LoadRefusal::UnknownArgument;
            load.refusalValue = arg;
            return load;
        }
        const std::size_t index = static_cast<std::size_t>(n - '1');
        if (stem == "name") {
            names[index] = value;
        } else if (stem == "period") {
            const std::optional<long> period = wholeNumber(value);
            if (!period)
                return {};
            periods[index] = *period;
        }
    }
    for (std::size_t i = 0; i < 3; ++i)
        if (periods[i] > 0 && !names[i].empty())
            load.threads.push_back(names[i]);
    return load;
}

} // namespace

ComponentLoad tableComponent(std::string_view module, const std::vector<std::string>& args,
                             std::size_t itemsLeft) {
    if (module == "threads")
        return makeThreads(args);
    const auto entry = table().modules.find(module);
    if (entry == table().modules.end() || !entry->second.loaded)
        return {};
    const TableModule& found = entry->second;
    ComponentLoad load;
    load.known = true;
    // A module that needs arguments is known only as it was loaded.
    if (!found.loadedWith.empty()) {
        if (args != found.loadedWith)
            return {};
        load.items = found.items;
        load.functions = found.functions;
        return load;
    }
    std::optional<std::string> count;
    std::optional<std::string> names;
    for (const std::string& arg : args) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos) {
            load.refusal = LoadRefusal::NotAnArgument; // rtapi_app: "Invalid parameter"
            load.refusalValue = arg;
            return load;
        }
        const std::string key = arg.substr(0, equals);
        if (std::find(found.args.begin(), found.args.end(), key) == found.args.end()) {
            load.refusal = LoadRefusal::UnknownArgument; // rtapi_app: "Unknown parameter"
            load.refusalValue = arg;
            return load;
        }
        std::string value = arg.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (key == "count" || key == "num_chan")
            count = value;
        else if (key == "names")
            names = value;
        else if (!found.kinematics)
            return {}; // an argument that may change the pins: not known here
    }
    if (!count && !names) {
        load.items = found.items;
        load.functions = found.functions;
        return load;
    }
    const std::optional<std::string> first = firstInstanceOf(found);
    if (!first || (count && holdsIniReference(*count)) || (names && holdsIniReference(*names)))
        return {};
    std::vector<std::string> instances;
    if (count && names) {
        if (std::find(found.args.begin(), found.args.end(), "count") == found.args.end())
            return {};
        load.refusal =
            LoadRefusal::BothCountAndNames; // halcompile: "count= and names= are mutually exclusive"
        load.refusalValue = "count= names=";
        return load;
    }
    if (names) {
        for (std::string_view rest = *names; !rest.empty();) {
            const std::size_t comma = std::min(rest.find(','), rest.size());
            if (comma == 0)
                return {};
            instances.emplace_back(rest.substr(0, comma));
            rest.remove_prefix(std::min(comma + 1, rest.size()));
        }
    } else {
        const std::optional<long> wanted = wholeNumber(*count);
        if (wanted == 0) { // halcompile's default count, and num_chan's
            load.items = found.items;
            load.functions = found.functions;
            return load;
        }
        if (!wanted || *wanted < 0)
            return {}; // a count the module judges itself
        const std::size_t perInstance = found.items.size() + found.functions.size() + 1;
        if (static_cast<std::size_t>(*wanted) > itemsLeft / perInstance) {
            load.refusal = LoadRefusal::OutOfHalMemory;
            load.refusalValue = "count=" + *count;
            return load;
        }
        const std::string base = first->substr(0, first->size() - 2);
        for (long n = 0; n < *wanted; ++n)
            instances.push_back(base + "." + std::to_string(n));
    }
    makeInstances(load, found, *first, instances);
    return load;
}

bool isKinematicsModule(std::string_view module) {
    const auto entry = table().modules.find(module);
    return entry != table().modules.end() && entry->second.kinematics;
}

std::vector<std::string> kinematicsPrefixes() {
    std::vector<std::string> prefixes;
    for (const auto& [name, module] : table().modules) {
        if (!module.kinematics)
            continue;
        for (const HalItem& item : module.items) {
            std::string prefix = item.name.substr(0, item.name.find('.') + 1);
            if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
                prefixes.push_back(std::move(prefix));
        }
    }
    return prefixes;
}

std::string_view componentTableVersion() {
    return table().version;
}

} // namespace halconf
