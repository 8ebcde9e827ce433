/*
 * Builds the fixed-size menu window from the catalogue and answers its links. The constructor
 * makes the header, pager, footer and links, then the keyboard order, and colours them only when
 * all exist, since each step uses widgets of earlier ones. FormCreate() then finds the program
 * folder, to which the paths of videos and documents are joined. A click reaches linkClicked(),
 * which goes by the link's kind to a player or the desktop opener, with a message when that cannot
 * work. Resting the mouse on a video link prepares its player ahead of the click.
 */
#include "menu/tfrmmain.h"

#include "base/errors.h"
#include "base/zafreldemopublic.h"
#include "menu/coursefolder.h"
#include "menu/desktopopener.h"
#include "menu/keyboardnavigator.h"

#include "base/messageboxes.h"
#include "player/defaultengine.h"
#include "player/tfrmvideo.h"
#include "widgets/colourset.h"
#include "widgets/etchedline.h"
#include "widgets/expanderpanel.h"
#include "widgets/gradientpanel.h"
#include "widgets/iconlabel.h"
#include "widgets/linklabel.h"
#include "widgets/officepage.h"
#include "widgets/officepager.h"
#include "widgets/reflectionlabel.h"
#include "widgets/smoothscrollbox.h"
#include "widgets/titleband.h"
#include "widgets/widgetaccessibility.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

using catalogue::Holder;

// Every text of the window in one table; sizes are in pixels so that the desktop's text size
// never changes the layout.
struct FontSpec
{
    const char *family;
    int pixelSize;
    bool bold = false;
    bool underline = false;
};

constexpr struct
{
    FontSpec window{"MS Sans Serif", 11};
    FontSpec pageLink{"MS Sans Serif", 11};
    FontSpec headerLink{"Arial", 13, false, true};
    FontSpec footerLink{"Tahoma", 11};
    FontSpec homePageLink{"Tahoma", 11, false, true};
    FontSpec info{"Tahoma", 11};
    FontSpec title{"Arial", 24, true};
    FontSpec tab{"Tahoma", 11};
    FontSpec band{"Tahoma", 16};
    FontSpec section{"Tahoma", 13};
} fontTable;

// How long the mouse rests on a video link before its player starts getting ready: passing over
// a link on the way to another starts nothing.
constexpr int restBeforePreparingMs = 300;

// These colours leave the alpha byte at 0. QColor's constructor from QRgb ignores alpha, so they
// still come out opaque.
constexpr QRgb linkColour = 0x0000FF;
constexpr QRgb visitedLinkColour = 0x800080;
constexpr QRgb infoColour = 0x000000;
constexpr QRgb titleColour = 0x000080;

// Every place and size of the window in one table, in pixels of the parent's client area.
constexpr struct
{
    QSize client{622, 572};
    QRect logo{18, 18, 68, 45};
    QRect title{104, 20, 498, 40};
    QRect bevel{18, 76, 584, 14};
    QRect info{392, 86, 210, 30};
    // The heights depend on each other: the pager ends at 140 + 404 = 544, where the footer
    // begins, and 544 + 28 = 572 is the client height.
    QRect pager{0, 140, 622, 404};
    QRect band{2, 2, 387, 30};
    QRect scrollBox{2, 32, 387, 366};
    QRect footer{0, 544, 622, 28};
    QSize footerIcon{16, 16};
    QSize camera{16, 16};
    int rowPitch = 24;
    QPoint linkFromIcon{26, 4};
} places;

// Indexed by the slot of the link's catalogue row.
constexpr QPoint headerLinks[] = {{18, 86}, {17, 108}};
// A link's slot indexes the table unchecked, so a slot added to the catalogue without a position
// here must stop the build.
static_assert(std::size(headerLinks) == catalogue::headerSlotCount);

struct FooterSlot
{
    QPoint icon;
    QPoint link;
    const char *picture;
};

constexpr FooterSlot footerSlots[] = {
    {{16, 7}, {38, 8}, ":/pictures/house.svg"},
    {{230, 6}, {250, 8}, ":/pictures/pdf.svg"},
    {{440, 6}, {460, 8}, ":/pictures/pdf.svg"},
};
static_assert(std::size(footerSlots) == catalogue::footerSlotCount);

// Where the icon of the first row stands in each kind of holder.
constexpr QPoint firstIconOnPage{18, 34};
constexpr QPoint firstIconInSection{16, 26};
constexpr QPoint firstIconInScrollBox{16, 2};

