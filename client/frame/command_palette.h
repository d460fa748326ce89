#pragma once

#include "store/session.h"

#include <QAbstractListModel>
#include <QPointer>

#include <vector>

namespace tandry {
class Storage;
}

namespace tandry::frame {

struct PaletteCommand {
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    QString shortcut;
    QString category;
    QString path;      // the route the command opens; empty for signing out
    QString sessionId; // recent sessions open "singular"
    bool operator==(const PaletteCommand&) const = default;
};

struct PaletteCategory {
    QString id; // the title in lower case, runs of blanks as "-"
    QString title;
    std::vector<PaletteCommand> commands;
};

// The commands for the current sessions: the fixed ones, the five newest sessions by update, sign-out.
// With developer mode on, "Developer Tools" is among the system commands: the desktop has no address bar.
std::vector<PaletteCommand> paletteCommands(const std::vector<Session>& sessions, bool developerMode = false);
// The commands to show for a query, grouped by category in the order of their first command.
std::vector<PaletteCategory> filterPalette(const std::vector<PaletteCommand>& commands, const QString& query);

// The height of the rows, counted from the first, that fit whole in `maxHeight` (`isHeader` per row), so that
// the list ends on a row's edge. A group title is never the last row shown: its first command would be
// hidden.
int wholeRowsHeight(const std::vector<bool>& isHeader, int headerHeight, int commandHeight, int maxHeight);

// The palette for QML: one row per group title and per command, the selection as an index among the commands.
// The command list is taken once, when the palette opens (`reload`).
class CommandPaletteModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storageObject WRITE setStorageObject NOTIFY storageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    Q_PROPERTY(int commandCount READ commandCount NOTIFY selectionChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
        TitleRole,
        SubtitleRole,
        IconRole,
        ShortcutRole,
        IndexRole,
        SelectedRole
    };

    explicit CommandPaletteModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject* storageObject() const;
    void setStorageObject(QObject* storage);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    int selectedRow() const;
    int commandCount() const { return int(m_commands.size()); }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void moveDown() { setSelectedIndex(m_selected + 1); }
    Q_INVOKABLE void moveUp() { setSelectedIndex(m_selected - 1); }
    // Whether the row is a group title (the row before a group's first command is).
    Q_INVOKABLE bool isGroupTitle(int row) const;
    // wholeRowsHeight() over the shown rows.
    Q_INVOKABLE int wholeRowsHeight(int headerHeight, int commandHeight, int maxHeight) const;
    // The selected command as {id, path, sessionId}; empty when nothing is shown.
    Q_INVOKABLE QVariantMap selectedCommand() const;

signals:
    void storageChanged();
    void queryChanged();
    void selectionChanged();

private:
    void refilter();

    struct Row {
        bool header = false;
        QString title;
        int command = -1; // index into m_commands
    };
    QPointer<Storage> m_storage;
    std::vector<PaletteCommand> m_all;
    std::vector<PaletteCommand> m_commands; // filtered, in shown order
    std::vector<Row> m_rows;
    QString m_query;
    int m_selected = 0;
};

} // namespace tandry::frame
