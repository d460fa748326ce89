/*
 * Passes links to an opener that each bridge copies when built, so useOpener() has to be called
 * before then.
 */
#include "linksbridge.h"

namespace tandry {

namespace {
LinkOpener* g_opener = nullptr;
} // namespace

LinksBridge::LinksBridge(QObject* parent)
    : QObject(parent)
    , m_opener(g_opener) {
}

void LinksBridge::useOpener(LinkOpener* opener) {
    g_opener = opener;
}

void LinksBridge::open(const QString& url) {
    if (m_opener)
        m_opener->open(url);
}

} // namespace tandry
