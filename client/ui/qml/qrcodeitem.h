#pragma once

#include "ui/qrmatrix.h"

#include <QColor>
#include <QQuickPaintedItem>

namespace tandry {

// The QR code picture: rounded modules and finder patterns drawn from libqrencode's matrix.
class QRCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QRCodeCanvas)
    // Not "data": that would hide every Item's list of children.
    Q_PROPERTY(QString qrData READ qrData WRITE setQrData NOTIFY dataChanged)
    Q_PROPERTY(QString errorCorrectionLevel READ level WRITE setLevel NOTIFY dataChanged)
    Q_PROPERTY(QColor foregroundColor MEMBER m_foreground NOTIFY colorsChanged)
    Q_PROPERTY(QColor backgroundColor MEMBER m_background NOTIFY colorsChanged)
    Q_PROPERTY(int modules READ modules NOTIFY dataChanged)

public:
    explicit QRCodeItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString qrData() const { return m_data; }
    void setQrData(const QString& data);
    QString level() const { return m_level; }
    void setLevel(const QString& level);
    int modules() const { return m_matrix ? m_matrix->size() : 0; }

Q_SIGNALS:
    void dataChanged();
    void colorsChanged();

private:
    void encode();

    QString m_data;
    QString m_level = QStringLiteral("medium");
    QColor m_foreground = Qt::black;
    QColor m_background = Qt::white;
    std::optional<QRMatrix> m_matrix;
};

} // namespace tandry
