#include "types.h"

namespace tarvel::db {

const char *paramTypeName(ParamType t)
{
    switch (t) {
    case ParamType::Integer: return "integer";
    case ParamType::Single: return "single";
    case ParamType::Double: return "double";
    case ParamType::Text: return "text";
    case ParamType::DateTime: return "datetime";
    }
    return "text";
}

Error::Error(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

QString trimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() < 33)
        ++b;
    while (e > b && s.at(e - 1).unicode() < 33)
        --e;
    return s.mid(b, e - b);
}

} // namespace tarvel::db
