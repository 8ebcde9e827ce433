/*
 * Opens an address through the replaceable opener kept here, or through QDesktopServices while
 * that opener is empty.
 */
#include "menu/desktopopener.h"

#include <QDesktopServices>

namespace desktop {
namespace {

Opener &replacement()
{
    static Opener opener;
    return opener;
}

} // namespace

bool open(const QUrl &url) { return replacement() ? replacement()(url) : QDesktopServices::openUrl(url); }

void setOpener(Opener opener) { replacement() = std::move(opener); }

} // namespace desktop
