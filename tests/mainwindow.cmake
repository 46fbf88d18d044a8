belvano_add_qtest(tst_mainwindow
    SOURCES tst_mainwindow.cpp boxreader.h
    LIBS belvano_gui
    ENV LC_ALL=C.UTF-8)
