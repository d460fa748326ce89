/*
 * Works on paths as plain text, without touching the file system: the route parameter, the name,
 * the extension tables, the text-or-binary decision and the git command. The two extension lookups
 * share extensionOf(), while classifyFileContent() judges by the bytes themselves.
 * gitDiffCommand() relies on shellQuote() to keep the path one word.
 */
#include "files/file_paths.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace tandry {

namespace {

// The last dot of the whole path counts, so "conf.d/hosts" gives "d/hosts", which matches no table
// entry.
QString extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

} // namespace

QString encodePathParameter(const QString& path) {
    return QString::fromLatin1(path.toUtf8().toBase64());
}

QString decodePathParameter(const QString& parameter) {
    const QByteArray latin = parameter.toLatin1();
    // toLatin1() replaces characters outside Latin-1, so a changed round trip shows that the
    // parameter cannot be base64.
    if (parameter.isEmpty() || QString::fromLatin1(latin) != parameter)
        return parameter;
    // Strict decoding matters: the default mode skips foreign characters and would turn a plain
    // "src/main.cpp" into garbage instead of failing at the dot.
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return parameter;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts when its result is assigned to a QString, so hasError() means something
    // only after this line. "abcd" is valid base64 but decodes to 69 B7 1D, which is not UTF-8,
    // and so comes back unchanged.
    const QString text = utf8(*decoded);
    return utf8.hasError() ? parameter : text;
}

QString fileNameOf(const QString& path) {
    // Without a slash lastIndexOf() is -1 and the whole path remains; a path ending in a slash
    // gives an empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool hasBinaryExtension(const QString& path) {
    static const QSet<QString> binary{
        "png",  "jpg",  "jpeg",  "gif", "bmp",  "svg", "ico",    "mp4",    "avi", "mov",  "wmv",
        "flv",  "webm", "mp3",   "wav", "flac", "aac", "ogg",    "pdf",    "doc", "docx", "xls",
        "xlsx", "ppt",  "pptx",  "zip", "tar",  "gz",  "rar",    "7z",     "exe", "dmg",  "deb",
        "rpm",  "woff", "woff2", "ttf", "otf",  "db",  "sqlite", "sqlite3"};
    return binary.contains(extensionOf(path));
}

QString highlightLanguageFor(const QString& path) {
    static const QHash<QString, QString> languages{
        {"js", "javascript"}, {"jsx", "javascript"}, {"ts", "typescript"}, {"tsx", "typescript"},
        {"py", "python"},     {"html", "html"},      {"htm", "html"},      {"css", "css"},
        {"json", "json"},     {"md", "markdown"},    {"xml", "xml"},       {"yaml", "yaml"},
        {"yml", "yaml"},      {"sh", "bash"},        {"bash", "bash"},     {"sql", "sql"},
        {"go", "go"},         {"rust", "rust"},      {"rs", "rust"},       {"java", "java"},
        {"c", "c"},           {"cpp", "cpp"},        {"cc", "cpp"},        {"cxx", "cpp"},
        {"php", "php"},       {"rb", "ruby"},        {"swift", "swift"},   {"kt", "kotlin"}};
    return languages.value(extensionOf(path));
}

FileContent classifyFileContent(const QByteArray& bytes) {
    qsizetype control = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return {true, {}};
        if (byte < 32 && byte != '\t' && byte != '\n' && byte != '\r')
            ++control;
    }
    // Exactly a tenth still passes: 10 control bytes in 100 are text, 11 are binary. Bytes from
    // 128 up are not counted, so non-English UTF-8 stays text.
    if (!bytes.isEmpty() && double(control) / double(bytes.size()) > 0.1)
        return {true, {}};
    return {false, QString::fromUtf8(bytes)};
}

QString shellQuote(const QString& text) {
    QString quoted = text;
    // Nothing can be escaped inside single quotes, so each one closes the word, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString gitDiffCommand(const QString& path) {
    // The options before "diff" belong to git itself and must stay ahead of the subcommand.
    return QStringLiteral("git -c core.fsmonitor=false --no-pager --literal-pathspecs diff --no-ext-diff "
                          "--no-textconv --no-color -- ") +
           shellQuote(path);
}

} // namespace tandry
