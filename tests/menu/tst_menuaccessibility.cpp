/*
 * Reads one menu window through Qt's accessibility interfaces, the way a screen reader does, and
 * checks the roles, names, actions and states found there. The window is opened once before the
 * first test and shared by the whole suite. The tests that turn a page or open a section therefore
 * put it back, since later rows count on the opening state. The helpers look up one control by its
 * object name or flatten the whole interface tree for counting.
 */
#include "base/application.h"
#include "base/zafreldemopublic.h"
#include "menu/catalogue.h"
#include "menu/tfrmmain.h"

#include "widgets/expanderpanel.h"
#include "widgets/linklabel.h"
#include "widgets/officepager.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// findChild searches descendants only, so the window's own name is compared first; the "frmMain"
// row depends on that. A name that fits no widget gives a null interface, which the caller has to
// check before use.
QAccessibleInterface *accessible(QWidget *window, const QString &name)
{
    return QAccessible::queryAccessibleInterface(window->objectName() == name ? window
                                                                              : window->findChild<QWidget *>(name));
}

// Gives an empty list both for a control without an action interface and for one whose interface
// names no actions, so the rows need not tell the two apart.
QStringList actionsOf(QAccessibleInterface *interface)
{
    QAccessibleActionInterface *actions = interface->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

// Every interface under `root`, depth first.
QList<QAccessibleInterface *> tree(QAccessibleInterface *root)
{
    // The root heads its own list, so the counts taken from it include the window itself. An index
    // with no interface behind it is passed over.
    QList<QAccessibleInterface *> all{root};
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *child = root->child(i))
            all += tree(child);
    return all;
}

} // namespace

