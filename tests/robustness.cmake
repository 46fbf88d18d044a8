belvano_add_qtest(tst_robustness
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_robustness.cpp ${CMAKE_CURRENT_LIST_DIR}/boxreader.h
    LIBS belvano_gui
    ENV LC_ALL=C.UTF-8
    LABELS robustness
    TIMEOUT 240)
