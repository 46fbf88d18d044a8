# Tests of the settings layer. Sources are named from this file's folder so the
# file can be included from anywhere.
belvano_add_qtest(tst_inifile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_inifile.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_testutil.h
    LIBS belvano_settings
    LABELS settings
    TIMEOUT 120)
belvano_add_qtest(tst_inidatas
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_inidatas.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_testutil.h
    LIBS belvano_settings
    LABELS settings
    TIMEOUT 180)
