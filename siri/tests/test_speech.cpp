/*
 * Runs table-driven checks on the static functions of CheckOnClaudeIntent that turn an agent's
 * message into text for speaking. The first three tests take one step each: markup, fenced code
 * blocks, then links and paths. The forSpeech tests expect those effects combined in one string,
 * plus sentence punctuation and a length limit. The last test covers agentText, which picks the
 * message out of a JSON record or yields nullopt. The cases share no state, and a failing case
 * prints its input or label.
 */
#include "siri/td_intents.h"
#include "support/siri_world.h"

#include <gtest/gtest.h>

using nlohmann::json;
using tandry::siri::CheckOnClaudeIntent;

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// Four emoji joined by three zero-width joiners: seven code points and 25 UTF-8 bytes, yet one
// character to a reader. Code that counts or cuts by byte or code point gives a different result
// on it.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";

} // namespace

// An options block becomes a line of its own, "\nYou can reply: a\n", and the whole result is
// trimmed, so a block that opens the text leaves no leading newline. Blank options are dropped,
// and a block holding nothing else disappears, so "A" and "B" meet. A "<" before a space or digit
// is not taken for a tag, nor is "a<b" with no closing ">".
TEST(Speech, WithoutMarkupTurnsOptionsIntoSpeechAndDropsTags) {
    const TextCase cases[] = {
        {"Pick one:\n<options><option>Yes</option><option> No </option></options>",
         "Pick one:\n\nYou can reply: Yes, or No"},
        {"A<options><option> </option><option></option></options>B", "AB"},
        {"<options><option>a</option></options> mid <options>\n<option>b</option>\n</options>",
         "You can reply: a\n mid \nYou can reply: b"},
        {"<b>bold</b> and <span class=\"x\">s</span>, 1 < 2 > 0", "bold and s, 1 < 2 > 0"},
        {"  <thinking>\n</thinking>  ", ""},
        {"keep <3 and a<b", "keep <3 and a<b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOnClaudeIntent::withoutMarkup(c.input), c.expected) << c.input;
}

TEST(Speech, CodeBlocksAreReadOnlyWhenTheyAreProse) {
    // 47 letters and no symbols, enough to be read aloud with no tag or a Markdown tag in any
    // case, but not under "python": the tag can rule a block out whatever it holds.
    const std::string prose = "This is a plain English paragraph with plenty of letters";
    // 41 letters, so one more "y" makes 42 and the two cases below differ only in symbols: "(" and
    // ")" turn the block into "(code)", a lone ";" does not.
    const std::string letters41 = "abcdefghij abcdefghij abcdefghij abcdefghij x";
    const TextCase cases[] = {
        {"Run:\n```bash\nnpm test\n```\nDone", "Run:\n\n(code)\n\nDone"},
        {"```\n" + prose + "\n```", "\n" + prose + "\n"},
        {"```Markdown \n" + prose + "\n```", "\n" + prose + "\n"},
        {"```python\n" + prose + "\n```", "\n(code)\n"},
        {"```text\nshort words\n```", "\n(code)\n"},
        {"```md\n" + letters41 + " (y)\n```", "\n(code)\n"},            // 2 symbols in 42 letters
        {"```md\n" + letters41 + "y;\n```", "\n" + letters41 + "y;\n"}, // 1 in 42
        {"```\nunclosed fence", "```\nunclosed fence"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOnClaudeIntent::speakableCodeBlocks(c.input), c.expected) << c.input;
}

TEST(Speech, LinksAndPathsAreShortened) {
    const TextCase cases[] = {
        {"see https://www.example.com/docs/page),", "see example.com),"},
        {"http://www.a.www.b.org!", "a.b.org!"},
        {"open /Users/me/notes/2024-05-01-meeting_notes.md.", "open meeting notes."},
        {"edit package.json", "edit package"},
        {"src/components/NavBar.tsx", "NavBar"},
        {"2024-01-01.md", "2024-01-01.md"}, // nothing left of the name: the word stays
        {"a  b", "a  b"},
        {"short/path", "short/path"},
        {"http:// is odd", "http:// is odd"},
        {"word.", "word."},
        {"photo.jpeg", "photo.jpeg"}, // not a name we shorten
        {"x/" + family + "/deep/nested/file", "file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOnClaudeIntent::speakablePaths(c.input), c.expected) << c.input;
}

TEST(Speech, ForSpeechFlattensMarkdown) {
    // Lines are joined into sentences: one without closing punctuation gets a ".", while "!", "?"
    // and ":" stay as they are. Rules, table separators and empty table rows add nothing, and the
    // cells of a row are joined with commas.
    const TextCase cases[] = {
        {"# Title\n\n- first item\n- second *bold* item\n\n1. step one\n---\n  Plain line  ",
         "Title. first item. second bold item. step one. Plain line."},
        {"| Name | Size |\n|---|:--:|\n| alpha | 3 |\n| | |", "Name, Size. alpha, 3."},
        {"See [the docs](https://x.y/z) now", "See the docs now."},
        {"Done.\n```js\nx()\n```\n<options><option>Ship it</option><option>Wait</option></options>",
         "Done. (code). You can reply: Ship it, or Wait."},
        {"Use > and #tag\tnow", "Use and tag now."},
        {"Is it done?\nYes!\nNotes:", "Is it done? Yes! Notes:"},
        {"Changed /home/me/project/src/2023-02-03_release-plan.ts, ok", "Changed release plan, ok."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOnClaudeIntent::forSpeech(c.input, 3000), c.expected) << c.input;
}

TEST(Speech, ForSpeechCutsByUserPerceivedCharacters) {
    struct Case {
        std::string input;
        std::size_t limit;
        std::string expected;
    };
    // The limit applies after the closing "." is added, and the ellipsis is not counted: "abc."
    // fits 4 but is cut at 3. A cut falls back to a sentence end only if that lies late enough.
    // With a limit of 400, the "." at character 301 ends the text, while the one at 151 is passed
    // over and 151 + 1 space + 248 b's make up the 400.
    const std::string a150(150, 'a');
    const std::string a300(300, 'a');
    const std::string tail = " " + std::string(500, 'b');
    const Case cases[] = {
        {"abc", 4, "abc."},
        {"abc", 3, "abc\u2026"},
        {"ab" + family + "cd", 6, "ab" + family + "cd."}, // the family is one character
        {"ab" + family + "cd", 3, "ab" + family + "\u2026"},
        {a150 + "." + tail, 400, a150 + "." + std::string(400 - 152, 'b').insert(0, " ") + "\u2026"},
        {a300 + "." + tail, 400, a300 + "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOnClaudeIntent::forSpeech(c.input, c.limit), c.expected) << c.input.substr(0, 20);
}

TEST(Speech, AgentTextReadsOutputAndCodexRecords) {
    auto output = [](json parts, json extra = json::object()) {
        json data = {{"type", "assistant"}, {"message", {{"content", parts}}}};
        // Keys in extra replace those already set, which lets one case turn the type "assistant"
        // into "user".
        data.update(extra);
        return json{{"role", "agent"}, {"content", {{"type", "output"}, {"data", data}}}};
    };
    auto codex = [](json message) {
        return json{{"role", "agent"},
                    {"content", {{"type", "codex"}, {"data", {{"type", "message"}, {"message", message}}}}}};
    };
    const json text1 = {{"type", "text"}, {"text", "  First part"}};
    const json tool = {{"type", "tool_use"}, {"name", "Bash"}};
    const json text2 = {{"type", "text"}, {"text", "second\n\n"}};
    struct Case {
        const char* what;
        json record;
        std::optional<std::string> expected;
    };
    // Output text is joined with newlines and trimmed, while a codex message comes back untouched,
    // blanks included. One part that is not an object discards the whole record, even next to
    // readable text.
    const Case cases[] = {
        {"text parts joined, tools skipped", output(json::array({text1, tool, text2})), "First part\nsecond"},
        {"only tool calls", output(json::array({tool})), std::nullopt},
        {"only blank text", output(json::array({{{"type", "text"}, {"text", " \n"}}})), std::nullopt},
        {"side chain", output(json::array({text1}), {{"isSidechain", true}}), std::nullopt},
        {"side chain false", output(json::array({text1}), {{"isSidechain", false}}), "First part"},
        {"a part that is not an object", output(json::array({text1, "raw"})), std::nullopt},
        {"content not a list", output("just text"), std::nullopt},
        {"data of another type", output(json::array({text1}), {{"type", "user"}}), std::nullopt},
        {"codex message kept as it is", codex("  Done \n"), "  Done \n"},
        {"codex empty message", codex(""), std::nullopt},
        {"user record", siri_test::userTextRecord("hi"), std::nullopt},
        {"another content type",
         {{"role", "agent"}, {"content", {{"type", "event"}, {"data", json::object()}}}},
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOnClaudeIntent::agentText(c.record), c.expected) << c.what << " " << c.record;
}
