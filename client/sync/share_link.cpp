/*
 * Writes and reads links that hold a token in the query and a base64url key in the fragment, using
 * form decoding for both when reading.
 */
#include "sync/share_link.h"

#include "encryption/encoding.h"

#include <QUrl>
#include <QUrlQuery>

namespace tandry {

namespace {

// Reads one form parameter ("+" is a space, percent escapes decoded).
QString formValue(const QString& form, const QString& name) {
    QString formText = form;
    // QUrlQuery leaves "+" alone, so it is replaced before parsing. A literal plus written as %2B
    // is decoded only afterwards and survives.
    formText.replace(u'+', u' ');
    const QUrlQuery query(formText);
    if (!query.hasQueryItem(name))
        return {};
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

QString buildSessionShareLink(const QString& token, QByteArrayView key, const QString& origin) {
    return origin + QStringLiteral("/session/join?t=") + QString::fromLatin1(QUrl::toPercentEncoding(token)) +
           QStringLiteral("#k=") + encodeBase64(key, Base64Variant::Url);
}

std::optional<SessionShareLink> parseSessionShareLink(const QString& text) {
    const int hash = int(text.indexOf(u'#'));
    // The fragment is cut off first, so a "?" inside it is not taken for the start of the query.
    const QString beforeHash = hash < 0 ? text : text.left(hash);
    const QString fragment = hash < 0 ? QString() : text.mid(hash + 1);
    const int question = int(beforeHash.indexOf(u'?'));
    const QString query = question < 0 ? QString() : beforeHash.mid(question + 1);
    const QString token = formValue(query, QStringLiteral("t"));
    const QString key = formValue(fragment, QStringLiteral("k"));
    if (token.isEmpty() || key.isEmpty())
        return std::nullopt;
    return SessionShareLink{token, key};
}

} // namespace tandry
