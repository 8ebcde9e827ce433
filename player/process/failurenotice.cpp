/*
 * Builds a centred, word-wrapped label, white on black, with the failure text; the parent widget
 * given owns it.
 */
#include "player/process/failurenotice.h"

#include "player/playertexts.h"

#include <QLabel>

namespace player {

QLabel *newFailureNotice(QWidget *parent)
{
    auto *notice = new QLabel(strings::playerFailed(), parent);
    notice->setObjectName(QStringLiteral("playerFailure"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("background: #000; color: #fff; padding: 2em;"));
    return notice;
}

} // namespace player
