/*
 * Gives Qt's accessibility layer descriptions of the custom controls. install registers
 * interfaceFor, which Qt then calls with an object to get a matching interface, or null if there
 * is none here. Interfaces for links, sections and the pager read the live widget on each query
 * and pass actions back to it. The pager's tabs have no QObject behind them, so PagerAccessible
 * creates, registers and finally deletes their interfaces itself. Tab numbers equal page indices
 * throughout, including in the events OfficePager sends.
 */
#include "widgets/widgetaccessibility.h"

#include "widgets/expanderpanel.h"
#include "widgets/iconlabel.h"
#include "widgets/linklabel.h"
#include "widgets/officepage.h"
#include "widgets/officepager.h"
#include "widgets/reflectionlabel.h"
#include "widgets/titleband.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace widgetaccessibility {
namespace {

// A control that only shows a text: its role and the text as its name.
class TextAccessible final : public QAccessibleWidget
{
public:
    // The name is a copy taken when the interface is created, so it does not follow a later change
    // in the widget.
    TextAccessible(QWidget *widget, QAccessible::Role role, QString name)
        : QAccessibleWidget(widget, role), m_name(std::move(name))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_name : QAccessibleWidget::text(t);
    }

private:
    QString m_name;
};

// Takes its name and description from the link at each query and acts by emitting the link's own
// clicked signal.
class LinkAccessible final : public QAccessibleWidget
{
public:
    explicit LinkAccessible(LinkLabel *link) : QAccessibleWidget(link, QAccessible::Link) {}

    // The cast is valid because the constructor accepts nothing but a LinkLabel; the other typed
    // accessors here rest on the same rule.
    LinkLabel *link() const { return static_cast<LinkLabel *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return link()->text();
        case QAccessible::Description:
            return link()->hint();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // A video plays in a modal window: the reader's call returns first, then the link acts.
    void doAction(const QString &action) override
    {
        // A queued call is dropped by Qt if the link is destroyed before the event loop gets to
        // it.
        if (action == pressAction())
            QMetaObject::invokeMethod(link(), &LinkLabel::clicked, Qt::QueuedConnection);
    }
};

// Presents a section as a button whose state tells whether it is open. Press and toggle do the
// same thing: both flip the current state.
class SectionAccessible final : public QAccessibleWidget
{
public:
    explicit SectionAccessible(ExpanderPanel *section) : QAccessibleWidget(section, QAccessible::Button) {}

    ExpanderPanel *section() const { return static_cast<ExpanderPanel *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? section()->caption() : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Expandable says that the section can open at all; of the other two flags exactly one is
        // set, so a reader can announce either state.
        s.expandable = true;
        s.expanded = section()->isExpanded();
        s.collapsed = !section()->isExpanded();
        return s;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == toggleAction())
            section()->setExpanded(!section()->isExpanded());
    }
};

// One tab of the pager; the tabs are drawn by the pager, not widgets of their own.
class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TabAccessible(OfficePager *pager, int index) : m_pager(pager), m_index(index) {}

    // A reader may hold this interface after the pager is gone. The QPointer then turns null, and
    // the methods that use the pager's data check here first.
    bool isValid() const override { return m_pager && m_index < m_pager->pageCount(); }
    // A tab has no QObject of its own, so Qt cannot find or release its interface through one; it
    // is reached by its registered id instead.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_pager); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_pager->page(m_index)->caption() : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_pager->tabRect(m_index);
        // Accessibility expects screen coordinates, while tabRect is relative to the pager.
        return QRect(m_pager->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const bool selected = m_pager->activePageIndex() == m_index;
        s.selectable = true;
        s.selected = selected;
        s.focusable = true;
        // The keyboard focus belongs to the pager as a whole, so the selected tab stands in for
        // it. This has to agree with PagerAccessible::focusChild, which returns the same tab.
        s.focused = selected && m_pager->hasFocus();
        s.invisible = !m_pager->isVisible();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets an untyped pointer and casts it to the action interface. With two base
        // classes that part may lie at another address than the object's start, so the static_cast
        // is needed before the conversion to void.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && isValid())
            m_pager->setActivePageIndex(m_index);
    }

