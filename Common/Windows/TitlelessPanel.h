#pragma once

#include <QDialog>

// A borderless panel with a shadow that can take the keyboard. It stays above other windows while
// the application is active and drops to the normal level while another application is.
class TitlelessPanel : public QDialog {
    Q_OBJECT
public:
    explicit TitlelessPanel(QWidget* parent = nullptr);

private:
    void _followApplicationState(Qt::ApplicationState state);
};
