#include "connection/single_request.h"

#include <QCoroSignal>
#include <QMetaObject>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tandry {
namespace {

class SingleCall;

void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The request as the transfer thread takes it: plain copies, nothing shared with the event loop.
struct Plan {
    std::string method;
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
    qint64 maxAnswerBytes = 0;
};

// How a transfer ended, handed back to the event loop.
struct Outcome {
    CURLcode code = CURLE_OK;
    long status = 0;
    QByteArray body;
    bool tooLarge = false;
    bool headTooLarge = false;
    bool sent = false;
};

// What the transfer thread and the call on the event loop share. The call may end first (its scope ended, or
// the program is closing): it then leaves, and the thread, told to stop, finds nobody to hand its outcome to.
class Exchange {
public:
    // The transfer thread, between the transfer's steps.
    bool cancelled() const { return m_cancelled.load(); }
    void markSent() { m_sent.store(true); }
    bool sent() const { return m_sent.load(); }

    // The call ends: nothing is handed to it any more, and the transfer stops at once.
    void leave() {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
        m_cancelled.store(true);
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }
    void setReceiver(SingleCall* receiver) {
        const std::lock_guard lock(m_mutex);
        m_receiver = receiver;
    }
    // Whether the transfer may start; from then on leave() can wake it.
    bool attach(CURLM* multi) {
        const std::lock_guard lock(m_mutex);
        m_multi = multi;
        return !m_cancelled.load();
    }
    void detach() {
        const std::lock_guard lock(m_mutex);
        m_multi = nullptr;
    }
    void hand(Outcome outcome);
    void finish() { m_finished.store(true); }
    bool finished() const { return m_finished.load(); }

private:
    std::mutex m_mutex;
    SingleCall* m_receiver = nullptr; // lives on the event loop; cleared before it goes
    CURLM* m_multi = nullptr;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_finished{false};
};

// The transfer threads. Each call has its own (a turn of an agent may take half an hour, so they cannot queue
// behind each other in a pool); the ended ones are joined when the next starts, and the rest when the program
// closes, after they were told to stop.
class TransferThreads {
public:
    static TransferThreads& instance() {
        static TransferThreads threads;
        return threads;
    }
    ~TransferThreads() {
        const std::lock_guard lock(m_mutex);
        for (Running& running : m_running)
            running.exchange->leave();
        for (Running& running : m_running)
            running.thread.join();
    }
    void start(std::shared_ptr<Exchange> exchange, Plan plan);

private:
    struct Running {
        std::shared_ptr<Exchange> exchange;
        std::thread thread;
    };
    std::mutex m_mutex;
    std::vector<Running> m_running;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* target);
std::size_t takeHead(char* data, std::size_t size, std::size_t count, void* target);

struct Sink {
    QByteArray body;
    qint64 limit = 0;
    qint64 head = 0;
    bool tooLarge = false;
    bool headTooLarge = false;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto* sink = static_cast<Sink*>(target);
    const auto bytes = qint64(size * count);
    if (bytes > sink->limit - sink->body.size()) {
        sink->tooLarge = true;
        return 0; // stops the transfer
    }
    sink->body.append(data, bytes);
    return std::size_t(bytes);
}

std::size_t takeHead(char*, std::size_t size, std::size_t count, void* target) {
    auto* sink = static_cast<Sink*>(target);
    sink->head += qint64(size * count);
    if (sink->head > limits::kAnswerHead) {
        sink->headTooLarge = true;
        return 0;
    }
    return size * count;
}

// Called once the connection is open, right before the request is written: from here on the peer may hold it.
int requestLeaves(void* target, char*, char*, int, int) {
    static_cast<Exchange*>(target)->markSent();
    return CURL_PREREQFUNC_OK;
}

Outcome transfer(const Plan& plan, Exchange& exchange) {
    Outcome outcome;
    outcome.code = CURLE_ABORTED_BY_CALLBACK;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!easy || !multi) {
        outcome.code = CURLE_OUT_OF_MEMORY;
        return outcome;
    }
    curl_slist* list = nullptr;
    for (const std::string& header : plan.headers)
        list = curl_slist_append(list, header.c_str());
    // No "Expect: 100-continue" wait; the connection is closed after this one exchange.
    list = curl_slist_append(list, "Expect:");
    list = curl_slist_append(list, "Connection: close");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, &curl_slist_free_all);

    Sink sink;
    sink.limit = plan.maxAnswerBytes;
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, plan.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // like the rest of the program: no proxy from the environment
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, plan.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, plan.timeoutMs);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(plan.maxAnswerBytes)); // an announced length
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &takeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &takeHead);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &requestLeaves);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &exchange);
    if (plan.method == "POST")
        curl_easy_setopt(c, CURLOPT_POST, 1L);
    else
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, plan.method.c_str());
    if (plan.method == "POST" || !plan.body.empty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(plan.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, plan.body.data());
    }

    curl_multi_add_handle(multi.get(), c);
    if (exchange.attach(multi.get())) {
        int running = 1;
        while (!exchange.cancelled()) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK || running == 0)
                break;
            // Wakes early for the transfer's own timers and for leave().
            if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE)
                outcome.code = message->data.result;
    }
    exchange.detach();
    curl_multi_remove_handle(multi.get(), c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.body = std::move(sink.body);
    outcome.tooLarge = sink.tooLarge || outcome.code == CURLE_FILESIZE_EXCEEDED;
    outcome.headTooLarge = sink.headTooLarge;
    outcome.sent = exchange.sent();
    return outcome;
}

