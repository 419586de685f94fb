#!/usr/bin/env bash
# Throwaway PostgreSQL 15 and MariaDB servers for the tests, listening on 127.0.0.1 only.
#   test-servers.sh start   start both in parallel, wait until ready, create the test account
#   test-servers.sh stop    stop both by pid and remove the state folder
# Settings (environment): DBTEST_STATE (state folder), DBTEST_PG_PORT (55432),
# DBTEST_MY_PORT (53306), DBTEST_USER (client), DBTEST_PASSWORD (required for start),
# DBTEST_DATABASE (app). Runs as root; the servers run as the postgres and mysql users.
set -euo pipefail

PG_PORT=${DBTEST_PG_PORT:-55432}
MY_PORT=${DBTEST_MY_PORT:-53306}
USER_NAME=${DBTEST_USER:-client}
DATABASE=${DBTEST_DATABASE:-app}
STATE=$(realpath -m "${DBTEST_STATE:-/tmp/vesk-dbtest}")
SELF=$(realpath "$0")
PGBIN=/usr/lib/postgresql/15/bin
cd /   # runuser from a folder the service users cannot enter warns

log() { printf '[test-servers] %s\n' "$*" >&2; }

# A throwaway CA and a server certificate it signed for the name "localhost" only (so a client
# verifying the host name accepts "localhost" and refuses "127.0.0.1"), and a second CA that
# signed nothing here. Tests read them from $STATE/tls.
tls_make() {
  local t="$STATE/tls"
  mkdir -p "$t"
  for ca in ca other-ca; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj "/CN=vesk test $ca" \
      -keyout "$t/$ca.key" -out "$t/$ca.crt" >/dev/null 2>&1
  done
  openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout "$t/server.key" -out "$t/server.csr" >/dev/null 2>&1
  printf 'subjectAltName=DNS:localhost\n' >"$t/server.ext"
  openssl x509 -req -in "$t/server.csr" -CA "$t/ca.crt" -CAkey "$t/ca.key" -CAcreateserial -days 3 \
    -extfile "$t/server.ext" -out "$t/server.crt" >/dev/null 2>&1
  chmod 644 "$t"/*.crt
}

pg_start() {
  local d="$STATE/pg"
  mkdir -p "$d/sock"
  chown -R postgres:postgres "$d"; chmod 700 "$d"
  runuser -u postgres -- "$PGBIN/initdb" -D "$d/data" -U postgres -E UTF8 --no-locale \
      --auth-local=trust --auth-host=scram-sha-256 -N >"$d/initdb.log" 2>&1 \
    || { cat "$d/initdb.log" >&2; return 1; }
  # TLS as most servers offer it: the client's sslmode "prefer" then takes TLS (and a refused
  # login is tried twice, over TLS and plain).
  cp "$STATE/tls/server.key" "$d/data/server.key"; cp "$STATE/tls/server.crt" "$d/data/server.crt"
  chown postgres:postgres "$d/data/server.key" "$d/data/server.crt"
  chmod 600 "$d/data/server.key"
  runuser -u postgres -- "$PGBIN/pg_ctl" -D "$d/data" -l "$d/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $d/sock -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c timezone=UTC -c ssl=on" start >/dev/null \
    || { cat "$d/server.log" >&2; return 1; }
  head -1 "$d/data/postmaster.pid" >"$STATE/pg.pid"
  runuser -u postgres -- psql -X -q -v ON_ERROR_STOP=1 -h "$d/sock" -p "$PG_PORT" -U postgres -d postgres \
    -v user="$USER_NAME" -v password="$DBTEST_PASSWORD" -v database="$DATABASE" <<'SQL'
CREATE ROLE :"user" LOGIN PASSWORD :'password';
CREATE DATABASE :"database" OWNER :"user";
-- Tests that count the statements the server saw turn statement logging on for their session.
GRANT SET ON PARAMETER log_statement TO :"user";
SQL
  log "postgres up on 127.0.0.1:$PG_PORT"
}

pg_stop() {
  [ -f "$STATE/pg.pid" ] || return 0
  local pid; pid=$(cat "$STATE/pg.pid")
  if kill -0 "$pid" 2>/dev/null; then
    runuser -u postgres -- "$PGBIN/pg_ctl" -D "$STATE/pg/data" -m fast -w -t 30 stop >/dev/null 2>&1 \
      || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$STATE/pg.pid"
}

sql_text() { printf "%s" "$1" | sed "s/'/''/g"; }

my_start() {
  local d="$STATE/my"
  mkdir -p "$d"
  local user password
  user=$(sql_text "$USER_NAME"); password=$(sql_text "$DBTEST_PASSWORD")
  cat >"$d/seed.sql" <<SQL
CREATE DATABASE \`$DATABASE\`;
CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`$DATABASE\`.* TO '$user'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`$DATABASE\`.* TO '$user'@'localhost';
SQL
  cp "$STATE/tls/server.key" "$STATE/tls/server.crt" "$STATE/tls/ca.crt" "$d/"
  chown -R mysql:mysql "$d"; chmod 700 "$d"
  # --no-defaults ignores /etc/mysql (which would point the socket at /run/mysqld) and with it
  # the packaged utf8mb4 default, hence the explicit character set.
  local opts=(--no-defaults --datadir="$d/data" --user=mysql
              --innodb-buffer-pool-size=64M --innodb-log-file-size=16M
              --innodb-flush-log-at-trx-commit=2 --skip-name-resolve
              --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci
              --ssl-cert="$d/server.crt" --ssl-key="$d/server.key" --ssl-ca="$d/ca.crt")
  mariadb-install-db "${opts[@]}" --auth-root-authentication-method=socket --skip-test-db \
      >"$d/install-db.log" 2>&1 || { cat "$d/install-db.log" >&2; return 1; }
  /usr/sbin/mariadbd "${opts[@]}" --bind-address=127.0.0.1 --port="$MY_PORT" \
      --socket="$d/mysqld.sock" --pid-file="$d/mysqld.pid" --log-error="$d/error.log" \
      </dev/null >/dev/null 2>&1 &
  local pid=$!
  echo "$pid" >"$STATE/my.pid"
  local ready=0
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || { log "mariadbd died:"; tail -20 "$d/error.log" >&2; return 1; }
    # ping exits 0 even on "Access denied": it only proves the server answers
    if mariadb-admin --no-defaults -S "$d/mysqld.sock" -u root --connect-timeout=2 ping >/dev/null 2>&1; then
      ready=1; break
    fi
    sleep 0.1
  done
  [ $ready = 1 ] || { log "mariadbd not ready after 30 s"; return 1; }
  mariadb --no-defaults -S "$d/mysqld.sock" -u root <"$d/seed.sql"
  MYSQL_PWD="$DBTEST_PASSWORD" mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$MY_PORT" \
    -u "$USER_NAME" "$DATABASE" -e 'SELECT 1' >/dev/null
  log "mariadb up on 127.0.0.1:$MY_PORT"
}

my_stop() {
  [ -f "$STATE/my.pid" ] || return 0
  local pid; pid=$(cat "$STATE/my.pid")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$STATE/my.pid"
}

case "${1:-}" in
  start)
    [ "$(id -u)" = 0 ] || { echo "test-servers.sh: run as root" >&2; exit 1; }
    [ -n "${DBTEST_PASSWORD:-}" ] || { echo "test-servers.sh: DBTEST_PASSWORD is not set" >&2; exit 1; }
    if [ -e "$STATE" ]; then bash "$SELF" stop || true; fi
    mkdir -p "$STATE"; chmod 755 "$STATE"
    tls_make
    pg_start >"$STATE/pg_start.out" 2>&1 & pg_job=$!
    my_start >"$STATE/my_start.out" 2>&1 & my_job=$!
    rc=0
    wait $pg_job || { rc=1; echo "--- postgres failed to start:" >&2; }
    cat "$STATE/pg_start.out" >&2
    wait $my_job || { rc=1; echo "--- mariadb failed to start:" >&2; }
    cat "$STATE/my_start.out" >&2
    if [ $rc != 0 ]; then bash "$SELF" stop; exit 1; fi
    ;;
  stop)
    [ -d "$STATE" ] || exit 0
    pg_stop & pg_job=$!; my_stop & my_job=$!
    wait $pg_job || true; wait $my_job || true
    rm -rf "$STATE"
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
