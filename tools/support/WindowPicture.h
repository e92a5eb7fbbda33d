#pragma once

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QTextStream>
#include <QWidget>

// Shows the window, lets it lay itself out and saves its picture as a PNG file at path, saying
// on standard output whether it was written.
inline bool saveWindowPicture(QWidget* window, const QString& path)
{
    window->show();
    QApplication::processEvents();
    const bool saved = window->grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}
