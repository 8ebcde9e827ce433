/*
 * Builds small SWF movies in memory and checks the verdict of playback::classify on them: played
 * natively, or refused with the tags, actions, built-ins or problems that stand in the way. The
 * helpers write one tag, script or filter into a fresh movie, and classified() parses the bytes
 * and hands the result to the classifier. Most checks are table-driven: a _data slot fills rows
 * that the slot of the same name fetches and compares. Two tests also load a movie, to see that
 * the loader agrees with the verdict.
 */
#include "playback/supporttable.h"
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QtTest>

using namespace fixtures;

namespace {

// A fixture that does not parse gives a default-constructed Classification, so the warning in the
// log is what tells a broken fixture from a real verdict.
playback::Classification classified(const QByteArray &bytes)
{
    const auto file = swf::parseMovie(bytes);
    if (!file) {
        qWarning() << "fixture not readable";
        return {};
    }
    return playback::classify(*file);
}

// The body is written as given, so a row can hand over a record that is cut short.
QByteArray movieWithTag(quint16 code, const QByteArray &body = {})
{
    return newMovie().tag(code, body).showFrame().movie();
}

QByteArray movieWithScript(const QString &source)
{
    return newMovie().doAction(assembleActions(source)).showFrame().movie();
}

// A script that names a member through its owner, the way `owner.name(...)` and
// `new flash.geom.name()` are written.
QString scriptNaming(const playback::MissingBuiltin &builtin)
{
    // For an owner "flash.geom" the script pushes and reads "flash", then "geom", then calls the
    // name as a plain function. The parts are not chained as members; it is enough that the names
    // occur in the script. Each statement pops its result, which keeps the stack level.
    QStringList pushes;
    // A built-in without an owner has a null pointer here and is named by the call alone.
    if (builtin.owner) {
        for (const QString &part : QString::fromLatin1(builtin.owner).split(u'.'))
            pushes << QStringLiteral("push \"%1\"; getvariable; pop").arg(part);
    }
    // The 0 is the argument count. It goes under the name because callfunction takes the name
    // first, then the count.
    pushes << QStringLiteral("push 0, \"%1\"; callfunction; pop").arg(QString::fromLatin1(builtin.name));
    return pushes.join(u'\n');
}

// A rectangle placed with one filter of `type` whose parameters are all zero bytes.
QByteArray filteredMovie(swf::FilterType type, int parameterBytes, swf::BlendMode blendMode = swf::BlendMode::Normal)
{
    static const QByteArray zeros(64, '\0');
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red));
    swf::PlaceObject placed = place(1, 1);
    // Filters and blend modes exist in the PlaceObject3 record but not in the earlier ones, so the
    // version has to be raised for them to be written.
    placed.version = 3;
    placed.filters = std::vector<swf::Filter>{{type, QByteArrayView(zeros).first(parameterBytes)}};
    placed.blendMode = blendMode;
    return movie.placeObject(placed).showFrame().movie();
}

// Keeps the order and any repeats of the codes, so a comparison with the result checks both, and a
// failure prints names instead of numbers.
QStringList tagNames(const std::vector<quint16> &codes)
{
    QStringList names;
    for (quint16 code : codes)
        names << swf::tagName(code);
    return names;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot's _data partner first,
// matching them by name. Renaming one without the other leaves the test without its rows.
class tst_SupportTable : public QObject
{
    Q_OBJECT

private slots:
    void authoringMarkersAreSkipped();
    void reasons_data();
    void reasons();
    void aMovieThatIsNotPlayedNativelyIsNotLoaded();
    void filtersAndBlendModesPlayNatively_data();
    void filtersAndBlendModesPlayNatively();
    void everyActionTheEngineRunsIsAccepted();
    void everyMissingBuiltinRefuses_data();
    void everyMissingBuiltinRefuses();
    void missingBuiltins_data();
    void missingBuiltins();
};

void tst_SupportTable::authoringMarkersAreSkipped()
{
    // The markers go between the definition of the shape and its placement, so a reader that
    // stopped at one of them would lose the placement and the frame.
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red));
    // The recorders' own tags, and an old authoring tool's name for a character.
    for (const int marker : {700, 706, 750, 751, 996, 999, int(swf::TagCode::NameCharacter)})
        movie.tag(quint16(marker), QByteArray("\x01\x02\x03", 3));
    movie.placeObject(place(1, 1, {10, 10})).showFrame();

    QVERIFY(classified(movie.movie()).playsNatively());
    // The verdict alone does not show that the loader gets past the markers too, so the same bytes
    // are loaded and the single showFrame counted.
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);
    QCOMPARE(loaded->frameCount(), 1);
}

