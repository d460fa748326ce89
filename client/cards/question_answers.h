#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace tandry {

struct QuestionOption {
    QString label;
    QString description;
};

struct Question {
    QString header;
    QString question;
    bool multiSelect = false;
    QList<QuestionOption> options;
};

// The question tool's questions; an input without a list of questions has none.
QList<Question> parseQuestions(const QJsonValue& input);

// The answers being chosen: the selected options of each question, by position (two options may carry the
// same label), in the order they were selected.
class QuestionAnswers {
public:
    explicit QuestionAnswers(QList<Question> questions = {});

    const QList<Question>& questions() const { return questions_; }
    // The selected options' labels, in the order they were selected.
    QStringList selected(int question) const;
    bool isSelected(int question, int option) const;
    bool hasSelections() const;

    // A single-choice press selects the option alone; a multiple-choice press toggles it (new ones go last).
    void choose(int question, int option);
    // Every question has at least one selection.
    bool complete() const;
    // [{header (or the question), selected}] in question order.
    QJsonArray answerRecord() const;
    // "Header: a, b" per question ("—" when none), one line each.
    QString summary() const;

private:
    QString headerOf(int question) const;

    QList<Question> questions_;
    QList<QList<int>> selected_;
};

// "Answered", "Canceled" or "Closed" for a permission that is no longer pending.
QString questionStatusLabel(const QString& status);

} // namespace tandry
