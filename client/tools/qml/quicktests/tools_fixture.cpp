/*
 * Gives QML tests a real Storage over a temporary directory, with no sync engine behind it. The
 * add methods build normalized agent items and hand them to apply, which creates the session if
 * needed and wraps them in one record. m_clock supplies both times and ids and moves on with each
 * record, so records stay in order and ids stay distinct.
 */
#include "tools_fixture.h"

#include <QFile>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandry::testing {
namespace {

QJsonValue jsonOf(const QVariant& value) {
    // A QJSValue is unwrapped first, so that objects and arrays made in QML become JSON objects
    // and arrays.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return QJsonValue::fromVariant(value.value<QJSValue>().toVariant());
    return QJsonValue::fromVariant(value);
}

} // namespace

ToolsFixture::ToolsFixture() {
    // Each layer holds on to the one before it. The members are declared in this same order, so
    // they are destroyed in reverse, with the directory last.
    m_kv = std::make_unique<KeyValueStore>(m_dir.path(), QStringLiteral("default"));
    m_persistence = std::make_unique<Persistence>(*m_kv);
    Storage::Hooks hooks;
    hooks.standalone = true;
    hooks.makeLocalId = [this] {
        return QStringLiteral("local-%1").arg(++m_nextId);
    };
    m_storage = std::make_unique<Storage>(*m_persistence, hooks);
}

ToolsFixture::~ToolsFixture() = default;

QVariantList ToolsFixture::cases() const {
    QFile file(QStringLiteral(FIXTURE_DIR "/tool_cases.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("tool_cases.json is missing");
    return QJsonDocument::fromJson(file.readAll()).array().toVariantList();
}

// Reads the file again on each call. The first match wins; an unknown name gives a warning and an
// empty map.
QVariantMap ToolsFixture::caseNamed(const QString& name) const {
    for (const QVariant& entry : cases())
        if (entry.toMap().value("name").toString() == name)
            return entry.toMap();
    qWarning("No tool case named %s", qPrintable(name));
    return {};
}

void ToolsFixture::ensureSession(const QString& sessionId) {
    if (m_storage->session(sessionId))
        return;
    Session session;
    session.record = {
        {"id", sessionId}, {"createdAt", 1}, {"updatedAt", 1}, {"active", true}, {"activeAt", 1}};
    session.metadata = QJsonObject{{"path", "/home/me/repo"}, {"host", "laptop"}};
    // The sessions already in storage are passed along with the new one.
    std::vector<Session> all = m_storage->allSessions();
    all.push_back(session);
    m_storage->applySessions(all);
}

QString ToolsFixture::apply(const QString& sessionId, std::vector<NormalizedAgentItem> items) {
    ensureSession(sessionId);
    NormalizedMessage record;
    // Id and time use the clock before it advances: the first record is record-1000 at 1000, the
    // next record-2000 at 2000.
    record.id = QStringLiteral("record-%1").arg(m_clock);
    record.createdAt = m_clock;
    m_clock += 1000;
    record.content = AgentContent{std::move(items), std::nullopt};
    const ApplyMessagesResult result = m_storage->applyMessages(sessionId, {record});
    // Empty when storage reports no changed message.
    return result.changed.isEmpty() ? QString() : result.changed.last();
}

QString ToolsFixture::addToolCall(const QString& sessionId, const QString& name, const QVariant& input,
                                  const QVariant& result, bool isError, const QString& description) {
    // Taken before apply moves the clock, and reused for the result: call-1000 travels in
    // record-1000 and its result in record-2000, paired by this id.
    const QString callId = QStringLiteral("call-%1").arg(m_clock);
    const std::optional<QString> told = description.isEmpty() ? std::nullopt : std::optional(description);
    const QString messageId =
        apply(sessionId, {NormalizedToolCall{callId, name, jsonOf(input), told, callId + "u", {}}});
    // Without a result the call stays open, which is how a test gets a running tool.
    if (result.isValid() && !result.isNull())
        apply(sessionId, {NormalizedToolResult{callId, jsonOf(result), isError, callId + "r", {}, {}}});
    return messageId;
}

QString ToolsFixture::addAgentText(const QString& sessionId, const QString& text) {
    return apply(sessionId, {NormalizedText{text, QStringLiteral("t-%1").arg(m_clock), {}}});
}

void ToolsFixture::removeSession(const QString& sessionId) {
    m_storage->deleteSession(sessionId);
}

} // namespace tandry::testing
