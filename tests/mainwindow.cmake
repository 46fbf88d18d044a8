belvano_add_qtest(tst_mainwindow
    SOURCES tst_mainwindow.cpp boxreader.h
    LIBS belvano_gui
    ENV LC_ALL=C.UTF-8)

belvano_add_qtest(tst_helpmenu
    SOURCES tst_helpmenu.cpp boxreader.h
    LIBS belvano_gui)
