/*
 * Gives the script machine a host and a clip tree that live in memory, so tests can run scripts
 * without a player. The host owns the root clip and each clip owns its children. A test sets up
 * clips, time and prototype, runs its script, then reads the recorded lines and the clips' state.
 */
#pragma once

#include "avm1/host.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

// A movie of named clips for the machine to address, recording what the scripts ask of it.
class FakeClip final : public avm1::Clip
{
public:
    // The level defaults to -1, which children made by addChild keep; the host gives its root
    // level 0.
    FakeClip(const QString &name, FakeClip *parent, int level = -1);
    Q_DISABLE_COPY_MOVE(FakeClip)

    FakeClip *addChild(const QString &name);

    QString name() const override { return m_name; }
    avm1::Clip *parent() const override { return m_parent; }
    avm1::Clip *child(const QString &name, bool caseSensitive) const override;
    int level() const override { return m_level; }
    avm1::Value property(avm1::ClipProperty property) const override;
    void setProperty(avm1::ClipProperty property, const avm1::Value &value) override;
    void gotoFrame(int frame, bool play) override;
    bool gotoLabel(const QString &label, bool play) override;
    void play() override { m_playing = true; }
    void stop() override { m_playing = false; }
    // Stepping goes through gotoFrame, so it stops the clip and stays within the first and last
    // frame.
    void nextFrame() override { gotoFrame(m_frame + 1, false); }
    void prevFrame() override { gotoFrame(m_frame - 1, false); }
    int currentFrame() const override { return m_frame; }
    int totalFrames() const override { return m_totalFrames; }
    int framesLoaded() const override { return m_framesLoaded; }
    // Each frame counts as 100 bytes: after setFramesLoaded(4) a clip of 10 frames reports 400 of
    // 1000.
    qint64 bytesLoaded() const override { return m_framesLoaded * 100; }
    qint64 bytesTotal() const override { return m_totalFrames * 100; }

    bool playing() const { return m_playing; }
    void setFramesLoaded(int frames) { m_framesLoaded = frames; }
    // Handed out for changing, so a test can add labels; the values are frame numbers counted from
    // 0.
    QHash<QString, int> &labels() { return m_labels; }

private:
    QString m_name;
    // Not owned: the parent holds this clip in its m_children and so outlives it.
    FakeClip *m_parent = nullptr;
    int m_level = -1;
    std::vector<std::unique_ptr<FakeClip>> m_children;
    // Keyed by the number of the ClipProperty. The name is kept apart in m_name, where setProperty
    // sends it.
    QHash<int, avm1::Value> m_properties;
    QHash<QString, int> m_labels;
    int m_frame = 0;
    int m_totalFrames = 10;
    int m_framesLoaded = 10;
    bool m_playing = true;
};

// Answers the machine's questions from plain fields and logs its requests in m_output. Undefined
// names go to a list of their own, so they do not disturb comparisons of the output.
class FakeAvm1Host final : public avm1::Host
{
public:
    FakeAvm1Host();
    Q_DISABLE_COPY_MOVE(FakeAvm1Host)

    FakeClip *root() const { return m_root.get(); }
    // Only level 0 exists; other numbers give null.
    avm1::Clip *level(int number) const override { return number == 0 ? m_root.get() : nullptr; }
    void trace(const QString &text) override { m_output << text; }
    // Time stands still until setTime moves it, which keeps timed scripts repeatable.
    double timer() const override { return m_time; }
    void getUrl(const QString &url, const QString &target, avm1::UrlMethod method, bool loadTarget,
                bool loadVariables) override;
    bool registerClass(const QString &symbol, avm1::Object *constructor) override;
    void cloneSprite(avm1::Clip *source, const QString &name, int depth) override;
    void removeSprite(avm1::Clip *clip) override { m_output << QStringLiteral("remove ") + clip->name(); }
    void startDrag(avm1::Clip *clip, bool lockCenter, const double *constraint) override;
    void stopDrag() override { m_output << QStringLiteral("stopDrag"); }
    void callFrame(avm1::Clip *clip, const QString &frame) override;
    void reachedUndefined(const QString &name, avm1::Clip *clip) override
    {
        // A clip named "menu" and the name "abrir" give "menu.abrir"; with a null clip the name
        // stands alone. The root's name is empty, so its entries begin with the dot.
        m_undefined << (clip ? clip->name() + QLatin1Char('.') : QString()) + name;
    }

    void reachedUnsupported(const QString &builtin) override { m_output << QStringLiteral("unsupported ") + builtin; }

    // All clips share one prototype, null until a test sets it.
    avm1::Object *prototypeFor(avm1::Machine &, avm1::Clip *) override { return m_clipPrototype; }
    void setClipPrototype(avm1::Object *prototype) { m_clipPrototype = prototype; }

    // Trace lines and host requests ("getURL ..."), in order.
    QStringList &output() { return m_output; }
    // The names reached that held nothing, a method's as "clip.name".
    const QStringList &undefinedNames() const { return m_undefined; }
    void setTime(double milliseconds) { m_time = milliseconds; }

private:
    std::unique_ptr<FakeClip> m_root;
    QStringList m_output;
    QStringList m_undefined;
    double m_time = 0;
    // Held without ownership, so whoever sets it must keep the object alive while scripts run.
    avm1::Object *m_clipPrototype = nullptr;
};
