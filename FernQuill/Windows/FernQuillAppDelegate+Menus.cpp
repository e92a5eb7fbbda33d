// The main menu: its items, their localised titles, and the chain that validates and performs
// them (the focused field, the window worked in, the delegate).
#include "FernQuill/Windows/FernQuillAppDelegate.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/MainMenu.h"
#include "Common/Windows/MenuUtil.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "Platform/CocoaFormat.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

using namespace Qt::StringLiterals;
using Platform::cocoaFormat;

namespace {

// The Edit menu's actions and the standard keys that ask a widget for the same.
const QList<std::pair<QString, QKeySequence::StandardKey>>& editKeysByAction()
{
    static const QList<std::pair<QString, QKeySequence::StandardKey>> keys{
        {u"undo:"_s, QKeySequence::Undo},
        {u"redo:"_s, QKeySequence::Redo},
        {u"cut:"_s, QKeySequence::Cut},
        {u"copy:"_s, QKeySequence::Copy},
        {u"paste:"_s, QKeySequence::Paste},
        {u"delete:"_s, QKeySequence::Delete},
        {u"selectAll:"_s, QKeySequence::SelectAll},
    };
    return keys;
}

bool isEditAction(const QString& action)
{
    return std::any_of(editKeysByAction().cbegin(), editKeysByAction().cend(),
                       [&](const auto& entry) { return entry.first == action; });
}

// The text field behind a focused widget: the field itself, or the one inside a spin box or an
// editable pop-up.
QLineEdit* lineEditOf(QWidget* widget)
{
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        return field;
    const auto* combo = qobject_cast<QComboBox*>(widget);
    if (qobject_cast<QAbstractSpinBox*>(widget) || (combo && combo->isEditable()))
        return widget->findChild<QLineEdit*>();
    return nullptr;
}

// What a text field can do now; a secure field gives nothing away.
bool validateTextEdit(const QLineEdit& field, const QString& action)
{
    const bool plain = field.echoMode() == QLineEdit::Normal;
    const bool editable = !field.isReadOnly();
    if (action == u"undo:"_s)
        return field.isUndoAvailable();
    if (action == u"redo:"_s)
        return field.isRedoAvailable();
    if (action == u"cut:"_s)
        return field.hasSelectedText() && editable && plain;
    if (action == u"copy:"_s)
        return field.hasSelectedText() && plain;
    if (action == u"paste:"_s)
        return editable && !QGuiApplication::clipboard()->text().isEmpty();
    if (action == u"delete:"_s)
        return field.hasSelectedText() && editable;
    return !field.text().isEmpty();
}

} // namespace

void FernQuillAppDelegate::_buildMainMenu()
{
    m_mainWindow = std::make_unique<QMainWindow>();
    m_mainWindow->setObjectName(u"MainWindow"_s);
    m_mainWindow->installEventFilter(this);
    auto* hint = new QLabel(m_mainWindow.get());
    hint->setMargin(24);
    m_mainWindow->setCentralWidget(hint);
    QMenuBar* bar = m_mainWindow->menuBar();
    MainMenu::build(bar);
    for (QAction* top : bar->actions())
        connect(top->menu(), &QMenu::aboutToShow, this, &FernQuillAppDelegate::_validateMenu);
    connect(MenuUtil::findMenuItemWithAction(bar, u"about:"_s), &QAction::triggered, this,
            &FernQuillAppDelegate::about);
    connect(MenuUtil::findMenuItemWithAction(bar, u"_showPreferencePanel"_s), &QAction::triggered, this,
            &FernQuillAppDelegate::_showPreferencePanel);
    connect(MenuUtil::findMenuItemWithAction(bar, u"terminate:"_s), &QAction::triggered, this,
            &FernQuillAppDelegate::terminate);
    connect(MenuUtil::findMenuItemWithAction(bar, u"chooseFiles:"_s), &QAction::triggered, this,
            &FernQuillAppDelegate::chooseFiles);
    connect(MenuUtil::findMenuItemWithAction(bar, u"performClose:"_s), &QAction::triggered, m_mainWindow.get(),
            &QWidget::close);
    for (const auto& entry : editKeysByAction()) {
        const QKeySequence::StandardKey key = entry.second;
        connect(MenuUtil::findMenuItemWithAction(bar, entry.first), &QAction::triggered, this,
                [this, key] { _performEditAction(key); });
    }
    connect(MenuUtil::findMenuItemWithAction(bar, u"performMiniaturize:"_s), &QAction::triggered, this,
            &FernQuillAppDelegate::_performMiniaturize);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() != m_mainWindow.get())
            m_lastFocus = now;
    });
}

QMenuBar* FernQuillAppDelegate::mainMenu() const
{
    return m_mainWindow->menuBar();
}

void FernQuillAppDelegate::_setupMenuItemTitles()
{
    MainMenu::setupMenuItemTitles(mainMenu());
}

void FernQuillAppDelegate::_formatMenuTitlesWithBundleName()
{
    m_mainWindow->setWindowTitle(MainMenu::formatTitlesWithBundleName(mainMenu()));
}

bool FernQuillAppDelegate::validateMenuItem(const QString& action) const
{
    if (action == u"about:"_s || action == u"_showPreferencePanel"_s || action == u"_showPrintServerSettingFolder:"_s ||
        action == u"terminate:"_s || action == u"performClose:"_s)
        return true;
    if (action == u"chooseFiles:"_s)
        return !_isBusy();
    return false;
}

void FernQuillAppDelegate::_validateMenu()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu)
        return;
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator())
            item->setEnabled(_validateInChain(*item));
    }
}

// An item is asked, in this order, of the focused text field (the Edit menu), of the destination
// chooser when it is the window worked in (its delete and select-all), of that window (Minimize),
// and last of the delegate.
bool FernQuillAppDelegate::_validateInChain(const QAction& item) const
{
    const QString action = item.objectName();
    QWidget* focus = _keyFocusWidget();
    if (isEditAction(action)) {
        if (const QLineEdit* field = lineEditOf(focus))
            return validateTextEdit(*field, action);
        if (focus && ChooserSheetConroller::isChooserWindow(focus->window()) &&
            (action == u"delete:"_s || action == u"selectAll:"_s))
            return ChooserSheetConroller::sharedInstance().validateMenuItem(&item);
    }
    if (action == u"performMiniaturize:"_s)
        return _keyWindow() != nullptr;
    return validateMenuItem(action);
}

// The focused widget of the window the user works in: the main window only carries the menu, so
// while it is active the widget focused last in another window that is still shown.
QWidget* FernQuillAppDelegate::_keyFocusWidget() const
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != m_mainWindow.get())
        return focus;
    if (m_lastFocus && m_lastFocus->window()->isVisible())
        return m_lastFocus;
    return focus;
}

QWidget* FernQuillAppDelegate::_keyWindow() const
{
    if (QWidget* focus = _keyFocusWidget())
        return focus->window();
    return QApplication::activeWindow();
}

// The standard key of the action, sent to the focused widget: each widget does what it does for
// that key (a field copies its selection, a list selects all its rows).
void FernQuillAppDelegate::_performEditAction(QKeySequence::StandardKey key)
{
    QWidget* focus = _keyFocusWidget();
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (!focus || bindings.isEmpty())
        return;
    const QKeyCombination combination = bindings.first()[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(focus, &press);
}

void FernQuillAppDelegate::_performMiniaturize()
{
    if (QWidget* window = _keyWindow())
        window->showMinimized();
}
