/*
 * Checks where a tag's body holds character ids, so that they can be renumbered in place. The data
 * function builds one movie per row with the tag under test first; the test parses it, takes that
 * first tag, compares its own id, then reads the 16-bit values at the reported positions and
 * compares them in order. An empty list and no list are different answers: the first means the tag
 * names no id, the second that the positions are not given for this tag.
 */
#include "swf/bytewriter.h"
#include "swf/characterrefs.h"
#include "swf/moviewriter.h"

#include <QtTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QList<quint16>>)

namespace {

// Without a character id the placement becomes a move, which changes what already stands at that
// depth and names no character.
swf::PlaceObject placement(quint16 depth, std::optional<quint16> characterId)
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.characterId = characterId;
    place.move = !characterId;
    return place;
}

swf::DefineShape square(quint16 id, swf::FillType fillType)
{
    swf::DefineShape shape;
    shape.id = id;
    shape.version = 3;
    shape.bounds = swf::Rect{0, 200, 0, 200};
    swf::FillStyle fill;
    fill.type = fillType;
    // Set for each fill type, though the solid row expects only the shape's own id: a bitmap id
    // counts just for bitmap fills.
    fill.bitmapId = 4;
    shape.shape.styles.fills.push_back(fill);
    swf::StyleChange start;
    start.moveTo = swf::Point{0, 0};
    start.fill1 = 1;
    shape.shape.records = {start, swf::StraightEdge{200, 0}, swf::StraightEdge{0, 200}, swf::StraightEdge{-200, 0},
                           swf::StraightEdge{0, -200}};
    return shape;
}

QByteArray editText(quint16 id, std::optional<quint16> fontId)
{
    swf::ByteWriter body;
    // Flag 0x01 says that a font id and height follow. The rectangle before it is packed in bits
    // and varies in length, so the font id has no fixed position.
    body.u16(id).rect(swf::Rect{0, 2000, 0, 400}).u8(fontId ? 0x01 : 0x00).u8(0);
    if (fontId)
        body.u16(*fontId).u16(240);
    return body.data();
}

// The sprite's id is 5, so a list expected for it starts with 5.
QByteArray spriteOf(const swf::MovieWriter &timeline)
{
    swf::MovieWriter movie(8);
    movie.defineSprite(5, 1, timeline);
    return movie.movie();
}

} // namespace

// The ids a tag names, as imports renumber them.
class tst_CharacterRefs final : public QObject
{
    Q_OBJECT

private slots:
    void idsNamedByTag_data();
    void idsNamedByTag();
};

void tst_CharacterRefs::idsNamedByTag_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<std::optional<quint16>>("own");
    QTest::addColumn<std::optional<QList<quint16>>>("ids");

    // The callback writes the single tag of interest, which makes it the first tag of the movie.
    const auto one = [](const std::function<void(swf::MovieWriter &)> &write) {
        swf::MovieWriter movie(8);
        write(movie);
        return movie.movie();
    };
    using Ids = std::optional<QList<quint16>>;
    // Ids() is an empty optional, while listed({}) holds an empty list; the rows depend on the
    // difference.
    const auto listed = [](std::initializer_list<quint16> list) { return Ids(QList<quint16>(list)); };
    QTest::newRow("place") << one([](swf::MovieWriter &m) { m.placeObject(placement(1, 9)); })
                           << std::optional<quint16>() << listed({9});
    QTest::newRow("move") << one([](swf::MovieWriter &m) { m.placeObject(placement(1, std::nullopt)); })
                          << std::optional<quint16>() << listed({});
    QTest::newRow("place by class") << one([](swf::MovieWriter &m) {
        swf::PlaceObject place = placement(1, 9);
        place.version = 3;
        place.className = QStringLiteral("Clase");
        m.placeObject(place);
    }) << std::optional<quint16>() << listed({9});
    QTest::newRow("first placement") << one([](swf::MovieWriter &m) {
        swf::PlaceObject place = placement(1, 9);
        // Version 1 stores the character id ahead of the depth, where version 2 has flags and
        // depth first, so the position differs though the id is the same.
        place.version = 1;
        place.matrix = swf::Matrix{};
        m.placeObject(place);
    }) << std::optional<quint16>() << listed({9});
    QTest::newRow("field with font") << one([](swf::MovieWriter &m) {
        m.tag(swf::TagCode::DefineEditText, editText(3, 4));
    }) << std::optional<quint16>(3) << listed({3, 4});
    QTest::newRow("field without font") << one([](swf::MovieWriter &m) {
        m.tag(swf::TagCode::DefineEditText, editText(3, std::nullopt));
    }) << std::optional<quint16>(3) << listed({3});
    QTest::newRow("solid shape") << one([](swf::MovieWriter &m) { m.defineShape(square(2, swf::FillType::Solid)); })
                                 << std::optional<quint16>(2) << listed({2});
    QTest::newRow("bitmap fill") << one([](swf::MovieWriter &m) {
        m.defineShape(square(2, swf::FillType::ClippedBitmap));
    }) << std::optional<quint16>(2)
                                 << Ids();
    // The sprite's own id comes first, then 9 from the placement and 9 from the removal; the move
    // adds nothing. The positions count from the start of the sprite's body.
    swf::MovieWriter timeline;
    timeline.placeObject(placement(1, 9)).removeObject(9, 1).placeObject(placement(1, std::nullopt)).showFrame();
    QTest::newRow("sprite") << spriteOf(timeline) << std::optional<quint16>(5) << listed({5, 9, 9});
    // One inner tag without a list leaves the whole sprite without one, although its own id is
    // still known.
    swf::MovieWriter withButton;
    withButton.tag(swf::TagCode::DefineButton2, QByteArray::fromHex("0600000000")).showFrame();
    QTest::newRow("sprite with a button") << spriteOf(withButton) << std::optional<quint16>(5) << Ids();
    QTest::newRow("button") << one([](swf::MovieWriter &m) {
        m.tag(swf::TagCode::DefineButton2, QByteArray::fromHex("0600000000"));
    }) << std::optional<quint16>()
                            << Ids();
    QTest::newRow("init actions") << one([](swf::MovieWriter &m) {
        m.tag(swf::TagCode::DoInitAction, QByteArray::fromHex("050000"));
    }) << std::optional<quint16>(5)
                                  << listed({5});
}

void tst_CharacterRefs::idsNamedByTag()
{
    QFETCH(QByteArray, movie);
    QFETCH(std::optional<quint16>, own);
    QFETCH(std::optional<QList<quint16>>, ids);

    const auto parsed = swf::parseMovie(movie);
    QVERIFY(parsed);
    QVERIFY(!parsed->tags.empty());
    const swf::Tag &tag = parsed->tags.front();
    QCOMPARE(swf::ownCharacterId(tag), own);
    const auto positions = swf::characterIdPositions(tag);
    // Presence is compared first, so that neither optional is dereferenced while empty.
    QCOMPARE(positions.has_value(), ids.has_value());
    if (!positions)
        return;
    QList<quint16> named;
    // Ids are little-endian: 09 00 gives 9. The casts to quint8 keep a byte of 0x80 or more from
    // turning negative and setting the high bits.
    for (const qsizetype position : *positions)
        named << quint16(quint8(tag.body[position]) | quint8(tag.body[position + 1]) << 8);
    QCOMPARE(named, *ids);
}

QTEST_MAIN(tst_CharacterRefs)
#include "tst_characterrefs.moc"
