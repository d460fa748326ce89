#pragma once
// The window's frame over a client root, shown the way the program shows it, for the end-to-end tests.
#include "uicontext.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickView>
#include <QSize>
#include <QTest>
#include <QUrl>

namespace tandry::testing {

// False when the frame did not load or the window was never shown. `ui` must outlive the view.
inline bool showFrame(QQuickView& view, UiContext& ui, QObject* root, QSize size) {
    ui.install(*view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{"client", QVariant::fromValue(root)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Frame/AppFrame.qml")));
    if (view.status() != QQuickView::Ready)
        return false;
    view.resize(size);
    view.show();
    view.requestActivate();
    return QTest::qWaitForWindowExposed(&view);
}

} // namespace tandry::testing
