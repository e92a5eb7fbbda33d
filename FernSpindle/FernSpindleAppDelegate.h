#pragma once

class QMainWindow;

// The application delegate object of the main window description: it holds the main window and
// nothing else; the controller answers for the application.
class FernSpindleAppDelegate {
public:
    QMainWindow* window() const { return m_window; }
    void setWindow(QMainWindow* window) { m_window = window; }

private:
    QMainWindow* m_window = nullptr;
};
