#pragma once

#include "diff/unified_diff.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

namespace tandry {

// One diff at a time on Qt's thread pool, on copies of the texts. Starting another, cancelling or destroying
// the job tells the running diff to stop; a stopped diff's result is never delivered.
class DiffJob : public QObject {
    Q_OBJECT

public:
    using Compute = std::function<UnifiedDiff(const QString& oldText, const QString& newText,
                                              int contextLines, const std::atomic_bool* stop)>;

    // `compute` stands in for calculateUnifiedDiff in tests.
    explicit DiffJob(QObject* parent = nullptr, Compute compute = {});
    ~DiffJob() override;

    void start(const QString& oldText, const QString& newText, int contextLines);
    void cancel();
    bool running() const { return m_stop != nullptr; }

signals:
    void finished(const tandry::UnifiedDiff& diff);

private:
    Compute m_compute;
    std::shared_ptr<std::atomic_bool> m_stop; // the running diff's, shared with it
};

} // namespace tandry
