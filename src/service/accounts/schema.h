#pragma once

#include "service/common/database.h"

namespace quorvane::service {

/// Times are seconds since 1970.
inline constexpr Database::Sql kSchema = R"(
  CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    phone TEXT NOT NULL UNIQUE,
    nickname TEXT NOT NULL,
    password_hash TEXT NOT NULL);

  CREATE TABLE IF NOT EXISTS sessions (
    token_hash TEXT PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts,
    last_used_at INTEGER NOT NULL DEFAULT 0);

  CREATE TABLE IF NOT EXISTS devices (
    id TEXT PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts,
    name TEXT NOT NULL,
    platform TEXT NOT NULL,
    lan_ip TEXT NOT NULL,
    last_seen_at INTEGER NOT NULL);

  CREATE TABLE IF NOT EXISTS assist_links (
    token_hash TEXT PRIMARY KEY,
    device TEXT NOT NULL REFERENCES devices ON DELETE CASCADE,
    device_name TEXT NOT NULL,
    require_confirm INTEGER NOT NULL,
    expires_at INTEGER NOT NULL);

  CREATE TABLE IF NOT EXISTS rooms (
    id INTEGER PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts,
    name TEXT NOT NULL);

  CREATE TABLE IF NOT EXISTS room_nodes (
    room INTEGER NOT NULL REFERENCES rooms,
    device_id TEXT NOT NULL,
    device_name TEXT NOT NULL,
    number INTEGER NOT NULL,
    PRIMARY KEY (room, device_id));

  CREATE TABLE IF NOT EXISTS log_uploads (
    account INTEGER NOT NULL REFERENCES accounts,
    uploaded_at INTEGER NOT NULL,
    app_version TEXT NOT NULL,
    note TEXT NOT NULL,
    content TEXT NOT NULL);
)";

/// Brings the tables of an older version up to date.
inline void upgradeSchema(Database& database) {
  if (database.run("SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'last_used_at'").empty()) {
    // Sessions of an older version start their idle time now.
    database.runScript(
        "ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;"
        "UPDATE sessions SET last_used_at = unixepoch();");
  }
}

}  // namespace quorvane::service
