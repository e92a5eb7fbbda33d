// The launcher's drop area with real drag events: file drags are taken as a copy and framed while
// over it, the paths reach the delegate, and nothing else is taken.
#include "FernSpindle/DragAndDropView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each drop is kept as a list of its own, so a test can tell one drop of two files from two drops
// of one.
struct RecordingDelegate : DragAndDropView::Delegate {
    void droppedFiles(const QStringList& paths) override { drops << paths; }
    QList<QStringList> drops;
};

// The caller owns the result. Qt's drag events just point to the data, so it must outlive each
// event it is sent with.
QMimeData* files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

bool enter(DragAndDropView& view, const QMimeData* data)
{
    // The source offers copy and move alike. The helper is true when the view accepts the drag and
    // the action it ends with is copy.
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

void drop(DragAndDropView& view, const QMimeData* data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

TEST(DragAndDropViewTest, AFileDragIsFramedWhileOverTheViewAndItsPathsReachTheDelegate)
{
    DragAndDropView view;
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    const std::unique_ptr<QMimeData> data(files({u"/A/x.pdf"_s, u"/B/y.ps"_s}));
    EXPECT_TRUE(enter(view, data.get()));
    EXPECT_TRUE(view.isDragging());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.isDragging());
    // The leave ended the first drag, so the view is entered again before the drop. The drop must
    // clear the frame by itself, as no leave event follows it.
    EXPECT_TRUE(enter(view, data.get()));
    drop(view, data.get());
    EXPECT_FALSE(view.isDragging());
    ASSERT_EQ(delegate.drops.size(), 1);
    EXPECT_EQ(delegate.drops.first(), (QStringList{u"/A/x.pdf"_s, u"/B/y.ps"_s}));
}

TEST(DragAndDropViewTest, TextDragsAndDropsWithoutADelegateAreLeft)
{
    DragAndDropView view;
    QMimeData text;
    // The text looks like a path but carries no URL, so it is not a file drag.
    text.setText(u"/A/x.pdf"_s);
    EXPECT_FALSE(enter(view, &text));
    EXPECT_FALSE(view.isDragging());
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    // This undoes the setDelegate just before it. The recorder stays alive to show that the later
    // drop did not reach it.
    view.setMoDelegateInit();
    const std::unique_ptr<QMimeData> data(files({u"/A/x.pdf"_s}));
    drop(view, data.get());
    EXPECT_TRUE(delegate.drops.isEmpty());
}

} // namespace
