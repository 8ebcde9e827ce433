#include "oracle/wrappermovie.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace oracle {

namespace {

// clang-format off
enum TagCode : quint16 { EndTag = 0, ShowFrameTag = 1, SetBackgroundColorTag = 9, DoActionTag = 12 };
enum ActionCode : quint8 {
    EndAction = 0x00, StopAction = 0x07, Add2Action = 0x47, TraceAction = 0x26, GetVariableAction = 0x1c,
    GetMemberAction = 0x4e, SetMemberAction = 0x4f, GetUrlAction = 0x83, PushAction = 0x96,
    DefineFunctionAction = 0x9b,
};
// clang-format on
constexpr quint8 pushString = 0;
// The lowest version whose movie clips call an onEnterFrame method.
constexpr int lowestVersion = 6;

void appendU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void appendU32(QByteArray &out, quint32 value)
{
    appendU16(out, quint16(value & 0xffff));
    appendU16(out, quint16(value >> 16));
}

void appendString(QByteArray &out, const QString &text)
{
    out.append(text.toUtf8());
    out.append('\0');
}

void appendAction(QByteArray &out, ActionCode code, const QByteArray &payload = {})
{
    out.append(char(code));
    if (code >= 0x80) {
        appendU16(out, quint16(payload.size()));
        out.append(payload);
    }
}

QByteArray pushStrings(const QStringList &texts)
{
    QByteArray payload;
    for (const QString &text : texts) {
        payload.append(char(pushString));
        appendString(payload, text);
    }
    QByteArray action;
    appendAction(action, PushAction, payload);
    return action;
}

void appendTag(QByteArray &out, TagCode code, const QByteArray &body)
{
    if (body.size() < 0x3f) {
        appendU16(out, quint16(code << 6 | body.size()));
    } else {
        appendU16(out, quint16(code << 6 | 0x3f));
        appendU32(out, quint32(body.size()));
    }
    out.append(body);
}

// The stage rectangle from (0, 0) to (width, height) in twips, fields as wide as the larger needs.
QByteArray stageRect(QSizeF size)
{
    const quint32 width = quint32(std::lround(std::max(0.0, size.width()) * 20));
    const quint32 height = quint32(std::lround(std::max(0.0, size.height()) * 20));
    const int bits = int(std::bit_width(std::max(width, height))) + 1; // signed fields
    QByteArray rect;
    quint64 accumulator = 0;
    int filled = 0;
    const auto put = [&](quint32 value, int count) {
        for (int bit = count - 1; bit >= 0; --bit) {
            accumulator = accumulator << 1 | ((value >> bit) & 1);
            if (++filled == 8) {
                rect.append(char(accumulator));
                accumulator = 0;
                filled = 0;
            }
        }
    };
    put(quint32(bits), 5);
    for (const quint32 value : {0u, width, 0u, height})
        put(value, bits);
    if (filled)
        rect.append(char(accumulator << (8 - filled)));
    return rect;
}

// _level0.onEnterFrame = function() { trace(marker + _level1._currentframe); };
// loadMovieNum(movieUrl, 1); stop();
QByteArray frameScript(const QString &movieUrl, const QString &marker)
{
    QByteArray body = pushStrings({marker, QStringLiteral("_level1")});
    appendAction(body, GetVariableAction);
    body.append(pushStrings({QStringLiteral("_currentframe")}));
    appendAction(body, GetMemberAction);
    appendAction(body, Add2Action);
    appendAction(body, TraceAction);

    QByteArray function;
    appendString(function, QString()); // anonymous
    appendU16(function, 0);            // no parameters
    appendU16(function, quint16(body.size()));

    QByteArray script = pushStrings({QStringLiteral("_level0")});
    appendAction(script, GetVariableAction);
    script.append(pushStrings({QStringLiteral("onEnterFrame")}));
    appendAction(script, DefineFunctionAction, function);
    script.append(body);
    appendAction(script, SetMemberAction);

    QByteArray load;
    appendString(load, movieUrl);
    appendString(load, QStringLiteral("_level1"));
    appendAction(script, GetUrlAction, load);
    appendAction(script, StopAction);
    appendAction(script, EndAction);
    return script;
}

} // namespace

QByteArray wrapperMovie(const StageInfo &stage, const QString &movieUrl, const QString &marker)
{
    QByteArray tags = stageRect(stage.size);
    appendU16(tags, quint16(std::clamp(std::lround(stage.frameRate * 256), 1L, 0xffffL)));
    appendU16(tags, 1); // frame count
    if (stage.background.isValid()) {
        QByteArray rgb;
        for (const int channel : {stage.background.red(), stage.background.green(), stage.background.blue()})
            rgb.append(char(channel));
        appendTag(tags, SetBackgroundColorTag, rgb);
    }
    appendTag(tags, DoActionTag, frameScript(movieUrl, marker));
    appendTag(tags, ShowFrameTag, {});
    appendTag(tags, EndTag, {});

    QByteArray movie("FWS");
    movie.append(char(std::clamp(stage.swfVersion, lowestVersion, 0xff)));
    appendU32(movie, quint32(8 + tags.size()));
    movie.append(tags);
    return movie;
}

} // namespace oracle
