# The Help menu's dialogs and the QR picture; a real decoder reads the picture.
# belvano_gui carries the packed program icon that the About box shows.
find_package(ZXing REQUIRED)
belvano_add_qtest(tst_dialogs
    SOURCES tst_dialogs.cpp
    LIBS belvano_dialogs belvano_gui ZXing::ZXing
    ENV LC_ALL=C.UTF-8
    LABELS dialogs)
target_compile_definitions(tst_dialogs PRIVATE ZX_USE_UTF8)
