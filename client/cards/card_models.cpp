/*
 * Gives the QML cards what they show and carries the user's presses back. A tool card is computed
 * from its inputs when it is read. The permission prompt and the question picker send answers
 * through the PermissionLedger of the current Sync and announce their state again when the ledger
 * reports on their own session and request. Setters compare with the value they hold first, so the
 * same data given again does not disturb the screen. CardFiles reads a message's attachments from
 * the store and writes files for opening or saving.
 */
#include "cards/card_models.h"

#include "cards/attachment_files.h"
#include "cards/card_text.h"
#include "cards/permission_buttons.h"
#include "cards/permission_ledger.h"
#include "cards/tool_card.h"
#include "cards/tool_json.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace tandry {

namespace {

// Anything but an object, null included, becomes "no metadata", which is kept apart from an empty
// object.
ToolMetadata metadataOf(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

} // namespace

// ---- ToolCardModel

void ToolCardModel::setTool(const QVariantMap& tool) {
    if (tool == tool_)
        return;
    tool_ = tool;
    invalidate();
}

void ToolCardModel::setMetadata(const QJsonValue& metadata) {
    if (metadata == metadata_)
        return;
    metadata_ = metadata;
    invalidate();
}

void ToolCardModel::setChildren(const QVariantList& children) {
    if (children == children_)
        return;
    children_ = children;
    invalidate();
}

// Only marks the result as old; the work waits for the next card() or header(). The flag has to be
// set before the signals, because a handler may read the card at once and would otherwise get the
// old one.
void ToolCardModel::invalidate() {
    stale_ = true;
    emit inputChanged();
    emit cardChanged();
}

QVariantMap ToolCardModel::card() const {
    compute();
    return card_;
}

QVariantMap ToolCardModel::header() const {
    compute();
    return header_;
}

QString ToolCardModel::elapsedText(double createdAtMs, double nowMs) {
    return formatElapsed(elapsedSeconds(createdAtMs, nowMs));
}

void ToolCardModel::compute() const {
    if (!stale_)
        return;
    // One flag covers both maps, so both are filled in this same run whichever getter asked.
    stale_ = false;
    const ToolCall tool = toolCallFromMap(QJsonObject::fromVariantMap(tool_));
    const ToolCardState s =
        toolCardState(tool, metadataOf(metadata_), messagesFromMaps(QJsonArray::fromVariantList(children_)));
    QVariantList images;
    // Images are handed on as data addresses, the form decodeDataUrl() reads back: type
    // "image/png" with data "AAAA" becomes "data:image/png;base64,AAAA".
    for (const ResultImage& image : s.resultImages)
        images.append(QStringLiteral("data:%1;base64,%2").arg(image.mimeType, image.data));
    // QML finds these values by key, so a key renamed here without its readers gives undefined
    // there and no compile error.
    card_ = QVariantMap{{"title", s.title},
                        {"status", s.status},
                        {"subtitle", s.subtitle},
                        {"icon", s.icon},
                        {"iconIsKnown", s.iconIsKnown},
                        {"minimal", s.minimal},
                        {"noStatus", s.noStatus},
                        {"hideDefaultError", s.hideDefaultError},
                        {"isToolUseError", s.isToolUseError},
                        {"mark", markName(s.mark)},
                        {"showElapsed", s.showElapsed},
                        {"resultImages", images},
                        {"genericErrorOnly", s.genericErrorOnly},
                        {"inputText", s.inputText},
                        {"outputText", s.outputText},
                        {"showOutput", s.showOutput},
                        {"errorAfterView", s.errorAfterView},
                        {"errorText", s.errorText},
                        {"hasPermission", tool.permission.has_value()}};
    // The header depends on the tool alone; metadata and children do not enter it.
    const ToolHeaderState header = toolHeaderState(tool);
    header_ = QVariantMap{{"title", header.title}, {"subtitle", header.subtitle}, {"icon", header.icon}};
}

// ---- PermissionPromptModel

PermissionPromptModel::PermissionPromptModel(QObject* parent)
    : QObject(parent) {
    // An input change is also a state change, so setters emit inputChanged alone and listeners of
    // stateChanged still hear of it.
    connect(this, &PermissionPromptModel::inputChanged, this, &PermissionPromptModel::stateChanged);
    // Announced some other way: the next session update compares with nothing.
    connect(this, &PermissionPromptModel::stateChanged, this, [this] { shown_.reset(); });
}

// The values a session update is compared by. A new property that depends on the session has to be
// added here, or an update that changes only that property is not announced.
PermissionPromptModel::StateShown PermissionPromptModel::stateNow() const {
    return {style(), busyKey(), pending(), locked(), canAnswer(), sentCount_};
}

void PermissionPromptModel::setSync(Sync* engine) {
    if (engine == sync_)
        return;
    // The old engine's connections are cut while sync_ and ledger_ still point to it; after the
    // assignment below they could no longer be reached, and its signals would keep arriving.
    if (ledger_)
        disconnect(ledger_, nullptr, this, nullptr);
    if (sync_)
        disconnect(&sync_->storage(), nullptr, this, nullptr);
    sync_ = engine;
    if (sync_)
        connect(&sync_->storage(), &Storage::sessionUpdated, this, [this](const QString& sessionId) {
            if (sessionId != sessionId_)
                return;
            // Session updates can come for reasons the prompt does not show, so only a difference
            // is announced. An empty shown_ equals no state, so the first update after any other
            // announcement always gets through.
            const StateShown now = stateNow();
            if (shown_ == now)
                return;
            emit stateChanged();
            // Must follow the emit: the constructor's handler clears shown_ during it. Stored
            // earlier, the state would be lost and each update of this session would be announced.
            shown_ = now;
        });
    ledger_ = sync_ ? &PermissionLedger::of(*sync_) : nullptr;
    if (ledger_) {
        connect(ledger_, &PermissionLedger::changed, this, &PermissionPromptModel::onLedgerChanged);
        connect(ledger_, &PermissionLedger::failed, this,
                [this](const QString& session, const QString& request) {
                    // Several prompts may listen to one ledger; a failure concerns only the one
                    // showing that request.
                    if (session == sessionId_ && request == requestId())
                        emit answerFailed();
                });
    }
    emit inputChanged();
}

void PermissionPromptModel::onLedgerChanged(const QString& sessionId, const QString& requestId) {
    if (sessionId == sessionId_ && requestId == this->requestId())
        emit stateChanged();
}

QString PermissionPromptModel::requestId() const {
    return permission_.value(QStringLiteral("id")).toString();
}

void PermissionPromptModel::setPermission(const QVariantMap& permission) {
    // The same request given again (its row's data re-read) keeps the rows, and the keyboard's place on them.
    if (permission == permission_)
        return;
    permission_ = permission;
    emit inputChanged();
}

bool PermissionPromptModel::pending() const {
    return permission_.value(QStringLiteral("status")).toString() == QLatin1String("pending");
}

QString PermissionPromptModel::busyKey() const {
    return ledger_ ? ledger_->inFlight(sessionId_, requestId()) : QString();
}

// A session that is not in the store, or no engine at all, does not forbid answering; press()
// still needs a ledger.
bool PermissionPromptModel::canAnswer() const {
    const Session* session = sync_ ? sync_->storage().session(sessionId_) : nullptr;
    return !session || mayAnswerPermissions(session->record);
}

bool PermissionPromptModel::locked() const {
    // After a delivered answer, until the agent state says the request is over, a second one would only race
    // the first.
    return !pending() || !canAnswer() || (ledger_ && ledger_->busy(sessionId_, requestId()));
}

// Both the tool's name and the metadata's flavor decide; a missing flavor is passed on as an empty
// string, and any result other than Codex is shown as "claude".
QString PermissionPromptModel::style() const {
    const QString flavor = metadata_.toObject().value(QStringLiteral("flavor")).toString();
    return permissionStyle(toolName_, flavor) == PermissionStyle::Codex ? QStringLiteral("codex")
                                                                        : QStringLiteral("claude");
}

QVariantList PermissionPromptModel::buttons() const {
    const QString flavor = metadata_.toObject().value(QStringLiteral("flavor")).toString();
    // The permission is wrapped in an otherwise empty tool call so that the tool cards' parser can
    // read it. If that yields none, a default permission still gives the buttons something to work
    // from.
    const ToolCall parsed =
        toolCallFromMap(QJsonObject{{"permission", QJsonObject::fromVariantMap(permission_)}});
    const ToolPermission permission = parsed.permission.value_or(ToolPermission{});
    QVariantList rows;
    for (const PermissionButton& b :
         permissionButtons(permissionStyle(toolName_, flavor), toolName_, toolInput_, permission))
        rows.append(QVariantMap{{"key", b.key},
                                {"label", b.label},
                                {"colour", b.colour},
                                {"marked", b.marked},
                                {"faded", b.faded}});
    return rows;
}

bool PermissionPromptModel::press(const QString& key) {
    // The order matters: the ledger is asked to answer only once the prompt is known to be
    // unlocked. A refusal leaves the count alone and announces nothing.
    if (locked() || !ledger_ || !ledger_->answer(sessionId_, requestId(), key, toolName_, toolInput_))
        return false;
    // Raised before the signal, so that listeners already see the new count.
    ++sentCount_;
    emit stateChanged();
    return true;
}

// ---- QuestionPickerModel

QuestionPickerModel::QuestionPickerModel(QObject* parent)
    : QObject(parent) {
    connect(this, &QuestionPickerModel::inputChanged, this, &QuestionPickerModel::stateChanged);
}

void QuestionPickerModel::setSync(Sync* engine) {
    if (engine == sync_)
        return;
    if (ledger_)
        disconnect(ledger_, nullptr, this, nullptr);
    // Unlike the permission prompt, the picker does not watch the store: whether its request is
    // pending reaches it through setStatus().
    sync_ = engine;
    ledger_ = sync_ ? &PermissionLedger::of(*sync_) : nullptr;
    if (ledger_)
        connect(ledger_, &PermissionLedger::changed, this,
                [this](const QString& session, const QString& request) {
                    if (session == sessionId_ && request == permissionId_)
                        emit stateChanged();
                });
    emit inputChanged();
}

void QuestionPickerModel::setSessionId(const QString& id) {
    if (sessionId_ == id)
        return;
    sessionId_ = id;
    // Choices made for another session's request must not carry over, and they go before the
    // signal so that no listener sees them beside the new id.
    clearChoices();
    emit inputChanged();
}

void QuestionPickerModel::setPermissionId(const QString& id) {
    if (permissionId_ == id)
        return;
    permissionId_ = id;
    clearChoices();
    emit inputChanged();
}

void QuestionPickerModel::clearChoices() {
    // Building the answers anew from the same questions drops the selection and keeps the parsed
    // questions, so the tool input need not be set again.
    answers_ = QuestionAnswers(answers_.questions());
    ++revision_;
}

void QuestionPickerModel::setStatus(const QString& status) {
    if (status_ == status)
        return;
    status_ = status;
    emit stateChanged();
}

bool QuestionPickerModel::submitting() const {
    // Once the request is no longer pending, the ledger's view of it stops counting and the
    // spinner ends.
    if (!ledger_ || !pending())
        return false;
    return ledger_->busy(sessionId_, permissionId_);
}

void QuestionPickerModel::setToolInput(const QJsonValue& input) {
    // The same input again keeps the choices made so far. While there are no questions, even an
    // equal input is parsed and announced; a different one starts with nothing chosen.
    if (toolInput_ == input && !answers_.questions().isEmpty())
        return;
    toolInput_ = input;
    answers_ = QuestionAnswers(parseQuestions(input));
    emit inputChanged();
}

// Positions in this list and in each "options" list are the indexes isSelected() and choose()
// take, so the order must stay that of answers_.
QVariantList QuestionPickerModel::questions() const {
    QVariantList list;
    const QList<Question>& questions = answers_.questions();
    for (int i = 0; i < questions.size(); ++i) {
        const Question& q = questions.at(i);
        QVariantList options;
        for (const QuestionOption& o : q.options)
            options.append(QVariantMap{{"label", o.label}, {"description", o.description}});
        list.append(QVariantMap{{"header", q.header},
                                {"question", q.question},
                                {"multiSelect", q.multiSelect},
                                {"options", options}});
    }
    return list;
}

bool QuestionPickerModel::isSelected(int question, int option) const {
    return answers_.isSelected(question, option);
}

void QuestionPickerModel::choose(int question, int option) {
    // While an answer is on its way the selection is frozen, so that the screen keeps showing what
    // was sent.
    if (!pending() || submitting())
        return;
    answers_.choose(question, option);
    ++revision_;
    emit stateChanged();
}

bool QuestionPickerModel::send() {
    // On success the spinner stays until the request stops being pending; on failure it can be sent again.
    return canSend() && ledger_ &&
           ledger_->answerQuestion(sessionId_, permissionId_, answers_.answerRecord());
}

// ---- CardFiles

CardFiles::CardFiles(QObject* parent)
    : QObject(parent)
    , folder_(attachmentFolder()) {
}

// Both keys are present in the result even when the engine, session or message is not found; their
// lists are then empty.
QVariantMap CardFiles::attachments(QObject* sync, const QString& sessionId, const QString& messageId) const {
    QVariantList images, files;
    // Gives null for a null pointer or an object of another class, which the next line treats as
    // no engine.
    const auto* engine = qobject_cast<Sync*>(sync);
    const SessionMessages* session = engine ? engine->storage().sessionMessages(sessionId) : nullptr;
    const MessagePtr message = session && !messageId.isEmpty() ? session->messages.find(messageId) : nullptr;
    // Only the user's own text messages are looked at for attachments; other kinds give empty
    // lists.
    if (message && message->kind == Message::Kind::UserText) {
        for (const ImageAttachment& image : message->images.value_or(QList<ImageAttachment>()))
            images.append(QVariantMap{{"mimeType", image.mimeType}, {"data", image.data}});
        for (const FileAttachment& file : message->files.value_or(QList<FileAttachment>()))
            files.append(QVariantMap{{"name", file.name}, {"mimeType", file.mimeType}, {"data", file.data}});
    }
    return {{"images", images}, {"files", files}};
}

QString CardFiles::writeAttachment(const QString& mimeType, const QString& base64) const {
    // folder_ was read once in the constructor, so a later setAttachmentFolder() does not reach
    // this object.
    const auto path = tandry::writeAttachment(folder_, mimeType, base64);
    return path ? QUrl::fromLocalFile(*path).toString() : QString();
}

QString CardFiles::suggestedImageName(const QString& source) const {
    return savedImageNameFor(source, QDateTime::currentMSecsSinceEpoch());
}

bool CardFiles::saveImage(const QString& source, const QUrl& target) const {
    // Only data addresses hold the bytes themselves; a web address decodes to nothing and is
    // refused before the target is touched.
    const auto image = decodeDataUrl(source);
    if (!image || !target.isLocalFile())
        return false;
    QFile file(target.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // QFile buffers its writes, so a full disk may show only at the flush; success needs both the
    // full count and the flush.
    return file.write(image->bytes) == image->bytes.size() && file.flush();
}

} // namespace tandry
