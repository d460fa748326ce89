#pragma once

#include "cards/card_models.h"
#include "cards/delivery_mark.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ToolCardModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ToolCardModel)
    QML_NAMED_ELEMENT(ToolCardModel)
};

struct PermissionPromptModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::PermissionPromptModel)
    QML_NAMED_ELEMENT(PermissionPromptModel)
};

struct QuestionPickerModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::QuestionPickerModel)
    QML_NAMED_ELEMENT(QuestionPickerModel)
};

struct DeliveryMarkForeign {
    Q_GADGET
    QML_FOREIGN(tandry::DeliveryMark)
    QML_NAMED_ELEMENT(DeliveryMark)
};

struct CardFilesForeign {
    Q_GADGET
    QML_FOREIGN(tandry::CardFiles)
    QML_NAMED_ELEMENT(CardFiles)
};

// The one image viewer of the program: the image it shows (empty when closed). ImageViewerHost draws it.
class ImageViewerState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ImageViewer)
    QML_SINGLETON
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
public:
    using QObject::QObject;
    QString source() const { return source_; }
    Q_INVOKABLE void open(const QString& source) {
        source_ = source;
        emit sourceChanged();
    }
    Q_INVOKABLE void close() { open(QString()); }

signals:
    void sourceChanged();

private:
    QString source_;
};

// Texts and actions of the message cards for QML.
class CardTextQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardText)
    QML_SINGLETON
public:
    using QObject::QObject;
    // The line of an agent event card.
    Q_INVOKABLE QString eventText(const QVariantMap& event) const;
    // Sends an option's title as a new message of the session; a failure is the sync engine's to report.
    Q_INVOKABLE void sendOption(QObject* sync, const QString& sessionId, const QString& title) const;
    // {isToolUseError, errorMessage} of an error text.
    Q_INVOKABLE QVariantMap toolUseError(const QVariant& text) const;
    // What a card shows of a long input or output: {text, hiddenLines}, the first piece unless `whole`.
    Q_INVOKABLE QVariantMap piece(const QString& text, bool whole) const;
    // The label of the button that shows the rest.
    Q_INVOKABLE QString moreLinesLabel(int hiddenLines) const;
    // The first `maxLines` lines (at most about `maxChars` characters) of a text: {text, hiddenLines}. What a
    // box cut off at a small height lays out, so that a huge text is never laid out only to be clipped.
    Q_INVOKABLE QVariantMap head(const QString& text, int maxLines, int maxChars) const;
};
