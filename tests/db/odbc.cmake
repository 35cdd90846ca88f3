# ODBC backend tests (included from tests/db/CMakeLists.txt).
# The SQLite ODBC driver serves as a real driver (tests/support finds it).

add_executable(test_db_odbc_text test_db_odbc_text.cpp)
target_link_libraries(test_db_odbc_text PRIVATE tarvel_db Qt6::Test)
add_test(NAME db.odbc_text COMMAND test_db_odbc_text)

add_executable(test_db_odbc_backend test_db_odbc_backend.cpp)
target_link_libraries(test_db_odbc_backend PRIVATE tarvel_db tarvel_test_support Qt6::Test)
add_test(NAME db.odbc_backend COMMAND test_db_odbc_backend)
tarvel_skippable_tests(db.odbc_backend)
