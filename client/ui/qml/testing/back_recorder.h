#pragma once

#include <QObject>
#include <QString>

namespace tandry::testing {

// The navigator as the message screen sees it: where it is, and how often it was asked to go back.
class BackRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPath MEMBER m_currentPath NOTIFY changed)
    Q_PROPERTY(int backCount MEMBER m_backCount NOTIFY changed)
public:
    Q_INVOKABLE bool back() {
        ++m_backCount;
        emit changed();
        return true;
    }
    Q_INVOKABLE void setCurrentPath(const QString& path) {
        m_currentPath = path;
        emit changed();
    }
signals:
    void changed();

private:
    QString m_currentPath;
    int m_backCount = 0;
};

} // namespace tandry::testing
