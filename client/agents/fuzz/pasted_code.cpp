// What the user pastes when the browser cannot come back, and the return addresses of the vendor's sign-in:
// never a crash; a code is only ever taken with a state, only an address to "/callback" counts, and the
// values of a return address (and of the authorization address this program writes) come back exactly as
// they were encoded.
#include "agents/pkce.h"
#include "fuzz_support.h"

#include <QUrlQuery>

#include <cstdint>
#include <cstdlib>

using namespace tandry::agents;
using tandry::fuzz::check;

namespace {

const QString kState = QStringLiteral("c3RhdGUtb2YtdGhpcy1mbG93LWJhc2U2NHVybC1zdGF0ZQ");

bool isEmpty(const CallbackParams& params) {
    return !params.code && !params.state && !params.error;
}

QString formEncoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Qt's URL decoding turns a noncharacter (U+FFFE, U+BFFFF, ...) into replacement characters: no sign-in code
// or state holds one, so the exact round trip is asked only of text without them.
bool hasNoncharacter(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (QChar::isNonCharacter(c))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // The pasted text, whole.
    const CallbackParams pasted = parsePastedCode(text, kState);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        check(isEmpty(pasted));
    } else if (trimmed.contains(u"://")) {
        const CallbackParams url = parseCallbackUrl(trimmed);
        check(pasted.code == url.code && pasted.state == url.state && pasted.error == url.error);
    } else {
        check(pasted.code && pasted.state && !pasted.error);
        if (!trimmed.contains(u'#'))
            check(*pasted.code == trimmed && *pasted.state == kState);
    }
    if (!isEmpty(parseCallbackUrl(text)))
        check(QUrl(text, QUrl::StrictMode).isValid() &&
              QUrl(text, QUrl::StrictMode).path().contains(u"/callback"));

    const CallbackOutcome outcome = judgeCallback(pasted, QStringLiteral("verifier"), kState);
    if (outcome == CallbackOutcome::Exchange)
        check(!pasted.error && pasted.code && !pasted.code->isEmpty() && pasted.state == kState);
    check(callbackOutcomeText(outcome).isEmpty() == (outcome == CallbackOutcome::Exchange));

    // The text's first two lines as a code and a state in the vendor's return address.
    const QStringList lines = text.split(u'\n');
    const QString code = lines.value(0);
    const QString state = lines.value(1);
    const CallbackParams back =
        parseCallbackUrl(QStringLiteral("http://127.0.0.1:53682/callback?code=") + formEncoded(code) +
                         QStringLiteral("&state=") + formEncoded(state));
    const bool exact = !hasNoncharacter(code) && !hasNoncharacter(state);
    check(!back.error && (!exact || (back.code == code && back.state == state)));

    // And as the state and the redirect address of the authorization address: each value is one parameter.
    OAuthConfig config;
    config.clientId = QStringLiteral("9d1c250a-e61b-44d9-88ed-5944d1962f5e");
    config.authorizeUrl = QStringLiteral("https://claude.ai/oauth/authorize");
    const QUrl authorize = buildAuthorizationUrl(config, QStringLiteral("challenge"), code, state);
    check(authorize.isValid());
    const QUrlQuery query(authorize.query(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%20")));
    const auto items = query.queryItems(QUrl::FullyDecoded);
    check(items.size() == 8 && items.at(6).first == u"state" && items.at(2).first == u"redirect_uri");
    check(!exact || (items.at(6).second == code && items.at(2).second == state));
    return 0;
}
