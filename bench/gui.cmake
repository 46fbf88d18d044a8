# Benchmarks of the program as a whole: one click in-process, and the
# minimal Qt program that bench/startup.sh measures Belvano against.
add_executable(bench_click ${CMAKE_CURRENT_LIST_DIR}/bench_click.cpp)
target_link_libraries(bench_click PRIVATE belvano_ui benchmark::benchmark)
set_target_properties(bench_click PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)

# The tests build it too, for the start-up check.
if(NOT TARGET minimal_qt)
    qt_add_executable(minimal_qt ${CMAKE_CURRENT_LIST_DIR}/minimal_qt.cpp)
    target_link_libraries(minimal_qt PRIVATE Qt6::Widgets)
    set_target_properties(minimal_qt PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
