#pragma once

namespace Platform {

// Small user-interface services that have no window of their own.
class Ui {
public:
    static void beep();
};

} // namespace Platform
