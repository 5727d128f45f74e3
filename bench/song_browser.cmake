# song_browser opens the main window as the tests do (tests/support/MainWindow.h).
target_include_directories(song_browser PRIVATE ${CMAKE_SOURCE_DIR}/tests)
