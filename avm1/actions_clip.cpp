// Actions on clips and the player: the timeline, the target, clip properties, sprites, dragging, URLs and
// the host's services (trace, sounds, quality, the clock).

#include "avm1/interpreter.h"

#include <cmath>

namespace avm1 {

namespace {

// Flash drops the fraction of a property's number first: -0.8 is _x.
bool isPropertyIndex(double index) { return index > -1 && index < clipPropertyCount; }

} // namespace

// Shares the null check among the four plain timeline actions: without a target clip they do
// nothing.
void Interpreter::onTargetClip(void (Clip::*operation)())
{
    if (Clip *clip = targetClip())
        (clip->*operation)();
}

void Interpreter::doNextFrame(Step &) { onTargetClip(&Clip::nextFrame); }

void Interpreter::doPrevFrame(Step &) { onTargetClip(&Clip::prevFrame); }

void Interpreter::doPlay(Step &) { onTargetClip(&Clip::play); }

void Interpreter::doStop(Step &) { onTargetClip(&Clip::stop); }

void Interpreter::doToggleQuality(Step &) { m_machine.host().toggleQuality(); }

void Interpreter::doStopSounds(Step &) { m_machine.host().stopSounds(); }

void Interpreter::doSetTarget(Step &step)
{
    const QString path = step.payload.string();
    // An empty path and a path that finds no clip both hand over a null clip; the second argument
    // is what lets setTarget tell them apart.
    if (path.isEmpty())
        setTarget(nullptr, true);
    else
        setTarget(resolveClip(path), false);
}

void Interpreter::doSetTarget2(Step &)
{
    // Flash goes by the target's text as the version writes it (undefined is none before SWF 7), a
    // clip's being its path: of two clips of one name, the first wins.
    const QString target = m_machine.toString(pop());
    if (target.isEmpty())
        setTarget(nullptr, true);
    else
        setTarget(resolveClip(target), false);
}

void Interpreter::doGetProperty(Step &)
{
    const double index = m_machine.toNumber(pop());
    Clip *clip = resolveClip(pop());
    // The range check must come before the cast to int, which is undefined for NaN or a number out
    // of range; NaN fails both comparisons. Something is pushed on either branch, so the script
    // finds a result even when the clip is missing.
    if (clip && isPropertyIndex(index))
        pushValue(m_machine.clipProperty(clip, ClipProperty(int(index))));
    else
        pushValue(Value());
}

void Interpreter::doSetProperty(Step &)
{
    const Value value = pop();
    const double index = m_machine.toNumber(pop());
    Clip *clip = resolveClip(pop());
    // All three operands are off the stack by now, so a bad index or clip skips the write without
    // leaving anything behind.
    if (clip && isPropertyIndex(index))
        m_machine.setClipProperty(clip, ClipProperty(int(index)), value);
}

void Interpreter::doCloneSprite(Step &)
{
    const double depth = m_machine.toNumber(pop());
    const QString name = m_machine.toString(pop());
    // NaN and the infinities have no int value and become depth 0; a fraction is cut, 5.9 giving
    // 5.
    if (Clip *source = resolveClip(pop()))
        m_machine.host().cloneSprite(source, name, std::isfinite(depth) ? int(depth) : 0);
}

void Interpreter::doRemoveSprite(Step &)
{
    if (Clip *clip = resolveClip(pop()))
        m_machine.host().removeSprite(clip);
}

void Interpreter::doTrace(Step &)
{
    const Value value = pop();
    // Undefined is spelled out here because toString writes it according to the movie's version.
    const QString text = value.isUndefined() ? QStringLiteral("undefined") : m_machine.toString(value);
    // The conversion above can run script code that throws; in that case no text reaches the host.
    if (!m_machine.unwinding())
        m_machine.host().trace(text);
}

void Interpreter::doStartDrag(Step &)
{
    Machine &m = m_machine;
    Clip *clip = resolveClip(pop());
    const bool lockCenter = m.toBoolean(pop());
    const bool constrained = m.toBoolean(pop());
    double constraint[4] = {};
    // The four bounds are on the stack only when the flag is set. Filling from index 3 down
    // restores the order of pushing: 10, 20, 30, 40 end up as constraint[0] to constraint[3]. They
    // are popped before the clip is checked, so a missing clip does not leave them on the stack.
    if (constrained)
        for (int i = 3; i >= 0; --i)
            constraint[i] = m.toNumber(pop());
    // A null pointer tells the host there are no bounds. The array is local, so the pointer is
    // good only during this call.
    if (clip)
        m.host().startDrag(clip, lockCenter, constrained ? constraint : nullptr);
}

void Interpreter::doEndDrag(Step &) { m_machine.host().stopDrag(); }

void Interpreter::doGetTime(Step &) { pushValue(std::floor(m_machine.host().timer())); }

void Interpreter::doTargetPath(Step &)
{
    const Value value = pop();
    const Object *object = value.object();
    // The kind must be checked before the static_cast, and the clip pointer last, since a
    // ClipObject may have no clip behind it. Any other value gives undefined.
    if (object && object->kind() == Object::Kind::Clip && static_cast<const ClipObject *>(object)->clip())
        pushValue(m_machine.targetPath(static_cast<const ClipObject *>(object)->clip()));
    else
        pushValue(Value());
}

void Interpreter::doGotoFrame(Step &step)
{
    const quint16 frame = step.payload.u16();
    if (Clip *clip = targetClip())
        clip->gotoFrame(frame, false);
}

void Interpreter::doGotoFrame2(Step &step)
{
    const quint8 flags = step.payload.u8();
    // The bias is in the payload only when flag 2 is set; reading it regardless would take bytes
    // that are not there.
    const int bias = (flags & 2) ? step.payload.u16() : 0;
    // The popped frame is handed over unconverted, together with flag 1.
    m_machine.gotoFrame(targetClip(), pop(), flags & 1, bias);
}

void Interpreter::doGotoLabel(Step &step)
{
    const QString label = step.payload.string();
    if (Clip *clip = targetClip())
        clip->gotoLabel(label, false);
}

void Interpreter::doGetUrl(Step &step)
{
    const QString url = step.payload.string();
    const QString target = step.payload.string();
    m_machine.host().getUrl(url, target, UrlMethod::None, false, false);
}

void Interpreter::doGetUrl2(Step &step)
{
    const quint8 flags = step.payload.u8();
    QString target = m_machine.toString(pop());
    const QString url = m_machine.toString(pop());
    // What loads into a clip names it from this timeline; the host gets the clip's full path.
    if (flags & 0xC0) {
        // If nothing resolves, the target keeps the text the script gave.
        if (Clip *clip = targetClip() ? m_machine.resolveTarget(targetClip(), target) : nullptr)
            target = m_machine.targetPath(clip);
    }
    // The two low bits choose the method, and 3 is lowered to 2 so that the cast stays within 0 to
    // 2.
    m_machine.host().getUrl(url, target, UrlMethod(std::min(flags & 3, 2)), flags & 0x40, flags & 0x80);
}

// WaitForFrame names its frame in the payload, WaitForFrame2 on the stack; both skip the same way.
void Interpreter::doWaitForFrame(Step &step)
{
    // Without a target clip this stays true, so nothing is skipped.
    bool loaded = true;
    Clip *clip = targetClip();
    if (step.action.code == quint8(ActionCode::WaitForFrame)) {
        const quint16 frame = step.payload.u16();
        // The payload counts frames from 0 and the stack form below from 1. With 5 frames loaded,
        // payload frame 4 passes and 5 does not, while a stack value of 5 passes and 6 does not.
        loaded = !clip || frame < clip->framesLoaded();
    } else {
        const Value frame = pop();
        const double number = m_machine.toNumber(frame);
        // A value that is no number counts as loaded, so it never causes a skip.
        loaded = !clip || std::isnan(number) || number <= clip->framesLoaded();
    }
    const quint8 skip = step.payload.u8();
    if (!loaded) {
        // The skip count is in actions, not bytes, and actions differ in length, so each one has
        // to be decoded to find where the next begins. The decoder is given the end of the current
        // block.
        const ActionDecoder decoder(m_code, step.next, step.blockEnd);
        Action skipped;
        for (quint8 i = 0; i < skip; ++i) {
            // Stops at the first action that does not decode, leaving step.next just after the
            // last one that did.
            if (decoder.decode(step.next, skipped) != ActionDecoder::Result::Ok)
                break;
            step.next = skipped.next;
        }
    }
}

void Interpreter::doCall(Step &)
{
    QString frame = m_machine.toString(pop());
    Clip *clip = targetClip();
    // The last colon splits path from frame: "/a:b:5" gives the path "/a:b" and the frame "5".
    // Without a colon the whole text is the frame, in the current target.
    if (const qsizetype colon = frame.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        // A path that finds no clip replaces the target with null, so nothing is called rather
        // than the frame in the current target.
        clip = resolveClip(frame.left(colon));
        frame = frame.mid(colon + 1);
    }
    if (clip)
        m_machine.host().callFrame(clip, frame);
}

} // namespace avm1
