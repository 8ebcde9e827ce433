#pragma once

class QLabel;
class QWidget;

namespace player {

// The word that the player failed, shown in the place of a Ruffle engine whose web engine died:
// the page's renderer, or the whole engine process.
QLabel *newFailureNotice(QWidget *parent);

} // namespace player
