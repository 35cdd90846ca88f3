#pragma once
// The ODBC C API headers with what each platform needs around them, and the
// UTF-16 conversions (SQLWCHAR is 16 bits both on Windows and in unixODBC, so
// QString's own buffer is passed as it is).

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <cstdint>

namespace tarvel::db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 code unit");

inline SQLWCHAR *wide(const QString &s)
{
    // The API takes non-const pointers for input texts it never writes.
    return const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(s.utf16()));
}

// Integer attribute values travel in the pointer argument.
inline SQLPOINTER attributeValue(SQLULEN value)
{
    return reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(value));
}

inline QString fromWide(const SQLWCHAR *p, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), length);
}

} // namespace tarvel::db::odbc
