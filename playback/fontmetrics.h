#pragma once

#include "swf/font.h"

#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace playback {

// The measures text layout takes from a font, in the font's em square: a DefineFont2/3's layout table,
// or a desktop face measured at an em of 1024 pixels.
class FontMetrics final
{
public:
    static FontMetrics fromDefineFont(const swf::DefineFont &font);
    // _sans, _serif and _typewriter name the desktop's faces of that kind; other names the installed
    // face of that name or the nearest Qt finds.
    static FontMetrics device(const QString &name, bool bold, bool italic);

    int emSquare() const { return m_emSquare; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int leading() const { return m_leading; }
    bool embedded() const { return !m_device.has_value(); }
    // A glyph the font lacks has no advance: the layout leaves it out, as Flash does for embedded fonts.
    std::optional<qreal> advance(char16_t code) const;
    qreal kerning(char16_t left, char16_t right) const;

private:
    FontMetrics() = default;

    int m_emSquare = 1024;
    int m_ascent = 0;
    int m_descent = 0;
    int m_leading = 0;
    QHash<char16_t, qint16> m_advances;
    QHash<quint32, qint16> m_kerning;
    std::optional<QFontMetricsF> m_device;
};

// A movie's fonts by name, and the desktop faces device fonts are measured with.
class FontLibrary final
{
public:
    void add(const swf::DefineFont &font);
    // The movie's font of that name (ignoring case), of that style if it has one; null without any.
    const FontMetrics *embedded(const QString &name, bool bold, bool italic) const;
    const FontMetrics &device(const QString &name, bool bold, bool italic) const;

private:
    struct Entry
    {
        QString name;
        bool bold = false;
        bool italic = false;
        FontMetrics metrics;
    };
    std::vector<Entry> m_embedded;
    mutable std::map<std::tuple<QString, bool, bool>, FontMetrics> m_device;
};

// A font's name as scripts see it: DefineFont3 names end in a zero byte.
QString fontNameShown(const QString &name);

// The desktop face a device font name stands for.
QFont deviceFont(const QString &name, bool bold, bool italic);

} // namespace playback
