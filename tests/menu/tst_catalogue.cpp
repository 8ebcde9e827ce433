/*
 * Checks the fixed menu catalogue of links, pages and sections against literal counts, names,
 * sizes and heights. Tests get their links either from linksWhere, which filters the whole list,
 * or from findLink, which looks one up by name. They then compare raw fields or the text that
 * caption, fileName, hint and iconName derive from a link. The tests share no state, so their
 * order does not matter, but many of the totals depend on one another: adding a single link means
 * changing several expected values.
 */
#include "menu/catalogue.h"

#include <QMap>
#include <QSet>
#include <QtTest>

using catalogue::Kind;

namespace {

// Returns pointers to the catalogue's own entries rather than copies, in catalogue order. Tests
// that index the result, or expect a certain first entry, depend on that order.
QList<const catalogue::Link *> linksWhere(auto predicate)
{
    QList<const catalogue::Link *> found;
    for (const auto &link : catalogue::links())
        if (predicate(link))
            found << &link;
    return found;
}

// Groups video links by the file they open, so a list longer than one marks a shared file.
// Documents and the home page are left out, and the names under each file stay in catalogue order.
QMap<QString, QStringList> linksByVideoFile()
{
    QMap<QString, QStringList> byFile;
    for (const auto &link : catalogue::links())
        if (link.kind == Kind::Video)
            byFile[catalogue::fileName(link)] << QLatin1String(link.name);
    return byFile;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data instead supplies the rows for
// the slot of the same name, which runs once per row.
class tst_Catalogue : public QObject
{
    Q_OBJECT

private slots:
    void holds103VideosTwoDocumentsAndTheHomePage()
    {
        QCOMPARE(catalogue::links().size(), 106u);
        QCOMPARE(linksWhere([](auto &l) { return l.kind == Kind::Video; }).size(), 103);
        QCOMPARE(linksWhere([](auto &l) { return l.kind == Kind::Document; }).size(), 2);
        QCOMPARE(linksWhere([](auto &l) { return l.kind == Kind::HomePage; }).size(), 1);
        // The page field also holds these two places outside the numbered pages. The 2 header and
        // 3 footer links plus the 101 on pages 0 to 5 make up the 106.
        QCOMPARE(linksWhere([](auto &l) { return l.page == catalogue::HeaderPlace; }).size(), 2);
        QCOMPARE(linksWhere([](auto &l) { return l.page == catalogue::FooterPlace; }).size(), 3);
    }

    void eachPageHoldsItsLinks_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("links");
        // clang-format off
        QTest::newRow("0") << 0 << "pgDemo" << 8;
        QTest::newRow("1") << 1 << "pgBasico7" << 7;
        QTest::newRow("2") << 2 << "pgCompleto" << 48;
        QTest::newRow("3") << 3 << "pgInventario" << 21;
        QTest::newRow("4") << 4 << "pgHerramientas" << 13;
        QTest::newRow("5") << 5 << "pgSolicitudes" << 4;
        // clang-format on
    }
    void eachPageHoldsItsLinks()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(int, links);
        // A link stores its page as an index into pages(), so this ties the number to the page's
        // name; reordering the pages would break every link's placement.
        QCOMPARE(QLatin1String(catalogue::pages()[page].name), name);
        QCOMPARE(linksWhere([page](auto &l) { return l.page == page; }).size(), links);
    }

    void sectionsOpenToThirtyFourPlusARowPerLinkExceptCalendarios()
    {
        QCOMPARE(catalogue::sections().size(), 11u);
        int total = 0;
        for (int index = 0; index < int(catalogue::sections().size()); ++index) {
            const auto &section = catalogue::sections()[index];
            const auto rows = linksWhere([index](auto &l) { return l.page == 2 && l.section == index; }).size();
            // Height is 34 plus 24 for each link in the section, so five links give 34 + 120 =
            // 154. The calendar section has its own fixed 62, which the formula cannot produce.
            const int expected = QLatin1String(section.name) == QLatin1String("expnl_Cal") ? 62 : 34 + 24 * rows;
            QCOMPARE(section.expandedHeight, expected);
            total += section.expandedHeight;
        }
        // The ten formula sections hold 47 links between them: 10 * 34 + 47 * 24 + 62 = 1530.
        QCOMPARE(total, 1530);
        // The defined height is stored separately from the expanded one: 140 is not 34 plus a
        // multiple of 24, so the two differ here.
        QCOMPARE(catalogue::sections()[0].definedHeight, 140);
    }

