#pragma once

#include "connection/life_guard.h"
#include "encryption/nacl_envelopes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace tandry {

class AccountDoor;

// One visit of the "Link New Device" screen on the device to be linked: a fresh key pair, the request on the
// server, the link shown as a QR code, and the wait for a signed-in device to answer it; the answer signs
// this device in. Ending the object (leaving the screen) cancels the wait for good: nothing is shown or
// signed in afterwards.
class DeviceLinkRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* door READ door WRITE setDoor NOTIFY doorChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // "tandry:///account?" + the public key, once the request is registered; empty before.
    Q_PROPERTY(QString link READ link NOTIFY stateChanged)

public:
    enum class State { Idle, Registering, Waiting, SignedIn, Failed };
    Q_ENUM(State)

    // Waits between polls; the default is a real one-second timer.
    using Delay = std::function<QCoro::Task<>(int ms)>;

    explicit DeviceLinkRequest(QObject* parent = nullptr);
    ~DeviceLinkRequest() override;

    QObject* door() const;
    void setDoor(QObject* door);
    State state() const { return m_state; }
    QString link() const {
        return m_state == State::Waiting || m_state == State::SignedIn ? m_link : QString();
    }
    void setDelay(Delay delay) { m_delay = std::move(delay); }

    // Registers a new request and waits for its answer; does nothing while one runs.
    Q_INVOKABLE void start();
    // Stops the wait; nothing is reported afterwards.
    Q_INVOKABLE void cancel();

signals:
    void doorChanged();
    void stateChanged();
    // The screen's alert as translation keys: "common.error" / "errors.authenticationFailed".
    void failed(const QString& title, const QString& message);
    void signedIn();

private:
    QCoro::Task<> run();
    void setState(State state);

    QPointer<AccountDoor> m_door;
    State m_state = State::Idle;
    QString m_link;
    bool m_cancelled = false;
    Delay m_delay;
    std::optional<BoxKeyPair> m_keyPair;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
