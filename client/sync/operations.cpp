/*
 * Carries out the user's actions on sessions and machines as remote calls. Most build a JSON
 * object of parameters, pass it through `sessionCall` or `machineCall` and shape the answer;
 * deleting a session is an HTTP request, and a metadata update is an acknowledged channel event.
 * Some operations let failures reach the caller as exceptions, while others turn them into a
 * result that says so. `OwnerGone` is always passed on by the latter, because the engine behind
 * `sync` no longer exists then.
 */
#include "sync/operations.h"

#include "connection/api_socket.h"
#include "connection/http.h"
#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "sync/engine_requests.h"
#include "sync/sync.h"

#include <QJsonDocument>
#include <stdexcept>

namespace tandry {

// Built while the program starts, so static initialisers in other source files must not rely on
// it.
const QString kAbortReason = QString::fromUtf8("The user doesn't want to proceed with this tool use. The "
                                               "tool use was rejected (eg. if it was a file edit, the "
                                               "new_string was NOT written to the file). STOP what you are "
                                               "doing and wait for the user to tell you how to "
                                               "proceed.");

namespace {

// `failure` must hold an exception, since rethrowing a null pointer is undefined. An empty message
// and an exception not derived from `std::exception` both give the fallback text, so the result is
// never empty.
QString errorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        return text.isEmpty() ? QString::fromUtf8("Unknown error") : text;
    } catch (...) {
        return QString::fromUtf8("Unknown error");
    }
}

// The remote calls, each unwound once the engine is gone (see LifeGuard): nothing after them may
// touch `sync`.
// `answerLimitMs` 0: the channel's usual limit for an answer.
QCoro::Task<QJsonValue> sessionCall(Sync& sync, QString sessionId, QString method, QJsonValue params,
                                    int answerLimitMs = 0) {
    // Taken before the call, while `sync` is sure to exist; the wait then relies on this handle
    // and not on the engine. The strings are parameters by value because the coroutine outlives
    // the caller's expression.
    const auto life = sync.lifetime();
    co_return co_await whileAlive(life, sync.socket().sessionRPC(sessionId, method, params, answerLimitMs));
}

QCoro::Task<QJsonValue> machineCall(Sync& sync, QString machineId, QString method, QJsonValue params) {
    const auto life = sync.lifetime();
    co_return co_await whileAlive(life, sync.socket().machineRPC(machineId, method, params));
}

// Options that are not set are left out of the object altogether rather than sent as null.
QJsonObject permissionParams(const QString& requestId, bool approved, const PermissionOptions& options) {
    QJsonObject params{{"id", requestId}, {"approved", approved}};
    if (options.mode)
        params.insert("mode", *options.mode);
    if (options.allowTools)
        params.insert("allowTools", QJsonArray::fromStringList(*options.allowTools));
    if (options.decision)
        params.insert("decision", *options.decision);
    return params;
}

} // namespace

// A failed call reaches the caller as an exception, as it does for the three permission operations
// below.
QCoro::Task<> sessionAbort(Sync& sync, QString sessionId) {
    const QJsonObject params{{"reason", kAbortReason}};
    co_await sessionCall(sync, sessionId, QString::fromUtf8("abort"), params);
}

QCoro::Task<> sessionAllow(Sync& sync, QString sessionId, QString requestId, PermissionOptions options) {
    co_await sessionCall(sync, sessionId, QString::fromUtf8("permission"),
                         permissionParams(requestId, true, options));
}

// Uses the same remote method as allowing; only the `approved` flag tells the two apart. The
// options travel with a refusal too.
QCoro::Task<> sessionDeny(Sync& sync, QString sessionId, QString requestId, PermissionOptions options) {
    co_await sessionCall(sync, sessionId, QString::fromUtf8("permission"),
                         permissionParams(requestId, false, options));
}

// An answer travels as an approval of the request with the answers attached, through the same
// method as allow and deny.
QCoro::Task<> sessionAnswerQuestion(Sync& sync, QString sessionId, QString requestId, QJsonArray answers) {
    const QJsonObject params{{"id", requestId}, {"approved", true}, {"answers", answers}};
    co_await sessionCall(sync, sessionId, QString::fromUtf8("permission"), params);
}

