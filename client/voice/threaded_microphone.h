#pragma once

#include "voice/audio_devices.h"

#include <QThread>

#include <functional>
#include <memory>

namespace tandry::voice {

// A microphone that captures on a thread of its own, so that reading the device never waits behind the GUI
// thread's layout and rendering (nor they behind it). The capture source is made, opened, read and closed on
// that thread; its chunks and its loss arrive on the owner's thread, in order. Opening and closing wait for
// the capture thread.
class ThreadedMicrophone : public Microphone {
    Q_OBJECT
public:
    // Makes the capture source; called on the capture thread.
    using Factory = std::function<std::unique_ptr<Microphone>()>;
    explicit ThreadedMicrophone(Factory make, QObject* parent = nullptr);
    ~ThreadedMicrophone() override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }

    // The thread the source captures on (for tests).
    QThread* captureThread() { return &m_thread; }

private:
    // Runs `work` on the capture thread and waits for it.
    void onCaptureThread(const std::function<void()>& work);

    Factory m_make;
    QThread m_thread;
    QObject* m_context = nullptr;         // lives on the capture thread
    std::unique_ptr<Microphone> m_source; // made, used and deleted on the capture thread
    bool m_open = false;
    quint64 m_generation = 0; // chunks of an earlier opening still under way are dropped
};

} // namespace tandry::voice
