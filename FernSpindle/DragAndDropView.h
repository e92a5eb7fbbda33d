#pragma once

#include <QStringList>
#include <QWidget>

class QMimeData;

// The main window's drop area: it takes drags of files as a copy, frames itself while one is
// over it, and hands the dropped paths to its delegate (not owned; none drops them).
class DragAndDropView : public QWidget {
    Q_OBJECT
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void droppedFiles(const QStringList& paths) = 0;
    };

    explicit DragAndDropView(QWidget* parent = nullptr);

    void setMoDelegateInit() { moDelegate = nullptr; }
    void setDelegate(Delegate* delegate) { moDelegate = delegate; }
    bool isDragging() const { return mbDragging; }
    void setDragging(bool dragging);

    // The local paths of a drag's file list, in its order.
    static QStringList fileListInDraggingInfo(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool mbDragging = false;
    Delegate* moDelegate = nullptr;
};
