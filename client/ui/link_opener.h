#pragma once

#include <QString>
#include <functional>

namespace tandry {

// Where a link clicked in the client's text goes. The desktop program installs its opener, which opens only
// the addresses its scope allows; without one, a click opens nothing.
class LinkOpener {
public:
    using Handler = std::function<void(const QString& url)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void open(const QString& url) const;

private:
    Handler m_handler;
};

} // namespace tandry
