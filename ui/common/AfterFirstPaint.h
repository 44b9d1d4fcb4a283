#pragma once
// Work that may wait until a window is on the screen: it runs once, from the
// event loop, after the window's first paint has been handed to the window
// system, or after `latestMs` when no paint comes (the window stays hidden
// or is covered). What the user sees first is drawn before it starts.

#include <functional>

class QWidget;

// Runs `work` at most once; never if `window` is destroyed first. Whatever
// `work` throws is reported, not passed to the event loop.
void CallAfterFirstPaint(QWidget* window, std::function<void()> work, int latestMs = 500);
