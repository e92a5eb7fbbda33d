/*
 * Turns Qt's drag events into one flag and one delegate call: entering sets the flag, leaving or
 * dropping clears it, and each of these schedules the repaint that shows or removes the frame.
 */
#include "FernSpindle/DragAndDropView.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QUrl>

DragAndDropView::DragAndDropView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void DragAndDropView::setDragging(bool dragging)
{
    mbDragging = dragging;
    update();
}

QStringList DragAndDropView::fileListInDraggingInfo(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    // Web addresses and other entries that are not local files are skipped.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

void DragAndDropView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    setDragging(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragAndDropView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDragging(false);
    event->accept();
}

void DragAndDropView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the frame is cleared here too.
    setDragging(false);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (moDelegate)
        moDelegate->droppedFiles(fileListInDraggingInfo(event->mimeData()));
}

void DragAndDropView::paintEvent(QPaintEvent*)
{
    if (!mbDragging)
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidthF(2.0);
    painter.setPen(pen);
    // The 2-wide stroke is centred on the outline; moving the edges in by 1 keeps it inside the
    // view.
    painter.drawRect(QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0));
}
