/*
 * The QString is kept as given for text(). what() gets its UTF-8 form through toStdString().
 */
#include "error.h"

namespace tarvel {

Error::Error(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

} // namespace tarvel
