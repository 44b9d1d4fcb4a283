#pragma once
// The questions of the server engine: a start whose server cannot be
// reached (try again, change the connection, or quit - the program then ends
// before any window opens), and a save that another seat overtook.

#include <string>

class QWidget;

enum class TServerStartChoice { Retry, ChangeConnection, Quit };

TServerStartChoice AskServerUnreachable(QWidget* parent, const std::string& message);

// A records window's save found that another seat had saved the vehicle
// first: "Načíst znovu" (true) or "Storno".
bool AskReloadAfterConflict(QWidget* parent, const std::string& vehicleTag);

// After such a reload: what the user had typed, to copy ("Kopírovat vše")
// into the reloaded records. Not modal, so that the window can be edited
// beside it; it goes when closed.
QWidget* ShowUnsavedChanges(QWidget* parent, const std::string& vehicleTag, const std::string& text);
