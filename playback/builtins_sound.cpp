/*
 * Gives scripts the Sound class. What a Sound plays and where it stands is kept in hidden members
 * of its script object: attachSound or loadSound sets the source and duration, play() turns them
 * into a request to the host, and stop saves the position. Decoded files are in one LoadedSounds
 * list that the methods share. Position and the end of a sound are worked out from the host's
 * timer, not asked from the mixer.
 */
#include "avm1/machine.h"
#include "media/audiodecoder.h"
#include "media/mp3frames.h"
#include "playback/builtins.h"
#include "playback/movie.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace playback::builtins {

namespace {

using Samples = std::shared_ptr<const std::vector<qint16>>;

// The MP3 files Sound.loadSound read, decoded, by the number a Sound keeps in `_file`.
struct LoadedSounds
{
    // A script that loads without end fails its loads past this many files.
    static constexpr std::size_t most = 64;
    // Entries are only added, so an index kept in `_file` stays good. Loading again into the same
    // Sound takes a new entry.
    std::vector<Samples> files;
};

// An ID3v2 tag in front of the frames: its ten-byte header gives its length in 7-bit bytes.
qsizetype id3Length(QByteArrayView bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return 0;
    qsizetype length = 10;
    // Bytes 6 to 9 hold the length, highest first, shifted by 21, 14, 7 and 0 bits. The bytes 0,
    // 0, 2, 1 give 2 * 128 + 1 = 257, and with the header 267.
    for (int i = 6; i < 10; ++i)
        length += qsizetype(quint8(bytes[i]) & 0x7F) << (7 * (9 - i));
    // The header may claim more than the file has; the cap keeps the result a valid position for
    // sliced().
    return std::min(length, bytes.size());
}

// The file's frames decoded at the mixer's rate; null when it holds none.
Samples decodeMp3File(QByteArrayView bytes)
{
    const QByteArrayView frames = bytes.sliced(id3Length(bytes));
    media::Mp3FrameSplitter splitter(frames);
    // The first frame is read only for its rate and channels. The decoder is then given all the
    // data behind the tag, that frame included.
    const std::optional<media::Mp3FrameSplitter::Frame> first = splitter.next();
    if (!first)
        return nullptr;
    media::AudioFormat format;
    format.codec = media::AudioCodec::Mp3;
    format.sampleRate = first->header.sampleRate;
    format.channels = first->header.channels;
    const std::unique_ptr<media::AudioDecoder> decoder = media::AudioDecoder::create(format);
    if (!decoder)
        return nullptr;
    auto samples =
        std::make_shared<std::vector<qint16>>(decoder->decode(frames, media::SoundSource::CodecData).samples);
    // No samples counts as a failure, so that the script's onLoad gets false.
    return samples->empty() ? nullptr : samples;
}

// Counts frames, not single samples, and cuts to whole milliseconds: 1.5 * outputRate frames give
// 1500.
double milliseconds(qint64 outputFrames) { return std::floor(double(outputFrames) * 1000 / SoundMixer::outputRate); }

const QString fileName = QStringLiteral("_file");
const QString durationName = QStringLiteral("_duration");
// The timer value, in milliseconds, at which the sound would have begun from its start. Undefined
// means it is not playing.
const QString startedName = QStringLiteral("_started");

} // namespace

