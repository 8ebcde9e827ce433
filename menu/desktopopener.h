#pragma once

#include <QUrl>

#include <functional>

namespace desktop {

// Hands the address to the desktop's program for it; false when no program takes it.
using Opener = std::function<bool(const QUrl &)>;

bool open(const QUrl &url);

// Puts another opener in the desktop's place, for tests; an empty one gives the desktop back.
void setOpener(Opener opener);

} // namespace desktop
