#pragma once

#include "swf/action.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace swf {

// Action bytecode, one record after another. The raw-code overloads also write codes the format
// does not define, for movies that carry them.
class ActionWriter final
{
public:
    ActionWriter &stop() { return simple(ActionCode::Stop); }
    ActionWriter &play() { return simple(ActionCode::Play); }
    ActionWriter &nextFrame() { return simple(ActionCode::NextFrame); }
    ActionWriter &prevFrame() { return simple(ActionCode::PrevFrame); }
    ActionWriter &gotoFrame(quint16 frame);
    ActionWriter &gotoLabel(const QString &label);
    ActionWriter &getUrl(const QString &url, const QString &target);
    ActionWriter &pushString(const QString &text) { return pushStrings({text}); }
    ActionWriter &pushStrings(const QStringList &texts); // one Push record holding them all
    // DefineFunction followed by its body.
    ActionWriter &defineFunction(const QString &name, const QStringList &parameters, const ActionWriter &body);
    ActionWriter &end() { return simple(ActionCode::End); }

    ActionWriter &simple(ActionCode code) { return simple(quint8(code)); }
    ActionWriter &simple(quint8 code);
    // A record with a length and payload, as every code from 0x80 has.
    ActionWriter &record(ActionCode code, QByteArrayView payload) { return record(quint8(code), payload); }
    ActionWriter &record(quint8 code, QByteArrayView payload);

    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
};

} // namespace swf
