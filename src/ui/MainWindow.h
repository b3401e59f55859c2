#pragma once

#include <QMainWindow>

// The application's main window. So far only what its neighbours name.
class MainWindow : public QMainWindow
{
public:
    // What the central area shows; -1 before the first mode is applied.
    enum ViewMode { LibraryMode = 0, PdfViewerMode = 1, TrashMode = 2, WebPageMode = 3 };
};
