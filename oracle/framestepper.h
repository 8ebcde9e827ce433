#pragma once

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace player {
class RufflePage;
class SchemeHandler;
} // namespace player

namespace oracle {

// The player's host page in a web view of its own, with the stepper script put in before the
// page's scripts run: the engine's clock, frame loop and sound then move only when stepped.
class FrameStepper final
{
    Q_DISABLE_COPY_MOVE(FrameStepper)

public:
    // The engine's files are read from engineFolder; empty: the program's own.
    explicit FrameStepper(const QString &engineFolder = {});
    ~FrameStepper();

    // Loads the host page; false when the web engine does not bring it up.
    bool open();
    void serveMovieFolder(const QString &folder);
    // Resizes the view and waits until the page has taken the size.
    bool resize(QSize size);

    // Runs a script and returns its value, or an invalid value when the page does not answer.
    QVariant evaluate(const QString &script);

    // Calls the page's take() again and again and hands each report to handle until it returns
    // true. False when the page stops answering, or nothing moves for stallMs.
    bool follow(const std::function<bool(const QVariantMap &report)> &handle, int stallMs);

private:
    // Declared so that they go in the order the web engine needs: view, page, then profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    player::SchemeHandler *m_schemeHandler = nullptr;
    std::unique_ptr<player::RufflePage> m_page;
    std::unique_ptr<QWebEngineView> m_view;
};

} // namespace oracle
