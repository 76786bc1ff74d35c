#pragma once

#include <QMainWindow>

// The main window until the real MainDialog takes its place: an empty window
// titled "Stintwise Time Sheet" whose position and size are kept in the
// settings under its window name ("X", "Y", "Width", "Height", "Maximized").
class ShellWindow : public QMainWindow {
public:
    static constexpr const char* kWindowName = "MainWindow";

    ShellWindow();
    ~ShellWindow() override;

private:
    void RestorePlacement();
    void SavePlacement() const;
};
