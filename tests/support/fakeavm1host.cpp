/*
 * Keeps a tree of named clips in memory and turns a script's requests to the host into lines of
 * text that a test can compare. Clip calls change the clip's own state, while requests such as
 * getUrl or cloneSprite only append a line and have no other effect.
 */
#include "tests/support/fakeavm1host.h"

FakeClip::FakeClip(const QString &name, FakeClip *parent, int level) : m_name(name), m_parent(parent), m_level(level)
{
    // Properties not set here read as 0, the fallback in property().
    m_properties[int(avm1::ClipProperty::XScale)] = 100;
    m_properties[int(avm1::ClipProperty::YScale)] = 100;
    m_properties[int(avm1::ClipProperty::Alpha)] = 100;
    m_properties[int(avm1::ClipProperty::Visible)] = true;
}

FakeClip *FakeClip::addChild(const QString &name)
{
    m_children.push_back(std::make_unique<FakeClip>(name, this));
    // The pointer stays valid as more children are added: the vector moves its unique_ptrs, not
    // the clips.
    return m_children.back().get();
}

avm1::Clip *FakeClip::child(const QString &name, bool caseSensitive) const
{
    // Among children of the same name the one added first wins.
    for (const auto &child : m_children)
        if (child->name().compare(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

avm1::Value FakeClip::property(avm1::ClipProperty property) const { return m_properties.value(int(property), 0); }

void FakeClip::setProperty(avm1::ClipProperty property, const avm1::Value &value)
{
    if (property == avm1::ClipProperty::Name)
        m_name = value.string();
    else
        m_properties[int(property)] = value;
}

void FakeClip::gotoFrame(int frame, bool play)
{
    // Frames count from 0, so with 10 frames a request for 25 lands on 9 and one for -1 on 0.
    m_frame = std::clamp(frame, 0, m_totalFrames - 1);
    m_playing = play;
}

bool FakeClip::gotoLabel(const QString &label, bool play)
{
    // An unknown label leaves both the frame and the playing state as they were.
    if (!m_labels.contains(label))
        return false;
    gotoFrame(m_labels[label], play);
    return true;
}

FakeAvm1Host::FakeAvm1Host() : m_root(std::make_unique<FakeClip>(QString(), nullptr, 0)) {}

void FakeAvm1Host::getUrl(const QString &url, const QString &target, avm1::UrlMethod method, bool loadTarget,
                          bool loadVariables)
{
    m_output << QStringLiteral("getURL %1 %2 %3%4%5")
                    .arg(url, target)
                    .arg(int(method))
                    .arg(loadTarget ? QStringLiteral(" target") : QString())
                    .arg(loadVariables ? QStringLiteral(" variables") : QString());
}

bool FakeAvm1Host::registerClass(const QString &symbol, avm1::Object *constructor)
{
    m_output << QStringLiteral("registerClass %1 %2").arg(symbol).arg(constructor ? "function" : "null");
    // Only the symbol "known" succeeds, so a test can try both results; the request is recorded
    // either way.
    return symbol == QLatin1String("known");
}

void FakeAvm1Host::cloneSprite(avm1::Clip *source, const QString &name, int depth)
{
    m_output << QStringLiteral("clone %1 %2 %3").arg(source->name(), name).arg(depth);
}

void FakeAvm1Host::startDrag(avm1::Clip *clip, bool lockCenter, const double *constraint)
{
    QString line = QStringLiteral("drag ") + clip->name() + (lockCenter ? QStringLiteral(" locked") : QString());
    // A null constraint means a free drag and adds nothing; otherwise four numbers are read.
    if (constraint)
        line +=
            QStringLiteral(" %1,%2,%3,%4").arg(constraint[0]).arg(constraint[1]).arg(constraint[2]).arg(constraint[3]);
    m_output << line;
}

void FakeAvm1Host::callFrame(avm1::Clip *clip, const QString &frame)
{
    m_output << QStringLiteral("callFrame %1 %2").arg(clip->name(), frame);
}
