#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tandry::shell {

// Which native commands the page may call, from which window and origin, and the URL scopes of the
// facilities. Resolved at build time; nothing changes it while the program runs.
class Permissions {
public:
    static const Permissions& instance();

    // The shell's own command, allowed for the same window and origins as the allow-list.
    static constexpr const char* siriWriteStateCommand = "siri_write_state";

    QString windowLabel() const { return m_windowLabel; }
    QString localOrigin() const { return m_localOrigin; }
    QString hostedOrigin() const { return m_hostedOrigin; }
    const QSet<QString>& allowList() const { return m_allowList; }

    bool isAllowed(const QString& window, const QString& origin, const QString& command) const;
    bool originAllowed(const QString& origin) const;

    // The opener opens only mailto:, tel:, http:// and https:// addresses.
    bool openerScopeAllows(const QString& url) const;
    // The HTTP facility fetches any http or https URL.
    bool fetchScopeAllows(const QString& url) const;

private:
    Permissions();
    QString m_windowLabel;
    QString m_localOrigin;
    QString m_hostedOrigin;
    QSet<QString> m_allowList;
    QStringList m_openerScope;
    QStringList m_fetchScope;
};

// Glob match where "*" and "**" stand for any run of characters (scopes never need a literal "*").
bool scopePatternMatches(const QString& pattern, const QString& url);

} // namespace tandry::shell