void TransferThreads::start(std::shared_ptr<Exchange> exchange, Plan plan) {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->exchange->finished()) {
            it->thread.join();
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
    std::thread thread([exchange, plan = std::move(plan)] {
        exchange->hand(transfer(plan, *exchange));
        exchange->finish();
    });
    m_running.push_back({std::move(exchange), std::move(thread)});
}

// Lives on the event loop and waits there for the transfer thread's outcome.
class SingleCall : public QObject {
    Q_OBJECT
public:
    explicit SingleCall(SingleRequest request)
        : m_request(std::move(request)) {}

    ~SingleCall() override { m_exchange->leave(); }

    void start() {
        const QUrl& url = m_request.url;
        const bool web = url.scheme() == u"https" || url.scheme() == u"http";
        if (!url.isValid() || url.host().isEmpty() || !web)
            return fail(QStringLiteral("Invalid request address"));
        Plan plan;
        plan.method = m_request.method.toStdString();
        plan.url = url.toString(QUrl::FullyEncoded).toStdString();
        plan.headers.push_back("Accept: application/json");
        for (const auto& [name, value] : m_request.headers) {
            // A line break would start a header of the peer's choosing.
            if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n') ||
                name.contains('\0') || value.contains('\0'))
                return fail(QStringLiteral("Invalid request header"));
            plan.headers.push_back((name + ": " + value).toStdString());
        }
        plan.body = m_request.body.toStdString();
        plan.connectTimeoutMs = std::max(1, m_request.connectTimeoutMs);
        plan.timeoutMs = std::max(1, m_request.timeoutMs);
        plan.maxAnswerBytes = m_request.maxAnswerBytes;
        if (m_request.scope)
            connect(m_request.scope.data(), &QObject::destroyed, this, [this] {
                m_answer.aborted = true;
                m_answer.stage =
                    m_exchange->sent() ? SingleAnswer::Stage::Sent : SingleAnswer::Stage::NotSent;
                fail(QStringLiteral("aborted"));
            });
        ensureCurl();
        m_exchange->setReceiver(this);
        TransferThreads::instance().start(m_exchange, std::move(plan));
    }

    bool done() const { return m_done; }
    SingleAnswer answer() const { return m_answer; }

    void take(const Outcome& outcome) {
        if (m_done)
            return;
        if (outcome.code == CURLE_OK) {
            m_answer.stage = SingleAnswer::Stage::Answered;
            m_answer.status = int(outcome.status);
            m_answer.body = outcome.body;
            return end();
        }
        m_answer.stage = outcome.sent ? SingleAnswer::Stage::Sent : SingleAnswer::Stage::NotSent;
        if (outcome.tooLarge) {
            m_answer.tooLarge = true;
            return fail(answerTooLargeText(m_request.maxAnswerBytes));
        }
        if (outcome.headTooLarge)
            return fail(QStringLiteral("The answer's head is too large"));
        if (outcome.code == CURLE_OPERATION_TIMEDOUT) {
            m_answer.timedOut = true;
            return fail(QStringLiteral("timed out"));
        }
        fail(QString::fromUtf8(curl_easy_strerror(outcome.code)));
    }

signals:
    void finished();

private:
    void fail(const QString& error) {
        if (m_done)
            return;
        m_answer.error = error;
        end();
    }

    void end() {
        if (m_done)
            return;
        m_done = true;
        m_exchange->leave();
        emit finished();
    }

    SingleRequest m_request;
    std::shared_ptr<Exchange> m_exchange = std::make_shared<Exchange>();
    SingleAnswer m_answer;
    bool m_done = false;
};

void Exchange::hand(Outcome outcome) {
    const std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return;
    // Queued to the receiver: a receiver deleted before it runs takes its pending calls with it.
    SingleCall* receiver = m_receiver;
    QMetaObject::invokeMethod(
        receiver, [receiver, outcome = std::move(outcome)] { receiver->take(outcome); },
        Qt::QueuedConnection);
}

} // namespace

QCoro::Task<SingleAnswer> sendSingleRequest(SingleRequest request) {
    auto call = std::make_unique<SingleCall>(std::move(request));
    call->start();
    if (!call->done())
        co_await qCoro(call.get(), &SingleCall::finished);
    const SingleAnswer answer = call->answer();
    call.release()->deleteLater(); // it may still be inside the signal that ended it
    co_return answer;
}

} // namespace tandry

#include "single_request.moc"
