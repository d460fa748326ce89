/*
 * Checks the sign-in helpers by direct calls, in the order a flow uses them: fresh secrets, the
 * challenge derived from the verifier, the address to open, then the parameters read back from a
 * callback address or a pasted code. Parsing and judging are separate steps joined by
 * CallbackParams: parsing reports what was there, and judgeCallback weighs it against the stored
 * verifier and state. No listener or network takes part; the addresses are just text.
 */
#include "agents/pkce.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

using namespace tandry::agents;

// Test tables carry their values through Qt's meta type system, which has to know this type before
// the columns below use it.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPkce : public QObject {
    Q_OBJECT
private slots:
    void verifierAndStateAreFreshBase64Url() {
        // 43 characters is what 32 bytes come to in Base64url without padding: 256 bits at 6 bits
        // a character is 42.7, rounded up. The padded form would have 44 and fail on the equals
        // sign.
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const Pkce pkce = generatePKCE();
            const QString state = generateState();
            QVERIFY2(alphabet.match(pkce.verifier).hasMatch(), qPrintable(pkce.verifier));
            QVERIFY(alphabet.match(pkce.challenge).hasMatch());
            QVERIFY(alphabet.match(state).hasMatch());
            // Compares with the earlier rounds, verifiers and states together, so by the end 100
            // values have been found distinct across rounds.
            QVERIFY(!seen.contains(pkce.verifier) && !seen.contains(state));
            seen << pkce.verifier << state;
        }
    }

    // The hash is taken over the verifier's characters as they stand, not over the bytes they
    // encode, and written without padding. A fixed pair catches a slip in either, which random
    // values could not.
    void challengeIsS256OfTheVerifier() {
        // The worked example of RFC 7636, appendix B.
        QCOMPARE(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
                 QString("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void authorizationUrlKeepsItsOrder() {
        OAuthConfig config{"0f0e0d0c-0b0a-0908-0706-050403020100", "https://vendor.test/oauth/authorize",
                           "user:inference"};
        // The state holds a plus and an ampersand on purpose. Left as they are, the plus could be
        // read back as a blank and the ampersand would split the state in two.
        const QUrl url =
            buildAuthorizationUrl(config, "ch_al-lenge", "st+ate&x", "http://127.0.0.1:4321/callback");
        // Compared as encoded text, so the order of the parameters and the escaping both count;
        // the redirect address, for one, must have its colons and slashes escaped.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QString("https://vendor.test/oauth/authorize?client_id=0f0e0d0c-0b0a-0908-0706-050403020100"
                         "&response_type=code&redirect_uri=http%3A%2F%2F127.0.0.1%3A4321%2Fcallback"
                         "&scope=user%3Ainference&code_challenge=ch_al-lenge&code_challenge_method=S256"
                         "&state=st%2Bate%26x&code=true"));
    }

    void callbackParameters_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<std::optional<QString>>("error");
        // Absent, which is not the same as present but empty.
        const std::optional<QString> none;
        QTest::newRow("code and state")
            << "http://127.0.0.1:1/callback?code=abc&state=s1" << std::optional<QString>("abc")
            << std::optional<QString>("s1") << none;
        // Parsing does not let the error hide the code; that choice is left to judgeCallback.
        QTest::newRow("error with code")
            << "http://127.0.0.1:1/callback?code=abc&state=s1&error=access_denied"
            << std::optional<QString>("abc") << std::optional<QString>("s1")
            << std::optional<QString>("access_denied");
        // A bare plus means a blank and has to be replaced before the percent codes are decoded:
        // a%2Bb+c becomes "a+b c". The other way round, the decoded plus would turn into a blank
        // as well.
        QTest::newRow("encoded values")
            << "http://h/callback?code=a%2Bb+c&state=x%26y" << std::optional<QString>("a+b c")
            << std::optional<QString>("x&y") << none;
        // The query is a good one, but the path is not /callback, so none of it is taken.
        QTest::newRow("other path") << "http://h/elsewhere?code=abc&state=s1" << none << none << none;
        QTest::newRow("unreadable") << "::not a url" << none << none << none;
    }
    void callbackParameters() {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<QString>, state);
        QFETCH(std::optional<QString>, error);
        const CallbackParams params = parseCallbackUrl(url);
        QCOMPARE(params.code, code);
        QCOMPARE(params.state, state);
        QCOMPARE(params.error, error);
    }

    // The other rows each change one thing in the "good" row, so the outcome can be put down to
    // that change.
    void callbackOutcomes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        // Code, verifier and state are all in order here, and the error still decides. The text is
        // a fixed one, not the provider's "denied".
        QTest::newRow("error wins over code")
            << "http://h/callback?code=c&state=s&error=denied"
            << "v"
            << "s" << int(CallbackOutcome::Denied) << "Authorization was denied";
        // An empty verifier means that none was stored, so the code could not be exchanged.
        QTest::newRow("no stored verifier")
            << "http://h/callback?code=c&state=s"
            << ""
            << "s" << int(CallbackOutcome::Incomplete) << "Failed to load authentication page";
        QTest::newRow("no code") << "http://h/callback?state=s"
                                 << "v"
                                 << "s" << int(CallbackOutcome::Incomplete)
                                 << "Failed to load authentication page";
        QTest::newRow("wrong state") << "http://h/callback?code=c&state=other"
                                     << "v"
                                     << "s" << int(CallbackOutcome::StateMismatch)
                                     << "Security validation failed. Please try again";
        // Exchange is the go-ahead and has no text to show.
        QTest::newRow("good") << "http://h/callback?code=c&state=s"
                              << "v"
                              << "s" << int(CallbackOutcome::Exchange) << "";
    }
    void callbackOutcomes() {
        QFETCH(QString, url);
        QFETCH(QString, verifier);
        QFETCH(QString, state);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        const CallbackOutcome got = judgeCallback(parseCallbackUrl(url), verifier, state);
        QCOMPARE(int(got), outcome);
        QCOMPARE(callbackOutcomeText(got), text);
    }

    void pastedCodes() {
        // The blanks are trimmed and the rest is split at the hash: "abc" is the code and "s2" the
        // state, even though the flow's own state is "s1".
        CallbackParams hashed = parsePastedCode(" abc#s2 ", "s1");
        QCOMPARE(hashed.code, std::optional<QString>("abc"));
        QCOMPARE(hashed.state, std::optional<QString>("s2")); // checked against the flow's, not assumed
        // A bare code brings no state along and is given the flow's, so the later state comparison
        // says nothing about it.
        CallbackParams bare = parsePastedCode("abc", "s1");
        QCOMPARE(bare.state, std::optional<QString>("s1"));
        // A whole callback address is recognised too, and the state in it is kept over the flow's.
        CallbackParams address = parsePastedCode("http://127.0.0.1:9/callback?code=z&state=s9", "s1");
        QCOMPARE(address.code, std::optional<QString>("z"));
        QCOMPARE(address.state, std::optional<QString>("s9"));
        QVERIFY(!parsePastedCode("   ", "s1").code);
    }
};

QTEST_GUILESS_MAIN(TestPkce)
#include "test_pkce.moc"
