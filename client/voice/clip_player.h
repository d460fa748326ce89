#pragma once

#include <QByteArray>
#include <QObject>

namespace tandry::voice {

// Plays one read-out clip (MPEG audio) at a time.
class ClipPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play(const QByteArray& mpeg, double speed) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

signals:
    void finished();
    void failed(const QString& message);
};

} // namespace tandry::voice
