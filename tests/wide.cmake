# UInt128, the portable stand-in for unsigned __int128, against the real one.
belvano_add_qtest(tst_wide
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wide.cpp
    LIBS belvano_numtext
    LABELS numtext)