// attachSound takes an exported DefineSound; start and stop go to the mixer with the next frame. A
// Sound without a target sets the volume of all output, one with a target that of the sounds it starts.
void installSound(Machine &m, ScriptHost &host)
{
    Object *soundPrototype = defineClass(m, QStringLiteral("Sound"), [](Machine &, Object *t, Arguments a) {
        if (t) {
            t->define(QStringLiteral("_volume"), 100, avm1::PropertyFlag::DontEnum);
            // Stored even when no target was given; setVolume tells the two kinds of Sound apart
            // by whether this is undefined.
            t->define(QStringLiteral("_target"), argument(a, 0), avm1::PropertyFlag::DontEnum);
        }
        return Value();
    });
    const auto exportedSound = [&host](Machine &machine, const Value &name) -> std::optional<quint16> {
        const auto id = ScriptHost::exportedCharacter(machine.toString(name), host.movie());
        // An exported name can belong to something other than a sound. This check is what lets
        // attachSound use sounds().at() on the result.
        if (id && host.movie().sounds().contains(*id))
            return id;
        return std::nullopt;
    };
    const auto volumeOf = [](Machine &machine, Object *t) {
        const Value volume = machine.getMember(t, QStringLiteral("_volume"));
        return volume.isUndefined() ? 100 : machine.toInt32(volume);
    };
    const auto sounds = std::make_shared<LoadedSounds>();
    // The sound plays from `offset` seconds, `loops` times; its position and onSoundComplete follow
    // the movie's clock.
    const auto play = [&host, volumeOf, sounds](Machine &machine, Object *t, const Value &offsetValue,
                                                const Value &loopsValue) {
        // Scripts may write these members too: only a sound of the movie or a file loaded plays.
        const Value file = machine.getMember(t, fileName);
        // Undefined needs its own case, because as a number it would become 0, the index of the
        // first file loaded.
        const int fileIndex = file.isUndefined() ? -1 : machine.toInt32(file);
        // Kept as an int until its range is checked: narrowed to quint16 at once, 65537 would pass
        // as sound 1.
        const int soundId = machine.toInt32(machine.getMember(t, QStringLiteral("_sound")));
        SoundRequest request{SoundRequest::Kind::Start, {}, volumeOf(machine, t)};
        // A loaded file comes before an attached sound. With neither, nothing is requested and
        // `_started` is left alone.
        if (fileIndex >= 0 && std::size_t(fileIndex) < sounds->files.size())
            request.samples = sounds->files[std::size_t(fileIndex)];
        else if (soundId > 0 && soundId <= 0xFFFF && host.movie().sounds().contains(quint16(soundId)))
            request.start.soundId = quint16(soundId);
        else
            return;
        const double offset = machine.toNumber(offsetValue);
        const bool fromOffset = std::isfinite(offset) && offset > 0;
        // inPoint counts output frames, so 1.5 seconds is 1.5 * outputRate. The cap of 4e9 keeps
        // the value within quint32; a negative or non-finite offset starts at the beginning.
        if (fromOffset)
            request.start.info.inPoint = quint32(std::min(offset * SoundMixer::outputRate, 4e9));
        const double loops = machine.toNumber(loopsValue);
        // Fractions are cut, so 2.9 plays twice. One or less, NaN and infinity play once, and
        // 65535 is the most loopCount can hold.
        const int times = std::isfinite(loops) && loops > 1 ? int(std::min(loops, 65535.0)) : 1;
        if (times > 1)
            request.start.info.loopCount = quint16(times);
        host.requestSound(std::move(request));
        // The start is moved back by the offset. Started at timer 10000 with an offset of 2
        // seconds it is 8000, so the position begins at 2000. With a duration of 3000 played
        // twice, the end below falls at 14000.
        const double started = host.timer() - (fromOffset ? offset * 1000 : 0);
        t->define(startedName, started, avm1::PropertyFlag::DontEnum);
        const double duration = machine.toNumber(machine.getMember(t, durationName));
        if (std::isfinite(duration))
            host.atTime(
                started + duration * times,
                [&host, t, started] {
                    // A later start or a stop makes this play's end no event.
                    const Value now = host.machine().getMember(t, startedName);
                    if (now.isNumber() && now.number() == started) {
                        // Cleared before the handler is called: if onSoundComplete starts the
                        // sound again, the new `_started` must not be wiped.
                        t->define(startedName, Value(), avm1::PropertyFlag::DontEnum);
                        host.callMethod(t, QStringLiteral("onSoundComplete"), avm1::Arguments());
                    }
                },
                t);
    };
    const auto position = [&host](Machine &machine, Object *t) {
        const Value started = machine.getMember(t, startedName);
        // While stopped, the position is the one stop saved; while playing, it is the time since
        // the start, held between 0 and the duration.
        if (started.isUndefined())
            return machine.toNumber(machine.getMember(t, QStringLiteral("_position")));
        return std::clamp(host.timer() - started.number(), 0.0, machine.toNumber(machine.getMember(t, durationName)));
    };
    m.defineMethod(soundPrototype, QStringLiteral("attachSound"),
                   [&host, exportedSound](Machine &machine, Object *t, Arguments a) {
                       const auto id = t ? exportedSound(machine, argument(a, 0)) : std::nullopt;
                       if (!id)
                           return Value();
                       const EventSound &sound = host.movie().sounds().at(*id);
                       t->define(QStringLiteral("_sound"), int(*id), avm1::PropertyFlag::DontEnum);
                       // Clearing `_file` makes the attached sound the one that plays, as play()
                       // looks for a file first. loadSound clears `_sound` in turn.
                       t->define(fileName, Value(), avm1::PropertyFlag::DontEnum);
                       t->define(durationName,
                                 milliseconds(media::AudioDecoder::outputFrameCount(sound.format, sound.data,
                                                                                    media::SoundSource::EventSound)),
                                 avm1::PropertyFlag::DontEnum);
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("start"), [play](Machine &machine, Object *t, Arguments a) {
        if (t)
            play(machine, t, argument(a, 0), argument(a, 1));
        return Value();
    });
    // loadSound: an MP3 file beside the movie, read after this frame; a streaming one plays as it
    // arrives. onLoad says whether it could be read and decoded.
    m.defineMethod(
        soundPrototype, QStringLiteral("loadSound"), [&host, sounds, play](Machine &machine, Object *t, Arguments a) {
            if (!t || a.empty())
                return Value();
            const bool streaming = machine.toBoolean(argument(a, 1));
            const bool queued = host.loadFile(machine.toString(a[0]), [&host, t, streaming, sounds,
                                                                       play](const FolderLoader::Loaded &loaded) {
                Machine &machine = host.machine();
                machine.release(t);
                // If the read failed, the list is full or nothing decodes, the Sound keeps the
                // source and duration it had and only onLoad tells the script.
                const Samples samples =
                    loaded.ok && sounds->files.size() < LoadedSounds::most ? decodeMp3File(loaded.bytes) : nullptr;
                if (samples) {
                    const double size = double(loaded.bytes.size());
                    // The index is taken before push_back, while the size is still the number of
                    // the entry about to be added.
                    t->define(fileName, int(sounds->files.size()), avm1::PropertyFlag::DontEnum);
                    sounds->files.push_back(samples);
                    t->define(QStringLiteral("_sound"), Value(), avm1::PropertyFlag::DontEnum);
                    t->define(QStringLiteral("_bytesLoaded"), size, avm1::PropertyFlag::DontEnum);
                    t->define(QStringLiteral("_bytesTotal"), size, avm1::PropertyFlag::DontEnum);
                    // The samples of the two channels alternate, so half their number is the
                    // number of frames.
                    t->define(durationName, milliseconds(qint64(samples->size() / 2)), avm1::PropertyFlag::DontEnum);
                    // Starts from the beginning, once, and before onLoad is called.
                    if (streaming)
                        play(machine, t, Value(), Value());
                }
                host.callMethod(t, QStringLiteral("onLoad"), Value(bool(samples)));
            });
            // The callback holds t as a bare pointer, so the object is kept alive until the
            // callback releases it. When nothing was queued there would be no callback to release
            // it.
            if (queued)
                machine.keepAlive(t);
            return Value();
        });
    m.defineMethod(soundPrototype, QStringLiteral("stop"),
                   [&host, exportedSound, position](Machine &machine, Object *t, Arguments a) {
                       if (t) {
                           // The position must be read before `_started` is cleared, since it is
                           // worked out from it. A second stop finds `_started` undefined and
                           // saves the same position again.
                           t->define(QStringLiteral("_position"), position(machine, t), avm1::PropertyFlag::DontEnum);
                           t->define(startedName, Value(), avm1::PropertyFlag::DontEnum);
                       }
                       // Without an argument every sound stops, not just this object's. With a
                       // name, that exported sound is stopped, whichever sound this object has
                       // attached.
                       if (a.empty()) {
                           host.requestSound({SoundRequest::Kind::StopAll, {}, 100});
                       } else if (const auto id = exportedSound(machine, argument(a, 0))) {
                           SoundStart stop{*id, {}};
                           // A stop by name is sent as a start request whose syncStop flag is set.
                           stop.info.syncStop = true;
                           host.requestSound({SoundRequest::Kind::Start, stop});
                       }
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("getDuration"), [](Machine &machine, Object *t, Arguments) {
        const Value duration = t ? machine.getMember(t, durationName) : Value();
        return duration.isUndefined() ? Value(0) : duration;
    });
    m.defineMethod(soundPrototype, QStringLiteral("getPosition"), [position](Machine &machine, Object *t, Arguments) {
        return t ? Value(position(machine, t)) : Value(0);
    });
    // Flash 6 reads them as properties too; a script that sets one has its own value.
    for (const char *name : {"duration", "position"}) {
        // Makes "getDuration" out of "duration".
        const QString method = QStringLiteral("get") + QChar(name[0]).toUpper() + QLatin1String(name + 1);
        avm1::Property &property = soundPrototype->properties().insert(QLatin1String(name));
        property.flags = avm1::PropertyFlag::DontEnum | avm1::PropertyFlag::DontDelete;
        property.getter = m.newFunction([method](Machine &machine, Object *t, Arguments) {
            Value result;
            // The method is called by name on the object, so a script that replaces getDuration or
            // getPosition changes the property too.
            if (t)
                machine.callMethod(t, method, {}, &result);
            return result;
        });
    }
    for (const char *name : {"getBytesLoaded", "getBytesTotal"}) {
        // The first 8 characters, "getBytes", are skipped: "getBytesLoaded" reads `_bytesLoaded`,
        // which is set once a file has been loaded.
        const QString member = QStringLiteral("_bytes") + QLatin1String(name + 8);
        m.defineMethod(soundPrototype, QLatin1String(name), [member](Machine &machine, Object *t, Arguments) {
            const Value bytes = t ? machine.getMember(t, member) : Value();
            return bytes.isUndefined() ? Value(0) : bytes;
        });
    }
    m.defineMethod(soundPrototype, QStringLiteral("setVolume"), [&host](Machine &machine, Object *t, Arguments a) {
        if (!t)
            return Value();
        // -5 becomes 0 and 250 becomes 100.
        const int volume = std::clamp(machine.toInt32(argument(a, 0)), 0, 100);
        t->define(QStringLiteral("_volume"), volume, avm1::PropertyFlag::DontEnum);
        // Without a target the new volume goes out at once. With one it is only stored, and the
        // next start reads it through volumeOf.
        if (machine.getMember(t, QStringLiteral("_target")).isUndefined())
            host.requestSound({SoundRequest::Kind::SetVolume, {}, volume});
        return Value();
    });
    m.defineMethod(soundPrototype, QStringLiteral("getVolume"), [volumeOf](Machine &machine, Object *t, Arguments) {
        return t ? Value(volumeOf(machine, t)) : Value(100);
    });
    // Scripts can call these, but they change nothing, so getPan gives 0 whatever was set.
    for (const char *name : {"setPan", "setTransform"})
        m.defineMethod(soundPrototype, QString::fromLatin1(name),
                       [](Machine &, Object *, Arguments) { return Value(); });
    m.defineMethod(soundPrototype, QStringLiteral("getPan"), [](Machine &, Object *, Arguments) { return Value(0); });
}

} // namespace playback::builtins
