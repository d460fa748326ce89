#pragma once

#include "connection/limits.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tandry {

// Downloads one file into memory, but never more than a limit and only of an accepted type: a body over the
// limit (announced or counted as it arrives) or of another Content-Type stops the transfer at once and keeps
// nothing. Destroying the download or calling abort() stops it too. `finished` is emitted exactly once.
class CappedDownload : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kImageLimit = limits::kImage;

    struct Options {
        qint64 limit = kImageLimit;
        QByteArray typePrefix = "image/"; // the Content-Type must start with it
        int timeoutMs = 30000;            // without any progress, as kHttpTimeoutMs
    };

    CappedDownload(QNetworkAccessManager* network, const QUrl& url, Options options,
                   QObject* parent = nullptr);
    ~CappedDownload() override;

    void abort();
    bool isFinished() const { return m_finished; }
    // Empty on success; otherwise why nothing was kept.
    QString error() const { return m_error; }
    // The whole body once finished without an error.
    QByteArray data() const { return m_data; }
    qint64 received() const { return m_received; }

signals:
    void finished();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool typeAccepted();
    void fail(const QString& error);
    void finish();

    Options m_options;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    qint64 m_received = 0;
    QString m_error;
    bool m_finished = false;
};

} // namespace tandry
