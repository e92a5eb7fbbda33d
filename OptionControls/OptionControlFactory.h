#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Makes the widgets that pane plug-ins' window descriptions name by class: the option control
// view, the two option entry fields (set up as loaded from a window description) and the two
// never-empty text fields.
class OptionControlFactory {
public:
    // A new widget of the named class with the parent; nullptr for a name it does not make.
    static QWidget* createWidget(const QString& className, QWidget* parent = nullptr);
    static QStringList classNames();
};
