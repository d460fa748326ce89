#include "app/run.h"

#include "app/app_page.h"
#include "app/client_root.h"
#include "app/context_thread.h"
#include "app/desktop_notifier.h"
#include "app/page_cycle.h"
#include "app/ready_report.h"
#include "app/shell_window.h"
#include "embeddedplayer.h"
#include "native/client_paths.h"
#include "native/single_instance.h"
#include "native/siri_state.h"
#include "rooms/models/rooms_notices.h"
#include "rooms/rooms_client.h"
#include "uisetup.h"
#include "voice/voice_config.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MachinesPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FriendsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_RoomsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_AgentsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DevPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ShellPlugin)

namespace tandry::shell {

namespace {

int signalPipe[2] = {-1, -1};

// While the application object is being built, a fatal Qt error (no platform plugin can start, no display)
// ends the program the way every other start-up failure does: one line and exit code 101, not an abort.
QtMessageHandler previousMessageHandler = nullptr;

void stopOnStartFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        previousMessageHandler(type, context, message);
        return;
    }
    const QString error = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    std::fprintf(stderr, "running the application failed: %s\n", qPrintable(error));
    std::fflush(stderr);
    std::_Exit(101);
}

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the program as Quit does, so the session manager's logout exits cleanly with 0.
void quitOnTerminationSignals(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        [[maybe_unused]] const auto ignored = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QIcon windowIcon(const ApplicationContext& context) {
    const int side = context.windowIconSize;
    const QImage image(reinterpret_cast<const uchar*>(context.windowIconRgba.constData()), side, side,
                       QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// The icon shown while a session waits for a permission answer: the normal one with a dot in its corner.
QIcon activeWindowIcon(const QIcon& normal) {
    QPixmap pixmap = normal.pixmap(128, 128);
    if (pixmap.isNull())
        return normal;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = pixmap.width() * 0.38;
    const QRectF dot(pixmap.width() - side - 2, 2, side, side);
    painter.setPen(QPen(Qt::white, side * 0.12));
    painter.setBrush(QColor(0xff, 0x95, 0x00));
    painter.drawEllipse(dot);
    return QIcon(pixmap);
}

// The one argument the program accepts: a "tandry:" link handed over by the desktop.
QString linkArgument(int argc, char** argv) {
    if (argc < 2)
        return {};
    const QString argument = QString::fromLocal8Bit(argv[1]);
    return argument.startsWith(QLatin1String("tandry:"), Qt::CaseInsensitive) ? argument : QString();
}

// Minimised, hidden, shown and focused: the engine hears of every change (see AppPresence).
void followWindowCondition(QWindow& window, ClientRoot& client) {
    const auto report = [&window, &client] {
        const QWindow::Visibility visibility = window.visibility();
        client.setWindowCondition(WindowCondition{window.isVisible() && visibility != QWindow::Hidden,
                                                  visibility == QWindow::Minimized, window.isActive()});
    };
    QObject::connect(&window, &QWindow::visibilityChanged, &client, report);
    QObject::connect(&window, &QWindow::activeChanged, &client, report);
    report();
}

// Starts the fonts' registration and sees it finished before the application object goes.
struct BackgroundUiFonts {
    BackgroundUiFonts() { startLoadingUiFonts(); }
    ~BackgroundUiFonts() { loadUiFonts(); }
    BackgroundUiFonts(const BackgroundUiFonts&) = delete;
    BackgroundUiFonts& operator=(const BackgroundUiFonts&) = delete;
};

} // namespace

int run(int argc, char** argv, const ContextFactory& makeContext) {
    // Read once and out of the environment before anything can start a program that would inherit it; every
    // page, also one rebuilt after a sign-out, is handed this copy.
    const QString voiceKey = voice::takeVoiceKeyFromEnvironment();
    // Qt takes the first thread that touches it for the main thread: make sure that is this one, not the
    // context thread.
    QThread::currentThread();
    auto created = createContextOnThread(makeContext);
    if (auto* error = std::get_if<ContextThreadError>(&created)) {
        std::fprintf(stderr, "%s\n", qPrintable(error->message));
        return error->exitCode;
    }
    const auto context = std::move(std::get<std::unique_ptr<ApplicationContext>>(created));

    prepareEmbeddedPlayers();
    previousMessageHandler = qInstallMessageHandler(stopOnStartFailure);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    QGuiApplication::setApplicationName(context->config.identity.productName);
    QGuiApplication::setApplicationVersion(context->config.identity.version);
    QGuiApplication::setWindowIcon(windowIcon(*context));
    QGuiApplication::setDesktopFileName(QStringLiteral("tandry"));

    // A named instance (the demo) keeps credentials and documents apart from the user's own.
    QString instanceError;
    const std::optional<ClientInstance> clientInstance = currentClientInstance(&instanceError);
    if (!clientInstance) {
        std::fprintf(stderr, "tandry: %s\n", qPrintable(instanceError));
        return 2;
    }

    const QString link = linkArgument(argc, argv);
    // One Tandry per user and instance. Without a private folder for the socket this launch simply runs on
    // its own.
    std::optional<SingleInstance> instance;
    if (const auto socketPath = SingleInstance::defaultSocketPath(clientInstance->name)) {
        instance.emplace(*socketPath);
        switch (instance->launch(link)) {
        case SingleInstance::Launch::Running:
            break;
        case SingleInstance::Launch::Forwarded:
            return 0;
        case SingleInstance::Launch::Unanswered:
            std::fprintf(stderr, "tandry: another Tandry is running but did not answer\n");
            return 1;
        }
    } else {
        std::fprintf(stderr, "tandry: no private folder for the single-instance socket\n");
    }

    // The bundled fonts register on a worker thread while the rest starts; the window waits only for what is
    // left when it creates its first text (ShellWindow::create).
    const BackgroundUiFonts fonts;

    RootStatus status;
    DesktopNotifier notifier;
    const QIcon normalIcon = QGuiApplication::windowIcon();
    const QIcon waitingIcon = activeWindowIcon(normalIcon);
    const bool ownInstance = clientInstance->name.isEmpty();
    quitOnTerminationSignals(&app);

    // The page: rebuilt, as a browser reloads, after a sign-out or a change of server.
    PageCycle pages(*context, *clientInstance, status, voiceKey);
    // Rooms replies notify too, except in the thread on screen while the window is in front; they belong to
    // the page's Rooms store and go before it.
    std::unique_ptr<rooms::RoomsNotices> roomsNotices;
    QObject::connect(&pages, &PageCycle::pageEnding, &app, [&roomsNotices] { roomsNotices.reset(); });
    QObject::connect(&pages, &PageCycle::pageCreated, &app, [&](AppPage* page) {
        ClientRoot& client = page->client();
        QObject::connect(&client, &ClientRoot::notificationRequested, &notifier, &DesktopNotifier::notify);
        RoomsStorage& roomsStorage = qobject_cast<RoomsClient*>(client.roomsObject())->storage();
        roomsNotices = std::make_unique<rooms::RoomsNotices>(roomsStorage, [&pages] {
            const QQuickWindow* window = pages.page() ? pages.page()->shell().mainWindow() : nullptr;
            return window && window->isActive();
        });
        QObject::connect(roomsNotices.get(), &rooms::RoomsNotices::notificationRequested, &notifier,
                         &DesktopNotifier::notify);
        // The window icon tells, as the page icon did, that a session waits for a permission answer.
        QGuiApplication::setWindowIcon(normalIcon);
        QObject::connect(page, &AppPage::permissionWaitingChanged, &app, [&](bool active) {
            QGuiApplication::setWindowIcon(active ? waitingIcon : normalIcon);
        });
        // Running inside the desktop program is what lets the Siri extension read a snapshot. It reads one,
        // the user's own account's: a named instance (the demo) never replaces it.
        if (ownInstance)
            client.startSiriBridge([](const QString& json) { return siri_write_state(json); });
    });
    QObject::connect(&pages, &PageCycle::windowCreated, &app, [](AppPage* page) {
        if (QQuickWindow* window = page->shell().mainWindow()) {
            followWindowCondition(*window, page->client());
            reportReadyFrames(*window, page->client());
        }
    });
    QObject::connect(&pages, &PageCycle::windowFailed, &app, [] {
        std::fprintf(stderr, "the main window could not be created\n");
        QCoreApplication::exit(101);
    });

    // A click brings the window forward and opens the session the notification belongs to.
    QObject::connect(&notifier, &DesktopNotifier::activated, &app, [&pages](const QJsonObject& data) {
        AppPage* page = pages.page();
        if (!page || page->ending())
            return;
        if (QQuickWindow* window = page->shell().mainWindow()) {
            window->showNormal();
            window->raise();
            window->requestActivate();
        }
        // A Rooms reply opens the channel or agent whose thread it is.
        const QString roomsThread = data.value(QStringLiteral("roomsThreadId")).toString();
        if (!roomsThread.isEmpty()) {
            ClientRoot& client = page->client();
            RoomsStorage& roomsStorage = qobject_cast<RoomsClient*>(client.roomsObject())->storage();
            client.navigator().openDeepLink(rooms::RoomsNotices::routeFor(roomsStorage, roomsThread));
            return;
        }
        page->shell().openSession(data.value(QStringLiteral("sessionId")).toString());
    });
    if (instance)
        QObject::connect(&*instance, &SingleInstance::messageReceived, &pages, &PageCycle::openLink);

    // Once the loop is ready: the client, the window with the start link, then the set-up hook (the
    // app-group probe).
    QTimer::singleShot(0, &app, [&pages, link] { pages.start(link, [] { runAppGroupProbe(); }); });
    return app.exec();
}

} // namespace tandry::shell