    void sectionVariiosHoldsTheVariosLinks()
    {
        // There is no page filter here, so a link on another page carrying section 10 would also
        // be counted and fail the size check.
        const auto names = linksWhere([](auto &l) { return l.section == 10; });
        QCOMPARE(QLatin1String(catalogue::sections()[10].name), QLatin1String("expnl_Variios"));
        // A failed QCOMPARE leaves the test function, so this also guards the indexing of names
        // below.
        QCOMPARE(names.size(), 2);
        QCOMPARE(QLatin1String(names[0]->name), QLatin1String("lb_Completo_Varios_Garantias"));
        QCOMPARE(QLatin1String(names[1]->name), QLatin1String("lb_Completo_Varios_Documentos"));
    }

    void videosName96FilesOfWhichOnlyTheSevenLessonPairsAreShared()
    {
        const auto byFile = linksByVideoFile();
        // 89 files opened by one link and 7 opened by two give 96 files and 89 + 14 = 103 video
        // links.
        QCOMPARE(byFile.size(), 96);
        // The set ignores the order of the pairs, but each pair is a list whose own order counts:
        // the basic lesson comes first because it precedes its partner in the catalogue.
        QSet<QStringList> shared;
        for (const auto &names : byFile)
            if (names.size() > 1)
                shared << names;
        const QSet<QStringList> lessonPairs{
            {"lb_Basico_L1", "lb_Completo_Cat_Equipos1"},    {"lb_Basico_L2", "lb_Completo_Cat_Localizaciones"},
            {"lb_Basico_L3", "lb_Completo_Cat_PlanesManto"}, {"lb_Basico_L4", "lb_Completo_Rut_AsociaEquPlan"},
            {"lb_Basico_L5", "lb_Completo_OTs_Rut"},         {"lb_Basico_L6", "lb_Completo_NoRut_Registro"},
            {"lb_Basico_L7", "lb_Completo_OTs_NoRut"},
        };
        QCOMPARE(shared, lessonPairs);
        for (const auto &pair : lessonPairs) {
            const auto *basic = catalogue::findLink(pair[0]);
            const auto *complete = catalogue::findLink(pair[1]);
            // Both links of a pair play the same file, so their window sizes must agree, while
            // their captions must differ.
            QCOMPARE(complete->width, basic->width);
            QCOMPARE(complete->height, basic->height);
            QVERIFY(catalogue::caption(*basic) != catalogue::caption(*complete));
        }
    }

    void videosUseThreeWindowSizesWidthFirst()
    {
        QMap<QPair<int, int>, int> sizes;
        for (const auto &link : catalogue::links())
            if (link.kind == Kind::Video)
                ++sizes[{link.width, link.height}];
        // The counts add up to the 103 videos, so a video with any other size, or with width and
        // height swapped, makes an extra key and fails the comparison.
        const QMap<QPair<int, int>, int> expected{{{774, 608}, 72}, {{773, 588}, 21}, {{774, 588}, 10}};
        QCOMPARE(sizes, expected);
        QCOMPARE(catalogue::findLink(u"lb_Demo1")->width, 773);
        QCOMPARE(catalogue::findLink(u"lb_Sol_Reportar")->height, 588);
    }

    void fileNamesArePlainAsciiKeptByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // clang-format off
        QTest::newRow("blank before .swf") << "lb_Completo_Med_Activ" << "Actividades que implican toma de medicion .swf";
        QTest::newRow("blank before .swf, OTs") << "lb_Completo_OTs_Genera" << "Mas sobre generacion y distribucion OTs .swf";
        QTest::newRow("lower case") << "lb_Intro_Basico7" << "menu videos curso basico.swf";
        QTest::newRow("lower case, requests") << "lb_Sol_Admin" << "administrador solicitudes.swf";
        QTest::newRow("document") << "lb_Manual" << "ManualInst v9.pdf";
        QTest::newRow("brackets") << "lb_Basico_L1" << "Catalogo de equipos (Primera parte).swf";
        // clang-format on
    }
    void fileNamesArePlainAsciiKeptByteForByte()
    {
        // The names must match exactly, including the blank before the extension and the mixed
        // case. Tidying such a name in the catalogue would make it a different file name.
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(catalogue::fileName(*catalogue::findLink(name)), file);

        // This part does not use the row's data, so it repeats the same whole-catalogue check for
        // each row. A link may have a null file name, hence the test before it is read.
        const auto blankBeforeExtension =
            linksWhere([](auto &l) { return l.fileName && QByteArray(l.fileName).contains(" ."); });
        QCOMPARE(blankBeforeExtension.size(), 2);
        // The cast to uchar matters: where char is signed, a byte such as 0xE9 would be negative
        // and pass a plain comparison with 0x80.
        for (const auto &link : catalogue::links())
            if (link.fileName)
                for (const char c : QByteArray(link.fileName))
                    QVERIFY2(uchar(c) < 0x80, link.fileName);
    }

    void sharedCaptionsOpenDifferentFiles()
    {
        const auto *inventory = catalogue::findLink(u"lb_Inv_FuncGral");
        const auto *tools = catalogue::findLink(u"lb_Her_FuncGral");
        // A caption does not identify a link: these two read the same on different pages yet open
        // different files, so lookups go by control name.
        QCOMPARE(catalogue::caption(*inventory), catalogue::caption(*tools));
        QVERIFY(catalogue::fileName(*inventory) != catalogue::fileName(*tools));
        QCOMPARE(catalogue::fileName(*catalogue::findLink(u"lb_Completo_Ini_FuncGral")),
                 QStringLiteral("Funciones de operacion.swf"));
    }

    void controlAndIconNamesAreUnique()
    {
        QSet<QString> names;
        for (const auto &link : catalogue::links()) {
            QVERIFY(QLatin1String(link.name).startsWith(QLatin1String("lb_")));
            names << QLatin1String(link.name) << catalogue::iconName(link);
        }
        for (const auto &page : catalogue::pages())
            names << QLatin1String(page.name) << QLatin1String(page.bandName);
        for (const auto &section : catalogue::sections())
            names << QLatin1String(section.name);
        // The set drops duplicates, so any repeated name lowers the size. Expected are 212 link
        // and icon names, 12 from six pages with a name and a band name each, and 11 sections: 235
        // in all.
        QCOMPARE(names.size(), 106 * 2 + 12 + 11);
        // An icon's name is its link's name with the lb_ prefix replaced by im_, which is why the
        // loop insists on that prefix.
        QCOMPARE(catalogue::iconName(*catalogue::findLink(u"lb_Inv_Abast")), QStringLiteral("im_Inv_Abast"));
    }

    void onlyTheEightDemonstrationsHaveHints()
    {
        const auto hinted = linksWhere([](auto &l) { return l.hint != nullptr; });
        QCOMPARE(hinted.size(), 8);
        for (const auto *link : hinted)
            QCOMPARE(link->page, 0);
        // The hint must keep its carriage return and line feed as well as the non-ASCII
        // exclamation mark, so both the line ending and the text decoding are checked.
        QVERIFY(catalogue::hint(*catalogue::findLink(u"lb_Demo2")).contains(QStringLiteral("etc..\r\n¡Observe")));
    }

    void homePageCaptionIsItsAddress()
    {
        const auto *home = catalogue::findLink(u"lb_HomePage");
        QCOMPARE(catalogue::caption(*home), catalogue::homePageAddress());
        QVERIFY(QUrl(catalogue::homePageAddress()).isValid());
        // The home page has no video window, so its width stays zero.
        QCOMPARE(home->width, 0);
    }
};

// The catalogue needs no application object, so the tests run without one. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
