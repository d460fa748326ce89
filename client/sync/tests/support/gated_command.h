#pragma once

#include <QCoroTask>
#include <utility>

#include "connection/deferred.h"

#include <QList>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace tandry::testing {

// An asynchronous command whose every run waits until the test finishes or fails it.
class GatedCommand {
public:
    QCoro::Task<> run(QVariant value = {}) {
        values.append(value);
        Deferred<bool> gate;
        m_gates.push_back(gate);
        co_await gate;
    }
    int started() const { return int(values.size()); }
    void succeed(int run) { m_gates.at(size_t(run)).resolve(true); }
    void fail(int run) {
        m_gates.at(size_t(run)).reject(std::make_exception_ptr(std::runtime_error("command failed")));
    }
    QVariantList values;

private:
    std::vector<Deferred<bool>> m_gates;
};

} // namespace tandry::testing
