#pragma once
// One QApplication for the whole test program (widgets need it; gtest_main does not make one).
#include <QApplication>

inline QApplication &testApp()
{
    static int argc = 1;
    static char name[] = "yc_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
