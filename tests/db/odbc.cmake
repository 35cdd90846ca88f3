# ODBC backend tests (included from tests/db/CMakeLists.txt).
# The SQLite ODBC driver serves as a real driver; when it is installed but not
# registered with the driver manager, the test loads the library directly.
find_library(TARVEL_SQLITE3_ODBC_LIBRARY NAMES sqlite3odbc PATH_SUFFIXES odbc)

add_executable(test_db_odbc_text test_db_odbc_text.cpp)
target_link_libraries(test_db_odbc_text PRIVATE tarvel_db Qt6::Test)
add_test(NAME db.odbc_text COMMAND test_db_odbc_text)

add_executable(test_db_odbc_backend test_db_odbc_backend.cpp)
target_link_libraries(test_db_odbc_backend PRIVATE tarvel_db tarvel_test_rawdb Qt6::Test)
if(TARVEL_SQLITE3_ODBC_LIBRARY)
  target_compile_definitions(test_db_odbc_backend PRIVATE
    TARVEL_SQLITE3_ODBC_LIBRARY="${TARVEL_SQLITE3_ODBC_LIBRARY}")
endif()
add_test(NAME db.odbc_backend COMMAND test_db_odbc_backend)
