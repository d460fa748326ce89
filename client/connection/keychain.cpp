/*
 * Wraps QtKeychain's signal-based jobs as coroutines. Each SystemKeychain method creates a job and
 * hands it to runJob, which starts it and waits on a Deferred; the job's finished signal resolves
 * that with the mapped outcome and any bytes read.
 */
#include "connection/keychain.h"

#include <utility> // before deferred.h, which uses std::exchange

#include "connection/deferred.h"

#include <qt6keychain/keychain.h>

namespace tandry {
namespace {

// Keeps a missing entry and an unusable keychain apart from other failures. Errors not listed,
// such as access denied by the user, count as Failed.
Keychain::Outcome outcomeOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return Keychain::Outcome::Ok;
    case QKeychain::EntryNotFound:
        return Keychain::Outcome::EntryNotFound;
    case QKeychain::OtherError: // what QtKeychain reports when no secret service answers
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Keychain::Outcome::Unavailable;
    default:
        return Keychain::Outcome::Failed;
    }
}

// Runs one keychain job to its end; the job deletes itself afterwards.
template <typename Job, typename Read>
QCoro::Task<Keychain::Answer> runJob(Job* job, QString key, Read read) {
    Deferred<Keychain::Answer> done;
    // Connected before start() so the end of the job cannot be missed. The error and data are read
    // inside the handler, while the job still exists.
    QObject::connect(job, &QKeychain::Job::finished, job, [done, read](QKeychain::Job* finished) {
        done.resolve({outcomeOf(finished->error()), read(static_cast<Job*>(finished))});
    });
    job->setKey(key);
    job->start();
    co_return co_await done;
}

class SystemKeychain final : public Keychain {
public:
    QCoro::Task<Answer> read(QString service, QString key) override {
        co_return co_await runJob(new QKeychain::ReadPasswordJob(service), key,
                                  [](QKeychain::ReadPasswordJob* job) { return job->binaryData(); });
    }
    QCoro::Task<Answer> write(QString service, QString key, QByteArray value) override {
        auto* job = new QKeychain::WritePasswordJob(service);
        // The value must be set before runJob, which starts the job.
        job->setBinaryData(value);
        co_return co_await runJob(job, key, [](QKeychain::WritePasswordJob*) { return QByteArray(); });
    }
    QCoro::Task<Answer> remove(QString service, QString key) override {
        // A removal has no data to return, so its bytes are empty and only the outcome counts.
        co_return co_await runJob(new QKeychain::DeletePasswordJob(service), key,
                                  [](QKeychain::DeletePasswordJob*) { return QByteArray(); });
    }
};

} // namespace

std::unique_ptr<Keychain> makeSystemKeychain() {
    return std::make_unique<SystemKeychain>();
}

} // namespace tandry
