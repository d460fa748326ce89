/*
 * Turns the question tool's input into questions, tracks the options chosen for each and produces
 * the answer to send or show. Choices are stored as option indexes, in a list parallel to the
 * questions; choose() is the only method that changes them and checks both indexes, so the readers
 * can turn them into labels without checking again.
 */
#include "cards/question_answers.h"

#include <QJsonObject>

namespace tandry {

QList<Question> parseQuestions(const QJsonValue& input) {
    QList<Question> questions;
    const QJsonValue list = input.toObject().value(QStringLiteral("questions"));
    if (!list.isArray())
        return questions;
    // A malformed entry still becomes a question, with empty texts and no options, so positions
    // match the input. Nothing can be chosen for it, so complete() then stays false.
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject object = value.toObject();
        Question question;
        question.header = object.value(QStringLiteral("header")).toString();
        question.question = object.value(QStringLiteral("question")).toString();
        question.multiSelect = object.value(QStringLiteral("multiSelect")).toBool();
        for (const QJsonValue& option : object.value(QStringLiteral("options")).toArray()) {
            const QJsonObject o = option.toObject();
            question.options.append({o.value(QStringLiteral("label")).toString(),
                                     o.value(QStringLiteral("description")).toString()});
        }
        questions.append(question);
    }
    return questions;
}

// Each question starts with an empty selection. The count comes from the member because the
// parameter has been moved from, so questions_ must be declared before selected_.
QuestionAnswers::QuestionAnswers(QList<Question> questions)
    : questions_(std::move(questions))
    , selected_(questions_.size()) {
}

QStringList QuestionAnswers::selected(int question) const {
    QStringList labels;
    if (question < 0 || question >= selected_.size())
        return labels;
    const QList<QuestionOption>& options = questions_.at(question).options;
    // Labels follow the order of choosing, not of the options: choosing option 2 and then 0 lists
    // 2 first.
    for (int option : selected_.at(question))
        labels.append(options.at(option).label);
    return labels;
}

bool QuestionAnswers::isSelected(int question, int option) const {
    return question >= 0 && question < selected_.size() && selected_.at(question).contains(option);
}

bool QuestionAnswers::hasSelections() const {
    for (const QList<int>& s : selected_)
        if (!s.isEmpty())
            return true;
    return false;
}

void QuestionAnswers::choose(int question, int option) {
    if (question < 0 || question >= questions_.size())
        return;
    const Question& q = questions_.at(question);
    if (option < 0 || option >= q.options.size())
        return;
    QList<int>& chosen = selected_[question];
    if (!q.multiSelect) {
        // Choosing the same option again keeps it, so a single choice can be replaced but not
        // cleared.
        chosen = QList<int>{option};
    } else if (chosen.contains(option)) {
        // With several choices allowed, a second choice undoes the first: [0, 2] becomes [2] after
        // choosing 0.
        chosen.removeAll(option);
    } else {
        chosen.append(option);
    }
}

bool QuestionAnswers::complete() const {
    // Without this check the loop would find nothing unanswered and report an empty list as
    // complete.
    if (questions_.isEmpty())
        return false;
    for (const QList<int>& s : selected_)
        if (s.isEmpty())
            return false;
    return true;
}

QString QuestionAnswers::headerOf(int question) const {
    // The index must be valid here, unlike in selected(); the callers loop within the list.
    const Question& q = questions_.at(question);
    return q.header.isEmpty() ? q.question : q.header;
}

QJsonArray QuestionAnswers::answerRecord() const {
    QJsonArray record;
    // Unanswered questions are included too, with an empty "selected" array.
    for (int i = 0; i < questions_.size(); ++i)
        record.append(
            QJsonObject{{"header", headerOf(i)}, {"selected", QJsonArray::fromStringList(selected(i))}});
    return record;
}

QString QuestionAnswers::summary() const {
    QStringList lines;
    for (int i = 0; i < questions_.size(); ++i) {
        const QStringList s = selected(i);
        // Gives lines such as "Scope: Parser, Command line", with a dash where nothing is chosen.
        lines.append(headerOf(i) + QStringLiteral(": ") +
                     (s.isEmpty() ? QStringLiteral("—") : s.join(QStringLiteral(", "))));
    }
    return lines.join(QLatin1Char('\n'));
}

QString questionStatusLabel(const QString& status) {
    if (status == QLatin1String("approved"))
        return QStringLiteral("Answered");
    if (status == QLatin1String("canceled"))
        return QStringLiteral("Canceled");
    // Any other status ends up here, an empty one included.
    return QStringLiteral("Closed");
}

} // namespace tandry