private:
    QPointer<OfficePager> m_pager;
    int m_index;
};

// The tabs come first, then the pages' stack.
class PagerAccessible final : public QAccessibleWidget
{
public:
    explicit PagerAccessible(OfficePager *pager) : QAccessibleWidget(pager, QAccessible::PageTabList) {}

    ~PagerAccessible() override
    {
        // Registered interfaces belong to Qt's accessibility cache and would outlive the pager's
        // interface unless deleted by id.
        for (const QAccessible::Id id : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    OfficePager *pager() const { return static_cast<OfficePager *>(widget()); }

    // Counts tabs by page, whether or not their interfaces exist yet; those are created on first
    // request in child.
    int childCount() const override { return pager()->pageCount() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int tabs = pager()->pageCount();
        if (index < 0 || index >= childCount())
            return nullptr;
        // Child widgets follow the tabs: with 3 pages, indices 0 to 2 are tabs and index 3 is the
        // base class's child 0.
        if (index >= tabs)
            return QAccessibleWidget::child(index - tabs);
        // Missing tabs are filled in from the front, so that m_tabs[i] belongs to tab i. Asking
        // for tab 2 first registers 0, 1 and 2. Later requests return the same interface, which
        // the pointer comparison in indexOfChild depends on.
        while (int(m_tabs.size()) <= index)
            m_tabs.push_back(QAccessible::registerAccessibleInterface(new TabAccessible(pager(), int(m_tabs.size()))));
        return QAccessible::accessibleInterface(m_tabs[index]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (std::size_t i = 0; i < m_tabs.size(); ++i)
            if (QAccessible::accessibleInterface(m_tabs[i]) == child)
                return int(i);
        // The reverse of child: a widget's own index is moved up by the number of tabs, so with 3
        // pages the base class's child 0 becomes 3. An unknown child stays -1 and must not be
        // shifted.
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : widgetIndex + pager()->pageCount();
    }

    QAccessibleInterface *focusChild() const override
    {
        // Without pages the active index is -1, for which child returns null.
        return pager()->hasFocus() ? child(pager()->activePageIndex()) : QAccessibleWidget::focusChild();
    }

private:
    // Mutable because child is const in Qt's interface yet registers tabs on demand.
    mutable std::vector<QAccessible::Id> m_tabs;
};

// Qt asks with the object's own class name first and then with those of its base classes, so a
// derived widget can also arrive here under the name QWidget. Qt takes charge of the returned
// interface.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    // A plain widget as a top-level window is the program's frame, not a filler.
    if (className == QLatin1String("QWidget") && static_cast<QWidget *>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (auto *link = qobject_cast<LinkLabel *>(object))
        return new LinkAccessible(link);
    if (auto *section = qobject_cast<ExpanderPanel *>(object))
        return new SectionAccessible(section);
    if (auto *pager = qobject_cast<OfficePager *>(object))
        return new PagerAccessible(pager);
    if (auto *page = qobject_cast<OfficePage *>(object))
        return new TextAccessible(page, QAccessible::Pane, page->caption());
    if (auto *band = qobject_cast<TitleBand *>(object))
        return new TextAccessible(band, QAccessible::Heading, band->caption());
    if (auto *title = qobject_cast<ReflectionLabel *>(object))
        return new TextAccessible(title, QAccessible::Heading, title->text());
    if (auto *icon = qobject_cast<IconLabel *>(object))
        return new TextAccessible(icon, QAccessible::Graphic, QString());
    // Null lets Qt go on to other factories and its built-in interfaces.
    return nullptr;
}

} // namespace

void install()
{
    // The initialiser of a local static runs once, so further calls do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace widgetaccessibility
