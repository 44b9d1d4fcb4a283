#pragma once
// Reaching the server of a data folder whose stores are there: the trial of
// the settings window and the connection at start, which asks the user
// (retry or quit) for as long as the server cannot be reached.

#include <functional>
#include <memory>
#include <string>

class TServerConnection;

// "" when a connection with `conninfo` can be made (and is closed again),
// otherwise the Czech reason with the server's own; never the password.
std::string TryServerConnection(const std::string& conninfo);

// What the start says when the server cannot be reached, `reason` being the
// connection's own text.
std::string ServerUnreachableText(const std::string& reason);

// Connects with the text `conninfo` gives, and while that fails hands
// ServerUnreachableText to `retry`: true tries again (with the text asked
// anew, so that `retry` may have changed the settings), false gives up
// (null). The text may hold the password; it is never shown.
std::shared_ptr<TServerConnection> ConnectAtStart(const std::function<std::string()>& conninfo,
                                                  const std::function<bool(const std::string& message)>& retry);
