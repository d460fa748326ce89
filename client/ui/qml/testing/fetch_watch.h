#pragma once
// A loopback HTTP server that records every path asked of it and answers each with a small picture. The
// screens' tests show texts whose markup points at it and check that nothing fetched from it.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace tandry::testing {

class FetchWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList paths READ paths NOTIFY pathsChanged)

public:
    explicit FetchWatch(QObject* parent = nullptr);

    // The address of `name` on this server.
    Q_INVOKABLE QString url(const QString& name);
    // `label` wrapped in both kinds of markup that reach out: an image and a link, each pointing here.
    Q_INVOKABLE QString markup(const QString& label);
    // The paths asked for so far ("/x.png"), in order.
    QStringList paths() const { return m_paths; }
    Q_INVOKABLE void clear();

signals:
    void pathsChanged();

private:
    void listen();
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QByteArray m_picture;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QStringList m_paths;
};

} // namespace tandry::testing