// Each row has one cause for refusal and leaves the other columns empty, so it also proves that
// nothing else is reported along with it.
void tst_SupportTable::reasons_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("problem");

    // Speex, and H.264 in a DefineVideoStream, are not played; any other sound and video is.
    QTest::newRow("Speex stream sound") << movieWithTag(quint16(swf::TagCode::SoundStreamHead2),
                                                        QByteArray("\x02\xb2\x40\x01", 4))
                                        << QStringList{} << QStringList{} << QStringLiteral("sound format 11");
    // The format is the upper half of the byte after the two-byte sound id: 0xb2 gives 0xb, the 11
    // in the expected text. The explicit length is needed because the data holds zero bytes, at
    // which a plain C string would end.
    QTest::newRow("Speex event sound") << movieWithTag(quint16(swf::TagCode::DefineSound),
                                                       QByteArray("\x01\x00\xb2\x04\x00\x00\x00\x00\x00\x00\x00", 11))
                                       << QStringList{} << QStringList{} << QStringLiteral("sound format 11");
    // The codec is the last byte, 7. No video frame is added, so the definition by itself is
    // enough to refuse the movie.
    QTest::newRow("H.264 video") << movieWithTag(quint16(swf::TagCode::DefineVideoStream),
                                                 QByteArray("\x01\x00\x01\x00\x10\x00\x10\x00\x00\x07", 10))
                                 << QStringList{} << QStringList{} << QStringLiteral("video codec 7");
    // Actions below 0x80 carry no length or body, so the reader can step over the unknown one and
    // go on to stop. Having no name, it is reported by its code in hex.
    swf::MovieWriter script = newMovie();
    script.doAction(swf::ActionWriter().pushString(QStringLiteral("hola")).simple(0x70).stop().end().data());
    script.showFrame();
    QTest::newRow("an action the machine does not know")
        << script.movie() << QStringList{} << QStringList{"0x70"} << QString();

    // The recorders' player shells: hundreds of kilobytes of actions on a component framework.
    swf::ActionWriter large;
    // A simple action takes one byte, so this makes a program of about 70000 bytes. The row
    // expects no unsupported action, which leaves the size as the sole reason for refusal.
    for (int i = 0; i < 70000; ++i)
        large.simple(0x17);
    swf::MovieWriter shell = newMovie();
    shell.doAction(large.end().data()).showFrame();
    QTest::newRow("a large program") << shell.movie() << QStringList{} << QStringList{}
                                     << QStringLiteral("a large ActionScript program");

    // The sprite's timeline is a writer of its own and must be complete before defineSprite takes
    // it. The sprite is defined but not placed, so the classifier has to look into definitions,
    // not just at what is shown.
    swf::MovieWriter inSprite = newMovie();
    swf::MovieWriter spriteTimeline;
    spriteTimeline.tag(swf::TagCode::StartSound2, QByteArray("Tono\0\0", 6)).showFrame();
    inSprite.defineSprite(5, 1, spriteTimeline).showFrame();
    QTest::newRow("a sprite's own tags count too")
        << inSprite.movie() << QStringList{"StartSound2"} << QStringList{} << QString();

    // The single byte is the flags field, which announces a character id, but neither the depth
    // nor the id follows. The tag itself is a supported one, so the row expects a problem and no
    // unsupported tag.
    QTest::newRow("a damaged record") << movieWithTag(quint16(swf::TagCode::PlaceObject2), QByteArray(1, '\x02'))
                                      << QStringList{} << QStringList{} << QStringLiteral("damaged PlaceObject2");
}

void tst_SupportTable::reasons()
{
    QFETCH(QByteArray, movie);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, actions);
    QFETCH(QString, problem);

    const playback::Classification result = classified(movie);
    QVERIFY(!result.playsNatively());
    QCOMPARE(tagNames(result.unsupportedTags), tags);
    QCOMPARE(result.unsupportedActions, actions);
    // An empty problem column demands that there are no problems at all. Otherwise the text need
    // only occur somewhere in the joined list, so rows can give a fragment of the message.
    if (problem.isEmpty())
        QVERIFY(result.problems.isEmpty());
    else
        QVERIFY2(result.problems.join(u'\n').contains(problem), qPrintable(result.problems.join(u'\n')));
}

