#include "storage/ServerSchema.h"

#include <algorithm>

namespace {

// Taken by every seat that creates or checks the tables, so that two first
// starts do not both create them.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(727011)";

// The opening reads every row's slot, ID, head and revision: from this
// index alone (once vacuumed), without the records' bytes, in slot order.
constexpr const char* kHeadsIndex = "CREATE INDEX garvel_rows_heads ON garvel_rows (tbl, slot) INCLUDE (id, head, rev)";

constexpr const char* kSchema = R"sql(
CREATE TABLE garvel_meta (
  key text PRIMARY KEY,
  value text NOT NULL
);
CREATE SEQUENCE garvel_rev;
CREATE TABLE garvel_tables (
  tbl text PRIMARY KEY,
  width integer NOT NULL CHECK (width > 0),
  password_set boolean NOT NULL DEFAULT false,
  password_hash bigint NOT NULL DEFAULT 0
);
CREATE TABLE garvel_rows (
  tbl text NOT NULL REFERENCES garvel_tables (tbl),
  slot integer NOT NULL CHECK (slot >= 0),
  id integer NOT NULL CHECK (id >= -1),
  car_id integer NOT NULL DEFAULT -1,
  head bytea,
  data bytea NOT NULL,
  rev bigint NOT NULL DEFAULT nextval('garvel_rev'),
  PRIMARY KEY (tbl, slot)
);
CREATE UNIQUE INDEX garvel_rows_id ON garvel_rows (tbl, id) WHERE id >= 0;
CREATE INDEX garvel_rows_car ON garvel_rows (tbl, car_id) WHERE id >= 0;
CREATE INDEX garvel_rows_rev ON garvel_rows (tbl, rev);
CREATE INDEX garvel_rows_free ON garvel_rows (tbl, slot) WHERE id < 0;
CREATE TABLE garvel_blobs (
  tbl text NOT NULL,
  id integer NOT NULL CHECK (id > 0),
  data bytea NOT NULL,
  rev bigint NOT NULL DEFAULT nextval('garvel_rev'),
  PRIMARY KEY (tbl, id)
);
CREATE TABLE garvel_vehicle_versions (
  car_id integer PRIMARY KEY,
  version bigint NOT NULL
);
CREATE TABLE garvel_counters (
  name text PRIMARY KEY,
  value bigint NOT NULL
);
)sql";

std::string Lower(const std::string& tag) {
  GARVEL_ASSERT(tag.size() == 3 && std::all_of(tag.begin(), tag.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }),
                "not a table tag: " + tag, "ServerSchema");
  std::string s = tag;
  for (char& ch : s) ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

}  // namespace

std::string ServerIdSequence(const std::string& tag) { return "garvel_id_" + Lower(tag); }
std::string ServerBlobSequence(const std::string& tag) { return "garvel_blob_" + Lower(tag); }

void EnsureServerSchema(TServerConnection& c) {
  TServerTransaction t(c);
  c.ExecScript(kSchemaLock);
  TServerResult r = c.Exec("SELECT to_regclass('garvel_meta') IS NOT NULL");
  if (!r.Bool(0, 0)) {
    c.ExecScript(kSchema);
    c.ExecScript(kHeadsIndex);
    // IDs come from sequences: what a rolled-back transaction took is never
    // issued again (a window may still hold it).
    for (const char* tag : kServerTableTags)
      c.ExecScript("CREATE SEQUENCE " + ServerIdSequence(tag) + " AS integer MINVALUE 1 START 1");
    for (const char* tag : {"CAR", "REC"})
      c.ExecScript("CREATE SEQUENCE " + ServerBlobSequence(tag) + " AS integer MINVALUE 1 START 2");
    c.Exec("INSERT INTO garvel_meta (key, value) VALUES ('format', $1)", {TServerParam::Text(kServerFormat)});
  } else {
    TServerResult f = c.Exec("SELECT value FROM garvel_meta WHERE key = 'format'");
    const std::string format = f.Rows() == 1 ? f.Text(0, 0) : "";
    if (format != kServerFormat)
      throw EServerError("Databáze na serveru (" + c.Display() + ") má neznámý formát \"" + format +
                         "\"; tato verze programu s ní pracovat neumí.");
    // Databases made before the heads had their own index get it once
    // (asked first: creating it locks out writers while it is built).
    if (c.Exec("SELECT to_regclass('garvel_rows_heads') IS NULL").Bool(0, 0))
      c.ExecScript(kHeadsIndex);
  }
  t.Commit();
}

bool ServerDatabaseEmpty(TServerConnection& c) {
  // The names are resolved when a statement is planned: ask whether the
  // tables exist before looking into them.
  if (!c.Exec("SELECT to_regclass('garvel_rows') IS NOT NULL AND to_regclass('garvel_blobs') IS NOT NULL").Bool(0, 0))
    return true;
  return c.Exec("SELECT NOT EXISTS (SELECT 1 FROM garvel_rows) AND NOT EXISTS (SELECT 1 FROM garvel_blobs)").Bool(0, 0);
}
