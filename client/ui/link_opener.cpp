/*
 * Hands non-blank links, untrimmed, to the handler when one is installed.
 */
#include "ui/link_opener.h"

namespace tandry {

void LinkOpener::open(const QString& url) const {
    if (m_handler && !url.trimmed().isEmpty())
        m_handler(url);
}

} // namespace tandry
