/*
 * Talks to the text-to-speech provider over REST, as coroutines that yield MPEG audio or the list
 * of voices. Both calls follow the same path: build the URL from the configured host, set the key
 * header and timeout, send, cap the answer's size, wait, then check the status before using the
 * body. Failures surface as exceptions when the task is awaited.
 */
#include "voice/speech_service.h"

#include "connection/http.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace tandry::voice {

namespace {

// 30 seconds without transferred data aborts the request; a slow answer that keeps arriving may
// take longer.
constexpr int kTimeoutMs = 30000;

// The answer's status; a body past `limit` (the reply was stopped) fails.
int statusOf(QNetworkReply* reply, qint64 limit) {
    // Checked before the status, since a reply stopped for its size may still carry a successful
    // one. Without any HTTP answer the attribute is missing and the result is 0, which callers
    // reject as outside 200 to 299.
    if (answerTooLarge(reply))
        throw std::runtime_error(answerTooLargeText(limit).toStdString());
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

ElevenLabsSpeech::ElevenLabsSpeech(QNetworkAccessManager& network, QUrl host)
    : m_network(network)
    , m_host(std::move(host)) {
}

QUrl ElevenLabsSpeech::url(const QString& path) const {
    QUrl url = m_host;
    QString base = url.path();
    // Avoids a double slash: a host path of "/proxy/" joined with "/v1/voices" gives
    // "/proxy/v1/voices".
    if (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path, QUrl::DecodedMode);
    return url;
}

// Just the text varies here; the voice id travels in the URL path and the key in a header.
// Building it through QJsonDocument takes care of escaping quotes and line breaks in the text.
QByteArray ElevenLabsSpeech::requestBody(const QString& text) {
    const QJsonObject body{{"text", text},
                           {"model_id", "eleven_turbo_v2_5"},
                           {"voice_settings", QJsonObject{{"stability", 0.6},
                                                          {"similarity_boost", 0.75},
                                                          {"style", 0.3},
                                                          {"use_speaker_boost", true}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The arguments are taken by value because a coroutine can outlive the caller's strings while it
// is suspended.
QCoro::Task<QByteArray> ElevenLabsSpeech::synthesize(QString text, QString voiceId, QString key) {
    // The voice id is one path segment.
    QNetworkRequest request(
        url(QStringLiteral("/v1/text-to-speech/") + QString::fromLatin1(QUrl::toPercentEncoding(voiceId))));
    request.setRawHeader("Accept", "audio/mpeg");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("xi-api-key", key.toUtf8());
    request.setTransferTimeout(kTimeoutMs);
    keepCredentialsAtOrigin(request);
    QNetworkReply* sent = m_network.post(request, requestBody(text));
    // Set right after sending and before the wait, so the limit is in place while the body
    // arrives.
    limitAnswerSize(sent, limits::kSpeechAudio);
    // Owning the reply from here on frees it on the throwing paths too.
    std::unique_ptr<QNetworkReply> reply(co_await sent);
    const int status = statusOf(reply.get(), limits::kSpeechAudio);
    const QByteArray data = reply->readAll();
    // The provider's body goes into the error text. It is filled in last, so a "%1" inside it is
    // not replaced.
    if (status < 200 || status > 299)
        throw std::runtime_error(QStringLiteral("ElevenLabs API error: %1 - %2")
                                     .arg(status)
                                     .arg(QString::fromUtf8(data))
                                     .toStdString());
    co_return data;
}

QCoro::Task<QJsonArray> ElevenLabsSpeech::voices(QString key) {
    // Fails before a request is made.
    if (key.isEmpty())
        throw std::runtime_error("ElevenLabs API key not configured. Please restart the app.");
    QNetworkRequest request(url(QStringLiteral("/v1/voices")));
    request.setRawHeader("xi-api-key", key.toUtf8());
    request.setTransferTimeout(kTimeoutMs);
    keepCredentialsAtOrigin(request);
    QNetworkReply* sent = m_network.get(request);
    limitAnswerSize(sent, limits::kRestAnswer);
    std::unique_ptr<QNetworkReply> reply(co_await sent);
    const int status = statusOf(reply.get(), limits::kRestAnswer);
    const QByteArray data = reply->readAll();
    if (status < 200 || status > 299)
        throw std::runtime_error(QStringLiteral("Failed to fetch voices: %1 - %2")
                                     .arg(status)
                                     .arg(QString::fromUtf8(data))
                                     .toStdString());
    // A successful answer that is not valid JSON, or has no `voices` array, yields an empty list
    // rather than an error.
    co_return QJsonDocument::fromJson(data).object().value("voices").toArray();
}

} // namespace tandry::voice