// Links that stand further right than the rest of their column.
struct ColumnShift
{
    const char *link;
    int pixels;
};
constexpr ColumnShift columnShifts[] = {{"lb_Inv_LigaExterno", 4}};

const QString infoText = QStringLiteral("Encienda las bocinas de su computadora para escuchar la narración con voz");
const QString titleText = QStringLiteral("Demostración y curso en videos");

// The argument that names each course; anything else opens the demonstrations.
struct StartToken
{
    const char *token;
    int page;
};
// Pages count from 0, so "zafrel9" opens the third tab.
constexpr StartToken startTokens[] = {{"zafrel9", 2}, {"inv", 3}, {"her", 4}, {"sol", 5}};
constexpr int defaultPage = 0;

// The keyboard's arrows move between the items of one group: a page's links and sections make the
// page's group, the header's and the footer's links one each (their places), the tabs their own.
constexpr int tabsGroup = -3;
// Links are added to the navigator with their page value as group. If the tabs shared a value with
// the header or footer, the arrows would run from the tabs into those links.
static_assert(tabsGroup != catalogue::HeaderPlace && tabsGroup != catalogue::FooterPlace);

QFont makeFont(const FontSpec &face)
{
    QFont font(QLatin1String(face.family));
    font.setPixelSize(face.pixelSize);
    font.setBold(face.bold);
    font.setUnderline(face.underline);
    return font;
}

void setTextColour(QWidget *widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    widget->setPalette(palette);
}

// Drawn at the resolution of the sharpest screen, so that a scaled desktop shows it crisp.
QPixmap picture(const char *resource, QSize size)
{
    // At ratio 2 a 16 x 16 picture gets 32 x 32 pixels. Setting the ratio on the pixmap lets the
    // painter go on working in the 16 x 16 units of size. The fill is needed because a new
    // pixmap's content is undefined.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QLatin1String(resource)).render(&painter, QRectF(QPointF(), QSizeF(size)));
    return pixmap;
}

// Only the letters A to Z are lowered, and the whole argument must match a token.
int startPage(const QString &argument)
{
    // For example, "ZAFREL9" becomes "zafrel9" and gives page 2, while "zafrel9x" matches nothing
    // and gives the default page 0.
    QString lowered = argument;
    for (QChar &c : lowered)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    const auto found = std::ranges::find_if(
        startTokens, [&lowered](const StartToken &t) { return lowered == QLatin1String(t.token); });
    return found == std::end(startTokens) ? defaultPage : found->page;
}

int columnShift(const catalogue::Link &link)
{
    const auto found = std::ranges::find_if(
        columnShifts, [&link](const ColumnShift &s) { return QLatin1String(s.link) == QLatin1String(link.name); });
    return found == std::end(columnShifts) ? 0 : found->pixels;
}

} // namespace

