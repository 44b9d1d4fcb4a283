#include "storage/ServerCounters.h"

#include "storage/ServerTable.h"

int64_t IssueServerNumber(TServerConnection& c, const std::string& name, int64_t atLeast) {
  TServerTransaction t(c);
  // The writers' lock: a number is issued once, and a caller's transaction
  // that is rolled back gives it back (nothing was issued with it).
  LockServerForWriting(c);
  const int64_t number =
      c.Exec("INSERT INTO garvel_counters AS k (name, value) VALUES ($1, $2 + 1) ON CONFLICT (name) DO UPDATE "
             "SET value = greatest(k.value, $2) + 1 RETURNING value",
             {TServerParam::Text(name), TServerParam::Int(atLeast)})
          .Int64(0, 0);
  t.Commit();
  return number;
}