void tst_SupportTable::filtersAndBlendModesPlayNatively_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::newRow("blur") << filteredMovie(swf::FilterType::Blur, 9);
    QTest::newRow("drop shadow") << filteredMovie(swf::FilterType::DropShadow, 23);
    QTest::newRow("glow") << filteredMovie(swf::FilterType::Glow, 15);
    QTest::newRow("colour matrix") << filteredMovie(swf::FilterType::ColorMatrix, 80);
    // Zero bytes also mean a matrix of zero by zero, so no matrix values follow and the 15 bytes
    // are the fixed fields alone.
    QTest::newRow("convolution") << filteredMovie(swf::FilterType::Convolution, 15);
    QTest::newRow("bevel") << filteredMovie(swf::FilterType::Bevel, 27);
    // The colour count is zero as well, so the lists of colours and ratios are empty: one byte for
    // the count and 19 for the fixed fields.
    QTest::newRow("gradient glow") << filteredMovie(swf::FilterType::GradientGlow, 20);
    QTest::newRow("gradient bevel") << filteredMovie(swf::FilterType::GradientBevel, 20);
    // This row and the next keep the filter of the "blur" row, so the blend mode is all that
    // differs from it.
    QTest::newRow("multiply") << filteredMovie(swf::FilterType::Blur, 9, swf::BlendMode::Multiply);
    QTest::newRow("erase") << filteredMovie(swf::FilterType::Blur, 9, swf::BlendMode::Erase);
}

void tst_SupportTable::filtersAndBlendModesPlayNatively()
{
    QFETCH(QByteArray, movie);
    const playback::Classification result = classified(movie);
    QVERIFY2(result.playsNatively(), qPrintable(result.problems.join(u'\n')));
}

void tst_SupportTable::aMovieThatIsNotPlayedNativelyIsNotLoaded()
{
    // The same record as in the "Speex stream sound" row, this time through the loader: the
    // classifier's reason has to come out in the failure's detail.
    const playback::LoadResult loaded =
        playback::Movie::load(movieWithTag(quint16(swf::TagCode::SoundStreamHead2), QByteArray("\x02\xb2\x40\x01", 4)));
    QVERIFY(!loaded.movie);
    // QVERIFY leaves the function when it fails, so the lines below dereference the failure only
    // when there is one.
    QVERIFY(loaded.failure);
    QCOMPARE(loaded.failure->kind, playback::EngineFailure::Kind::Unsupported);
    QVERIFY2(loaded.failure->detail.contains(u"sound format 11"), qPrintable(loaded.failure->detail));
}

// Two checks in one: a script of timeline actions is accepted, and each row of the engine's action
// table has a code that swf::actionName can name. The label "x" is not defined here, as
// classifying does not need the target to exist.
void tst_SupportTable::everyActionTheEngineRunsIsAccepted()
{
    swf::ActionWriter script;
    script.stop().play().nextFrame().prevFrame().gotoFrame(0).gotoLabel(QStringLiteral("x")).end();
    swf::MovieWriter movie = newMovie();
    movie.doAction(script.data()).showFrame();
    QVERIFY(classified(movie.movie()).playsNatively());
    for (const playback::ActionSupport &row : playback::actionSupport())
        QVERIFY(!swf::actionName(quint8(row.code)).empty());
}

// The rows come from the engine's own table, so a new entry there is tested without a change here.
// The sentence must match the classifier's wording exactly, since the test compares it whole.
void tst_SupportTable::everyMissingBuiltinRefuses_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    for (const playback::MissingBuiltin &builtin : playback::missingBuiltins()) {
        const QString name = playback::builtinName(builtin);
        QTest::newRow(qPrintable(name)) << scriptNaming(builtin)
                                        << QStringLiteral("uses %1, which our engine does not do").arg(name);
    }
}

void tst_SupportTable::everyMissingBuiltinRefuses()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    const playback::Classification result = classified(movieWithScript(script));
    QVERIFY(!result.playsNatively());
    // Exactly one reason is allowed. An entry whose script also matched a second entry would give
    // two and fail.
    QCOMPARE(result.reasons(), QStringList{reason});
}

