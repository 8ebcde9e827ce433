/*
 * Builds the viewer's menu afresh for one opening, checks its entries from the given state, routes
 * a choice to its command and blocks until the menu closes.
 */
#include "player/viewermenu.h"

#include "player/playertexts.h"

#include <QActionGroup>
#include <QMenu>

namespace player {

void showViewerMenu(QWidget *owner, const QPoint &globalPos, const ViewerState &state, const ViewerCommands &commands)
{
    QMenu menu(owner);
    // The handler gets the state after the click: with state.plays true, choosing the entry passes
    // false.
    QAction *playing =
        menu.addAction(strings::menuPlay(), owner, [&commands](bool checked) { commands.setPlays(checked); });
    playing->setCheckable(true);
    playing->setChecked(state.plays);
    menu.addSeparator();
    menu.addAction(strings::menuRewind(), owner, commands.rewind);
    menu.addAction(strings::menuForward(), owner, commands.forward);
    menu.addAction(strings::menuBack(), owner, commands.back);
    menu.addSeparator();
    QMenu *qualities = menu.addMenu(strings::menuQuality());
    // An action group is exclusive by default, so checking one quality unchecks the others; the
    // submenu owns it, and both go with the local menu.
    auto *group = new QActionGroup(qualities);
    const std::pair<QString, playback::Quality> choices[] = {
        {strings::menuQualityHigh(), playback::Quality::High},
        {strings::menuQualityMedium(), playback::Quality::Medium},
        {strings::menuQualityLow(), playback::Quality::Low},
    };
    for (const auto &[label, quality] : choices) {
        QAction *choice = qualities->addAction(label, owner, [&commands, q = quality] { commands.setQuality(q); });
        choice->setCheckable(true);
        choice->setChecked(quality == state.quality);
        group->addAction(choice);
    }
    menu.exec(globalPos);
}

} // namespace player
