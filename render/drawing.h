#pragma once

#include "render/scriptbitmap.h"
#include "render/shapegraphic.h"

#include "swf/shape.h"

#include <QPoint>

#include <map>
#include <memory>
#include <optional>

namespace render {

// The shape a script draws into a clip, kept as the records a DefineShape would carry, so that one
// shape renderer converts and paints both alike. Points are twips. Every beginFill and lineStyle adds
// a style, drawn in the order given as a DefineShape's styles are.
class Drawing final
{
public:
    // A fill still open at another fill closes first; fills start where the pen is.
    void beginFill(const swf::FillStyle &fill);
    // A bitmap fill from a script's pixels, which it draws as they are when painted.
    void beginBitmapFill(const swf::FillStyle &fill, std::shared_ptr<const ScriptBitmap> pixels);
    // Changes whenever the pixels of a bitmap fill change.
    qint64 bitmapsKey() const;
    void endFill();
    // None draws the following edges without a line.
    void lineStyle(std::optional<swf::LineStyle> line);
    // The line in use, painted with a gradient from here on; nothing without a line.
    void lineGradient(const swf::FillStyle &fill);
    void moveTo(QPoint to);
    void lineTo(QPoint to);
    void curveTo(QPoint control, QPoint anchor);
    void clear() { *this = Drawing(); }

    bool isEmpty() const { return m_shape.records.empty(); }
    // The records as drawn so far, an open fill closed as Flash closes it.
    swf::Shape shape() const;
    // Converted once a change; shared by the copies of a stage.
    std::shared_ptr<const ShapeGraphic> graphic() const;

private:
    void closeFill();
    void addEdge(const swf::ShapeRecord &edge, QPoint to);

    swf::Shape m_shape;
    quint32 m_fill = 0; // 1-based into the fills, 0 while none is open
    quint32 m_line = 0;
    quint32 m_recordFill = 0; // the styles the records are at
    quint32 m_recordLine = 0;
    QPoint m_pen;
    QPoint m_recordPen; // where the records leave the pen
    QPoint m_fillStart;
    mutable std::shared_ptr<const ShapeGraphic> m_graphic;
    std::map<std::size_t, std::shared_ptr<const ScriptBitmap>> m_scriptBitmaps; // by fill index
};

} // namespace render
