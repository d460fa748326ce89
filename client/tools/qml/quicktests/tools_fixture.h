#pragma once

#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QObject>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace tandry::testing {

// The navigator as the message screen sees it: where it is, and how often it was asked to go back.
class BackRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPath MEMBER m_currentPath NOTIFY changed)
    Q_PROPERTY(int backCount MEMBER m_backCount NOTIFY changed)
public:
    Q_INVOKABLE bool back() {
        ++m_backCount;
        emit changed();
        return true;
    }
    Q_INVOKABLE void setCurrentPath(const QString& path) {
        m_currentPath = path;
        emit changed();
    }
signals:
    void changed();

private:
    QString m_currentPath;
    int m_backCount = 0;
};

// The application root as the tool views and the message screen see it (`client.storage`, `client.sync`,
// `client.navigator`), over a store of its own, plus the tool cases of tool_cases.json.
class ToolsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)

public:
    ToolsFixture();
    ~ToolsFixture() override;

    QObject* storage() { return m_storage.get(); }
    QObject* sync() { return nullptr; }
    QObject* navigator() { return &m_navigator; }

    // Every case of tool_cases.json: {name, tool, children, metadata, fullView, expect}.
    Q_INVOKABLE QVariantList cases() const;
    Q_INVOKABLE QVariantMap caseNamed(const QString& name) const;
    // A session (created when new) gets a tool call, with its result when one is given, and its description
    // when not empty; the message's id.
    Q_INVOKABLE QString addToolCall(const QString& sessionId, const QString& name, const QVariant& input,
                                    const QVariant& result = {}, bool isError = false,
                                    const QString& description = {});
    Q_INVOKABLE QString addAgentText(const QString& sessionId, const QString& text);
    Q_INVOKABLE void removeSession(const QString& sessionId);

private:
    void ensureSession(const QString& sessionId);
    QString apply(const QString& sessionId, std::vector<NormalizedAgentItem> items);

    QTemporaryDir m_dir;
    std::unique_ptr<KeyValueStore> m_kv;
    std::unique_ptr<Persistence> m_persistence;
    std::unique_ptr<Storage> m_storage;
    BackRecorder m_navigator;
    int m_nextId = 0;
    double m_clock = 1000;
};

} // namespace tandry::testing
