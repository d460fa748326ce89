/*
 * Turns the scripted answers into raw HTTP responses for the origin it owns, one taken from the
 * front of the list per request.
 */
#include "scripted_http_server.h"

namespace tandry::testing {

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QObject(parent) {
    m_origin.answerWith([this](const Request&) {
        const Answer answer = m_answers.isEmpty() ? Answer{200, "{}"} : m_answers.takeFirst();
        // An empty location leaves the whole header line out.
        const QByteArray location =
            answer.location.isEmpty() ? QByteArray() : "Location: " + answer.location + "\r\n";
        return "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n" + location +
               "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
    });
}

} // namespace tandry::testing
