#pragma once

#include <QPushButton>

class QMenu;

// A button that pops up its menu as a context menu at mouse-down, just inside its top left corner,
// staying highlighted while the menu is open.
class ButtonWithPopUpMenu : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    void setPopUpMenu(QMenu* menu) { m_menu = menu; }
    QMenu* popUpMenu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* m_menu = nullptr;
};
