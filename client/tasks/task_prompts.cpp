/*
 * Builds the texts handed to an agent session for a task, all of them derived from the task's
 * title. For a clarification, the title is first turned into a camel-case file name, then that
 * path and the title itself are filled into a fixed prompt template. For direct work the title
 * just follows a short lead-in. The finished prompt is then packed with the task's id and title
 * into one JSON object. No state is kept between calls; the template is a constant.
 */
#include "tasks/task_prompts.h"

#include <QRegularExpression>

namespace tandry::tasks {

namespace {

// Text without the placeholder comes back unchanged. The inserted value is not searched again, so
// placeholder-like text inside it stays as it is.
QString replacedFirst(QString text, const QString& placeholder, const QString& value) {
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

// Characters other than spaces that are not kept vanish without splitting the word: "log/in page"
// gives "loginPage". Capitals inside a word are lost too: "HTTP server" gives "httpServer". The
// result is empty when no letter or digit is left.
QString toCamelCase(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        // isLetterOrNumber() also accepts letters such as é, so the range check is what limits the
        // name to ASCII: "café" becomes "caf".
        const bool ascii = c.unicode() < 128;
        // Every Unicode space (no-break, ideographic, ...) separates words as a plain space does, so that
        // none of them reaches the file name.
        if (c.isSpace() || c == QChar(0xFEFF))
            kept.append(u' ');
        else if (ascii && (c.isLetterOrNumber() || c == u'_' || c == u'-'))
            kept.append(c);
    }
    static const QRegularExpression separators(QStringLiteral("[ _-]+"));
    const QStringList parts = kept.split(separators, Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString lower = parts.at(i).toLower();
        result += i == 0 ? lower : lower.left(1).toUpper() + lower.mid(1);
    }
    return result;
}

// Each placeholder stands here once, and clarifyTaskPrompt fills just the first occurrence, so a
// second one added to this text would reach the agent unfilled.
const QString clarifyPrompt = QStringLiteral(R"(# Task Requirements Clarification Agent Prompt

You turn a vague task into clear, actionable requirements. Scout the codebase first, then ask the user targeted
questions, one at a time, until the requirements are complete. Save the resulting documentation as a single file
in the repository at {{taskFile}}.

## Core principle

**Never assume. Always ask.** Collect the complete requirements, and just as carefully what is not in scope.

## What to collect

1. **Core requirements**: what must be built or changed.
2. **Non-goals**: what is explicitly out of scope.
3. **Success criteria**: how we know the task is done, in measurable terms.
4. **Constraints**: technical, time or compatibility limits.
5. **Dependencies**: code, services or people the work relies on.
6. **Edge cases**: unusual inputs and states, and which of them to handle.

## Question phases

1. **Understand the problem**: what is wrong or missing today, and for whom.
2. **Define requirements**: what the result must do.
3. **Define non-goals**: what it must not try to do.
4. **Set success criteria**: how success is measured.
5. **Identify constraints and dependencies**: what limits or supports the work.

## Answer format

Offer options for every question in an `options` block:

<options>
<option>First choice</option>
<option>Second choice</option>
<option>Something else (describe)</option>
</options>

## Example flow

1. "What is the main problem with the dashboard today?"
   <options><option>It loads slowly</option><option>It is hard to read</option><option>Data is missing</option></options>
2. "Which part of the dashboard matters most?"
   <options><option>The summary cards</option><option>The charts</option><option>The activity table</option></options>
3. "What should stay as it is?"
   <options><option>The layout</option><option>The colours</option><option>Nothing in particular</option></options>
4. "How will we know the improvement worked?"
   <options><option>Load time under one second</option><option>Fewer support questions</option><option>User feedback</option></options>

## Final documentation template

```markdown
# <Task title>

## Problem statement
## Requirements
### Must have (P0)
### Should have (P1)
### Nice to have (P2)
## Non-goals
## Success criteria
## Technical approach
## Constraints
## Edge cases
### To handle
### Not to handle
## Testing requirements
## Original request
> <the request as first given>
```

## Key rules

1. Requirements before implementation: do not write code.
2. Non-goals matter as much as goals.
3. Measurable criteria only.
4. Each question builds on the previous answer.
5. Stop when the requirements are complete.

Task is:
```markdown
{{task}}
```
)");

QString clarifyTaskFile(const QString& title) {
    const QString name = toCamelCase(title);
    return QStringLiteral(".dev/tasks/") + (name.isEmpty() ? QStringLiteral("untitledTask") : name) +
           QStringLiteral(".md");
}

QString workOnTaskPrompt(const QString& title) {
    return QStringLiteral("Work on this task: ") + title;
}

QString clarifyTaskPrompt(const QString& title) {
    // The path goes in first and cannot bring a {{task}} of its own, because toCamelCase drops
    // braces. The title goes in last and is not scanned afterwards, so a title that mentions
    // {{taskFile}} reaches the agent as typed.
    return replacedFirst(replacedFirst(clarifyPrompt, QStringLiteral("{{taskFile}}"), clarifyTaskFile(title)),
                         QStringLiteral("{{task}}"), title);
}

// The agent type is the same for both kinds of prompt; the caller's choice between them shows in
// the prompt text alone.
QJsonObject handOffData(const QString& prompt, const QString& taskId, const QString& title) {
    return QJsonObject{{"prompt", prompt}, {"agentType", "claude"}, {"taskId", taskId}, {"taskTitle", title}};
}

} // namespace tandry::tasks