QCoro::Task<ShellResult> sessionBash(Sync& sync, QString sessionId, BashRequest request) {
    // Held outside the try block so that the result for a failure can be built after the handlers.
    // The handler for `OwnerGone` has to stand before the general one, which would otherwise turn
    // the engine's end into an ordinary failed result. The operations below follow the same
    // pattern.
    std::exception_ptr failure;
    try {
        const QJsonObject params{
            {"command", request.command}, {"cwd", request.cwd}, {"timeout", request.timeoutMs}};
        // A command given time of its own is answered only once it has run (or run out of time).
        const int answerLimitMs = request.timeoutMs > 0 ? request.timeoutMs + kHttpTimeoutMs : 0;
        const QJsonValue answer =
            co_await sessionCall(sync, sessionId, QString::fromUtf8("bash"), params, answerLimitMs);
        co_return ShellResult::fromJson(answer.toObject());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ShellResult::failed(errorText(failure), true);
}

// The answer is handed on as it came, and one that is not an object becomes an empty object,
// without `success`. Only a failed call gets the `success` and `error` fields built here.
QCoro::Task<QJsonObject> sessionReadFile(Sync& sync, QString sessionId, QString path) {
    std::exception_ptr failure;
    try {
        const QJsonObject params{{"path", path}};
        co_return (co_await sessionCall(sync, sessionId, QString::fromUtf8("readFile"), params)).toObject();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return QJsonObject{{"success", false}, {"error", errorText(failure)}};
}

QCoro::Task<RipgrepResult> sessionRipgrep(Sync& sync, QString sessionId, QStringList args, QString cwd) {
    std::exception_ptr failure;
    try {
        QJsonObject params{{"args", QJsonArray::fromStringList(args)}};
        // An empty directory is left out, so the other side receives no `cwd` at all rather than
        // an empty one.
        if (!cwd.isEmpty())
            params.insert("cwd", cwd);
        const QJsonObject answer =
            (co_await sessionCall(sync, sessionId, QString::fromUtf8("ripgrep"), params)).toObject();
        // Missing fields read as false and as empty text, so an answer without `success` counts as
        // unsuccessful.
        RipgrepResult result{answer.value("success").toBool(), answer.value("stdout").toString(),
                             std::nullopt};
        // Only a string becomes an error; a missing or null field leaves the optional empty.
        if (answer.value("error").isString())
            result.error = answer.value("error").toString();
        co_return result;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return RipgrepResult{false, {}, errorText(failure)};
}

// A failure is reported under `message` here, as in `sessionDelete`, while reading a file and
// listing a directory use `error`.
QCoro::Task<QJsonObject> sessionKill(Sync& sync, QString sessionId) {
    std::exception_ptr failure;
    try {
        const QJsonObject params;
        co_return (co_await sessionCall(sync, sessionId, QString::fromUtf8("killSession"), params))
            .toObject();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return QJsonObject{{"success", false}, {"message", errorText(failure)}};
}

QCoro::Task<QJsonObject> sessionDelete(Sync& sync, QString sessionId) {
    std::exception_ptr failure;
    try {
        ApiSocket::RequestOptions options;
        options.method = "DELETE";
        const HttpResponse response = co_await engineRequest(
            sync, QString::fromUtf8("/v1/sessions/") + pathSegment(sessionId), options);
        // 404 means the server no longer has the session, so it counts as deleted and the local
        // copy goes too. With any other failing status the local session stays.
        if (response.ok() || response.status == 404) {
            sync.removeSessionLocally(sessionId);
            co_return QJsonObject{{"success", true}};
        }
        // The server's reply text becomes the message word for word; the fixed text stands in only
        // for an empty body.
        const QString body = QString::fromUtf8(response.body);
        co_return QJsonObject{
            {"success", false},
            {"message", body.isEmpty() ? QString::fromUtf8("Failed to delete session") : body}};
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return QJsonObject{{"success", false}, {"message", errorText(failure)}};
}

// Failures of the call and errors named in the answer both come back as `type` "error" with an
// `errorMessage`, so a caller has one form to check.
QCoro::Task<QJsonObject> machineSpawnNewSession(Sync& sync, SpawnRequest request) {
    std::exception_ptr failure;
    try {
        QJsonObject params{{"type", "spawn-in-directory"},
                           {"directory", request.directory},
                           {"approvedNewDirectoryCreation", request.approvedNewDirectoryCreation}};
        // Left out when not chosen: the daemon then uses its own default.
        if (!request.token.isEmpty())
            params.insert("token", request.token);
        if (!request.agent.isEmpty())
            params.insert("agent", request.agent);
        const QJsonObject answer =
            (co_await machineCall(sync, request.machineId, QString::fromUtf8("spawn-tandry-session"), params))
                .toObject();
        // An empty or non-string error does not count as one, and the answer is then returned
        // unchanged.
        const QJsonValue error = answer.value("error");
        if (error.isString() && !error.toString().isEmpty())
            co_return QJsonObject{{"type", "error"}, {"errorMessage", error.toString()}};
        co_return answer;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    QString message = errorText(failure);
    // Replaces the general fallback of `errorText` with one that names the action. An exception
    // whose own text is exactly "Unknown error" is replaced as well.
    if (message == u"Unknown error")
        message = QString::fromUtf8("Failed to spawn session");
    co_return QJsonObject{{"type", "error"}, {"errorMessage", message}};
}

// Nothing is caught here: a failed call reaches the caller as an exception.
QCoro::Task<QJsonValue> machineStopDaemon(Sync& sync, QString machineId) {
    const QJsonObject params;
    co_return co_await machineCall(sync, machineId, QString::fromUtf8("stop-daemon"), params);
}

// Unlike `sessionBash` it sends no timeout, so the channel's usual answer limit applies.
QCoro::Task<ShellResult> machineBash(Sync& sync, QString machineId, QString command, QString cwd) {
    std::exception_ptr failure;
    try {
        const QJsonObject params{{"command", command}, {"cwd", cwd}};
        const QJsonValue answer = co_await machineCall(sync, machineId, QString::fromUtf8("bash"), params);
        co_return ShellResult::fromJson(answer.toObject());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ShellResult::failed(errorText(failure), false);
}

QCoro::Task<QJsonObject> machineListDirectory(Sync& sync, QString machineId, QString path) {
    std::exception_ptr failure;
    try {
        const QJsonObject params{{"path", path}};
        co_return (co_await machineCall(sync, machineId, QString::fromUtf8("listDirectory"), params))
            .toObject();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return QJsonObject{{"success", false}, {"error", errorText(failure)}};
}

// Writes metadata only if the server still holds `expectedVersion`. After a conflict it starts
// from the server's metadata, puts the caller's display name on it and tries again, so the
// caller's other fields apply to the first attempt alone. With version 3 expected and 5 on the
// server, the second attempt sends the server's metadata with the new name and expects 5.
QCoro::Task<MachineMetadataUpdate> machineUpdateMetadata(Sync& sync, QString machineId, QJsonObject metadata,
                                                         double expectedVersion, int retries) {
    const auto encryptor = sync.encryption() ? sync.encryption()->getMachineEncryption(machineId) : nullptr;
    if (!encryptor)
        throw std::runtime_error(("Machine encryption not found for " + machineId).toStdString());
    // Saved before the loop, which overwrites `metadata` after a conflict. If the caller gave no
    // name this is undefined, and the name is then removed from the server's metadata too.
    const QJsonValue displayName = metadata.value("displayName");
    const auto life = sync.lifetime();
    // `retries` counts all attempts, the first included: 3 allows three requests, while 0 sends
    // none and goes straight to the exception at the end.
    for (int attempt = 0; attempt < retries; ++attempt) {
        const QJsonObject request{{"machineId", machineId},
                                  {"metadata", encryptor->encryptRaw(metadata)},
                                  {"expectedVersion", expectedVersion}};
        const QJsonObject answer =
            (co_await whileAlive(
                 life, sync.socket().emitWithAck(QString::fromUtf8("machine-update-metadata"), request)))
                .toObject();
        const QString result = answer.value("result").toString();
        if (result == u"success")
            co_return MachineMetadataUpdate{answer.value("version").toDouble(),
                                            answer.value("metadata").toString()};
        // Only a version conflict is worth another attempt. Any other result, including a missing
        // one, ends the update with the server's message or the fixed text.
        if (result != u"version-mismatch") {
            const QString message = answer.value("message").toString();
            throw std::runtime_error(
                (message.isEmpty() ? QString::fromUtf8("Failed to update machine metadata") : message)
                    .toStdString());
        }
        // The next attempt has to name the version the server has just reported, or it would
        // conflict again.
        expectedVersion = answer.value("version").toDouble();
        const auto current = encryptor->decryptRaw(answer.value("metadata").toString());
        metadata = current && current->isObject() ? current->toObject() : QJsonObject();
        if (displayName.isUndefined())
            metadata.remove("displayName");
        else
            metadata.insert("displayName", displayName);
    }
    throw std::runtime_error(QString::fromUtf8("Failed to update after %1 retries due to version conflicts")
                                 .arg(retries)
                                 .toStdString());
}

} // namespace tandry
