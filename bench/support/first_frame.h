#pragma once

// One QML component made in a shown window, timed from its creation to the first frame that draws it ready:
// what a user waits for when a card, a reply or a diff appears. The benches of big content compare such a
// time with the same component over a small input, made in the same run.

#include "gui_application.h"
#include "resident_memory.h"

#include "uicontext.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <ctime>
#include <functional>
#include <memory>

namespace bench {

inline double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct FrameCost {
    double wallMs = 0;
    double cpuMs = 0; // the GUI thread's processor time: steadier on a busy machine
    bool shown = false;
};

// A 1000 x 800 window with the program's theme and QML modules, in which components are made one at a time.
class FrameStage {
public:
    explicit FrameStage(const char* program)
        : m_application(program) {
        static tandry::FixedThemeSettings settings{QStringLiteral("light")};
        static tandry::UiContext context(settings);
        context.install(m_engine);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window.resize(1000, 800);
        m_window.show();
    }

    QQmlEngine& engine() { return m_engine; }
    QQuickWindow& window() { return m_window; }

    // Makes `source` (a QML document) with `properties` at the window's top, `width` wide, and waits for a
    // frame after `ready` holds for it (by default: it has a height). The item stays until the next call or
    // clear().
    FrameCost show(const QByteArray& source, const QVariantMap& properties, qreal width = 800,
                   std::function<bool(QQuickItem*)> ready = {}) {
        clear();
        if (!ready)
            ready = [](QQuickItem* item) {
                return item->height() > 0;
            };
        QQmlComponent component(&m_engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/bench/FirstFrame.qml")));
        bool framed = false;
        const auto connection =
            QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [&] { framed = true; });
        FrameCost cost;
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = threadCpuMilliseconds();
        m_item.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!m_item) {
            qWarning("%s", qPrintable(component.errorString()));
            QObject::disconnect(connection);
            return cost;
        }
        m_item->setWidth(width);
        m_item->setParentItem(m_window.contentItem());
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 600000) {
            framed = false;
            m_window.requestUpdate();
            while (!framed && limit.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (ready(m_item.get())) {
                cost.shown = true;
                break;
            }
        }
        cost.cpuMs = threadCpuMilliseconds() - cpu0;
        cost.wallMs = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        return cost;
    }

    QQuickItem* item() const { return m_item.get(); }

    // Drops the shown item and lets the window draw without it.
    void clear() {
        if (!m_item)
            return;
        m_item.reset();
        bool framed = false;
        const auto connection =
            QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [&] { framed = true; });
        m_window.requestUpdate();
        QElapsedTimer limit;
        limit.start();
        while (!framed && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(connection);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    // Made before the engine and the window, which need the application.
    struct Application {
        explicit Application(const char* program) { ensureGuiApplication(program); }
    } m_application;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_item;
};

// Whether an item named `name` is drawn somewhere under `item`.
inline bool drawsItemNamed(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == name && item->height() > 0)
        return true;
    for (QQuickItem* child : item->childItems())
        if (drawsItemNamed(child, name))
            return true;
    return false;
}

// A reply of about `bytes` characters mixing every block kind and span style, varied so that nothing repeats.
inline QString mixedReply(qsizetype bytes) {
    QString text;
    text.reserve(bytes + 4096);
    for (int i = 0; text.size() < bytes; ++i) {
        const QString n = QString::number(i);
        text += QStringLiteral("## Section %1: what changed\n\n").arg(n);
        text +=
            QStringLiteral("The **reducer** now keeps *message %1* in place and reports `rows` that moved; "
                           "see https://example.com/issues/%1 and docs.tandry.app/sync/%1.\n")
                .arg(n);
        text += QStringLiteral(
                    "- First item %1 with `code`\n- Second item with **bold** text\n1. One\n2. Two\n\n")
                    .arg(n);
        text +=
            QStringLiteral("| Case | Before | After |\n|---|---:|---:|\n| run %1 | 12.4 ms | 0.3 ms |\n\n")
                .arg(n);
        text +=
            QStringLiteral("```ts\nconst value%1 = await load({ id: %1 });\nconsole.log(value%1);\n```\n\n")
                .arg(n);
        text += QStringLiteral("> A quoted line about session %1.\n\n").arg(n);
    }
    return text;
}

// `lines` lines of code-like text.
inline QString codeLines(int lines, const QString& prefix = QStringLiteral("value")) {
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("    const %1%2 = compute(%2, \"row %2\");\n").arg(prefix).arg(i);
    return text;
}

} // namespace bench
