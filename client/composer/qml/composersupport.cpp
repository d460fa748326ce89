#include "composersupport.h"

#include <QMetaMethod>

namespace tandry::composer {

namespace {
// receivers() is protected; naming it through a subclass gives a member pointer usable on any QObject.
struct ReceiverCount : QObject {
    using QObject::receivers;
};
} // namespace

bool ComposerSupport::handled(QObject* object, const QString& signalName) const {
    if (!object)
        return false;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || QString::fromLatin1(method.name()) != signalName)
            continue;
        const QByteArray signature = QByteArray::number(QSIGNAL_CODE) + method.methodSignature();
        const auto count = &ReceiverCount::receivers;
        return (object->*count)(signature.constData()) > 0;
    }
    return false;
}

} // namespace tandry::composer