// An empty builtins list means that the movie must play natively. In the scripts c:N is entry N of
// the constant pool, counted from 0.
void tst_SupportTable::missingBuiltins_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("builtins");

    // Names reach the scripts through constant pools and pushes alike.
    QTest::newRow("a class from the constant pool")
        << R"(pool "LocalConnection", "lc"; push c:1, 0, c:0; newobject; setvariable)"
        << QStringList{"LocalConnection"};
    // The script amounts to s = new Sound(); s.id3. The member is reached through a variable, yet
    // the report joins it to the class named in the same script, and Sound alone is not reported.
    QTest::newRow("a member with its class") << R"(pool "Sound", "s", "id3"; push c:1, 0, c:0; newobject; setvariable
                                                  push c:1; getvariable; push c:2; getmember; pop)"
                                             << QStringList{"Sound.id3"};
    // The 0 is the argument count for newmethod and lies under the flash, then net chain until
    // that action takes it.
    QTest::newRow("a package's class") << R"(push 0, "flash"; getvariable; push "net"; getmember; push "FileReference"
                                            newmethod; pop)"
                                       << QStringList{"flash.net.FileReference"};
    // The class is accepted in the "geometry and bitmaps" row, so it is the member that refuses
    // here. It is reported with its class but without the package.
    QTest::newRow("a class's member not done") << R"(push 0, "flash"; getvariable; push "display"; getmember
                                                     push "BitmapData"; newmethod; push "applyFilter"; getmember; pop)"
                                               << QStringList{"BitmapData.applyFilter"};
    // Pairs with the "variables from a file" row, where the same class is used with load and
    // accepted.
    QTest::newRow("a member with its class, loading") << R"(pool "LoadVars", "v", "sendAndLoad"
              push c:1, 0, c:0; newobject; setvariable; push c:1; getvariable; push c:2; getmember; pop)"
                                                      << QStringList{"LoadVars.sendAndLoad"};
    // What the engine does, and names that are a movie's own as often as Flash's, stay native.
    QTest::newRow("a page in the browser") << R"(geturl "https://example.org", "_blank"
                                                push "https://example.org", "_blank"; geturl2 0)"
                                           << QStringList{};
    // These are menu.clear() and loadSound(), with no Flash class named in the script to tie the
    // members to.
    QTest::newRow("a member name without its class") << R"(push 0, "menu"; getvariable; push "clear"; callmethod; pop
              push 0, "loadSound"; callfunction; pop)"
                                                     << QStringList{};
    // The record's length is 1, so its body is one letter without the terminator or the target.
    // The classifier has to get past it and report no built-in.
    QTest::newRow("a GetURL cut short") << "bytes 83 01 00 61 00" << QStringList{};
    // A host command is no load, whichever loading form sends it.
    QTest::newRow("a host command as loadMovie") << R"(push "FSCommand:quit", "_root"; getvariable; geturl2 64
              push "fscommand:quit", "_level0"; geturl2 0
              geturl "FSCOMMAND:quit", "_level0")"
                                                 << QStringList{};
    // The loading actions, as loadMovie, loadMovieNum and unloadMovieNum compile, and their loader.
    QTest::newRow("movies into clips and levels") << R"(push "lesson.swf", "holder"; geturl2 64
              push "lesson.swf", "holder"; getvariable; geturl2 64
              push "lesson.swf", "_level1"; geturl2 0
              push "lesson.swf", "_level", "n"; getvariable; add2; geturl2 0
              geturl "lesson.swf", "_level2"
              push "a.swf", 1, "unloadMovieNum"; callfunction; pop
              pool "MovieClipLoader", "l"; push c:1, 0, c:0; newobject; setvariable)"
                                                  << QStringList{};
    // In the second push the 2 is the argument count and the two ones before it are the arguments,
    // as in new BitmapData(1, 1).
    QTest::newRow("geometry and bitmaps the engine draws")
        << R"(push 0, "flash"; getvariable; push "geom"; getmember; push "Matrix"; newmethod; pop
              push 0, 1, 1, 2, "flash"; getvariable; push "display"; getmember; push "BitmapData"; newmethod
              push "draw"; getmember; pop)"
        << QStringList{};
    // 192 is 128 with the 64 of the loadMovie form added, so both ways of loading variables are
    // covered. The last two lines amount to v = new LoadVars(); v.load("datos.txt").
    QTest::newRow("variables from a file beside the movie") << R"(push "quiz.txt", "_root"; geturl2 128
              push "quiz.txt", "_root"; geturl2 192
              pool "LoadVars", "v", "load"; push c:1, 0, c:0; newobject; setvariable
              push "datos.txt", 1, c:1; getvariable; push c:2; callmethod; pop)"
                                                            << QStringList{};
    // The words are pushed and dropped without a class among them, which must not be taken for a
    // use of a built-in.
    QTest::newRow("common words") << R"(pool "load", "data", "send", "onLoad", "_level0"
                                       push c:0, c:1, c:2, c:3; pop; pop; pop; pop
                                       push c:4; getvariable; pop)"
                                  << QStringList{};
    // "setRGB" and "getURL" stand in the pool without being pushed, so an accepted name must stay
    // accepted there too.
    QTest::newRow("the built-ins the engine does")
        << R"(pool "Sound", "s", "attachSound", "Color", "setRGB", "MovieClip", "attachMovie", "getURL"
              push c:1, 0, c:0; newobject; setvariable
              push "tono", 1, c:1; getvariable; push c:2; callmethod; pop
              push 0, c:3; newobject; pop; push c:5; getvariable; push c:6; getmember; pop)"
        << QStringList{};
}

void tst_SupportTable::missingBuiltins()
{
    QFETCH(QString, script);
    QFETCH(QStringList, builtins);
    const playback::Classification result = classified(movieWithScript(script));
    QCOMPARE(result.unsupportedBuiltins, builtins);
    // Ties the verdict to the list, so a row's script must hold nothing else that would refuse the
    // movie.
    QCOMPARE(result.playsNatively(), builtins.isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the class, or its meta-object would be undefined at link time.
QTEST_MAIN(tst_SupportTable)
#include "tst_supporttable.moc"
