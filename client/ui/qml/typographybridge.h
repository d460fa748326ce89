#pragma once

#include "ui/layout.h"

#include <QFont>
#include <QObject>
#include <QQmlEngine>

namespace tandry {

// Font faces and layout metrics for QML: `font: Typography.font(Typography.header, 17)`.
class TypographyBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Typography)
    QML_SINGLETON
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(QString logo READ logo CONSTANT)
    Q_PROPERTY(QString mono READ mono CONSTANT)
    Q_PROPERTY(QString spaceMono READ spaceMono CONSTANT)
    Q_PROPERTY(QString systemMono READ systemMono CONSTANT)
    Q_PROPERTY(int headerHeight READ headerHeight CONSTANT)
    Q_PROPERTY(int maxWidth READ maxWidth CONSTANT)
    Q_PROPERTY(int headerMaxWidth READ headerMaxWidth CONSTANT)

public:
    using QObject::QObject;

    QString body() const { return getDefaultFont(); }
    QString header() const { return getDefaultFont(QStringLiteral("semiBold")); }
    QString logo() const { return getLogoFont(); }
    QString mono() const { return getMonoFont(); }
    QString spaceMono() const { return QLatin1String(kSpaceMonoFace); }
    QString systemMono() const { return QLatin1String(kSystemMonoFace); }
    int headerHeight() const { return kHeaderHeight; }
    int maxWidth() const { return kLayoutMaxWidth; }
    int headerMaxWidth() const { return kLayoutHeaderMaxWidth; }

    Q_INVOKABLE QString defaultFace(const QString& weight = QStringLiteral("regular")) const {
        return getDefaultFont(weight);
    }
    Q_INVOKABLE QString monoFace(const QString& weight = QStringLiteral("regular")) const {
        return getMonoFont(weight);
    }
    // The font of a face name at a pixel size, with extra letter spacing in pixels and, when not negative, a
    // weight (QFont::Weight) in place of the face's own.
    Q_INVOKABLE QFont font(const QString& face, qreal pixelSize, qreal letterSpacing = 0,
                           int weight = -1) const;
    Q_INVOKABLE QString layoutType(qreal width, qreal height) const {
        return determineLayoutType(width, height);
    }
    Q_INVOKABLE QString breakpoint(qreal width) const { return breakpointFor(width); }
    // The screen's class ("tablet" from a 9-inch diagonal at 160 points per inch), fixed for the session; not
    // the window's layout class.
    Q_INVOKABLE QString deviceType() const;
};

} // namespace tandry
