#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace tandry::voice {

// The text-to-speech provider. Failures throw std::runtime_error with the text to report.
class SpeechService {
public:
    virtual ~SpeechService() = default;
    // MPEG audio of the text.
    virtual QCoro::Task<QByteArray> synthesize(QString text, QString voiceId, QString key) = 0;
    virtual QCoro::Task<QJsonArray> voices(QString key) = 0;
};

// The provider's REST calls. The key goes only into the request header.
class ElevenLabsSpeech : public SpeechService {
public:
    static inline const char* kDefaultHost = "https://api.elevenlabs.io";
    ElevenLabsSpeech(QNetworkAccessManager& network, QUrl host);

    // The JSON body of a text-to-speech request.
    static QByteArray requestBody(const QString& text);

    QCoro::Task<QByteArray> synthesize(QString text, QString voiceId, QString key) override;
    QCoro::Task<QJsonArray> voices(QString key) override;

private:
    QUrl url(const QString& path) const;
    QNetworkAccessManager& m_network;
    QUrl m_host;
};

} // namespace tandry::voice
