#pragma once

#include "markdown/markdown_types.h"

// Spans written compactly for tables of cases: "plain", "*bold*", "_italic_", "`code`", "[text](url)", joined
// with "|". Styles stack: a bold link is "*[text](url)*".
inline QString describe(const tandry::markdown::Spans& spans) {
    QStringList parts;
    for (const auto& s : spans) {
        QString p = s.isLink() ? QStringLiteral("[%1](%2)").arg(s.text, s.url) : s.text;
        if (s.code)
            p = u'`' + p + u'`';
        if (s.italic)
            p = u'_' + p + u'_';
        if (s.bold)
            p = u'*' + p + u'*';
        parts.append(p);
    }
    return parts.join(u'|');
}
