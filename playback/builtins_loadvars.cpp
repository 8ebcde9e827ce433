#include "avm1/machine.h"
#include "avm1/text.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

#include <QStringList>

namespace playback::builtins {

namespace {

const QString bytesLoadedName = QStringLiteral("_bytesLoaded");
const QString bytesTotalName = QStringLiteral("_bytesTotal");
const QString loadedName = QStringLiteral("loaded");
// A script may delete its own copies; the counts stay, as Flash keeps them.
constexpr quint16 countFlags = avm1::PropertyFlag::DontEnum | avm1::PropertyFlag::DontDelete;

// '+' is a space; escapes stand for bytes in the movie's encoding, as unescape() reads them.
QString formDecoded(Machine &machine, QStringView text)
{
    QByteArray bytes = avm1::encodeSwfText(text.toString(), machine.swfVersion());
    bytes.replace('+', ' ');
    bytes = QByteArray::fromPercentEncoding(bytes);
    return avm1::decodeSwfText(bytes.constData(), bytes.size(), machine.swfVersion());
}

Value callMember(Machine &machine, Object *object, const QString &name, const Value &value)
{
    const Value arguments[] = {value};
    return machine.callValue(machine.getMember(object, name), object, arguments);
}

// The default onData: the text decoded into the object and onLoad(true), or onLoad(false) when the
// load failed.
Value receiveData(Machine &machine, Object *self, Arguments arguments)
{
    if (!self)
        return {};
    const Value source = argument(arguments, 0);
    if (source.isUndefined())
        return callMember(machine, self, QStringLiteral("onLoad"), Value(false));
    callMember(machine, self, QStringLiteral("decode"), source);
    self->define(loadedName, true, avm1::PropertyFlag::DontEnum);
    return callMember(machine, self, QStringLiteral("onLoad"), Value(true));
}

} // namespace

void decodeVariables(Machine &machine, Object *target, const QString &text)
{
    if (!target)
        return;
    for (const QStringView pair : QStringView(text).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        const QStringView name = equals < 0 ? pair : pair.first(equals);
        if (name.isEmpty())
            continue;
        const QStringView value = equals < 0 ? QStringView() : pair.sliced(equals + 1);
        machine.setMember(target, formDecoded(machine, name), formDecoded(machine, value));
    }
}

QString encodeVariables(Machine &machine, Object *source)
{
    QStringList pairs;
    for (const QString &name : machine.enumerableNames(source)) {
        const QString value = machine.toString(machine.getMember(source, name));
        // A value whose conversion threw ends the text; the throw goes on.
        if (machine.unwinding())
            return {};
        pairs << avm1::builtins::escapeText(machine, name) + u'=' + avm1::builtins::escapeText(machine, value);
    }
    return pairs.join(u'&');
}

bool loadText(ScriptHost &host, Object *self, const QString &address)
{
    self->define(loadedName, false, avm1::PropertyFlag::DontEnum);
    self->define(bytesLoadedName, 0, countFlags);
    self->define(bytesTotalName, Value(), countFlags);
    const bool queued = host.loadFile(address, [&host, self](const FolderLoader::Loaded &loaded) {
        host.machine().release(self);
        Value text;
        // An empty file arrives as a failed load.
        if (loaded.ok && !loaded.bytes.isEmpty()) {
            self->define(bytesLoadedName, double(loaded.bytes.size()), countFlags);
            self->define(bytesTotalName, double(loaded.bytes.size()), countFlags);
            text = host.loadedText(loaded.bytes);
        }
        host.callMethod(self, QStringLiteral("onData"), text);
    });
    if (queued)
        host.machine().keepAlive(self);
    return queued;
}

// load() reads a file beside the movie on a later frame and gives its text to onData; the
// object's own variables are what toString() sends. Sending leaves the movie to another engine.
void installLoadVars(Machine &m, ScriptHost &host)
{
    Object *prototype = defineClass(m, QStringLiteral("LoadVars"));
    prototype->define(QStringLiteral("contentType"), QStringLiteral("application/x-www-form-urlencoded"),
                      avm1::PropertyFlag::DontEnum);
    m.defineMethod(prototype, QStringLiteral("load"), [&host](Machine &machine, Object *self, Arguments a) {
        return Value(self && !a.empty() && loadText(host, self, machine.toString(a[0])));
    });
    m.defineMethod(prototype, QStringLiteral("onData"), receiveData);
    m.defineMethod(prototype, QStringLiteral("onLoad"), [](Machine &, Object *, Arguments) { return Value(); });
    m.defineMethod(prototype, QStringLiteral("decode"), [](Machine &machine, Object *self, Arguments a) {
        if (!a.empty())
            decodeVariables(machine, self, machine.toString(a[0]));
        return Value();
    });
    m.defineMethod(prototype, QStringLiteral("toString"), [](Machine &machine, Object *self, Arguments) {
        return self ? Value(encodeVariables(machine, self)) : Value();
    });
    m.defineMethod(prototype, QStringLiteral("getBytesLoaded"),
                   [](Machine &machine, Object *self, Arguments) { return machine.getMember(self, bytesLoadedName); });
    m.defineMethod(prototype, QStringLiteral("getBytesTotal"),
                   [](Machine &machine, Object *self, Arguments) { return machine.getMember(self, bytesTotalName); });
    // XML reads its file the same way; its own onData parses the text.
    if (Object *xml = m.getMember(m.global(), QStringLiteral("XML")).object())
        if (Object *xmlPrototype = m.getMember(xml, QStringLiteral("prototype")).object())
            m.defineMethod(xmlPrototype, QStringLiteral("load"), [&host](Machine &machine, Object *self, Arguments a) {
                return Value(self && !a.empty() && loadText(host, self, machine.toString(a[0])));
            });
    for (const char *name : {"send", "sendAndLoad"}) {
        const QString builtin = QStringLiteral("LoadVars.") + QLatin1String(name);
        m.defineMethod(prototype, QLatin1String(name), [&host, builtin](Machine &, Object *, Arguments) {
            host.handOver(builtin);
            return Value(false);
        });
    }
}

} // namespace playback::builtins
