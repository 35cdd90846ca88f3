/*
 * Maps each ParamType to its lower-case name. A value outside the enumerators falls through to
 * "text".
 */
#include "types.h"

namespace tarvel::db {

const char *paramTypeName(ParamType t)
{
    switch (t) {
    case ParamType::Integer:
        return "integer";
    case ParamType::Single:
        return "single";
    case ParamType::Double:
        return "double";
    case ParamType::Text:
        return "text";
    case ParamType::DateTime:
        return "datetime";
    }
    return "text";
}

} // namespace tarvel::db
