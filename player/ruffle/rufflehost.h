#pragma once

#include <QLatin1StringView>
#include <QString>

#include <memory>

class QWebEngineProfile;
class QWebEnginePage;

namespace player {

class RufflePage;
class SchemeHandler;

// The web engine parts every page hosting Ruffle is made of: the player window's and the frame
// stepper's. Declared so that they go in the order the web engine needs: page, then profile.
struct RuffleHost
{
    std::unique_ptr<QWebEngineProfile> profile;
    SchemeHandler *schemeHandler = nullptr; // a child of the profile
    std::unique_ptr<RufflePage> page;
};

// A profile kept in memory only, asking for Spanish, serving the engine's folder under our scheme,
// and its page with the settings the engine plays under.
RuffleHost newRuffleHost(const QString &engineFolder);

// Loads the host page and waits, user input held back, until the page's script object hostObject
// and the engine are there. False when the page fails, its renderer ends or it takes too long.
bool loadRuffleHostPage(QWebEnginePage &page, QLatin1StringView hostObject);

} // namespace player
