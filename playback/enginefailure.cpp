/*
 * Builds the failure values the engine reports and turns one into a line of text. Each factory
 * pairs a kind with its detail and, for a failure met while playing, the frame; failureText puts
 * the kind's fixed words before the detail and the frame after it. The wording sits in two tables
 * searched by value, so their rows may stand in any order.
 */
#include "playback/enginefailure.h"

#include "playback/classification.h"
#include "swf/result.h"

namespace playback {

namespace {

struct KindWords
{
    EngineFailure::Kind kind;
    const char *words; // before the detail; the detail alone when empty
};
constexpr KindWords kindWords[] = {
    {EngineFailure::Kind::Unreadable, "not a readable movie"},
    {EngineFailure::Kind::Unsupported, "not played natively"},
    {EngineFailure::Kind::Damaged, ""},
    {EngineFailure::Kind::ScriptHalted, "script stopped"},
    {EngineFailure::Kind::DamagedPicture, ""},
    {EngineFailure::Kind::TooDeep, "clips nested too deep"},
    {EngineFailure::Kind::LacksBuiltin, "uses a Flash built-in our engine does not do"},
    {EngineFailure::Kind::TooCostly, "a frame too costly to draw"},
    {EngineFailure::Kind::NetworkLoad, "loads from the network"},
};

// The statuses on which the script host stops a movie's scripts for good.
struct HaltWords
{
    avm1::Status status;
    const char *words;
};
constexpr HaltWords haltWords[] = {
    {avm1::Status::MalformedCode, "its code is damaged"},
    {avm1::Status::TooSlow, "it ran too long"},
    {avm1::Status::StackOverflow, "its calls or its stack went too deep"},
    {avm1::Status::OutOfMemory, "it used too much memory"},
};

// A status without a row gives an empty detail, and failureText then prints only the kind's words.
QString haltDetail(avm1::Status status)
{
    for (const auto &row : haltWords) {
        if (row.status == status)
            return QString::fromLatin1(row.words);
    }
    return {};
}

} // namespace

// The braces here and below fill kind, detail, frame and script in the order the struct declares
// them, so reordering those fields breaks the factories.
EngineFailure EngineFailure::unreadable(const QString &detail) { return {Kind::Unreadable, detail}; }

EngineFailure EngineFailure::unreadable(const swf::Error &error)
{
    // A single arg() call fills both places, so a percent sequence inside the detail is left as it
    // is.
    return unreadable(QStringLiteral("%1 %2").arg(swf::errorCodeName(error.code), error.detail));
}

EngineFailure EngineFailure::unsupported(const Classification &classification)
{
    return {Kind::Unsupported, classification.reasons().join(u"; ")};
}

EngineFailure EngineFailure::damaged(const QString &detail) { return {Kind::Damaged, detail}; }

EngineFailure EngineFailure::scriptHalted(avm1::Status status, int frame)
{
    return {Kind::ScriptHalted, haltDetail(status), frame, status};
}

EngineFailure EngineFailure::damagedPicture(const QString &detail, int frame)
{
    return {Kind::DamagedPicture, detail, frame};
}

// `levels` is the limit that was passed, not the depth reached.
EngineFailure EngineFailure::tooDeep(int levels, int frame)
{
    return {Kind::TooDeep, QStringLiteral("more than %1 levels").arg(levels), frame};
}

EngineFailure EngineFailure::lacksBuiltin(const QString &name, int frame) { return {Kind::LacksBuiltin, name, frame}; }

EngineFailure EngineFailure::tooCostly(qint64 cost, qint64 most, int frame)
{
    return {Kind::TooCostly, QStringLiteral("shapes of %1 pixels of edges (at most %2)").arg(cost).arg(most), frame};
}

EngineFailure EngineFailure::networkLoad(const QString &address, int frame)
{
    return {Kind::NetworkLoad, address, frame};
}

// A script halted as TooSlow on frame 12 reads "script stopped: it ran too long (frame 12)". Empty
// words or an empty detail are left out of the list, so no stray colon appears, and frame 0, a
// failure at load, prints no frame.
QString failureText(const EngineFailure &failure)
{
    QStringList parts;
    for (const auto &row : kindWords) {
        if (row.kind == failure.kind && *row.words)
            parts << QString::fromLatin1(row.words);
    }
    if (!failure.detail.isEmpty())
        parts << failure.detail;
    QString text = parts.join(u": ");
    if (failure.frame > 0)
        text += QStringLiteral(" (frame %1)").arg(failure.frame);
    return text;
}

} // namespace playback
