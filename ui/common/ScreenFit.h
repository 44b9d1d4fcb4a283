#pragma once
// Initial window sizes that fit the screen the program runs on: a window of
// 1260 × 780 is fine on a large monitor but pushes its bottom buttons under
// the task bar of a 1280 × 800 one once the title bar is added.

class QApplication;
class QWidget;

// Resizes the window to width × height, or less where the screen's free
// area (less room for the window frame) is smaller.
void ResizeWithinScreen(QWidget* window, int width, int height);

// Makes a window that is about to be shown fit the screen's free area with
// its frame: shrunk where it is larger (down to its minimum size, which a
// window's own layout keeps within a small screen), then moved inside.
void FitWindowToScreen(QWidget* window);

// Fits every window of the program to its screen whenever it is shown, so
// that no window opens with its buttons off a small screen, whatever size
// an earlier opening or a long text left it with.
void InstallScreenFit(QApplication& app);
