// TCustomDb opened on a database server: the table's rows live in
// garvel_rows (ServerTable.h) and every operation of the store delegates
// there.
#include "storage/CustomDb.h"
#include "storage/Log.h"

void TCustomDb::OpenOnServer(std::shared_ptr<TServerConnection> connection, int recordWidth,
                             const std::string& defaultRecord, const std::string& userName,
                             const std::string& tableName, bool readOnly) {
  TCustomDb::Close();  // this table only: a store has opened its texts already
  ResetForOpen(recordWidth, defaultRecord, userName, tableName, readOnly);
  if (!readOnly)
    LogError("TCustomDb.Create: server=" + connection->Display() + ", dbName=" + tableName + ", userName=" + userName,
             false);
  TServerTable::THooks hooks;
  hooks.headOf = [this](const std::string& record) { return ServerHead(record); };
  hooks.carIDOf = [this](const std::string& record) { return ServerCarID(record); };
  hooks.slotChanged = [this](int slot, int32_t id, const std::string& head, bool loading) {
    ServerSlotChanged(slot, id, head, loading);
  };
  server_ = std::make_unique<TServerTable>(std::move(connection), tableName, recordWidth, defaultRecord, readOnly,
                                           std::move(hooks));
  // Vehicles, contacts and catalogue entries are checked row by row; the
  // service records are checked per vehicle by their store.
  server_->CheckRows(tableName != "REC");
  SlotsLoaded();
}

bool TCustomDb::Refresh() {
  if (!server_) return false;
  return OnServer(false, [&] { return server_->Refresh(); });
}

void TCustomDb::ServerFailed(const std::string& what) {
  serverError_ = what;
  LogError(tableName_ + ": " + what, false);
}
