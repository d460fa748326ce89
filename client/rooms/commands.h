#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace tandry {

class RoomsStorage;

namespace rooms {

struct CommandInfo {
    QString name;
    QString hint;
    QString description;
};
// The listed commands, in the order /help and the suggestion bar show them ("/wf" is not listed).
const QList<CommandInfo>& commandList();
// Suggestions while the composer holds "/" and no blank: the commands whose name starts with the text.
QList<CommandInfo> commandSuggestions(const QString& composerText);

// What a command needs from the screen it runs in.
struct CommandContext {
    RoomsStorage& storage;
    QString threadId; // the open thread; empty when none is open
    // Sends a user message through the dispatch, as if typed.
    std::function<void(const QString& text)> send;
    // Schedules a local notification; a failure is ignored.
    std::function<void(const QString& title, const QString& body, qint64 delayMs, const QJsonObject& data)>
        notify;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// Runs `text` (the composer's text) when it is one of the commands and nothing is attached; returns whether
// it was handled. Anything else is left to be sent as an ordinary message.
bool runCommand(CommandContext& context, const QString& text, bool hasAttachments = false);

} // namespace rooms
} // namespace tandry
