#pragma once

#include "connection/auth_credentials.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandry::frame {

// The steps of the client's start-up, in the order they run. Each may be left empty; a step that throws ends
// the start-up signed out with the stored credentials left alone.
struct StartupSteps {
    std::function<void()> applyTheme;            // before any style is created
    std::function<void()> loadFontsInBackground; // requested, never awaited in the desktop program
    std::function<QCoro::Task<>()> cryptoReady;
    std::function<void()> paintBackground;
    std::function<QCoro::Task<std::optional<AuthCredentials>>()> readCredentials;
    std::function<QCoro::Task<>(AuthCredentials)> restore; // the sync engine, without waiting for the server
    std::function<QCoro::Task<>()> setupNotifications;
    QString voiceKey;                                // a setting; empty by default
    std::function<void(const QString&)> setVoiceKey; // called only with a non-empty key
};

// Runs the start-up once under a watchdog. The first outcome (the steps' end, a failure, or the watchdog)
// decides what the screens show; a start-up that signs in after the watchdog has given the welcome screen
// still signs the screens in, so that no engine runs for an account the screens show as signed out.
class StartupSequencer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool decided READ decided NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
public:
    explicit StartupSequencer(StartupSteps steps,
                              std::chrono::milliseconds watchdog = std::chrono::seconds(10),
                              QObject* parent = nullptr);
    ~StartupSequencer() override;

    void start(); // once; later calls do nothing
    bool running() const { return m_running; }
    bool decided() const { return m_decided; }
    bool signedIn() const { return m_signedIn; }
    bool timedOut() const { return m_timedOut; }
    const std::optional<AuthCredentials>& credentials() const { return m_credentials; }

signals:
    void stateChanged();

private:
    QCoro::Task<> run();
    void finish(std::optional<AuthCredentials> credentials);

    StartupSteps m_steps;
    QTimer m_watchdog;
    bool m_started = false;
    bool m_running = false;
    bool m_decided = false;
    bool m_signedIn = false;
    bool m_timedOut = false;
    std::optional<AuthCredentials> m_credentials;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tandry::frame
