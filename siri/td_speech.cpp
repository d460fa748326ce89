// Turning an agent's reply into text a speech synthesiser reads well.
#include "siri/td_intents.h"
#include "siri/td_text.h"

#include <curl/curl.h>
#include <unicode/uchar.h>

namespace tandry::siri {
namespace {

using namespace text;

// The separator goes only between parts, so a single part comes back unchanged and an empty list
// gives an empty string.
UnicodeString joined(const std::vector<UnicodeString>& parts, const UnicodeString& separator) {
    UnicodeString out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

UnicodeString joinedGraphemes(const std::vector<UnicodeString>& characters, std::size_t count) {
    UnicodeString out;
    for (std::size_t i = 0; i < count && i < characters.size(); ++i)
        out += characters[i];
    return out;
}

// Empty pieces are kept: "a||b" split at the pipe gives "a", an empty part and "b", and an empty
// text gives one empty part. Joining with the same separator therefore restores the text, which
// speakablePathsU relies on.
std::vector<UnicodeString> split(const UnicodeString& text, UChar separator) {
    std::vector<UnicodeString> parts;
    int32_t start = 0;
    while (true) {
        const int32_t at = text.indexOf(separator, start);
        if (at < 0) {
            parts.emplace_back(text, start);
            return parts;
        }
        parts.emplace_back(text, start, at - start);
        start = at + 1;
    }
}

// The list begins with one empty line, so back() is valid from the first character on. A carriage
// return followed by a line feed counts as two breaks and leaves an empty line between them, which
// forSpeech skips.
std::vector<UnicodeString> lines(const UnicodeString& text) {
    std::vector<UnicodeString> out(1);
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (isNewline(c))
            out.emplace_back();
        else
            out.back().append(c);
    }
    return out;
}

// Option blocks are rewritten first, because their patterns need the tags that the last step
// strips.
UnicodeString withoutMarkupU(UnicodeString t) {
    static const Regex block(R"(<options>[\s\S]*?</options>)");
    static const Regex option(R"(<option>([\s\S]*?)</option>)");
    static const Regex optionTag(R"(</?option>)");
    static const Regex anyTag(R"(</?[A-Za-z][A-Za-z0-9_-]*(\s[^<>]*)?>)");
    // Each round replaces a block by a shorter text, so this ends.
    while (true) {
        // The matcher refers to t, and t changes at the end of each round, so every round needs a
        // new matcher and searches from the start again.
        auto found = block.matcher(t);
        if (!found->find())
            break;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = found->start(status);
        const int32_t end = found->end(status);
        const UnicodeString blockText(t, start, end - start);
        std::vector<UnicodeString> items;
        auto each = option.matcher(blockText);
        while (each->find()) {
            // group(status) returns the whole match with its option tags, so these are stripped
            // before trimming. Options that are blank after that are dropped.
            const UnicodeString item = trimBlanksAndNewlines(optionTag.replaceAll(each->group(status), ""));
            if (!item.isEmpty())
                items.push_back(item);
        }
        // Options Yes and No become "You can reply: Yes, or No". The surrounding line breaks make
        // it a line of its own, so forSpeech treats it as a separate sentence.
        const UnicodeString replacement =
            items.empty() ? UnicodeString() : "\nYou can reply: " + joined(items, ", or ") + "\n";
        t.replace(start, end - start, replacement);
    }
    // A tag needs a letter right after the bracket or slash, so a comparison such as "a < b"
    // stays. The text between two tags stays too.
    return trimBlanksAndNewlines(anyTag.replaceAll(t, ""));
}

// The comparison is exact, so the tag must arrive trimmed and lower-cased, as spokenBlock passes
// it.
bool isProseTag(const UnicodeString& tag) {
    for (const char* prose : {"", "text", "txt", "plain", "plaintext", "markdown", "md", "email"})
        if (tag == UnicodeString(prose))
            return true;
    return false;
}

// Expects a block that starts with its three backticks. The rest of the first line is the language
// tag. A fence without a line break is all tag and no body, so it has no letters and ends up as
// the placeholder.
UnicodeString spokenBlock(const UnicodeString& block) {
    const UnicodeString inner(block, 3);
    const int32_t lineBreak = inner.indexOf(u'\n');
    const UnicodeString tag =
        lowercased(trimBlanks(lineBreak < 0 ? inner : UnicodeString(inner, 0, lineBreak)));
    UnicodeString body = lineBreak < 0 ? UnicodeString() : UnicodeString(inner, lineBreak + 1);
    if (body.endsWith(UnicodeString("```")))
        body.truncate(body.length() - 3);

    static const UnicodeString symbolSet(u"{}();=<>[]$\\|");
    std::size_t letters = 0;
    std::size_t symbols = 0;
    for (const auto& character : graphemes(body)) {
        if (u_isalpha(character.char32At(0)))
            ++letters;
        else if (character.length() == 1 && symbolSet.indexOf(character.charAt(0)) >= 0)
            ++symbols;
    }
    // The letter count is tested first, which also keeps the division away from zero. With 100
    // letters and a prose tag, 2 symbols give 0.02 and the body is read out, while 3 symbols reach
    // 0.03 and it counts as code.
    const bool prose = letters > 20 && isProseTag(tag) && static_cast<double>(symbols) / letters < 0.03;
    if (prose)
        return "\n" + trimBlanksAndNewlines(body) + "\n";
    return "\n(code)\n";
}

// Text between fences is copied unchanged, with "copied" marking the end of the last match. A
// fence that is never closed does not match and stays in the text as ordinary lines.
UnicodeString speakableCodeBlocksU(const UnicodeString& t) {
    // The lazy middle part stops at the nearest closing fence. A greedy one would swallow the
    // prose between two blocks.
    static const Regex fence(R"(```[^\n]*\n?[\s\S]*?```)");
    auto m = fence.matcher(t);
    UnicodeString out;
    int32_t copied = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find()) {
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        out += UnicodeString(t, copied, start - copied);
        out += spokenBlock(UnicodeString(t, start, end - start));
        copied = end;
    }
    out += UnicodeString(t, copied);
    return out;
}

// Parsing is left to libcurl, and the flag admits schemes that libcurl itself cannot transfer.
// Nothing is returned when the word does not parse or has no host.
std::optional<std::string> linkHost(const UnicodeString& word) {
    const std::string address = toUtf8(word);
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host)
        return std::nullopt;
    // The host is a separate allocation that the handle's cleanup does not cover, so it is copied
    // and then released with curl_free.
    std::string result(host);
    curl_free(host);
    if (result.empty())
        return std::nullopt;
    return result;
}

