#pragma once

#include "tools/tool_message_model.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct ToolMessageModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ToolMessageModel)
    QML_NAMED_ELEMENT(ToolMessageModel)
};

// What the tool views draw, for QML: which view a call gets and each view's texts, worked out in C++.
class ToolViewsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ToolViews)
    QML_SINGLETON

public:
    using QObject::QObject;
    // The view's name for a tool: the card's registry, or the full view's on the message screen; "" for none.
    Q_INVOKABLE QString viewFor(const QString& toolName, bool fullView) const;
    // The view's fields (see toolViewContent).
    Q_INVOKABLE QVariantMap content(const QString& view, const QVariant& tool, const QVariant& metadata,
                                    const QVariant& messages) const;
    // A command block's lines; an undefined stream was not given, null was given as nothing.
    Q_INVOKABLE QVariantMap commandLines(const QVariant& standardOutput, const QVariant& standardError,
                                         const QVariant& error, const QVariant& output,
                                         bool hideEmptyOutput) const;
    // The generic full view's sections.
    Q_INVOKABLE QVariantList fullViewSections(const QVariant& tool, const QVariant& messages,
                                              bool devMode) const;
    // The first piece of a long text: {text, hiddenLines}; the whole text when `whole` is set.
    Q_INVOKABLE QVariantMap piece(const QString& text, bool whole) const;
    // The same for a side of a diff, keeping the text's last line break as it is.
    Q_INVOKABLE QVariantMap linesPiece(const QString& text, bool whole) const;
    // The label of the button that shows the rest.
    Q_INVOKABLE QString moreLinesLabel(int hiddenLines) const;
    // The length in characters of the longest line of either text, for a sideways-scrolling diff.
    Q_INVOKABLE int longestLine(const QString& first, const QString& second) const;
};

} // namespace tandry
