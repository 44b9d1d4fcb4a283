#pragma once
// The question of a start whose server cannot be reached: try again, change
// the connection, or quit (the program then ends before any window opens).

#include <string>

class QWidget;

enum class TServerStartChoice { Retry, ChangeConnection, Quit };

TServerStartChoice AskServerUnreachable(QWidget* parent, const std::string& message);