class tst_MenuAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the window is built, because the argument decides the page it opens on: here
        // the one with the sections, index 2.
        Parametro = QStringLiteral("zafrel9");
        m_window = std::make_unique<TfrmMain>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase()
    {
        // Destroyed here rather than with the suite, so that the window is gone before its
        // argument is cleared.
        m_window.reset();
        Parametro.clear();
    }

    void controlsTellTheirRoleNameAndActions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("actions");
        const QStringList press{QAccessibleActionInterface::pressAction()};
        // The lists are compared in order, so press has to stand before toggle.
        const QStringList pressOrToggle{press[0], QAccessibleActionInterface::toggleAction()};
        // clang-format off
        QTest::newRow("header link") << "lb_Intro_Curso" << QAccessible::Link << "Introducción al curso en videos" << press;
        QTest::newRow("page link") << "lb_Demo3" << QAccessible::Link << "Demo 3: Programación del mantenimiento" << press;
        QTest::newRow("link in a section") << "lb_Completo_Ini_AccesoZafrel" << QAccessible::Link << "Acceso al sistema" << press;
        // The expected name comes from the catalogue, so this row checks that the link speaks the
        // catalogue's caption. The result of findLink is dereferenced, so the name must exist
        // there.
        QTest::newRow("link in a scroll box") << "lb_Inv_LigaExterno" << QAccessible::Link << catalogue::caption(*catalogue::findLink(u"lb_Inv_LigaExterno")) << press;
        QTest::newRow("document link") << "lb_Manual" << QAccessible::Link << "Manual de instalación del Zafrel" << press;
        QTest::newRow("home page link") << "lb_HomePage" << QAccessible::Link << catalogue::homePageAddress() << press;
        QTest::newRow("section") << "expnl_Cat" << QAccessible::Button << "Catálogos" << pressOrToggle;
        // The strip itself has no name and offers only the focus; caption, selection and pressing
        // belong to its tab children, tested further down.
        QTest::newRow("tabs") << "OfficePager" << QAccessible::PageTabList << "" << QStringList{QAccessibleActionInterface::setFocusAction()};
        QTest::newRow("page") << "pgInventario" << QAccessible::Pane << "Curso Inventario de Repuestos" << QStringList();
        QTest::newRow("page title") << "pnl_Basico" << QAccessible::Heading << "Curso Zafrel básico" << QStringList();
        QTest::newRow("window title") << "lbTitApp" << QAccessible::Heading << "Demostración y curso en videos" << QStringList();
        QTest::newRow("the window") << "frmMain" << QAccessible::Window << "Demostración y curso en videos" << QStringList();
        QTest::newRow("camera icon") << "im_Demo1" << QAccessible::Graphic << "" << QStringList();
        // clang-format on
    }
    void controlsTellTheirRoleNameAndActions()
    {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QStringList, actions);
        QAccessibleInterface *interface = accessible(m_window.get(), control);
        // Ends the row on an unknown control name, before the null interface would be used.
        QVERIFY(interface);
        QCOMPARE(interface->role(), role);
        QCOMPARE(interface->text(QAccessible::Name), name);
        QCOMPARE(actionsOf(interface), actions);
    }

    void theWindowListsSixTabsElevenSectionsAndEveryLink()
    {
        const QList<QAccessibleInterface *> all = tree(QAccessible::queryAccessibleInterface(m_window.get()));
        // Sections share the Button role with plain buttons, so `expandable` narrows the count to
        // those that can open and close.
        const auto count = [&all](QAccessible::Role role, bool expandable = false) {
            return std::count_if(all.cbegin(), all.cend(), [&](QAccessibleInterface *i) {
                return i->role() == role && (!expandable || i->state().expandable);
            });
        };
        QCOMPARE(count(QAccessible::PageTab), qsizetype(catalogue::pageCount));
        QCOMPARE(count(QAccessible::Button, true), qsizetype(catalogue::sectionCount));
        QCOMPARE(count(QAccessible::Link), qsizetype(catalogue::links().size()));
        // One title on each page and the window's own title, lbTitApp: with six pages, seven
        // headings.
        QCOMPARE(count(QAccessible::Heading), qsizetype(catalogue::pageCount + 1));
        for (QAccessibleInterface *i : all)
            if (i->role() == QAccessible::PageTab || i->role() == QAccessible::Link || i->role() == QAccessible::Button)
                QVERIFY2(!i->text(QAccessible::Name).isEmpty(), qPrintable(QString::number(i->role())));
    }

    void tabsTellTheirCaptionAndSelection_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        // The loop variable is a reference into the array, so its distance from data() is the
        // tab's index: the third page gives 2. A copy would have an unrelated address.
        for (const catalogue::Page &page : catalogue::pages())
            QTest::newRow(page.name) << int(&page - catalogue::pages().data()) << QString::fromUtf8(page.tabCaption);
    }
    void tabsTellTheirCaptionAndSelection()
    {
        QFETCH(int, tab);
        QFETCH(QString, name);
        auto *pager = m_window->findChild<OfficePager *>();
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(pager);
        QAccessibleInterface *interface = tabs->child(tab);
        QVERIFY(interface);
        QCOMPARE(interface->role(), QAccessible::PageTab);
        QCOMPARE(interface->text(QAccessible::Name), name);
        QCOMPARE(tabs->indexOfChild(interface), tab);
        // The interface answers in screen coordinates and tabRect in the pager's own, so the
        // corner is mapped and the size kept.
        QCOMPARE(interface->rect(),
                 QRect(pager->mapToGlobal(pager->tabRect(tab).topLeft()), pager->tabRect(tab).size()));
        // Kept so that the next row starts from the same page. Just one row then finds its tab
        // selected before the press; the others expect it unselected.
        const int before = pager->activePageIndex();
        QCOMPARE(interface->state().selected, tab == before);
        interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pager->activePageIndex(), tab);
        QVERIFY(interface->state().selected);
        pager->setActivePageIndex(before);
    }

    void aSectionTellsItsStateAndToggles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
        QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
    }
    void aSectionTellsItsStateAndToggles()
    {
        QFETCH(QString, action);
        auto *section = m_window->findChild<ExpanderPanel *>(QStringLiteral("expnl_Lect"));
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(section);
        QVERIFY(interface->state().expandable);
        // The test needs a section that starts closed. Acting twice closes it again, which lets
        // the second row and later tests start alike.
        QVERIFY(interface->state().collapsed);
        QVERIFY(!interface->state().expanded);
        interface->actionInterface()->doAction(action);
        // No wait is needed here: the state turns at once, while the panel's height is still on
        // its way.
        QVERIFY(section->isExpanded());
        QVERIFY(interface->state().expanded);
        QVERIFY(!interface->state().collapsed);
        interface->actionInterface()->doAction(action);
        QVERIFY(!section->isExpanded());
        // Lets the closing movement finish, so the next row does not act on a section in motion.
        QTRY_VERIFY(!section->isChanging());
    }

    void aLinkActsOnceTheReaderHasItsAnswer()
    {
        auto *link = m_window->findChild<LinkLabel *>(QStringLiteral("lb_Demo1"));
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(interface->text(QAccessible::Description), link->hint());
        // The spy is a receiver of its own and still counts after the window is cut off from the
        // signal below. The window is not connected again, so later tests cannot rely on this link
        // opening anything.
        QSignalSpy clicked(link, &LinkLabel::clicked);
        // The click must not run inside the reader's call: a video would hold it for the play.
        QObject::disconnect(link, &LinkLabel::clicked, m_window.get(), nullptr);
        interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Still none when doAction has returned; the next line runs the event loop until the
        // postponed click arrives.
        QCOMPARE(clicked.count(), 0);
        QTRY_COMPARE(clicked.count(), 1);
    }

private:
    std::unique_ptr<TfrmMain> m_window;
};

int main(int argc, char **argv)
{
    // Declared before the suite, so it outlives the suite and whatever widgets that still holds.
    const auto application = prepareApplication(argc, argv);
    tst_MenuAccessibility suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_menuaccessibility.moc"
