#pragma once

#include "player/playerengine.h"

#include <QJsonObject>

#include <memory>

class QLabel;
class QStackedWidget;
class QWebEngineProfile;
class QWebEngineView;

namespace player {

class RufflePage;
class SchemeHandler;

// Ruffle, the Flash Player emulator, running in a web view on a page of our own. The page is
// loaded when the engine is created, so a web engine that does not start fails the creation. A
// movie that cannot be read or cannot be a movie is reported on the page instead of being loaded;
// a renderer that dies is reported in the view's place.
class RuffleEngine final : public PlayerEngine
{
    Q_DISABLE_COPY_MOVE(RuffleEngine)

public:
    // The engine's files are read from engineFolder (see enginefiles.h).
    explicit RuffleEngine(QWidget *parent, const QString &engineFolder = {});
    ~RuffleEngine() override;

    void takeSettings(const PlayerSettings &settings) override;
    void setMovie(const QString &moviePath) override;
    void play() override;
    void halt() override;
    QWidget *widget() override;

private:
    void run(const QString &script);
    void showMessage(const QString &text);
    void rendererEnded(int status);

    // The view, or in its place the word that the player failed.
    std::unique_ptr<QStackedWidget> m_frame;
    QLabel *m_failure = nullptr;
    // Declared so that they go in the order the web engine needs: view, page, then profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    SchemeHandler *m_schemeHandler = nullptr;
    std::unique_ptr<RufflePage> m_page;
    std::unique_ptr<QWebEngineView> m_view;
    QJsonObject m_options;
};

} // namespace player
