/*
 * Invokes one of six fixed editing methods on a QObject by name, through Qt's meta-object system.
 */
#include "ui/edit_actions.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

namespace tandry {

bool runEditAction(QObject* target, const QString& action) {
    static const QStringList actions{QStringLiteral("undo"),  QStringLiteral("redo"),
                                     QStringLiteral("cut"),   QStringLiteral("copy"),
                                     QStringLiteral("paste"), QStringLiteral("selectAll")};
    if (!target || !actions.contains(action))
        return false;
    const QMetaObject* meta = target->metaObject();
    const QByteArray signature = action.toLatin1() + "()";
    // The signature must match exactly, as in "copy()", so a method that needs arguments is not
    // found and the action returns false.
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    return meta->method(index).invoke(target, Qt::DirectConnection);
}

} // namespace tandry
