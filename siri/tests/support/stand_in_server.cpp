/*
 * Runs a small HTTP server inside the test process. One thread accepts connections and hands each
 * to a worker thread, which reads a single request, records it, looks up the reply set for its
 * method and target, sends that and closes. Replies, recorded requests and the worker list are
 * shared between these threads and the test, guarded by one mutex. A test sets a reply with on()
 * before making the call that needs it, then inspects what arrived.
 */
#include "support/stand_in_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace siri_test {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// send may take only part of the data, so the loop resumes at the first unsent byte. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE that would kill the test run.
void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name))
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lower(h.first) == lower(name); });
}

StandInServer::StandInServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below writes the chosen one back into
    // address, so parallel test runs do not collide.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("bind/listen");
    port_ = ntohs(address.sin_port);
    // Started last, once the listener is ready and port_ is set. Clients may connect even before
    // the first poll, as the listen queue holds them.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

StandInServer::~StandInServer() {
    stopping_ = true;
    stopped_.notify_all();
    // The acceptor goes first because it alone adds to workers_; after this join the vector can be
    // walked without the lock.
    acceptor_.join();
    for (auto& worker : workers_)
        worker.join();
    ::close(listener_);
}

std::string StandInServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void StandInServer::on(const std::string& method, const std::string& target, Reply reply) {
    std::lock_guard lock(mutex_);
    // A later call for the same method and target replaces the earlier reply. The target must
    // match the request line byte for byte, percent escapes included.
    replies_[method + " " + target] = std::move(reply);
}

std::vector<RecordedRequest> StandInServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> StandInServer::requestsTo(const std::string& method,
                                                       const std::string& target) const {
    std::vector<RecordedRequest> out;
    // Works on the copy that requests() takes under the lock. Holding mutex_ here as well would
    // deadlock, since it is not recursive.
    for (auto& r : requests())
        if (r.method == method && r.target == target)
            out.push_back(r);
    return out;
}

void StandInServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // Waits at most 20 ms at a time, so the loop notices stopping_ even when nobody connects;
        // a bare accept would block.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, connection] { serve(connection); });
    }
}

void StandInServer::serve(int connection) {
    std::string data;
    char buffer[4096];
    // Appends whatever one recv yields, up to 4096 bytes. False means the peer closed, the read
    // failed or the server is stopping.
    auto readMore = [&] {
        pollfd p{connection, POLLIN, 0};
        while (!stopping_) {
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return false;
                data.append(buffer, static_cast<std::size_t>(n));
                return true;
            }
        }
        return false;
    };
    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) {
            ::close(connection);
            // A connection that ends before its blank line leaves no recorded request.
            return;
        }

    RecordedRequest request;
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // For "GET /v1/sessions HTTP/1.1" the spaces are at 3 and 16, so the target is the 16 - 3 - 1
    // = 12 characters from index 4.
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::size_t contentLength = 0;
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
        if (lower(line.substr(0, colon)) == "content-length")
            contentLength = std::stoul(value);
    }
    // Part of the body may already have arrived with the head. If the peer stops early, the
    // shorter body is still recorded.
    while (data.size() < headerEnd + 4 + contentLength)
        if (!readMore())
            break;
    request.body = data.substr(headerEnd + 4, contentLength);

    Reply reply{404, "{}", false};
    {
        std::lock_guard lock(mutex_);
        // Recorded before answering, so a client that has its answer can count on finding its
        // request in the list.
        requests_.push_back(request);
        if (const auto it = replies_.find(request.method + " " + request.target); it != replies_.end())
            reply = it->second;
    }
    if (reply.hang) {
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return stopping_.load(); });
    } else {
        const std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " Stand-in\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (reply.drip.count() == 0) {
            sendAll(connection, head + reply.body);
        } else {
            sendAll(connection, head);
            for (const char byte : reply.body) {
                std::unique_lock lock(mutex_);
                if (stopped_.wait_for(lock, reply.drip, [this] { return stopping_.load(); }))
                    break;
                // Unlocked before sending, so a slow drip does not hold up other workers or the
                // test.
                lock.unlock();
                if (::send(connection, &byte, 1, MSG_NOSIGNAL) != 1)
                    break;
            }
        }
    }
    ::close(connection);
}

} // namespace siri_test
