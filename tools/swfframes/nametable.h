#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>

namespace swfframes {

// The value a table of names gives `name`, or none when the table does not name it.
template <typename Value, std::size_t N>
std::optional<Value> lookUp(const std::pair<const char *, Value> (&names)[N], const QString &name)
{
    for (const auto &[text, value] : names) {
        if (name == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace swfframes
