#pragma once

#include "ui/link_opener.h"

#include <QObject>
#include <QQmlEngine>

namespace tandry {

// `Links` for QML: text views hand clicked links to the page-wide LinkOpener.
class LinksBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON

public:
    // Takes the opener handed over by useOpener() (QML builds singletons with this constructor).
    explicit LinksBridge(QObject* parent = nullptr);
    // The page-wide opener handed to singletons created from now on (owned by the caller).
    static void useOpener(LinkOpener* opener);

    Q_INVOKABLE void open(const QString& url);

private:
    LinkOpener* m_opener = nullptr;
};

} // namespace tandry