// Closing punctuation is set aside and put back after the spoken form, so sentence ends survive. A
// word that is neither link, path nor file name is returned untouched.
UnicodeString speakableWord(const UnicodeString& word) {
    static const UnicodeString trailing(u".,;:!?)");
    static const Regex fileName(
        R"(^[\w.-]+\.(md|ts|tsx|js|jsx|json|swift|py|sh|yml|yaml|css|html|astro|txt|lock)$)");
    static const Regex extension(R"(\.[A-Za-z0-9]{1,6}$)");
    static const Regex leadingDate(R"(^\d{4}-\d{2}-\d{2}[-_]?)");
    static const Regex separators(R"([-_]+)");

    auto characters = graphemes(word);
    UnicodeString tail;
    // One character always remains: "..." splits into "." and the tail "..". Inserting at the
    // front keeps the tail in its original order.
    while (characters.size() >= 2 && characters.back().length() == 1 &&
           trailing.indexOf(characters.back().charAt(0)) >= 0) {
        tail.insert(0, characters.back());
        characters.pop_back();
    }
    const UnicodeString stripped = joinedGraphemes(characters, characters.size());

    // Only the host of a link is spoken. A word such as "httpd" passes this test but has no
    // scheme, so linkHost returns nothing and the path checks below decide.
    if (stripped.startsWith(UnicodeString("http"))) {
        if (const auto host = linkHost(stripped)) {
            UnicodeString spoken = fromUtf8(*host);
            spoken.findAndReplace(UnicodeString("www."), UnicodeString());
            return spoken + tail;
        }
    }
    // The length bound keeps short pairs such as "and/or" or "24/7" as written. It counts
    // characters after the closing punctuation is removed.
    const bool pathLike =
        stripped.indexOf(u'/') >= 0 && characters.size() > 12 && stripped.indexOf(UnicodeString("://")) < 0;
    if (!pathLike && !fileName.find(stripped))
        return word;

    // "docs/notes/release-plan-v2.md" is reduced to its last component, then to "release-plan-v2"
    // and finally "release plan v2". Skipping empty components lets a path with a closing slash
    // yield its folder name. The leading date must go before the separators, since its pattern
    // needs the hyphens.
    UnicodeString name = stripped;
    for (const auto& component : split(stripped, u'/'))
        if (!component.isEmpty())
            name = component;
    name = extension.replaceAll(name, "");
    name = leadingDate.replaceAll(name, "");
    name = separators.replaceAll(name, " ");
    name = trimBlanks(name);
    // A name made only of a date and an extension has nothing left here, so the word is spoken as
    // it was written.
    return (name.isEmpty() ? stripped : name) + tail;
}

