#pragma once

#include "Common/Windows/TitlelessPanel.h"

// The About panel: a left or right click or a key press anywhere on it ends its modal run with
// kClickedCode; every other input (moves, scrolling, releases) is dropped before it reaches a view.
// Closing it ends the run with kClosedCode.
class AboutPanel : public TitlelessPanel {
    Q_OBJECT
public:
    static constexpr int kClickedCode = -1000;
    static constexpr int kClosedCode = -1001;

    explicit AboutPanel(QWidget* parent = nullptr);
    // Routes the input of the views inside the panel through the panel.
    void interceptInputOfViews();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool _handleInput(QEvent* event);
};
