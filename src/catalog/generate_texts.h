// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"
#include "generate/hal_generator.h"

#include <array>
#include <string>
#include <string_view>

namespace halconf {

// Why Generate wrote nothing.
inline constexpr std::array<Sentence<GenerateRefusalKind>, 1> kGenerateRefusalTexts{{
    {GenerateRefusalKind::AxisCountEmpty, 0, "机床轴数不能为空The number of machine axes cannot be empty！"},
}};
static_assert(isSentenceTable(kGenerateRefusalTexts),
              "one sentence per refusal, in the order of the refusals");

constexpr const Sentence<GenerateRefusalKind>& sentenceOf(GenerateRefusalKind kind) {
    return rowOf(kGenerateRefusalTexts, kind);
}

inline std::string say(const GenerateRefusal& refusal) {
    return say(refusal.kind);
}

// The name the window's tests compare the refusal's message with.
inline constexpr std::string_view kAxisCountEmptyMessage = textOf(GenerateRefusalKind::AxisCountEmpty);

} // namespace halconf
