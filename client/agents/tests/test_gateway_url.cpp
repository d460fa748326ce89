/*
 * Pins down how gateway addresses are read, as tables of input and expected result. The functions
 * build on one idea of an address: whether it is local, whether it may therefore be dialled
 * directly, which WebSocket address OpenClaw gets, and when two spellings mean the same gateway.
 * They are called directly with strings, so no gateway or network is needed, and the rows do not
 * depend on each other.
 */
#include "agents/gateway_url.h"

#include <QTest>

using namespace tandry::agents;

class TestGatewayUrl : public QObject {
    Q_OBJECT
private slots:
    void localAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("localhost") << "http://localhost:8787" << true;
        QTest::newRow("localhost upper case") << "http://LOCALHOST:8787/" << true;
        QTest::newRow("loopback v4") << "http://127.0.0.1:8787" << true;
        QTest::newRow("loopback v6") << "ws://[::1]:18789" << true;
        QTest::newRow("tailnet address") << "http://100.64.1.2:8787" << true;
        QTest::newRow("tailnet over wss") << "wss://100.101.102.103" << true;
        QTest::newRow("first of the shared space") << "ws://100.64.0.0:1" << true;
        QTest::newRow("last of the shared space") << "ws://100.127.255.255:1" << true;
        QTest::newRow("100. below the shared space") << "ws://100.63.255.255:1" << false;
        QTest::newRow("100. above the shared space") << "ws://100.128.0.1:1" << false;
        QTest::newRow("public 100. address") << "http://100.1.2.3:8787" << false;
        // The host has to be judged as a whole: a check of its beginning alone would take this
        // name and the next one for local addresses.
        QTest::newRow("host name starting 100.") << "http://100.evil.com" << false;
        QTest::newRow("100. address as a sub-domain") << "http://100.64.1.2.evil.com" << false;
        QTest::newRow("other private address") << "http://192.168.1.5:8787" << false;
        QTest::newRow("localhost as a sub-domain") << "http://localhost.evil.com" << false;
        QTest::newRow("public host") << "https://gateway.example.com" << false;
        QTest::newRow("no scheme") << "127.0.0.1:18789" << false;
        // The host alone would pass; it is the scheme that rules this one out.
        QTest::newRow("file scheme") << "file://localhost/etc/passwd" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("padded") << "  http://127.0.0.1:1  " << true;
    }
    void localAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QCOMPARE(isLocalGatewayUrl(url), local);
    }

    // Two conditions must hold for a direct try: the address is local, and from an https page its
    // scheme is https or wss as well.
    void securePageNeedsSecureGateway_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("securePage");
        QTest::addColumn<bool>("direct");
        QTest::newRow("http from this program") << "http://127.0.0.1:8787" << false << true;
        QTest::newRow("ws from this program") << "ws://127.0.0.1:18789" << false << true;
        QTest::newRow("http from an https page") << "http://127.0.0.1:8787" << true << false;
        // The upper-case scheme shows that the check ignores case.
        QTest::newRow("https from an https page") << "HTTPS://127.0.0.1:8787" << true << true;
        QTest::newRow("wss from an https page") << "wss://127.0.0.1:8787" << true << true;
        // A secure scheme does not help a host that is not local.
        QTest::newRow("remote never") << "https://example.com" << false << false;
    }
    void securePageNeedsSecureGateway() {
        QFETCH(QString, url);
        QFETCH(bool, securePage);
        QFETCH(bool, direct);
        QCOMPARE(tryGatewayDirectly(url, securePage), direct);
    }

    void openClawAddress_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address");
        QTest::newRow("no scheme") << "127.0.0.1:18789"
                                   << "ws://127.0.0.1:18789";
        QTest::newRow("https with slash") << " https://gw.example.com/ "
                                          << "wss://gw.example.com";
        QTest::newRow("http") << "http://127.0.0.1:18789"
                              << "ws://127.0.0.1:18789";
        QTest::newRow("ws stays") << "ws://127.0.0.1:1/"
                                  << "ws://127.0.0.1:1";
        QTest::newRow("wss stays") << "wss://h"
                                   << "wss://h";
    }
    void openClawAddress() {
        QFETCH(QString, url);
        QFETCH(QString, address);
        QCOMPARE(openClawSocketAddress(url), address);
    }

    // The addresses the token may go to are compared as the gateway they dial.
    void gatewayIdentities_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("http and ws dial the same") << "http://127.0.0.1:18789/"
                                                   << "ws://127.0.0.1:18789" << true;
        QTest::newRow("no scheme is ws") << " 127.0.0.1:18789 "
                                         << "ws://127.0.0.1:18789" << true;
        // Case is ignored for the scheme and the host; the rows below show that security, port and
        // path still tell gateways apart.
        QTest::newRow("case of scheme and host") << "WS://LocalHost:1"
                                                 << "ws://localhost:1" << true;
        QTest::newRow("https and wss") << "https://gw.example.com"
                                       << "wss://gw.example.com/" << true;
        QTest::newRow("secure or not") << "wss://h:1"
                                       << "ws://h:1" << false;
        QTest::newRow("another port") << "ws://127.0.0.1:18789"
                                      << "ws://127.0.0.1:18790" << false;
        QTest::newRow("another path") << "ws://h:1/a"
                                      << "ws://h:1/b" << false;
    }
    void gatewayIdentities() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only equality is checked, so the form of the identity itself may change without touching
        // these rows.
        QCOMPARE(gatewayIdentity(a) == gatewayIdentity(b), same);
    }

    // With or without a trailing slash, the base address gets exactly one slash before "message".
    void messageEndpoint() {
        QCOMPARE(gatewayMessageUrl("http://127.0.0.1:8787/"), QString("http://127.0.0.1:8787/message"));
        QCOMPARE(gatewayMessageUrl("http://127.0.0.1:8787"), QString("http://127.0.0.1:8787/message"));
    }
};

QTEST_GUILESS_MAIN(TestGatewayUrl)
#include "test_gateway_url.moc"
