#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Writing values into SQL text. The server runs with standard_conforming_strings on, so a text
// literal needs only its quotes doubled; a backslash is an ordinary character.
namespace sqlparams {

// The text with every ' doubled, for code that puts the quotes itself: "... like '" + escape(t)
// + "%'". Also right for the client-side filter texts, which use the same quoting.
QString escape(const QString& text);

// A literal for the value: texts quoted, numbers in the C locale (negative ones in parentheses,
// so that "x-:p" never becomes a "--" comment), QDate as 'yyyy-MM-dd', QDateTime as
// 'yyyy-MM-dd hh:mm:ss', booleans as true/false, a null or invalid value as NULL.
QString literal(const QVariant& value);

// Where the quoted text ('...', E'...'), quoted name, comment or dollar-quoted body that starts
// at `i` ends: the index after it; `i` when none starts there. One left open runs to the text's
// end and sets `unclosed`.
qsizetype skipQuoted(const QString& sql, qsizetype i, bool* unclosed = nullptr);

// Replaces each named parameter ":name" by what `valueOf` gives for its name (lower case).
// Quoted texts '...', E'...', quoted names "...", dollar-quoted bodies, comments and the "::" of
// a cast are left alone. Throws DbError when valueOf has nothing for a name.
QString expandParams(const QString& sql,
                     const std::function<std::optional<QString>(const QString& name)>& valueOf);

}  // namespace sqlparams
