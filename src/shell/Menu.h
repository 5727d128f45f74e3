#pragma once

// The program's menu bar: File, Edit and Help. There is one instance, made at the first call of
// instance() and kept until the program ends; every window shows it.

#include "platform/ui/Menu.h"

class Menu : public platform::MenuBar {
public:
    static Menu& instance();

    void Untitled1(); // File
    void Untitled2(); // Edit
    void Untitled3(); // Help

private:
    Menu();
};
