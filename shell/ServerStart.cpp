/*
 * Reaches the server in two ways: a one-off trial that returns the error text instead of throwing,
 * and a start loop that keeps trying until it connects or `retry` gives up.
 */
#include "shell/ServerStart.h"

#include "storage/ServerConnection.h"

std::string TryServerConnection(const std::string& conninfo) {
  try {
    TServerConnection connection(conninfo);
    return "";
  } catch (const EServerError& e) {
    return e.what();
  }
}

std::string ServerUnreachableText(const std::string& reason) {
  return "Data této datové složky jsou na databázovém serveru, ke kterému se nelze připojit.\n\n" + reason +
         "\n\nZkontrolujte, že počítač se serverem je zapnutý a připojený k síti, a zkuste to znovu.";
}

std::shared_ptr<TServerConnection> ConnectAtStart(const std::function<std::string()>& conninfo,
                                                  const std::function<bool(const std::string& message)>& retry) {
  for (;;) {
    try {
      // `conninfo()` is called again on every pass, so settings changed inside `retry` are used by
      // the next attempt.
      return std::make_shared<TServerConnection>(conninfo());
    } catch (const EServerError& e) {
      if (!retry(ServerUnreachableText(e.what()))) return nullptr;
    }
  }
}
