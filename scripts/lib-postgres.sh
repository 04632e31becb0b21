# Sourced by the server's test and benchmark scripts: a throw-away PostgreSQL
# cluster from Debian's packages in a temporary folder, owned by an
# unprivileged user (the server refuses to run as root), reached over a Unix
# socket only, so no port is taken.
#   start_temp_postgres DIR   sets TARVO_TEST_POSTGRES to its connection string
#   stop_temp_postgres DIR
# TARVO_TEST_POSTGRES_RESTART is the command that restarts it (tests of
# connections that outlive the database).
as_pg_user() {
    if [[ "$(id -u)" == 0 ]]; then runuser -u nobody -- "$@"; else "$@"; fi
}
temp_postgres_bin() { ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1; }
start_temp_postgres() {
    local dir="$1" bin
    bin="$(temp_postgres_bin)"
    if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
        echo "PostgreSQL server not installed (scripts/install.sh installs it)" >&2
        return 1
    fi
    mkdir -p "$dir/pg" "$dir/socket"
    [[ "$(id -u)" == 0 ]] && chown nobody "$dir" "$dir/pg" "$dir/socket"
    as_pg_user "$bin/initdb" -D "$dir/pg" -A trust -U tarvo -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; return 1; }
    as_pg_user "$bin/pg_ctl" -D "$dir/pg" -l "$dir/socket/pg.log" -w \
        -o "-k $dir/socket -c listen_addresses='' -c max_connections=200 ${TARVO_PG_OPTIONS:-}" start >/dev/null
    export TARVO_TEST_POSTGRES="host=$dir/socket user=tarvo"
    local as_user=""
    [[ "$(id -u)" == 0 ]] && as_user="runuser -u nobody --"
    export TARVO_TEST_POSTGRES_RESTART="$as_user $bin/pg_ctl -D $dir/pg -l $dir/socket/pg.log -w -m fast restart"
}
stop_temp_postgres() {
    local dir="$1" bin
    bin="$(temp_postgres_bin)"
    [[ -d "$dir/pg" ]] && as_pg_user "$bin/pg_ctl" -D "$dir/pg" -m immediate stop >/dev/null 2>&1 || true
}
