# Tests of the number text core. Sources are named from this file's folder so
# the file can be included from anywhere.
belvano_add_qtest(tst_numtext
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_numtext.cpp
    LIBS belvano_numtext
    LABELS numtext
    TIMEOUT 120)

# Request/answer front end that tools/numtext_model.py's vectors are run through.
add_executable(numtext_driver ${CMAKE_CURRENT_LIST_DIR}/numtext_driver.cpp)
target_link_libraries(numtext_driver PRIVATE belvano_numtext)

belvano_add_qtest(tst_numtext_vectors
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_numtext_vectors.cpp
    LABELS numtext
    TIMEOUT 120)
target_compile_definitions(tst_numtext_vectors PRIVATE
    NUMTEXT_DRIVER="$<TARGET_FILE:numtext_driver>"
    NUMTEXT_VECTORS="${CMAKE_CURRENT_LIST_DIR}/data/numtext_vectors.txt")
add_dependencies(tst_numtext_vectors numtext_driver)

# The committed vectors must be what the model writes today.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
    add_test(NAME numtext_vectors_current
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../tools/numtext_model.py
                --check ${CMAKE_CURRENT_LIST_DIR}/data/numtext_vectors.txt)
    set_tests_properties(numtext_vectors_current PROPERTIES LABELS numtext TIMEOUT 120)
endif()

# The software extended format against the unit's, where both exist.
belvano_add_qtest(tst_extended_diff
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_extended_diff.cpp
    LIBS belvano_numtext
    LABELS numtext
    TIMEOUT 900)
target_include_directories(tst_extended_diff PRIVATE ${PROJECT_SOURCE_DIR}/calc)
