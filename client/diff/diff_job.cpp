/*
 * Computes a diff on the thread pool and signals the result from this object's own thread. Each
 * start makes a new stop flag, shared by m_stop, the worker and the finished handler; m_stop names
 * the current diff, and null means none is running.
 */
#include "diff/diff_job.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace tandry {

DiffJob::DiffJob(QObject* parent, Compute compute)
    : QObject(parent)
    , m_compute(compute ? std::move(compute)
                        : Compute([](const QString& a, const QString& b, int context,
                                     const std::atomic_bool* stop) {
                              return calculateUnifiedDiff(a, b, context, stop);
                          })) {
}

DiffJob::~DiffJob() {
    cancel();
}

void DiffJob::cancel() {
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
}

void DiffJob::start(const QString& oldText, const QString& newText, int contextLines) {
    cancel();
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stop = stop;
    auto* watcher = new QFutureWatcher<UnifiedDiff>(this);
    // Connected before the future is set, so that even a very quick diff is noticed.
    connect(watcher, &QFutureWatcher<UnifiedDiff>::finished, this, [this, watcher, stop] {
        watcher->deleteLater();
        // The flag shows that this diff was cancelled, the pointer that it is no longer the
        // current one.
        if (stop->load() || stop != m_stop)
            return;
        // Reset before the signal, so a slot sees running() as false and may start another diff.
        m_stop.reset();
        const UnifiedDiff diff = watcher->result();
        if (!diff.cancelled)
            emit finished(diff);
    });
    // The worker keeps its own reference to the flag: it outlives this object if need be.
    watcher->setFuture(QtConcurrent::run([compute = m_compute, oldText, newText, contextLines, stop] {
        return compute(oldText, newText, contextLines, stop.get());
    }));
}

} // namespace tandry
