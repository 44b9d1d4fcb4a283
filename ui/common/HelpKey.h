#pragma once
// F1 in every window opens that window's page of the user guide. One filter
// on the application serves all windows: the page is chosen by the window's
// class (a message box or other helper window takes the page of the window
// it belongs to), so a new window only needs its line in the table.

#include <string>
#include <utility>
#include <vector>

class QApplication;
class QWidget;

// Every window class and its help file ("autoform.html", with "#topic" for a
// part of a page).
const std::vector<std::pair<std::string, std::string>>& WindowHelpPages();

// The help file of a window: its class's, else that of the window it belongs
// to (its parent's), else the guide's contents.
std::string HelpFileOf(const QWidget* window);

// Gives one window its own help file, before its class's.
void InstallHelpKey(QWidget* window, const std::string& helpFile);

// Makes F1 open the help of the active window, in every window.
void InstallHelpKeys(QApplication& app);

// Opens a page of the guide (falling back to the contents when the page is
// missing); says "Nápověda není k dispozici." when the guide is missing and
// says so when no program takes the page, rather than doing nothing.
void OpenHelpPage(const std::string& helpFile);
