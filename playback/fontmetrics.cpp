/*
 * Gives text layout one set of measures for two sources of fonts. A font defined by the movie has
 * its layout table copied into hashes, while a desktop face keeps a QFontMetricsF and is asked for
 * each advance; whether m_device is set tells the two apart. FontLibrary holds both kinds, the
 * movie's fonts in the order they were added and the desktop faces measured when first asked for.
 */
#include "playback/fontmetrics.h"

#include <QFont>

#include <cmath>

namespace playback {

namespace {

constexpr int deviceEm = 1024;

// Packs a kerning pair into one key, the left character in the high 16 bits: 0x41 and 0x56 give
// 0x00410056, so the swapped pair has a key of its own.
quint32 pair(char16_t left, char16_t right) { return quint32(left) << 16 | right; }

} // namespace

QFont deviceFont(const QString &name, bool bold, bool italic)
{
    QFont font;
    if (name == QLatin1String("_serif")) {
        font.setStyleHint(QFont::Serif);
        font.setFamily(QStringLiteral("Serif"));
    } else if (name == QLatin1String("_typewriter")) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFamily(QStringLiteral("Monospace"));
    } else if (name.isEmpty() || name == QLatin1String("_sans")) {
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(QStringLiteral("Sans Serif"));
    } else {
        font.setFamily(name);
    }
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

FontMetrics FontMetrics::fromDefineFont(const swf::DefineFont &font)
{
    FontMetrics metrics;
    metrics.m_emSquare = font.emSquare();
    if (!font.layout)
        return metrics;
    const swf::FontLayout &layout = *font.layout;
    metrics.m_ascent = layout.ascent;
    metrics.m_descent = layout.descent;
    metrics.m_leading = layout.leading;
    // Codes and advances pair up by index; the shorter list ends the loop.
    for (size_t i = 0; i < font.codes.size() && i < layout.advances.size(); ++i)
        metrics.m_advances.insert(char16_t(font.codes[i]), layout.advances[i]);
    for (const swf::KerningRecord &record : layout.kerning)
        metrics.m_kerning.insert(pair(record.leftCode, record.rightCode), record.adjustment);
    return metrics;
}

FontMetrics FontMetrics::device(const QString &name, bool bold, bool italic)
{
    QFont font = deviceFont(name, bold, italic);
    // At 1024 pixels to the em, pixel measures are already em square units and need no scaling.
    font.setPixelSize(deviceEm);
    FontMetrics metrics;
    metrics.m_device.emplace(font);
    metrics.m_emSquare = deviceEm;
    metrics.m_ascent = int(std::lround(metrics.m_device->ascent()));
    metrics.m_descent = int(std::lround(metrics.m_device->descent()));
    metrics.m_leading = int(std::lround(metrics.m_device->leading()));
    return metrics;
}

std::optional<qreal> FontMetrics::advance(char16_t code) const
{
    if (m_device)
        return m_device->horizontalAdvance(QChar(code));
    const auto found = m_advances.constFind(code);
    if (found == m_advances.constEnd())
        return std::nullopt;
    return qreal(*found);
}

qreal FontMetrics::kerning(char16_t left, char16_t right) const
{
    return m_device ? 0 : m_kerning.value(pair(left, right), 0);
}

QString fontNameShown(const QString &name)
{
    const qsizetype end = name.indexOf(QChar(0));
    return end < 0 ? name : name.left(end);
}

void FontLibrary::add(const swf::DefineFont &font)
{
    if (!font.layout || font.name.isEmpty())
        return;
    // Growing the vector can move its entries, so pointers from embedded() must not be kept across
    // an add().
    m_embedded.push_back({fontNameShown(font.name), font.bold, font.italic, FontMetrics::fromDefineFont(font)});
}

const FontMetrics *FontLibrary::embedded(const QString &name, bool bold, bool italic) const
{
    const FontMetrics *named = nullptr;
    for (const Entry &entry : m_embedded) {
        if (entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // An exact style wins at once; otherwise the first font added under that name stands in,
        // whatever its style.
        if (entry.bold == bold && entry.italic == italic)
            return &entry.metrics;
        named = named ? named : &entry.metrics;
    }
    return named;
}

const FontMetrics &FontLibrary::device(const QString &name, bool bold, bool italic) const
{
    const auto key = std::make_tuple(name, bold, italic);
    auto found = m_device.find(key);
    // Map nodes stay put on insertion, so references given out earlier remain valid.
    if (found == m_device.end())
        found = m_device.emplace(key, FontMetrics::device(name, bold, italic)).first;
    return found->second;
}

} // namespace playback
