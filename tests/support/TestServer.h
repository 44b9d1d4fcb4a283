#pragma once
// A private PostgreSQL cluster for the tests of the server engine: made in a
// temporary folder on first use, listening only on a Unix socket in that
// folder, run by an unprivileged user when the tests run as root (the
// server refuses root), and removed when the test program ends - also when
// it is killed, by a small watcher process.

#include <string>

// The connection text of the cluster's maintenance database; starts the
// cluster on first use. A failure to start it is a failed test (ADD_FAILURE
// and an empty text): no server test is skipped.
const std::string& TestServerConninfo();

// Creates a new empty database on the cluster and returns its connection
// text ("host=<folder> port=5432 user=garvel dbname=garvel_test_<n>").
std::string FreshTestDatabase();

// The folder of the server's programs (initdb, pg_dump, ...), "" if none.
std::string ServerProgramFolder();
