#include "screen_fixture.h"

#include "files/file_paths.h"

#include <QJsonArray>

namespace tandry::testing {

namespace {

const char* kParser = R"(export function parse(input: string): Token[] {
  const tokens: Token[] = [];
  let position = 0;
  while (position < input.length) {
    const char = input[position];
    if (isWhitespace(char)) {
      position++;
      continue;
    }
    tokens.push(readToken(input, position));
    position = tokens[tokens.length - 1].end;
  }
  return tokens;
}
)";

// Against kParser this adds the comment line and alters the signature, the whitespace test and the
// readToken call, so the diff counts are +4 -3.
const char* kParserChanged =
    R"(// Options: keepWhitespace keeps the blanks between tokens, so that a formatter can put every one of them back where the author wrote it.
export function parse(input: string, options: ParseOptions = {}): Token[] {
  const tokens: Token[] = [];
  let position = 0;
  while (position < input.length) {
    const char = input[position];
    if (isWhitespace(char) && !options.keepWhitespace) {
      position++;
      continue;
    }
    tokens.push(readToken(input, position, options));
    position = tokens[tokens.length - 1].end;
  }
  return tokens;
}
)";

// A generated file of 50,000 lines, committed and unchanged.
QString generatedTable() {
    QString text;
    for (int i = 1; i <= 50000; ++i)
        text += QStringLiteral("export const entry%1 = { id: %1, name: \"row %1\" };\n").arg(i);
    return text;
}

} // namespace

ScreenFixture::ScreenFixture() {
    // Without a client there is no server to seed, and both session ids stay empty.
    if (!m_client)
        return;
    const QJsonObject files{
        {"generated/table.ts", generatedTable()},
        {"README.md", "# Parser\n\nA small tokenizer.\n"},
        {"src/parser.ts", kParser},
        {"src/main.cpp", "int main() {\n    return run();\n}\n"},
        {"styles/app.css", "body { margin: 0; }\n"},
        {"package.json", "{ \"name\": \"parser\" }\n"},
        {"docs/old guide.md", "Old guide.\n"},
        {"scripts/build.sh", "#!/bin/sh\nmake\n"},
        {QString::fromUtf8("docs/заметки.md"), "Первая строка.\n"},
        {"empty.txt", ""},
        {"assets/data.bin", QJsonObject{{"base64", "AAECAwQFBgcICQ=="}}},
    };
    const QJsonObject seeded =
        m_client->control("POST", "/sessions", QJsonObject{{"git", true}, {"files", files}}).toObject();
    m_sessionId = seeded.value("id").toString();
    const QJsonObject changes{
        {"README.md", "# Parser\n\nA small tokenizer with options.\n"},
        {"src/options.ts", "export interface ParseOptions {\n  keepWhitespace?: boolean;\n}\n"},
        {"src/parser.ts", kParserChanged},
        {"src/main.cpp", "int main(int argc, char** argv) {\n    return run(argc, argv);\n}\n"},
        {QString::fromUtf8("docs/заметки.md"), "Первая строка.\nВторая строка.\n"},
        {"notes.txt", "todo\n"},
    };
    // The add stages an edit and a new file, and the mv stages a rename. The other edits, the
    // removed stylesheet and the new notes.txt are left unstaged.
    const QJsonArray git{QJsonArray{"add", "README.md", "src/options.ts"},
                         QJsonArray{"mv", "docs/old guide.md", "docs/guide.md"}};
    m_client->control(
        "POST", "/sessions/" + m_sessionId + "/files",
        QJsonObject{{"files", changes}, {"remove", QJsonArray{"styles/app.css"}}, {"git", git}});
    m_plainSessionId =
        m_client->control("POST", "/sessions", QJsonObject{{"files", QJsonObject{{"a.txt", "x\n"}}}})
            .toObject()
            .value("id")
            .toString();
    // The checks run from left to right, so a missing id or a failed connection skips the wait of
    // up to 20 seconds.
    m_ready =
        !m_sessionId.isEmpty() && m_client->restoreConnected() &&
        QTest::qWaitFor([this] { return m_client->storage->session(m_plainSessionId) != nullptr; }, 20000);
}

ScreenFixture::~ScreenFixture() = default;

QString ScreenFixture::pathParameter(const QString& path) const {
    return encodePathParameter(path);
}

} // namespace tandry::testing