// FormCreate() may throw out of this constructor when the program folder cannot be held as text.
// The QWidget base is complete by then, so its destructor deletes the child widgets built so far.
TfrmMain::TfrmMain(QWidget *parent, player::EngineSetup engineSetup)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_engineSetup(std::move(engineSetup)), m_pnlMain(new GradientPanel(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(titleText);
    widgetaccessibility::install();
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(restBeforePreparingMs);
    connect(&m_restTimer, &QTimer::timeout, this, &TfrmMain::restedOnVideo);
    setFixedSize(places.client);
    setFont(makeFont(fontTable.window));

    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_pnlMain->setGeometry(QRect(QPoint(), places.client));

    buildHeader();
    buildPager();
    buildFooter();
    buildLinks();
    buildKeyboardOrder();
    // Until here changeEvent() must not recolour: a style or palette change that arrived during
    // the building would reach panels whose pointers are still null. The call below does the first
    // colouring instead.
    m_built = true;

    applyColourSet(colours::colourSet(colours::schemeForColourName(colours::desktopColourScheme())));
    FormCreate();
}

void TfrmMain::buildHeader()
{
    auto *logo = new QLabel(m_pnlMain);
    logo->setObjectName(QStringLiteral("imgZafrel"));
    logo->setGeometry(places.logo);
    logo->setPixmap(picture(":/pictures/logo.svg", places.logo.size()));

    auto *title = new ReflectionLabel(titleText, m_pnlMain);
    title->setObjectName(QStringLiteral("lbTitApp"));
    title->setGeometry(places.title);
    title->setFont(makeFont(fontTable.title));
    title->setTextColour(QColor(titleColour));

    auto *bevel = new EtchedLine(m_pnlMain);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setGeometry(places.bevel);

    auto *info = new QLabel(infoText, m_pnlMain);
    info->setObjectName(QStringLiteral("lbInfo"));
    info->setGeometry(places.info);
    info->setFont(makeFont(fontTable.info));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColour(info, infoColour);
}

void TfrmMain::buildPager()
{
    m_pager = new OfficePager(m_pnlMain);
    m_pager->setObjectName(QStringLiteral("OfficePager"));
    m_pager->setGeometry(places.pager);
    m_pager->setFont(makeFont(fontTable.tab));

    // Bands and pages are filled in the catalogue's order. rowHolder() later looks up a page by
    // the link's page number, so the pages have to be added in that same order.
    std::size_t index = 0;
    for (const catalogue::Page &entry : catalogue::pages()) {
        auto *page = new OfficePage(QString::fromUtf8(entry.tabCaption));
        page->setObjectName(QLatin1String(entry.name));
        m_pager->addPage(page);

        auto *band = new TitleBand(QString::fromUtf8(entry.titleText), page);
        band->setObjectName(QLatin1String(entry.bandName));
        band->setGeometry(places.band);
        band->setFont(makeFont(fontTable.band));
        band->setRule(entry.bandRule);
        m_bands[index++] = band;

        // Rows of such a page stand directly on it, so it needs no scroll box. The other two kinds
        // get a box, holding either one long list or the stack of sections.
        if (entry.holder == Holder::Page)
            continue;
        auto *box = new SmoothScrollBox(page);
        box->setObjectName(QLatin1String(entry.scrollBoxName));
        box->setGeometry(places.scrollBox);
        if (entry.holder == Holder::ScrollBox) {
            // There is one pointer for the list, and buildLinks() uses it without a test. The
            // catalogue therefore needs exactly one page of this kind; a second would take over
            // the rows of the first.
            m_inventoryList = box->contents();
            continue;
        }
        auto *stack = new QVBoxLayout(box->contents());
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        int section = 0;
        for (const catalogue::Section &s : catalogue::sections()) {
            auto *panel = new ExpanderPanel(QString::fromUtf8(s.caption), s.definedHeight);
            panel->setObjectName(QLatin1String(s.name));
            panel->setFont(makeFont(fontTable.section));
            stack->addWidget(panel);
            // The section number is captured by value here, before the increment below. The height
            // is set first and the scrolling follows, so that the box brings the section into view
            // at its expanded height. A section that was closed is not scrolled to.
            connect(panel, &ExpanderPanel::expandPanel, this, [this, section, box, panel] {
                sectionExpanded(section);
                if (panel->isExpanded())
                    box->bringIntoView(panel);
            });
            m_sections[section++] = panel;
        }
        // The stretch takes the spare height, so that collapsed sections stay together at the top
        // instead of spreading over the box.
        stack->addStretch();
    }
}

void TfrmMain::buildFooter()
{
    m_pnlFooter = new GradientPanel(m_pnlMain);
    m_pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    m_pnlFooter->setGeometry(places.footer);
}

// Only for links on a page: the header's and footer's places are not page numbers and would index
// outside the pages. buildLinks() deals with those links before it calls this.
QWidget *TfrmMain::rowHolder(const catalogue::Link &link) const
{
    if (link.section != catalogue::NoSection)
        return m_sections[link.section];
    if (catalogue::pages()[link.page].holder == Holder::ScrollBox)
        return m_inventoryList;
    return m_pager->page(link.page);
}

void TfrmMain::buildLinks()
{
    const QPixmap camera = picture(":/pictures/camera.svg", places.camera);
    // Counts the rows placed so far in each holder. A holder seen for the first time starts at 0,
    // so the rows of different sections and pages may come mixed without disturbing each other's
    // positions.
    QHash<const QWidget *, int> rows;
    for (const catalogue::Link &link : catalogue::links()) {
        if (link.page == catalogue::HeaderPlace) {
            addLink(link, m_pnlMain, headerLinks[link.slot], makeFont(fontTable.headerLink));
            continue;
        }
        if (link.page == catalogue::FooterPlace) {
            const FooterSlot &slot = footerSlots[link.slot];
            auto *icon = new QLabel(m_pnlFooter);
            icon->setObjectName(catalogue::iconName(link));
            icon->setPixmap(picture(slot.picture, places.footerIcon));
            icon->setGeometry(QRect(slot.icon, places.footerIcon));
            addLink(link, m_pnlFooter, slot.link,
                    makeFont(link.kind == catalogue::Kind::HomePage ? fontTable.homePageLink : fontTable.footerLink));
            continue;
        }
        QWidget *holder = rowHolder(link);
        const QPoint first = link.section != catalogue::NoSection ? firstIconInSection
                             : holder == m_inventoryList          ? firstIconInScrollBox
                                                                  : firstIconOnPage;
        // The third row directly on a page has its icon at (18, 34 + 2 * 24) = (18, 82) and its
        // link at (18 + 26, 82 + 4) = (44, 86), before any column shift.
        const QPoint iconAt = first + QPoint(0, places.rowPitch * rows[holder]++);
        auto *icon = new IconLabel(camera, holder);
        icon->setObjectName(catalogue::iconName(link));
        icon->move(iconAt);
        addLink(link, holder, iconAt + places.linkFromIcon + QPoint(columnShift(link), 0),
                makeFont(fontTable.pageLink));
    }
    // The rows are placed by hand, so no layout tells the scroll box how tall the list is. This
    // has to follow the loop, when all rows exist. QRect::bottom() is the last row of pixels
    // inside, hence the 1: a bottom of 399 means a height of 400.
    m_inventoryList->setMinimumHeight(m_inventoryList->childrenRect().bottom() + 1);
}

void TfrmMain::buildKeyboardOrder()
{
    // The links come in reading order: the header's, the pages' in the order of the tabs, the
    // footer's. The tabs stand between the header and the first page, a section before its rows.
    auto *keyboard = new KeyboardNavigator(this, m_pager);
    bool tabsPlaced = false;
    int section = catalogue::NoSection;
    // Runs in step with the catalogue's links. It relies on addLink() having stored one label for
    // each link in the same order; a link skipped in buildLinks() would pair every later label
    // with the wrong group.
    auto label = m_linkLabels.begin();
    for (const catalogue::Link &link : catalogue::links()) {
        if (link.page >= 0 && !tabsPlaced) {
            keyboard->add(m_pager, tabsGroup);
            tabsPlaced = true;
        }
        // A header is added when the section changes, so the rows of one section must stand
        // together in the catalogue. If they were split, its header would be in the order twice.
        if (link.section != catalogue::NoSection && link.section != section) {
            section = link.section;
            keyboard->add(m_sections[section], link.page);
        }
        keyboard->add(*label++, link.page);
    }
}

void TfrmMain::addLink(const catalogue::Link &link, QWidget *holder, QPoint position, const QFont &font)
{
    auto *label = new LinkLabel(catalogue::caption(link), holder);
    label->setObjectName(QLatin1String(link.name));
    label->setHint(catalogue::hint(link));
    label->setFont(font);
    setTextColour(label, linkColour);
    label->move(position);
    // No layout sizes the label, so this comes after the caption and the font, which decide the
    // room it needs.
    label->adjustSize();
    m_linkLabels.push_back(label);
    // The handlers keep a reference to the catalogue's own entry, not to a copy, and so does
    // m_restingOn. The entries must therefore outlive this window.
    connect(label, &LinkLabel::clicked, this, [this, &link, label] { linkClicked(link, label); });
    if (link.kind == catalogue::Kind::Video) {
        // Starting a running timer begins its wait again, so the 300 ms count from the link
        // entered last. Leaving the link stops the wait and also drops a play that was already
        // prepared.
        connect(label, &LinkLabel::entered, this, [this, &link] {
            m_restingOn = &link;
            m_restTimer.start();
        });
        connect(label, &LinkLabel::left, this, [this] {
            m_restingOn = nullptr;
            m_restTimer.stop();
            player::forgetPlay();
        });
    }
}

// Needs every panel, band and section to exist. Link and title colours are not part of the set, so
// a change of style leaves them as they are.
void TfrmMain::applyColourSet(const colours::ColourSet &set)
{
    m_pnlMain->setGradient(set.mainPanel);
    m_pnlFooter->setGradient(set.footer);
    m_pager->setColours(set.pager);
    for (TitleBand *band : m_bands)
        band->setColours(set.caption);
    for (ExpanderPanel *section : m_sections)
        section->setColours(set.caption, set.expander);
}

void TfrmMain::FormCreate()
{
    CarpetaPrograma = coursefolder::programFolder();
    // A folder whose name is not text would turn every path into one of another folder.
    if (CarpetaPrograma.isEmpty())
        throw Error(texts::format(texts::programFolderNotText(), {coursefolder::programFolderForDisplay()}));
    // Sections start closed whatever state they were built in; sectionExpanded() gives each its
    // full height when it is opened.
    for (ExpanderPanel *section : m_sections)
        section->setExpanded(false);
    m_pager->setActivePageIndex(startPage(Parametro));
    // The footer shows its colour set's first colour flat; a later change of style gives its
    // gradient back, as that change repaints every panel from its set.
    const colours::Gradient footer = m_pnlFooter->gradient();
    m_pnlFooter->setGradient({footer.from, footer.from});
    // Handles the events queued while building, before the constructor returns. Their handlers can
    // already reach this window, so this stays last, when the folder, the page and the colours are
    // set.
    QCoreApplication::processEvents();
}

void TfrmMain::sectionExpanded(int index)
{
    ExpanderPanel *section = m_sections[index];
    // expandPanel() is also handled when a section closes; the height is then left to the panel.
    if (section->isExpanded())
        section->setPanelHeight(catalogue::sections()[index].expandedHeight);
}

void TfrmMain::linkClicked(const catalogue::Link &link, LinkLabel *label)
{
    switch (link.kind) {
    case catalogue::Kind::Video:
        AbrirVideo(catalogue::fileName(link), label->text(), link.width, link.height);
        break;
    case catalogue::Kind::Document:
        AbrirDocumento(catalogue::fileName(link), label->text());
        break;
    case catalogue::Kind::HomePage:
        lb_HomePageClick(label);
        break;
    }
}

void TfrmMain::AbrirVideo(const QString &fileName, const QString &caption, int width, int height)
{
    const QString path = coursefolder::joinPath(CarpetaPrograma, fileName);
    // The file is looked for at each click, not once at the start, so a video copied into the
    // folder while the menu is open can be played.
    if (!coursefolder::fileExists(path)) {
        shell::showMessage(this, texts::format(texts::missingVideoFormat(), {caption, fileName, CarpetaPrograma}));
        return;
    }
    // A fresh player for every video, owned by this window and gone before the click returns,
    // also when playing fails; a failure to create it travels on to the default error handler.
    const std::unique_ptr<TfrmVideo> video(new TfrmVideo(this, m_engineSetup));
    video->Reproducir(caption, path, width, height);
}

void TfrmMain::restedOnVideo()
{
    if (!m_restingOn || CarpetaPrograma.isEmpty())
        return;
    const QString path = coursefolder::joinPath(CarpetaPrograma, catalogue::fileName(*m_restingOn));
    // A missing file is passed over in silence here. The message belongs to the click, in
    // AbrirVideo(), and must not appear just because the mouse rests on a link.
    if (coursefolder::fileExists(path))
        player::preparePlay(path, m_engineSetup);
}

void TfrmMain::AbrirDocumento(const QString &fileName, const QString &caption)
{
    // The path becomes an address through fromLocalFile() below, which keeps characters such as #
    // and % as part of the file name. Parsing the path as address text would give them another
    // meaning.
    const QString path = coursefolder::joinPath(CarpetaPrograma, fileName);
    if (!coursefolder::fileExists(path))
        shell::showMessage(this, texts::format(texts::missingDocumentFormat(), {caption, fileName}));
    else if (!desktop::open(QUrl::fromLocalFile(path)))
        shell::showMessage(this, texts::format(texts::noDocumentViewerFormat(), {fileName}));
}

void TfrmMain::lb_HomePageClick(LinkLabel *label)
{
    // The link counts as visited from the click on, also when no browser opens. Nothing here sets
    // the first colour again, so it lasts as long as the window.
    setTextColour(label, visitedLinkColour);
    const QString address = catalogue::homePageAddress();
    if (!desktop::open(QUrl(address)))
        shell::showMessage(this, texts::format(texts::noBrowserFormat(), {address}));
}

void TfrmMain::changeEvent(QEvent *event)
{
    // Both kinds of event can mean another desktop colour scheme, so the set is chosen anew each
    // time. The base class gets the event in every case.
    if (m_built && (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange))
        applyColourSet(colours::colourSet(colours::schemeForColourName(colours::desktopColourScheme())));
    QWidget::changeEvent(event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    // Centres the window the first time it shows; later shows keep the place the user gave it.
    if (!m_placed) {
        m_placed = true;
        // On a free area of 1920 x 1080 at the origin the centres are (959, 539) and (310, 285),
        // so the window moves to (649, 254). Without a screen it stays where it is.
        if (const QScreen *display = screen())
            move(display->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}
