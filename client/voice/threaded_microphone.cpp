/*
 * Wraps a Microphone so that it works on its own thread. Calls are passed to that thread through
 * m_context and block until done, while chunks and loss come back as queued signals. m_open and
 * m_generation are touched on the owner's thread, apart from signals still in transit.
 */
#include "voice/threaded_microphone.h"

#include <QMetaObject>

namespace tandry::voice {

ThreadedMicrophone::ThreadedMicrophone(Factory make, QObject* parent)
    : Microphone(parent)
    , m_make(std::move(make)) {
    m_thread.setObjectName(QStringLiteral("microphone"));
    // It has no parent because Qt refuses to move an object with a parent to another thread.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

ThreadedMicrophone::~ThreadedMicrophone() {
    close();
    onCaptureThread([this] { m_source.reset(); });
    m_thread.quit();
    m_thread.wait();
}

void ThreadedMicrophone::onCaptureThread(const std::function<void()>& work) {
    if (!m_thread.isRunning())
        return;
    // Blocking keeps references captured by the work valid; calling this from the capture thread
    // itself would deadlock.
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

bool ThreadedMicrophone::open() {
    if (m_open)
        return true;
    const quint64 generation = ++m_generation;
    bool opened = false;
    onCaptureThread([this, generation, &opened] {
        if (!m_source) {
            m_source = m_make ? m_make() : nullptr;
            if (!m_source)
                return;
        }
        // Reopening reuses the source, so the old connections, which hold the previous generation,
        // are removed first.
        m_source->disconnect(this);
        connect(m_source.get(), &Microphone::captured, this, [this, generation](const QByteArray& pcm) {
            if (m_open && generation == m_generation)
                emit captured(pcm);
        });
        connect(m_source.get(), &Microphone::lost, this, [this, generation](const QString& message) {
            if (!m_open || generation != m_generation)
                return;
            m_open = false;
            emit lost(message);
        });
        opened = m_source->open();
    });
    m_open = opened;
    return opened;
}

void ThreadedMicrophone::close() {
    if (!m_open)
        return;
    m_open = false;
    ++m_generation;
    onCaptureThread([this] {
        if (m_source)
            m_source->close();
    });
}

} // namespace tandry::voice
