#pragma once

#include "menu/catalogue.h"
#include "player/enginesetup.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

class ExpanderPanel;
class GradientPanel;
class LinkLabel;
class OfficePager;
class TitleBand;
namespace colours {
struct ColourSet;
}

// The menu window: the header with the logo, the title and the two introduction links, the
// six pages of course links on the pager, and the footer with the home page and the documents.
// Its controls are built from the course catalogue and carry the catalogue's names.
class TfrmMain final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    // The videos play with engines made as the setup says.
    explicit TfrmMain(QWidget *parent = nullptr, player::EngineSetup engineSetup = {});

    QString carpetaPrograma() const { return CarpetaPrograma; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader();
    void buildPager();
    void buildFooter();
    void buildLinks();
    void buildKeyboardOrder();
    QWidget *rowHolder(const catalogue::Link &link) const;
    void addLink(const catalogue::Link &link, QWidget *holder, QPoint position, const QFont &font);

    void applyColourSet(const colours::ColourSet &set);
    void FormCreate();
    // The handler of every section's expandPanel(): an opened section gets its expanded height.
    void sectionExpanded(int index);
    // The handler of every link: a video plays, a document opens, the home page opens in the
    // browser. The caption passed on is the one the clicked label shows.
    void linkClicked(const catalogue::Link &link, LinkLabel *label);
    void AbrirVideo(const QString &fileName, const QString &caption, int width, int height);
    void AbrirDocumento(const QString &fileName, const QString &caption);
    void lb_HomePageClick(LinkLabel *label);
    // The mouse has rested on a video link: its player may start getting ready.
    void restedOnVideo();

    const player::EngineSetup m_engineSetup;
    QString CarpetaPrograma;
    GradientPanel *m_pnlMain;
    GradientPanel *m_pnlFooter = nullptr;
    OfficePager *m_pager = nullptr;
    QWidget *m_inventoryList = nullptr;
    std::array<TitleBand *, catalogue::pageCount> m_bands{};
    std::array<ExpanderPanel *, catalogue::sectionCount> m_sections{};
    // In the catalogue's order.
    std::vector<LinkLabel *> m_linkLabels;
    bool m_built = false;
    bool m_placed = false;
    const catalogue::Link *m_restingOn = nullptr;
    QTimer m_restTimer;
};
