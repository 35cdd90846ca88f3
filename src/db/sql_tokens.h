#pragma once
// Tokens of a T-SQL text for the rewriter: blanks, comments, words, numbers,
// quoted texts and names, parameters and punctuation, each a span of the text.

#include <QString>
#include <QStringView>
#include <vector>

namespace tarvel::db::sqltok {

enum class Tk : unsigned char {
    Space,
    Comment,
    Word,
    Number,
    String,
    Bracket,
    Quoted,
    Param,
    Variable,
    Op,
    LParen,
    RParen,
    Comma,
    Dot,
    Semi,
    Star,
    Other,
    End
};

struct Token {
    Tk kind;
    int pos;
    int len;
};

inline bool isBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
inline bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}
inline bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Like SQLite, every character outside ASCII may be part of a name.
inline bool isWordStart(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c >= 0x80;
}
inline bool isWordChar(char16_t c)
{
    return isWordStart(c) || isDigit(c) || c == '$' || c == '@';
}

// Error naming the position of a text that cannot be read.
[[noreturn]] void unreadable(const QString &what, const QString &sql, int at);
// The whole text as tokens, ending with an End token. Throws Error for an
// unterminated quote or comment.
std::vector<Token> tokenize(const QString &sql);
// "name" quoted for SQLite, inner quotes doubled.
QString quoteIdent(QStringView name);
// Inner text of a quoted token with its doubled closing character undone.
QString unquote(QStringView raw, int prefix, char16_t close);
// ASCII letters, digits, _ # $ @, not starting with a digit.
bool isSimpleName(QStringView s);

} // namespace tarvel::db::sqltok
