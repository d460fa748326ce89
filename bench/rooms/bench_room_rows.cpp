// The Rooms conversation over a long thread: BM_OpenRoomThread/100 is the floor, /2000 the long thread, in
// the same run. rows_made counts the message rows the list made (only those in view and its cache), and
// ratio_to_floor compares the time from loading the screen to its first frame with the floor's (goal:
// rows_made about the same for both, ratio near 1, since rows off screen are never made).
#include "../support/gui_application.h"

#include "rooms/rooms_client.h"
#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"
#include "uicontext.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_RoomsPlugin)

using namespace tandry;

namespace {

UiContext& ui() {
    static FixedThemeSettings settings{QStringLiteral("light")};
    static UiContext context(settings);
    return context;
}

// The application root as the screen sees it: Rooms with one channel whose thread holds `count` messages.
class Client : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rooms READ rooms CONSTANT)
public:
    explicit Client(int count)
        : kv(dir.path(), QStringLiteral("rooms"))
        , client({&network, [] { return QString(); }, [] { return std::optional<AuthCredentials>(); }, &kv,
                  nullptr, QStringLiteral("bench")}) {
        RoomsStorage& storage = client.storage();
        const QJsonObject agent = storage.createAgent({{"name", "Coder"}});
        const QJsonObject channel = storage.createChannel("general", {agent.value("id").toString()});
        channelId = channel.value("id").toString();
        QList<QJsonObject> messages;
        for (int i = 0; i < count; ++i)
            messages.append(
                {{"id", QString("a-%1-x-abcd").arg(1765000000000 + qint64(i) * 1000)},
                 {"role", "assistant"},
                 {"authorName", "Coder"},
                 {"content",
                  QString("Reply %1: @Coder the build at https://ci.example/run/%1 is green.").arg(i)}});
        storage.appendMessagesToThread(channel.value("threadId").toString(), "local", messages);
    }
    QObject* rooms() { return &client; }
    QString channelId;

private:
    QTemporaryDir dir;
    QNetworkAccessManager network;
    KeyValueStore kv;
    RoomsClient client;
};

int countRows(QQuickItem* item) {
    int n = 0;
    for (QQuickItem* child : item->childItems()) {
        if (child->property("messageId").isValid() && child->isVisible())
            ++n;
        n += countRows(child);
    }
    return n;
}

double openMs(int count, int* rows) {
    Client client(count);
    QQuickView view;
    ui().install(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 720);
    view.setInitialProperties(
        {{"client", QVariant::fromValue<QObject*>(&client)}, {"channelId", client.channelId}});
    QElapsedTimer timer;
    timer.start();
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Rooms/RoomConversation.qml")));
    view.show();
    bool drawn = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { drawn = true; });
    while (!drawn && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *rows = view.rootObject() ? countRows(view.rootObject()) : -1;
    return ms;
}

void BM_OpenRoomThread(benchmark::State& state) {
    bench::ensureGuiApplication("bench_room_rows");
    int rows = 0, floorRows = 0;
    double total = 0, floorTotal = 0;
    for (auto _ : state) {
        floorTotal += openMs(100, &floorRows);
        total += openMs(int(state.range(0)), &rows);
    }
    state.counters["rows_made"] = rows;
    state.counters["floor_rows_made"] = floorRows;
    state.counters["ratio_to_floor"] = floorTotal > 0 ? total / floorTotal : 0;
}

} // namespace

BENCHMARK(BM_OpenRoomThread)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

#include "bench_room_rows.moc"