UnicodeString speakablePathsU(const UnicodeString& t) {
    std::vector<UnicodeString> words;
    for (const auto& word : split(t, u' '))
        words.push_back(word.isEmpty() ? word : speakableWord(word));
    return joined(words, " ");
}

// A divider such as "|---|:--:|" yields nothing, while "| Name | Size |" becomes "Name, Size."
// Empty cells are dropped without leaving a gap in the list.
std::optional<UnicodeString> spokenTableRow(const UnicodeString& line) {
    if (consistsOf(line, u"|-: "))
        return std::nullopt;
    std::vector<UnicodeString> cells;
    for (const auto& piece : split(line, u'|')) {
        const UnicodeString cell = trimBlanks(piece);
        if (!cell.isEmpty())
            cells.push_back(cell);
    }
    if (cells.empty())
        return std::nullopt;
    return joined(cells, ", ") + ".";
}

// Horizontal rules yield nothing. The marker pattern needs white space after the sign, so "- item"
// loses its dash while "-5 degrees" keeps it. List numbers go as well: "1. Install it" is spoken
// as "Install it."
std::optional<UnicodeString> spokenLine(const UnicodeString& line) {
    static const Regex marker(R"(^(#{1,6}|[-*+]|\d+[.)])\s+)");
    if (consistsOf(line, u"-=*_ "))
        return std::nullopt;
    UnicodeString spoken = trimBlanks(removingCharacters(marker.replaceAll(line, ""), u"*_`"));
    if (spoken.isEmpty())
        return std::nullopt;
    static const UnicodeString endings(u".!?:,;");
    // forSpeech joins the lines with blanks, so without this period headings and list items would
    // run into one another.
    if (endings.indexOf(spoken.char32At(spoken.length() - 1)) < 0)
        spoken += ".";
    return spoken;
}

// A single pipe inside a line, as in "cat a | sort", is not enough; two are, or one at the start.
bool isTableRow(const UnicodeString& line) {
    int pipes = 0;
    for (int32_t i = 0; i < line.length(); ++i)
        pipes += line.charAt(i) == u'|';
    return line.startsWith(UnicodeString("|")) || pipes > 1;
}

} // namespace

std::string CheckOnClaudeIntent::withoutMarkup(const std::string& input) {
    return toUtf8(withoutMarkupU(fromUtf8(input)));
}

std::string CheckOnClaudeIntent::speakableCodeBlocks(const std::string& input) {
    return toUtf8(speakableCodeBlocksU(fromUtf8(input)));
}

std::string CheckOnClaudeIntent::speakablePaths(const std::string& input) {
    return toUtf8(speakablePathsU(fromUtf8(input)));
}

// The order matters: markup and code blocks can span several lines and must be resolved before the
// text is split, while links and paths are handled once the lines are joined. The limit counts
// user-perceived characters, not bytes.
std::string CheckOnClaudeIntent::forSpeech(const std::string& input, std::size_t limit) {
    static const Regex link(R"(\[([^\]]+)\]\([^)]*\))");
    static const Regex whiteSpace(R"(\s+)");

    const UnicodeString prepared = speakableCodeBlocksU(withoutMarkupU(fromUtf8(input)));
    std::vector<UnicodeString> kept;
    for (const auto& raw : lines(prepared)) {
        const UnicodeString line = trimBlanks(raw);
        if (line.isEmpty())
            continue;
        if (auto spoken = isTableRow(line) ? spokenTableRow(line) : spokenLine(line))
            kept.push_back(*spoken);
    }
    // Table cells have not passed through spokenLine, so their emphasis signs are removed here,
    // along with any remaining "#" and ">".
    UnicodeString t = removingCharacters(joined(kept, " "), u"*_`#>");
    // Links shrink to their label before speakablePathsU runs, so the target is never read out.
    t = link.replaceAll(t, "$1");
    t = speakablePathsU(t);
    t = trimBlanks(whiteSpace.replaceAll(t, " "));

    const auto characters = graphemes(t);
    if (characters.size() <= limit)
        return toUtf8(t);
    // The search runs backwards for the last sentence end within the limit. With a limit of 100, a
    // period at index 70 returns 71 characters. One at index 50 would lose too much, so the text
    // is cut at 100 and gets an ellipsis.
    for (std::size_t i = limit; i-- > 0;) {
        const auto& c = characters[i];
        if (c == UnicodeString(".") || c == UnicodeString("!") || c == UnicodeString("?")) {
            if (i > limit / 2)
                return toUtf8(joinedGraphemes(characters, i + 1));
            break;
        }
    }
    return toUtf8(joinedGraphemes(characters, limit) + UnicodeString(u"\u2026"));
}

} // namespace tandry::siri
