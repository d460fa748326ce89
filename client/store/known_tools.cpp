/*
 * Builds, on first use, the table that maps a tool's name to the way its calls are shown: title,
 * icon, schemas and optional callbacks for status, subtitle and description. The callbacks read
 * the call's JSON input each time they are asked and check the types themselves, so a missing or
 * odd field leads to a more general text or to none. Translations are looked up inside the
 * callbacks, not while the table is built, because the table is built once and kept for the rest
 * of the run.
 */
#include "store/known_tools.h"

#include "store/session_helpers.h"
#include "text/translations.h"

#include <QJsonArray>
#include <QUrl>

namespace tandry {
namespace {

using namespace schema;

// toObject() gives an empty object for any other kind of value, so callers see the fields as
// absent and need no check of their own.
QJsonObject inputOf(const ToolCall& tool) {
    return tool.input.toObject();
}

// Returns nullopt for a missing field and for one that is not a string. An empty string counts as
// present, so a caller's value_or() fallback does not replace it.
std::optional<QString> inputText(const ToolCall& tool, const char* key) {
    const QJsonValue v = inputOf(tool).value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// The limit counts UTF-16 units and leaves out the dots: at 20, a text of 25 units comes out 23
// long, while one of exactly 20 is unchanged.
QString cut(const QString& text, int length) {
    return text.size() > length ? text.left(length) + QStringLiteral("...") : text;
}

// Only the forward slash separates: "src/a.cpp" gives "a.cpp", a text without a slash comes back
// whole, and one that ends in a slash gives an empty name.
QString fileName(const QString& relativePath) {
    const qsizetype slash = relativePath.lastIndexOf('/');
    return slash < 0 ? relativePath : relativePath.mid(slash + 1);
}

// Title: the input's path relative to the session folder, else the text of a translation key.
ToolText pathTitle(const char* key, const char* fallbackKey) {
    // Both keys are captured as bare pointers, so they must live as long as the table does; the
    // callers pass string literals.
    return [key, fallbackKey](const ToolCall& tool, const ToolMetadata& metadata) {
        const auto path = inputText(tool, key);
        return path ? resolvePath(*path, metadata) : t(QLatin1String(fallbackKey));
    };
}

// A title that is the same for every call: a translation key looked up when the title is asked for, so that
// the language chosen at start-up applies.
ToolText translatedTitle(const char* key) {
    return [key](const ToolCall&, const ToolMetadata&) {
        return t(QLatin1String(key));
    };
}

// A title that is shown in English in every language.
ToolText fixedTitle(const QString& title) {
    return [title](const ToolCall&, const ToolMetadata&) {
        return title;
    };
}

// Serves as `minimal` for tools whose form depends neither on the call nor on its child messages.
bool always(const ToolCall&, const QList<MessagePtr>&) {
    return true;
}

// Every named field optional, unknown fields kept.
Schema lenient(Fields fields) {
    // Only the outer level is loosened. Objects nested in a field, such as the entries of a list,
    // keep the required fields they were built with.
    for (Field& field : fields)
        field.schema = field.schema.optional();
    return openObject(std::move(fields));
}

// Stricter than the tool inputs around it: an entry needs `content` and `status`. The id is
// required for the entries of a result and optional for those of an input, where `idRequired` is
// false.
Schema todoItem(bool idRequired) {
    return openObject({{"content", text()},
                       {"status", oneOf({"pending", "in_progress", "completed"})},
                       {"priority", oneOf({"high", "medium", "low"}).optional()},
                       {"id", idRequired ? text() : text().optional()}});
}

// The one entry of a Codex command's parsed form, when it has exactly one.
std::optional<QJsonObject> singleParsedCommand(const ToolCall& tool) {
    // An absent or mistyped `parsed_cmd` becomes an empty array and fails the size test, just as
    // two or more entries do; the callers then use a more general text.
    const QJsonArray parsed = inputOf(tool).value("parsed_cmd").toArray();
    if (parsed.size() != 1 || !parsed.first().isObject())
        return std::nullopt;
    return parsed.first().toObject();
}

// Tries the most specific source first: a lone read command, cut to 50 units, then the first
// parsed command at full length, then the raw `command` list. If none of them is usable there is
// no subtitle.
std::optional<QString> codexBashSubtitle(const ToolCall& tool, const ToolMetadata&) {
    const auto single = singleParsedCommand(tool);
    if (single && single->value("type") == QJsonValue("read") && single->value("cmd").isString())
        return cut(single->value("cmd").toString(), 50);
    const QJsonArray parsed = inputOf(tool).value("parsed_cmd").toArray();
    // Reached for several parsed commands, where the first stands for them all, and for a single
    // one that is not a read. A first entry that is not an object has no `cmd` and falls through
    // to the raw list.
    if (!parsed.isEmpty() && parsed.first().toObject().value("cmd").isString())
        return parsed.first().toObject().value("cmd").toString();
    const QJsonValue command = inputOf(tool).value("command");
    if (!command.isArray())
        return std::nullopt;
    QStringList parts;
    // A part that is not a string turns into an empty one but keeps its place, so the positions
    // tested below still match the list.
    for (const QJsonValue& part : command.toArray())
        parts << part.toString();
    // Drops the shell wrapper: ["bash", "-lc", "ls -la"] is shown as "ls -la". Other lists are
    // joined with spaces, so ["ls", "-la"] gives the same text.
    if (parts.size() >= 3 && parts[0] == QLatin1String("bash") && parts[1] == QLatin1String("-lc"))
        return parts[2];
    return parts.join(' ');
}

// The paths are the keys of `changes`, which QJsonObject returns sorted. The first path shown for
// a patch is therefore the first in that order, not the first one sent.
QStringList patchPaths(const ToolCall& tool) {
    return inputOf(tool).value("changes").toObject().keys();
}

// Each block starts from a fresh descriptor, so a field it does not set keeps its default and
// nothing carries over from the tool before. The icons are shared by the blocks and copied into
// each descriptor.
QHash<QString, ToolDescriptor> buildCatalogue() {
    QHash<QString, ToolDescriptor> tools;
    const ToolIcon terminal{"octicons", "terminal"}, search{"octicons", "search"}, eye{"octicons", "eye"},
        fileDiff{"octicons", "file-diff"}, rocket{"octicons", "rocket"}, lightBulb{"octicons", "light-bulb"},
        globe{"ionicons", "globe-outline"}, exit{"ionicons", "exit-outline"},
        help{"ionicons", "help-circle-outline"}, bulb{"ionicons", "bulb-outline"};

    {
        ToolDescriptor d;
        d.title = [](const ToolCall& tool, const ToolMetadata&) {
            return inputText(tool, "description").value_or(t("tools.names.task"));
        };
        d.icon = rocket;
        d.isMutable = true;
        // A task stays minimal until one of its children is a tool call. none_of is true for an
        // empty list, so a task without children is minimal as well.
        d.minimal = [](const ToolCall&, const QList<MessagePtr>& children) {
            return std::none_of(children.begin(), children.end(), [](const MessagePtr& child) {
                return child->kind == Message::Kind::ToolCall;
            });
        };
        d.input = lenient({{"prompt", text()}, {"subagent_type", text()}});
        tools.insert("Task", d);
    }
    {
        ToolDescriptor d;
        // This description comes from the call itself, not from a field of its input as it does
        // for Task.
        d.title = [](const ToolCall& tool, const ToolMetadata&) {
            return tool.description.value_or(t("tools.names.terminal"));
        };
        d.icon = terminal;
        d.minimal = always;
        d.hideDefaultError = true;
        d.isMutable = true;
        // Built with object() and not with lenient() like the other inputs, so `command` stays
        // required. `timeout` may be absent; when given, 600000 passes and 600001 does not.
        d.input = object({{"command", text()},
                          {"timeout", number()
                                          .refine([](const QJsonValue& v) { return v.toDouble() <= 600000; },
                                                  "at most 600000 ms")
                                          .optional()}});
        d.result = lenient({{"stderr", text()}, {"stdout", text()}});
        d.extractDescription = [](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            const auto command = inputText(tool, "command");
            if (!command)
                return t("tools.names.terminal");
            static const QStringList shortWords = {"cd", "ls", "pwd", "mkdir", "rm",
                                                   "cp", "mv", "npm", "yarn",  "git"};
            // Skipping empty sections ignores leading spaces, so "  git status" still gives "git".
            const QString first = command->section(' ', 0, 0, QString::SectionSkipEmpty);
            // A familiar command is reduced to its first word: "git status --short" shows "git".
            // Others keep their beginning: "python3 scripts/build_all.py" becomes "python3
            // scripts/buil...".
            const QString shown = shortWords.contains(first) ? first : cut(*command, 20);
            return t("tools.desc.terminalCmd", {{"cmd", shown}});
        };
        // The description shortens the command, so the subtitle gives it in full.
        d.extractSubtitle = [](const ToolCall& tool, const ToolMetadata&) {
            return inputText(tool, "command");
        };
        tools.insert("Bash", d);
    }
    {
        ToolDescriptor d;
        d.title = [](const ToolCall& tool, const ToolMetadata&) {
            return inputText(tool, "pattern").value_or(t("tools.names.searchFiles"));
        };
        d.icon = search;
        d.minimal = always;
        d.input = lenient({{"pattern", text()}, {"path", text()}});
        d.extractDescription = [](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            const auto pattern = inputText(tool, "pattern");
            return pattern ? t("tools.desc.searchPattern", {{"pattern", *pattern}}) : t("tools.names.search");
        };
        tools.insert("Glob", d);
    }
    {
        ToolDescriptor d;
        // Both Grep texts are English literals that do not go through t(), so they stay the same
        // in every language. The title shows the whole pattern and the description cuts it at 20
        // units.
        d.title = [](const ToolCall& tool, const ToolMetadata&) {
            const auto pattern = inputText(tool, "pattern");
            return pattern ? QStringLiteral("grep(pattern: %1)").arg(*pattern)
                           : QStringLiteral("Search Content");
        };
        d.icon = eye;
        d.minimal = always;
        // The dash is part of the field name in keys such as "-n"; a lookup without it would find
        // nothing.
        d.input = lenient({{"pattern", text()},
                           {"path", text()},
                           {"output_mode", oneOf({"content", "files_with_matches", "count"})},
                           {"-n", boolean()},
                           {"-i", boolean()},
                           {"-A", number()},
                           {"-B", number()},
                           {"-C", number()},
                           {"glob", text()},
                           {"type", text()},
                           {"head_limit", number()},
                           {"multiline", boolean()}});
        d.extractDescription = [](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            const auto pattern = inputText(tool, "pattern");
            return pattern ? QStringLiteral("Search(pattern: %1)").arg(cut(*pattern, 20))
                           : QStringLiteral("Search");
        };
        tools.insert("Grep", d);
    }
    {
        ToolDescriptor d;
        d.title = pathTitle("path", "tools.names.listFiles");
        d.icon = search;
        d.minimal = always;
        d.input = lenient({{"path", text()}, {"ignore", list(text())}});
        d.extractDescription = [](const ToolCall& tool,
                                  const ToolMetadata& metadata) -> std::optional<QString> {
            const auto path = inputText(tool, "path");
            // The name is taken from the resolved path, so a resolved "src/store" is described as
            // "store" while the title shows the whole path.
            return path ? t("tools.desc.searchPath", {{"basename", fileName(resolvePath(*path, metadata))}})
                        : t("tools.names.search");
        };
        tools.insert("LS", d);
    }
    {
        ToolDescriptor d;
        d.title = fixedTitle(QStringLiteral("Question for you"));
        d.icon = help;
        d.minimal = always;
        // The entries of `questions` are left open by any(), so code that reads them has to check
        // their shape itself.
        d.input = lenient({{"questions", list(any())}});
        tools.insert("mcp__tandry__ask_user", d);
    }
    {
        ToolDescriptor d;
        d.title = translatedTitle("tools.names.planProposal");
        d.icon = exit;
        d.input = lenient({{"plan", text()}});
        // Two spellings of the name share one description. Each insert stores its own copy, so a
        // change to `d` has to come before both.
        tools.insert("ExitPlanMode", d);
        tools.insert("exit_plan_mode", d);
    }
    {
        ToolDescriptor d;
        d.title = pathTitle("file_path", "tools.names.readFile");
        d.icon = eye;
        d.minimal = always;
        d.input = lenient({{"file_path", text()}, {"limit", number()}, {"offset", number()}});
        // lenient() is applied at both levels here, because the outer call would make `file`
        // itself optional but not the fields inside it.
        d.result = lenient({{"file", lenient({{"filePath", text()},
                                              {"content", text()},
                                              {"numLines", number()},
                                              {"startLine", number()},
                                              {"totalLines", number()}})}});
        tools.insert("Read", d);
    }
    {
        ToolDescriptor d;
        d.title = pathTitle("file_path", "tools.names.editFile");
        d.icon = fileDiff;
        d.isMutable = true;
        d.input = lenient({{"file_path", text()}, {"old_string", text()}, {"new_string", text()}})
                      .transform([](const QJsonValue& v) {
                          QJsonObject o = v.toObject();
                          // A missing `replace_all`, or one that is not a boolean, such as the
                          // string "true", becomes false; a real boolean is kept. Code that reads
                          // the transformed input can then rely on the field being a boolean.
                          if (!o.value("replace_all").isBool())
                              o.insert("replace_all", false);
                          return QJsonValue(o);
                      });
        tools.insert("Edit", d);
    }
    {
        ToolDescriptor d;
        // Shared by the status and the title, so the counted text is worded in one place. The
        // result is nullopt only when the call has no `file_path`.
        const auto editsText = [](const ToolCall& tool,
                                  const ToolMetadata& metadata) -> std::optional<QString> {
            const auto path = inputText(tool, "file_path");
            if (!path)
                return std::nullopt;
            const qsizetype edits = inputOf(tool).value("edits").toArray().size();
            const QString relative = resolvePath(*path, metadata);
            // One edit is enough for the counted text here, while the title below asks for more
            // than one. A call with a single edit thus has the bare path as its title and a status
            // with a count of 1.
            return edits >= 1 ? t("tools.desc.multiEditEdits", {{"path", relative}, {"count", edits}})
                              : relative;
        };
        d.title = [editsText](const ToolCall& tool, const ToolMetadata& metadata) {
            const auto path = inputText(tool, "file_path");
            if (!path)
                return t("tools.names.editFile");
            // Dereferencing editsText() depends on the path check above, since a call without a
            // path is the one case in which it returns nothing.
            return inputOf(tool).value("edits").toArray().size() > 1 ? *editsText(tool, metadata)
                                                                     : resolvePath(*path, metadata);
        };
        d.extractStatus = editsText;
        d.icon = fileDiff;
        d.isMutable = true;
        // The entries of `edits` are built with openObject(), so both strings stay required in
        // each of them; a `replace_all` left out of an entry defaults to false.
        d.input = lenient({{"file_path", text()},
                           {"edits", list(openObject({{"old_string", text()},
                                                      {"new_string", text()},
                                                      {"replace_all", boolean().withDefault(false)}}))}});
        tools.insert("MultiEdit", d);
    }
    {
        ToolDescriptor d;
        d.title = pathTitle("file_path", "tools.names.writeFile");
        d.icon = fileDiff;
        d.isMutable = true;
        d.input = lenient({{"file_path", text()}, {"content", text()}});
        tools.insert("Write", d);
    }
    {
        ToolDescriptor d;
        // Gives a host only for a URL that parses strictly and has both a scheme and a host. A
        // bare domain name has no scheme, so its call gets the general title.
        const auto host = [](const ToolCall& tool) -> std::optional<QString> {
            const auto url = inputText(tool, "url");
            if (!url)
                return std::nullopt;
            const QUrl parsed(*url, QUrl::StrictMode);
            if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
                return std::nullopt;
            return parsed.host();
        };
        d.title = [host](const ToolCall& tool, const ToolMetadata&) {
            return host(tool).value_or(t("tools.names.fetchUrl"));
        };
        d.icon = globe;
        d.minimal = always;
        d.input = lenient({{"url", text().refine(
                                       [](const QJsonValue& v) {
                                           // Looser than `host` above: a scheme is enough here, so
                                           // a file URL without a host fits the schema and still
                                           // gets the general title.
                                           const QUrl url(v.toString(), QUrl::StrictMode);
                                           return url.isValid() && !url.scheme().isEmpty();
                                       },
                                       "not a URL")},
                           {"prompt", text()}});
        d.extractDescription = [host](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            if (!inputText(tool, "url"))
                return QStringLiteral("Fetch URL"); // shown in English in every language
            // A `url` that is present but yields no host gets the translated name, unlike a
            // missing one, which was answered above.
            const auto name = host(tool);
            return name ? t("tools.desc.fetchUrlHost", {{"host", *name}}) : t("tools.names.fetchUrl");
        };
        tools.insert("WebFetch", d);
    }
    {
        ToolDescriptor d;
        d.title = pathTitle("notebook_path", "tools.names.readNotebook");
        d.icon = eye;
        d.minimal = always;
        d.input = lenient({{"notebook_path", text()}, {"cell_id", text()}});
        tools.insert("NotebookRead", d);
    }
    {
        ToolDescriptor d;
        d.title = pathTitle("notebook_path", "tools.names.editNotebook");
        d.icon = fileDiff;
        d.isMutable = true;
        d.input = lenient({{"notebook_path", text()},
                           {"new_source", text()},
                           {"cell_id", text()},
                           {"cell_type", oneOf({"code", "markdown"})},
                           {"edit_mode", oneOf({"replace", "insert", "delete"})}});
        d.extractDescription = [](const ToolCall& tool,
                                  const ToolMetadata& metadata) -> std::optional<QString> {
            const auto path = inputText(tool, "notebook_path");
            if (!path)
                return t("tools.names.editNotebook");
            // "replace" stands in for an absent `edit_mode` in this text only; the schema above
            // leaves the field optional and adds no default.
            return t("tools.desc.editNotebookMode",
                     {{"path", resolvePath(*path, metadata)},
                      {"mode", inputText(tool, "edit_mode").value_or(QStringLiteral("replace"))}});
        };
        tools.insert("NotebookEdit", d);
    }
    {
        ToolDescriptor d;
        d.title = translatedTitle("tools.names.todoList");
        d.icon = bulb;
        d.noStatus = true;
        d.minimal = [](const ToolCall& tool, const QList<MessagePtr>&) {
            const bool inputTodos = !inputOf(tool).value("todos").toArray().isEmpty();
            const bool resultTodos = !tool.result.toObject().value("newTodos").toArray().isEmpty();
            return !inputTodos && !resultTodos;
        };
        d.input = lenient({{"todos", list(todoItem(false))}});
        d.result = lenient({{"oldTodos", list(todoItem(true))}, {"newTodos", list(todoItem(true))}});
        d.extractDescription = [](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            // The count is taken from the input alone, where a missing list counts as 0; the
            // result's lists do not affect it.
            return t("tools.desc.todoListCount", {{"count", inputOf(tool).value("todos").toArray().size()}});
        };
        tools.insert("TodoWrite", d);
    }
    {
        ToolDescriptor d;
        d.title = [](const ToolCall& tool, const ToolMetadata&) {
            return inputText(tool, "query").value_or(t("tools.names.webSearch"));
        };
        d.icon = globe;
        d.minimal = always;
        // lenient() makes the query optional, so the length rule applies only to one that is
        // given: "a" fails and "ab" passes.
        d.input =
            lenient({{"query", text().refine([](const QJsonValue& v) { return v.toString().size() >= 2; },
                                             "at least 2 characters")},
                     {"allowed_domains", list(text())},
                     {"blocked_domains", list(text())}});
        d.extractDescription = [](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            const auto query = inputText(tool, "query");
            return query ? t("tools.desc.webSearchQuery", {{"query", cut(*query, 30)}})
                         : t("tools.names.webSearch");
        };
        tools.insert("WebSearch", d);
    }
    {
        ToolDescriptor d;
        d.title = [](const ToolCall& tool, const ToolMetadata& metadata) {
            const auto single = singleParsedCommand(tool);
            // Only a lone read command is titled with its file. A lone write keeps the terminal
            // name here, and the description below is what names its file.
            if (single && single->value("type") == QJsonValue("read") && single->value("name").isString())
                return resolvePath(single->value("name").toString(), metadata);
            return t("tools.names.terminal");
        };
        d.icon = terminal;
        d.minimal = always;
        d.hideDefaultError = true;
        d.isMutable = true;
        // `type` is the one field an entry of `parsed_cmd` must have: lenient() does not reach
        // into the list, so `cmd` and `name` are marked optional by hand.
        d.input =
            lenient({{"command", list(text())},
                     {"cwd", text()},
                     {"parsed_cmd",
                      list(openObject(
                          {{"type", text()}, {"cmd", text().optional()}, {"name", text().optional()}}))}});
        d.extractSubtitle = codexBashSubtitle;
        d.extractDescription = [](const ToolCall& tool,
                                  const ToolMetadata& metadata) -> std::optional<QString> {
            const auto single = singleParsedCommand(tool);
            // A lone command with a name but a type other than read or write falls out of this
            // block and gets the terminal name, as do several commands together.
            if (single && single->value("name").isString()) {
                const QString name = fileName(resolvePath(single->value("name").toString(), metadata));
                if (single->value("type") == QJsonValue("read"))
                    return t("tools.desc.readingFile", {{"file", name}});
                if (single->value("type") == QJsonValue("write"))
                    return t("tools.desc.writingFile", {{"file", name}});
            }
            return t("tools.names.terminal");
        };
        tools.insert("CodexBash", d);
    }
    {
        ToolDescriptor d;
        d.title = [](const ToolCall& tool, const ToolMetadata&) {
            return inputText(tool, "title").value_or(t("tools.names.reasoning"));
        };
        d.icon = lightBulb;
        d.minimal = always;
        d.input = lenient({{"title", text()}});
        d.result = lenient({{"content", text()}, {"status", oneOf({"completed", "in_progress", "error"})}});
        // Captures a copy of the title callback, because `d` is a local that is gone by the time
        // the description is asked for. Title and description thus give the same text.
        d.extractDescription = [title = d.title](const ToolCall& tool, const ToolMetadata& metadata) {
            return std::optional<QString>(title(tool, metadata));
        };
        tools.insert("CodexReasoning", d);
    }
    {
        ToolDescriptor d;
        d.title = translatedTitle("tools.names.applyChanges");
        d.icon = fileDiff;
        d.minimal = always;
        d.hideDefaultError = true;
        // The values in `changes` are left open by any(); the texts below use only its keys, the
        // paths.
        d.input = lenient({{"auto_approved", boolean()}, {"changes", map(any())}});
        d.extractSubtitle = [](const ToolCall& tool, const ToolMetadata& metadata) -> std::optional<QString> {
            const QStringList paths = patchPaths(tool);
            if (paths.isEmpty())
                return std::nullopt;
            // Names the first file and counts the rest: changes to a.cpp, b.cpp and c.cpp give
            // "a.cpp" with a count of 2, while the description below counts all 3.
            const QString first = fileName(resolvePath(paths.first(), metadata));
            return paths.size() == 1 ? first
                                     : t("tools.desc.modifyingMultipleFiles",
                                         {{"file", first}, {"count", paths.size() - 1}});
        };
        d.extractDescription = [](const ToolCall& tool,
                                  const ToolMetadata& metadata) -> std::optional<QString> {
            const QStringList paths = patchPaths(tool);
            if (paths.isEmpty())
                return t("tools.names.applyChanges");
            if (paths.size() == 1)
                return t("tools.desc.modifyingFile",
                         {{"file", fileName(resolvePath(paths.first(), metadata))}});
            return t("tools.desc.modifyingFiles", {{"count", paths.size()}});
        };
        tools.insert("CodexPatch", d);
    }
    {
        ToolDescriptor d;
        d.title = translatedTitle("tools.names.viewDiff");
        d.icon = fileDiff;
        d.hideDefaultError = true;
        d.noStatus = true;
        d.input = lenient({{"unified_diff", text()}});
        d.result = lenient({{"status", literal("completed")}});
        d.extractSubtitle = [](const ToolCall& tool, const ToolMetadata&) -> std::optional<QString> {
            const QString diff = inputText(tool, "unified_diff").value_or(QString());
            // The first line that starts with "+++ " decides, and later files in the same diff are
            // not looked at. "+++ b/src/main.cpp" loses the marker, then the "b/", and ends up as
            // "main.cpp".
            for (const QString& line : diff.split('\n')) {
                if (!line.startsWith(QLatin1String("+++ ")))
                    continue;
                QString path = line.mid(4);
                if (path.startsWith(QLatin1String("b/")))
                    path = path.mid(2);
                return fileName(path);
            }
            // Also reached when the call has no `unified_diff`, since the empty text used in its
            // place holds no such line.
            return std::nullopt;
        };
        d.extractDescription = [](const ToolCall&, const ToolMetadata&) {
            return std::optional<QString>(t("tools.desc.showingDiff"));
        };
        tools.insert("CodexDiff", d);
    }
    return tools;
}

} // namespace

// The table is built by the first call, and C++ initialises a function's static just once even if
// several threads arrive together. No translation is looked up while building, so this may run
// before the language is chosen.
const QHash<QString, ToolDescriptor>& knownTools() {
    static const QHash<QString, ToolDescriptor> tools = buildCatalogue();
    return tools;
}

// A name that is not in the table counts as mutable, so an unknown tool is not mistaken for one
// that changes nothing. The match is exact, including case.
bool isMutableTool(const QString& name) {
    const auto it = knownTools().constFind(name);
    return it == knownTools().constEnd() || it->isMutable;
}

} // namespace tandry
