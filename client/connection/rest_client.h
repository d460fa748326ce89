#pragma once

#include "connection/auth_credentials.h"
#include "connection/backoff.h"
#include "connection/http.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class Log;

struct RestAnswer {
    int status = 0;
    QJsonValue json; // Undefined when the body is empty or not JSON
};

// The common road of the REST clients: the server address read afresh, the bearer token, JSON bodies, and the
// retry rule: a network failure or a status outside 200-299 that the caller does not name is retried through
// the backoff without limit (or, for a client made without retry, thrown); a 2xx or a named status ends the
// call.
class RestClient {
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl; // read on every request
        Log* log = nullptr;
        Backoff backoff;
        // False: one attempt, whose failure reaches the caller (a refresh runner, which has its own retry).
        bool retry = true;
        // Its end aborts every call in flight (see HttpRequest::scope); null: calls outlive nothing.
        QObject* scope = nullptr;
    };

    explicit RestClient(Dependencies dependencies);

    QCoro::Task<RestAnswer> call(AuthCredentials credentials, const char* method, QString pathAndQuery,
                                 std::optional<QJsonValue> body = std::nullopt, int namedStatus = 0) const;

    QString serverUrl() const { return m_deps.serverUrl(); }
    Log* log() const { return m_deps.log; }

private:
    Dependencies m_deps;
};

} // namespace tandry
